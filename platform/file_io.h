// ReplacingFile, FileWriting: whole-file reading and replacing a file safely.
#pragma once
// Reading a whole file with a size limit, and replacing a file through a temporary file
// created exclusively in the same folder, so that a failed or interrupted write never loses
// the file that was there and a link planted at a temporary name is never followed.
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The bytes of the file; HabError FileNotFound / PermissionDenied / PathFileAccess when it
// cannot be read, and a "too large" PathFileAccess when it is longer than maxBytes.
std::vector<uint8_t> readWholeFile(const std::string& path, size_t maxBytes = 64u << 20);

// Refuses (HabError PermissionDenied) a target that exists and that this user may not write,
// or whose folder this user may not write.
void checkWritableTarget(const std::string& target);

// A new file beside its target, written and then renamed over the target by commit().
// Until then the target is untouched; a writer that is destroyed without commit() (an error
// or an exception on the way) removes its temporary file. Outside libraries that write by
// path (pictures, PDF) write to tempPath() and the caller commits afterwards.
class ReplacingFile {
  public:
    explicit ReplacingFile(std::string target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    const std::string& target() const { return target_; }
    // The temporary file's name, for a library that writes by path. Until a name is asked
    // for, the file has none where the system allows it, so a writer that is killed half-way
    // leaves nothing behind.
    const std::string& tempPath();

    void write(const void* data, size_t size);
    void write(std::string_view text) { write(text.data(), text.size()); }
    // The mode the file gets at commit in place of the target's (archive extraction decides
    // it from the entry), and the modification time it keeps.
    void setMode(unsigned mode) { mode_ = static_cast<int>(mode & 07777); }
    void setTimes(long long modified) { modified_ = modified; }
    // Flushes to disk, gives the file the target's mode and owner (a new file: 0666 less the
    // umask) and renames it over the target. HabError on failure, with the temporary file removed.
    void commit();
    // Removes the temporary file now; the target stays as it was.
    void discard();

  private:
    std::string target_;
    std::string tmp_;
    int fd_ = -1;
    bool anonymous_ = false;
    int mode_ = -1;
    long long modified_ = -1;
};

// Renames tmp over target (same folder, atomic); the temporary file is removed on failure.
// A new file gets the permissions a plain create would give (0666 less the umask); an
// existing file keeps its own.
void replaceWith(const std::string& tmp, const std::string& target);

// The whole content at once: ReplacingFile, write, commit.
void writeFileReplacing(const std::string& target, const std::vector<uint8_t>& bytes);
void writeFileReplacing(const std::string& target, std::string_view text);

// The longest file name the program gives a file it names itself (downloaded pictures).
inline constexpr size_t kLongestReplaceableName = 255 - 9;

// A name the writer gives its temporary copies: ".~<name>.habitor-XXXXXX" (six letters or
// digits; the target's name is shortened where the whole would not fit). No other program
// and no person makes such a name by chance.
bool isWriterLeftoverName(const std::string& name);
// Removes from folder the temporary copies a killed writer left (between naming its copy and
// renaming it over the target): files of the writer's own naming, plain files of this user
// that this user may write, with no second name (hard link), unchanged since before
// olderThan, and not locked by the writer that is making them (another copy of the program
// writing there now). The writer does so once a run in every folder it writes to, with the
// time the run began. Returns the count removed.
int removeWriterLeftovers(const std::string& folder, const struct timespec& olderThan);

// A new file of this user alone (0600) at path, holding bytes, for a scratch copy: anything
// at path (a link, an old copy) goes first and is never followed. HabError naming the path
// when it cannot be made; DiskFull when its disk is full.
void writePrivateFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The writer's state, one for the program; a test starts from a fresh run with
// fileWriting() = {}.
struct FileWriting {
    // The write call behind every file the program writes itself (through the replacing
    // writer and writePrivateFile). A test stands in a write that fails as a full disk does,
    // without filling one; null is the system's.
    ssize_t (*write)(int fd, const void* data, size_t size) = nullptr;
    // The folders this run has looked through for leftovers already.
    std::set<std::string> swept;
    // Copies older than this were left by a run that is over; zero is the time the program
    // started. A test moves it on to have the copies it just made taken for leftovers.
    struct timespec runStart {};
};
FileWriting& fileWriting();

// Removes a file, ignoring every failure.
void removeQuietly(const std::string& path);

}  // namespace platform
