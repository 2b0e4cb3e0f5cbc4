// The handlers of the menus, the two tab strips and the toolbar.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <QToolBar>
#include <QWidget>

#include "platform/folders.h"
#include "platform/frame.h"
#include "shell/menus.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"
#include "shell/registry.h"
#include "shell/web_addresses.h"

namespace shell::qt {

namespace {
// The maker's home page for the web page; a setting, so it can be pointed elsewhere.
std::string homePage() {
    // An empty result counts as not set and falls back to the address table.
    std::string v = reg::queryValueHKCU(reg::kSettingsKey, "HOME");
    return v.empty() ? webAddresses().homePage : v;
}
// A hook that no part has filled is skipped silently; calling an empty std::function would throw
// instead.
void call(const std::function<void()>& f) {
    if (f) f();
}
template <class F, class... A>
void call(const F& f, A... a) {
    // Arguments are passed by value and a hook's result is dropped, so a caller that needs the
    // answer has to test and call the hook itself, as flipEditorControls does.
    if (f) f(a...);
}
}  // namespace

// The one table through which the window reaches the other parts. It is created on first use, so a
// part can fill it in even during static initialization, and callers share it by reference.
Hooks& hooks() {
    static Hooks h;
    return h;
}

// Returns false when the id is unknown or its entry is empty, and true once the command has run.
bool runCommand(const std::string& id) {
    auto& c = hooks().commands;
    auto it = c.find(id);
    if (it == c.end() || !it->second) return false;
    it->second();
    return true;
}

void frmQV4::menuTriggered(const std::string& id) {
    // For "mnu1(5)" the bracket is at 4, so control is "mnu1" and stoi reads 5 and stops at the
    // closing bracket. "mnu10" has no bracket: the whole id becomes the control, the index is -1,
    // and it goes to runCommand instead of being taken for mnu1.
    auto open = id.find('(');
    std::string control = id.substr(0, open);
    int index = open == std::string::npos ? -1 : std::stoi(id.substr(open + 1));
    if (control == "mnu1")
        mnu1_Click(index);
    else if (control == "mnu3")
        mnu3_Click(index);
    else if (control == "mnu4")
        mnu4_Click(index);
    else
        runCommand(id);
}

void frmQV4::mnu1_Click(int index) {
    // Pending events, such as repainting where the menu was, are handled before the command
    // starts. Other handlers can therefore run inside this call.
    QCoreApplication::processEvents();
    // These three items run with the display in mode 1. The tab is switched and the view refreshed
    // first, so the command finds it current.
    if ((index == 5 || index == 6 || index == 7) && displayMode() != 1) {
        selectDisplayTab(1);
        call(hooks().Refresh);
    }
    switch (index) {
        case 6:
            SaveImage();
            break;
        case 15:
            // Goes through closeEvent, just as when the user closes the window.
            close();
            break;
        default:
            runCommand("mnu1(" + std::to_string(index) + ")");
            break;
    }
}

void frmQV4::mnu3_Click(int index) {
    // Items 0 to 4 stand for styles 1 to 5, so item 2 applies style 3. Item 5 and those above 6 go
    // to the command table.
    if (index >= 0 && index <= 4)
        call(hooks().applyDisplayStyle, index + 1);
    else if (index == 6)
        call(hooks().clinoGraphic);
    else
        runCommand("mnu3(" + std::to_string(index) + ")");
}

void frmQV4::mnu4_Click(int index) {
    if (index == 0)
        SaveMovie(0);
    else
        runCommand("mnu4(" + std::to_string(index) + ")");
}

void frmQV4::selectSideTab(int position) {
    // setCurrentIndex emits nothing when the index is unchanged, so the handler is called directly
    // in that case. Either way a click runs it once.
    if (tab1_->currentIndex() == position - 1)
        tab1_Click();
    else
        tab1_->setCurrentIndex(position - 1);
}

void frmQV4::selectDisplayTab(int position) {
    // Handled as in selectSideTab: choosing the current tab again still runs the handler and sets
    // the view up anew.
    if (tab2_->currentIndex() == position - 1)
        tab2_Click();
    else
        tab2_->setCurrentIndex(position - 1);
}

void frmQV4::tab1_Click() {
    // Exceptions must not escape into Qt's event loop from a slot, so they end here in the log.
    try {
        // Tab indexes 0 to 4 become pages 1 to 5. A current tab is required, because the page
        // number less one indexes fr_ and the title table below.
        sidePage_ = static_cast<int16_t>(tab1_->currentIndex() + 1);
        platform::shellState().sidePage = sidePage_;
        QWidget* frDS = control("frDS");
        if (frDS) frDS->setVisible(false);
        for (QFrame* f : fr_) f->setVisible(false);
        fr_[sidePage_ - 1]->setVisible(true);
        lbTIT_->setText(QString::fromStdString(sideTabs()[sidePage_ - 1].title));
        switch (sidePage_) {
            case 1:
                // The frame returns only if its tag holds text and the display is in mode 1.
                if (frDS && !frDS->property("tag").toString().isEmpty() && displayMode() == 1)
                    frDS->setVisible(true);
                break;
            case 2:
                call(hooks().fillFolderList);
                break;
            case 3:
                call(hooks().applyLightColors);
                call(hooks().drawLightPosition);
                break;
            case 5:
                call(hooks().drawStereoNet);
                break;
            default:
                break;
        }
        const bool onPage1 = sidePage_ == 1;
        if (QAction* a = menuAction("mnu2(15)")) a->setEnabled(onPage1);
        if (QAction* a = menuAction("mnu2(16)")) a->setEnabled(onPage1);
        // Page 4 goes with the applet preview, the other pages with mode 1. Leaving page 4 for
        // page 2 while in mode 3 thus selects display tab 1. tab2_Click selects no side tab in
        // turn, so the two handlers do not chase each other.
        if (sidePage_ == 4) {
            if (displayMode() != 3) selectDisplayTab(2);
        } else if (displayMode() != 1) {
            selectDisplayTab(1);
        }
    } catch (const std::exception& e) {
        platform::writeLog(std::string("Error in tab1_Click: ") + e.what());
    }
}

void frmQV4::tab2_Click() {
    const int pos = tab2_->currentIndex() + 1;
    // Tab position and display mode are different numbers: the title below is looked up by
    // position, everything else here goes by mode.
    const int mode = displayModeOf(pos);
    platform::shellState().displayMode = static_cast<int16_t>(mode);
    QWidget* canvas = control("glxCtl1");
    QWidget* frIE5 = control("frIE5");
    QWidget* frIE5B = control("frIE5B");
    QWidget* lbIE5 = control("lbIE5");
    QWidget* ie5 = control("ie5");
    QWidget* ie5b = control("ie5b");
    QWidget* frDS = control("frDS");
    for (QWidget* w : {canvas, frIE5, ie5b, frDS})
        if (w) w->setVisible(false);
    // Lets the hiding take effect on screen before the new view is built.
    QCoreApplication::processEvents();
    if (mode == 1) {
        if (canvas) canvas->setVisible(true);
        if (frDS && !frDS->property("tag").toString().isEmpty()) frDS->setVisible(true);
    } else if (mode == 3) {
        if (frIE5B) frIE5B->setVisible(false);
        if (lbIE5) lbIE5->setVisible(true);
        if (ie5) ie5->setVisible(true);
        // Shown after its children are set, so the frame appears with the right contents.
        if (frIE5) frIE5->setVisible(true);
        writeAppletPreview();
    } else if (mode == 4) {
        if (ie5b) ie5b->setVisible(true);
        if (lbIE5) lbIE5->setVisible(false);
        if (frIE5) frIE5->setVisible(true);
        if (frIE5B) frIE5B->setVisible(true);
        // An empty or missing tag means no page has been loaded, so the home page is fetched. Once
        // the tag is set, returning to this tab keeps the page as it is.
        if (ie5b && ie5b->property("tag").toString().isEmpty())
            call(hooks().remoteShowUrl, homePage());
    }
    lbTIT_->setText(QString::fromStdString(displayTabs()[pos - 1].title));
    for (const ToolButtonInfo& b : toolButtons())
        if (b.onlyInMainDisplay) toolAction(b.number)->setEnabled(mode == 1);
}

void frmQV4::writeAppletPreview() {
    // The options are collected before the page is written, so the preview reflects the current
    // entries.
    call(hooks().getAppletOptions);
    call(hooks().writeAppletPage, platform::folders().previewPageFile, int16_t(0));
}

void frmQV4::showHistory(const std::vector<std::string>& captions) {
    // In the open menu each entry is chosen by its number ("1. Garnet.hbr" by 1), the tenth by
    // its nought; an '&' in a file name is shown as it is.
    std::string taken;
    // Item 11 shares the menu, so its access key is entered as taken before the captions are
    // marked.
    if (QAction* clear = menuAction("mnu5(11)")) taken += accessKey(clear->text().toStdString());
    for (int i = 0; i <= 9; ++i) {
        QAction* a = menuAction("mnu5(" + std::to_string(i) + ")");
        if (!a) continue;
        // With three captions, items 0 to 2 show and 3 to 9 are blanked and hidden; captions
        // beyond the tenth are ignored.
        bool used = i < static_cast<int>(captions.size());
        a->setText(used ? QString::fromStdString(markAccessKey(captions[i], taken)) : QString());
        a->setVisible(used);
    }
}

void frmQV4::flipEditorControls() {
    showEditorControls_ = !showEditorControls_;
    // The flag is flipped first so that the resize works with the new state; the zoom follows it
    // because the display area may have changed size.
    Form_Resize();
    if (hooks().orthoProjection && hooks().orthoProjection()) call(hooks().zoomOrtho);
}

void frmQV4::showStereoMode() {
    call(hooks().showStereoMode);
}

void frmQV4::tb1_ButtonClick(int button) {
    // Buttons count from 1 and the number is not checked, so callers must pass one that is in the
    // table.
    const ToolButtonInfo& info = toolButtons()[button - 1];
    std::string tip = info.tooltip;
    platform::showStatusText(tip);
    // The slider appears with the first animation button pressed; nothing in this handler hides it
    // again.
    if (button >= 10 && button <= 12) slANI_->setVisible(true);
    switch (button) {
        case 1:
            mnu1_Click(0);
            break;
        case 2:
            mnu1_Click(1);
            break;
        case 3:
            mnu1_Click(2);
            break;
        case 5:
            // Going through the menu handler also brings its switch to display mode 1, here for
            // item 5 and in the next case for item 7.
            mnu1_Click(5);
            break;
        case 6:
            mnu1_Click(7);
            break;
        case 8:
            // Ends a cell edit in progress before the editor is applied, so the value being typed
            // is not left out.
            doneEditCell();
            call(hooks().applyEditor, int16_t(0));
            break;
        case 10:
            call(hooks().animate, int16_t(1));
            break;
        case 11:
            call(hooks().animate, int16_t(0));
            break;
        case 12:
            call(hooks().animate, int16_t(2));
            break;
        case 14:
            call(hooks().resetView);
            break;
        case 15:
            flipEditorControls();
            break;
        case 16:
            toggleProjection();
            break;
        case 17:
            call(hooks().toggleStereo, int16_t(1));
            showStereoMode();
            break;
        case 19:
            // Switch numbers do not follow button numbers: button 21, for example, flips switch
            // 13.
            call(hooks().flipSwitch, 1);
            break;
        case 20:
            call(hooks().flipSwitch, 2);
            break;
        case 21:
            call(hooks().flipSwitch, 13);
            break;
        case 22:
            call(hooks().flipSwitch, 6);
            break;
        case 23:
            call(hooks().flipSwitch, 5);
            break;
        default:
            break;
    }
    // A button may have changed the view, so the stereo net is drawn again while its page is
    // showing.
    if (sidePage_ == 5) call(hooks().drawStereoNet);
}

void frmQV4::tb1_MouseUp(int x) {
    std::vector<ButtonSpan> spans;
    for (QAction* a : toolActions_) {
        QWidget* w = tb1_->widgetForAction(a);
        // An action without a widget gets an empty span instead of being skipped, so that
        // positions in the list still match button numbers.
        spans.push_back(w ? ButtonSpan{w->x(), w->width()} : ButtonSpan{0, 0});
    }
    // Also for a disabled button: the right click is the toolbar's, not the button's.
    switch (toolbarHit(spans, x)) {
        case 10:
            // The arguments 1, 0 and 2 for buttons 10 to 12 are the same ones the left click
            // passes to animate.
            call(hooks().rotate90, int16_t(1));
            break;
        case 11:
            call(hooks().rotate90, int16_t(0));
            break;
        case 12:
            call(hooks().rotate90, int16_t(2));
            break;
        case 14:
            call(hooks().clinoGraphic);
            break;
        case 17:
            // The left click on this button passes 1; the right click passes -1.
            call(hooks().toggleStereo, int16_t(-1));
            showStereoMode();
            break;
        case 19:
            call(hooks().showTwinDialog);
            break;
        default:
            break;
    }
}

}  // namespace shell::qt
