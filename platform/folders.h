// Folders: the program's folders and scratch files.
#pragma once
// The program's folders and scratch files. Every folder string ends in "/". The shell sets
// them once at start-up (initFolders) and they stay fixed for the whole run; every layer
// reads them through folders(), and a test sets them to folders of its own.
#include <optional>
#include <string>

namespace platform {

struct Folders {
    std::string DIR_EXE;       // the executable's folder
    std::string DIR_LIB;       // DIR_EXE + "lib/": applet archives, "bgimg.jpg"
    std::string DIR_USR;       // the per-user data folder ($XDG_DATA_HOME/)
    std::string DIR_APP;       // DIR_USR + "Habitor/": the user folder
    std::string DIR_HKL;       // DIR_APP + "data/": the user's crystal documents
    std::string DIR_DOWNLOAD;  // DIR_APP + "download/"
    std::string DIR_PHOTO;     // DIR_APP + "photo/"
    std::string DIR_VRML;      // DIR_APP + "vrml/"
    std::string DIR_HTML;      // DIR_APP + "html/"
    std::string DIR_IMAGE;     // DIR_APP + "image/"
    std::string DIR_NETS;      // DIR_APP + "nets/"
    std::string DIR_POVRAY;    // DIR_APP + "povray/"
    std::string TMP;           // this running copy's own private scratch folder (mode 0700)

    std::string previewPageFile;  // DIR_HTML + "tmp-XXXXXX.htm": this copy's applet preview
    std::string decryptTempFile;  // TMP + "tmphbr": scratch copy of a native file being read
    std::string spareTempFile;    // TMP + "tmphbb"
    std::string logFile;          // TMP + "hbr.log": deleted at start, never written
    std::string helpFile;         // DIR_EXE + "help/habitor.html": the manual
};

// The one instance. Empty strings until initFolders ran.
Folders& folders();
// Empty strings again, and this copy no longer holds its scratch folder (a test that starts as
// a fresh run).
void resetFolders();

// Sets every string. exeDir is the executable's folder ("" = from /proc/self/exe).
// The user folder comes from $XDG_DATA_HOME (default ~/.local/share). Every running copy of the
// program has a scratch folder of its own, TMP: a folder "copy-XXXXXX" made here (mode 0700)
// and held by this copy for as long as it runs, in the per-user scratch folder
// $XDG_RUNTIME_DIR/Habitor/ when that is usable, else $XDG_CACHE_HOME/Habitor/tmp/ (default
// ~/.cache/...), else a folder of this user in $TMPDIR or /tmp. Each must be a real folder of
// this user, closed to others, and its path one the cipher control can name (Windows-1252).
// Creates no other folder.
void initFolders(const std::string& exeDir = "");

// Removes the scratch files that copies of the program no longer running left in their
// folders (killed during a save or an open), and those folders; the folders of copies still
// running are never touched. Only plain files of the program's scratch names, the user's own
// with no second name, go; anything else keeps its folder. Such a copy's applet preview page in
// the html folder goes with its folder. Returns the number of scratch files removed.
int clearStaleScratchFiles();

// True for the name of an applet preview page: "tmp-" and a copy's six letters or digits and
// ".htm", or the "tmp.htm" of a run that had no scratch folder of its own.
bool isPreviewPageName(const std::string& name);

// Removes this copy's scratch folder with the scratch files in it, at the program's end (a
// folder with anything else in it stays). Used again later, the folder is made anew.
void removeOwnScratchFolder();

// The scratch folder to write into, checked before each use: folder itself while it is a
// private folder of this user (a real folder, no link, this user's, closed to others). Gone
// while the program runs, it is made again in its place and, for TMP, held again (HabError
// PathNotFound naming it when it cannot be). One that is no longer private (a link or a file
// put in its place, another user's, opened to others) is never written into: for TMP a fresh
// folder of this copy's own is chosen as at the start (TMP and the scratch file paths follow);
// HabError naming the folder when there is none to be had, or when folder is not TMP.
std::string ensureScratchFolder(const std::string& folder);

// Creates DIR_HKL, DIR_DOWNLOAD, DIR_PHOTO, DIR_VRML, DIR_HTML, DIR_IMAGE, DIR_NETS and
// DIR_POVRAY when missing (DIR_APP included). Failures are ignored.
void createUserFolders();

// The folder of the running executable, with "/" appended (the current folder when the
// system does not tell the executable).
std::string executableFolder();
// The running executable's path as the system tells it; "" when it does not.
std::string executablePath();
// This user's home folder as the system's user database has it; nullopt when the database
// has no such entry.
std::optional<std::string> accountHomeFolder();

// Folder and file tests the start-up rules are stated in: a file "exists" only when it is
// at least one byte long; a folder exists when it can be listed.
bool fileExists(const std::string& path);
bool folderExists(const std::string& path);
// Removes a file; every failure is ignored.
void deleteFile(const std::string& path);
// Appends "/" when missing (an empty text stays empty).
std::string addSlash(const std::string& path);
// Creates a folder and the folders above it when missing; every failure is ignored.
void makeFolders(const std::string& path);
// True when this user may create files in the folder.
bool folderWritable(const std::string& path);

}  // namespace platform
