/*
 * Checks the applet page exporter from the engine's solid to the bytes on disk. The page cases
 * fill the global engine() first, because the exporter reads the solid from there and is handed
 * just a flag, the options and a title. setSolid() and options() supply the usual input, and kRows
 * is the block of rows that this solid must give whatever the options say. The file cases call
 * writeAppletPage() in a folder of their own and record message boxes through a Scripted platform,
 * so a failure is checked by its message and by the old file staying as it was.
 */
#include "exports/applet_page.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/model.h"
#include "platform/conv.h"
#include "platform/testing/scripted.h"
#include "views/view_state.h"

using namespace mBFDHQV4;
namespace fs = std::filesystem;

namespace {

// cornerCount is taken from the list, so the two cannot disagree. The fourth value of a polygon
// entry stays 0 for every corner, so shared corners can be recognised by their coordinates alone.
FaceRecord face(int16_t present, int32_t colour, Vec3f normal, const std::string& label,
                std::vector<std::array<double, 3>> corners) {
    FaceRecord f;
    f.present = present;
    f.colour = colour;
    f.normal = normal;
    f.setLabel(label);
    f.cornerCount = static_cast<int16_t>(corners.size());
    for (auto& c : corners) f.polygon.push_back({c[0], c[1], c[2], 0});
    return f;
}

// Two triangles' worth of faces: the second repeats two corners, one of them 0.04 away, and
// adds one of its own; the third face is absent.
void setSolid() {
    resetEngine();
    auto& e = engine();
    // Seven corners are listed but four distinct ones remain: the first face brings (0,0,0),
    // (1,0,0) and (0,1,0), the second repeats the first and third of these, its (1.04,0,0) counts
    // as (1,0,0), and (0,0,-2.5) is new.
    e.faceList = {
        face(1, views::rgb(255, 0, 0), {0, 0, 1}, "001", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
        face(1, views::rgb(0, 0, 255), {0, 0, -1}, "00-1",
             {{0, 0, 0}, {0, 1, 0}, {1.04, 0, 0}, {0, 0, -2.5}}),
        face(0, 0, {0, 0, 0}, "", {}), FaceRecord{}};
    // The count takes in the absent face, which still gets a row on the page, but not the blank
    // record at the end of the list.
    e.faceCount = 3;
}

// The four colours differ so that a mix-up shows: 0 is the page background, 1 the heading, 2 the
// text below the applet and 3 the polycolor row. The note holds markup so that escaping can be
// seen.
exports::AppletOptions options() {
    exports::AppletOptions o;
    o.colors[0] = views::rgb(1, 2, 3);
    o.colors[1] = views::rgb(255, 255, 255);
    o.colors[2] = views::rgb(0, 128, 255);
    o.colors[3] = views::rgb(10, 20, 30);
    o.animate = 1;
    o.annotation = "<b>Note</b>";
    return o;
}

// Nine rows for setSolid(): one for the counts, four for the distinct corners, three for the faces
// with the absent one among them, and the menu. They are numbered in sequence, so one more corner
// or face would shift the rows after it.
const char* const kRows =
    "<PARAM name=\"p1\" value=\"vwq\">\r\n"
    "<PARAM name=\"p2\" value=\"hwhwh\">\r\n"
    "<PARAM name=\"p3\" value=\"bwhwh\">\r\n"
    "<PARAM name=\"p4\" value=\"hwbwh\">\r\n"
    "<PARAM name=\"p5\" value=\"hwhw-rka\">\r\n"
    "<PARAM name=\"p6\" value=\"qwhwbwrwbxybbxzhwhwhwbwhhb\">\r\n"
    "<PARAM name=\"p7\" value=\"vwhwrwbwqwraawhwhw-bwhh-b\">\r\n"
    "<PARAM name=\"p8\" value=\"hwhwhwhwhw\">\r\n"
    "<PARAM name=\"p9\" value=\"[ Menu ]\">\r\n";

TEST(AppletPage, PageWithTitleHeading) {
    setSolid();
    exports::AppletOptions o = options();
    // Colours appear in two forms: hex in the markup, where rgb(0, 128, 255) gives #0080ff, and
    // decimals in the polycolor row, where rgb(10, 20, 30) gives 10 20 30.
    const std::string expected = std::string(
                                     "<HTML><TITLE>Habitor-Applet</TITLE>\r\n"
                                     "<BODY bgcolor=#010203><CENTER >\r\n"
                                     "<H2><font color=#ffffff>Quartz</font></H2>\r\n"
                                     "<TABLE BORDER=1><TR><TD>\r\n"
                                     "<APPLET CODE=\"QVA.class\" archive=\"habitor.jar\" "
                                     "width=\"450\" height=\"350\">\r\n") +
                                 kRows +
                                 "<PARAM name=\"animate\" value=\"3 3\">\r\n"
                                 "<PARAM name=\"polycolor\" value=\"10 20 30\">\r\n"
                                 "</APPLET>\r\n"
                                 "</TR></TD></TABLE>\r\n"
                                 "<font color=#0080ff>\r\n"
                                 "<H3>&lt;b&gt;Note&lt;/b&gt;</H3>\r\n"
                                 "</font></CENTER></BODY></HTML>\r\n";
    EXPECT_EQ(exports::appletPageText(true, o, "  Quartz  "), expected);
    // After the call the options hold the size named in the APPLET tag, though options() never
    // sets one.
    EXPECT_EQ(o.width, 450);
    EXPECT_EQ(o.height, 350);
}

TEST(AppletPage, PreviewPageWithBackgroundImageUnderCommaLocale) {
    setSolid();
    // The separator is global, so it is put back straight after the call and later cases start
    // with a point again. The rows must equal those of the case above, so no comma may reach them.
    conv::setDecimalSeparator(',');
    exports::AppletOptions o = options();
    o.width = 300;
    o.height = 200;
    o.useBgImage = 1;
    // With animate at 0 the row is left out altogether, while 1 gives a row with the value 3 3.
    o.animate = 0;
    o.bgImage = "bgimg.jpg";
    // With false the heading is the fixed text Applet Preview. The trimmed title moves below the
    // applet, and the note follows it without a heading of its own.
    const std::string page = exports::appletPageText(false, o, "Quartz ");
    conv::setDecimalSeparator('.');
    const std::string expected = std::string(
                                     "<HTML><TITLE>Habitor-Applet</TITLE>\r\n"
                                     "<BODY BACKGROUND=\"bgimg.jpg\"><CENTER >\r\n"
                                     "<H2><font color=#ffffff>Applet Preview</font></H2>\r\n"
                                     "<TABLE BORDER=0><TR><TD>\r\n"
                                     "<APPLET CODE=\"QVA.class\" archive=\"habitor.jar\" "
                                     "width=\"300\" height=\"200\">\r\n") +
                                 kRows +
                                 "<PARAM name=\"bg_image\" value=\"bgimg.jpg\">\r\n"
                                 "<PARAM name=\"polycolor\" value=\"10 20 30\">\r\n"
                                 "</APPLET>\r\n"
                                 "</TR></TD></TABLE>\r\n"
                                 "<font color=#0080ff>\r\n"
                                 "<H3>Quartz</H3>\r\n"
                                 "&lt;b&gt;Note&lt;/b&gt;\r\n"
                                 "</font></CENTER></BODY></HTML>\r\n";
    EXPECT_EQ(page, expected);
}

// The title and the note may come from an imported file: they show as the text they are,
// and the background picture is linked by its name whatever characters it holds.
TEST(AppletPage, TextsAreEscapedAndTheBackgroundLinkEncoded) {
    setSolid();
    exports::AppletOptions o = options();
    o.useBgImage = 1;
    o.bgImage = "my \"bg\" #1.jpg";
    o.annotation = "a < b & c > d";
    const std::string title = "Quartz \"</font><script>x('y')</script>";
    const std::string withTitle = exports::appletPageText(true, o, title);
    // As a link the name is percent-encoded, because a bare # would start a fragment and cut the
    // name short. In the bg_image row it is a plain attribute value, so its quotes are escaped and
    // the # stays.
    EXPECT_NE(withTitle.find("<BODY BACKGROUND=\"my%20%22bg%22%20%231.jpg\"><CENTER >\r\n"),
              std::string::npos);
    EXPECT_NE(withTitle.find(
                  "<H2><font color=#ffffff>Quartz &quot;&lt;/font&gt;&lt;script&gt;x(&#39;y&#39;)"
                  "&lt;/script&gt;</font></H2>\r\n"),
              std::string::npos);
    EXPECT_NE(withTitle.find("<H3>a &lt; b &amp; c &gt; d</H3>\r\n"), std::string::npos);
    EXPECT_NE(withTitle.find("<PARAM name=\"bg_image\" value=\"my &quot;bg&quot; #1.jpg\">\r\n"),
              std::string::npos);
    EXPECT_EQ(withTitle.find("<script>"), std::string::npos);
    const std::string preview = exports::appletPageText(false, o, title);
    // The preview puts the title and the note in other places than the titled page, so their
    // escaping is checked there again.
    EXPECT_NE(preview.find("<H3>Quartz &quot;&lt;/font&gt;"), std::string::npos);
    EXPECT_NE(preview.find("\r\na &lt; b &amp; c &gt; d\r\n"), std::string::npos);
    EXPECT_EQ(preview.find("<script>"), std::string::npos);
}

TEST(AppletPage, EmptyCrystalGivesCountsThenMenu) {
    resetEngine();
    exports::AppletOptions o;
    const std::string page = exports::appletPageText(true, o, "");
    // Without corners and faces the menu moves up from p9 to p2. The default options add no
    // animate or bg_image row, so polycolor follows at once.
    EXPECT_NE(
        page.find("<PARAM name=\"p1\" value=\"hwh\">\r\n<PARAM name=\"p2\" value=\"[ Menu ]\">\r\n"
                  "<PARAM name=\"polycolor\" value=\"0 0 0\">\r\n"),
        std::string::npos);
}

TEST(AppletPage, ScramblerTurnsCommasIntoPointsAndKeepsForeignCharacters) {
    // The argument is changed in place: its comma is a point afterwards. In the result 1 has
    // become b, the point k and the blank w, while the minus signs and the E pass through.
    std::string v = "1,5 -2E-05";
    EXPECT_EQ(exports::scrambleParam(v), "bkaw-rE-ha");
    EXPECT_EQ(v, "1.5 -2E-05");
}

// The process id in the folder's name keeps test runs that overlap apart. The folder starts out
// empty for each case, so a case may count its entries.
struct AppletFile : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("applet_test_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(AppletFile, WritesOverAnOldPage) {
    platform::testing::Scripted s;
    setSolid();
    const std::string f = (dir / "tmp.htm").string();
    // The stream is a temporary that closes at the end of the statement, so the old text is on
    // disk before the export runs.
    std::ofstream(f)
        << "an older and much longer page than the one that follows it ......................."
           "......................................................................................."
           "..."
           "......................................................................................."
           "...";
    exports::AppletOptions o = options();
    ASSERT_TRUE(exports::writeAppletPage(f, true, o, "Quartz"));
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // Fresh options for the expected text, so that nothing the first call may have left in o can
    // influence it.
    exports::AppletOptions o2 = options();
    EXPECT_EQ(ss.str(), exports::appletPageText(true, o2, "Quartz"));
    EXPECT_TRUE(s.dialogs.shown.empty());
}

TEST_F(AppletFile, TooManyCornersIsShownAndNothingWritten) {
    platform::testing::Scripted s;
    resetEngine();
    std::vector<std::array<double, 3>> corners;
    // The corners lie at x = 0 to 1000, a full 1 apart, so none of them merge and 1001 vertices
    // are needed.
    for (int i = 0; i < 1001; ++i) corners.push_back({double(i), 0, 0});
    engine().faceList = {face(1, 0, {0, 0, 1}, "001", corners)};
    engine().faceCount = 1;
    const std::string f = (dir / "tmp.htm").string();
    std::ofstream(f) << "old";
    exports::AppletOptions o;
    EXPECT_FALSE(exports::writeAppletPage(f, true, o, ""));
    ASSERT_EQ(s.dialogs.shown.size(), 1u);
    EXPECT_EQ(s.dialogs.shown[0].prompt, "Subscript out of range");
    // The failure comes before the target is touched: the three bytes of the old text are still
    // there.
    EXPECT_EQ(fs::file_size(f), 3u);

    // A solid of more than 99 vertices makes room for its own count.
    engine().vertexCount = 1100;
    // The face that failed above now fits, as 1100 is more than the 1001 vertices it needs.
    EXPECT_TRUE(exports::writeAppletPage(f, true, o, ""));
    EXPECT_GT(fs::file_size(f), 1000u);
}

TEST_F(AppletFile, PageThatCannotBeWrittenIsShownAndTheOldOneKept) {
    platform::testing::Scripted s;
    setSolid();
    const std::string f = (dir / "tmp.htm").string();
    std::ofstream(f) << "old page";
    // Deleting a file needs write permission on its folder and not on the file, so TearDown() can
    // still remove this one.
    fs::permissions(f, fs::perms::owner_read);
    exports::AppletOptions o = options();
    EXPECT_FALSE(exports::writeAppletPage(f, true, o, "Quartz"));
    ASSERT_EQ(s.dialogs.shown.size(), 1u);
    EXPECT_EQ(s.dialogs.shown[0].prompt, "Unable to write tmp.htm\nPermission denied");
    std::ifstream in(f);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "old page");
    // One entry means tmp.htm alone: a failed write may leave no helper file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
