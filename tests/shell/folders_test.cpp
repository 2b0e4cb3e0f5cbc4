/*
 * Points the user's data and cache folders at a throwaway directory through the environment, then
 * checks which paths shell::initFolders derives from them and what ends up on disk. The variables
 * are read when initFolders is called, so a test that changes one does it before the call. Results
 * are read back through shell::folders(), which reflects the latest call.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/folders.h"

namespace fs = std::filesystem;

namespace {

struct TempHome : ::testing::Test {
    fs::path root;
    void SetUp() override {
        // mkdtemp writes the unique name over the X's, so the template has to be a writable array
        // and not a string literal.
        char templ[] = "/tmp/hab-folders-XXXXXX";
        root = ::mkdtemp(templ);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        unsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override { fs::remove_all(root); }
};

TEST_F(TempHome, StringsEndInSlashAndFollowTheUserFolder) {
    shell::initFolders("/opt/hab");
    const auto& f = shell::folders();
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
    shell::initFolders("/opt/hab");
    struct stat st {};
    // createUserFolders is not called here, so initFolders alone must have made the folder. lstat
    // does not follow links: a link to a directory would fail S_ISDIR.
    ASSERT_EQ(::lstat(shell::folders().TMP.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(shell::folders().TMP.rfind(root.string(), 0), 0u);
}

TEST_F(TempHome, ScratchFolderRefusesALink) {
    fs::create_directories(root / "cache" / "Habitor");
    fs::create_directories(root / "elsewhere");
    fs::create_directory_symlink(root / "elsewhere", root / "cache" / "Habitor" / "tmp");
    shell::initFolders("/opt/hab");
    // The link sits exactly where the scratch folder would go, so TMP has to move out of the cache
    // tree altogether.
    EXPECT_EQ(shell::folders().TMP.find((root / "cache").string()), std::string::npos);
}

TEST_F(TempHome, RelativeDataHomeIsIgnored) {
    setenv("XDG_DATA_HOME", "relative/data", 1);
    setenv("HOME", root.c_str(), 1);
    shell::initFolders("/opt/hab");
    EXPECT_EQ(shell::folders().DIR_USR, root.string() + "/.local/share/");
}

TEST_F(TempHome, UserFoldersAreCreatedAndEmptyFileDoesNotExist) {
    shell::initFolders("/opt/hab");
    shell::createUserFolders();
    const auto& f = shell::folders();
    for (auto* d : {&f.DIR_HKL, &f.DIR_DOWNLOAD, &f.DIR_PHOTO, &f.DIR_VRML, &f.DIR_HTML, &f.DIR_IMAGE,
                    &f.DIR_NETS, &f.DIR_POVRAY})
        EXPECT_TRUE(shell::folderExists(*d)) << *d;
    std::string p = f.DIR_HKL + "a.hbr";
    { std::ofstream(p).flush(); }
    // The stream has created the file with zero length, and fileExists counts that as absent.
    EXPECT_FALSE(shell::fileExists(p));
    { std::ofstream(p) << "x"; }
    EXPECT_TRUE(shell::fileExists(p));
    shell::deleteFile(p);
    EXPECT_FALSE(fs::exists(p));
    shell::deleteFile(p);  // a missing file is no error
}

}  // namespace
