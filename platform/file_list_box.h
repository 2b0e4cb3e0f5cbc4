// FileListBox: the files of one folder that match one pattern.
#pragma once
// The standard file-list control: the names of the files of one folder that match one
// pattern, as the file windows of the program list them.
#include <functional>
#include <string>
#include <vector>

namespace platform {

// The standard file-list control File1: the names of the files of one folder that match one
// pattern ("*.hbr", "*.qvr;*.hkl;*.txt", "*.*"; letter case ignored), sorted by name.
class FileListBox {
  public:
    // Folder with a trailing "/"; "" before one was set.
    const std::string& path() const { return path_; }
    // Another folder refreshes the list and calls onPathChange; the same folder does nothing.
    void setPath(const std::string& folder);
    const std::string& pattern() const { return pattern_; }
    void setPattern(const std::string& pattern);
    // Reads the folder again.
    void refresh();
    int listCount() const { return static_cast<int>(names_.size()); }
    const std::vector<std::string>& names() const { return names_; }

    bool enabled = true;
    // "!" while a clicked file is being opened.
    std::string tag;
    std::function<void()> onPathChange;

  private:
    std::string path_;
    std::string pattern_ = "*.*";
    std::vector<std::string> names_;
};

// True when name matches one of the ";"-separated patterns, letter case ignored.
bool matchesPattern(const std::string& name, const std::string& patterns);

}  // namespace platform
