/*
 * Works out where the program reads and writes, keeps the paths in one shared object, and offers
 * small tests and helpers for files. initFolders has to run first: it fills the paths that
 * folders() hands out and createUserFolders then creates on disk. Folder paths carry a closing
 * slash, so a file name can be appended directly. The file helpers use error codes instead of
 * exceptions and treat a failure as "not there" or as nothing done.
 */
#include "shell/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace shell {

namespace {

Folders g_folders;

std::string env(const char* name) {
    // getenv gives null for an unset variable; callers see unset and empty as the same thing.
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// XDG base folders must be absolute; a relative value is ignored as the XDG rules say.
std::string xdgBase(const char* var, const char* homeRelative) {
    // With XDG_DATA_HOME unset or relative and HOME=/h, the pair "XDG_DATA_HOME", ".local/share"
    // gives /h/.local/share/.
    std::string v = env(var);
    if (!v.empty() && v.front() == '/') return addSlash(v);
    std::string home = env("HOME");
    if (home.empty() || home.front() != '/') {
        // The account database stands in when HOME is missing or relative. The result lies in
        // storage the library reuses, so the folder is copied at once.
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (home.empty()) home = "/";
    return addSlash(addSlash(home) + homeRelative);
}

// A folder only this user can enter: created 0700, and an existing one must be a real
// folder (no link) owned by us, else it is refused — another user must not be able to
// plant or read our scratch files.
bool makePrivateFolder(const std::string& path) {
    std::error_code ec;
    // Only the parents are made here, with ordinary permissions. The last folder is left to mkdir,
    // which sets 0700 from the start and whose failure on an existing folder is harmless, as the
    // tests below decide.
    fs::create_directories(fs::path(path).parent_path(), ec);
    ::mkdir(path.c_str(), 0700);
    struct stat st {};
    // lstat looks at the entry itself, so a link to a folder fails the folder test that stat would
    // let it pass.
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    // An owned folder with other permission bits is tightened, and refused if that fails.
    if ((st.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

// Candidates are tried in order: the session's runtime folder, the user's cache, then a new folder
// under TMPDIR or /tmp.
std::string privateTmp() {
    std::string runtime = env("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime.front() == '/') {
        std::string p = addSlash(runtime) + "Habitor";
        if (makePrivateFolder(p)) return p + "/";
    }
    std::string cache = xdgBase("XDG_CACHE_HOME", ".cache") + "Habitor/tmp";
    if (makePrivateFolder(cache)) return cache + "/";
    // Last resort: a fresh folder with an unguessable name.
    std::string base = env("TMPDIR");
    if (base.empty() || base.front() != '/') base = "/tmp";
    std::string templ = addSlash(base) + "habitor-XXXXXX";
    // mkdtemp fills in the X's inside templ and creates the folder with mode 0700.
    if (char* made = ::mkdtemp(templ.data())) return std::string(made) + "/";
    return addSlash(base);
}

}  // namespace

Folders& folders() { return g_folders; }

std::string addSlash(const std::string& path) {
    // An empty path stays empty; a slash added to it would name the root folder.
    if (path.empty() || path.back() == '/') return path;
    return path + "/";
}

std::string executableFolder() {
    std::error_code ec;
    // The link names the running binary, so the answer does not depend on the current folder,
    // which serves only when the link cannot be read.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return addSlash(fs::current_path(ec).string());
    return addSlash(exe.parent_path().string());
}

void initFolders(const std::string& exeDir) {
    Folders& f = g_folders;
    // The order matters, as later paths are built from earlier ones: DIR_USR, then DIR_APP, then
    // the folders below it.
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
    // This touches the disk and may create a new folder on each call, so the result is kept and
    // the temporary file names are built from it.
    f.TMP = privateTmp();
    f.previewPageFile = f.DIR_HTML + "tmp.htm";
    f.decryptTempFile = f.TMP + "tmphbr";
    f.spareTempFile = f.TMP + "tmphbb";
    f.logFile = f.TMP + "hbr.log";
    f.helpFile = f.DIR_EXE + "help/habitor.html";
}

void createUserFolders() {
    const Folders& f = g_folders;
    // DIR_APP is not listed because it comes into being as the parent of these folders.
    for (const std::string* d : {&f.DIR_HKL, &f.DIR_DOWNLOAD, &f.DIR_PHOTO, &f.DIR_VRML, &f.DIR_HTML,
                                 &f.DIR_IMAGE, &f.DIR_NETS, &f.DIR_POVRAY}) {
        if (d->empty() || folderExists(*d)) continue;
        std::error_code ec;
        fs::create_directories(*d, ec);
    }
}

// An empty file counts as missing, so a true result means there is something to read.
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
    // With the error code given, removing a file that does not exist passes quietly.
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace shell
