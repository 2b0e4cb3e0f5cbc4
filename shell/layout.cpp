/*
 * Computes the place and size of the main window's controls, in twips, purely as rectangles in
 * MainLayout. formResize lays out everything in numbered steps that read what earlier steps set,
 * so their order must be kept. panelMouseDown opens or closes one panel and calls stackPanels,
 * which redoes just the affected page. fitDistanceButtons and fitStatusBar set sizes that
 * formResize reads, so the controls that depend on them follow at the next formResize.
 */
#include "shell/layout.h"

#include <algorithm>
#include <cmath>

#include "platform/conv.h"
#include "platform/errors.h"

namespace shell {

namespace {

// A control refuses a negative size; its position takes any value.
void setLeft(TwRect& r, double v) {
    r.left = v;
}
void setTop(TwRect& r, double v) {
    r.top = v;
}
void setWidth(TwRect& r, double v) {
    // A refused size leaves the old one standing, which is what happens when the window gets too
    // small for a formula.
    if (v >= 0) r.width = v;
}
void setHeight(TwRect& r, double v) {
    if (v >= 0) r.height = v;
}
// Moving to a whole rectangle fails as one when any size is refused.
void moveTo(TwRect& r, double l, double t, double w, double h) {
    if (w < 0 || h < 0) return;
    r.left = l, r.top = t, r.width = w, r.height = h;
}

// The switch tree's design height and fr24's margins above and below it.
constexpr double kTree1Design = 2010;
constexpr double kFr24Bottom = 75;

// The display options page: the switch tree takes what it needs of the room left free under
// the page's panels (never less than its design height), fr24 opens to hold it, and the
// panels below follow.
void fitSwitchTree(MainLayout& L) {
    // Only a tree that needs more than its design height gets extra room. With 1000 to spare and
    // Tree1Full 4000 the height is min(4000, 3010) = 3010; with Tree1Full 2500 it is 2500.
    double tree = kTree1Design;
    if (L.Tree1Full > tree) {
        double used = L.fr24.top + L.Tree1.top + kTree1Design + kFr24Bottom;
        // Panels count with their present height plus a gap of 60, so closing one leaves more room
        // for the tree.
        for (const TwRect* r : {&L.fr21, &L.fr22, &L.fr23}) used += 60 + r->height;
        const double room = L.fr[2].height - used;
        // Without spare room the tree keeps its design height, even if the panels then run past
        // the page.
        if (room > 0) tree = std::floor(std::min(L.Tree1Full, kTree1Design + room));
    }
    setHeight(L.Tree1, tree);
    const double open = L.Tree1.top + tree + kFr24Bottom;
    // The open height is stored even while fr24 is closed, because panelMouseDown reads it from
    // the tag to reopen the panel.
    L.fr24Tag = conv::str(open);
    if (L.fr24.height > kCollapsedHeight) setHeight(L.fr24, open);
    // Each top depends on the bottom just set above it, so the panels must be placed in this
    // order.
    setTop(L.fr21, L.fr24.bottom() + 60);
    setTop(L.fr22, L.fr21.bottom() + 60);
    setTop(L.fr23, L.fr22.bottom() + 60);
}

}  // namespace

TwRect& MainLayout::panel(Panel p) {
    switch (p) {
        case Panel::fr03:
            return fr03;
        case Panel::fr02:
            return fr02;
        case Panel::fr24:
            return fr24;
        case Panel::fr21:
            return fr21;
        case Panel::fr22:
            return fr22;
        case Panel::fr23:
            return fr23;
        case Panel::frHTM0:
            return frHTM[0];
        case Panel::frHTM1:
            return frHTM[1];
        case Panel::frHTM2:
            return frHTM[2];
    }
    // Reached only by a value outside the listed ones; a reference has to be returned in any case.
    return fr03;
}

// A tag holds the panel's open height as text. The cases must stay paired with those in panel(),
// or a panel would reopen to another one's height.
const std::string& MainLayout::panelTag(Panel p) const {
    switch (p) {
        case Panel::fr03:
            return fr03Tag;
        case Panel::fr02:
            return fr02Tag;
        case Panel::fr24:
            return fr24Tag;
        case Panel::fr21:
            return fr21Tag;
        case Panel::fr22:
            return fr22Tag;
        case Panel::fr23:
            return fr23Tag;
        case Panel::frHTM0:
            return frHTMTag[0];
        case Panel::frHTM1:
            return frHTMTag[1];
        case Panel::frHTM2:
            return frHTMTag[2];
    }
    return fr03Tag;
}

// The numbers are those stackPanels switches on, so a panel added here needs its page handled
// there too.
int panelPage(Panel p) {
    switch (p) {
        case Panel::fr03:
        case Panel::fr02:
            return 0;
        case Panel::fr24:
        case Panel::fr21:
        case Panel::fr22:
        case Panel::fr23:
            return 2;
        default:
            return 3;
    }
}

std::optional<std::string> formResize(MainLayout& L, const ResizeInput& in) {
    // A minimized window leaves the whole layout as it was and yields no message.
    if (in.minimized) return std::nullopt;
    const double W = in.innerWidth, H = in.innerHeight;
    // 1
    setTop(L.stb, H - L.stb.height);
    setWidth(L.stb, W);
    // The top of the status bar is the lower limit for the heights computed from here on.
    const double S = L.stb.top;
    // 2, 3
    L.tab1.visible = in.showEditorControls;
    // With the editor shown, tab2 returns to the position kept in its tag. Otherwise it takes
    // tab1's place and the pages are parked far off to the left, where they are still sized.
    if (in.showEditorControls) {
        setLeft(L.tab2, conv::val(L.tab2Tag));
        for (auto& f : L.fr) setLeft(f, 120);
    } else {
        setLeft(L.tab2, L.tab1.left);
        for (auto& f : L.fr) setLeft(f, -20000);
    }
    // 4: both separator lines span the inner width.
    L.line0X2 = W;
    L.line1X2 = W;
    // 5, 6
    setWidth(L.tb1, W);
    setWidth(L.frMSG, W - L.frMSG.left);
    setWidth(L.lbTIT, L.frMSG.width);
    // 7, 8
    setHeight(L.tab1, S - L.tab1.top - 30);
    // The other pages copy this rectangle in step 12, so its size must be final before then.
    setHeight(L.fr[0], (L.tab1.height - kTabHeaderHeight) - L.tab1.left + 30);
    // 9, 10
    setTop(L.fr01, L.fr[0].height - L.fr01.height);
    setWidth(L.fr01, L.fr[0].width);
    setWidth(L.pbCOL, L.fr[0].width);
    // 11
    setLeft(L.grid1, 0);
    // The same two formulas for grid1 stand in stackPanels; a change here must be made there as
    // well.
    setTop(L.grid1, L.fr02.top + L.fr02.height + 60);
    setWidth(L.grid1, L.fr[0].width);
    setHeight(L.grid1, L.fr01.top - L.fr02.height - L.fr02.top - 30);
    // 12
    for (int i = 1; i <= 4; ++i)
        moveTo(L.fr[i], L.fr[0].left, L.fr[0].top, L.fr[0].width, L.fr[0].height);
    // 13 - 23: the browse page
    setLeft(L.btDIR, L.fr[1].width - L.btDIR.width - L.cmbDIR.left);
    setWidth(L.cmbDIR, L.btDIR.left - 2 * L.cmbDIR.left);
    setWidth(L.FileList1, L.fr[1].width - 2 * L.cmbDIR.left);
    setTop(L.ta1, L.fr[1].height - L.ta1.height - 9 * L.ta1.left);
    // The filter and the Open button share the row under the list; the auto-load box has the
    // row under them to itself: between the two, the button covered its caption.
    setHeight(L.FileList1,
              L.fr[1].height - L.FileList1.top - 2 * L.cmbFILTER.height - 30 - L.ta1.left);
    // The rows are chained downwards from the list's new bottom edge, so the list must have its
    // height by now.
    setTop(L.cmbFILTER, L.FileList1.bottom() + 30);
    setTop(L.btOPEN, L.FileList1.bottom() + 30);
    setTop(L.cbOPEN, L.cmbFILTER.bottom() + 30);
    setTop(L.ta1, L.cbOPEN.bottom() + 30);
    setWidth(L.cmbFILTER, L.ta1.width / 2);
    setLeft(L.cbOPEN, L.cmbFILTER.left);
    setWidth(L.cbOPEN, L.FileList1.width);
    setLeft(L.btOPEN, L.ta1.width / 2 + 30 + L.cmbFILTER.left);
    setWidth(L.btOPEN, L.ta1.left + L.ta1.width - L.btOPEN.left);
    setWidth(L.ta1, L.fr[1].width - 2 * L.ta1.left);
    // 24: the display options page
    setWidth(L.Tree1, L.fr[2].width - 2 * L.Tree1.left);
    for (TwRect* p : {&L.fr21, &L.fr22, &L.fr23, &L.fr24}) setWidth(*p, L.Tree1.width);
    setWidth(L.Tree1, L.fr24.width - 2 * L.Tree1.left);
    // Needs the page height from step 12 and sets the tops of the panels below fr24.
    fitSwitchTree(L);
    // 25, 26: the display rectangle
    setWidth(L.tab2, W - L.tab2.left - 60);
    setHeight(L.tab2, L.tab1.height);
    setLeft(L.pb1, L.tab2.left + 60);
    setTop(L.pb1, L.fr[0].top);
    setWidth(L.pb1, W - L.pb1.left - 120);
    // Leaves 60 between the canvas and the status bar.
    setHeight(L.pb1, S - L.fr[0].top - 60);
    // 27 - 32: the browser frame
    moveTo(L.frIE5, L.pb1.left, L.pb1.top, L.pb1.width, L.pb1.height - 30);
    // From here on the places count from the corner of frIE5, so its bar starts at 0 and sits on
    // its lower edge.
    setLeft(L.frIE5B, 0);
    setTop(L.frIE5B, L.frIE5.height - L.frIE5B.height);
    setWidth(L.frIE5B, L.frIE5.width);
    setWidth(L.ie5, L.frIE5.width - 2 * L.ie5.left);
    // The browser fills the space down to the bar, leaving its left margin free below it as well.
    setHeight(L.ie5, L.frIE5B.top - L.ie5.top - L.ie5.left);
    setWidth(L.prbIE5, L.frIE5B.width - L.prbIE5.left);
    setLeft(L.lbIE5, L.frIE5B.left);
    setTop(L.lbIE5, L.frIE5B.top + 90);
    setWidth(L.lbIE5, L.frIE5B.width);
    setHeight(L.lbIE5, L.frIE5B.height - 90);
    // Both browser views share one place, so either can be shown without a new layout.
    moveTo(L.ie5b, L.ie5.left, L.ie5.top, L.ie5.width, L.ie5.height);
    // 33
    moveTo(L.glxCtl1, L.pb1.left, L.pb1.top, L.pb1.width, L.pb1.height);
    // 34: pixel sizes go through 16-bit integers; an overflow loses only this message.
    std::optional<std::string> message;
    try {
        // The limit of 32767 twips is about 2184 pixels at 15 twips per pixel. Both sizes are
        // converted before the message is built, so an overflow in either leaves it unset while
        // the layout goes on.
        int16_t wt = conv::cint(L.glxCtl1.width), ht = conv::cint(L.glxCtl1.height);
        // Four pixels come off each direction: 12000 twips at 15 per pixel are reported as 796.
        long long w = conv::clng(static_cast<double>(wt) / in.twipsPerPixelX) - 4;
        long long h = conv::clng(static_cast<double>(ht) / in.twipsPerPixelY) - 4;
        message = "Display: " + conv::str(w) + " x " + conv::str(h) + " Pixel";
    } catch (const HabError&) {
    }
    // 36 - 38: the distance strip over the canvas's left edge
    setLeft(L.frDS, L.glxCtl1.left);
    setTop(L.frDS, L.glxCtl1.top);
    setHeight(L.frDS, L.glxCtl1.height);
    // The button goes to the foot of the strip with its left margin below it, and the slider then
    // stretches from its own top down to the button.
    setTop(L.btDS, L.frDS.height - L.btDS.height - L.btDS.left);
    setHeight(L.slD, L.btDS.top - L.slD.top);
    return message;
}

void fitDistanceButtons(MainLayout& L, double buttonWidth, double buttonHeight) {
    constexpr double kButtonDesign = 195, kStripDesign = 375, kSliderGap = 15;
    // Design sizes are lower limits, so a smaller request has no effect.
    const double w = std::max(buttonWidth, kButtonDesign);
    const double h = std::max(buttonHeight, kButtonDesign);
    for (TwRect* b : {&L.btDS2, &L.btDS}) {
        b->width = w;
        b->height = h;
    }
    // The strip grows only when the button and its two margins need more than 375: a width of 300
    // with a left of 45 gives 390.
    L.frDS.width = std::max(kStripDesign, w + 2 * L.btDS.left);
    L.slD.width = L.frDS.width;
    // Only the slider's top moves here; its height follows in the last step of formResize.
    L.slD.top = L.btDS2.top + h + kSliderGap;
}

void fitStatusBar(MainLayout& L, double barHeight) {
    constexpr double kBarDesign = 300;
    L.stb.height = std::max(barHeight, kBarDesign);
}

void stackPanels(MainLayout& L, int page) {
    switch (page) {
        case 0:
            // fr02 follows fr03 without a gap, and the grid takes up what a closed panel sets
            // free.
            setTop(L.fr02, L.fr03.top + L.fr03.height);
            setTop(L.grid1, L.fr02.top + L.fr02.height + 60);
            setHeight(L.grid1, L.fr01.top - L.fr02.height - L.fr02.top - 30);
            break;
        case 2:
            fitSwitchTree(L);
            break;
        case 3:
            // The second panel must be placed before the third, which hangs from its bottom edge.
            setTop(L.frHTM[1], L.frHTM[0].bottom() + 60);
            setTop(L.frHTM[2], L.frHTM[1].bottom() + 60);
            break;
        default:
            break;
    }
}

bool panelMouseDown(MainLayout& L, Panel p, double y) {
    // y counts from the panel's top. The strip that stays visible when closed is also the part
    // that reacts to a click, and false tells the caller nothing changed.
    if (y < 0 || y > kCollapsedHeight) return false;
    TwRect& r = L.panel(p);
    // The height itself is the open or closed state; there is no separate flag to keep in step.
    if (r.height <= kCollapsedHeight)
        setHeight(r, conv::val(L.panelTag(p)));
    else
        setHeight(r, kCollapsedHeight);
    // For fr24 this also replaces the height just taken from the tag with one computed from the
    // room now free.
    stackPanels(L, panelPage(p));
    return true;
}

}  // namespace shell
