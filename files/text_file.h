// TextCrystal: the text crystal file (".qvr", ".hkl", ".txt").
#pragma once
// The text crystal file (".qvr", also read as ".hkl" and ".txt"): a title line, a cell line
// (followed by the point-group number; older files lack it), a count line and one line per face
// (h k l D, optionally red green blue). Written with CR LF; read with CR LF or LF alone,
// as UTF-8, falling back to Windows-1252 for files made on Windows.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_record.h"

namespace mQV4IMPORT {

// What a text crystal file puts into the editor. Cell items and h, k, l, D are kept as the
// text of their item: the editor turns decimal commas into points before it reads them.
struct TextCrystal {
    std::string title;                // trimmed
    std::array<std::string, 6> cell;  // as they stand
    int16_t pointGroup = 0;           // 1..34, else 0
    int16_t count = 0;                // n of the count line (0 when it was negative)
    struct Face {
        std::string h, k, l, d;
        std::optional<int32_t> colour;  // RGB when the line had seven items
    };
    std::vector<Face> faces;  // n of them
};

// The error number of a broken text crystal file; its description names the line.
inline constexpr int kTextFormatError = 321;
// The most faces a text crystal file may hold: the face table keeps ten spare rows below
// them within its 16-bit row count.
inline constexpr int kMaxTextFaces = 32756;

// Parses the whole text. A broken file raises HabError kTextFormatError (nothing is
// half-read), and so does a number the program would refuse if it were typed: its message
// names the line, the field and what the field takes, as typing does ("Distance: a number
// above 0, up to 32767"); a cell that closes no cell says "Invalid unit cell parameters". A
// count beyond kMaxTextFaces raises Overflow saying so.
TextCrystal parseTextCrystal(std::string_view text);
// Reads the file at path and parses it; a file that cannot be read raises HabError.
TextCrystal readTextCrystalFile(const std::string& path);

// The text of a record as the writer lays it out, CR LF line ends.
std::string formatTextCrystal(const FileRecord& record);
// Writes the record as a text crystal file at path (replacing the file through a
// temporary file beside it). HabError when it cannot be written.
void writeQVRFile(const std::string& path, const FileRecord& record);

// The writer's number form: a blank before a non-negative number, one blank after.
std::string textNumber(float x);
std::string textNumber(long long x);

// Windows-1252 bytes to UTF-8 (used when a text is not valid UTF-8).
std::string cp1252ToUtf8(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);

}  // namespace mQV4IMPORT
