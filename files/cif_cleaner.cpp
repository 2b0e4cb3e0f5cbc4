#include "files/cif_cleaner.h"

#include <filesystem>
#include <system_error>

#include "files/file_io.h"
#include "platform/errors.h"

namespace mCIF {

namespace {

std::string trimBlanks(const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

std::string cleanedCIFText(const std::string& bytes, char commentChar) {
    std::string text = bytes;
    size_t crlf = text.find("\r\n");
    if (crlf == std::string::npos || crlf >= 255) {
        std::string out;
        out.reserve(text.size() + text.size() / 16);
        for (char c : text) {
            if (c == '\n') out += '\r';
            out += c;
        }
        text.swap(out);
    }
    for (size_t p; (p = text.find("#ActaC")) != std::string::npos;) text.erase(p, 6);
    for (char& c : text) {
        auto u = static_cast<unsigned char>(c);
        if (!((u >= 10 && u <= 13) || (u >= 32 && u <= 126))) c = ' ';
    }
    text = trimBlanks(text);
    text += "\r\n";
    // Line by line: a line ends at CR LF, CR or LF; trimmed, empty and comment lines dropped.
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t e = text.find_first_of("\r\n", i);
        if (e == std::string::npos) e = text.size();
        std::string line = trimBlanks(text.substr(i, e - i));
        if (!line.empty() && line[0] != commentChar) {
            out += line;
            out += "\r\n";
        }
        i = e;
        if (i < text.size() && text[i] == '\r') ++i;
        if (i < text.size() && text[i] == '\n') ++i;
    }
    return out;
}

void cleanCIFFile(const std::string& path, char commentChar) {
    namespace fs = std::filesystem;
    const std::string bak = path + ".bak";
    std::error_code ec;
    if (!fs::exists(bak, ec)) fs::copy_file(path, bak, ec);
    // Without the copy of the original the file stays as it is.
    if (!fs::exists(bak, ec)) return;
    try {
        std::vector<uint8_t> bytes = mQV4IMPORT::readWholeFile(path);
        std::string cleaned = cleanedCIFText(std::string(bytes.begin(), bytes.end()), commentChar);
        mQV4IMPORT::writeFileReplacing(path, std::vector<uint8_t>(cleaned.begin(), cleaned.end()));
    } catch (const HabError&) {
    }
}

}  // namespace mCIF
