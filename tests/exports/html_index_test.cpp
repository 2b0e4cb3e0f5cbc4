/*
 * Runs exports::browseHTMLFolder on a real temporary folder and checks what it leaves there and
 * what it asks of the desktop. A test fills the folder with one-byte files, makes the call, then
 * reads back dir.htm and index.htm and looks at the dialogs and opened paths collected in s. The
 * four cases cover a normal listing, names needing encoding, a failed write and a folder with
 * nothing to list.
 */
#include "exports/html_index.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/testing/scripted.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the "\r\n" endings that the tests compare. A missing file gives an empty
// string, so it shows up as a failed comparison.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct HtmlIndex : ::testing::Test {
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("html_index_test_" + std::to_string(::getpid()));
    // Must stay below dir, since members are initialised in declaration order.
    std::string folder = dir.string() + "/";
    platform::testing::Scripted s;
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // call under test.
    void touch(const std::string& name) { std::ofstream(dir / name) << "x"; }
};

TEST_F(HtmlIndex, ListsPagesAndWritesBothPages) {
    // Three names qualify: quartz.htm, a.b.htm and TMP.HTM. The last shows that the extension
    // matches in capitals while the tmp.htm exclusion is case-sensitive.
    for (const char* n : {"quartz.htm", "a.b.htm", "tmp.htm", "tmp-Ab3xYz.htm", "TMP.HTM",
                          "page.html", ".hidden.htm", "index.htm", "dir.htm", "notes.txt"})
        touch(n);
    // A directory with a matching extension must not be counted.
    fs::create_directories(dir / "folder.htm");
    exports::browseHTMLFolder(folder, 2026);

    // The main frame opens on the first listed page.
    EXPECT_EQ(readFile(dir / "index.htm"),
              "<HTML>\r\n"
              "<FRAMESET COLS=\"150,*\" BORDER=0>\r\n"
              "  <FRAME NAME=\"navigation\" MARGINWIDTH=0 MARGINHEIGHT=0  SCROLLING=AUTO    "
              "SRC=\"dir.htm\" >\r\n"
              "  <FRAME NAME=\"mainwindow\" MARGINWIDTH=0 MARGINHEIGHT=20 SCROLLING=AUTO    "
              "SRC=\"TMP.HTM\" >\r\n"
              "</FRAMESET>\r\n"
              "</HTML>\r\n");
    // Order is by byte value, so "T" comes before "a" and "q". The link text ends at the first
    // dot: a.b.htm shows as "a".
    EXPECT_EQ(
        readFile(dir / "dir.htm"),
        "<html>\r\n"
        "<head>\r\n"
        "<meta name=\"GENERATOR\" content=\"Habitor, 2026\">\r\n"
        "<title>Browse Folder</title>\r\n"
        "</head>\r\n"
        "<body  bgcolor=\"#69528e\" link=#ffffff vlink=#ffffff alink=\"#ff0000\" text=#ffffff "
        "topmargin=\"10\" leftmargin=\"10\">\r\n"
        "<p align=\"center\"><font color=\"#ffffff\" size=\"4\"><strong>3 "
        "files</strong></font></p>\r\n"
        "<ol>\r\n"
        "<li><p align=\"Left\"><a href=\"TMP.HTM\" target=\"mainwindow\"><strong>TMP</strong></a>"
        "<strong></strong></p></li>\r\n"
        "<li><p align=\"Left\"><a href=\"a.b.htm\" target=\"mainwindow\"><strong>a</strong></a>"
        "<strong></strong></p></li>\r\n"
        "<li><p align=\"Left\"><a href=\"quartz.htm\" "
        "target=\"mainwindow\"><strong>quartz</strong></a>"
        "<strong></strong></p></li>\r\n"
        "</ol>\r\n"
        "<hr size=\"1\" noshade width=\"90\" color=\"#ffffff\">\r\n"
        "<p align=\"center\"><font size=\"2\">Habitor</font>\r\n"
        "</body>\r\n"
        "</html>\r\n");
    // ASSERT stops here on a wrong count, before opened[0] is read.
    ASSERT_EQ(s.desktop.opened.size(), 1u);
    EXPECT_EQ(s.desktop.opened[0], folder + "index.htm");
    EXPECT_TRUE(s.dialogs.shown.empty());
}

// Names are link targets and link texts: "#", blanks, quotes and "<" neither cut the link nor
// break the page.
TEST_F(HtmlIndex, NamesAreEncodedInLinksAndEscapedInText) {
    for (const char* n : {"x#y.htm", "my \"best\" <b>.htm", "Qu\xC3\xA4rz & co.htm"}) touch(n);
    exports::browseHTMLFolder(folder, 2026);
    const std::string dirPage = readFile(dir / "dir.htm");
    EXPECT_NE(dirPage.find("<a href=\"Qu%C3%A4rz%20%26%20co.htm\" "
                           "target=\"mainwindow\"><strong>Qu\xC3\xA4rz &amp; co</strong>"),
              std::string::npos);
    EXPECT_NE(dirPage.find("<a href=\"my%20%22best%22%20%3Cb%3E.htm\" "
                           "target=\"mainwindow\"><strong>my &quot;best&quot; "
                           "&lt;b&gt;</strong>"),
              std::string::npos);
    EXPECT_NE(dirPage.find("<a href=\"x%23y.htm\" target=\"mainwindow\"><strong>x#y</strong>"),
              std::string::npos);
    // "Q" sorts before "m" and "x", so this name fills the main frame, encoded as in the list.
    EXPECT_NE(readFile(dir / "index.htm").find("SRC=\"Qu%C3%A4rz%20%26%20co.htm\" >"),
              std::string::npos);
    EXPECT_EQ(dirPage.find("<b>"), std::string::npos);
}

// An index that cannot be written is explained, and the browser is not opened on it.
TEST_F(HtmlIndex, IndexThatCannotBeWrittenIsReported) {
    touch("quartz.htm");
    // A directory occupying the name makes the write fail whatever the user's permissions.
    fs::create_directories(dir / "dir.htm");
    exports::browseHTMLFolder(folder, 2026);
    ASSERT_EQ(s.dialogs.shown.size(), 1u);
    // rfind from position 0 tests the prefix only, leaving the rest of the message free.
    EXPECT_EQ(s.dialogs.shown[0].prompt.rfind("Unable to write dir.htm\n", 0), 0u)
        << s.dialogs.shown[0].prompt;
    EXPECT_EQ(s.dialogs.shown[0].style, platform::vbOKOnly | platform::vbCritical);
    EXPECT_TRUE(s.desktop.opened.empty());
}

TEST_F(HtmlIndex, OnlyOldIndexPagesCountAsEmpty) {
    touch("index.htm");
    touch("dir.htm");
    touch("tmp.htm");
    exports::browseHTMLFolder(folder, 2026);
    ASSERT_EQ(s.dialogs.shown.size(), 1u);
    EXPECT_EQ(s.dialogs.shown[0].prompt, "No saved HTML Files found");
    EXPECT_EQ(s.dialogs.shown[0].style, platform::vbExclamation);
    // The old pages are removed even though no new ones replace them.
    EXPECT_FALSE(fs::exists(dir / "index.htm"));
    EXPECT_FALSE(fs::exists(dir / "dir.htm"));
    EXPECT_TRUE(s.desktop.opened.empty());
}

}  // namespace
