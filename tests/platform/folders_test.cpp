#include "platform/folders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/com/com.h"
#include "platform/errors.h"

namespace fs = std::filesystem;

namespace {

struct TempHome : ::testing::Test {
    fs::path root;
    void SetUp() override {
        platform::resetFolders();
        char templ[] = "/tmp/hab-folders-XXXXXX";
        root = ::mkdtemp(templ);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        unsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override { fs::remove_all(root); }
};

// The per-user scratch folder that holds the running copies' own folders.
std::string baseOf(const std::string& tmp) {
    return fs::path(tmp).parent_path().parent_path().string() + "/";
}

// A running copy's own folder: "copy-" and six letters or digits.
bool copyFolder(const std::string& tmp) {
    const std::string name = fs::path(tmp).parent_path().filename().string();
    return name.size() == 11 && name.rfind("copy-", 0) == 0;
}

// True when no running copy holds the folder: another copy could clear it.
bool heldByNoCopy(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return free;
}

TEST_F(TempHome, StringsEndInSlashAndFollowTheUserFolder) {
    platform::initFolders("/opt/hab");
    const auto& f = platform::folders();
    EXPECT_EQ(f.DIR_EXE, "/opt/hab/");
    EXPECT_EQ(f.DIR_LIB, "/opt/hab/lib/");
    EXPECT_EQ(f.DIR_USR, (root / "data").string() + "/");
    EXPECT_EQ(f.DIR_APP, f.DIR_USR + "Habitor/");
    EXPECT_EQ(f.DIR_HKL, f.DIR_APP + "data/");
    EXPECT_EQ(f.DIR_POVRAY, f.DIR_APP + "povray/");
    // Each copy's preview page carries its scratch folder's six letters.
    const std::string copy = fs::path(f.TMP).parent_path().filename().string();
    EXPECT_EQ(f.previewPageFile, f.DIR_HTML + "tmp-" + copy.substr(5) + ".htm");
    EXPECT_EQ(f.decryptTempFile, f.TMP + "tmphbr");
    EXPECT_EQ(f.spareTempFile, f.TMP + "tmphbb");
    EXPECT_EQ(f.logFile, f.TMP + "hbr.log");
    EXPECT_EQ(f.TMP.back(), '/');
}

TEST_F(TempHome, ScratchFolderIsPrivate) {
    platform::initFolders("/opt/hab");
    struct stat st {};
    ASSERT_EQ(::lstat(platform::folders().TMP.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(platform::folders().TMP.rfind(root.string(), 0), 0u);
}

TEST_F(TempHome, ScratchFolderRefusesALink) {
    fs::create_directories(root / "cache" / "Habitor");
    fs::create_directories(root / "elsewhere");
    fs::create_directory_symlink(root / "elsewhere", root / "cache" / "Habitor" / "tmp");
    platform::initFolders("/opt/hab");
    EXPECT_EQ(platform::folders().TMP.find((root / "cache").string()), std::string::npos);
}

// The cipher control is handed scratch paths as Windows-1252 text: a home folder with
// Cyrillic letters (and no XDG_RUNTIME_DIR) gives a scratch folder it can name.
TEST_F(TempHome, ScratchFolderTheCipherCanName) {
    const fs::path cyr = root / "Пользователь";
    fs::create_directories(cyr);
    fs::create_directories(root / "tmp");
    setenv("HOME", cyr.c_str(), 1);
    unsetenv("XDG_CACHE_HOME");
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    platform::initFolders("/opt/hab");
    const std::string tmp = platform::folders().TMP;
    EXPECT_TRUE(com::ansiRepresentable(tmp)) << tmp;
    EXPECT_EQ(baseOf(tmp),
              (root / "tmp").string() + "/habitor-" + std::to_string(::getuid()) + "/");
    EXPECT_TRUE(copyFolder(tmp)) << tmp;
    struct stat st {};
    for (const std::string& folder : {tmp, baseOf(tmp)}) {
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    // a home the control can name keeps the usual place
    setenv("HOME", (root / "home").c_str(), 1);
    platform::initFolders("/opt/hab");
    EXPECT_EQ(baseOf(platform::folders().TMP), (root / "home/.cache/Habitor/tmp/").string());
    unsetenv("TMPDIR");
}

// A copy of the program killed during a save or an open left its folder: the next copy to start
// removes the scratch files in it and the folder, also while other copies run. Never touched:
// the folders of running copies, anything that merely looks like the program's (a name of
// another form, a link, a second name of a file, a folder), nor a folder open to others or a
// link in a copy folder's place.
TEST_F(TempHome, AKilledCopysScratchFilesGoAtTheNextStartWhileOthersRun) {
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    fs::create_directories(root / "run");
    platform::initFolders("/opt/hab");
    const std::string own = platform::folders().TMP;
    const std::string base = baseOf(own);
    auto folder = [&](const char* name, fs::perms mode = fs::perms::owner_all) {
        fs::create_directory(base + name);
        fs::permissions(base + name, mode);
        return base + name + "/";
    };
    const char* const ours[] = {"tmphbr",
                                "tmphbs",
                                "tmphbs.Ab3xYz",
                                "12345678.TMP",
                                "hbr.log",
                                "picture_Ab3xYz.bmp",
                                ".~tmphbs.habitor-Ab3xYz"};
    const std::string killed = folder("copy-K1lled");
    for (const char* n : ours) std::ofstream(killed + n) << "left by a killed copy";
    // Killed too, with files of the user's among the program's: they and the folder stay.
    const std::string mixed = folder("copy-M1xed0");
    std::ofstream(mixed + "tmphbr") << "left by a killed copy";
    std::ofstream(root / "thesis.txt") << "the user's";
    fs::create_hard_link(root / "thesis.txt", mixed + "tmphbs");
    fs::create_symlink(root / "thesis.txt", mixed + "tmphbb");
    fs::create_directory(mixed + "tmphbr.d");
    for (const char* n : {"notes.txt", "x.TMP", "picture_Ab3.bmp", "tmp.htm"})
        std::ofstream(mixed + n) << "the user's";
    // Running: held by its copy.
    const std::string running = folder("copy-Runn1n");
    std::ofstream(running + "tmphbr") << "being opened";
    const int runningCopy = ::open(running.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(runningCopy, LOCK_EX), 0);
    std::ofstream(own + "tmphbr") << "this copy's";
    // Not a copy's folder: another form of name, open to others, a link to a folder elsewhere.
    const std::string other = folder("copy-notes");
    const std::string open =
        folder("copy-0pen00", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    fs::create_directories(root / "elsewhere");
    fs::permissions(root / "elsewhere", fs::perms::owner_all);
    fs::create_directory_symlink(root / "elsewhere", base + "copy-L1nk00");
    for (const std::string& f : {other, open, (root / "elsewhere/").string()})
        std::ofstream(f + "tmphbr") << "the user's";

    // Preview pages in the html folder: a page goes with its copy's folder once that copy is
    // over; those of running copies, and names that merely look alike, stay.
    const std::string html = platform::folders().DIR_HTML;
    fs::create_directories(html);
    const std::string ownPage = fs::path(platform::folders().previewPageFile).filename().string();
    for (const std::string& n : {std::string("tmp-K1lled.htm"), std::string("tmp-M1xed0.htm"),
                                 std::string("tmp-Runn1n.htm"), ownPage,
                                 std::string("tmp-K1lled.html"), std::string("tmp-notes.htm")})
        std::ofstream(html + n) << "a page";

    EXPECT_EQ(platform::clearStaleScratchFiles(), 8);
    EXPECT_FALSE(fs::exists(html + "tmp-K1lled.htm"));
    EXPECT_FALSE(fs::exists(html + "tmp-M1xed0.htm"));
    for (const std::string& n : {std::string("tmp-Runn1n.htm"), ownPage,
                                 std::string("tmp-K1lled.html"), std::string("tmp-notes.htm")})
        EXPECT_TRUE(fs::exists(html + n)) << n;
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(mixed + "tmphbr"));
    for (const char* n :
         {"tmphbs", "tmphbb", "tmphbr.d", "notes.txt", "x.TMP", "picture_Ab3.bmp", "tmp.htm"})
        EXPECT_TRUE(fs::exists(mixed + n)) << n;
    EXPECT_TRUE(fs::is_symlink(mixed + "tmphbb"));
    for (const std::string& f : {running, own, other, open, (root / "elsewhere/").string()})
        EXPECT_TRUE(fs::exists(f + "tmphbr")) << f;
    EXPECT_TRUE(fs::is_symlink(base + "copy-L1nk00"));
    ::close(runningCopy);
    // Once that copy is over, the next start clears its folder too.
    EXPECT_EQ(platform::clearStaleScratchFiles(), 1);
    EXPECT_FALSE(fs::exists(running));
    EXPECT_FALSE(fs::exists(html + "tmp-Runn1n.htm"));
    EXPECT_TRUE(fs::exists(own + "tmphbr"));
    unsetenv("XDG_RUNTIME_DIR");
}

// A run holds its own scratch folder from its start until it is over, whatever way it ends;
// each run has a folder of its own. At a normal end the folder goes with its scratch files.
TEST_F(TempHome, ARunHoldsItsScratchFolderUntilItIsOver) {
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    fs::create_directories(root / "run");
    std::string previous;
    for (const char* run : {"first run", "next run"}) {
        SCOPED_TRACE(run);
        platform::initFolders("/opt/hab");
        const std::string tmp = platform::folders().TMP;
        EXPECT_TRUE(copyFolder(tmp)) << tmp;
        EXPECT_NE(tmp, previous);
        EXPECT_FALSE(heldByNoCopy(tmp));
        platform::resetFolders();
        EXPECT_TRUE(platform::folders().TMP.empty());
        EXPECT_TRUE(heldByNoCopy(tmp));
        previous = tmp;
    }
    for (bool userFile : {false, true}) {
        SCOPED_TRACE(userFile ? "with a file of the user's in it" : "scratch files alone");
        platform::initFolders("/opt/hab");
        const std::string tmp = platform::folders().TMP;
        std::ofstream(tmp + "tmphbr") << "a scratch copy";
        if (userFile) std::ofstream(tmp + "notes.txt") << "the user's";
        platform::removeOwnScratchFolder();
        EXPECT_FALSE(fs::exists(tmp + "tmphbr"));
        EXPECT_EQ(fs::exists(tmp), userFile);
        EXPECT_TRUE(fs::exists(baseOf(tmp)));
        // used again after all (a test's window made anew): made anew and held
        EXPECT_EQ(platform::ensureScratchFolder(tmp), tmp);
        EXPECT_FALSE(heldByNoCopy(tmp));
        platform::resetFolders();
    }
    unsetenv("XDG_RUNTIME_DIR");
}

// Gone while the program runs, with the folder that holds it: made again, private, and held by
// this copy again (another copy starting now must not clear its scratch files).
TEST_F(TempHome, ALostScratchFolderIsMadeAgainAndKeepsThisCopyCounted) {
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    fs::create_directories(root / "run");
    platform::initFolders("/opt/hab");
    const std::string tmp = platform::folders().TMP;
    const std::string base = baseOf(tmp);
    fs::remove_all(base);
    EXPECT_EQ(platform::ensureScratchFolder(tmp), tmp);
    struct stat st {};
    for (const std::string& folder : {tmp, base}) {
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_FALSE(heldByNoCopy(tmp));
    // made anew under its name by another hand: held again
    fs::remove(tmp);
    ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
    EXPECT_EQ(platform::ensureScratchFolder(tmp), tmp);
    EXPECT_FALSE(heldByNoCopy(tmp));

    // Where neither it nor any other private folder can be had, the error names it.
    fs::remove_all(base);
    std::ofstream(base.substr(0, base.size() - 1)) << "a file in the way";
    fs::create_directories(root / "cache" / "Habitor");
    std::ofstream(root / "cache" / "Habitor" / "tmp") << "and another";
    setenv("TMPDIR", (root / "not-a-folder").c_str(), 1);
    std::ofstream(root / "not-a-folder") << "and a file for the system's temporary folder";
    try {
        platform::ensureScratchFolder(tmp);
        FAIL() << "no folder, and no word of it";
    } catch (const HabError& e) {
        EXPECT_NE(e.description.find(tmp), std::string::npos) << e.description;
    }
    EXPECT_EQ(platform::folders().TMP, tmp);
    unsetenv("TMPDIR");
    unsetenv("XDG_RUNTIME_DIR");
}

// Something else in the scratch folder's place (a link to a folder of the user's, a file, the
// folder opened to others) is never written into, nor touched: a fresh folder of this copy's
// own takes its place as TMP, held by this copy.
TEST_F(TempHome, AScratchFolderNoLongerPrivateGivesWayToAFreshOne) {
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    enum Kind { link, file, openFolder };
    for (Kind kind : {link, file, openFolder}) {
        SCOPED_TRACE(kind == link ? "a link" : kind == file ? "a file" : "a folder open to others");
        fs::remove_all(root / "run");
        fs::remove_all(root / "cache");
        fs::create_directories(root / "run");
        platform::initFolders("/opt/hab");
        const std::string tmp = platform::folders().TMP;
        const std::string path = tmp.substr(0, tmp.size() - 1);
        ASSERT_EQ(baseOf(tmp), (root / "run" / "Habitor").string() + "/");
        fs::remove_all(tmp);
        const fs::path elsewhere = root / "elsewhere";
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        ::chmod(elsewhere.c_str(), 0700);
        if (kind == link) fs::create_directory_symlink(elsewhere, path);
        if (kind == file) std::ofstream(path) << "the user's";
        if (kind == openFolder) {
            fs::create_directory(path);
            ::chmod(path.c_str(), 0755);
        }

        const std::string used = platform::ensureScratchFolder(tmp);
        EXPECT_NE(used, tmp);
        EXPECT_EQ(platform::folders().TMP, used);
        EXPECT_EQ(platform::folders().decryptTempFile, used + "tmphbr");
        EXPECT_EQ(platform::folders().spareTempFile, used + "tmphbb");
        struct stat st {};
        ASSERT_EQ(::lstat(used.substr(0, used.size() - 1).c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // the fresh one stays in use
        EXPECT_EQ(platform::ensureScratchFolder(used), used);
        EXPECT_TRUE(copyFolder(used)) << used;
        EXPECT_FALSE(heldByNoCopy(used));
        // what was in the place stays as it was, and nothing went where a link pointed
        EXPECT_TRUE(fs::is_empty(elsewhere));
        if (kind == link) {
            EXPECT_TRUE(fs::is_symlink(path));
        }
        if (kind == file) {
            std::ifstream f(path);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "the user's");
        }
        if (kind == openFolder) {
            EXPECT_TRUE(fs::is_empty(path));
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0755u);
        }
    }
    unsetenv("XDG_RUNTIME_DIR");
}

// A scratch folder of a test's own (not TMP) is refused outright, never replaced.
TEST_F(TempHome, AnotherScratchFolderThatIsALinkIsRefused) {
    fs::create_directories(root / "elsewhere");
    ::chmod((root / "elsewhere").c_str(), 0700);
    fs::create_directory_symlink(root / "elsewhere", root / "mine");
    platform::initFolders("/opt/hab");
    EXPECT_THROW(platform::ensureScratchFolder((root / "mine").string() + "/"), HabError);
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
}

TEST_F(TempHome, RelativeDataHomeIsIgnored) {
    setenv("XDG_DATA_HOME", "relative/data", 1);
    setenv("HOME", root.c_str(), 1);
    platform::initFolders("/opt/hab");
    EXPECT_EQ(platform::folders().DIR_USR, root.string() + "/.local/share/");
}

TEST_F(TempHome, UserFoldersAreCreatedAndEmptyFileDoesNotExist) {
    platform::initFolders("/opt/hab");
    platform::createUserFolders();
    const auto& f = platform::folders();
    for (auto* d : {&f.DIR_HKL, &f.DIR_DOWNLOAD, &f.DIR_PHOTO, &f.DIR_VRML, &f.DIR_HTML,
                    &f.DIR_IMAGE, &f.DIR_NETS, &f.DIR_POVRAY})
        EXPECT_TRUE(platform::folderExists(*d)) << *d;
    std::string p = f.DIR_HKL + "a.hbr";
    { std::ofstream(p).flush(); }
    EXPECT_FALSE(platform::fileExists(p));
    { std::ofstream(p) << "x"; }
    EXPECT_TRUE(platform::fileExists(p));
    platform::deleteFile(p);
    EXPECT_FALSE(fs::exists(p));
    platform::deleteFile(p);  // a missing file is no error
}

}  // namespace
