// The main window as the user meets it: menus, tabs, toolbar, layout, keys and settings.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolTip>
#include <QtTest>
#include <cmath>

#include "keyboard_focus.h"
#include "platform/folders.h"
#include "platform/frame.h"
#include "shell/menus.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"
#include "shell/qt/status_panel.h"
#include "shell/registry.h"
#include "shell/web_addresses.h"

using shell::qt::frmQV4;
using shell::qt::hooks;
using testing_focus::focusOn;

namespace {

// Walks the actions depth first and writes one line for each, indented two spaces per level, so an
// item directly in a menu (depth 1) starts with two spaces and an item in its submenu with four.
// Lines are appended to out, which the recursion shares, and this keeps them in menu order.
void dump(const QList<QAction*>& actions, int depth, QStringList& out) {
    for (QAction* a : actions) {
        QString line = QString(depth * 2, ' ');
        if (a->isSeparator())
            line += "-";
        else
            line += "\"" + a->text() + "\"";
        if (!a->shortcut().isEmpty()) line += " " + a->shortcut().toString();
        if (!a->isVisible()) line += " hidden";
        // An invisible QAction also reports itself as not enabled, so without the visibility test
        // a hidden entry would carry both words. "hidden" wins.
        if (a->isVisible() && !a->isEnabled()) line += " disabled";
        out << line;
        // Submenus are followed even when their own entry is hidden, which is why the table lists
        // the applet items beneath a hidden "&Applets".
        if (a->menu()) dump(a->menu()->actions(), depth + 1, out);
    }
}

// The expected tree, written out as the menus must show it.
const char* kMenuTree = R"MENU(
"&File"
  "&New" Ctrl+N
  "&Open" Ctrl+O
  "&Save" Ctrl+S
  "&Reload" Ctrl+R
  -
  "&Copy Image"
  "Save &Image"
  "&Print Image"
  -
  "&2D Export"
    "&JPG Image (*.jpg)"
    "&GIF Image (*.gif)"
    "&BMP Image (*.bmp)"
    "&PNG Image (*.png)"
    "&Acrobat File (*.pdf)"
  "&3D Export"
    "&Webpage (*.htm)"
    "&VRML2 (*.wrl)"
    "&Povray File (*.pov)"
    "&Quarvel File (*.qvr)"
    "&Animated GIF (*.gif)"
  "3D I&mport"
    "&Wavefront OBJ File (*.obj)"
    "&Object File Format (*.off)"
  -
  "&View"
    "&User Folder"
    "&Data Folder"
    "&Image Folder"
    "&Photo Folder"
    "&HTML Folder"
    "&VRML Folder"
    "&Nets Folder"
    "P&ovray Folder"
    "Do&wnload Folder"
  -
  "E&xit"
"&Edit"
  "&Recalculate" Ctrl+Z
  -
  "Cl&ear Table" Ctrl+D
  "&Select All Faces" Ctrl+A
  "&Unselect All Faces" Ctrl+X
  "&Delete Selected Faces" Del
  "Delete Absen&t Faces"
  -
  "&BFDH Prediction"
  "Ra&ndomize Distances"
  "&Auto-Adjust Distances"
  "Sca&le Distances"
  -
  "&Copy Selected Faces "
  "&Paste Copied Faces"
  -
  "Edit &Form" Ctrl+F disabled
  "Color &Key" Ctrl+K disabled
"&View"
  "&1 - Face Colors" Shift+F1
  "&2 - Mono Color" Shift+F2
  "&3 - Drawing (Tran)" Shift+F3
  "&4 - Drawing (Solid)" Shift+F4
  "&5 - Cartoon" Shift+F5
  -
  "&Clinographic View"
  "&Paper Model (Net) "
  "&Angle Calculator "
  "&Distance Slider"
  "&Snowflake Generator"
"&Options"
  "&Save Image Sequence"
  -
  "Browse &Image Folder"
  "Browse &Photo Folder"
  "Browse &Download Folder"
  "Browse &HTML Folder"
  -
  "&Convert to *.hbr"
"Hi&story"
  "" hidden
  "" hidden
  "" hidden
  "" hidden
  "" hidden
  "" hidden
  "" hidden
  "" hidden
  "" hidden
  "" hidden
  -
  "&Clear History"
"&Applets" hidden
  "Applet &1"
  "Applet &2"
  "Applet &3"
  "Applet &4"
  "Applet &5"
  "Applet &6"
  "Applet &7"
  "Applet &8"
  "Applet &9"
  "Applet 1&0"
  "&Applet 11"
  "A&pplet 12"
  "App&let 13"
  -
  "Launch Applet&Viewer"
"&Help"
  "&Contents"
  "Check for &Update"
  -
  "&Links"
    "&QuarvelSoft "
    "Submit &Bug Report"
    -
    "&Mindat Mineral Data"
    "&POVRAY Website"
    "&VRML Viewer GLView"
    "&Java Plugin Download"
    "&IUCr Journals"
    "&Smithsonian Mineral Gallery"
    -
    "&Edit URL List"
  -
  "&About"
"" disabled
)MENU";

// Converts twips to whole pixels, to the nearest, with halves going away from zero. At 15 twips
// per pixel 3930 gives 262 and -20000 gives -1333.
int px(double twips, int tpp) {
    return static_cast<int>(std::lround(twips / tpp));
}

}  // namespace

// QTest calls init() and cleanup() around each test and each data row, so every run has its own
// window and counters. The temporary home lives as long as the test object and is shared by all of
// them.
class MainWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    // Owned by hand: cleanup() deletes whatever this holds. A test that deletes the window itself
    // must store null or a new window here, or it would be deleted twice.
    frmQV4* w = nullptr;
    // Raised by the hooks that init() installs. They are zeroed before the window is made, so a
    // call during start-up would count too and upset the exact numbers the tests expect.
    int written = 0, refreshed = 0, fog = 0, stereo = 0, copied = 0, deleted = 0;
    // The arguments passed to the rotate hook, in order of the calls.
    std::vector<int> rotated;
    std::vector<std::string> ran;

    // The size is set after Form_Load(), so it replaces any size that loading gave the window. A
    // failed QVERIFY in here returns from this helper only, and the caller goes on with its next
    // line.
    void makeWindow() {
        w = new frmQV4;
        w->Form_Load();
        w->resize(900, 640);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
    }

  private slots:
    // The order matters: the environment has to be set before the folders are worked out from it,
    // and the hooks have to stand before the window is built, since loading may already call them.
    void init() {
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        qunsetenv("XDG_RUNTIME_DIR");
        // Removes what earlier tests stored under the config home, so that each test begins as a
        // first start. firstStartStoresTheSampleAsRecentFile() depends on this. The data and cache
        // folders are kept.
        QDir(home.path() + "/config").removeRecursively();
        platform::initFolders((home.path() + "/inst").toStdString());
        // The Web tab's first page must not leave the machine.
        shell::webAddresses().homePage = "http://127.0.0.1:9/";
        // Drops every hook before the new ones go in, so only those set below are present unless a
        // test adds its own.
        hooks() = {};
        written = refreshed = fog = stereo = copied = deleted = 0;
        rotated.clear();
        ran.clear();
        hooks().writeAppletPage = [this](const std::string&, int16_t) { ++written; };
        hooks().Refresh = [this] { ++refreshed; };
        hooks().toggleFog = [this] { ++fog; };
        hooks().toggleStereo = [this](int16_t) { ++stereo; };
        hooks().rotate90 = [this](int16_t a) { rotated.push_back(a); };
        hooks().animate = [](int16_t) {};
        // Returns true as if the copy had worked; copyKeyNeedsExactlyCtrl() then looks for the
        // success message in the status line.
        hooks().copyFacesToClipboard = [this] {
            ++copied;
            return true;
        };
        hooks().deleteSelectedFaces = [this] { ++deleted; };
        // Commands are looked up by control name and index. This one stands in for the menu's Copy
        // Image and records that it ran.
        hooks().commands["mnu1(5)"] = [this] { ran.push_back("copy image"); };
        makeWindow();
    }
    // The window goes first, while the hooks it may call are still there. Deleting null does
    // nothing, so a test may also end without a window.
    void cleanup() {
        delete w;
        w = nullptr;
        hooks() = {};
    }

    void menuTreeDumpsAsTheTable() {
        QStringList got;
        dump(w->menuBar()->actions(), 0, got);
        // The raw string begins and ends with a line break; trimming removes both, which would
        // otherwise give an empty first and last line. The first entry has no indentation that
        // could be lost.
        QStringList want = QString(kMenuTree).trimmed().split('\n');
        // the message area shows the display size once laid out
        QVERIFY(got.last().startsWith("\"Display: "));
        // The text depends on the size of the window, so only its beginning is checked, and the
        // line is then replaced by the fixed one from the table.
        got.last() = "\"\" disabled";
        // Lines are compared before the counts, so a missing or extra item is reported by the
        // first line that differs and not just as two unequal numbers. The smaller size keeps both
        // indexes in range.
        for (int i = 0; i < std::min(got.size(), want.size()); ++i) QCOMPARE(got[i], want[i]);
        QCOMPARE(got.size(), want.size());
    }

    void tabsAndTooltips() {
        // The strip counts its tabs from 0 while selectSideTab() counts pages from 1: tab 4 here,
        // "Poles", is page 5 in the other tests.
        QCOMPARE(w->sideTabStrip()->count(), 5);
        QCOMPARE(w->sideTabStrip()->tabText(4), QString("Poles"));
        QCOMPARE(w->sideTabStrip()->tabToolTip(1), QString("Crystal File Browser"));
        QCOMPARE(w->displayTabStrip()->tabToolTip(1),
                 QString("Applet Preview (Requires Java Plugin)"));
        QCOMPARE(w->toolAction(17)->toolTip(), QString("Toggle 4 Stereo Modes; R-Reverse"));
        // Separators take a number as well, so the numbers given to toolAction() are positions in
        // the toolbar and not a count of buttons.
        QVERIFY(w->toolAction(4)->isSeparator());
        // every button fits left of the title strip
        QWidget* last = w->toolbar()->widgetForAction(w->toolAction(23));
        QVERIFY2(last->geometry().right() < w->control("frMSG")->x(),
                 qPrintable(
                     QString("%1 %2").arg(last->geometry().right()).arg(w->control("frMSG")->x())));
    }

    // Choosing side page 4 switches the display to the preview and writes its page, but only if
    // the preview is not already up. The count runs 1 after the first choice, 2 after display tab
    // 2 is picked directly, and stays 2 when page 4 is chosen again.
    void sidePageFourShowsThePreviewOnce() {
        w->selectSideTab(4);
        QCOMPARE(w->displayMode(), 3);
        QCOMPARE(written, 1);
        QCOMPARE(w->control("lbTIT")->property("text").toString(), QString("Applet Preview"));
        w->selectSideTab(1);
        QCOMPARE(w->displayMode(), 1);
        w->selectDisplayTab(2);
        QCOMPARE(written, 2);
        w->selectSideTab(4);  // the preview is already shown: no new page
        QCOMPARE(written, 2);
        QCOMPARE(w->control("lbTIT")->property("text").toString(), QString("Applet Options"));
    }

    // Page 4 has no row because it leads to the applet preview, display mode 3, instead of back to
    // the crystal.
    void browserPagesReturnToTheCrystal_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("browse") << 2;
        QTest::newRow("display") << 3;
        QTest::newRow("poles") << 5;
    }
    void browserPagesReturnToTheCrystal() {
        QFETCH(int, page);
        w->selectDisplayTab(3);
        // Display modes do not share the numbers of the tabs: tab 3 gives mode 4.
        QCOMPARE(w->displayMode(), 4);
        QVERIFY(w->control("frIE5B")->isVisible());
        w->selectSideTab(page);
        QCOMPARE(w->displayMode(), 1);
        QVERIFY(w->control("glxCtl1")->isVisible());
        QVERIFY(!w->control("frIE5")->isVisible());
    }

    void copyPasteItemsOnlyOnTheEditorPage() {
        for (int page = 1; page <= 5; ++page) {
            w->selectSideTab(page);
            QCOMPARE(w->menuAction("mnu2(15)")->isEnabled(), page == 1);
            QCOMPARE(w->menuAction("mnu2(16)")->isEnabled(), page == 1);
        }
    }

    void toolbarEnablingFollowsTheDisplay() {
        w->selectDisplayTab(3);
        // These two lists leave out 4, 7, 9, 13 and 18, so nothing is claimed about those
        // positions.
        for (int b : {5, 6, 10, 11, 12, 14, 16, 17, 19, 20, 21, 22})
            QVERIFY(!w->toolAction(b)->isEnabled());
        for (int b : {1, 2, 3, 8, 15, 23}) QVERIFY(w->toolAction(b)->isEnabled());
        QVERIFY(w->menuAction("mnu1(5)")->isEnabled());
        // the menu's Copy Image first brings the crystal back and redraws
        w->mnu1_Click(5);
        QCOMPARE(w->displayMode(), 1);
        QCOMPARE(refreshed, 1);
        QCOMPARE(ran, std::vector<std::string>{"copy image"});
        QVERIFY(w->toolAction(5)->isEnabled());
    }

    void rightClickHitsEvenDisabledButtons() {
        w->selectDisplayTab(3);
        QWidget* b11 = w->toolbar()->widgetForAction(w->toolAction(11));
        // The click goes to the toolbar with a position over button 11, not to the button, which
        // is disabled while display tab 3 is shown. The handler has to find the button from the x
        // coordinate alone.
        QTest::mouseClick(w->toolbar(), Qt::RightButton, {},
                          QPoint(b11->x() + b11->width() / 2, 5));
        QCOMPARE(rotated, std::vector<int>{0});
        // Calls the handler directly with the exact x of the button. A hit needs an x greater than
        // the left edge, so the list of rotations keeps its single entry.
        w->tb1_MouseUp(b11->x());  // exactly on the left edge: nothing
        QCOMPARE(rotated.size(), size_t(1));
        QWidget* b8 = w->toolbar()->widgetForAction(w->toolAction(8));
        w->tb1_MouseUp(b8->x() + 2);  // no right-click action
        QCOMPARE(rotated.size(), size_t(1));
    }

    // A reason longer than the status line is wide is cut there with "…", and shows whole when
    // the pointer rests on the panel, above the panel's own tooltip; a short one shows as it is.
    void statusTextLongerThanThePanelShowsWholeOnHover() {
        auto* panel = qobject_cast<shell::qt::StatusPanel*>(w->control("stb.panel1"));
        QVERIFY(panel);
        const QString path = "/home/user/.local/share/Habitor/povray/Crystal.pov";
        const QString reason =
            "Crystal.pov is not shown: no program on this desktop opens POV-Ray scenes "
            "(text/x-povray), and none is named for them in mimeapps.list or a .desktop entry; "
            "the scene is " +
            path;
        // Sends the tooltip event itself, so no real pointer is needed, and waits up to two
        // seconds for a tip. A null string means that none came up. Any earlier tip is asked to
        // hide first, as this runs twice.
        auto hover = [panel] {
            QToolTip::hideText();
            const QPoint at = panel->rect().center();
            QHelpEvent e(QEvent::ToolTip, at, panel->mapToGlobal(at));
            QApplication::sendEvent(panel, &e);
            return QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000) ? QToolTip::text()
                                                                               : QString();
        };
        w->Msg(reason.toStdString(), path.toStdString());
        QCOMPARE(QString::fromStdString(w->panelText(1)), reason);
        QVERIFY2(panel->shownText().endsWith(QChar(0x2026)), qPrintable(panel->shownText()));
        // With the closing ellipsis chopped off, what is left must be an unchanged beginning of
        // the full text.
        QVERIFY(reason.startsWith(panel->shownText().chopped(1)));
        QCOMPARE(hover(), reason + "\n" + path);
        // No tooltip is passed this time, so the one from the previous message stays. That is why
        // the hover below still gives the path, now without the reason above it.
        w->Msg("Crystal.pov");
        QCOMPARE(panel->shownText(), QString("Crystal.pov"));
        QCOMPARE(hover(), path);
        QToolTip::hideText();
    }

    void toolbarClickShowsItsTooltipInTheMessageArea() {
        w->tb1_ButtonClick(16);
        QCOMPARE(w->messageArea(), std::string("Toggle Projection Mode     "));
        // isHidden() looks at the widget's own state. isVisible() would also be false if some
        // parent were not shown, and would prove less.
        QVERIFY(w->control("slANI")->isHidden());
        w->tb1_ButtonClick(11);
        QVERIFY(!w->control("slANI")->isHidden());
    }

    void widgetsFollowTheLayoutNumbers() {
        const int tx = w->twipsX(), ty = w->twipsY();
        // Compares a widget's pixel geometry with its twip rectangle from the layout. Left, top,
        // width and height are rounded separately, so a right edge worked out from twips could
        // differ by a pixel. A failure leaves only this lambda, and the remaining checks still
        // run.
        auto check = [&](const char* name, const shell::TwRect& r) {
            QWidget* c = w->control(name);
            QVERIFY2(c, name);
            QCOMPARE(c->geometry(),
                     QRect(px(r.left, tx), px(r.top, ty), px(r.width, tx), px(r.height, ty)));
        };
        auto& L = w->layoutModel();
        QWidget* client = w->centralWidget();
        // The status bar ends flush with the bottom of the client area: its top is the client
        // height in twips less its own height.
        QCOMPARE(L.stb.top, client->height() * ty - L.stb.height);
        check("glxCtl1", L.glxCtl1);
        check("grid1", L.grid1);
        check("tab2", L.tab2);
        check("fr(0)", L.fr[0]);
        check("fr21", L.fr21);
        QCOMPARE(L.glxCtl1.left, 3930.0);
        // hiding the editor widens the display by 3810 twips
        double width = L.glxCtl1.width;
        w->tb1_ButtonClick(15);
        QVERIFY(!w->showEditorControls());
        QVERIFY(!w->sideTabStrip()->isVisible());
        QCOMPARE(L.glxCtl1.width, width + 3810);
        // The editor panel is put out of the way by moving it far beyond the left edge, so its
        // position has to be checked and not its visibility.
        QCOMPARE(L.fr[0].left, -20000.0);
        check("glxCtl1", L.glxCtl1);
        w->tb1_ButtonClick(15);
        QCOMPARE(L.tab2.left, 3870.0);
        QVERIFY(w->sideTabStrip()->isVisible());
    }

    void clickingAPanelHeaderCollapsesIt() {
        w->selectSideTab(3);
        auto& L = w->layoutModel();
        QWidget* fr21 = w->control("fr21");
        // Taken before the click, because the checks below work with the differences from the open
        // layout.
        double top22 = L.fr22.top, open24 = L.fr24.height;
        QTest::mouseClick(fr21, Qt::LeftButton, {}, QPoint(20, 5));
        QCOMPARE(L.fr21.height, 230.0);
        // The switch tree may take some of the room the collapsed panel left.
        const double grown = L.fr24.height - open24;
        QVERIFY(grown >= 0 && grown < 1885);
        // Collapsing from 2115 to 230 twips frees 1885. The panel below moves up by that less what
        // the switch tree gained: if the tree grew by 300, it moves up 1585.
        QCOMPARE(L.fr22.top, top22 - 1885 + grown);
        QCOMPARE(w->control("fr22")->y(), px(top22 - 1885 + grown, w->twipsY()));
        QTest::mouseClick(fr21, Qt::LeftButton, {}, QPoint(20, 5));
        QCOMPARE(L.fr21.height, 2115.0);
        // A y of 60 pixels lies below the header, which is 230 twips high, or about 15 pixels at
        // 15 twips per pixel. The clicks at y 5 are inside it.
        QTest::mouseClick(fr21, Qt::LeftButton, {}, QPoint(20, 60));  // inside the panel
        QCOMPARE(L.fr21.height, 2115.0);
    }

    void fogAndStereoKeysIgnoreTyping() {
        auto* title = qobject_cast<QLineEdit*>(w->control("tfTIT"));
        QVERIFY(title);
        QVERIFY(focusOn(title));
        QTest::keyClick(title, Qt::Key_F);
        QTest::keyClick(title, Qt::Key_S);
        QCOMPARE(fog, 0);
        QCOMPARE(stereo, 0);
        // Shows that the keys really reached the field as text, so the zero counts do not come
        // from lost key presses. The title has to be empty at the start for this.
        QCOMPARE(title->text(), QString("fs"));
        QWidget* canvas = w->control("glxCtl1");
        canvas->setFocusPolicy(Qt::StrongFocus);
        QVERIFY(focusOn(canvas));
        QTest::keyClick(canvas, Qt::Key_F);
        QTest::keyClick(canvas, Qt::Key_S);
        QCOMPARE(fog, 1);
        QCOMPARE(stereo, 1);
    }

    void copyKeyNeedsExactlyCtrl() {
        QWidget* canvas = w->control("glxCtl1");
        canvas->setFocusPolicy(Qt::StrongFocus);
        QVERIFY(focusOn(canvas));
        // Ctrl+Shift+C contains Ctrl but must not copy, so the modifiers have to match exactly and
        // not merely include Ctrl.
        QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(copied, 0);
        QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(copied, 1);
        QCOMPARE(w->panelText(1), std::string("Selected faces copied to clipboard"));
        // The canvas has the focus again, but away from the editor page the key does nothing, just
        // as the menu's copy and paste items are disabled there.
        w->selectSideTab(2);
        QVERIFY(focusOn(canvas));
        QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(copied, 1);
    }

    void deleteKeyLeavesTheCellEditorAlone() {
        // Another window holds the activation, as the windows of tests running beside this one
        // on the same display may.
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        // Waits until the activation has really moved; otherwise the main window might still be
        // active and the test would not cover this case.
        QVERIFY(QTest::qWaitForWindowActive(&other));

        QWidget* canvas = w->control("glxCtl1");
        canvas->setFocusPolicy(Qt::StrongFocus);
        QVERIFY(focusOn(canvas));
        QTest::keyClick(canvas, Qt::Key_Delete);
        QCOMPARE(deleted, 1);
        // while the in-place editor is open the key belongs to it
        QWidget* cell = w->control("tfGRID");
        cell->show();
        QVERIFY(cell->isVisible());
        // The focus is on the canvas and not in the editor, so it is the editor being visible that
        // holds the key back.
        QVERIFY(focusOn(canvas));
        QTest::keyClick(canvas, Qt::Key_Delete);
        QCOMPARE(deleted, 1);
        // Hidden again before the page changes, so that the last key press is stopped by the side
        // page alone and not by the open editor.
        cell->hide();
        w->selectSideTab(2);
        QVERIFY(focusOn(canvas));
        QTest::keyClick(canvas, Qt::Key_Delete);
        QCOMPARE(deleted, 1);
    }

    void statusLine() {
        w->Msg("first", "tip");
        // An empty message clears the text but leaves the tooltip of the message before it.
        w->Msg("");
        QCOMPARE(w->panelText(1), std::string());
        QCOMPARE(w->findChild<QLabel*>("stb.panel1")->toolTip(), QString("tip"));
        std::string t = "same";
        // The string is changed in place: five spaces are added to the caller's own variable, and
        // the message area shows the same padded text.
        platform::showStatusText(t);
        QCOMPARE(t, std::string("same     "));
        QCOMPARE(w->messageArea(), std::string("same     "));
    }

    // Closes one window with known settings, clears everything held in memory, then loads a second
    // window and compares. Whatever the second one reports must have come from the store.
    void settingsSurviveARestart() {
        std::array<int32_t, 21> colours{};
        // Entry 0 stays zero; entries 1 to 20 get 3, 6 and so on up to 60, all different, so a
        // shifted or swapped entry would show.
        for (int i = 1; i <= 20; ++i) colours[i] = i * 3;
        std::array<int32_t, 3> lights{11, 22, 33};
        std::vector<std::string> history;
        std::string folder = (home.path() + "/docs/").toStdString();
        QDir().mkpath(QString::fromStdString(folder));
        for (const char* n : {"a.hbr", "b.hbr"}) {
            QFile f(QString::fromStdString(folder + n));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            history.push_back(folder + n);
        }
        // These four are what the window reads when it saves. They refer to locals of this test,
        // so the window has to be closed while those are in scope.
        hooks().sceneColors = [&] { return colours; };
        hooks().lightColors = [&] { return lights; };
        hooks().historyList = [&] { return history; };
        hooks().dataFolder = [&] { return folder; };
        exports::appletOptions().width = 640;
        exports::appletOptions().animate = 1;
        exports::appletOptions().colors[2] = 77;
        w->move(50, 60);
        w->resize(800, 600);
        QTest::qWait(50);
        // Read back after the wait, since a window manager may put the window somewhere other than
        // 50, 60.
        QPoint pos = w->pos();
        const auto& f = platform::folders();
        // The scratch files are created first, so that their absence after close() shows they were
        // deleted and not that they had never existed.
        for (const std::string& t : {f.decryptTempFile, f.spareTempFile, f.previewPageFile}) {
            QDir().mkpath(QFileInfo(QString::fromStdString(t)).path());
            QFile tmp(QString::fromStdString(t));
            QVERIFY(tmp.open(QIODevice::WriteOnly));
            tmp.write("scratch");
        }
        w->close();
        for (const std::string& t : {f.decryptTempFile, f.spareTempFile, f.previewPageFile})
            QVERIFY2(!QFile::exists(QString::fromStdString(t)), t.c_str());
        delete w;
        w = nullptr;

        std::array<int32_t, 21> gotColours{};
        std::array<int32_t, 3> gotLights{};
        std::vector<std::string> gotHistory;
        std::string gotFolder;
        // The applet options are global and outlive the window. Without this reset the old values
        // would still be there and the checks at the end would pass even if nothing had been
        // saved.
        exports::appletOptions() = {};
        hooks() = {};
        // The receiving hooks must be in place before Form_Load(), which hands over the stored
        // values through them.
        hooks().setSceneColors = [&](const std::array<int32_t, 21>& c) { gotColours = c; };
        hooks().setLightColors = [&](const std::array<int32_t, 3>& l) { gotLights = l; };
        hooks().setHistoryList = [&](const std::vector<std::string>& h) { gotHistory = h; };
        hooks().setDataFolder = [&](const std::string& f) { gotFolder = f; };
        // The second of the two stored recent files is removed between the runs, so loading has to
        // drop it and return only the first.
        QFile::remove(QString::fromStdString(history[1]));  // a recent file that went away
        w = new frmQV4;
        w->Form_Load();
        QCOMPARE(gotColours, colours);
        QCOMPARE(gotLights, lights);
        QCOMPARE(gotHistory, std::vector<std::string>{history[0]});
        QCOMPARE(gotFolder, folder);
        QCOMPARE(exports::appletOptions().width, 640);
        QCOMPARE(exports::appletOptions().animate, int16_t(1));
        QCOMPARE(exports::appletOptions().colors[2], 77);
        const auto& p = w->settings().placement;
        // The placement is stored in twips as floats, with the left edge in entry 0, the width in
        // 2 and the height in 3. At 15 twips per pixel a width of 800 is stored as 12000.
        QCOMPARE(p[0], float(pos.x() * w->twipsX()));
        QCOMPARE(p[2], float(800 * w->twipsX()));
        QCOMPARE(p[3], float(600 * w->twipsY()));
        // the file type was registered under the data home
        QVERIFY(QFile::exists(home.path() + "/data/applications/habitor.desktop"));
        QVERIFY(QFile::exists(home.path() + "/data/mime/packages/habitor-winhbr.xml"));
    }

    void closingMaximizedKeepsTheLastNormalPlacement() {
        w->close();
        std::string normal = shell::reg::queryValueHKCU(shell::reg::kSettingsKey, "WNDO");
        // Without this check two empty strings would compare equal further down, and the test
        // would pass with no placement stored.
        QVERIFY(!normal.empty());
        delete w;
        makeWindow();
        w->showMaximized();
        QTRY_VERIFY(w->isMaximized());
        w->close();
        // Closing while maximized records the state in WNDS but leaves WNDO as the first, normal
        // close wrote it.
        QCOMPARE(shell::reg::queryValueHKCU(shell::reg::kSettingsKey, "WNDO"), normal);
        QCOMPARE(shell::reg::queryValueHKCU(shell::reg::kSettingsKey, "WNDS"), std::string("2"));
        delete w;
        // the next start opens maximized and is laid out like any other
        w = new frmQV4;
        w->Form_Load();
        QCOMPARE(w->settings().windowState, int16_t(2));
        // Form_Load() only reads the stored state; this call, made after it, brings the window up
        // in that state.
        w->showRestored();
        QTRY_VERIFY(w->isMaximized());
        // Retried because the new size, and the layout that follows from it, arrive through events
        // after the state has changed.
        QTRY_COMPARE(w->layoutModel().stb.top,
                     w->centralWidget()->height() * w->twipsY() - w->layoutModel().stb.height);
        // restoring it returns to the stored normal size, not to a size of the toolkit's own
        QCOMPARE(w->normalGeometry().size(), QSize(900, 640));
        w->showNormal();
        QTRY_COMPARE(w->size(), QSize(900, 640));
        QTRY_COMPARE(w->layoutModel().stb.top,
                     w->centralWidget()->height() * w->twipsY() - w->layoutModel().stb.height);
    }

    void aSizeThatComesDuringTheLayoutIsLaidOutToo() {
        // A window manager reports a maximize as a state change first; the new size comes
        // while the layout for the state change is still running.
        bool resized = false;
        // Makes the layout call zoomOrtho, which is where this test breaks in. The check on
        // resized below proves that it did.
        hooks().orthoProjection = [] { return true; };
        hooks().zoomOrtho = [&] {
            // The layout for the new size calls this hook again; without the guard it would resize
            // and wait a second time from inside itself.
            if (resized) return;
            resized = true;
            w->resize(1100, 800);
            [[maybe_unused]] bool arrived =
                QTest::qWaitFor([&] { return w->centralWidget()->width() == 1100; }, 3000);
        };
        // The event is sent directly and handled before sendEvent() returns. The window is not
        // really maximized; only the notice of a state change is needed to start a layout.
        QWindowStateChangeEvent change(Qt::WindowNoState);
        QCoreApplication::sendEvent(w, &change);
        QVERIFY(resized);
        QWidget* client = w->centralWidget();
        // Needed because the hook ignores the result of its wait: this is where a resize that
        // never arrived would show.
        QCOMPARE(client->width(), 1100);
        const int tx = w->twipsX(), ty = w->twipsY();
        auto& L = w->layoutModel();
        QCOMPARE(L.stb.top, client->height() * ty - L.stb.height);
        QWidget* canvas = w->control("glxCtl1");
        // QRect::right() is left + width - 1, hence the 1. The canvas stops 120 twips short of the
        // client's edge: at 15 twips per pixel that is 8 pixels, so in a client 1100 wide it ends
        // at 1092.
        QCOMPARE(canvas->geometry().right() + 1, client->width() - px(120, tx));
        QCOMPARE(canvas->geometry().bottom() + 1, client->height() - px(L.stb.height + 60, ty));
        // the message names the canvas's own pixels less the 4 the display keeps for its border
        QCOMPARE(
            QString::fromStdString(w->messageArea()).trimmed(),
            QString("Display: %1 x %2 Pixel").arg(canvas->width() - 4).arg(canvas->height() - 4));
    }

    void firstStartStoresTheSampleAsRecentFile() {
        // init() made a window on a fresh key; the defaults went to the store
        QString luf =
            QString::fromStdString(shell::reg::queryValueHKCU(shell::reg::kSettingsKey, "LUF1"));
        QCOMPARE(luf,
                 QString::fromStdString(platform::folders().DIR_HKL + "SampleSetA/alaun2.hbr"));
        // Numbers are kept in the store as decimal text, here "16711935".
        QCOMPARE(QString::fromStdString(shell::reg::queryValueHKCU(shell::reg::kSettingsKey, "C2")),
                 QString::number(255 + 255 * 65536));
    }
};

// Supplies main() with a QApplication and runs the private slots in the order they are declared.
QTEST_MAIN(MainWindowTest)
#include "main_window_gltest.moc"
