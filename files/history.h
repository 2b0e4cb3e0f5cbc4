// HistoryList: the recent-files list.
#pragma once
// The recent-files list: the last ten documents opened or saved, most recent first. The
// main window's History menu shows it (items 0..9 "n. name", then "-" and "Clear History");
// the settings store it as NLUF / LUF1..LUFn.
#include <functional>
#include <string>
#include <vector>

namespace mQV4IMPORT {

struct HistoryList {
    static constexpr size_t kMaxEntries = 10;
    std::vector<std::string> entries;  // entries[0] is the most recent

    // Puts path first, removing every other entry equal to it (case-sensitive), and keeps at
    // most ten. An empty path changes nothing (the menu is rebuilt from the list anyway).
    void add(const std::string& path);
    // Replaces the list by stored entries (most recent first), with the rules of add.
    void assign(const std::vector<std::string>& stored);
    // Empties the list.
    void clear() { entries.clear(); }
    // Menu captions for items 0..size-1: "1. name" with the file name after the last "/".
    std::vector<std::string> captions() const;
    // The History menu's click on item index: 0..9 opens entry index through open when the
    // file exists and is not empty; a missing entry is dropped from the list instead.
    // 11 ("Clear History") empties the list. Returns true when the list changed.
    bool click(int index, const std::function<bool(const std::string&)>& fileExists,
               const std::function<void(const std::string&)>& open);
};

// The program's one list (owned by the main window's document state).
HistoryList& historyList();

// The part of a path after its last "/" (the whole path when it has none).
std::string fileNameOf(const std::string& path);
// The part of a path up to and including its last "/" ("" when it has none).
std::string folderOf(const std::string& path);

}  // namespace mQV4IMPORT
