/*
 * Calls the path, text, number, vector, desktop and folder helpers with fixed inputs and compares
 * the results exactly or within a small tolerance. The path and split suites run tables of cases
 * through parameterized fixtures, while the other tests make their calls directly. Helpers that
 * depend on the screen, the keyboard or opening things run under a fixture whose scripted desktop
 * both feeds them values and records what they did. File checks use a real temporary folder.
 */
#include "engine/util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "platform/errors.h"
#include "platform/testing/scripted.h"
#include "tests/param_names.h"

using namespace mQV4UTIL;

namespace {

struct TextCase {
    std::string in;
    std::string out;
};

class AddBackslashTest : public ::testing::TestWithParam<TextCase> {};
TEST_P(AddBackslashTest, Case) {
    EXPECT_EQ(addBackslash(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(Paths, AddBackslashTest,
                         ::testing::Values(TextCase{"/data", "/data/"},
                                           TextCase{"/data/", "/data/"}, TextCase{"", "/"}),
                         [](const auto& i) { return testnames::spell(i.param.in); });

// The cut falls at a dot even inside a folder name, so "/my.dir/file" loses its file part. Outer
// blanks go, inner ones stay.
class StripExtensionTest : public ::testing::TestWithParam<TextCase> {};
TEST_P(StripExtensionTest, Case) {
    EXPECT_EQ(stripExtension(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(Paths, StripExtensionTest,
                         ::testing::Values(TextCase{"  name  ", "name"},
                                           TextCase{"/my.dir/file", "/my"},
                                           TextCase{"name.", "name"}, TextCase{".profile", ""},
                                           TextCase{"a b.txt", "a b"}),
                         [](const auto& i) { return testnames::spell(i.param.in); });

class GetFileNameTest : public ::testing::TestWithParam<TextCase> {};
TEST_P(GetFileNameTest, Case) {
    EXPECT_EQ(getFileName(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(Paths, GetFileNameTest,
                         ::testing::Values(TextCase{"/a/b.txt", "b.txt"}, TextCase{"/a/", ""},
                                           TextCase{"", ""}),
                         [](const auto& i) { return testnames::spell(i.param.in); });

// The result keeps its final slash. Text without a slash comes back unchanged, whereas getFileName
// throws for it.
class GetFolderPathTest : public ::testing::TestWithParam<TextCase> {};
TEST_P(GetFolderPathTest, Case) {
    EXPECT_EQ(getFolderPath(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(Paths, GetFolderPathTest,
                         ::testing::Values(TextCase{"/a/b.txt", "/a/"}, TextCase{"b.txt", "b.txt"},
                                           TextCase{"", ""}),
                         [](const auto& i) { return testnames::spell(i.param.in); });

TEST(UtilPaths, FileNameWithoutFolderFails) {
    try {
        getFileName("b.txt");
        FAIL();
    } catch (const HabError& e) {
        EXPECT_EQ(e.number, err::InvalidCall);
    }
}

TEST(UtilPaths, ReplaceAndSafeNames) {
    EXPECT_EQ(replaceExtension("/a/crystal.hbr", ".bmp"), "/a/crystal.bmp");
    EXPECT_EQ(replaceExtension("", ".wrl"), ".wrl");
    // Each forbidden character becomes one blank and the blank left at the end is trimmed. Inner
    // runs are not collapsed: six characters in a row below give six blanks.
    EXPECT_EQ(safeFileName("a/b:c\""), "a b c");
    EXPECT_EQ(safeFileName("x\\<>*?|y"), "x      y");
}

struct SplitCase {
    std::string text;
    std::string separator;  // empty: splitBlanks
    std::vector<std::string> pieces;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};
TEST_P(SplitTest, Case) {
    const auto& c = GetParam();
    EXPECT_EQ(c.separator.empty() ? splitBlanks(c.text) : splitBy(c.text, c.separator), c.pieces);
}
// Empty or all-blank text gives one empty piece, not an empty list. With a separator, leading and
// doubled ones produce empty pieces but a trailing one adds none: "a||b|" gives "a", "" and "b". A
// tab does not count as a blank.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitTest,
    ::testing::Values(SplitCase{"  1  2 3 ", "", {"1", "2", "3"}}, SplitCase{"", "", {""}},
                      SplitCase{"    ", "", {""}}, SplitCase{"a\tb c", "", {"a\tb", "c"}},
                      SplitCase{"a||b|", "|", {"a", "", "b"}}, SplitCase{"|a", "|", {"", "a"}},
                      SplitCase{"x\r\ny", "\r\n", {"x", "y"}}, SplitCase{"", "|", {""}},
                      SplitCase{" abc ", "|", {"abc"}}),
    [](const auto& i) {
        const auto& c = i.param;
        // The separator is part of the name because the empty text occurs twice, and gtest
        // requires unique case names.
        return testnames::join(testnames::spell(c.text), "by",
                               c.separator.empty() ? "Blanks" : testnames::spell(c.separator));
    });

TEST(UtilText, SplitPastThe16BitRangeOverflows) {
    // Puts the blank beyond position 32767, the largest value an int16_t holds.
    std::string longText(40000, 'x');
    longText += " y";
    try {
        splitBlanks(longText);
        FAIL();
    } catch (const HabError& e) {
        EXPECT_EQ(e.number, err::Overflow);
    }
}

TEST(UtilText, AppendItemGrowsOneAtATime) {
    std::vector<std::string> list(1);
    // The count is the index of the last used item, so -1 means none. The first append fills the
    // existing slot 0; the second has to grow the list.
    int16_t count = -1;
    appendItem(count, list, "a");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list.size(), 1u);
    appendItem(count, list, "b");
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
}

TEST(UtilText, NumberCharsOnly) {
    // The comma and the letters are dropped, so "1,5e3" closes up to "153".
    EXPECT_EQ(numberCharsOnly("abc-1,5e3/2"), "-153/2");
    // The literal is split because a hex escape would otherwise take the following 1 as another
    // digit.
    EXPECT_EQ(numberCharsOnly("\xc3\xa9"
                              "1.5"),
              "1.5");
}

TEST(UtilMath, ArcCosMinMaxBoolean) {
    EXPECT_EQ(arcCos(1), 0.0);
    EXPECT_DOUBLE_EQ(arcCos(-1), M_PI);
    EXPECT_DOUBLE_EQ(arcCos(0), M_PI / 2);
    // Arguments outside -1 to 1 act as the nearer limit, so rounding slightly past 1 cannot yield
    // NaN.
    EXPECT_EQ(arcCos(1.5), 0.0);
    EXPECT_DOUBLE_EQ(arcCos(-7), M_PI);
    EXPECT_NEAR(arcCos(0.5), M_PI / 3, 1e-15);
    EXPECT_EQ(min3(3, 1, 2), 1.0);
    EXPECT_EQ(max3(1, 3, 2), 3.0);
    EXPECT_EQ(min2(5, 4), 4.0);
    EXPECT_EQ(max2(4, 5), 5.0);
    // True is 1 here, while fileExists, folderExists and escPressed answer -1.
    EXPECT_EQ(toBoolean(-5), 1);
    EXPECT_EQ(toBoolean(0), 0);
}

TEST(UtilMath, Vectors) {
    Vec3f z{0, 0, 0};
    normalizeVector(z, 0);
    EXPECT_EQ(z, (Vec3f{0, 0, 0}));
    Vec3f v{3, 0, 4};
    // The second argument is the wanted length: (3, 0, 4) has length 5, so each component is
    // scaled by 2/5.
    normalizeVector(v, 2);
    EXPECT_FLOAT_EQ(v[0], 1.2f);
    EXPECT_FLOAT_EQ(v[2], 1.6f);

    Vec3f a{2, 0, 0}, b{0, 3, 0}, c{};
    // Both inputs are normalized in place as well, so callers lose their original lengths.
    unitCrossProduct(a, b, c);
    EXPECT_EQ(a, (Vec3f{1, 0, 0}));
    EXPECT_EQ(b, (Vec3f{0, 1, 0}));
    EXPECT_EQ(c, (Vec3f{0, 0, 1}));

    float len = 0;
    mVector::v3Length(len, {0, 0, 0});
    // A zero vector reports length 1, so dividing by the result leaves it zero.
    EXPECT_EQ(len, 1.0f);
    float x = 3, y = 0, zz = 4;
    mVector::v3Normalize(x, y, zz);
    EXPECT_FLOAT_EQ(x, 0.6f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_FLOAT_EQ(zz, 0.8f);
    float a0 = 0, a1 = 0, a2 = 0;
    mVector::v3Normalize(a0, a1, a2);
    EXPECT_EQ(a0 + a1 + a2, 0.0f);
}

class UtilDesktopTest : public ::testing::Test {
  protected:
    platform::testing::Scripted s;
};

TEST_F(UtilDesktopTest, TwipsRoundHalfEven) {
    EXPECT_EQ(twipsToPixelsX(22), 1);
    EXPECT_EQ(twipsToPixelsX(38), 3);
    // At 12 twips a pixel, 18 gives 1.5 and 30 gives 2.5; both ties go to the even 2.
    s.desktop.twipsX = 12;
    s.desktop.twipsY = 12;
    EXPECT_EQ(twipsToPixelsX(18), 2);
    EXPECT_EQ(twipsToPixelsY(30), 2);
}

TEST_F(UtilDesktopTest, BusyPauseEsc) {
    hourglassOn();
    EXPECT_TRUE(s.desktop.busy);
    hourglassOff();
    EXPECT_FALSE(s.desktop.busy);
    pause(0);
    pause(-1);
    EXPECT_EQ(s.desktop.paused, 0.0);
    pause(0.25f);
    EXPECT_DOUBLE_EQ(s.desktop.paused, 0.25);
    EXPECT_EQ(escPressed(), 0);
    s.desktop.escAfterPolls = 0;
    EXPECT_EQ(escPressed(), -1);
}

TEST_F(UtilDesktopTest, FilesAndShell) {
    // mkdtemp overwrites the X characters in place, so this must be a writable array.
    char dirTemplate[] = "/tmp/habutilXXXXXX";
    const std::string dir = std::string(mkdtemp(dirTemplate)) + "/";
    const std::string empty = dir + "empty.txt", full = dir + "full.txt";
    std::ofstream(empty).close();
    std::ofstream(full) << "x";
    ::chmod(full.c_str(), 0444);
    // A file without content counts as missing, as does a folder passed as a file.
    EXPECT_EQ(fileExists(empty), 0);
    EXPECT_EQ(fileExists(full), -1);
    EXPECT_EQ(fileExists(dir + "missing"), 0);
    EXPECT_EQ(fileExists(""), 0);
    EXPECT_EQ(fileExists(dir), 0);
    struct stat st {};
    ::stat(full.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0444u);  // permissions are the user's business
    EXPECT_EQ(folderExists(dir), -1);
    // An existing file passes too, so -1 does not prove that the path is a folder.
    EXPECT_EQ(folderExists(full), -1);
    EXPECT_EQ(folderExists(dir + "none/"), 0);

    // The read-only mode does not prevent deletion, and a missing file is passed over without an
    // error.
    deleteFile(full);
    deleteFile(dir + "missing");
    EXPECT_EQ(::access(full.c_str(), F_OK), -1);

    openURL("https://example.org/a b");
    ASSERT_EQ(s.desktop.opened.size(), 1u);
    EXPECT_EQ(s.desktop.opened[0], "https://example.org/a b");
    // A missing folder opens nothing, so the list stays at one entry.
    exploreFolder(dir + "none/");
    EXPECT_EQ(s.desktop.opened.size(), 1u);
    exploreFolder(dir);
    ASSERT_EQ(s.desktop.opened.size(), 2u);
    EXPECT_EQ(s.desktop.opened[1], dir);
    // rmdir removes only empty folders, so this file has to go first.
    deleteFile(empty);
    deleteFile(dir);  // a folder is not a file
    EXPECT_EQ(folderExists(dir), -1);
    ::rmdir(dir.c_str());
}

TEST(UtilFolders, ProgramFolders) {
    const std::string exe = programFolder();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.back(), '/');
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer from getenv; afterwards the pointer
    // only tells whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(userProgramFolder(), "/srv/data/Habitor/");
    ::setenv("XDG_DATA_HOME", "relative", 1);
    // A relative data folder is ignored in favour of HOME, which must exist because the expected
    // string is built from it.
    if (std::getenv("HOME") == nullptr) ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(userProgramFolder(), std::string(std::getenv("HOME")) + "/.local/share/Habitor/");
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
