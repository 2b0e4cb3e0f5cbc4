#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/scripted.h"
#include "shell/helpers.h"

namespace fs = std::filesystem;

namespace {

struct Overwrite : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("hab-helpers-" + std::to_string(::getpid()));
    platform::testing::ScriptedDialogs dialogs;
    void SetUp() override {
        fs::create_directories(dir);
        platform::installDialogs(&dialogs);
    }
    void TearDown() override {
        platform::installDialogs(nullptr);
        fs::remove_all(dir);
    }
};

TEST_F(Overwrite, MissingOrEmptyFileNeedsNoQuestion) {
    EXPECT_TRUE(shell::askOverwrite((dir / "none.jpg").string()));
    std::ofstream((dir / "empty.jpg").string()).flush();
    EXPECT_TRUE(shell::askOverwrite((dir / "empty.jpg").string()));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Overwrite, ExistingReadOnlyFileAsksAndBecomesWritable) {
    std::string p = (dir / "a b.jpg").string();
    std::ofstream(p) << "x";
    fs::permissions(p, fs::perms::owner_write, fs::perm_options::remove);
    dialogs.msgAnswers = {platform::vbNo, platform::vbYes};
    EXPECT_FALSE(shell::askOverwrite(p));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].prompt, "File already exists. Do you want to overwrite it?\n" + p);
    EXPECT_EQ(dialogs.shown[0].style, platform::vbYesNo | platform::vbQuestion);
    EXPECT_EQ(dialogs.shown[0].title, "Habitor");
    EXPECT_NE(fs::status(p).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_TRUE(shell::askOverwrite(p));
}

TEST(FixDecimalPoint, CommasBecomePointsInTheCallersText) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (Case c : {Case{"1,5", "1.5"}, Case{"1.000,25,5", "1.000.25.5"}, Case{"2.5", "2.5"}, Case{"", ""}}) {
        std::string t = c.in;
        EXPECT_EQ(shell::fixDecimalPoint(t), c.out);
        EXPECT_EQ(t, c.out);
    }
}

}  // namespace
