#include "shell/update_check.h"

#include "engine/util.h"
#include "platform/conv.h"
#include "platform/transfer.h"

namespace shell {

namespace {

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

}  // namespace

std::string updateText(std::string text, const ProgramVersion& running) {
    if (text.find('\r') == std::string::npos) replaceAll(text, "\n", "\r\n");
    std::string first = mQV4UTIL::splitBy(text, "\r\n").front();
    replaceAll(first, ".", " ");
    const auto pieces = mQV4UTIL::splitBlanks(first);
    if (pieces.size() != 3) return text;
    const double remote[3] = {conv::val(pieces[0]), conv::val(pieces[1]), conv::val(pieces[2])};
    const double mine[3] = {double(running.major), double(running.minor), double(running.revision)};
    bool newer = false;
    for (int i = 0; i < 3; ++i) {
        if (remote[i] != mine[i]) {
            newer = remote[i] > mine[i];
            break;
        }
    }
    return newer ? "- Update Available -\r\n\r\n" + text : "- No Update Available -";
}

std::string checkUpdateText(const std::string& versionUrl) {
    platform::Download d = platform::transfer().openURL(versionUrl);
    if (d.ok && d.bytes.size() >= 2) return updateText(std::string(d.bytes.begin(), d.bytes.end()));
    std::string why = d.ok ? "The reply was empty." : d.error;
    return "- Update Check Failed -\r\n\r\nThe version information could not be read from\r\n" + versionUrl +
           "\r\n\r\n" + why;
}

std::string updateCaption(const ProgramVersion& running) {
    return " Update Check   (you have version " + versionText(running) + ")";
}

}  // namespace shell
