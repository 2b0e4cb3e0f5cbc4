/*
 * Lists the regular files of one folder whose names match a pattern. A new folder or pattern is
 * stored first, then refresh() rebuilds the list from disk, filtering through matchesPattern().
 */
#include "platform/file_list_box.h"

#include <fnmatch.h>
#include <strings.h>

#include <algorithm>
#include <filesystem>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string withSlash(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

bool matchesPattern(const std::string& name, const std::string& patterns) {
    size_t i = 0;
    while (i <= patterns.size()) {
        size_t e = patterns.find(';', i);
        if (e == std::string::npos) e = patterns.size();
        std::string p = patterns.substr(i, e - i);
        // As on the system the program came from, "*.*" takes names without a point too.
        if (p == "*.*" || p == "*") return true;
        if (!p.empty() && ::fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
        // With no ";" left, e is the text's size, so this ends the loop: "*.qvr;*.hkl" gives i =
        // 0, 6, 12.
        i = e + 1;
    }
    return false;
}

void FileListBox::setPath(const std::string& folder) {
    std::string f = withSlash(folder);
    if (f == path_) return;
    path_ = f;
    refresh();
    // Called last, so the callback already sees the new path and names.
    if (onPathChange) onPathChange();
}

void FileListBox::setPattern(const std::string& pattern) {
    pattern_ = pattern;
    refresh();
}

void FileListBox::refresh() {
    names_.clear();
    if (path_.empty()) return;
    std::error_code ec;
    // The error_code forms don't throw; a failed read just ends the list early.
    for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fe;
        if (!it->is_regular_file(fe)) continue;
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        if (matchesPattern(name, pattern_)) names_.push_back(name);
    }
    std::sort(names_.begin(), names_.end(), [](const std::string& a, const std::string& b) {
        int c = ::strcasecmp(a.c_str(), b.c_str());
        // Names differing only in case fall back to byte order, keeping the order fixed.
        return c != 0 ? c < 0 : a < b;
    });
}

}  // namespace platform
