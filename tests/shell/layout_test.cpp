/*
 * Checks the main window's geometry as plain arithmetic on MainLayout values, in twips and without
 * opening a window. window() builds the input for shell::formResize, which places the rectangles
 * of the layout it is given and returns the pixel message when there is one. panelMouseDown folds
 * or opens a panel in that same layout and moves its neighbours. The layout carries its state from
 * call to call, so several tests resize or click twice and compare the passes.
 */
#include "shell/layout.h"

#include <gtest/gtest.h>

using shell::MainLayout;
using shell::Panel;

namespace {

shell::ResizeInput window(double w, double h, bool editor = true) {
    shell::ResizeInput in;
    in.innerWidth = w;
    in.innerHeight = h;
    in.showEditorControls = editor;
    return in;
}

TEST(Layout, NumbersForAnEightHundredBySixHundredClientArea) {
    MainLayout L;
    // The heights follow from one another: the bar at the bottom starts at 9000 - 300 = 8700, tab1
    // gets 8700 - 450 - 30 = 8220, and the page inside it 8220 - 645 = 7575.
    auto msg = shell::formResize(L, window(12000, 9000));
    EXPECT_EQ(L.stb.top, 8700);
    EXPECT_EQ(L.tab1.height, 8220);
    EXPECT_EQ(L.fr[0].height, 7575);
    EXPECT_EQ(L.fr01.top, 7065);
    EXPECT_EQ(L.grid1.top, 2025);
    EXPECT_EQ(L.grid1.height, 5070);
    EXPECT_EQ(L.tab2.left, 3870);
    EXPECT_EQ(L.tab2.width, 8070);
    EXPECT_EQ(L.tab2.height, 8220);
    for (const auto* r : {&L.pb1, &L.glxCtl1}) {
        EXPECT_EQ(r->left, 3930);
        EXPECT_EQ(r->top, 825);
        EXPECT_EQ(r->width, 7950);
        EXPECT_EQ(r->height, 7815);
    }
    EXPECT_EQ(L.frIE5.height, 7785);
    EXPECT_EQ(L.frIE5B.top, 7425);
    EXPECT_EQ(L.ie5.height, 7425);
    EXPECT_EQ(L.ie5b.width, L.ie5.width);
    EXPECT_EQ(L.lbIE5.top, 7425 + 90);
    EXPECT_EQ(L.frDS.height, 7815);
    EXPECT_EQ(L.btDS.top, 7545);
    EXPECT_EQ(L.slD.height, 7335);
    ASSERT_TRUE(msg);
    // At 15 twips to the pixel, 7950 / 15 = 530 and 7815 / 15 = 521; the message gives each less
    // 4.
    EXPECT_EQ(*msg, "Display: 526 x 517 Pixel");
    // the side pages share the first page's rectangle
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(L.fr[i].left, 120);
        EXPECT_EQ(L.fr[i].height, 7575);
    }
    // browse page: filter row 30 below the list, the information box 15 past the page
    EXPECT_EQ(L.cmbFILTER.top, L.FileList1.bottom() + 30);
    EXPECT_EQ(L.ta1.top, L.fr[1].height + 15);
    EXPECT_EQ(L.fr21.width, L.fr[2].width - 2 * 75);
    EXPECT_EQ(L.Tree1.width, L.fr24.width - 2 * 75);
}

// The auto-load box shows its caption: a row of its own under the filter and the Open
// button, as wide as the list, and the page still holds it.
TEST(Layout, AutoLoadBoxHasARowOfItsOwn) {
    MainLayout L;
    shell::formResize(L, window(12000, 9000));
    // The second pass starts from the positions the first one left, so the row must still fit when
    // a resize repeats.
    shell::formResize(L, window(12000, 9000));
    EXPECT_GE(L.cbOPEN.top, L.btOPEN.bottom());
    EXPECT_GE(L.cbOPEN.top, L.cmbFILTER.bottom());
    EXPECT_EQ(L.cbOPEN.left, L.FileList1.left);
    EXPECT_EQ(L.cbOPEN.width, L.FileList1.width);
    EXPECT_LE(L.cbOPEN.bottom(), L.fr[1].height);
    EXPECT_EQ(L.btOPEN.top, L.cmbFILTER.top);
}

TEST(Layout, OpenButtonLinesUpAfterTheSecondRun) {
    MainLayout L;
    shell::formResize(L, window(12000, 9000));
    shell::formResize(L, window(12000, 9000));
    EXPECT_EQ(L.btOPEN.right(), L.FileList1.right());
}

TEST(Layout, HiddenEditorWidensTheDisplay) {
    MainLayout L;
    shell::formResize(L, window(12000, 9000, false));
    EXPECT_FALSE(L.tab1.visible);
    // The display moves left from 3870 to 60 and gains those 3810 twips in width. The pages are
    // parked far off to the left at -20000, so showing the editor again has to bring back their
    // left edge as well.
    EXPECT_EQ(L.tab2.left, 60);
    for (const auto& f : L.fr) EXPECT_EQ(f.left, -20000);
    EXPECT_EQ(L.pb1.width, 7950 + 3810);
    shell::formResize(L, window(12000, 9000, true));
    EXPECT_TRUE(L.tab1.visible);
    EXPECT_EQ(L.tab2.left, 3870);
    EXPECT_EQ(L.fr[0].left, 120);
}

TEST(Layout, MinimizedChangesNothing) {
    MainLayout L;
    shell::formResize(L, window(12000, 9000));
    MainLayout before = L;
    // A size this small would change every rectangle if it were used; the minimized flag has to
    // stop the call before it places anything, and no message comes back.
    auto in = window(100, 100);
    in.minimized = true;
    EXPECT_FALSE(shell::formResize(L, in));
    EXPECT_EQ(L.pb1.width, before.pb1.width);
    EXPECT_EQ(L.stb.top, before.stb.top);
}

TEST(Layout, RefusedStepIsSkippedAndTheRestPlaced) {
    MainLayout L;
    shell::formResize(L, window(12000, 600));
    EXPECT_EQ(L.stb.top, 300);
    // A refused height leaves the field at the value it had before the call, here that of a fresh
    // layout. Later steps go on from it: 7545 - 645 = 6900 for the page.
    EXPECT_EQ(L.tab1.height, 7545);  // 300 - 450 - 30 refused
    EXPECT_EQ(L.fr[0].height, 6900);
    EXPECT_EQ(L.tab2.width, 8070);  // width steps still ran
    EXPECT_EQ(L.pb1.width, 7950);
    EXPECT_EQ(L.frDS.left, L.glxCtl1.left);
}

TEST(Layout, DistanceStripHoldsItsButtonsCaptions) {
    MainLayout L;
    shell::fitDistanceButtons(L, 100, 100);  // small captions: the design stays
    shell::formResize(L, window(12000, 9000));
    EXPECT_EQ(L.frDS.width, 375);
    EXPECT_EQ(L.slD.top, 210);
    EXPECT_EQ(L.btDS.top, 7545);
    shell::fitDistanceButtons(L, 1200, 420);
    shell::formResize(L, window(12000, 9000));
    for (const auto* b : {&L.btDS, &L.btDS2}) {
        EXPECT_EQ(b->width, 1200);
        EXPECT_EQ(b->height, 420);
        EXPECT_EQ(b->left, 75);
    }
    // The strip is the button plus 75 on either side: 1200 + 2 * 75 = 1350. The slider starts 15
    // below a button's height, 420 + 15 = 435, and ends where the lower button begins.
    EXPECT_EQ(L.frDS.width, 1350);
    EXPECT_EQ(L.slD.width, 1350);
    EXPECT_EQ(L.slD.top, 435);
    EXPECT_EQ(L.btDS.top, 7815 - 420 - 75);
    EXPECT_EQ(L.slD.bottom(), L.btDS.top);
}

TEST(Layout, PixelMessageFollowsTheScreen) {
    MainLayout L;
    auto in = window(12000, 9000);
    in.twipsPerPixelX = in.twipsPerPixelY = 10;
    // The same rectangles at 10 twips to the pixel: 7950 / 10 - 4 = 791, and 7815 / 10 - 4 =
    // 777.5, which is shown as 778.
    EXPECT_EQ(*shell::formResize(L, in), "Display: 791 x 778 Pixel");
    in.innerWidth = 40000;  // beyond 16 bits: the message alone is lost
    EXPECT_FALSE(shell::formResize(L, in));
    // The empty result does not mean that nothing was placed: the width step ran with the full
    // 40000.
    EXPECT_EQ(L.pb1.width, 40000 - 3930 - 120);
}

struct PanelCase {
    const char* name;
    Panel panel;
    double y;
    bool counts;
};
class PanelClick : public ::testing::TestWithParam<PanelCase> {};

TEST_P(PanelClick, HeaderZoneIsTheTop230Twips) {
    MainLayout L;
    auto c = GetParam();
    double h = L.panel(c.panel).height;
    // Both ends of the zone count, 0 and 230, while -1 and 231 fall outside. A click that does not
    // count must leave the height as it was.
    EXPECT_EQ(shell::panelMouseDown(L, c.panel, c.y), c.counts);
    EXPECT_EQ(L.panel(c.panel).height, c.counts ? 230 : h);
}
INSTANTIATE_TEST_SUITE_P(Edges, PanelClick,
                         ::testing::Values(PanelCase{"fr21_top", Panel::fr21, 0, true},
                                           PanelCase{"fr21_at230", Panel::fr21, 230, true},
                                           PanelCase{"fr21_at231", Panel::fr21, 231, false},
                                           PanelCase{"frHTM1_above", Panel::frHTM1, -1, false},
                                           PanelCase{"fr02_at120", Panel::fr02, 120, true}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Layout, SceneColorsCollapsesAndExpandsMovingTheOthers) {
    MainLayout L;
    double t22 = L.fr22.top, t23 = L.fr23.top, t24 = L.fr24.top;
    ASSERT_TRUE(shell::panelMouseDown(L, Panel::fr21, 100));
    EXPECT_EQ(L.fr21.height, 230);
    // Folding takes 2115 - 230 = 1885 twips from fr21, and the panels below it rise by that much.
    // fr24 stands above fr21, so it stays.
    EXPECT_EQ(L.fr22.top, t22 - 1885);
    EXPECT_EQ(L.fr23.top, t23 - 1885);
    EXPECT_EQ(L.fr24.top, t24);
    ASSERT_TRUE(shell::panelMouseDown(L, Panel::fr21, 5));
    EXPECT_EQ(L.fr21.height, 2115);
    EXPECT_EQ(L.fr22.top, t22);
    // a collapsed panel survives a resize
    shell::panelMouseDown(L, Panel::frHTM0, 10);
    shell::formResize(L, window(15000, 10000));
    EXPECT_EQ(L.frHTM[0].height, 230);
    // The next panel follows the folded height, not the designed one: 75 for the first top, 230
    // for the header, 60 for the gap.
    EXPECT_EQ(L.frHTM[1].top, 75 + 230 + 60);
}

// The switch tree grows into the display page's free room, up to what its switches need;
// fr24 opens to hold it and the panels below follow.
struct TreeCase {
    const char* name;
    double innerHeight;
    bool collapseColours;
    double tree;  // expected Tree1 height
};
class SwitchTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(SwitchTree, TakesTheRoomItNeedsWhereThePageHasIt) {
    const TreeCase c = GetParam();
    MainLayout L;
    // Tree1Full is the height the switches need, so it caps the growth; the designed 2010 is the
    // least the tree gets.
    L.Tree1Full = 2800;
    if (c.collapseColours) shell::panelMouseDown(L, Panel::fr21, 10);
    shell::formResize(L, window(12000, c.innerHeight));
    EXPECT_EQ(L.Tree1.height, c.tree);
    EXPECT_EQ(L.fr24.height, 240 + c.tree + 75);
    // The tag holds the open height as text, so it has to grow along with the panel.
    EXPECT_EQ(L.fr24Tag, std::to_string(int(240 + c.tree + 75)));
    EXPECT_EQ(L.fr21.top, L.fr24.bottom() + 60);
    EXPECT_EQ(L.fr22.top, L.fr21.bottom() + 60);
    EXPECT_EQ(L.fr23.top, L.fr22.bottom() + 60);
    if (c.tree > 2010) {
        EXPECT_LE(L.fr23.bottom(), L.fr[2].height);
    }
}
// Page heights: innerHeight - 1425. The panels need 7545 twips with the tree at its design.
INSTANTIATE_TEST_SUITE_P(Heights, SwitchTree,
                         ::testing::Values(TreeCase{"short_window", 8800, false, 2010},
                                           TreeCase{"some_room", 9270, false, 2310},
                                           TreeCase{"room_to_spare", 12000, false, 2800},
                                           TreeCase{"colours_collapsed", 9000, true, 2800}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Layout, EditPagePanelsMoveTheFaceTable) {
    MainLayout L;
    shell::formResize(L, window(12000, 9000));
    double top = L.grid1.top, h = L.grid1.height;
    shell::panelMouseDown(L, Panel::fr02, 50);
    // The table takes over the room the folded panel gives up: its top rises by 745 and its height
    // grows by the same, so its bottom edge stays put.
    EXPECT_EQ(L.grid1.top, top - 745);
    EXPECT_EQ(L.grid1.height, h + 745);
    // This click opens fr02 again, so that only fr03 is folded in the checks below and fr02 starts
    // right under its 230 twip header.
    shell::panelMouseDown(L, Panel::fr02, 50);
    shell::panelMouseDown(L, Panel::fr03, 50);
    EXPECT_EQ(L.fr02.top, 230);
    EXPECT_EQ(L.fr01.top, 7065);  // the palette strip stays
    shell::stackPanels(L, 1);     // no collapsible panels there
    EXPECT_EQ(L.fr02.top, 230);
}

}  // namespace
