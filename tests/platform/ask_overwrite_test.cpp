/*
 * Runs platform::askOverwrite against real files in a temporary directory and checks its answer,
 * the message boxes it asked for, and the mode and text the file is left with. The fixture
 * installs a scripted dialog object, so a test queues replies in msgAnswers before the call and
 * reads the recorded prompts, styles and titles from shown afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/services.h"
#include "platform/testing/scripted.h"

namespace fs = std::filesystem;

namespace {

struct Overwrite : ::testing::Test {
    // The process id keeps test processes running at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("hab-overwrite-" + std::to_string(::getpid()));
    platform::testing::ScriptedDialogs dialogs;
    void SetUp() override {
        fs::create_directories(dir);
        platform::installDialogs(&dialogs);
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it has to be withdrawn
        // before the fixture is destroyed.
        platform::installDialogs(nullptr);
        fs::remove_all(dir);
    }
    std::string file(const char* name, const char* text, mode_t mode) {
        std::string p = (dir / name).string();
        // The temporary stream closes at the end of this statement, so the text is written before
        // chmod can take the write permission away.
        std::ofstream(p) << text;
        ::chmod(p.c_str(), mode);
        return p;
    }
    static mode_t modeOf(const std::string& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
    static std::string textOf(const std::string& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(Overwrite, MissingOrEmptyFileNeedsNoQuestion) {
    EXPECT_TRUE(platform::askOverwrite((dir / "none.jpg").string()));
    EXPECT_TRUE(platform::askOverwrite(file("empty.jpg", "", 0644)));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Overwrite, ExistingFileAsksAndLeavesItsModeAlone) {
    const std::string p = file("a b.jpg", "x", 0640);
    // The first call takes the No, the second the Yes.
    dialogs.msgAnswers = {platform::vbNo, platform::vbYes};
    EXPECT_FALSE(platform::askOverwrite(p));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].prompt, "File already exists. Do you want to overwrite it?\n" + p);
    EXPECT_EQ(dialogs.shown[0].style, platform::vbYesNo | platform::vbQuestion);
    EXPECT_EQ(dialogs.shown[0].title, "Habitor");
    EXPECT_TRUE(platform::askOverwrite(p));
    EXPECT_EQ(modeOf(p), 0640u);
}

// A file the user marked read-only is refused before any question, whatever its size, and
// is never made writable (the administrator running the program included).
TEST_F(Overwrite, ReadOnlyFileIsRefusedAndStaysReadOnly) {
    for (const char* text : {"kept", ""}) {
        dialogs.shown.clear();
        // Each pass has its own file name, since an ordinary user could not reopen the first 0444
        // file for writing.
        const std::string p = file(*text ? "full.jpg" : "empty.jpg", text, 0444);
        EXPECT_FALSE(platform::askOverwrite(p));
        ASSERT_EQ(dialogs.shown.size(), 1u) << p;
        EXPECT_EQ(dialogs.shown[0].prompt, "Permission denied\n" + p);
        EXPECT_EQ(dialogs.shown[0].style, platform::vbOKOnly | platform::vbCritical);
        EXPECT_EQ(dialogs.shown[0].title, "Habitor");
        EXPECT_EQ(modeOf(p), 0444u);
        EXPECT_EQ(textOf(p), text);
    }
}

}  // namespace
