// What the running main window says when something could not be opened: a file or address
// the desktop has no program for (told which and why, at once; the manual and the web links
// shown on the Web tab instead; a file only offered beside a success named on the status
// bar), a History entry whose file is gone, a CIF file that gives no crystal, a file of a kind
// the program does not read. None of them changes the open document.
#include <QFile>
#include <QLabel>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/model.h"
#include "exports/qt/pdf_export.h"
#include "exports/qt/picture_support.h"
#include "files/history.h"
#include "platform/testing/scratch_desktop.h"
#include "shell/qt/browser_view.h"
#include "shell/qt/web_page.h"
#include "shell/web_addresses.h"
#include "web_test_main.h"
#include "window_fixture.h"

using windowtest::put;
using windowtest::Window;
namespace fs = std::filesystem;

namespace {

// The program's desktop, except that what it hands to the desktop to open is held here and
// answered as the test says: opened (an empty answer), or why nothing opens it.
class HeldOpener final : public platform::Desktop {
  public:
    explicit HeldOpener(platform::Desktop& real) : real_(real) { platform::installDesktop(this); }
    ~HeldOpener() override { platform::installDesktop(&real_); }

    std::vector<std::string> targets;
    std::string answer = "No program on this desktop opens it.";

    std::string openWithAssociated(const std::string& target) override {
        targets.push_back(target);
        return answer;
    }
    bool startProgram(const std::string& program, const std::vector<std::string>& args) override {
        return real_.startProgram(program, args);
    }
    // Outside programs (POV-Ray's render) are written down, not run.
    std::vector<std::string> programs;
    bool startProgramWatched(const std::string& program, const std::vector<std::string>&,
                             const std::string&, ProgramFinished) override {
        programs.push_back(program);
        return true;
    }
    void setBusy(bool on) override { real_.setBusy(on); }
    bool escDown() override { return real_.escDown(); }
    void clearEsc() override { real_.clearEsc(); }
    void holdInput(bool on) override { real_.holdInput(on); }
    void processEvents() override { real_.processEvents(); }
    void pause(double s) override { real_.pause(s); }
    int twipsPerPixelX() override { return real_.twipsPerPixelX(); }
    int twipsPerPixelY() override { return real_.twipsPerPixelY(); }

  private:
    platform::Desktop& real_;
};

}  // namespace

class OpeningFailuresTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Window> win;
    std::string dir;

    std::string openedAddress() {
        auto* page = shell::qt::webPage();
        return page ? page->ie5b()->property("tag").toString().toStdString() : std::string();
    }

  private slots:
    void initTestCase() { qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1"); }
    void init() {
        win = std::make_unique<Window>();
        mQV4IMPORT::historyList().clear();
        dir = win->home.path().toStdString() + "/docs/";
        fs::create_directories(dir);
        win->open("SampleSetA/Garnet.hbr");
        win->prompts();
    }
    void cleanup() {
        exports::pictureHooks().runPdfDialog = nullptr;
        mBFDHQV4::engine().bfdhOptions.launchViewer = 0;
        win.reset();
    }

    // ---- the desktop cannot open it: told which and why --------------------------------------

    // The answer is there when the command returns: nothing waits for a program to end.
    void toldWhichFileAndWhy_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("why");
        const QString none = "No program on this desktop opens it.";
        QTest::newRow("PDF, view it") << "PDF, view it" << none;
        QTest::newRow("PDF, view it, its program would not start")
            << "PDF, view it"
            << "Its program (Viewer) could not be started.";
        QTest::newRow("VRML export") << "VRML export" << none;
        QTest::newRow("Browse HTML Folder") << "Browse HTML Folder" << none;
        QTest::newRow("View Data Folder") << "View Data Folder" << none;
    }
    void toldWhichFileAndWhy() {
        QFETCH(QString, command);
        QFETCH(QString, why);
        HeldOpener desk(platform::desktop());
        desk.answer = why.toStdString();
        const platform::Folders& f = platform::folders();
        std::string target;
        if (command == "PDF, view it") {
            target = dir + "garnet.pdf";
            exports::pictureHooks().runPdfDialog = [](exports::dlgPDF& d) { d.reject(); };
            win->dialogs.fileAnswers = {target};
            win->dialogs.msgAnswers = {platform::vbYes};  // "PDF generated, do you want view it ?"
            win->choose("mnuE2D(4)");
        } else if (command == "VRML export") {
            target = dir + "garnet.wrl";
            win->dialogs.fileAnswers = {target};
            win->choose("mnuE3D(1)");
        } else if (command == "Browse HTML Folder") {
            put(f.DIR_HTML + "garnet.htm", "<html></html>");
            target = f.DIR_HTML + "index.htm";
            win->choose("mnu4(5)");
        } else if (command == "View Data Folder") {
            target = f.DIR_HKL;
            win->choose("mnuEXPLORE(1)");
        }
        QCOMPARE(desk.targets, std::vector<std::string>{target});
        const std::vector<std::string> prompts = win->prompts();
        QVERIFY(!prompts.empty());
        QCOMPARE(prompts.back(), "Unable to open\n" + target + "\n" + why.toStdString());
        QVERIFY(win->dialogs.shown.back().style & platform::vbCritical);
    }

    // The viewer of the world every calculation writes reports on the status line: a box in
    // each recalculation's way would be worse than the missing viewer.
    void missingWorldViewerIsToldOnTheStatusLine() {
        HeldOpener desk(platform::desktop());
        mBFDHQV4::engine().bfdhOptions.launchViewer = 1;
        win->choose("mnu2(0)");  // Recalculate
        QCOMPARE(desk.targets.size(), size_t(1));
        QVERIFY(desk.targets[0].ends_with("BFDH.wrl"));
        QVERIFY(win->prompts().empty());
        QCOMPARE(win->status(),
                 std::string("Unable to open BFDH.wrl: No program on this desktop opens it."));
    }

    // A success the program only offers to show: the missing viewer is one line on the
    // status bar, never a box after the success.
    void successWithoutAViewerIsOneCalmLine_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::newRow("CIF import") << "mnu1(1)"
                                    << "salt.cif";
        QTest::newRow("POV-Ray export") << "mnuE3D(2)"
                                        << "garnet.pov";
    }
    void successWithoutAViewerIsOneCalmLine() {
        QFETCH(QString, command);
        QFETCH(QString, file);
        HeldOpener desk(platform::desktop());
        const std::string path = dir + file.toStdString();
        if (file.endsWith(".cif"))
            put(path,
                "_cell_length_a 5.64\n_symmetry_space_group_name_H-M 'F m -3 "
                "m'\nloop_\n_atom_site_label\n"
                "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nNa 0 0 0\n");
        win->dialogs.fileAnswers = {path};
        win->choose(command.toStdString());
        QCOMPARE(desk.targets, std::vector<std::string>{path});
        for (const platform::testing::ShownBox& box : win->dialogs.shown)
            QVERIFY2(box.style == -1, box.prompt.c_str());  // only the material values were asked
        QCOMPARE(win->status(),
                 file.toStdString() + " is not shown: No program on this desktop opens it.");
        if (file.endsWith(".cif")) {
            QCOMPARE(links::documentState().currentFile, dir + "salt.hbr");
            QVERIFY(win->presentFaces() > 0);
        } else {
            QVERIFY(fs::file_size(path) > 0);
        }
    }

    // ---- the desktop's own programs, decided at once -------------------------------------------

    // With the desktop's lists and entries in folders of the test's own: a default program
    // for the page is started on its own and may end as it likes; without one the user is told
    // before the command returns, and the manual goes to the Web tab at once.
    void theDesktopsProgramIsFoundAtOnce_data() {
        QTest::addColumn<bool>("viewer");
        QTest::newRow("a viewer for pages") << true;
        QTest::newRow("nothing for pages") << false;
    }
    void theDesktopsProgramIsFoundAtOnce() {
        QFETCH(bool, viewer);
        QTemporaryDir tmp;
        auto xdg = std::make_unique<platform::testing::ScratchDesktop>(tmp.path().toStdString());
        const std::string mark = xdg->path("viewer.mark");
        if (viewer) {
            xdg->script("bin/viewer", "echo \"$PPID $1\" >> " + mark + "\nsleep 0.2\necho end >> " +
                                          mark + ".end\nexit 4\n");
            xdg->defaultApplication("text/html", xdg->path("bin/viewer") + " %u");
        }
        const platform::Folders& f = platform::folders();
        put(f.DIR_HTML + "garnet.htm", "<html></html>");
        const std::string target = f.DIR_HTML + "index.htm";
        win->choose("mnu4(5)");  // Browse HTML Folder
        const std::vector<std::string> told = win->prompts();
        win->choose("mnu6(0)");  // Help Contents
        const int display = win->w->displayMode();
        if (viewer) {
            QTRY_COMPARE_WITH_TIMEOUT(windowtest::slurp(mark + ".end"), std::string("end\nend\n"),
                                      10000);
            QTest::qWait(100);
        }
        xdg.reset();
        if (!viewer) {
            QCOMPARE(told.size(), size_t(1));
            QVERIFY2(QString::fromStdString(told[0]).startsWith(QString::fromStdString(
                         "Unable to open\n" + target + "\nNo program on this desktop opens ")),
                     told[0].c_str());
            QVERIFY2(told[0].ends_with("(text/html)."), told[0].c_str());
            QCOMPARE(display, 4);
            return;
        }
        QVERIFY(told.empty());
        QVERIFY(win->prompts().empty());  // nor when the viewer ended with an error
        QCOMPARE(display, 1);
        // Each one started on its own (its parent is not this program), with the whole path.
        std::set<std::string> opened;
        std::istringstream runs(windowtest::slurp(mark));
        for (std::string line; std::getline(runs, line);) {
            const auto blank = line.find(' ');
            QVERIFY2(std::stoll(line.substr(0, blank)) != QCoreApplication::applicationPid(),
                     line.c_str());
            opened.insert(line.substr(blank + 1));
        }
        QCOMPARE(opened, (std::set<std::string>{target, f.helpFile}));
    }

    // ---- pages the program shows itself ------------------------------------------------------

    void pagesOfItsOwnGoToTheWebTab_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("desktopShowsIt");
        QTest::newRow("Help Contents") << "mnu6(0)" << false;
        QTest::newRow("Help Contents, the desktop shows it") << "mnu6(0)" << true;
        QTest::newRow("Help Links, Mindat") << "mnuLINK(3)" << false;
    }
    void pagesOfItsOwnGoToTheWebTab() {
        QFETCH(QString, command);
        QFETCH(bool, desktopShowsIt);
        HeldOpener desk(platform::desktop());
        if (desktopShowsIt) desk.answer.clear();
        const std::string target =
            command == "mnu6(0)" ? platform::folders().helpFile : shell::webAddresses().links[3];
        win->choose(command.toStdString());
        QCOMPARE(desk.targets, std::vector<std::string>{target});
        QVERIFY(win->prompts().empty());
        if (desktopShowsIt) {
            QCOMPARE(win->w->displayMode(), 1);
            return;
        }
        QCOMPARE(win->w->displayMode(), 4);
        QCOMPARE(openedAddress(), target);
    }

    // Where the web engine's module cannot be loaded, the Web tab says so with the loader's
    // reason, and goes nowhere.
    void aWebEngineThatCannotBeLoadedIsToldOnTheWebTab() {
        shell::qt::browserState().webEngine = {"habitor_no_such_module",
                                               shell::qt::kWebSurfaceEntry};
        HeldOpener desk(platform::desktop());
        win->choose("mnu6(0)");
        shell::qt::browserState() = {};
        QCOMPARE(win->w->displayMode(), 4);
        shell::qt::BrowserView* ie5b = shell::qt::webPage()->ie5b();
        QVERIFY(!ie5b->view());
        auto* notice = ie5b->findChild<QLabel*>("ie5b.notice");
        QVERIFY(notice);
        QTRY_VERIFY(notice->isVisible());
        QVERIFY2(notice->text().startsWith("Web pages cannot be shown: the web engine's module "
                                           "could not be loaded.") &&
                     notice->text().contains("habitor_no_such_module"),
                 qPrintable(notice->text()));
    }

    // ---- documents that cannot be opened -----------------------------------------------------

    void historyEntryWhoseFileIsGone_data() {
        QTest::addColumn<bool>("emptied");
        QTest::addColumn<QString>("told");
        QTest::newRow("removed") << false << "File not found";
        QTest::newRow("emptied") << true << "The file is empty";
    }
    void historyEntryWhoseFileIsGone() {
        QFETCH(bool, emptied);
        QFETCH(QString, told);
        put(dir + "gone.qvr", "Gone\r\n5 5 5 90 90 90\r\n1\r\n1 0 0 1\r\n");
        win->w->OpenFile0(dir + "gone.qvr", 0);
        win->open("SampleSetA/Garnet.hbr");
        win->choose("mnu2(9)");  // an edit, which must stay
        const std::string table = win->cell(1, 5);
        if (emptied)
            put(dir + "gone.qvr", "");
        else
            fs::remove(dir + "gone.qvr");
        QCOMPARE(mQV4IMPORT::historyList().entries.at(1), dir + "gone.qvr");
        win->prompts();
        win->choose("mnu5(1)");
        QCOMPARE(win->prompts(),
                 std::vector<std::string>{told.toStdString() + "\n" + dir +
                                          "gone.qvr\n\nIt is taken off the History list."});
        QCOMPARE(mQV4IMPORT::historyList().entries,
                 std::vector<std::string>{Window::sample("SampleSetA/Garnet.hbr")});
        QVERIFY(!win->w->menuAction("mnu5(1)")->isVisible());
        QCOMPARE(win->cell(1, 5), table);
    }

    void documentThatCannotBeOpened_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("told");
        const QString atoms =
            "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nNa 0 0 "
            "0\n";
        QTest::newRow("CIF without atoms")
            << "salt.cif"
            << "_cell_length_a 5.64\n_symmetry_space_group_name_H-M 'F m -3 m'\n"
            << "An error occurred reading the CIF file.\n%1\nIt lists no atom positions "
               "(_atom_site_fract_x).";
        QTest::newRow("CIF without a space group")
            << "nogroup.cif"
            << "_cell_length_a 5.64\nloop_\n" + atoms
            << "An error occurred reading the CIF file.\n%1\nIt names no space group "
               "(_symmetry_space_group_name_H-M), and its symmetry operators give none.";
        QTest::newRow("CIF without a cell")
            << "nocell.cif"
            << "_symmetry_space_group_name_H-M 'F m -3 m'\nloop_\n" + atoms
            << "An error occurred reading the CIF file.\n%1\nIt gives no unit cell "
               "(_cell_length_a).";
        QTest::newRow("native file gone") << "gone.hbr"
                                          << ""
                                          << "Unable to open gone.hbr\nFile not found";
        QTest::newRow("shape file") << "model.shp"
                                    << "shape"
                                    << "Unable to open model.shp\nThis version of Habitor "
                                       "does not read *.shp files.";
    }
    void documentThatCannotBeOpened() {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(QString, told);
        const std::string path = dir + name.toStdString();
        if (!content.isEmpty()) put(path, content.toStdString());
        win->choose("mnu2(9)");  // an edit, which must stay
        const std::string distance = win->cell(1, 5);
        const auto history = mQV4IMPORT::historyList().entries;
        win->prompts();
        win->dialogs.msgAnswers = {platform::vbNo};  // the edits need not be saved
        win->dialogs.fileAnswers = {path};
        win->choose("mnu1(1)");
        auto prompts = win->prompts();
        QCOMPARE(prompts.front(), std::string("Do you want to save edited data?"));
        prompts.erase(prompts.begin());
        QCOMPARE(prompts, std::vector<std::string>{
                              told.replace("%1", QString::fromStdString(path)).toStdString()});
        QCOMPARE(mQV4IMPORT::historyList().entries, history);
        QCOMPARE(win->cell(1, 5), distance);
        QCOMPARE(links::documentState().currentFile, Window::sample("SampleSetA/Garnet.hbr"));
        // Still edited: leaving asks again.
        win->dialogs.msgAnswers = {platform::vbCancel};
        win->choose("mnu1(15)");
        QCOMPARE(win->prompts(), std::vector<std::string>{"Do you want to save edited data?"});
    }
};

HABITOR_WEB_TEST_MAIN(OpeningFailuresTest)
#include "opening_failures_gltest.moc"
