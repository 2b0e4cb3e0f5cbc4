#include "shell/update_check.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/transfer.h"

namespace shell {

namespace {

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

const char* kFailed = "- Update Check Failed -\r\n\r\n";

// The pieces of a version line: the numbers between points and blanks, each a run of
// digits. Empty when the line is anything else ("1e999", "2.0 beta", a web page).
std::vector<std::string> versionNumbers(std::string line) {
    replaceAll(line, ".", " ");
    std::vector<std::string> pieces;
    size_t at = 0;
    while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
        size_t end = std::min(line.find(' ', at), line.size());
        std::string piece = line.substr(at, end - at);
        if (!std::all_of(piece.begin(), piece.end(),
                         [](unsigned char c) { return std::isdigit(c) != 0; }))
            return {};
        // Leading zeros say nothing; what is left compares by length, then digit by digit,
        // so no number is too large to compare.
        piece.erase(0, std::min(piece.find_first_not_of('0'), piece.size() - 1));
        pieces.push_back(piece);
        at = end;
    }
    return pieces;
}

// The start of text, at most `most` bytes, ended at a line end where one lies in its second
// half and never inside a UTF-8 letter; *left gets a line that counts the bytes left out.
std::string shownPart(const std::string& text, size_t most, std::string* left) {
    left->clear();
    if (text.size() <= most) return text;
    size_t cut = most;
    if (const size_t line = text.rfind('\n', most - 1);
        line != std::string::npos && line >= most / 2)
        cut = line + 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    *left = "\r\n\r\n(" + std::to_string(text.size() - cut) + " more bytes not shown)";
    return text.substr(0, cut);
}

int compareNumbers(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

}  // namespace

std::string updateText(std::string text, const ProgramVersion& running) {
    const bool lineFeedsOnly = text.find('\r') == std::string::npos;
    const std::vector<std::string> remote =
        versionNumbers(text.substr(0, text.find(lineFeedsOnly ? "\n" : "\r\n")));
    // Only what is shown is converted: a reply of a megabyte of line feeds would take long.
    std::string left;
    text = shownPart(text, remote.size() == 3 ? kShownNotesBytes : kShownOtherBytes, &left);
    if (lineFeedsOnly) replaceAll(text, "\n", "\r\n");
    text += left;
    if (remote.size() != 3)
        return std::string(kFailed) +
               "The version information does not begin with a version number (three whole numbers "
               "joined by points, such as " +
               versionText(running) + "):\r\n\r\n" + text;
    const std::string mine[3] = {std::to_string(running.major), std::to_string(running.minor),
                                 std::to_string(running.revision)};
    bool newer = false;
    for (int i = 0; i < 3; ++i) {
        if (int c = compareNumbers(remote[i], mine[i]); c != 0) {
            newer = c > 0;
            break;
        }
    }
    return newer ? "- Update Available -\r\n\r\n" + text : "- No Update Available -";
}

std::string checkUpdateText(const std::string& versionUrl, bool* stopped) {
    if (stopped) *stopped = false;
    platform::Download d =
        platform::transfer().openURL(versionUrl, kMaxVersionFileBytes, kUpdateDeadlineMs);
    if (d.failure == platform::Download::Failure::stopped) {
        if (stopped) *stopped = true;
        return {};
    }
    if (d.ok && d.bytes.size() >= 2) return updateText(std::string(d.bytes.begin(), d.bytes.end()));
    std::string why = d.ok ? "The reply was empty." : d.error;
    return std::string(kFailed) + "The version information could not be read from\r\n" +
           versionUrl + "\r\n\r\n" + why;
}

std::string updateCaption(const ProgramVersion& running) {
    return " Update Check   (you have version " + versionText(running) + ")";
}

}  // namespace shell
