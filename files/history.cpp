/*
 * Keeps the recent-files list in order and acts on clicks in its menu. add holds the rules on
 * duplicates, order and length, and assign feeds stored paths through it, so both routes give the
 * same kind of list. click either opens an entry through the caller's function or edits the list,
 * and its result reports such an edit.
 */
#include "files/history.h"

#include <algorithm>

#include "platform/conv.h"

namespace mQV4IMPORT {

void HistoryList::add(const std::string& path) {
    if (path.empty()) return;
    std::erase(entries, path);
    entries.insert(entries.begin(), path);
    if (entries.size() > kMaxEntries) entries.resize(kMaxEntries);
}

void HistoryList::assign(const std::vector<std::string>& stored) {
    entries.clear();
    // Runs from oldest to newest because add inserts at the front. Stored A, B, A ends as A, B.
    for (auto it = stored.rbegin(); it != stored.rend(); ++it) add(*it);
}

std::vector<std::string> HistoryList::captions() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < entries.size(); ++i)
        out.push_back(conv::str(static_cast<long long>(i + 1)) + ". " + fileNameOf(entries[i]));
    return out;
}

bool HistoryList::click(int index, const std::function<bool(const std::string&)>& fileExists,
                        const std::function<void(const std::string&)>& open) {
    // Tested before the range check, which would turn 11 away; the separator at 10 fails that
    // check and does nothing.
    if (index == 11) {
        bool had = !entries.empty();
        entries.clear();
        return had;
    }
    if (index < 0 || index >= static_cast<int>(entries.size())) return false;
    // A copy stays valid even if open changes the entries.
    std::string path = entries[index];
    if (!fileExists(path)) {
        entries.erase(entries.begin() + index);
        return true;
    }
    open(path);
    return false;
}

HistoryList& historyList() {
    static HistoryList list;
    return list;
}

std::string fileNameOf(const std::string& path) {
    size_t p = path.rfind('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string folderOf(const std::string& path) {
    size_t p = path.rfind('/');
    return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

}  // namespace mQV4IMPORT
