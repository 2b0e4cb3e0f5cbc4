/*
 * Runs the main window: start, status line, layout, keys, settings and closing. The constructor
 * builds menus and containers; Form_Load then connects the other parts, reads the settings through
 * their hooks and only afterwards lets the layout run. showRestored needs the settings read there,
 * so it comes later. Work that belongs to other parts goes through hooks(), where an entry is
 * tested before it is called. Layout is computed in twips in L_ and put on the widgets by
 * applyGeometry. Keys and panel clicks arrive through an event filter on the whole application,
 * and closeEvent writes the settings back.
 */
#include "shell/qt/main_window.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <algorithm>
#include <cctype>

#include "exports/applet_options.h"
#include "platform/conv.h"
#include "platform/folders.h"
#include "platform/qt/qt_services.h"
#include "platform/services.h"
#include "shell/filetype.h"
#include "shell/menus.h"
#include "shell/qt/hooks.h"
#include "shell/qt/wheel_hook.h"

namespace shell::qt {

namespace {
// The window that mainWindow() returns: set first thing in the constructor and cleared in the
// destructor, so it is null before and after the window's life.
frmQV4* g_main = nullptr;
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

std::string lowerCase(std::string s) {
    // The parameter is unsigned char because tolower is undefined for negative values, which bytes
    // above 127 would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
}  // namespace

frmQV4* mainWindow() {
    return g_main;
}

frmQV4::frmQV4(QWidget* parent) : QMainWindow(parent) {
    g_main = this;
    setObjectName("frmQV4");
    // The services are installed before platform::desktop() is asked for the twips per pixel
    // below.
    platform::qt::installQtServices();
    platform::installMainFrame(this);
    // Both factors are kept at 1 or more because showRestored divides by them.
    tppX_ = std::max(1, platform::desktop().twipsPerPixelX());
    tppY_ = std::max(1, platform::desktop().twipsPerPixelY());
    buildMenus();
    buildClient();
    // Installed on the application, so eventFilter sees the events of the controls as well, not
    // just those of the window.
    qApp->installEventFilter(this);
}

frmQV4::~frmQV4() {
    // The filter goes first, so no event reaches eventFilter while the window is being taken down;
    // then the other parts are cut off from it.
    qApp->removeEventFilter(this);
    disconnectSubsystems();
    platform::installMainFrame(nullptr);
    if (g_main == this) g_main = nullptr;
}

void frmQV4::Form_Load() {
    showEditorControls_ = true;
    sidePage_ = 1;
    platform::shellState().sidePage = 1;
    platform::shellState().displayMode = 1;
    setWindowTitle("Habitor - Crystal Morphology");
    const platform::Folders& f = platform::folders();
    platform::writeLog("DIR_EXE = " + f.DIR_EXE);
    platform::writeLog("DIR_LIB = " + f.DIR_LIB);
    platform::createUserFolders();
    // Fills the hooks, so it has to come before the data folder and ReadRegistry, which hand their
    // values over through them.
    connectSubsystems(this);
    // DIR_HKL is only the starting value: ReadRegistry replaces it when the stored data folder
    // still exists.
    if (hooks().setDataFolder) hooks().setDataFolder(f.DIR_HKL);
    ReadRegistry();
    // Until this is set Form_Resize returns at once, so resize events during the build do no
    // layout; the call below makes the first one.
    loaded_ = true;
    Form_Resize();
    initOptionTree();
    tab2_Click();
    tab1_Click();
    initCursors();
    // The Applets menu belongs to builds whose program file name holds a "2".
    QString exeName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (QAction* a = menuAction("mnu70")) a->setVisible(exeName.contains('2'));
    // Paired with WheelHook(0, this) in closeEvent.
    WheelHook(1, this);
}

void frmQV4::initCursors() {
    // Clickable pictures and swatches show the hand.
    for (const char* n :
         {"pbLIGHT", "pbCOL", "imgHTM", "btDS", "btDS2", "lbHTM(0)", "lbHTM(1)", "lbHTM(2)",
          "lbHTM(3)", "btLIGHTCOL(0)", "btLIGHTCOL(1)", "btLIGHTCOL(2)"})
        if (QWidget* c = control(n)) c->setCursor(Qt::PointingHandCursor);
}

void frmQV4::showRestored() {
    // The stored placement is the normal one in every state: a window that opens maximized or
    // minimized is given it first, so that restoring it returns to the size the user had.
    const auto& p = settings_.placement;
    // The placement holds left, top, width and height in twips. At 15 twips per pixel a stored
    // left of 3000 becomes 200 pixels; a negative left or top is raised to 0.
    move(std::max(0, conv::clng(p[0] / tppX_)), std::max(0, conv::clng(p[1] / tppY_)));
    resize(conv::clng(p[2] / tppX_), conv::clng(p[3] / tppY_));
    // The codes are those SaveRegistry writes: 1 minimized, 2 maximized, 0 otherwise.
    switch (settings_.windowState) {
        case 1:
            showMinimized();
            break;
        case 2:
            showMaximized();
            break;
        default:
            show();
    }
}

// ---- status line -------------------------------------------------------------------------

void frmQV4::Msg(const std::string& text, const std::string& tooltip) {
    setPanelText(1, text);
    // The tooltip belongs to the first panel. An empty one leaves the previous tooltip in place
    // instead of clearing it.
    if (!tooltip.empty()) panels_[0]->setToolTip(q(tooltip));
    // Shown at once: long runs report progress without processing events.
    stb_->repaint();
}

void frmQV4::setPanelText(int panel, const std::string& text) {
    // Panels are numbered from 1, and a number outside the range is ignored; panelText answers it
    // with an empty string.
    if (panel >= 1 && panel <= static_cast<int>(panels_.size()))
        panels_[panel - 1]->setText(q(text));
}

void frmQV4::showFaceCount(int count) {
    MainFrame::showFaceCount(count);
    // An applet preview in front is written again for the crystal of now (Open, New,
    // Recalculate, a BFDH prediction), once the command is through, instead of showing the
    // previous one until the tab is clicked.
    if (!previewDue_ && platform::shellState().displayMode == 3) {
        // One flag joins several calls into one write: a command that reports its face count three
        // times before the event loop runs again still writes the preview once.
        previewDue_ = true;
        QTimer::singleShot(0, this, [this] {
            previewDue_ = false;
            // Asked again because the user may have left the preview before the timer fired.
            if (platform::shellState().displayMode == 3) writeAppletPreview();
        });
    }
}

std::string frmQV4::panelText(int panel) const {
    if (panel >= 1 && panel <= static_cast<int>(panels_.size()))
        return panels_[panel - 1]->text().toStdString();
    return {};
}

void frmQV4::setMessageArea(const std::string& text) {
    // The message area is an item of the menu bar: an '&' in a message is shown, never taken
    // for an access key.
    mnuMSG_->setText(q(text).replace('&', "&&"));
}
std::string frmQV4::messageArea() const {
    // Undoes the doubling of setMessageArea: "A & B" is held as "A && B" and comes back as "A &
    // B".
    return mnuMSG_->text().replace("&&", "&").toStdString();
}

// ---- public methods that forward ---------------------------------------------------------

void frmQV4::EnableEditor(bool enable) {
    // Switches the side and display tabs, tool buttons 1 to 6 and the listed menus together, then
    // lets the editor do the same with its own controls. Ids that have no action are passed over.
    tab1_->setEnabled(enable);
    tab2_->setEnabled(enable);
    for (int b = 1; b <= 6; ++b)
        if (QAction* a = toolAction(b)) a->setEnabled(enable);
    for (const char* m : {"mnu10", "mnu20", "mnu30", "mnu40", "mnu50", "mnu60", "mnu70"})
        if (QAction* a = menuAction(m)) a->setEnabled(enable);
    if (hooks().enableEditorControls) hooks().enableEditorControls(enable);
}

void frmQV4::ie5_remoteLoad(const std::string& path, bool force) {
    if (hooks().ie5_remoteLoad) hooks().ie5_remoteLoad(path, force);
}
void frmQV4::ShowHelp(int topic) {
    if (hooks().ShowHelp) hooks().ShowHelp(topic);
}
long frmQV4::getNewColor(long color) {
    auto c = platform::dialogs().chooseColor(color);
    // When the dialog returns no colour the old one comes back, so a caller can assign the result
    // without a test.
    return c ? *c : color;
}
void frmQV4::initOptionTree() {
    if (hooks().initOptionTree) hooks().initOptionTree();
}
void frmQV4::Display2() {
    if (hooks().Display2) hooks().Display2();
}
void frmQV4::initOptionColors() {
    if (hooks().initOptionColors) hooks().initOptionColors();
}
void frmQV4::doneEditCell() {
    if (hooks().doneEditCell) hooks().doneEditCell();
}
void frmQV4::SaveMovie(int16_t type) {
    if (hooks().SaveMovie) hooks().SaveMovie(type);
}
void frmQV4::SaveImage(const std::string& file, int quality, int width, bool resize) {
    if (hooks().SaveImage) hooks().SaveImage(file, quality, width, resize);
}
void frmQV4::SaveOpenGLimage(const std::string& file) {
    if (hooks().SaveOpenGLimage) hooks().SaveOpenGLimage(file);
}
void frmQV4::OpenFile0(const std::string& path, int source) {
    if (hooks().OpenFile0) hooks().OpenFile0(path, source);
}
void frmQV4::remoteShowUrl(const std::string& url) {
    if (hooks().remoteShowUrl) hooks().remoteShowUrl(url);
}
void frmQV4::toggleProjection() {
    if (hooks().toggleProjection) hooks().toggleProjection();
}
void frmQV4::hideTwinDialog() {
    if (hooks().hideTwinDialog) hooks().hideTwinDialog();
}
std::array<float, 6> frmQV4::getUnitCell() {
    if (hooks().getUnitCell) return hooks().getUnitCell();
    // Without an editor the answer is a cube of edge 1 with right angles, which keeps calculations
    // on the cell well defined.
    return {1, 1, 1, 90, 90, 90};
}
void frmQV4::BFDH2Editor() {
    if (hooks().BFDH2Editor) hooks().BFDH2Editor();
}
void frmQV4::AddHKL(int16_t h, int16_t k, int16_t l, float d, int16_t clearAfter) {
    if (hooks().AddHKL) hooks().AddHKL(h, k, l, d, clearAfter);
}
void frmQV4::RemoveHKL(int16_t h, int16_t k, int16_t l, float d) {
    if (hooks().RemoveHKL) hooks().RemoveHKL(h, k, l, d);
}
void frmQV4::HookAction(int16_t direction) {
    // A minimized window does not zoom. An exception thrown by the zoom ends here and does not
    // reach the caller.
    if (isMinimized()) return;
    try {
        if (hooks().zoomInOut) hooks().zoomInOut(direction);
    } catch (...) {
    }
}

// ---- settings ----------------------------------------------------------------------------

void frmQV4::ReadRegistry() {
    settings_ = readStoredSettings();
    // An empty path means that no settings have been stored yet. setDefaults stores a full set
    // that includes the path, and reading again brings settings_ to the same state as on a later
    // start.
    if (settings_.path.empty()) {
        setDefaults();
        settings_ = readStoredSettings();
    }
    if (platform::folderExists(settings_.dataFolder) && hooks().setDataFolder)
        hooks().setDataFolder(settings_.dataFolder);
    if (hooks().setSceneColors) hooks().setSceneColors(settings_.sceneColors);
    if (hooks().setLightColors) hooks().setLightColors(settings_.lights);
    // The list keys entries by path regardless of case: a second entry of one file is dropped.
    std::vector<std::string> history, seen;
    for (const std::string& e : settings_.history) {
        // Entries whose file is gone are dropped too. The first spelling wins and the order stays:
        // "a.hbr", "b.hbr", "A.HBR" gives "a.hbr", "b.hbr" when the files are found.
        if (!platform::fileExists(e) ||
            std::find(seen.begin(), seen.end(), lowerCase(e)) != seen.end())
            continue;
        seen.push_back(lowerCase(e));
        history.push_back(e);
    }
    // The cleaned list is kept here as well, because SaveRegistry starts from settings_ and uses
    // this list when no part provides its own.
    settings_.history = history;
    if (hooks().setHistoryList) hooks().setHistoryList(history);
    exports::AppletOptions& a = exports::appletOptions();
    a.width = int32Value(settings_.appletWidthText, 450);
    a.height = int32Value(settings_.appletHeightText, 350);
    a.useBgImage = settings_.appletUseBgImage != 0;
    a.animate = settings_.appletAnimate != 0;
    for (int i = 0; i < 4; ++i) a.colors[i] = settings_.appletColors[i];
    // The stored image is taken only while its file is still in DIR_HTML; otherwise the option
    // keeps the value it had.
    if (!settings_.appletBgImage.empty() &&
        platform::fileExists(platform::folders().DIR_HTML + settings_.appletBgImage))
        a.bgImage = settings_.appletBgImage;
    // Comes after the last option is set, since the panel shows what the options hold at this
    // moment.
    if (hooks().fillAppletPanel) hooks().fillAppletPanel();
    registerFileType(platform::folders().DIR_USR, platform::folders().DIR_EXE);
}

// Sets the applet options, changes some of the scene colours and stores the whole as the first
// settings. It uses the hooks for the current colours, so the parts must be connected by then.
void frmQV4::setDefaults() {
    exports::AppletOptions& a = exports::appletOptions();
    a.width = 450;
    a.height = 350;
    a.colors[0] = 0xFFFFFF;
    a.colors[3] = 0xFFFF00;
    a.bgImage = "bgimg.jpg";
    StoredSettings s;
    s.appletWidthText = "450";
    s.appletHeightText = "350";
    s.appletColors = {0xFFFFFF, 0, 0, 0xFFFF00};
    s.appletBgImage = "bgimg.jpg";
    std::array<int32_t, 21> colours{};
    // Starts from the colours now in use, so the entries not set below keep their values; without
    // the hook they stay 0.
    if (hooks().sceneColors) colours = hooks().sceneColors();
    // A colour is packed as red + green * 256 + blue * 65536. This one has red 0, green 155 and
    // blue 155; the two at 5 and 6 are 255 + 255 * 256 = 65535, yellow.
    colours[1] = 0 + 155 * 256 + 155 * 65536;
    colours[2] = 255 + 0 + 255 * 65536;
    colours[3] = 1 + 1 * 256 + 1 * 65536;
    colours[4] = 0xFFFFFF;
    colours[5] = colours[6] = 255 + 255 * 256;
    if (hooks().setSceneColors) hooks().setSceneColors(colours);
    s.sceneColors = colours;
    if (hooks().lightColors) s.lights = hooks().lightColors();
    s.history = {platform::folders().DIR_HKL + "SampleSetA/alaun2.hbr"};
    s.dataFolder = platform::folders().DIR_HKL;
    s.path = platform::folders().DIR_EXE +
             QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
    s.windowState = 0;
    // No window has been measured at this point, so the record does not claim to hold a placement.
    s.placementStored = false;
    writeStoredSettings(s);
    reportSettingsNotWritten();
}

void frmQV4::SaveRegistry() {
    // Starts from the settings read earlier, so a value whose hook is empty is written back as it
    // was rather than lost.
    StoredSettings s = settings_;
    s.placementStored = false;
    // Only a window in its normal state has a size worth restoring. In the other states the
    // placement read at the start stays in the record and placementStored stays false.
    if (!isMinimized() && !isMaximized() && !isFullScreen()) {
        // Pixels are turned into twips, the reverse of showRestored: 800 pixels at 15 twips each
        // are stored as 12000.
        s.placement = {static_cast<float>(pos().x() * tppX_), static_cast<float>(pos().y() * tppY_),
                       static_cast<float>(width() * tppX_), static_cast<float>(height() * tppY_)};
        s.placementStored = !isMinimized() && !isMaximized();
    }
    // Minimized is tested first, so it wins when both states are set; a full screen window that is
    // neither is stored as 0.
    s.windowState = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    s.path = platform::folders().DIR_EXE +
             QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
    if (hooks().dataFolder) s.dataFolder = hooks().dataFolder();
    if (hooks().sceneColors) s.sceneColors = hooks().sceneColors();
    if (hooks().lightColors) s.lights = hooks().lightColors();
    if (hooks().historyList) s.history = hooks().historyList();
    const exports::AppletOptions& a = exports::appletOptions();
    s.appletWidthText = conv::str(static_cast<long long>(a.width));
    s.appletHeightText = conv::str(static_cast<long long>(a.height));
    s.appletUseBgImage = a.useBgImage ? 1 : 0;
    s.appletAnimate = a.animate ? 1 : 0;
    for (int i = 0; i < 4; ++i) s.appletColors[i] = a.colors[i];
    s.appletBgImage = a.bgImage;
    writeStoredSettings(s);
    reportSettingsNotWritten(property("terminating").toBool());
    // Keeps the copy in memory equal to the record just handed over for writing.
    settings_ = s;
}

// ---- life cycle --------------------------------------------------------------------------

void frmQV4::closeEvent(QCloseEvent* e) {
    // An edited crystal is offered for saving first (not when the system ends the program);
    // a save that fails or is cancelled keeps the window open. After that each step that
    // fails is passed over.
    if (!property("terminating").toBool() && hooks().confirmClose && !hooks().confirmClose()) {
        // Leaves before anything is undone: the wheel hook, the temporary files and the settings
        // are still as they were, and the window simply goes on.
        e->ignore();
        return;
    }
    WheelHook(0, this);
    try {
        // Runs while the window and the hooks still exist, because it reads the position, the
        // colours and the history from them.
        SaveRegistry();
    } catch (...) {
    }
    const platform::Folders& f = platform::folders();
    platform::deleteFile(f.previewPageFile);
    platform::deleteFile(f.decryptTempFile);
    platform::deleteFile(f.spareTempFile);
    platform::removeOwnScratchFolder();
    try {
        if (hooks().unloadTwinDialog) hooks().unloadTwinDialog();
    } catch (...) {
    }
    e->accept();
    // Other top level windows are closed as well, so none is left open when the event loop ends.
    qApp->closeAllWindows();
    qApp->quit();
}

void frmQV4::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    Form_Resize();
}

void frmQV4::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // A change of state can come without a resize event of its own, so it starts the layout too.
    if (e->type() == QEvent::WindowStateChange) Form_Resize();
}

void frmQV4::Form_Resize() {
    if (!loaded_) return;
    // A window manager reports a maximize as a state change first and the new size after it;
    // that size arrives while the layout processes events. It must not be lost, or the layout
    // keeps the size of the state before: the run is repeated with the newest size.
    if (inResize_) {
        // Reached when layOut processes events and a resize arrives inside it. Only the wish is
        // noted; the outer call runs the layout again, so two runs never overlap.
        resizeAgain_ = true;
        return;
    }
    inResize_ = true;
    // Bounded, so a size that keeps changing cannot hold the program in here.
    for (int run = 0; run < 8; ++run) {
        // Cleared before the run, so that only a resize arriving during this run asks for another.
        // If a maximize delivers its size in run 0, run 1 lays out with it and the loop ends there
        // when nothing more comes.
        resizeAgain_ = false;
        layOut();
        if (!resizeAgain_) break;
    }
    inResize_ = false;
}

// One layout run: gathers the sizes in twips, lets formResize compute L_ and applies the result.
// Call it through Form_Resize, which guards against the nested calls that processEvents can cause.
void frmQV4::layOut() {
    ResizeInput in;
    in.innerWidth = client_->width() * tppX_;
    in.innerHeight = client_->height() * tppY_;
    in.minimized = isMinimized();
    in.showEditorControls = showEditorControls_;
    in.twipsPerPixelX = tppX_;
    in.twipsPerPixelY = tppY_;
    if (QWidget* b = control("btDS"), *b2 = control("btDS2"); b && b2) {
        // Takes the larger width and the larger height of the two buttons: 60 by 20 and 48 by 24
        // pixels ask for 60 by 24, so either text fits.
        const QSize need = b->sizeHint().expandedTo(b2->sizeHint());
        fitDistanceButtons(L_, need.width() * tppX_, need.height() * tppY_);
    }
    // The button and status bar sizes go into L_ before formResize, which works on the same L_.
    fitStatusBar(L_, stb_->sizeHint().height() * tppY_);
    auto message = formResize(L_, in);
    // For a minimized window the computed layout is not applied, and no message is shown.
    if (!in.minimized) {
        applyGeometry();
        if (message) {
            std::string m = *message;
            platform::showStatusText(m);
        }
        if (hooks().orthoProjection && hooks().orthoProjection() && hooks().zoomOrtho)
            hooks().zoomOrtho();
        // Lets the new geometry be painted at once; a resize still waiting is delivered here and
        // comes back into Form_Resize.
        QCoreApplication::processEvents();
    }
}

// ---- keys --------------------------------------------------------------------------------

namespace {

// A control the user types text into.
bool takesText(QWidget* f) {
    if (qobject_cast<QLineEdit*>(f) || qobject_cast<QTextEdit*>(f) ||
        qobject_cast<QPlainTextEdit*>(f) || qobject_cast<QAbstractSpinBox*>(f))
        return true;
    auto* combo = qobject_cast<QComboBox*>(f);
    // A combo box counts as a text field only while it can be edited; a plain list falls through
    // to the property test below.
    if (combo && combo->isEditable()) return true;
    // A control that takes every key itself (a web page may hold a form) marks itself so.
    for (QWidget* p = f; p; p = p->parentWidget())
        if (p->property("keepsItsKeys").toBool()) return true;
    return false;
}

// Alt with a letter is a menu's access key (Alt+F opens File) and never text; one that no
// menu item takes is dropped before a field types its letter.
bool altLetter(const QKeyEvent* k) {
    const auto mods = k->modifiers();
    // Ctrl together with Alt is left out because AltGr arrives that way on some systems and does
    // type characters. The text test leaves out keys such as Alt+Left, which carry no text, and
    // Alt+Enter, whose text is not printable.
    return (mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier)) &&
           !k->text().isEmpty() && k->text().at(0).isPrint();
}

}  // namespace

bool frmQV4::textInputHasFocus() const {
    QWidget* f = QApplication::focusWidget();
    return f && takesText(f);
}

// Handles a key press before the focused control gets it. Setting *swallow makes eventFilter stop
// the key; otherwise the control receives it afterwards as usual.
void frmQV4::formKeyDown(QKeyEvent* e, bool* swallow) {
    auto& st = platform::shellState();
    const int key = e->key();
    // Other modifier bits, such as the one for the keypad, are masked out, so the comparison with
    // Ctrl below is exact: Ctrl+C matches, Ctrl+Shift+C does not.
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                        Qt::MetaModifier);
    // These flags follow the modifier keys for other code that reads the shell state; formKeyUp
    // clears them.
    if (key == Qt::Key_Shift) st.keyShift = 1;
    if (key == Qt::Key_Control) st.keyCtrl = 1;
    if (key == Qt::Key_Alt) st.keyAlt = 1;
    // A text field (the title, a cell field, a table cell being edited) keeps its own Delete
    // and clipboard keys; elsewhere on the page they act on the faces.
    const bool fieldKeys = textInputHasFocus();
    if (key == Qt::Key_Delete && sidePage_ == 1 && !fieldKeys) {
        QWidget* tfGRID = control("tfGRID");
        // While tfGRID is visible Delete removes no faces, even if the focus is elsewhere.
        if (!(tfGRID && tfGRID->isVisible()) && hooks().deleteSelectedFaces)
            hooks().deleteSelectedFaces();
    }
    if (mods == Qt::ControlModifier && sidePage_ == 1) {
        if (key == Qt::Key_C && !fieldKeys) {
            *swallow = true;
            // The key is taken even when nothing could be copied; the empty message then clears
            // the status line.
            bool ok = hooks().copyFacesToClipboard && hooks().copyFacesToClipboard();
            Msg(ok ? "Selected faces copied to clipboard" : "");
        } else if (key == Qt::Key_V && !fieldKeys) {
            *swallow = true;
            bool ok = hooks().pasteFacesFromClipboard && hooks().pasteFacesFromClipboard();
            Msg(ok ? "Faces pasted from clipboard" : "Nothing pasted");
        } else if (key == Qt::Key_S) {
            *swallow = true;
            // Unlike copy and paste, Ctrl+S has no test for a text field, so it also works while
            // the user is typing on this page.
            runCommand("mnu1(2)");
        }
    }
    if (key == Qt::Key_F5 && sidePage_ == 2 && hooks().refreshFileList) hooks().refreshFileList();
}

void frmQV4::formKeyUp(QKeyEvent* e) {
    auto& st = platform::shellState();
    const int key = e->key();
    // Typing into any text field must not toggle the view.
    bool typing = (hooks().editorTextFocus && hooks().editorTextFocus()) || textInputHasFocus();
    if (key == Qt::Key_F && !typing && hooks().toggleFog) hooks().toggleFog();
    if (key == Qt::Key_S && !typing && hooks().toggleStereo) hooks().toggleStereo(1);
    if (key == Qt::Key_Shift) st.keyShift = 0;
    if (key == Qt::Key_Control) st.keyCtrl = 0;
    if (key == Qt::Key_Alt) st.keyAlt = 0;
}

// Sees events of the whole application before their targets do. Returning true consumes the event;
// whatever is not handled goes on to QMainWindow.
bool frmQV4::eventFilter(QObject* watched, QEvent* e) {
    const auto type = e->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* k = static_cast<QKeyEvent*>(e);
        // Drops the press before the field can insert the letter. This holds for text controls in
        // other windows too, since the test does not ask which window w is in.
        if (type == QEvent::KeyPress && w && altLetter(k) && takesText(w)) return true;
        // A key travels from the focus widget up to its parents; the window looks at it once,
        // before the control does (the window itself gets it when nothing has the focus).
        QWidget* focus = QApplication::focusWidget();
        // Qt offers an unhandled key to one parent after another, and each step passes through
        // here. Only the step at the focus widget counts, so a single Delete acts once however
        // deep the field is nested.
        bool first = w && w->window() == this && w == (focus ? focus : static_cast<QWidget*>(this));
        // Automatic repeats send releases too; skipping them makes a held F toggle once, when it
        // is really let go.
        if (first && !(type == QEvent::KeyRelease && k->isAutoRepeat())) {
            bool swallow = false;
            if (type == QEvent::KeyPress)
                formKeyDown(k, &swallow);
            else
                formKeyUp(k);
            if (swallow) return true;
        }
    }
    if (auto it = panelWidgets_.find(watched); it != panelWidgets_.end()) {
        auto* box = static_cast<QWidget*>(watched);
        if (type == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            // The layout works in twips, so the mouse position is converted: 10 pixels at 15 twips
            // each are 150.
            double y = m->position().y() * tppY_;
            // A true answer means that the layout has to be applied again, and the click is used
            // up; otherwise it goes on to the panel.
            if (panelMouseDown(L_, it->second, y)) {
                applyGeometry();
                return true;
            }
        } else if (type == QEvent::MouseMove && it->second != Panel::fr02 &&
                   it->second != Panel::fr03) {
            auto* m = static_cast<QMouseEvent*>(e);
            // Shows the hand only over the top strip of a panel. unsetCursor gives the rest of the
            // panel its inherited cursor back.
            if (m->position().y() * tppY_ < kHeaderCursorZone)
                box->setCursor(Qt::PointingHandCursor);
            else
                box->unsetCursor();
        }
    }
    if (watched == tb1_ && type == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton) {
            // The position is passed on in pixels, not in twips as for the panels above.
            tb1_MouseUp(static_cast<int>(m->position().x()));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

int frmQV4::sidePage() const {
    return sidePage_;
}
int frmQV4::displayMode() const {
    return platform::shellState().displayMode;
}

QAction* frmQV4::menuAction(const std::string& id) const {
    // An unknown id gives null, and so does a wrong number in toolAction or a wrong name in
    // control; callers test the result before using it.
    auto it = menuActions_.find(id);
    return it == menuActions_.end() ? nullptr : it->second;
}

QAction* frmQV4::toolAction(int button) const {
    // Buttons count from 1, the list from 0.
    if (button < 1 || button > static_cast<int>(toolActions_.size())) return nullptr;
    return toolActions_[button - 1];
}

QWidget* frmQV4::control(const std::string& name) const {
    // Looks through the whole tree of children for the objectName, so a control is found at any
    // depth once the part that makes it has been connected.
    return findChild<QWidget*>(q(name));
}

}  // namespace shell::qt
