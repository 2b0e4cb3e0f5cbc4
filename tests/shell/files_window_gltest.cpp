// The crystal files as the user meets them in the running main window: batch conversion, CIF
// import and cleaning, saving over read-only files, files the program cannot open, the start
// document, settings a previous run left broken, and a home folder the cipher control cannot
// name. Menus are triggered as a click would; dialogs answer from a script.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/qt/face_editor.h"
#include "editor/qt/twin_dialog.h"
#include "engine/links.h"
#include "engine/model.h"
#include "files/history.h"
#include "files/native_file.h"
#include "platform/com/com.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/qt/qt_services.h"
#include "platform/testing/scripted.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"
#include "shell/qt/startup_qt.h"
#include "views/view_state.h"

using platform::testing::Scripted;
using shell::qt::frmQV4;
using shell::qt::hooks;
namespace fs = std::filesystem;

namespace {

std::string exeFolder() {
    return fs::canonical("/proc/self/exe").parent_path().string() + "/";
}
std::string fixture(const std::string& name) {
    return std::string(HABITOR_TEST_DATA) + "/cif/" + name;
}

void put(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}
std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
bool near(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return std::fabs(a[0] - b[0]) < 1e-5 && std::fabs(a[1] - b[1]) < 1e-5 &&
           std::fabs(a[2] - b[2]) < 1e-5;
}
unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string cube(const std::string& title, const std::string& a) {
    return title + "\r\n" + a + " " + a + " " + a +
           " 90 90 90\r\n6\r\n1 0 0 1\r\n-1 0 0 1\r\n0 1 0 1\r\n"
           "0 -1 0 1\r\n0 0 1 1\r\n0 0 -1 1\r\n";
}

}  // namespace

class FilesWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> home;
    frmQV4* w = nullptr;
    std::unique_ptr<Scripted> s;
    std::string dir;  // a folder of documents, with "/"

    void makeWindow() {
        hooks() = {};
        w = new frmQV4;
        w->Form_Load();
        w->resize(1000, 720);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        s = std::make_unique<Scripted>();
    }
    void closeWindow() {
        s.reset();
        delete w;
        w = nullptr;
        hooks() = {};
    }
    void trigger(const std::string& id) {
        QAction* a = w->menuAction(id);
        QVERIFY2(a, id.c_str());
        a->trigger();
    }
    // File > Open as the user does it; edits of the crystal before are not kept (No to the
    // question about saving them).
    void openByDialog(const std::string& path) {
        if (links::documentState().dataEdited != 0 && mBFDHQV4::engine().faceCount > 0)
            s->dialogs.msgAnswers.push_front(platform::vbNo);
        s->dialogs.fileAnswers.push_back(path);
        trigger("mnu1(1)");
    }
    QString title() { return w->findChild<QLineEdit*>("tfTIT")->text(); }
    QString cellField(int i) {
        return w->findChild<QLineEdit*>(QString("tfUC(%1)").arg(i))->text();
    }
    int pointGroup() { return w->findChild<QComboBox*>("cmbPG")->currentIndex(); }
    std::string lastBox() {
        return s->dialogs.shown.empty() ? std::string() : s->dialogs.shown.back().prompt;
    }

  private slots:
    void init() {
        home = std::make_unique<QTemporaryDir>();
        const QString h = home->path();
        qputenv("HOME", h.toUtf8());
        qputenv("XDG_DATA_HOME", (h + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (h + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (h + "/cache").toUtf8());
        qputenv("TMPDIR", (h + "/tmp").toUtf8());
        QDir().mkpath(h + "/tmp");
        qunsetenv("XDG_RUNTIME_DIR");
        // The program folder is the tests' own: the cipher control lies beside them.
        platform::initFolders(exeFolder());
        dir = (h + "/docs/").toStdString();
        QDir().mkpath(QString::fromStdString(dir));
        // each test starts as the program does: no crystal, nothing edited
        mBFDHQV4::resetEngine();
        links::resetLinks();
        makeWindow();
    }
    void cleanup() {
        closeWindow();
        home.reset();
    }

    // ---- Options > Convert to *.hbr ------------------------------------------------------------

    void batchConversionWritesOnlyCrystals() {
        put(dir + "good.qvr", cube("Good", "5"));
        put(dir + "notes.qvr",
            "Notes\r\nbuy milk eggs bread and tea\r\n1\r\nfirst second third fourth\r\n");
        put(dir + "X.HBR", "not a document either");
        put(dir + "pic.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        openByDialog(dir + "good.qvr");
        QCOMPARE(title(), QString("Good"));

        s->dialogs.shown.clear();
        s->dialogs.msgAnswers = {platform::vbYes};
        trigger("mnu4(7)");
        QCOMPARE(lastBox(), std::string("1 Files converted to (*.hbr)\n\n1 skipped:\nnotes.qvr: "
                                        "Input file format error in line 2: Lattice parameter a: "
                                        "a number above 0, up to 3.402823E+38"));
        auto good = mQV4IMPORT::readNativeFile(dir + "good.hbr");
        QVERIFY(good);
        QCOMPARE(good->title, std::string("Good"));
        QCOMPARE(good->nPolygons, int16_t(6));
        QVERIFY(!fs::exists(dir + "notes.hbr"));
        QVERIFY(!fs::exists(dir + "X.hbr"));

        // A folder where the document's type matches nothing: every file is tried, and only
        // the crystal is written (after the question about its existing native file).
        fs::copy_file(dir + "good.qvr", dir + "moved.txt");
        openByDialog(dir + "moved.txt");
        fs::remove(dir + "moved.txt");
        s->dialogs.shown.clear();
        s->dialogs.msgAnswers = {platform::vbYes, platform::vbYes};
        trigger("mnu4(7)");
        const std::string report = lastBox();
        QVERIFY2(report.rfind("1 Files converted to (*.hbr)\n\n2 skipped:\n", 0) == 0,
                 report.c_str());
        QVERIFY2(report.find("\nnotes.qvr: Input file format error in line 2: Lattice parameter "
                             "a:") != std::string::npos,
                 report.c_str());
        QVERIFY2(report.find("\npic.png: Input file format error in line 2") != std::string::npos,
                 report.c_str());
        QVERIFY(!fs::exists(dir + "pic.hbr"));
        QVERIFY(!fs::exists(dir + "X.hbr"));
        QCOMPARE(slurp(dir + "X.HBR"), std::string("not a document either"));

        // Esc stops the run
        fs::remove(dir + "good.hbr");
        openByDialog(dir + "good.qvr");
        s->dialogs.msgAnswers = {platform::vbYes};
        s->desktop.escAfterPolls = 0;
        trigger("mnu4(7)");
        s->desktop.escAfterPolls = -1;
        QCOMPARE(lastBox(), std::string("0 Files converted to (*.hbr)\n\nStopped by Esc."));
        QVERIFY(!fs::exists(dir + "good.hbr"));
    }

    // ---- CIF import
    // ------------------------------------------------------------------------------

    void cifImportTakesThePointGroupAndTheName() {
        fs::copy_file(fixture("nacl.cif"), dir + "nacl.cif");
        fs::copy_file(fixture("calcite.cif"), dir + "calcite.CIF");
        openByDialog(exeFolder() + "Data/Quartz.hbr");
        QCOMPARE(s->frame.panelText(1), std::string("Quartz.hbr"));
        const std::string quartzCell = s->frame.panelText(3);
        openByDialog(dir + "nacl.cif");
        QCOMPARE(pointGroup(), 32);  // F m -3 m
        QCOMPARE(links::documentState().currentFile, dir + "nacl.hbr");
        // the status line names the imported file and its cell, not the document before
        QCOMPARE(s->frame.panelText(1), std::string("nacl.cif"));
        QCOMPARE(s->frame.tooltip, dir + "nacl.cif");
        QVERIFY2(s->frame.panelText(3) != quartzCell &&
                     s->frame.panelText(3).find("5.6402") != std::string::npos,
                 s->frame.panelText(3).c_str());
        // a hexagonal cell after a cubic one: the cubic group does not stay
        openByDialog(dir + "calcite.CIF");
        QCOMPARE(pointGroup(), 13);  // R -3 c on hexagonal axes
        QCOMPARE(cellField(5), QString("120"));
        QCOMPARE(links::documentState().currentFile, dir + "calcite.hbr");
        // Reload has no saved document to read again, and says so: History keeps the CIF at
        // its head
        const QString imported = title();
        s->dialogs.shown.clear();
        trigger("mnu1(3)");
        QCOMPARE(s->dialogs.shown.size(), size_t(1));
        QCOMPARE(s->dialogs.shown[0].prompt,
                 "Nothing to reload: there is no file\n" + dir +
                     "calcite.hbr\nThe crystal is new or imported and has not been saved yet, or "
                     "its file was removed.");
        QCOMPARE(s->dialogs.shown[0].title, std::string("Reload"));
        QCOMPARE(mQV4IMPORT::historyList().entries.front(), dir + "calcite.CIF");
        QVERIFY(!fs::exists(dir + "calcite.hbr"));
        QCOMPARE(title(), imported);
        // Save proposes the CIF's name in the CIF's folder
        s->dialogs.fileAnswers.push_back(std::nullopt);
        trigger("mnu1(2)");
        QCOMPARE(s->dialogs.fileDialogs.back().fileName, std::string("calcite"));
        QCOMPARE(s->dialogs.fileDialogs.back().initDir, dir);

        // the newer symmetry names are read too
        put(dir + "zinc.cif",
            "_chemical_name_mineral Zincite\n_cell_length_a 3.25\n_cell_length_c 5.21\n"
            "_cell_angle_gamma 120\n_space_group_name_H-M_alt 'P 63 m c'\n"
            "loop_\n_atom_site_label\n_atom_site_fract_x\nZn1 0.333\n");
        openByDialog(dir + "zinc.cif");
        QCOMPARE(title(), QString("Zincite"));
        QCOMPARE(pointGroup(), 26);  // 6mm
        put(dir + "hall.cif",
            "_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_beta 100\n"
            "_space_group_name_Hall '-P 2ybc'\nloop_\n_atom_site_label\n_atom_site_fract_x\nC1 "
            "0.1\n");
        openByDialog(dir + "hall.cif");
        QCOMPARE(pointGroup(), 5);  // 2/m
        QCOMPARE(cellField(4), QString("100"));
        // rhombohedral axes: the list's trigonal groups are on hexagonal axes, and choosing one
        // would rewrite the cell; the cell stays and no group is claimed
        put(dir + "rhomb.cif",
            "_cell_length_a 5\n_cell_angle_alpha 70\n_space_group_name_H-M_alt 'R -3 m :R'\n"
            "loop_\n_atom_site_label\n_atom_site_fract_x\nC1 0.1\n");
        openByDialog(dir + "rhomb.cif");
        QCOMPARE(pointGroup(), 0);
        QCOMPARE(cellField(3), QString("70"));
        QCOMPARE(cellField(5), QString("70"));
    }

    void cifCleanerRefusesAReadOnlyFile() {
        const std::string path = dir + "ro.cif";
        fs::copy_file(fixture("p1bar_comment.cif"), path);
        const std::string original = slurp(path);
        ::chmod(path.c_str(), 0444);
        put(dir + "first.qvr", cube("First", "4"));
        openByDialog(dir + "first.qvr");
        s->dialogs.shown.clear();
        openByDialog(path);
        QCOMPARE(lastBox(), "An error occurred reading the CIF file.\n" + path +
                                "\nThe file cannot be cleaned: Permission denied");
        QCOMPARE(slurp(path), original);
        QCOMPARE(modeOf(path), 0444u);
        QVERIFY(!fs::exists(path + ".bak"));
        QCOMPARE(title(), QString("First"));
        // writable, it is cleaned once with its own copy beside it, and imported
        ::chmod(path.c_str(), 0644);
        openByDialog(path);
        QCOMPARE(title(), QString("bis(test) compound"));
        QCOMPARE(slurp(path + ".bak"), original);
        QCOMPARE(modeOf(path), 0644u);
    }

    // ---- saving --------------------------------------------------------------------------------

    void readOnlyTargetsAreRefusedAndModesKept() {
        put(dir + "doc.qvr", cube("Doc", "5"));
        openByDialog(dir + "doc.qvr");
        put(dir + "ro.hbr", "keep");
        ::chmod((dir + "ro.hbr").c_str(), 0444);
        s->dialogs.fileAnswers.push_back(dir + "ro.hbr");
        s->dialogs.msgAnswers = {platform::vbYes};  // replace it? yes
        trigger("mnu1(2)");
        QCOMPARE(lastBox(), std::string("Unable to save ro.hbr\nPermission denied"));
        QCOMPARE(slurp(dir + "ro.hbr"), std::string("keep"));
        QCOMPARE(modeOf(dir + "ro.hbr"), 0444u);

        put(dir + "shared.hbr", "old");
        ::chmod((dir + "shared.hbr").c_str(), 0640);
        s->dialogs.fileAnswers.push_back(dir + "shared.hbr");
        s->dialogs.msgAnswers = {platform::vbYes};
        trigger("mnu1(2)");
        QVERIFY(mQV4IMPORT::readNativeFile(dir + "shared.hbr"));
        QCOMPARE(modeOf(dir + "shared.hbr"), 0640u);
        put(dir + "shared.qvr", "old");
        ::chmod((dir + "shared.qvr").c_str(), 0604);
        s->dialogs.fileAnswers.push_back(dir + "shared.qvr");
        s->dialogs.msgAnswers = {platform::vbYes};
        trigger("mnuE3D(3)");
        QCOMPARE(slurp(dir + "shared.qvr").substr(0, 5), std::string("Doc\r\n"));
        QCOMPARE(modeOf(dir + "shared.qvr"), 0604u);
        // nothing but the documents lies in the folder: no temporary file stayed behind
        QCOMPARE(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4);
    }

    // A save onto a full disk says so, and the file there stays as it was.
    void fullDiskIsNamed() {
        const std::string full = dir + "full/";
        QDir().mkpath(QString::fromStdString(full));
        if (::geteuid() != 0 ||
            std::system(("mount -t tmpfs -o size=64k tmpfs '" + full + "' 2>/dev/null").c_str()) !=
                0)
            QSKIP("needs a small file system of its own, which only the administrator may mount");
        put(dir + "doc.qvr", cube("Doc", "5"));
        openByDialog(dir + "doc.qvr");
        put(full + "doc.hbr", "old");
        {
            std::ofstream filler(full + "filler", std::ios::binary);
            std::string block(4096, 'x');
            while (filler.write(block.data(), block.size())) {
            }
        }
        s->dialogs.fileAnswers.push_back(full + "doc.hbr");
        s->dialogs.msgAnswers = {platform::vbYes};
        trigger("mnu1(2)");
        const std::string said = lastBox();
        const std::string saved = slurp(full + "doc.hbr");
        const auto left = std::distance(fs::directory_iterator(full), fs::directory_iterator());
        std::system(("umount '" + full + "'").c_str());
        QCOMPARE(said, std::string("Unable to save doc.hbr\nDisk full"));
        QCOMPARE(saved, std::string("old"));
        QCOMPARE(left, 2);  // doc.hbr and the filler: no temporary file stayed
    }

    // The private scratch folder, gone while the program runs (a logout's clean-up): the next
    // save makes it again, private as before; where it cannot be made, the message names it.
    void aLostScratchFolderIsMadeAgainOrNamed() {
        put(dir + "doc.qvr", cube("Doc", "5"));
        openByDialog(dir + "doc.qvr");
        const std::string tmp = platform::folders().TMP;
        fs::remove_all(tmp);
        s->dialogs.fileAnswers.push_back(dir + "doc.hbr");
        trigger("mnu1(2)");
        QCOMPARE(lastBox(), std::string());
        QVERIFY(mQV4IMPORT::readNativeFile(dir + "doc.hbr"));
        QCOMPARE(modeOf(tmp), 0700u);

        // Nor any other private folder to be had: the system's temporary folder is a file.
        fs::remove_all(tmp);
        put(tmp.substr(0, tmp.size() - 1), "a file where the folder was");
        const std::string notAFolder = home->path().toStdString() + "/tmp/not-a-folder";
        put(notAFolder, "");
        qputenv("TMPDIR", notAFolder.c_str());
        s->dialogs.fileAnswers.push_back(dir + "again.hbr");
        trigger("mnu1(2)");
        const std::string said = lastBox();
        QVERIFY2(said.rfind("Unable to save again.hbr\nThe scratch folder " + tmp + " ", 0) == 0,
                 said.c_str());
        QVERIFY(!fs::exists(dir + "again.hbr"));
    }

    // The scratch copies of a document are unencrypted: where something else has taken the
    // scratch folder's place (a link to a folder elsewhere, the folder opened to others, a
    // file), saving and opening go through a fresh private folder, and nothing is written
    // into what was put there.
    void aScratchFolderNoLongerPrivateIsNeverWrittenInto_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("a link to a folder of the user's") << 0;
        QTest::newRow("the folder opened to others") << 1;
        QTest::newRow("a file") << 2;
    }
    void aScratchFolderNoLongerPrivateIsNeverWrittenInto() {
        QFETCH(int, kind);
        put(dir + "doc.qvr", cube("Doc", "5"));
        openByDialog(dir + "doc.qvr");
        const std::string tmp = platform::folders().TMP;
        const std::string place = tmp.substr(0, tmp.size() - 1);
        const std::string elsewhere = home->path().toStdString() + "/elsewhere";
        fs::remove_all(tmp);
        fs::create_directories(elsewhere);
        ::chmod(elsewhere.c_str(), 0700);
        if (kind == 0) fs::create_directory_symlink(elsewhere, place);
        if (kind == 1) {
            fs::create_directory(place);
            ::chmod(place.c_str(), 0755);
        }
        if (kind == 2) put(place, "the user's");
        // Every file made or written where the scratch folder was is seen.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, (kind == 1 ? place : elsewhere).c_str(),
                                    IN_CREATE | IN_MODIFY | IN_MOVED_TO) >= 0);

        s->dialogs.fileAnswers.push_back(dir + "doc.hbr");
        trigger("mnu1(2)");
        QCOMPARE(lastBox(), std::string());
        openByDialog(dir + "doc.hbr");
        QCOMPARE(lastBox(), std::string());
        QCOMPARE(title(), QString("Doc"));

        char events[4096];
        const ssize_t seen = ::read(watch, events, sizeof events);
        ::close(watch);
        QVERIFY2(seen <= 0, "a scratch file went where the scratch folder was");
        QVERIFY(platform::folders().TMP != tmp);
        QCOMPARE(modeOf(platform::folders().TMP), 0700u);
        QVERIFY(
            !fs::is_symlink(platform::folders().TMP.substr(0, platform::folders().TMP.size() - 1)));
        if (kind == 0) QVERIFY(fs::is_symlink(place));
        if (kind == 1) QCOMPARE(modeOf(place), 0755u);
        if (kind == 2) QCOMPARE(slurp(place), std::string("the user's"));
    }

    // A full disk under the scratch folder is named: with room to spare beside the document,
    // "Disk full" alone would send the user looking in the wrong place.
    void aFullScratchDiskIsNamed() {
        put(dir + "doc.qvr", cube("Doc", "5"));
        openByDialog(dir + "doc.qvr");
        s->dialogs.fileAnswers.push_back(dir + "doc.hbr");
        trigger("mnu1(2)");
        QCOMPARE(lastBox(), std::string());
        const std::string tmp = platform::folders().TMP;
        platform::fileWriting().write = [](int fd, const void* data, size_t size) -> ssize_t {
            std::error_code ec;
            const std::string file =
                fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
            if (file.rfind(platform::folders().TMP, 0) == 0) {
                errno = ENOSPC;
                return -1;
            }
            return ::write(fd, data, size);
        };
        const std::string full = "The disk that holds the scratch folder " + tmp + " is full";
        s->dialogs.fileAnswers.push_back(dir + "again.hbr");
        trigger("mnu1(2)");
        const std::string saying = lastBox();
        s->dialogs.shown.clear();
        openByDialog(dir + "doc.hbr");
        const std::string opening = lastBox();
        platform::fileWriting() = {};
        QCOMPARE(saying, "Unable to save again.hbr\n" + full);
        QVERIFY(!fs::exists(dir + "again.hbr"));
        QCOMPARE(opening, "Unable to open doc.hbr\n" + full);
    }

    // A folder that is not there is said to be missing, not taken for a missing file.
    void aMissingFolderIsNamed() {
        put(dir + "doc.qvr", cube("Doc", "5"));
        openByDialog(dir + "doc.qvr");
        s->dialogs.fileAnswers.push_back(dir + "gone/doc.hbr");
        trigger("mnu1(2)");
        QCOMPARE(lastBox(), "Unable to save doc.hbr\nThe folder " + dir + "gone/ does not exist");
    }

    // The add-face dialog keeps its list of multiple forms in "forms.ini" when it closes: a
    // read-only list is not replaced behind the user's back, and the user is told.
    void readOnlyFormsListIsToldAndKept() {
        const std::string forms = platform::folders().DIR_APP + "forms.ini";
        put(forms, "keep");
        ::chmod(forms.c_str(), 0444);
        w->findChild<QComboBox*>("cmbPG")->setCurrentIndex(32);
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        closer.start(50);
        w->findChild<QPushButton*>("btADD")->click();
        closer.stop();
        QCOMPARE(lastBox(), "The list of multiple forms could not be saved:\n" + forms +
                                "\nPermission denied");
        QCOMPARE(slurp(forms), std::string("keep"));
        QCOMPARE(modeOf(forms), 0444u);
        // writable, it is replaced and keeps its mode
        ::chmod(forms.c_str(), 0640);
        closer.start(50);
        w->findChild<QPushButton*>("btADD")->click();
        closer.stop();
        QVERIFY(slurp(forms) != "keep");
        QCOMPARE(modeOf(forms), 0640u);
    }

    // A name typed without an extension in the real save dialog gets the filter's, and the
    // question about an existing file is about that name.
    void saveDialogAddsTheExtension() {
        put(dir + "garnet.qvr", cube("Garnet", "11.5"));
        openByDialog(dir + "garnet.qvr");
        s.reset();
        platform::qt::installQtServices();
        std::vector<std::string> typed{"garnet_text", "garnet_text", "garnet_doc"};
        QStringList questions;
        bool replace = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (auto* fd = qobject_cast<QFileDialog*>(m)) {
                if (typed.empty()) return fd->reject();
                // typed into the dialog's name field as the user does, then Enter
                fd->setDirectory(QString::fromStdString(dir));
                auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
                if (!edit) return fd->reject();
                edit->setText(QString::fromStdString(typed.front()));
                typed.erase(typed.begin());
                QTest::keyClick(edit, Qt::Key_Return);
            } else if (auto* box = qobject_cast<QMessageBox*>(m)) {
                questions << box->text();
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            }
        });
        driver.start(50);
        trigger("mnuE3D(3)");
        QTRY_VERIFY(fs::exists(dir + "garnet_text.qvr"));
        QVERIFY(!fs::exists(dir + "garnet_text"));
        QCOMPARE(slurp(dir + "garnet_text.qvr").substr(0, 8), std::string("Garnet\r\n"));
        // the second time the file exists: the question names it, with its extension
        put(dir + "garnet_text.qvr", "mine");
        trigger("mnuE3D(3)");
        QTRY_COMPARE(questions.size(), qsizetype(1));
        QVERIFY2(questions[0].contains(QString::fromStdString(dir + "garnet_text.qvr")),
                 qPrintable(questions[0]));
        QCOMPARE(slurp(dir + "garnet_text.qvr"), std::string("mine"));
        trigger("mnu1(2)");
        QTRY_VERIFY(fs::exists(dir + "garnet_doc.hbr"));
        QVERIFY(mQV4IMPORT::readNativeFile(dir + "garnet_doc.hbr"));
        driver.stop();
        s = std::make_unique<Scripted>();
    }

    // The real Open dialog names each kind of file once, and the text files' kind lists them.
    void openDialogShowsEachFiltersPatternsOnce() {
        for (const char* name : {"a.qvr", "b.hkl", "c.txt", "d.hbr"})
            put(dir + name, cube("Cube", "5"));
        s.reset();
        platform::qt::installQtServices();
        QStringList filters, textFiles;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!fd) return;
            driver.stop();
            filters = fd->nameFilters();
            fd->setDirectory(QString::fromStdString(dir));
            if (filters.size() > 2) fd->selectNameFilter(filters[2]);
            auto* list = fd->findChild<QAbstractItemView*>("listView");
            // The dialog reads the folder on its own time.
            auto rows = [list] { return list ? list->model()->rowCount(list->rootIndex()) : 0; };
            (void)QTest::qWaitFor([&] { return rows() >= 3; }, 5000);
            QTest::qWait(100);
            for (int r = 0; r < rows(); ++r)
                textFiles << list->model()->index(r, 0, list->rootIndex()).data().toString();
            fd->reject();
        });
        driver.start(50);
        trigger("mnu1(1)");
        QTRY_VERIFY(!filters.isEmpty());
        driver.stop();
        s = std::make_unique<Scripted>();
        QCOMPARE(filters,
                 QStringList({"Habitor Files (*.hbr)", "Crystallographic Information File (*.cif)",
                              "Quarvel Files (*.hkl *.qvr *.txt)", "All Files (*.*)"}));
        textFiles.sort();
        QCOMPARE(textFiles, QStringList({"a.qvr", "b.hkl", "c.txt"}));
    }

    // ---- documents opened after another crystal ------------------------------------------------

    // Save as the user does it: File > Save, the name typed into the dialog.
    void saveAs(const std::string& path) {
        s->dialogs.fileAnswers.push_back(path);
        trigger("mnu1(2)");
        QVERIFY2(fs::exists(path), path.c_str());
    }

    // The axes start at the crystal's own origin: an opened document's centre is the one its
    // own solid had, not the one of the crystal computed before it.
    void openedDocumentHasItsOwnCentre() {
        put(dir + "offset.qvr",
            "Offset\r\n5 5 5 90 90 90\r\n6\r\n1 0 0 1\r\n-1 0 0 3\r\n0 1 0 2\r\n"
            "0 -1 0 1\r\n0 0 1 1\r\n0 0 -1 1.5\r\n");
        put(dir + "other.qvr",
            "Other\r\n5 5 5 90 90 90\r\n6\r\n1 0 0 4\r\n-1 0 0 1\r\n0 1 0 1\r\n"
            "0 -1 0 2\r\n0 0 1 1\r\n0 0 -1 1\r\n");
        openByDialog(dir + "offset.qvr");
        const auto own = mBFDHQV4::engine().solidCentre;
        const auto axes = views::viewState().axisEnds;
        QVERIFY(near(own, {-1, 0.5f, -0.25f}));
        saveAs(dir + "offset.hbr");

        openByDialog(dir + "other.qvr");
        QVERIFY(near(mBFDHQV4::engine().solidCentre, {1.5f, -0.5f, 0}));
        openByDialog(dir + "offset.hbr");
        QCOMPARE(title(), QString("Offset"));
        QVERIFY(near(mBFDHQV4::engine().solidCentre, own));
        for (int a = 0; a < 3; ++a)
            QVERIFY2(near(views::viewState().axisEnds[a], axes[a]), std::to_string(a).c_str());
    }

    // Every sample installed with the program opens as the crystal its source describes:
    // title, cell, point group and every face row, with a solid in which every face shows.
    void everySampleOpensAsItsSource() {
        const fs::path sources = fs::path(HABITOR_TEST_DATA) / ".." / ".." / "samples" / "sources";
        auto* grid = w->findChild<mQV4EDITOR::FaceGrid*>();
        QVERIFY(grid);
        int seen = 0;
        for (const auto& entry : fs::recursive_directory_iterator(sources)) {
            if (entry.path().extension() != ".qvr") continue;
            const std::string rel =
                fs::relative(entry.path(), sources).replace_extension(".hbr").string();
            std::ifstream in(entry.path());
            std::string wanted, cellLine, line;
            std::getline(in, wanted);
            if (!wanted.empty() && wanted.back() == '\r') wanted.pop_back();
            std::getline(in, cellLine);
            std::getline(in, line);
            const int n = std::stoi(line);
            std::istringstream cell(cellLine);
            float value[6];
            int group = 0;
            for (float& v : value) cell >> v;
            cell >> group;

            s->dialogs.shown.clear();
            openByDialog(exeFolder() + "Data/" + rel);
            QVERIFY2(s->dialogs.shown.empty(), (rel + ": " + lastBox()).c_str());
            QCOMPARE(title().toStdString(), wanted);
            for (int i = 0; i < 6; ++i)
                QVERIFY2(std::fabs(cellField(i).toFloat() - value[i]) < 1e-4f,
                         (rel + " cell " + std::to_string(i)).c_str());
            QVERIFY2(pointGroup() == group, rel.c_str());
            QCOMPARE(int(mBFDHQV4::engine().faceCount), n);
            for (int r = 1; r <= n; ++r) {
                std::getline(in, line);
                std::istringstream face(line);
                std::string hkld[4];
                for (auto& x : hkld) face >> x;
                for (int k = 0; k < 4; ++k)
                    QVERIFY2(std::fabs(std::stof(grid->textMatrix(r, 2 + k)) - std::stof(hkld[k])) <
                                 1e-5f,
                             (rel + " row " + std::to_string(r)).c_str());
                QVERIFY2(mBFDHQV4::engine().faceList[size_t(r - 1)].present != 0,
                         (rel + " face " + std::to_string(r) + " absent").c_str());
            }
            ++seen;
        }
        QVERIFY(seen >= 10);
    }

    // The cell of an opened document is shown beside the face count, readable in full.
    void statusBarShowsTheOpenedCell() {
        platform::installMainFrame(w);
        auto* panel = w->findChild<QLabel*>("stb.panel3");
        QVERIFY(panel);
        for (const std::string name : {"Data/Quartz.hbr", "Data/SampleSetC/Albite.hbr"}) {
            openByDialog(exeFolder() + name);
            QCOMPARE(w->panelText(3), mBFDHQV4::getCellText());
            QVERIFY2(w->panelText(3).find(name == "Data/Quartz.hbr" ? "4.913" : "8.144") !=
                         std::string::npos,
                     w->panelText(3).c_str());
            QApplication::processEvents();
            QVERIFY(panel->isVisible());
            QVERIFY2(panel->contentsRect().width() >=
                         panel->fontMetrics().horizontalAdvance(panel->text()),
                     w->panelText(3).c_str());
        }
    }

    // An opened document's table starts at its first row, also once the table takes the focus
    // (the current cell is where the table scrolls back to).
    void openedTableStartsAtItsFirstRow() {
        put(dir + "many.qvr",
            "Many\r\n5 5 5 90 90 90\r\n6\r\n1 0 0 1\r\n-1 0 0 1\r\n0 1 0 1\r\n"
            "0 -1 0 1\r\n0 0 1 1\r\n0 0 -1 1\r\n");
        auto* grid = w->findChild<mQV4EDITOR::FaceGrid*>();
        for (const std::string name : {"many.qvr", "many.hbr"}) {
            if (name == "many.hbr") saveAs(dir + name);
            openByDialog(dir + name);
            QVERIFY2(grid->row() == 1, name.c_str());
            grid->setFocus();
            grid->scrollTo(grid->currentIndex());
            QCOMPARE(grid->rowAt(0), 0);
        }
    }

    // A title longer than its box shows its beginning after every kind of open, not its end.
    void openedTitleShowsItsBeginning() {
        const std::string longTitle =
            "Quartz SiO2, left-handed, prism and positive and negative rhombohedra";
        put(dir + "long.qvr",
            longTitle + "\r\n4.9 4.9 5.4 90 90 120\r\n2\r\n0 0 1 1\r\n0 0 -1 1\r\n");
        put(dir + "long.cif",
            "_chemical_name_mineral '" + longTitle +
                "'\n_cell_length_a 4.9\n_cell_length_c 5.4\n"
                "_cell_angle_gamma 120\n_symmetry_space_group_name_H-M 'P 32 2 1'\n"
                "loop_\n_atom_site_label\n_atom_site_fract_x\nSi1 0.47\n");
        auto* box = w->findChild<QLineEdit*>("tfTIT");
        QVERIFY(box->fontMetrics().horizontalAdvance(QString::fromStdString(longTitle)) >
                box->width());
        for (const std::string name : {"long.qvr", "long.hbr", "long.cif"}) {
            if (name == "long.hbr") saveAs(dir + name);
            box->setCursorPosition(3);
            openByDialog(dir + name);
            QCOMPARE(title().toStdString(), longTitle);
            QVERIFY2(box->cursorPosition() == 0, name.c_str());
        }
    }

    // A reflection twin saved, opened, saved again and opened again: both files hold the same
    // two individuals, and every opened face belongs to the individual it had.
    void reopenedTwinSavesBothIndividuals() {
        put(dir + "cube.qvr",
            "Cube\r\n5 5 5 90 90 90\r\n7\r\n1 1 1 5\r\n1 0 0 1\r\n-1 0 0 1\r\n"
            "0 1 0 1\r\n0 -1 0 1\r\n0 0 1 1\r\n0 0 -1 1\r\n");
        openByDialog(dir + "cube.qvr");
        QToolBar* tb = w->toolbar();
        QWidget* b = tb->widgetForAction(w->toolAction(19));
        QTest::mouseClick(tb, Qt::RightButton, {},
                          QPoint(b->x() + b->width() / 2, b->height() / 2));
        auto* d = w->findChild<mQV4EDITOR::dlgTWIN*>();
        QVERIFY(d && d->isVisible());
        d->opTWIN[2]->click();
        d->tfPlane[0]->setText("1");
        d->tfPlane[1]->setText("1");
        d->tfPlane[2]->setText("0");
        d->chkComposition->setChecked(false);
        d->OKButton->click();
        const auto& e = mBFDHQV4::engine();
        QCOMPARE(int(e.faceCount), 13);  // the (1 1 1) face is absent: six copies
        std::vector<int16_t> individuals;
        for (int f = 0; f < e.faceCount; ++f) individuals.push_back(e.faceList[f].individual);
        auto opened = [&] {
            std::vector<int16_t> now;
            for (int f = 0; f < e.faceCount; ++f) now.push_back(e.faceList[f].individual);
            return now;
        };

        saveAs(dir + "twin.hbr");
        openByDialog(dir + "twin.hbr");
        QCOMPARE(opened(), individuals);
        saveAs(dir + "twin again.hbr");
        openByDialog(dir + "twin again.hbr");
        QCOMPARE(opened(), individuals);

        const auto first = mQV4IMPORT::readNativeFile(dir + "twin.hbr");
        const auto second = mQV4IMPORT::readNativeFile(dir + "twin again.hbr");
        QVERIFY(first && second);
        QCOMPARE(int(first->nIndividuals), 2);
        QCOMPARE(int(second->nIndividuals), 2);
        QCOMPARE(second->vertices, first->vertices);
        QCOMPARE(second->rows, first->rows);
        for (size_t p = 0; p < first->polygons.size(); ++p)
            QCOMPARE(second->polygons[p].indices, first->polygons[p].indices);
        // the copies' rows are their sources': face 7 is the copy of face 1, (1 0 0) at 1
        QCOMPARE(first->row(7, 0), 1.0f);
        QCOMPARE(first->row(7, 1), 0.0f);
        QCOMPARE(first->row(7, 3), 1.0f);
    }

    // ---- opening ------------------------------------------------------------------------------

    void filesThatCannotBeOpenedSayWhy_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("said");
        QTest::newRow("count past the table")
            << "many.qvr"
            << "Error: Too many faces: the file holds 32767, at most 32756 can be read";
        QTest::newRow("count past 16 bits")
            << "more.qvr"
            << "Error: Too many faces: the file holds 40000, at most 32756 can be read";
        QTest::newRow("too large")
            << "huge.qvr"
            << "Error: The file is too large (200 MB; at most 16 MB are read)";
        QTest::newRow("missing") << "gone.qvr"
                                 << "Error: File not found";
        QTest::newRow("native too large")
            << "huge.hbr"
            << "Unable to open huge.hbr\nThe file is too large (200 MB; at most 64 MB are read)";
        QTest::newRow("broken") << "broken.qvr"
                                << "Error: Input File Format Error\nInput file format error in "
                                   "line 4: a face needs h, k, l and a distance";
        QTest::newRow("cell past a float")
            << "bigcell.qvr"
            << "Error: Input File Format Error\nInput file format error in line 2: Lattice "
               "parameter a: a number above 0, up to 3.402823E+38";
        QTest::newRow("distance past a float")
            << "bigface.qvr"
            << "Error: Input File Format Error\nInput file format error in line 5: Distance: a "
               "number above 0, up to 32767";
    }
    void filesThatCannotBeOpenedSayWhy() {
        QFETCH(QString, name);
        QFETCH(QString, said);
        put(dir + "before.qvr", cube("Before", "5"));
        openByDialog(dir + "before.qvr");
        put(dir + "many.qvr", "Many\r\n5 5 5 90 90 90\r\n32767\r\n1 0 0 1\r\n");
        put(dir + "more.qvr", "More\r\n5 5 5 90 90 90\r\n40000\r\n1 0 0 1\r\n");
        put(dir + "broken.qvr", "Broken\r\n5 5 5 90 90 90\r\n2\r\n1 0\r\n");
        put(dir + "bigcell.qvr", "Big\r\n1e999 5 5 90 90 90\r\n2\r\n1 0 0 1\r\n-1 0 0 1\r\n");
        put(dir + "bigface.qvr", "Big\r\n5 5 5 90 90 90\r\n2\r\n1 0 0 1\r\n-1 0 0 4e38\r\n");
        for (const char* big : {"huge.qvr", "huge.hbr"}) {
            put(dir + big, "Huge\r\n");
            fs::resize_file(dir + big, 200u << 20);  // sparse: nothing is written
        }
        const std::string grid0 = w->findChild<QLineEdit*>("tfUC(0)")->text().toStdString();
        s->dialogs.shown.clear();
        openByDialog(dir + name.toStdString());
        QCOMPARE(QString::fromStdString(lastBox()), said);
        // the whole file was read and checked before anything changed
        QCOMPARE(title(), QString("Before"));
        QCOMPARE(cellField(0).toStdString(), grid0);
        QCOMPARE(mBFDHQV4::engine().faceCount, int16_t(6));
    }

    void startDocumentProblemsAreTold() {
        put(dir + "recent.qvr", cube("Recent", "5"));
        put(dir + "recent.hbr", "x");
        openByDialog(dir + "recent.qvr");
        s->dialogs.fileAnswers.push_back(dir + "recent.hbr");
        s->dialogs.msgAnswers = {platform::vbYes};
        trigger("mnu1(2)");
        const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
            {{dir}, "Unable to open " + dir + "\nThis is a folder, not a crystal document."},
            {{dir + "gone.hbr"}, "Unable to open " + dir + "gone.hbr\nFile not found"},
            {{"\"" + dir + "gone", "too.hbr\""},
             "Unable to open " + dir + "gone too.hbr\nFile not found"}};
        for (const auto& [args, said] : cases) {
            s->dialogs.shown.clear();
            shell::qt::openStartFile(w, args);
            QVERIFY(!s->dialogs.shown.empty());
            QCOMPARE(s->dialogs.shown.front().prompt, said);
            // and the most recent document opens as it would have
            QCOMPARE(links::documentState().currentFile, dir + "recent.hbr");
        }
        // a document that exists opens without a word
        s->dialogs.shown.clear();
        shell::qt::openStartFile(w, {dir + "recent.hbr"});
        QVERIFY(s->dialogs.shown.empty());
    }

    // ---- start-up ------------------------------------------------------------------------------

    void brokenSettingsDoNotStopTheStart_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("width");
        QTest::addColumn<int>("appletWidth");
        QTest::newRow("left overflows")
            << "WNDO=1e999  450  13500  9600" << 600.f << 13500.f << 450;
        QTest::newRow("width past any screen")
            << "WNDO=600  450  1e30  9600" << 600.f << 13500.f << 450;
        QTest::newRow("applet width overflows")
            << "HTM1=1e999 350 0 0 1 2 3 4" << 600.f << 13500.f << 450;
        QTest::newRow("applet width past 32 bits") << "HTM1=1e300" << 600.f << 13500.f << 450;
        QTest::newRow("good values stay")
            << "WNDO=300  200  12000  9000\nHTM1=640 480 1 0 1 2 3 4" << 300.f << 12000.f << 640;
    }
    void brokenSettingsDoNotStopTheStart() {
        QFETCH(QString, lines);
        QFETCH(float, left);
        QFETCH(float, width);
        QFETCH(int, appletWidth);
        closeWindow();
        put((home->path() + "/config/Habitor/registry.ini").toStdString(),
            "[Software\\QuarvelSoft\\HBR]\nPATH=" + exeFolder() + "Habitor\n" +
                lines.toStdString() + "\n");
        makeWindow();
        w->showRestored();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->settings().placement[0], left);
        QCOMPARE(w->settings().placement[2], width);
        QCOMPARE(exports::appletOptions().width, appletWidth);
    }

    // The cipher control is handed scratch paths as Windows-1252 text: with a home folder of
    // Cyrillic letters the scratch folder moves to one it can name, and documents in that home
    // folder still save and open.
    void homeFolderTheCipherCannotName() {
        closeWindow();
        const QString cyr = home->path() + QString::fromUtf8("/Пользователь");
        QDir().mkpath(cyr);
        qputenv("HOME", cyr.toUtf8());
        qunsetenv("XDG_CACHE_HOME");
        qunsetenv("XDG_RUNTIME_DIR");
        platform::initFolders(exeFolder());
        const std::string tmp = platform::folders().TMP;
        QVERIFY2(com::ansiRepresentable(tmp), tmp.c_str());
        QVERIFY2(tmp.rfind((home->path() + "/tmp/").toStdString(), 0) == 0, tmp.c_str());
        QCOMPARE(modeOf(tmp), 0700u);
        makeWindow();
        const std::string docs = cyr.toStdString() + "/Документы/";
        put(docs + "кварц.qvr", cube("Quartz", "4.9"));
        openByDialog(docs + "кварц.qvr");
        s->dialogs.fileAnswers.push_back(docs + "кварц.hbr");
        trigger("mnu1(2)");
        QCOMPARE(s->frame.messages.empty() ? std::string() : s->frame.messages.back().first,
                 std::string("Saved кварц.hbr"));
        put(docs + "other.qvr", cube("Other", "3"));
        openByDialog(docs + "other.qvr");
        s->dialogs.shown.clear();
        openByDialog(docs + "кварц.hbr");
        QVERIFY2(s->dialogs.shown.empty(), lastBox().c_str());
        QCOMPARE(title(), QString("Quartz"));
    }
};

QTEST_MAIN(FilesWindowTest)
#include "files_window_gltest.moc"
