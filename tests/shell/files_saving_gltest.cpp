// Saving in the running main window as the user meets it: read-only targets refused and modes
// kept, a full disk, a lost or no longer private scratch folder, a missing folder, a read-only
// forms list, and the extension the save dialog adds.
#include "files_window_fixture.h"

using namespace filestest;

class FilesSavingTest : public QObject, protected FilesWindow {
    Q_OBJECT

  private slots:
    void init() { start(); }
    void cleanup() { finish(); }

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

        // Nor any other private folder to be had: the folder that holds this copy's and the
        // system's temporary folder are files.
        const std::string base = fs::path(tmp).parent_path().parent_path().string();
        fs::remove_all(base);
        put(base, "a file where the folder was");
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
};

QTEST_MAIN(FilesSavingTest)
#include "files_saving_gltest.moc"
