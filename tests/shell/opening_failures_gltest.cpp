// What the running main window says when something could not be opened: a file or address
// the desktop has no program for (told which and why; the manual and the web links shown on
// the Web tab instead), a History entry whose file is gone, a CIF file that gives no crystal,
// a file of a kind the program does not read. None of them changes the open document.
#include <QFile>
#include <filesystem>
#include <fstream>

#include "engine/model.h"
#include "exports/qt/pdf_export.h"
#include "exports/qt/picture_support.h"
#include "files/history.h"
#include "shell/qt/browser_view.h"
#include "shell/qt/web_page.h"
#include "shell/web_addresses.h"
#include "web_test_main.h"
#include "window_fixture.h"

using windowtest::put;
using windowtest::Window;
namespace fs = std::filesystem;

namespace {

// The program's desktop, except that what it hands to the desktop's opener is held here: the
// test ends each opener with the code the desktop would give.
class HeldOpener final : public platform::Desktop {
  public:
    explicit HeldOpener(platform::Desktop& real) : real_(real) { platform::installDesktop(this); }
    ~HeldOpener() override { platform::installDesktop(&real_); }

    std::vector<std::string> targets;
    std::vector<ProgramFinished> ends;
    bool openerMissing = false;  // no xdg-open on this desktop

    // Ends the last opener as xdg-open ends when nothing opens its target.
    void nothingOpensIt() {
        QVERIFY2(!ends.empty(), "nothing was handed to the desktop's opener");
        if (!ends.empty() && ends.back()) ends.back()(3, "xdg-open: no method available");
    }

    bool startProgramWatched(const std::string& program, const std::vector<std::string>& args,
                             const std::string& dir, ProgramFinished finished) override {
        if (program != "xdg-open")
            return real_.startProgramWatched(program, args, dir, std::move(finished));
        if (openerMissing) return false;
        targets.push_back(args.empty() ? std::string() : args.back());
        ends.push_back(std::move(finished));
        return true;
    }
    bool openWithAssociated(const std::string& target) override {
        targets.push_back(target);
        ends.emplace_back();
        return true;
    }
    bool startProgram(const std::string& program, const std::vector<std::string>& args) override {
        if (program != "xdg-open") return real_.startProgram(program, args);
        return openWithAssociated(args.empty() ? std::string() : args.back());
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

    void toldWhichFileAndWhy_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("openerMissing");
        QTest::newRow("PDF, view it") << "PDF, view it" << false;
        QTest::newRow("PDF, view it, no opener at all") << "PDF, view it" << true;
        QTest::newRow("VRML export") << "VRML export" << false;
        QTest::newRow("Browse HTML Folder") << "Browse HTML Folder" << false;
        QTest::newRow("View Data Folder") << "View Data Folder" << false;
    }
    void toldWhichFileAndWhy() {
        QFETCH(QString, command);
        QFETCH(bool, openerMissing);
        HeldOpener desk(platform::desktop());
        desk.openerMissing = openerMissing;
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
        std::vector<std::string> prompts = win->prompts();
        if (!openerMissing) {
            QCOMPARE(desk.targets, std::vector<std::string>{target});
            desk.nothingOpensIt();
            const auto later = win->prompts();
            prompts.insert(prompts.end(), later.begin(), later.end());
        }
        const std::string why =
            openerMissing
                ? "There is no program to open files and addresses with (xdg-open was not found)."
                : "No program on this desktop opens it.";
        QVERIFY(!prompts.empty());
        QCOMPARE(prompts.back(), "Unable to open\n" + target + "\n" + why);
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
        desk.nothingOpensIt();
        QVERIFY(win->prompts().empty());
        QCOMPARE(win->status(),
                 std::string("Unable to open BFDH.wrl: No program on this desktop opens it."));
    }

    // ---- pages the program shows itself ------------------------------------------------------

    void pagesOfItsOwnGoToTheWebTab_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("openerMissing");
        QTest::newRow("Help Contents") << "mnu6(0)" << false;
        QTest::newRow("Help Contents, no opener at all") << "mnu6(0)" << true;
        QTest::newRow("Help Links, Mindat") << "mnuLINK(3)" << false;
    }
    void pagesOfItsOwnGoToTheWebTab() {
        QFETCH(QString, command);
        QFETCH(bool, openerMissing);
        HeldOpener desk(platform::desktop());
        desk.openerMissing = openerMissing;
        const std::string target =
            command == "mnu6(0)" ? platform::folders().helpFile : shell::webAddresses().links[3];
        win->choose(command.toStdString());
        if (!openerMissing) {
            QCOMPARE(desk.targets, std::vector<std::string>{target});
            QCOMPARE(win->w->displayMode(), 1);  // the desktop may still show it
            desk.nothingOpensIt();
        }
        QVERIFY(win->prompts().empty());
        QCOMPARE(win->w->displayMode(), 4);
        QCOMPARE(openedAddress(), target);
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
