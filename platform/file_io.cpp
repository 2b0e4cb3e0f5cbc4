#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include "platform/errors.h"

namespace platform {

namespace {

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

FileWriting g_writing;

// Writes all of data; the errno of the failure otherwise (a write that takes nothing counts
// as a full disk).
int writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = g_writing.write ? g_writing.write(fd, p, size) : ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

void setModeFor(int fd, const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        // Owner first (only the administrator may give a file away; a change of owner clears
        // the set-id bits that the mode then restores).
        if (::geteuid() == 0 && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // the file stays the administrator's own
        }
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
}

}  // namespace

std::vector<uint8_t> readWholeFile(const std::string& path, size_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) err::raiseErrno(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        err::raise(err::PathFileAccess);
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        err::raise(err::PathFileAccess,
                   "The file is too large (" + std::to_string(st.st_size / (1024 * 1024)) +
                       " MB; at most " + std::to_string(maxBytes >> 20) + " MB are read)");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < data.size()) {
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            ::close(fd);
            err::raiseErrno(e);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    data.resize(got);
    return data;
}

namespace {

// The nearest of folder and the folders above it that is something other than a folder;
// empty when the first one there is a folder.
std::string fileInPlaceOfFolder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    while (!folder.empty() && folder != "/") {
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? std::string() : folder;
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos) break;
        folder.resize(slash);
    }
    return {};
}

}  // namespace

void checkWritableTarget(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) err::raise(err::PathFileAccess);
        if (::access(target.c_str(), W_OK) != 0) err::raiseErrno(errno);
        // The administrator may write anything; a file nobody may write is still one the
        // user marked read-only, and it is not replaced behind their back.
        if ((st.st_mode & 0222) == 0) err::raise(err::PermissionDenied);
    }
    std::string folder = folderOf(target);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        // A missing folder is no missing file: say which folder is missing, or which file
        // stands where it (or a folder above it) belongs.
        if (errno == ENOENT || errno == ENOTDIR) {
            const std::string file = fileInPlaceOfFolder(folder);
            if (!file.empty()) err::raise(err::PathNotFound, file + " is a file, not a folder");
            err::raise(err::PathNotFound, "The folder " + folder + " does not exist");
        }
        err::raiseErrno(errno);
    }
}

namespace {

// When this run began: a temporary copy older than that was left by a run that is over.
const struct timespec g_programStart = [] {
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return t;
}();

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// What marks a temporary copy as this program's: ".~" in front, ".habitor-" and six letters
// or digits behind.
constexpr char kTempLead[] = ".~";
constexpr char kTempMark[] = ".habitor-";
constexpr size_t kTempExtra = sizeof kTempLead - 1 + sizeof kTempMark - 1 + 6;

// The temporary name beside target without its six letters: "<folder>.~<name>.habitor-".
// Hidden, and marked so that what a killed run left is never mistaken for a file of the
// user's, nor a file of the user's for one. A long name is shortened (at a whole UTF-8
// letter) so that the temporary name still fits the file system's 255 bytes.
std::string tempPrefix(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.size() > 255 - kTempExtra) {
        size_t cut = 255 - kTempExtra;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return folder + kTempLead + name + kTempMark;
}

// The writer holds its temporary copy locked from its making to its rename: a copy that is
// being written is never taken for a leftover by another copy of the program.
void lockAsBeingWritten(int fd) {
    ::flock(fd, LOCK_EX | LOCK_NB);
}

// Each folder is looked through once a run, before the first file is replaced there. Files
// are replaced on the user-interface thread alone (workers only make pictures in memory), so
// the list of folders needs no lock.
void removeLeftoversOnce(const std::string& target) {
    const std::string folder = folderOf(target);
    if (!g_writing.swept.insert(folder).second) return;
    const struct timespec& start = g_writing.runStart;
    removeWriterLeftovers(folder, start.tv_sec != 0 || start.tv_nsec != 0 ? start : g_programStart);
}

// A file created exclusively beside target under a fresh temporary name, mode 0600:
// nothing planted at the name is followed.
int createNamedBeside(const std::string& target, std::string& path) {
    std::string pattern = tempPrefix(target) + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) err::raiseErrno(errno);
    lockAsBeingWritten(fd);
    path = name.data();
    return fd;
}

// Gives an unnamed file (O_TMPFILE) a fresh name beside target; the name is new, so linkat
// refuses rather than replaces anything that appears there meanwhile.
bool nameAnonymous(int fd, const std::string& target, std::string& path) {
    std::random_device rd;
    std::string proc = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = tempPrefix(target);
        for (int i = 0; i < 6; ++i) name += kLetters[rd() % (sizeof kLetters - 1)];
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            path = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target) : target_(std::move(target)) {
    checkWritableTarget(target_);
    // A run killed between naming its copy and renaming it left a whole copy behind.
    removeLeftoversOnce(target_);
#ifdef O_TMPFILE
    // An unnamed file vanishes with the process if it dies before commit; it needs /proc to
    // be named later, and a file system that supports it.
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd_ = ::open(folderOf(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            // The lock goes with the file when it is named at commit.
            lockAsBeingWritten(fd_);
            anonymous_ = true;
            return;
        }
    }
#endif
    fd_ = createNamedBeside(target_, tmp_);
}

const std::string& ReplacingFile::tempPath() {
    if (anonymous_) {
        // A library writing by path starts the file afresh: trade the unnamed file for a
        // named one, which commit() and discard() look after the same way.
        ::close(fd_);
        fd_ = -1;
        anonymous_ = false;
        fd_ = createNamedBeside(target_, tmp_);
    }
    return tmp_;
}

ReplacingFile::~ReplacingFile() {
    discard();
}

void ReplacingFile::discard() {
    // Removed while still locked, so no sweep of another copy meets it unlocked.
    if (!tmp_.empty()) ::unlink(tmp_.c_str());
    tmp_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    anonymous_ = false;
}

void ReplacingFile::write(const void* data, size_t size) {
    if (fd_ < 0) err::raise(err::PathFileAccess);
    if (const int e = writeAll(fd_, data, size)) {
        discard();
        err::raiseErrno(e);
    }
}

void ReplacingFile::commit() {
    if (tmp_.empty() && !anonymous_) err::raise(err::PathFileAccess);
    // A library may have written the file by its path; reopen it then to flush what it wrote.
    if (fd_ < 0) fd_ = ::open(tmp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        int e = errno;
        discard();
        err::raiseErrno(e);
    }
    if (mode_ >= 0)
        ::fchmod(fd_, static_cast<mode_t>(mode_));
    else
        setModeFor(fd_, target_);
    if (modified_ >= 0) {
        struct timespec times[2] = {{static_cast<time_t>(modified_), 0},
                                    {static_cast<time_t>(modified_), 0}};
        ::futimens(fd_, times);
    }
    if (::fsync(fd_) != 0) {
        int e = errno;
        discard();
        err::raiseErrno(e);
    }
    if (anonymous_) {
        if (!nameAnonymous(fd_, target_, tmp_)) {
            int e = errno;
            discard();
            err::raiseErrno(e);
        }
        anonymous_ = false;
    }
    // Renamed while still open and locked; what close could report, fsync has said already.
    if (::rename(tmp_.c_str(), target_.c_str()) != 0) {
        int e = errno;
        discard();
        err::raiseErrno(e);
    }
    tmp_.clear();
    ::close(fd_);
    fd_ = -1;
}

void replaceWith(const std::string& tmp, const std::string& target) {
    try {
        checkWritableTarget(target);
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
    int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        setModeFor(fd, target);
        ::close(fd);
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        err::raiseErrno(e);
    }
}

void writeFileReplacing(const std::string& target, const std::vector<uint8_t>& bytes) {
    ReplacingFile f(target);
    f.write(bytes.data(), bytes.size());
    f.commit();
}

void writeFileReplacing(const std::string& target, std::string_view text) {
    ReplacingFile f(target);
    f.write(text);
    f.commit();
}

bool isWriterLeftoverName(const std::string& name) {
    constexpr size_t lead = sizeof kTempLead - 1;
    constexpr size_t mark = sizeof kTempMark - 1;
    // ".~" + at least one letter of the target's name + ".habitor-" + six letters or digits
    if (name.size() < kTempExtra + 1 || name.compare(0, lead, kTempLead) != 0 ||
        name.compare(name.size() - 6 - mark, mark, kTempMark) != 0)
        return false;
    return std::all_of(name.end() - 6, name.end(),
                       [](char c) { return c != '\0' && std::strchr(kLetters, c) != nullptr; });
}

int removeWriterLeftovers(const std::string& folder, const struct timespec& olderThan) {
    const std::string dir = folder.empty() ? std::string(".") : folder;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    // Everything is looked at through the folder as it was opened: a folder swapped for a
    // link meanwhile is not followed.
    const int dfd = ::dirfd(d);
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!isWriterLeftoverName(name)) continue;
        struct stat st {};
        // Only a plain file of this user's, which the user may write, with no other name,
        // that nothing has touched since before this run.
        if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || st.st_nlink != 1 || (st.st_mode & S_IWUSR) == 0)
            continue;
        const bool older =
            st.st_ctim.tv_sec < olderThan.tv_sec ||
            (st.st_ctim.tv_sec == olderThan.tv_sec && st.st_ctim.tv_nsec < olderThan.tv_nsec);
        if (!older) continue;
        // A copy that its writer still holds locked is being written now.
        const int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        struct stat now {};
        if (::fstat(fd, &held) == 0 && held.st_dev == st.st_dev && held.st_ino == st.st_ino &&
            held.st_nlink == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dfd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_dev == held.st_dev && now.st_ino == held.st_ino &&
            ::unlinkat(dfd, name.c_str(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(d);
    return removed;
}

void writePrivateFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        err::raise(err::PathFileAccess,
                   "The scratch file " + path + " cannot be made (" + std::strerror(errno) + ")");
    int failure = writeAll(fd, bytes.data(), bytes.size());
    if (::close(fd) != 0 && !failure) failure = errno;
    if (failure) {
        ::unlink(path.c_str());
        err::raiseErrno(failure);
    }
}

FileWriting& fileWriting() {
    return g_writing;
}

void removeQuietly(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());
}

}  // namespace platform
