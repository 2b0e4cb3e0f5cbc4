// The CIF import into the face editor, the batch conversion of a folder to native files and
// the data-file browser page, on the real face editor with scripted dialogs.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <set>

#include "editor/qt/face_editor.h"
#include "engine/links.h"
#include "engine/model.h"
#include "files/cif_reader.h"
#include "files/native_file.h"
#include "files/qt/batch_convert.h"
#include "files/qt/cif_import.h"
#include "files/qt/data_browser.h"
#include "files/qt/documents.h"
#include "platform/folders.h"
#include "platform/testing/scripted.h"
#include "test_support.h"

using namespace mQV4IMPORT;
using platform::testing::Scripted;
namespace fs = std::filesystem;

namespace {
// Binary mode writes the text unchanged, so the "\r\n" line ends from qvr() reach the disk as they
// are.
void putText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
std::string fixture(const std::string& name) {
    return std::string(HABITOR_TEST_DATA) + "/cif/" + name;
}
// A minimal face file: title, a cubic cell with edge a, the face count 6, then h k l and distance
// for each cube face. Title and edge differ between files, so a converted file can be traced to
// its source.
std::string qvr(const std::string& title, const std::string& a) {
    return title + "\r\n" + a + " " + a + " " + a +
           " 90 90 90\r\n6\r\n1 0 0 1\r\n-1 0 0 1\r\n0 1 0 1\r\n"
           "0 -1 0 1\r\n0 0 1 1\r\n0 0 -1 1\r\n";
}
}  // namespace

// Qt Test runs each private slot as a test, except init() and cleanup(), which it calls before and
// after each one. Every test so gets a new folder, scripted desktop, editor and document commands,
// plus reset global state.
class CifBrowserTest : public QObject {
    Q_OBJECT

    std::unique_ptr<filestest::CipherEnvironment> env;
    std::unique_ptr<filestest::TempFolder> dir;
    std::unique_ptr<Scripted> s;
    std::unique_ptr<QWidget> page;
    // The controls are created under page and must not be used once page is gone.
    mQV4EDITOR::EditorControls c;
    std::unique_ptr<mQV4EDITOR::FaceEditor> ed;
    std::unique_ptr<DocumentCommands> docs;
    // platform::folders() is global and the browser test changes it, so init() keeps a copy for
    // cleanup() to restore.
    platform::Folders savedFolders;

    std::string t(int r, int col) { return c.grid1->textMatrix(r, col); }
    // Tests work on a copy because an import may rewrite its file and leave a .bak beside it. The
    // target name can differ from the fixture's, for example in the case of its extension.
    std::string copyFixture(const std::string& name, const std::string& as) {
        std::string p = *dir + as;
        fs::copy_file(fixture(name), p);
        return p;
    }
    // (h k l) of the rows of the face table, up to the first empty distance.
    std::set<std::string> tableFaces() {
        // Row 0 is skipped as the heading. Duplicate faces collapse in the set, so its size counts
        // different (h k l) triples.
        std::set<std::string> out;
        for (int r = 1; r < c.grid1->rowCount() && !t(r, 5).empty(); ++r)
            out.insert(t(r, 2) + " " + t(r, 3) + " " + t(r, 4));
        return out;
    }

  private slots:
    // The order matters: global state is reset first, the scripted dialogs exist before the
    // editor, the editor needs the controls on page, and the document commands refer to the
    // editor.
    void init() {
        mBFDHQV4::resetEngine();
        links::resetLinks();
        platform::shellState() = platform::ShellState{};
        env = std::make_unique<filestest::CipherEnvironment>();
        QVERIFY(env->control);
        dir = std::make_unique<filestest::TempFolder>();
        s = std::make_unique<Scripted>();
        page = std::make_unique<QWidget>();
        page->resize(700, 900);
        c = mQV4EDITOR::createEditorControls(page.get());
        ed = std::make_unique<mQV4EDITOR::FaceEditor>(c, mQV4EDITOR::EditorHooks{});
        ed->initEditor();
        ed->initPointGroupList();
        ed->installLinks();
        DocumentHooks h;
        // The editor is looked up when the hook runs, so the hook may be called only while ed is
        // alive.
        h.importCIF = [this](const std::string& p) { return importCIF(p, *ed); };
        docs = std::make_unique<DocumentCommands>(*ed, h);
        savedFolders = platform::folders();
    }
    // Teardown runs against the order of creation: docs refers to the editor and the editor works
    // on the controls of page, so each user goes before what it uses.
    void cleanup() {
        platform::folders() = savedFolders;
        docs.reset();
        ed.reset();
        page.reset();
        s.reset();
        dir.reset();
        env.reset();
        links::resetLinks();
    }

    // ---- CIF import ----

    void cubicCifGivesACube() {
        // The upper-case extension checks that OpenFile0 recognises a CIF whatever the case of its
        // ending.
        const std::string path = copyFixture("nacl.cif", "nacl.CIF");
        docs->OpenFile0(path, 0);
        QCOMPARE(c.tfUC[0]->text(), QString("5.6402"));
        QCOMPARE(c.tfUC[2]->text(), QString("5.6402"));
        QCOMPARE(c.tfUC[5]->text(), QString("90"));
        QCOMPARE(c.tfTIT->text(), QString("Halite"));
        auto& e = mBFDHQV4::engine();
        // Nothing was preset here, and the limit ends up as 3; the next test shows that a preset 2
        // survives an import. randomColors is 0 when a file is refused, so the 1 comes from an
        // accepted import.
        QCOMPARE(e.bfdhOptions.maxIndex, int16_t(3));
        QCOMPARE(e.bfdhOptions.randomColors, int16_t(1));
        QVERIFY(e.solidValid);
        // the largest spacing of a cubic cell belongs to {100}: the habit is the cube
        const std::set<std::string> cube = {"1 0 0",  "-1 0 0", "0 1 0",
                                            "0 -1 0", "0 0 1",  "0 0 -1"};
        // Rounding turns a normal such as 0.9999 into 1. For a cube the unit normals lie on the
        // axes, so they can be compared directly with the index triples.
        std::set<std::string> present;
        for (int16_t i = 0; i < e.faceCount; ++i)
            if (e.faceList[static_cast<size_t>(i)].present) {
                auto n = e.faceList[static_cast<size_t>(i)].normal;
                present.insert(std::to_string(int(std::lround(n[0]))) + " " +
                               std::to_string(int(std::lround(n[1]))) + " " +
                               std::to_string(int(std::lround(n[2]))));
            }
        QCOMPARE(present, cube);
        QCOMPARE(tableFaces().size(), size_t(6));
        QCOMPARE(s->desktop.opened, std::vector<std::string>{path});
        QVERIFY(s->dialogs.shown.empty());
    }

    void titleFallsBackToFileNameAndOptionsStay() {
        // Set before the import, to show that a limit already chosen is not replaced.
        mBFDHQV4::engine().bfdhOptions.maxIndex = 2;
        const std::string path = copyFixture("quartz.cif", "quartz.cif");
        importCIF(path, *ed);
        QCOMPARE(c.tfTIT->text(), QString("quartz.cif"));
        QCOMPARE(c.tfUC[0]->text(), QString("4.9134"));
        QCOMPARE(c.tfUC[2]->text(), QString("5.4052"));
        QCOMPARE(c.tfUC[5]->text(), QString("120"));
        QCOMPARE(mBFDHQV4::engine().bfdhOptions.maxIndex, int16_t(2));
        QVERIFY(mBFDHQV4::engine().solidValid);
        QVERIFY(tableFaces().size() >= 8);
    }

    void refusedFileChangesNothing() {
        // The preset 7 differs from the 5 in the file, so a refused import that still filled the
        // field would show.
        c.tfUC[0]->setText("7");
        c.tfTIT->setText("Before");
        const std::string path = *dir + "bad.cif";
        // Has a cell length and a space group but no atom list, which is the reason the dialog
        // must give.
        putText(path, "_cell_length_a 5\n_symmetry_space_group_name_H-M 'P 1'\n");
        QVERIFY(!importCIF(path, *ed));
        QCOMPARE(s->dialogs.shown.size(), size_t(1));
        QCOMPARE(s->dialogs.shown[0].prompt,
                 "An error occurred reading the CIF file.\n" + path +
                     "\nIt lists no atom positions (_atom_site_fract_x).");
        QCOMPARE(s->dialogs.shown[0].title, std::string("CIF Import"));
        QCOMPARE(s->dialogs.shown[0].style, platform::vbOKOnly | platform::vbCritical);
        QCOMPARE(c.tfUC[0]->text(), QString("7"));
        QCOMPARE(c.tfTIT->text(), QString("Before"));
        QVERIFY(s->desktop.opened.empty());
        // An accepted import sets this to 1, so 0 shows that the refusal came before the options
        // were touched.
        QCOMPARE(mBFDHQV4::engine().bfdhOptions.randomColors, int16_t(0));
    }

    void cleanedFileIsTheOneShown() {
        const std::string path = copyFixture("p1bar_comment.cif", "tric.cif");
        importCIF(path, *ed);
        QVERIFY(s->dialogs.shown.empty());
        QCOMPARE(c.tfTIT->text(), QString("bis(test) compound"));
        // The earlier content is kept as .bak, while the viewer gets the path under its own name.
        QVERIFY(fs::exists(path + ".bak"));
        QCOMPARE(s->desktop.opened, std::vector<std::string>{path});
    }

    // ---- batch conversion ----

    void convertsTheFolderOfTheCurrentType() {
        // Of the three files, a.qvr and b.QVR match the type of the current file whatever the
        // case, and c.txt does not, hence the count of 2.
        putText(*dir + "a.qvr", qvr("Alpha", "5"));
        putText(*dir + "b.QVR", qvr("Beta", "6"));
        putText(*dir + "c.txt", qvr("Gamma", "7"));
        // The current file decides both the folder to convert and the type to look for.
        links::documentState().currentFile = *dir + "a.qvr";
        FileListBox File1;
        QCOMPARE(convertToHBR(File1), 2L);
        QCOMPARE(s->dialogs.shown.front().title, std::string("Convert File to HBR Format"));
        QCOMPARE(s->dialogs.shown.back().prompt, std::string("2 Files converted to (*.hbr)"));
        auto a = readNativeFile(*dir + "a.hbr");
        auto b = readNativeFile(*dir + "b.hbr");
        // QVERIFY leaves the test on failure, so the results are dereferenced below only when both
        // files could be read.
        QVERIFY(a && b);
        QCOMPARE(a->title, std::string("Alpha"));
        QCOMPARE(b->title, std::string("Beta"));
        QCOMPARE(b->cell[0], 6.f);
        QVERIFY(!fs::exists(*dir + "c.hbr"));
        QCOMPARE(File1.path(), dir->path);
        QCOMPARE(File1.pattern(), std::string("*.qvr"));

        // an existing target asks; No skips it and it is not counted
        s->dialogs.shown.clear();
        // The first answer starts the conversion and the next two go to the existing targets a.hbr
        // and b.hbr: one No and one Yes leave one converted file.
        s->dialogs.msgAnswers = {platform::vbYes, platform::vbNo, platform::vbYes};
        QCOMPARE(convertToHBR(File1), 1L);
        QCOMPARE(s->dialogs.shown.back().prompt, std::string("1 Files converted to (*.hbr)"));

        // a type no file has: every file of the folder; native ones are skipped as their own target
        s->dialogs.shown.clear();
        // After the starting Yes, both existing targets get No. c.txt has no target yet and is
        // converted without a question, so the count is 1.
        s->dialogs.msgAnswers = {platform::vbYes, platform::vbNo, platform::vbNo};
        links::documentState().currentFile = *dir + "moved.xyz";
        QCOMPARE(convertToHBR(File1), 1L);
        QCOMPARE(File1.pattern(), std::string("*.*"));
        QVERIFY(fs::exists(*dir + "c.hbr"));

        s->dialogs.shown.clear();
        // A current file that is already native ends the run with -1 after a single message, again
        // whatever the case of the ending.
        links::documentState().currentFile = *dir + "a.HBR";
        QCOMPARE(convertToHBR(File1), -1L);
        QCOMPARE(s->dialogs.shown.size(), size_t(1));
        QCOMPARE(s->dialogs.shown[0].prompt, std::string("Current file already in *.hbr format"));
    }

    // ---- data-file browser ----

    void browserListsFiltersAndOpens() {
        // This folder becomes the "data" entry in the folder list, and its subfolders follow it.
        platform::folders().DIR_HKL = dir->path;
        for (const char* n : {"b.hbr", "A.hbr", "c.qvr", "d.txt"}) putText(*dir + n, "x");
        fs::create_directory(*dir + "sub");
        // Lies one level down and must not appear in the counts below, as the list covers a single
        // folder.
        putText(*dir + "sub/e.hbr", "x");
        fs::create_directory(*dir + "img");
        platform::folders().DIR_IMAGE = *dir + "img/";
        // This folder is never created; the two menu calls at the end of the test must open only
        // img/.
        platform::folders().DIR_PHOTO = *dir + "nowhere/";

        std::vector<std::pair<std::string, int>> opened;
        BrowserHooks h;
        h.OpenFile0 = [&](const std::string& p, int f) { opened.emplace_back(p, f); };
        h.sidePage = [] { return 2; };
        // One hook reads the flag and another sets it, so once the main display has been selected
        // it also reports itself as shown.
        bool mainShown = false;
        h.mainDisplayShown = [&] { return mainShown; };
        h.selectMainDisplay = [&] { mainShown = true; };
        QWidget fr1;
        DataBrowser b(&fr1, h);
        QCOMPARE(b.cmbFILTER()->count(), 6);
        QCOMPARE(b.cmbFILTER()->itemText(1), QString("*.qvr;*.hkl;*.txt"));
        QCOMPARE(b.FileList1()->headerItem()->text(0), QString("#"));

        // Setting the path refills the list under the current filter. A.hbr and b.hbr match the
        // first filter and are numbered from 1.
        b.File1().setPath(dir->path);
        QCOMPARE(b.FileList1()->topLevelItemCount(), 2);
        QCOMPARE(b.FileList1()->topLevelItem(0)->text(1), QString("A.hbr"));
        QCOMPARE(b.FileList1()->topLevelItem(1)->text(0), QString("2"));
        QCOMPARE(b.ta1()->toPlainText(), QString("2 Files"));
        QVERIFY(b.btOPEN()->isEnabled());
        // the striped background: pale, tinted band, with a darker line along each top edge
        const QImage bands = b.mem2().toImage();
        // The image is four rows high. Row 0 is pale and row 1 tinted; y = rowH is the top edge of
        // row 1 and carries the darker line, so its fill is sampled one pixel lower.
        const int rowH = bands.height() / 4;
        QCOMPARE(bands.pixelColor(2, 1), QColor(234, 244, 244));
        QCOMPARE(bands.pixelColor(2, rowH + 1), QColor(196, 225, 225));
        QCOMPARE(bands.pixelColor(2, rowH), QColor(175, 216, 216));

        // The last filter lets all four files through but not the subfolders; filter 1 leaves
        // c.qvr and d.txt and stays set for the rest of the test.
        b.cmbFILTER()->setCurrentIndex(5);
        QCOMPARE(b.FileList1()->topLevelItemCount(), 4);
        QCOMPARE(b.FileList1()->topLevelItem(0)->text(0), QString("1"));
        b.cmbFILTER()->setCurrentIndex(1);
        QCOMPARE(b.FileList1()->topLevelItemCount(), 2);

        std::string none;
        b.fillFolderList(none, 0);
        QCOMPARE(b.cmbDIR()->count(), 4);  // "...", "data", img, sub
        QCOMPARE(b.cmbDIR()->currentIndex(), 1);
        // Changing the index runs the handler. Entry 3 is sub, after "...", "data" and img, and
        // the resulting path ends in a slash.
        b.cmbDIR()->setCurrentIndex(3);
        QCOMPARE(b.File1().path(), *dir + "sub/");
        b.cmbDIR()->setCurrentIndex(0);  // "..." does nothing
        QCOMPARE(b.File1().path(), *dir + "sub/");

        // an opened document selects its folder entry and its row
        b.File1().setPath(dir->path);
        // Needs a variable of its own because fillFolderList() takes the path by reference and
        // changes it.
        std::string path = *dir + "d.txt";
        b.fillFolderList(path, 1);
        QCOMPARE(b.cmbDIR()->currentIndex(), 1);
        QCOMPARE(b.FileList1()->currentItem()->text(1), QString("d.txt"));
        // the caller's path comes back in capitals
        QCOMPARE(QString::fromStdString(path), QString::fromStdString(*dir + "d.txt").toUpper());
        // The root is not among the listed folders, so the selection falls back to "...".
        b.File1().setPath("/");
        b.fillFolderList(none, 0);
        QCOMPARE(b.cmbDIR()->currentIndex(), 0);

        // auto-load off: a click only selects; Open opens
        b.File1().setPath(dir->path);
        // With filter 1 still set, row 0 is c.qvr and row 1 is d.txt. The click handler is called
        // by hand because setting the current item is not a click.
        b.FileList1()->setCurrentItem(b.FileList1()->topLevelItem(0));
        b.FileList1_ItemClick();
        QVERIFY(opened.empty());
        b.btOPEN()->click();
        QCOMPARE(opened.size(), size_t(1));
        QCOMPARE(opened[0].first, *dir + "c.qvr");
        QCOMPARE(opened[0].second, 0);
        // auto-load on: one click opens and brings the main display forward
        b.cbOPEN()->setChecked(true);
        // The parent widget is never shown, so isVisible() would be false in either case;
        // isHidden() tells whether the button itself was hidden.
        QVERIFY(b.btOPEN()->isHidden());
        b.FileList1()->setCurrentItem(b.FileList1()->topLevelItem(1));
        b.FileList1_ItemClick();
        QCOMPARE(opened.size(), size_t(2));
        QCOMPARE(opened[1].first, *dir + "d.txt");
        QVERIFY(mainShown);
        QCOMPARE(b.File1().tag, std::string());

        // The message counts the files that pass the filter, 2 of the 4 in the folder.
        b.FileList1_ColumnClick();
        QCOMPARE(s->dialogs.shown.back().prompt, "2 Files in \n\n" + dir->path);

        DataBrowser::mnuEXPLORE_Click(2);
        DataBrowser::mnuEXPLORE_Click(3);
        QCOMPARE(s->desktop.opened, std::vector<std::string>{*dir + "img/"});
    }

    // With no rows there is nothing to open and no background image is made, so mem2() stays null.
    // Hooks left empty are enough for this path.
    void emptyFolderDisablesOpen() {
        BrowserHooks h;
        QWidget fr1;
        DataBrowser b(&fr1, h);
        b.File1().setPath(dir->path);
        QCOMPARE(b.ta1()->toPlainText(), QString("0 Files"));
        QCOMPARE(b.FileList1()->topLevelItemCount(), 0);
        QVERIFY(!b.btOPEN()->isEnabled());
        QVERIFY(b.mem2().isNull());
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(CifBrowserTest)
#include "cif_browser_qtest.moc"
