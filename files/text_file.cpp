#include "files/text_file.h"

#include <algorithm>
#include <cmath>

#include "engine/fields.h"
#include "engine/model.h"
#include "files/file_io.h"
#include "platform/conv.h"
#include "platform/errors.h"

namespace mQV4IMPORT {
namespace {

[[noreturn]] void broken(int line, const std::string& what) {
    err::raise(kTextFormatError,
               "Input file format error in line " + conv::str(line) + ": " + what);
}

// Pieces between runs of blanks; leading and trailing blanks give no piece.
std::vector<std::string> items(std::string_view line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.emplace_back(line.substr(start, i - start));
    }
    return out;
}

// A whole number of the file: the item's leading number rounded halves to even; HabError
// Overflow when it does not fit 16 bits.
int16_t wholeItem(const std::string& item) {
    return conv::cint(conv::val(item));
}

// A number item as the editor reads it later (a decimal comma counts as a point), judged by
// what typing it into the program takes: a number the table would refuse is refused now,
// naming the line and the field, before the table and the fields change.
float fieldItem(const std::string& item, int line, const conv::Field& field) {
    try {
        return conv::entry(conv::fixDecimalPoint(item), field);
    } catch (const HabError& e) {
        broken(line, e.description);
    }
}

// A Miller index: the table keeps it as a 16-bit number.
void indexItem(const std::string& item, int line) {
    const conv::Field field = mBFDHQV4::indexField();
    const float x = fieldItem(item, line, field);
    try {
        conv::cint(x);
    } catch (const HabError&) {
        broken(line, conv::takes(field));
    }
}

const char16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

}  // namespace

bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra >= s.size() || (extra == 1 && c < 0xC2)) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        char16_t u = c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c;
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

TextCrystal parseTextCrystal(std::string_view text) {
    std::string converted;
    if (!isValidUtf8(text)) {
        converted = cp1252ToUtf8(text);
        text = converted;
    }
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    size_t pos = 0;
    int lineNo = 0;
    auto nextLine = [&](std::string_view& line) {
        if (pos >= text.size()) return false;
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = end + 1;
        ++lineNo;
        return true;
    };

    TextCrystal c;
    std::string_view line;
    if (!nextLine(line)) broken(1, "no title line");
    c.title = conv::trim(line);

    if (!nextLine(line)) broken(2, "no cell line");
    auto cell = items(line);
    if (cell.size() < 6) broken(lineNo, "the cell needs six numbers");
    mBFDHQV4::CellArray numbers{};
    for (int i = 0; i < 6; ++i) {
        numbers[i] = fieldItem(cell[i], lineNo, mBFDHQV4::cellField(i));
        c.cell[i] = cell[i];
    }
    if (!mBFDHQV4::cellUsable(numbers)) broken(lineNo, mBFDHQV4::kInvalidCellText);
    if (cell.size() >= 7) {
        try {
            int16_t pg = wholeItem(cell[6]);
            c.pointGroup = (pg >= 1 && pg <= 34) ? pg : 0;
        } catch (const HabError&) {
            c.pointGroup = 0;
        }
    }

    if (!nextLine(line)) broken(3, "no face count");
    const double count = conv::roundHalfEven(conv::val(line));
    if (!std::isfinite(count)) broken(lineNo, "face count out of range");
    // Checked before anything is read into the table: a count the table cannot hold is
    // refused as what it is, not met half-way through the rows.
    if (count > kMaxTextFaces)
        err::raise(err::Overflow,
                   "Too many faces: the file holds " + conv::str(count) + ", at most " +
                       conv::str(static_cast<long long>(kMaxTextFaces)) + " can be read");
    c.count = count > 0 ? static_cast<int16_t>(count) : 0;

    c.faces.reserve(c.count);
    for (int r = 0; r < c.count; ++r) {
        if (!nextLine(line)) broken(lineNo + 1, "fewer face lines than the count says");
        auto f = items(line);
        if (f.size() < 4) broken(lineNo, "a face needs h, k, l and a distance");
        for (int k = 0; k < 3; ++k) indexItem(f[k], lineNo);
        fieldItem(f[3], lineNo, mBFDHQV4::distanceField());
        TextCrystal::Face face{f[0], f[1], f[2], f[3], std::nullopt};
        if (f.size() >= 7) {
            int32_t rgb = 0;
            for (int k = 0; k < 3; ++k) {
                int16_t v;
                try {
                    v = wholeItem(f[4 + k]);
                } catch (const HabError&) {
                    broken(lineNo, "colour out of range");
                }
                if (v > 255) v = 255;
                if (v < 0) v = 0;
                rgb |= static_cast<int32_t>(v) << (8 * k);
            }
            face.colour = rgb;
        }
        c.faces.push_back(std::move(face));
    }
    return c;
}

TextCrystal readTextCrystalFile(const std::string& path) {
    auto bytes = readWholeFile(path, 16u << 20);
    return parseTextCrystal(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string textNumber(float x) {
    std::string s = conv::str(x);
    return (x < 0 ? s : " " + s) + " ";
}

std::string textNumber(long long x) {
    std::string s = conv::str(x);
    return (x < 0 ? s : " " + s) + " ";
}

std::string formatTextCrystal(const FileRecord& r) {
    std::string out = r.title + "\r\n";
    for (float v : r.cell) out += textNumber(v);
    // The point group follows the cell, where the reader takes it; a file of an older version
    // without it still reads, as "No Symmetry Specified".
    out += textNumber(static_cast<long long>(std::max<int16_t>(r.pointGroup, 0)));
    out += "\r\n";
    out += textNumber(static_cast<long long>(r.nPolygons)) + "\r\n";
    for (int row = 0; row < r.nRows; ++row) {
        for (int k = 0; k < 4; ++k) out += textNumber(r.row(row, k));
        int32_t colour = row < static_cast<int>(r.polygons.size()) ? r.polygons[row].colour : 0;
        for (int k = 0; k < 3; ++k)
            out += textNumber(static_cast<long long>((colour >> (8 * k)) & 0xFF));
        out += "\r\n";
    }
    return out;
}

void writeQVRFile(const std::string& path, const FileRecord& record) {
    std::string text = formatTextCrystal(record);
    writeFileReplacing(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace mQV4IMPORT
