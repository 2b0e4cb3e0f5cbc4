// PaperHeader: "papermodel.txt", the optional header of printed nets.
#pragma once
// "papermodel.txt": the optional header of printed nets, a hand-edited text file in the
// program folder: font name, style, size in points, X and Y in millimetres, then text lines.
#include <string>
#include <vector>

namespace nets {

struct PaperHeader {
    // How many of the five setting lines were read (a short file stops the header there).
    int settingsRead = 0;
    std::string fontName;
    bool bold = false;
    bool italic = false;
    double fontSize = 0;  // points
    double x = 0;         // millimetres from the printable area's left edge
    double y = 0;         // millimetres from its top edge
    // The text lines as they are printed, trimmed; empty lines after the first give gaps.
    std::vector<std::string> lines;
    bool complete() const { return settingsRead == 5; }
};

// The corner text of every net page.
inline constexpr const char* kNetCornerText = "Habitor Net";
inline constexpr const char* kPaperHeaderFile = "papermodel.txt";

// Reads the file (UTF-8, or Windows-1252 when it is not valid UTF-8). A file that cannot be
// read gives settingsRead 0.
PaperHeader readPaperHeader(const std::string& path);
// The same from the file's bytes.
PaperHeader parsePaperHeader(const std::string& bytes);

// Non-empty file of at least one byte.
bool headerFileExists(const std::string& path);

}  // namespace nets
