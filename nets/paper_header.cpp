/*
 * Turns the bytes of the optional header text into a PaperHeader. The bytes are first brought to
 * UTF-8, then cut into lines; the first five lines become settings and the rest printed text.
 * Reading by path only loads the bytes and hands them to the parser. A short text leaves the later
 * fields at their defaults, and settingsRead tells the caller how far the parser came.
 */
#include "nets/paper_header.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/conv.h"

namespace nets {

namespace {

bool validUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the number of bytes that follow: 0xC3 >> 5 is 6, so
        // one; 0xE2 >> 4 is 14, so two. A continuation byte in this place, such as 0x80, fits no
        // pattern and gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) return false;
        for (int k = 1; k <= extra; ++k)
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += extra + 1;
    }
    return true;
}

std::string fromCp1252(const std::string& s) {
    // clang-format off
    static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                                      0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
    // clang-format on
    std::string out;
    for (unsigned char c : s) {
        // Only 0x80 to 0x9F need the table; from 0xA0 on, byte and code point are equal. Byte 0x80
        // becomes 0x20AC, which the last branch writes as E2 82 AC.
        const unsigned cp = c < 0x80 ? c : (c < 0xA0 ? high[c - 0x80] : c);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : char(c); });
    return s;
}

}  // namespace

PaperHeader parsePaperHeader(const std::string& raw) {
    const std::string text = validUtf8(raw) ? raw : fromCp1252(raw);
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < text.size()) {
        size_t e = text.find_first_of("\r\n", i);
        if (e == std::string::npos) {
            lines.push_back(text.substr(i));
            break;
        }
        lines.push_back(text.substr(i, e - i));
        // CR LF counts as one line end; taken as two, it would put an empty line after each
        // setting and shift the numbering.
        i = e + ((text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ? 2 : 1);
    }
    PaperHeader h;
    const size_t n = lines.size();
    if (n < 1) return h;
    h.fontName = conv::trim(lines[0]);
    h.settingsRead = 1;
    if (n < 2) return h;
    const std::string style = upper(lines[1]);
    h.bold = style.find("BOLD") != std::string::npos;
    h.italic = style.find("ITALIC") != std::string::npos;
    h.settingsRead = 2;
    if (n < 3) return h;
    h.fontSize = conv::val(lines[2]);
    h.settingsRead = 3;
    if (n < 4) return h;
    h.x = conv::val(lines[3]);
    h.settingsRead = 4;
    if (n < 5) return h;
    h.y = conv::val(lines[4]);
    h.settingsRead = 5;
    for (size_t k = 5; k < n; ++k) {
        std::string t = conv::trim(lines[k]);
        // An empty sixth line ends the header without text, even when more lines follow.
        if (t.empty() && h.lines.empty()) break;
        h.lines.push_back(std::move(t));
    }
    return h;
}

PaperHeader readPaperHeader(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return {};
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return parsePaperHeader(bytes);
}

bool headerFileExists(const std::string& path) {
    // A folder fails the S_ISREG test, so it counts as no header.
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_size >= 1;
}

}  // namespace nets
