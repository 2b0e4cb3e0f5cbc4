#include "platform/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/com/com.h"
#include "platform/errors.h"
#include "platform/file_io.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// This copy's own scratch folder, held for as long as the copy runs: the folder opened and
// locked exclusively. The lock is the kernel's and ends with the process, however it ends, so
// a copy's folder that can be locked is one whose copy is no longer running.
struct CopyHold {
    int fd = -1;         // -1 while nothing is held
    std::string folder;  // this copy's folder, ending in "/"; kept after the hold ends
};

// The module's state: the folder strings, the per-user scratch folder that holds every
// running copy's own folder, and this copy's hold on its own.
struct FolderState {
    Folders folders;
    std::string base;  // ending in "/"
    CopyHold hold;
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
        if (auto account = accountHomeFolder()) home = *account;
    }
    if (home.empty()) home = "/";
    return addSlash(addSlash(home) + homeRelative);
}

// A folder string without its "/": looked at with it, the system would follow a link in the
// folder's place.
std::string withoutSlash(const std::string& folder) {
    return folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

// True for a folder only this user can enter: a real folder (no link), this user's own, with
// nothing open to group or others. Another user must not be able to plant or read our scratch
// files, and a link put in the folder's place must not carry them elsewhere.
bool isPrivateFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// Makes sure the folder at path (no trailing "/") is private: created 0700, and an existing
// one must be private already; it is never made so by a change of its mode. 0 when it is;
// else why not, taken as it happened: the error that kept it from being made, or -1 when what
// is there is not a private folder of this user.
int makePrivateFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (!isPrivateFolder(path)) return -1;
    struct stat st {};
    // An umask that took the owner's own rights away: given back, nobody else's.
    if (::lstat(path.c_str(), &st) == 0 && (st.st_mode & 0700) != 0700 &&
        ::chmod(path.c_str(), 0700) != 0)
        return errno;
    return 0;
}

// The cipher control is handed scratch paths as Windows-1252 text: a folder it cannot name
// (Cyrillic or CJK letters in the home folder) would make every native open and save fail.
bool usableScratch(const std::string& path) {
    return com::ansiRepresentable(path) && makePrivateFolder(path) == 0;
}

// The system's temporary folder: $TMPDIR when the cipher control can name it, else /tmp.
std::string tmpBase() {
    std::string base = env("TMPDIR");
    if (base.empty() || base.front() != '/' || !com::ansiRepresentable(base)) base = "/tmp";
    return base;
}

bool letterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A running copy's own folder in the per-user scratch folder: "copy-" and the six letters or
// digits that mkdtemp gives.
constexpr char kCopyLead[] = "copy-";
bool copyFolderName(const std::string& name) {
    constexpr size_t lead = sizeof kCopyLead - 1;
    return name.size() == lead + 6 && name.compare(0, lead, kCopyLead) == 0 &&
           std::all_of(name.begin() + lead, name.end(), letterOrDigit);
}

// The applet preview page of the copy whose folder is copyName: it lies beside the applet
// archives it names in the html folder, so each copy's page carries its folder's six letters.
std::string previewPageOf(const std::string& copyName) {
    return "tmp-" + copyName.substr(sizeof kCopyLead - 1) + ".htm";
}

// Removes the preview page a copy no longer running left in the html folder: only a plain
// file of that copy's page name, the user's own, with no second name.
void removePreviewPage(const std::string& copyName) {
    const std::string html = withoutSlash(g_state.folders.DIR_HTML);
    if (html.empty()) return;
    const int fd = ::open(html.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    const std::string page = previewPageOf(copyName);
    struct stat st {};
    if (::fstatat(fd, page.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::getuid() && st.st_nlink == 1)
        ::unlinkat(fd, page.c_str(), 0);
    ::close(fd);
}

// A name this program gives the files in a copy's folder: the fixed "tmphb?" names and the
// files made beside them ("tmphbs.XXXXXX"), the log "hbr.log", the scratch pictures
// ("picture_XXXXXX.bmp"), the cipher control's "<digits>.TMP", and the replacing writer's
// copies (".~tmphbs.habitor-XXXXXX").
bool scratchName(const std::string& name) {
    if (name.rfind("tmphb", 0) == 0 || name == "hbr.log" || isWriterLeftoverName(name)) return true;
    constexpr size_t picture = sizeof "picture_" - 1;
    if (name.rfind("picture_", 0) == 0 && name.size() >= picture + 6 &&
        std::all_of(name.begin() + picture, name.begin() + picture + 6, letterOrDigit) &&
        (name.size() == picture + 6 || name[picture + 6] == '.'))
        return true;
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".TMP") != 0) return false;
    return std::all_of(name.begin(), name.end() - 4, [](char c) { return c >= '0' && c <= '9'; });
}

// Removes the program's scratch files from the folder open as dirFd: only plain files of the
// program's naming, this user's own, with no second name (hard link). Returns the count.
int removeScratchFiles(int dirFd) {
    std::vector<std::string> names;
    if (DIR* d = ::fdopendir(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0))) {
        // From the start, whatever an earlier reading of the same folder left.
        ::rewinddir(d);
        while (const dirent* e = ::readdir(d))
            if (scratchName(e->d_name)) names.push_back(e->d_name);
        ::closedir(d);
    }
    int removed = 0;
    for (const std::string& n : names) {
        struct stat st {};
        if (::fstatat(dirFd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::getuid() && st.st_nlink == 1 && ::unlinkat(dirFd, n.c_str(), 0) == 0)
            ++removed;
    }
    return removed;
}

// Removes the folder at name in parentFd when it is still the one open as held (and empty:
// anything left in it keeps it).
void removeFolderIfSame(int parentFd, const std::string& name, const struct stat& held) {
    struct stat now {};
    if (::fstatat(parentFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == held.st_dev && now.st_ino == held.st_ino)
        ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

void releaseHold() {
    if (g_state.hold.fd >= 0) ::close(g_state.hold.fd);
    g_state.hold.fd = -1;
}

// Takes the folder as this copy's own: a private folder of this user's that no other copy
// holds, and still the folder at that name once locked (another copy's sweep may have taken
// it away just before).
bool hold(const std::string& folder) {
    const std::string path = withoutSlash(folder);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat held {};
    struct stat now {};
    if (::fstat(fd, &held) != 0 || held.st_uid != ::getuid() || (held.st_mode & 077) != 0 ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::lstat(path.c_str(), &now) != 0 ||
        now.st_dev != held.st_dev || now.st_ino != held.st_ino) {
        ::close(fd);
        return false;
    }
    releaseHold();
    g_state.hold = {fd, folder};
    return true;
}

// A new folder of this copy's own in base (which ends in "/"), made and held; "" when none can
// be had there.
std::string makeCopyFolder(const std::string& base) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string made = base + kCopyLead + "XXXXXX";
        if (!::mkdtemp(made.data())) return {};
        // An umask that took the owner's own rights away: given back, nobody else's.
        ::chmod(made.c_str(), 0700);
        if (hold(made + "/")) return made + "/";
        ::rmdir(made.c_str());
    }
    return {};
}

// This copy's own scratch folder, made and held in the first per-user scratch folder that can
// be had: $XDG_RUNTIME_DIR/Habitor, $XDG_CACHE_HOME/Habitor/tmp, a folder of this user's own in
// $TMPDIR or /tmp, or else a fresh one there with an unguessable name (someone else may have
// taken the plain name). "" when there is none.
std::string chooseCopyFolder() {
    std::vector<std::string> bases;
    const std::string runtime = env("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime.front() == '/') bases.push_back(addSlash(runtime) + "Habitor");
    bases.push_back(xdgBase("XDG_CACHE_HOME", ".cache") + "Habitor/tmp");
    bases.push_back(addSlash(tmpBase()) + "habitor-" + std::to_string(::getuid()));
    for (const std::string& b : bases) {
        if (!usableScratch(b)) continue;
        const std::string copy = makeCopyFolder(b + "/");
        if (copy.empty()) continue;
        g_state.base = b + "/";
        return copy;
    }
    std::string fresh = addSlash(tmpBase()) + "habitor-XXXXXX";
    if (::mkdtemp(fresh.data())) {
        const std::string copy = makeCopyFolder(fresh + "/");
        if (!copy.empty()) {
            g_state.base = fresh + "/";
            return copy;
        }
    }
    return {};
}

// Points TMP and the scratch files in it at folder.
void setScratchFolder(Folders& f, const std::string& folder) {
    f.TMP = folder;
    f.decryptTempFile = f.TMP + "tmphbr";
    f.spareTempFile = f.TMP + "tmphbb";
    f.logFile = f.TMP + "hbr.log";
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

std::string executablePath() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string executableFolder() {
    const std::string exe = executablePath();
    std::error_code ec;
    if (exe.empty()) return addSlash(fs::current_path(ec).string());
    return addSlash(fs::path(exe).parent_path().string());
}

std::optional<std::string> accountHomeFolder() {
    const passwd* pw = ::getpwuid(::getuid());
    if (!pw || !pw->pw_dir) return std::nullopt;
    return std::string(pw->pw_dir);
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
    releaseHold();
    g_state.hold.folder.clear();
    g_state.base.clear();
    const std::string copy = chooseCopyFolder();
    // With no private folder to be had, the system's temporary folder is named and never
    // written into: each use then says that it is no private folder.
    setScratchFolder(f, copy.empty() ? addSlash(tmpBase()) : copy);
    // Named once for the run, after the folder the copy started with.
    f.previewPageFile =
        f.DIR_HTML + (copy.empty()
                          ? std::string("tmp.htm")
                          : previewPageOf(fs::path(withoutSlash(copy)).filename().string()));
    f.helpFile = f.DIR_EXE + "help/habitor.html";
}

void resetFolders() {
    releaseHold();
    g_state = FolderState{};
}

std::string ensureScratchFolder(const std::string& folder) {
    const std::string path = withoutSlash(folder);
    struct stat st {};
    const bool there = ::lstat(path.c_str(), &st) == 0;
    const bool isTmp = folder == g_state.folders.TMP;
    if (there && isPrivateFolder(path)) {
        // Used again after this copy left it at its end (a window made anew), or made anew
        // under the same name by another hand: held again.
        CopyHold& h = g_state.hold;
        struct stat held {};
        if (isTmp && folder == h.folder &&
            (h.fd < 0 || ::fstat(h.fd, &held) != 0 || held.st_dev != st.st_dev ||
             held.st_ino != st.st_ino))
            hold(folder);
        return folder;
    }
    if (!there) {
        // Gone while the program runs (a logout's clean-up, tmpfiles): made again as at the
        // start, private, and this copy's own folder held again.
        int why = 0;
        if (isTmp && folder == g_state.hold.folder) {
            why = makePrivateFolder(withoutSlash(g_state.base));
            if (why == 0) {
                why = makePrivateFolder(path);
                if (why == 0 && hold(folder)) return folder;
                const std::string fresh = makeCopyFolder(g_state.base);
                if (!fresh.empty()) {
                    setScratchFolder(g_state.folders, fresh);
                    return fresh;
                }
            }
        } else {
            why = makePrivateFolder(path);
            if (why == 0) return folder;
        }
        err::raise(err::PathNotFound,
                   "The scratch folder " + folder + " is missing and cannot be made again" +
                       (why > 0 ? std::string(" (") + std::strerror(why) + ")"
                                : std::string(" (not a private folder of this user)")));
    }
    // Something else in its place (a link, a file, a folder open to others): left alone, and
    // the scratch files go to a fresh folder of this copy's own.
    if (isTmp) {
        const std::string fresh = chooseCopyFolder();
        if (!fresh.empty()) {
            setScratchFolder(g_state.folders, fresh);
            return fresh;
        }
    }
    err::raise(err::PathFileAccess, "The scratch folder " + folder +
                                        " is not a private folder of this user" +
                                        (isTmp ? ", and no other private folder can be made" : ""));
}

int clearStaleScratchFiles() {
    const std::string& base = g_state.base;
    if (base.empty()) return 0;
    const int baseFd =
        ::open(withoutSlash(base).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (baseFd < 0) return 0;
    std::vector<std::string> copies;
    if (DIR* d = ::fdopendir(::fcntl(baseFd, F_DUPFD_CLOEXEC, 0))) {
        while (const dirent* e = ::readdir(d))
            if (copyFolderName(e->d_name) && base + e->d_name + "/" != g_state.hold.folder)
                copies.push_back(e->d_name);
        ::closedir(d);
    }
    int removed = 0;
    for (const std::string& name : copies) {
        // Everything through the folder as it was opened: a folder swapped for a link is
        // never followed. Only a private folder of this user's that no running copy holds.
        const int fd =
            ::openat(baseFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        if (::fstat(fd, &held) == 0 && held.st_uid == ::getuid() && (held.st_mode & 077) == 0 &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            removed += removeScratchFiles(fd);
            removePreviewPage(name);
            removeFolderIfSame(baseFd, name, held);
        }
        ::close(fd);
    }
    ::close(baseFd);
    return removed;
}

bool isPreviewPageName(const std::string& name) {
    constexpr size_t lead = sizeof "tmp-" - 1;
    return name == "tmp.htm" ||
           (name.size() == lead + 6 + 4 && name.compare(0, lead, "tmp-") == 0 &&
            name.compare(lead + 6, 4, ".htm") == 0 &&
            std::all_of(name.begin() + lead, name.begin() + lead + 6, letterOrDigit));
}

void removeOwnScratchFolder() {
    CopyHold& h = g_state.hold;
    if (h.fd < 0) return;
    removeScratchFiles(h.fd);
    struct stat held {};
    const std::string path = withoutSlash(h.folder);
    const size_t slash = path.rfind('/');
    const int parentFd = slash == std::string::npos || slash == 0
                             ? -1
                             : ::open(path.substr(0, slash).c_str(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (parentFd >= 0 && ::fstat(h.fd, &held) == 0)
        removeFolderIfSame(parentFd, path.substr(slash + 1), held);
    if (parentFd >= 0) ::close(parentFd);
    releaseHold();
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
