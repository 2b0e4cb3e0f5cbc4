#include "platform/folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/com/com.h"
#include "platform/errors.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// Every running copy of the program holds the lock file of its scratch folder shared. Only
// the copy that finds no other one may clear: the files of a copy still running are not stale.
struct InstanceLock {
    int fd = -1;
    std::string folder;
};

// The module's state: the folder strings, and the lock that counts this copy as running in
// its scratch folder.
struct FolderState {
    Folders folders;
    InstanceLock lock;
};
FolderState g_state;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// XDG base folders must be absolute; a relative value is ignored as the XDG rules say.
std::string xdgBase(const char* var, const char* homeRelative) {
    std::string v = env(var);
    if (!v.empty() && v.front() == '/') return addSlash(v);
    std::string home = env("HOME");
    if (home.empty() || home.front() != '/') {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (home.empty()) home = "/";
    return addSlash(addSlash(home) + homeRelative);
}

// True for a folder only this user can enter: a real folder (no link), this user's own, with
// nothing open to group or others. Another user must not be able to plant or read our scratch
// files, and a link put in the folder's place must not carry them elsewhere.
bool isPrivateFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// The folder at path (no trailing "/") when it is or can be made private: created 0700, and an
// existing one must be private already; it is never made so by a change of its mode.
bool makePrivateFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    ::mkdir(path.c_str(), 0700);
    if (!isPrivateFolder(path)) return false;
    struct stat st {};
    // An umask that took the owner's own rights away: given back, nobody else's.
    if (::lstat(path.c_str(), &st) == 0 && (st.st_mode & 0700) != 0700 &&
        ::chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

// The cipher control is handed scratch paths as Windows-1252 text: a folder it cannot name
// (Cyrillic or CJK letters in the home folder) would make every native open and save fail.
bool usableScratch(const std::string& path) {
    return com::ansiRepresentable(path) && makePrivateFolder(path);
}

// The system's temporary folder: $TMPDIR when the cipher control can name it, else /tmp.
std::string tmpBase() {
    std::string base = env("TMPDIR");
    if (base.empty() || base.front() != '/' || !com::ansiRepresentable(base)) base = "/tmp";
    return base;
}

// The first private scratch folder that can be had, "" when none: $XDG_RUNTIME_DIR/Habitor,
// $XDG_CACHE_HOME/Habitor/tmp, a folder of this user's own in $TMPDIR or /tmp, or else a fresh
// one there with an unguessable name (someone else may have taken the plain name).
std::string choosePrivateTmp() {
    std::string runtime = env("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime.front() == '/') {
        std::string p = addSlash(runtime) + "Habitor";
        if (usableScratch(p)) return p + "/";
    }
    std::string cache = xdgBase("XDG_CACHE_HOME", ".cache") + "Habitor/tmp";
    if (usableScratch(cache)) return cache + "/";
    std::string own = addSlash(tmpBase()) + "habitor-" + std::to_string(::getuid());
    if (usableScratch(own)) return own + "/";
    std::string templ = addSlash(tmpBase()) + "habitor-XXXXXX";
    if (char* made = ::mkdtemp(templ.data())) return std::string(made) + "/";
    return {};
}

std::string privateTmp() {
    std::string chosen = choosePrivateTmp();
    return chosen.empty() ? addSlash(tmpBase()) : chosen;
}

// Points TMP and the scratch files in it at folder.
void setScratchFolder(Folders& f, const std::string& folder) {
    f.TMP = folder;
    f.decryptTempFile = f.TMP + "tmphbr";
    f.spareTempFile = f.TMP + "tmphbb";
    f.logFile = f.TMP + "hbr.log";
}

// A name this program gives its scratch files: the fixed "tmphb?" names and the temporary
// files made beside them ("tmphbs.XXXXXX"), and the cipher control's "<digits>.TMP".
bool scratchName(const std::string& name) {
    if (name.rfind("tmphb", 0) == 0) return true;
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".TMP") != 0) return false;
    return std::all_of(name.begin(), name.end() - 4,
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

Folders& folders() {
    return g_state.folders;
}

std::string addSlash(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + "/";
}

void makeFolders(const std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    fs::create_directories(path, ec);
}

bool folderWritable(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), W_OK) == 0;
}

std::string executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return addSlash(fs::current_path(ec).string());
    return addSlash(exe.parent_path().string());
}

void initFolders(const std::string& exeDir) {
    Folders& f = g_state.folders;
    f.DIR_EXE = addSlash(exeDir.empty() ? executableFolder() : exeDir);
    f.DIR_LIB = f.DIR_EXE + "lib/";
    f.DIR_USR = xdgBase("XDG_DATA_HOME", ".local/share");
    f.DIR_APP = f.DIR_USR + "Habitor/";
    f.DIR_HKL = f.DIR_APP + "data/";
    f.DIR_DOWNLOAD = f.DIR_APP + "download/";
    f.DIR_PHOTO = f.DIR_APP + "photo/";
    f.DIR_VRML = f.DIR_APP + "vrml/";
    f.DIR_HTML = f.DIR_APP + "html/";
    f.DIR_IMAGE = f.DIR_APP + "image/";
    f.DIR_NETS = f.DIR_APP + "nets/";
    f.DIR_POVRAY = f.DIR_APP + "povray/";
    setScratchFolder(f, privateTmp());
    f.previewPageFile = f.DIR_HTML + "tmp.htm";
    f.helpFile = f.DIR_EXE + "help/habitor.html";
}

namespace {

// The lock file of the scratch folder, opened afresh when the folder changed or was made again.
int instanceLock(const std::string& tmp, bool afresh) {
    InstanceLock& lock = g_state.lock;
    if (lock.fd >= 0 && (afresh || lock.folder != tmp)) {
        ::close(lock.fd);
        lock.fd = -1;
    }
    if (lock.fd < 0) {
        lock.fd = ::open((tmp + "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                         0600);
        lock.folder = tmp;
    }
    return lock.fd;
}

}  // namespace

void resetFolders() {
    if (g_state.lock.fd >= 0) ::close(g_state.lock.fd);
    g_state = FolderState{};
}

std::string ensureScratchFolder(const std::string& folder) {
    // Looked at without its "/": with it the system would follow a link in the folder's place.
    const std::string path =
        folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    struct stat st {};
    const bool there = ::lstat(path.c_str(), &st) == 0;
    if (there && isPrivateFolder(path)) return folder;
    const bool isTmp = folder == g_state.folders.TMP;
    if (!there) {
        // Gone while the program runs (a logout's clean-up, tmpfiles): made again as at the
        // start, private, and this copy counts as running there again.
        errno = 0;
        if (makePrivateFolder(path)) {
            if (isTmp) {
                const int fd = instanceLock(folder, true);
                if (fd >= 0) ::flock(fd, LOCK_SH);
            }
            return folder;
        }
        const int e = errno;
        err::raise(err::PathNotFound,
                   "The scratch folder " + folder + " is missing and cannot be made again" +
                       (e != 0 ? std::string(" (") + std::strerror(e) + ")"
                               : std::string(" (not a private folder of this user)")));
    }
    // Something else in its place (a link, a file, a folder open to others): left alone, and
    // the scratch files go to a fresh private folder.
    if (isTmp) {
        const std::string fresh = choosePrivateTmp();
        if (!fresh.empty()) {
            setScratchFolder(g_state.folders, fresh);
            const int fd = instanceLock(fresh, true);
            if (fd >= 0) ::flock(fd, LOCK_SH);
            return fresh;
        }
    }
    err::raise(err::PathFileAccess, "The scratch folder " + folder +
                                        " is not a private folder of this user" +
                                        (isTmp ? ", and no other private folder can be made" : ""));
}

int clearStaleScratchFiles() {
    const std::string& tmp = g_state.folders.TMP;
    if (tmp.empty()) return 0;
    const int lockFd = instanceLock(tmp, false);
    if (lockFd < 0) return 0;
    int removed = 0;
    if (::flock(lockFd, LOCK_EX | LOCK_NB) == 0) {
        std::error_code ec;
        for (fs::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
            struct stat st {};
            const std::string name = it->path().filename().string();
            if (!scratchName(name) || ::lstat(it->path().c_str(), &st) != 0) continue;
            if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
            if (::unlink(it->path().c_str()) == 0) ++removed;
        }
    }
    ::flock(lockFd, LOCK_SH);
    return removed;
}

void createUserFolders() {
    const Folders& f = g_state.folders;
    for (const std::string* d : {&f.DIR_HKL, &f.DIR_DOWNLOAD, &f.DIR_PHOTO, &f.DIR_VRML,
                                 &f.DIR_HTML, &f.DIR_IMAGE, &f.DIR_NETS, &f.DIR_POVRAY}) {
        if (d->empty() || folderExists(*d)) continue;
        std::error_code ec;
        fs::create_directories(*d, ec);
    }
}

bool fileExists(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    auto size = fs::file_size(path, ec);
    return !ec && size > 0;
}

bool folderExists(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::is_directory(path, ec);
}

void deleteFile(const std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace platform
