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

TEST_F(TempHome, StringsEndInSlashAndFollowTheUserFolder) {
    platform::initFolders("/opt/hab");
    const auto& f = platform::folders();
    EXPECT_EQ(f.DIR_EXE, "/opt/hab/");
    EXPECT_EQ(f.DIR_LIB, "/opt/hab/lib/");
    EXPECT_EQ(f.DIR_USR, (root / "data").string() + "/");
    EXPECT_EQ(f.DIR_APP, f.DIR_USR + "Habitor/");
    EXPECT_EQ(f.DIR_HKL, f.DIR_APP + "data/");
    EXPECT_EQ(f.DIR_POVRAY, f.DIR_APP + "povray/");
    EXPECT_EQ(f.previewPageFile, f.DIR_HTML + "tmp.htm");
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
    EXPECT_EQ(tmp, (root / "tmp").string() + "/habitor-" + std::to_string(::getuid()) + "/");
    struct stat st {};
    ASSERT_EQ(::lstat(tmp.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // a home the control can name keeps the usual place
    setenv("HOME", (root / "home").c_str(), 1);
    platform::initFolders("/opt/hab");
    EXPECT_EQ(platform::folders().TMP, (root / "home/.cache/Habitor/tmp/").string());
    unsetenv("TMPDIR");
}

TEST_F(TempHome, StaleScratchFilesAreClearedUnlessAnotherCopyRuns) {
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    fs::create_directories(root / "run");
    platform::initFolders("/opt/hab");
    const std::string tmp = platform::folders().TMP;
    auto plant = [&] {
        for (const char* n : {"tmphbr", "tmphbs.Ab3xYz", "12345678.TMP", "notes.txt", "x.TMP"})
            std::ofstream(tmp + n) << "left over";
    };
    plant();
    // another running copy holds the lock: its files are not stale
    int other = ::open((tmp + "instance.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    EXPECT_EQ(platform::clearStaleScratchFiles(), 0);
    EXPECT_TRUE(fs::exists(tmp + "tmphbr"));
    ::close(other);
    // alone, the files a killed run left are removed; what is not the program's stays
    EXPECT_EQ(platform::clearStaleScratchFiles(), 3);
    for (const char* n : {"tmphbr", "tmphbs.Ab3xYz", "12345678.TMP"})
        EXPECT_FALSE(fs::exists(tmp + n)) << n;
    EXPECT_TRUE(fs::exists(tmp + "notes.txt"));
    EXPECT_TRUE(fs::exists(tmp + "x.TMP"));
    unsetenv("XDG_RUNTIME_DIR");
}

// A run counts as running in its scratch folder from its start's clearing on, until it is
// over: then another copy may clear there, and the next run counts again.
TEST_F(TempHome, ARunHoldsItsScratchFolderUntilItIsOver) {
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    fs::create_directories(root / "run");
    auto anotherCopyMayClear = [](const std::string& tmp) {
        int other = ::open((tmp + "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        const bool alone = other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) == 0;
        ::close(other);
        return alone;
    };
    for (const char* run : {"first run", "next run"}) {
        SCOPED_TRACE(run);
        platform::initFolders("/opt/hab");
        const std::string tmp = platform::folders().TMP;
        platform::clearStaleScratchFiles();
        EXPECT_FALSE(anotherCopyMayClear(tmp));
        platform::resetFolders();
        EXPECT_TRUE(platform::folders().TMP.empty());
        EXPECT_TRUE(anotherCopyMayClear(tmp));
    }
    unsetenv("XDG_RUNTIME_DIR");
}

// Gone while the program runs: made again, private, with this copy counted as running there
// again (another copy starting now must not clear its scratch files).
TEST_F(TempHome, ALostScratchFolderIsMadeAgainAndKeepsThisCopyCounted) {
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    fs::create_directories(root / "run");
    platform::initFolders("/opt/hab");
    const std::string tmp = platform::folders().TMP;
    platform::clearStaleScratchFiles();
    fs::remove_all(tmp);
    platform::ensureScratchFolder(tmp);
    struct stat st {};
    ASSERT_EQ(::lstat(tmp.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    int other = ::open((tmp + "instance.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);

    // Where neither it nor any other private folder can be had, the error names it.
    fs::remove_all(tmp);
    std::ofstream(tmp.substr(0, tmp.size() - 1)) << "a file in the way";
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
// folder opened to others) is never written into, nor touched: a fresh private folder takes
// its place as TMP, and this copy counts as running there.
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
        ASSERT_EQ(tmp, (root / "run" / "Habitor").string() + "/");
        platform::clearStaleScratchFiles();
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
        int other = ::open((used + "instance.lock").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
        ::close(other);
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
