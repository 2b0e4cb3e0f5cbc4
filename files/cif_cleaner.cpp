#include "files/cif_cleaner.h"

#include "files/file_io.h"
#include "platform/errors.h"

namespace mCIF {

namespace {

constexpr size_t kMaxFileBytes = 64u << 20;

bool blank(char c) {
    return c == ' ';
}

// Line feed and carriage return end lines; every other byte outside the printable ASCII
// range (tab, vertical tab, form feed and the rest) is a blank.
bool kept(unsigned char c) {
    return c == '\n' || c == '\r' || (c >= 32 && c <= 126);
}

}  // namespace

std::string cleanedCIFText(std::string_view bytes, char commentChar) {
    static constexpr std::string_view kDropped = "#ActaC";

    // One pass: the text is cut into lines at every carriage return and line feed (empty
    // lines are dropped, so a CR LF pair, a lone LF and a lone CR all end one line), and
    // every "#ActaC" goes as soon as its last letter arrives, also one that a removal brings
    // together: cleaning a cleaned text changes nothing.
    std::string out;
    out.reserve(bytes.size() + 2);
    std::string line;
    auto endLine = [&] {
        size_t a = 0, b = line.size();
        while (a < b && blank(line[a])) ++a;
        while (b > a && blank(line[b - 1])) --b;
        if (b > a && line[a] != commentChar) {
            out.append(line, a, b - a);
            out += "\r\n";
        }
        line.clear();
    };
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\r' || c == '\n') {
            endLine();
            continue;
        }
        line += kept(c) ? ch : ' ';
        if (ch == 'C' && line.size() >= kDropped.size() &&
            line.compare(line.size() - kDropped.size(), kDropped.size(), kDropped) == 0)
            line.resize(line.size() - kDropped.size());
    }
    endLine();
    return out;
}

void cleanCIFFile(const std::string& path, char commentChar) {
    platform::checkWritableTarget(path);
    std::vector<uint8_t> bytes = mQV4IMPORT::readWholeFile(path, kMaxFileBytes);
    std::string_view before(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string cleaned = cleanedCIFText(before, commentChar);
    if (cleaned == before) return;
    // The copy is of this file, made now: an older ".bak" may belong to another file of the
    // name or to this one before the user edited it.
    mQV4IMPORT::writeFileReplacing(path + ".bak", bytes);
    mQV4IMPORT::writeFileReplacing(path, std::string_view(cleaned));
}

}  // namespace mCIF
