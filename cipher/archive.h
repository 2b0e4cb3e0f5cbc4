// ZipWriter, ZipReader, ZipEntryInfo, ArchiveEvents: the control's ZIP archives on libzip.
#pragma once
// The control's ZIP writer and reader on libzip. Every text here is UTF-8: names reach
// this layer already reduced to the control's single-byte text and widened back for the
// file system. Passwords are the single-byte bytes themselves, as Windows tools wrote them.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace cipher {

// The name libzip is opened by with the first archive: the soname of the library the build
// found, whose header the archives were compiled with.
const char* zipLibraryName();

struct ArchiveEvents {
    std::function<void(int32_t percent)> percentDone;
    std::function<void()> zipComplete;
    std::function<void()> unzipComplete;
};

struct ZipEntryInfo {
    std::string fileName;   // without folder
    std::string directory;  // with its trailing "/", empty at the archive's root
    std::string fullName() const { return directory + fileName; }
    std::time_t dateTime = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    bool isDirectory = false;
    bool isLink = false;
};

// The zip writer `VCLZip1`.
class ZipWriter {
  public:
    std::string ZipName;
    std::string Password;
    int32_t PackLevel = 9;  // 0 stores, 1 to 9 deflate at that level
    bool StorePaths = false;
    bool Recurse = false;
    // Kept for callers that set it; the control never runs a message loop of its own.
    bool DoProcessMessages = false;
    std::vector<std::string> FilesList;
    ArchiveEvents* events = nullptr;

    // Adds (or replaces) the files of FilesList, masks expanded, in the archive ZipName,
    // creating it when missing. Answers the number of files zipped; empties FilesList.
    int Zip();
    // Removes the entries named in FilesList from ZipName; empties FilesList.
    int DeleteEntries();
};

// The zip reader `VCLUnZip1`.
class ZipReader {
  public:
    std::string ZipName;
    std::string Password;
    std::string DestDir;
    std::string RootDir;
    bool RecreateDirs = false;
    bool DoAll = false;
    bool RetainAttributes = false;
    std::vector<std::string> FilesList;
    ArchiveEvents* events = nullptr;
    // Caps on what one run may write: a damaged archive or a zip bomb that claims (or
    // inflates to) more is refused rather than expanded until the disk is full.
    uint64_t MaxEntrySize = kMaxEntrySize;
    uint64_t MaxTotalSize = kMaxTotalSize;
    static constexpr uint64_t kMaxEntrySize = 512ull << 20;
    static constexpr uint64_t kMaxTotalSize = 2ull << 30;

    // Reads the archive's directory.
    void ReadZip();
    const std::vector<ZipEntryInfo>& entries() const { return entries_; }
    // Extracts every entry (DoAll) or those whose full name matches an item of FilesList
    // (letter case ignored, "*" and "?" as wildcards). Entries that would land outside the
    // destination (absolute names, drive prefixes, "..", links) are skipped and not counted.
    // Files are made with the user's own mode (0666 less the umask; with RetainAttributes an
    // entry's read-only and executable bits are kept), never set-id or writable by others.
    // An entry or a run past the size caps is refused (HabError) before or while it is
    // written; what it began is removed. Answers the number of files written; empties
    // FilesList.
    int UnZip();

  private:
    std::vector<ZipEntryInfo> entries_;
};

// Equal but for the letter case of ASCII and Latin-1 letters, as Windows compares names.
bool sameTextIgnoringCase(const std::string& a, const std::string& b);

// True when an entry name would be written outside the folder it is extracted into.
bool unsafeEntryName(const std::string& name);

}  // namespace cipher
