// MainLayout, TwRect, ResizeInput: the main window's geometry in twips.
#pragma once
// The main window's geometry in twips (1/1440 inch): every control's rectangle with its
// design values, and the rules that place them when the window is resized and when a
// collapsible panel is clicked. Pure arithmetic, so the numbers can be checked without a
// window; the window copies the rectangles onto its widgets.
#include <optional>
#include <string>

namespace shell {

struct TwRect {
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

// Height of a collapsed panel: only its caption line shows.
inline constexpr double kCollapsedHeight = 230;
// The header zone of a panel: the hand cursor within 180, a click within 230 counts.
inline constexpr double kHeaderCursorZone = 180;
// Twips the side tab strip's tabs and borders take from its height.
inline constexpr double kTabHeaderHeight = 615;

enum class Panel { fr03, fr02, fr24, fr21, fr22, fr23, frHTM0, frHTM1, frHTM2 };

struct MainLayout {
    // window level (client-area coordinates)
    TwRect tb1{0, 0, 11325, 360};
    TwRect frMSG{6915, 0, 4725, 300};  // in tb1
    TwRect lbTIT{75, 30, 2505, 270};   // in frMSG
    double line0X2 = 3795;             // Line1(0): (0,360)-(x2,360)
    double line1X2 = 3720;             // Line1(1): (0,375)-(x2,375)
    TwRect tab1{60, 450, 3705, 7545};
    TwRect fr[5] = {{120, 825, 3585, 6900},
                    {120, 825, 3585, 6900},
                    {120, 825, 3585, 6900},
                    {120, 825, 3585, 6900},
                    {120, 825, 3585, 6900}};
    TwRect tab2{3870, 450, 6780, 7590};
    std::string tab2Tag = "3870";
    TwRect pb1{3930, 825, 6660, 7095};
    TwRect glxCtl1{3930, 825, 6660, 7095};
    TwRect frIE5{3930, 825, 6660, 7065};
    TwRect ie5{0, 0, 6400, 510};         // in frIE5
    TwRect ie5b{0, 0, 6400, 510};        // in frIE5
    TwRect frIE5B{0, 6705, 6660, 360};   // in frIE5
    TwRect prbIE5{5445, 60, 1215, 240};  // in frIE5B
    TwRect lbIE5{0, 6795, 6660, 270};    // in frIE5
    TwRect frDS{3930, 825, 375, 7095};
    TwRect btDS2{75, 0, 195, 195};    // in frDS
    TwRect slD{0, 210, 375, 6600};    // in frDS
    TwRect btDS{75, 6825, 195, 195};  // in frDS
    TwRect stb{0, 8400, 10770, 300};
    // side page 1 "Edit Crystal Shape" (in fr[0])
    TwRect fr03{0, 0, 3585, 990};
    TwRect fr02{0, 990, 3585, 975};
    TwRect grid1{0, 2025, 3585, 4335};
    TwRect fr01{0, 6390, 3585, 510};
    TwRect pbCOL{0, 15, 3585, 480};  // in fr01
    std::string fr03Tag = "990", fr02Tag = "975";
    // side page 2 "Browse Data Files" (in fr[1])
    TwRect cmbDIR{45, 45, 3060, 315};
    TwRect btDIR{3165, 45, 375, 315};
    TwRect FileList1{45, 435, 3495, 4950};
    TwRect cmbFILTER{45, 5415, 1747, 315};
    TwRect cbOPEN{1822, 5415, 1200, 315};
    TwRect btOPEN{2062, 5415, 1478, 315};
    TwRect ta1{45, 5775, 3495, 1110};
    // side page 3 "Display Options" (in fr[2])
    TwRect fr24{45, 0, 3495, 2325};
    TwRect Tree1{75, 240, 3345, 2010};  // in fr24
    TwRect fr21{45, 2385, 3495, 2115};
    TwRect fr22{45, 4560, 3495, 1980};
    TwRect fr23{45, 6600, 3495, 945};
    std::string fr24Tag = "2325", fr21Tag = "2115", fr22Tag = "1980", fr23Tag = "945";
    // Height the switch tree needs to show every switch (0 while unknown). The tree grows
    // towards it, and fr24 with it, into room the page has free below its last panel.
    double Tree1Full = 0;
    // side page 4 "Applet Options" (in fr[3])
    TwRect frHTM[3] = {{45, 75, 3495, 735}, {45, 870, 3495, 2115}, {45, 3045, 3495, 2505}};
    std::string frHTMTag[3] = {"735", "2115", "2505"};

    TwRect& panel(Panel p);
    const std::string& panelTag(Panel p) const;
};

struct ResizeInput {
    double innerWidth = 0;  // client area, twips
    double innerHeight = 0;
    bool minimized = false;
    bool showEditorControls = true;
    int twipsPerPixelX = 15;
    int twipsPerPixelY = 15;
};

// Places every control (the window's resize rules, in their order); a value a control would
// reject (a negative size) is not applied and that control keeps its previous value. Returns
// the text for the menu bar's message area ("Display: w x h Pixel"), or nothing when the
// window is minimized or the pixel count does not fit.
std::optional<std::string> formResize(MainLayout& L, const ResizeInput& in);

// Gives the distance strip's two buttons the size their captions need (twips; never less
// than the design size): the strip widens to hold them with its margins, and the slider
// starts below the upper button. Run before formResize, which places them along the strip.
void fitDistanceButtons(MainLayout& L, double buttonWidth, double buttonHeight);

// Gives the status bar the height its panels' text needs (twips; never less than the design
// height), so that descenders and underscores in a file name are not cut off at its foot.
// Run before formResize, which stacks everything above the bar.
void fitStatusBar(MainLayout& L, double barHeight);

// Restacks the collapsible panels of side page 0, 2 or 3; any other page does nothing.
void stackPanels(MainLayout& L, int page);

// A button press at y (twips, in the panel) on a panel header: collapses or expands the
// panel and restacks its page. False when the press was outside the header zone.
bool panelMouseDown(MainLayout& L, Panel p, double y);
// The side page a panel belongs to (0, 2 or 3).
int panelPage(Panel p);

}  // namespace shell
