// Every command of the main window, once, on a loaded sample: each item of every menu, each
// toolbar button (left and right click) and each tab. A command must change something the
// user can observe (the crystal and its table, the view, a window or page shown, a file
// written, the clipboard, a question or dialog through the platform layer, a program or page
// opened). The list of commands comes from the shell's own tables, so a command added later
// is tried too.
#include <QClipboard>
#include <QCryptographicHash>
#include <QDialog>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <sstream>

#include "platform/transfer.h"
#include "shell/menus.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "views/view_state.h"
#include "window_fixture.h"

using windowtest::Window;

namespace {

// The desktop of the program, with what it is asked to open or start written down rather
// than carried out.
class RecordingDesktop final : public platform::Desktop {
  public:
    explicit RecordingDesktop(platform::Desktop& inner) : inner_(inner) {}
    std::vector<std::string> asked;
    // For each end of a busy span: whether the pointer was still busy after it.
    std::vector<bool> busyAfterEnd;
    void setBusy(bool on) override {
        inner_.setBusy(on);
        if (!on) busyAfterEnd.push_back(QApplication::overrideCursor() != nullptr);
    }
    bool escDown() override { return inner_.escDown(); }
    void clearEsc() override { inner_.clearEsc(); }
    void holdInput(bool on) override { inner_.holdInput(on); }
    void processEvents() override { inner_.processEvents(); }
    void pause(double s) override { inner_.pause(s); }
    std::string openWithAssociated(const std::string& p) override {
        asked.push_back("open " + p);
        return {};
    }
    bool startProgram(const std::string& p, const std::vector<std::string>&) override {
        asked.push_back("start " + p);
        return true;
    }
    bool startProgramIn(const std::string& p, const std::vector<std::string>& a,
                        const std::string&) override {
        return startProgram(p, a);
    }
    bool startProgramWatched(const std::string& p, const std::vector<std::string>& a,
                             const std::string&, ProgramFinished finished) override {
        startProgram(p, a);
        if (finished) finished(0, "");
        return true;
    }
    int twipsPerPixelX() override { return inner_.twipsPerPixelX(); }
    int twipsPerPixelY() override { return inner_.twipsPerPixelY(); }

  private:
    platform::Desktop& inner_;
};

// No network: every request is written down and fails.
class RecordingTransfer final : public platform::Transfer {
  public:
    std::vector<std::string> asked;
    platform::Download openURL(const std::string& url, size_t, int) override {
        asked.push_back(url);
        return {false, {}, "no network in the test"};
    }
};

class CountingDialogs final : public platform::testing::ScriptedDialogs {
  public:
    int colours = 0;
    std::optional<long> chooseColor(long initial) override {
        ++colours;
        return ScriptedDialogs::chooseColor(initial);
    }
};

// One command: an id and how the user gives it.
struct Command {
    std::string id;
    std::function<void(Window&)> run;
    // False when the user cannot reach it now: a hidden item or one in a hidden menu (the
    // recent files not used yet, the Applets menu of a program without a "2" in its name).
    std::function<bool(Window&)> reachable = [](Window&) { return true; };
    // What puts the window where the command makes a difference, before it is observed.
    std::function<void(Window&)> prepare = [](Window&) {};
};

// Whether the item is shown along its whole path in the menu bar.
bool shownInMenus(QAction* a) {
    if (!a || !a->isVisible()) return false;
    for (QObject* p = a->parent(); p; p = p->parent())
        if (auto* m = qobject_cast<QMenu*>(p))
            if (!m->menuAction()->isVisible()) return false;
    return true;
}

void collectMenu(const shell::MenuNode& node, std::vector<Command>& out) {
    for (const shell::MenuNode& child : node.children) {
        if (child.caption == "-") continue;
        if (!child.children.empty()) {
            collectMenu(child, out);
            continue;
        }
        const std::string id = child.id();
        Command c{id,
                  [id](Window& win) {
                      QAction* a = win.w->menuAction(id);
                      QVERIFY2(a, id.c_str());
                      a->trigger();
                  },
                  [id](Window& win) { return shownInMenus(win.w->menuAction(id)); }};
        out.push_back(c);
    }
}

std::vector<Command> allCommands() {
    std::vector<Command> out;
    for (const shell::MenuNode& top : shell::menuBar()) collectMenu(top, out);
    for (const shell::ToolButtonInfo& b : shell::toolButtons()) {
        if (b.separator) continue;
        const int n = b.number;
        const std::string id = "tb1(" + std::to_string(n) + ")";
        out.push_back({id, [n](Window& win) { win.w->toolAction(n)->trigger(); }});
        if (!b.hasRightClick) continue;
        const std::string rid = "tb1R(" + std::to_string(n) + ")";
        out.push_back({rid, [n](Window& win) {
                           QToolBar* tb = win.w->toolbar();
                           QWidget* w = tb->widgetForAction(win.w->toolAction(n));
                           QTest::mouseClick(tb, Qt::RightButton, {}, w->geometry().center());
                       }});
    }
    auto tabs = [&out](const char* strip, size_t count, bool side) {
        for (size_t i = 1; i <= count; ++i) {
            const std::string id = std::string(strip) + "(" + std::to_string(i) + ")";
            Command c{id, [i, side](Window& win) {
                          QTabWidget* t = side ? win.w->sideTabStrip() : win.w->displayTabStrip();
                          QTabBar* bar = t->tabBar();
                          QTest::mouseClick(bar, Qt::LeftButton, {},
                                            bar->tabRect(int(i) - 1).center());
                      }};
            // Clicked from another tab, as only a click there changes the page.
            c.prepare = [i, side](Window& win) {
                const int other = i == 1 ? 2 : 1;
                side ? win.w->selectSideTab(other) : win.w->selectDisplayTab(other);
                QTest::qWait(20);
                win.prompts();
            };
            out.push_back(std::move(c));
        }
    };
    tabs("tab1", shell::sideTabs().size(), true);
    tabs("tab2", shell::displayTabs().size(), false);
    return out;
}

std::string fileListing(const QStringList& roots) {
    std::ostringstream s;
    for (const QString& root : roots) {
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        QStringList lines;
        while (it.hasNext()) {
            it.next();
            const QFileInfo f = it.fileInfo();
            lines << f.filePath() + " " + QString::number(f.size()) + " " +
                         QString::number(f.lastModified().toMSecsSinceEpoch());
        }
        lines.sort();
        s << lines.join("\n").toStdString() << "\n";
    }
    return s.str();
}

// Everything of the program a user could notice, as one text.
std::string observe(Window& win, const CountingDialogs& dialogs, const RecordingDesktop& desk,
                    const RecordingTransfer& net, int modals) {
    std::ostringstream s;
    const auto& e = mBFDHQV4::engine();
    s << "faces " << e.faceCount << " twin " << e.twinApplied << "\n";
    for (int i = 0; i < e.faceCount && i < static_cast<int>(e.faceList.size()); ++i) {
        const auto& f = e.faceList[static_cast<size_t>(i)];
        s << f.label << " " << f.present << " " << f.colour << " " << f.distance << " "
          << f.cornerCount << " " << f.individual << ";";
    }
    for (float c : e.unitCell) s << c << " ";
    s << "\ntable ";
    auto* g = win.grid();
    for (int r = 0; r < g->rowCount() && r < 80; ++r)
        for (int c = 0; c <= 5; ++c) s << g->textMatrix(r, c) << "," << g->backColor(r, c) << "|";
    const auto& ctl = win.ed->controls();
    for (auto* f : ctl.tfUC) s << f->text().toStdString() << " ";
    s << ctl.tfTIT->text().toStdString() << " pg " << ctl.cmbPG->currentIndex() << " editor "
      << ctl.tfGRID->isVisible() << "\nstatus ";
    for (int p = 1; p <= 4; ++p) s << win.w->panelText(p) << "|";
    s << win.w->messageArea() << "\nwindow " << win.w->isVisible() << " " << win.w->sidePage()
      << " " << win.w->displayMode() << " " << win.w->showEditorControls() << " "
      << win.w->layoutModel().glxCtl1.width;
    for (const char* name : {"frDS", "slANI", "frIE5", "glxCtl1"})
        if (QWidget* w = win.w->control(name)) s << " " << name << w->isVisible();
    for (int i = 0; i <= 9; ++i)
        if (QAction* a = win.w->menuAction("mnu5(" + std::to_string(i) + ")"))
            s << " h" << a->isVisible() << a->text().toStdString();
    s << "\nview ";
    const auto& v = views::viewState();
    for (auto x : v.optionSwitch) s << x << ",";
    for (auto x : v.sceneColors) s << x << ",";
    for (auto x : v.lightSettings.lightColor) s << x << ",";
    s << v.faceTransparency << " " << v.cylinderWidth << " " << v.animationStep << " "
      << v.orthoProjection;
    if (views::CXXX* sc = views::glScene) {
        std::array<float, 16> m{};
        sc->CX_GetMatrix(m);
        for (float x : m) s << " " << x;
        s << " z" << sc->m_TranslateZ << " st" << sc->bAnaglyph << sc->bSplitScreen << " fog"
          << sc->fogOn << " pan" << sc->panX << sc->panY;
    }
    s << "\nwindows";
    QStringList tops;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible()) tops << QString(t->metaObject()->className()) + ":" + t->windowTitle();
    tops.sort();
    s << tops.join(",").toStdString();
    const QClipboard* cb = QGuiApplication::clipboard();
    const QImage img = cb->image();
    s << "\nclipboard " << cb->text().toStdString() << " " << img.width() << "x" << img.height()
      << " "
      << QCryptographicHash::hash(
             QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()),
             QCryptographicHash::Md5)
             .toHex()
             .toStdString();
    s << "\nasked " << dialogs.shown.size() << " " << dialogs.fileDialogs.size() << " "
      << dialogs.colours << " " << desk.asked.size() << " " << net.asked.size() << " " << modals
      << "\nfiles\n"
      << fileListing({win.home.path(), QCoreApplication::applicationDirPath()});
    return s.str();
}

}  // namespace

class AllCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void everyCommandDoesSomething_data() {
        QTest::addColumn<int>("index");
        const auto commands = allCommands();
        for (size_t i = 0; i < commands.size(); ++i)
            QTest::newRow(commands[i].id.c_str()) << int(i);
    }
    void everyCommandDoesSomething() {
        QFETCH(int, index);
        const Command command = allCommands()[static_cast<size_t>(index)];
        Window win;
        CountingDialogs dialogs;
        platform::installDialogs(&dialogs);
        RecordingDesktop desk(platform::desktop());
        platform::installDesktop(&desk);
        RecordingTransfer net;
        platform::installTransfer(&net);

        // The sample, with something for every command to work on: a ticked face, a face
        // cut away (absent), a distance typed but not yet calculated, a view turned from its
        // start, face lines on the clipboard.
        win.open("SampleSetA/Garnet.hbr");
        QCOMPARE(win.presentFaces(), 36);
        win.grid()->setTextMatrix(37, 2, "2");
        win.grid()->setTextMatrix(37, 3, "2");
        win.grid()->setTextMatrix(37, 4, "1");
        win.grid()->setTextMatrix(37, 5, "100");
        win.choose("mnu2(0)");
        QCOMPARE(mBFDHQV4::engine().faceCount, int16_t(37));
        win.grid()->setTextMatrix(2, 5, "1.2");
        win.press(1, 0);
        if (views::glScene) views::glScene->rotate90(0);
        QGuiApplication::clipboard()->setText("HBRCOPY\r\n 3 1 0 1.4 255 0 0\r\n");

        // Our own modal dialogs are closed once they are up; a crystal set turning stops.
        int modals = 0;
        QTimer closer;
        closer.setInterval(20);
        QElapsedTimer turning;
        connect(&closer, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++modals;
                d->reject();
            }
            if (views::glScene && views::glScene->bANIMATE) {
                if (!turning.isValid()) turning.start();
                if (turning.elapsed() > 300) views::glScene->bANIMATE = false;
            }
        });
        closer.start();

        if (!command.reachable(win)) {
            platform::installTransfer(nullptr);
            platform::installDesktop(nullptr);
            platform::installDialogs(nullptr);
            QSKIP("not shown to the user");
        }
        command.prepare(win);
        QTest::qWait(20);
        const std::string before = observe(win, dialogs, desk, net, modals);
        command.run(win);
        QTest::qWait(50);
        const std::string after = observe(win, dialogs, desk, net, modals);
        closer.stop();
        // Windows the command opened go again, so the next one starts alike.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t != win.w && t->isVisible()) t->close();

        platform::installTransfer(nullptr);
        platform::installDesktop(nullptr);
        platform::installDialogs(nullptr);
        // Every busy span the command opened has ended with it.
        QVERIFY2(!QApplication::overrideCursor(), (command.id + " left the pointer busy").c_str());
        QVERIFY2(after != before, (command.id + " changed nothing a user could observe").c_str());
    }

    // A picture export reads the view as a busy step of its own: the pointer stays busy
    // until the whole export has ended, and is the normal one after it.
    void exportKeepsThePointerBusyToItsEnd() {
        Window win;
        win.open("SampleSetA/Garnet.hbr");
        RecordingDesktop desk(platform::desktop());
        platform::installDesktop(&desk);
        const QString target = win.home.path() + "/garnet.jpg";
        win.dialogs.fileAnswers.push_back(target.toStdString());
        win.choose("mnuE2D(0)");
        platform::installDesktop(nullptr);
        QVERIFY(QImage(target).width() > 0);
        // The snapshot's own end, then the export's.
        QVERIFY2(desk.busyAfterEnd.size() >= 2, std::to_string(desk.busyAfterEnd.size()).c_str());
        for (size_t i = 0; i + 1 < desk.busyAfterEnd.size(); ++i)
            QVERIFY2(desk.busyAfterEnd[i], std::to_string(i).c_str());
        QVERIFY(!desk.busyAfterEnd.back());
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(AllCommandsTest)
#include "all_commands_gltest.moc"
