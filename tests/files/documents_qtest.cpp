// The document commands on the real face editor with scripted dialogs: typed, saved and
// reopened crystals, refused files, the save question, failing saves, New, Reload, the text
// export and the History menu.
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>
#include <fstream>

#include "editor/qt/face_editor.h"
#include "engine/links.h"
#include "engine/model.h"
#include "files/file_io.h"
#include "files/qt/documents.h"
#include "platform/errors.h"
#include "platform/testing/scripted.h"
#include "test_support.h"

using namespace mQV4IMPORT;
using platform::testing::Scripted;

namespace {
struct Face {
    const char* h;
    const char* k;
    const char* l;
    const char* d;
    int32_t colour;
};
const Face kCube[] = {{"1", "0", "0", "1", 0x0000FF},  {"-1", "0", "0", "1", 0x00FF00},
                      {"0", "1", "0", "1", 0xFF0000},  {"0", "-1", "0", "1", 0x00FFFF},
                      {"0", "0", "1", "1", 0xFF00FF},  {"0", "0", "-1", "1", 0xFFFF00},
                      {"1", "1", "1", "1.5", 0x808080}};

void putText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

struct FailingCipher : FileCipher {
    std::string EncryptFile(const std::string&, const std::string&) override {
        err::raise(err::PathFileAccess, "disk full");
    }
    std::string DeCryptFile(const std::string&, const std::string&) override { return "success"; }
};
}  // namespace

class DocumentsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<filestest::CipherEnvironment> env;
    std::unique_ptr<filestest::TempFolder> dir;
    std::unique_ptr<Scripted> s;
    std::unique_ptr<QWidget> page;
    mQV4EDITOR::EditorControls c;
    std::unique_ptr<mQV4EDITOR::FaceEditor> ed;
    std::unique_ptr<DocumentCommands> docs;
    int historyRebuilds = 0;

    mQV4EDITOR::FaceGrid* g() { return c.grid1; }
    std::string t(int r, int col) { return g()->textMatrix(r, col); }

    void typeCrystal(const std::string& title, int pointGroup) {
        ed->selectPointGroup(pointGroup);
        const char* cell[] = {"5.64", "5.64", "5.64", "90", "90", "90"};
        for (int i = 0; i < 6; ++i) c.tfUC[i]->setText(cell[i]);
        c.tfTIT->setText(QString::fromStdString(title));
        int r = 1;
        for (const auto& f : kCube) {
            g()->setTextMatrix(r, 2, f.h);
            g()->setTextMatrix(r, 3, f.k);
            g()->setTextMatrix(r, 4, f.l);
            g()->setTextMatrix(r, 5, f.d);
            g()->setBackColor(r, 1, f.colour);
            ++r;
        }
        ed->applyEditor(0);
        QVERIFY(mBFDHQV4::engine().solidValid);
    }
    bool saveAs(const std::string& path) {
        s->dialogs.fileAnswers.push_back(path);
        return docs->SaveFile();
    }
    // Everything of the open document a refused open must leave alone.
    struct Snapshot {
        std::vector<std::string> cells;
        std::string title, file;
        int pg;
        int16_t faces;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() {
        Snapshot sn;
        for (int r = 1; r < 10; ++r)
            for (int col = 2; col < 6; ++col) sn.cells.push_back(t(r, col));
        for (auto* f : c.tfUC) sn.cells.push_back(f->text().toStdString());
        sn.title = c.tfTIT->text().toStdString();
        sn.file = links::documentState().currentFile;
        sn.pg = c.cmbPG->currentIndex();
        sn.faces = mBFDHQV4::engine().faceCount;
        return sn;
    }

  private slots:
    void init() {
        mBFDHQV4::resetEngine();
        links::resetLinks();
        historyList().clear();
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
        h.historyChanged = [this] { ++historyRebuilds; };
        docs = std::make_unique<DocumentCommands>(*ed, h);
        historyRebuilds = 0;
    }
    void cleanup() {
        docs.reset();
        ed.reset();
        page.reset();
        s.reset();
        dir.reset();
        env.reset();
        links::resetLinks();
        historyList().clear();
    }

    void typedSavedReopened() {
        typeCrystal("Halite test", 32);
        const auto before = mBFDHQV4::engine().faceList;
        const std::string path = dir->path + "my crystals/Cube One.HBR";
        std::filesystem::create_directories(dir->path + "my crystals");
        QVERIFY(saveAs(path));
        QCOMPARE(s->frame.messages.back().first, std::string("Saved Cube One.HBR"));
        QCOMPARE(s->frame.messages.back().second, path);
        QCOMPARE(historyList().entries.front(), path);
        QCOMPARE(links::documentState().currentFile, path);
        QCOMPARE(int(links::documentState().dataEdited), 0);

        docs->newDocument();
        QCOMPARE(t(1, 2), std::string(""));
        docs->OpenFile0(path, 0);
        QCOMPARE(s->dialogs.shown.size(), size_t(0));
        QCOMPARE(c.tfTIT->text(), QString("Halite test"));
        QCOMPARE(c.cmbPG->currentIndex(), 32);
        QCOMPARE(c.tfUC[0]->text(), QString("5.64"));
        QCOMPARE(c.tfUC[5]->text(), QString("90"));
        int r = 1;
        for (const auto& f : kCube) {
            QCOMPARE(t(r, 2), std::string(f.h));
            QCOMPARE(t(r, 5), std::string(f.d));
            QCOMPARE(g()->backColor(r, 1), f.colour);
            ++r;
        }
        QCOMPARE(t(r, 5), std::string(""));
        QCOMPARE(g()->rowCount(), 100);
        const auto& after = mBFDHQV4::engine().faceList;
        QCOMPARE(int(mBFDHQV4::engine().faceCount), 7);
        for (int f = 0; f < 7; ++f) {
            QCOMPARE(after[f].present != 0, before[f].present != 0);
            QCOMPARE(after[f].polygon.size(), before[f].polygon.size());
            for (size_t j = 0; j < after[f].polygon.size(); ++j)
                QCOMPARE(after[f].polygon[j].y, double(float(before[f].polygon[j].y)));
        }
        QCOMPARE(s->frame.messages.back().first, std::string("Cube One.HBR"));
        QCOMPARE(links::documentState().currentFile, path);

        // Saving again right after the open writes the opened faces.
        QVERIFY(saveAs(dir->path + "again.hbr"));
        auto r1 = readNativeFile(path), r2 = readNativeFile(dir->path + "again.hbr");
        QVERIFY(r1 && r2);
        QVERIFY(r1->rows == r2->rows);
        QVERIFY(r1->vertices == r2->vertices);
    }

    // The Open dialog offers the file it opened last; the next run's offers none at first.
    void openDialogOffersTheFileOpenedLast_data() {
        QTest::addColumn<int>("run");
        QTest::newRow("first run") << 1;
        QTest::newRow("next run") << 2;
    }
    void openDialogOffersTheFileOpenedLast() {
        typeCrystal("Offered", 32);
        const std::string path = dir->path + "offered.hbr";
        QVERIFY(saveAs(path));
        docs->newDocument();
        s->dialogs.fileAnswers.push_back(path);
        docs->openFileDialog();
        QCOMPARE(s->dialogs.fileDialogs.back().title, std::string("Open Input File"));
        QCOMPARE(s->dialogs.fileDialogs.back().fileName, std::string());
        QCOMPARE(links::documentState().currentFile, path);
        docs->openFileDialog();  // cancelled
        QCOMPARE(s->dialogs.fileDialogs.back().fileName, path);
    }

    void refusedFilesLeaveTheDocumentAlone_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("damaged") << "damaged";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("foreign") << "foreign";
        QTest::newRow("passPhrase") << "passPhrase";
    }
    void refusedFilesLeaveTheDocumentAlone() {
        QFETCH(QString, kind);
        typeCrystal("Kept", 32);
        QVERIFY(saveAs(dir->path + "kept.hbr"));
        const Snapshot before = snapshot();

        const std::string bad = dir->path + "bad.hbr";
        if (kind == "foreign") {
            putText(bad, "%PDF-1.4 not a crystal at all\n");
        } else if (kind == "passPhrase") {
            nativeFileContext().passPhrase = "other";
            saveNativeFile(bad, filestest::cubeRecord());
            nativeFileContext().passPhrase = "MT7RW";
        } else {
            saveNativeFile(bad, filestest::cubeRecord());
            auto b = readWholeFile(bad);
            if (kind == "damaged")
                b[40] ^= 0x11;
            else
                b.resize(100);
            std::ofstream(bad, std::ios::binary)
                .write(reinterpret_cast<const char*>(b.data()), b.size());
        }
        docs->OpenFile0(bad, 0);
        QVERIFY(snapshot() == before);
        QCOMPARE(s->dialogs.shown.size(), size_t(1));
        QVERIFY(s->dialogs.shown[0].style & platform::vbCritical);
        QCOMPARE(historyList().entries.front(), dir->path + "kept.hbr");
        QVERIFY(!std::filesystem::exists(decryptTempFile()));
    }

    void saveQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveDialogShown");
        QTest::newRow("no") << int(platform::vbNo) << false;
        QTest::newRow("yes") << int(platform::vbYes) << true;
    }
    void saveQuestion() {
        QFETCH(int, answer);
        QFETCH(bool, saveDialogShown);
        putText(dir->path + "other.qvr", "Other\r\n4 4 4 90 90 90\r\n1\r\n1 0 0 1\r\n");
        typeCrystal("Edited", 0);
        links::documentState().currentFile = dir->path + "edited.hbr";
        QVERIFY(links::documentState().dataEdited != 0);
        s->dialogs.msgAnswers.push_back(answer);
        // "yes": the save dialog is cancelled, and the edited crystal stays open.
        docs->OpenFile0(dir->path + "other.qvr", 0);
        QCOMPARE(s->dialogs.shown.at(0).prompt, std::string("Do you want to save edited data?"));
        QCOMPARE(s->dialogs.shown.at(0).title, std::string("Data was edited!  [edited.hbr]"));
        QCOMPARE(s->dialogs.fileDialogs.size(), size_t(saveDialogShown ? 1 : 0));
        if (saveDialogShown) {
            QCOMPARE(c.tfTIT->text(), QString("Edited"));
            QVERIFY(links::documentState().dataEdited != 0);
            return;
        }
        QCOMPARE(c.tfTIT->text(), QString("Other"));
        QCOMPARE(int(links::documentState().dataEdited), 0);

        // With an empty face list nothing is asked.
        docs->newDocument();
        links::documentState().dataEdited = -1;
        s->dialogs.shown.clear();
        docs->OpenFile0(dir->path + "other.qvr", 0);
        QCOMPARE(s->dialogs.shown.size(), size_t(0));
    }

    void failedSaveKeepsEverything() {
        typeCrystal("Precious", 0);
        QVERIFY(saveAs(dir->path + "p.hbr"));
        const auto stored = readWholeFile(dir->path + "p.hbr");
        c.tfTIT->setText("Precious 2");
        ed->applyEditor(0);
        historyList().add(dir->path + "x.hbr");
        const auto history = historyList().entries;
        const size_t messages = s->frame.messages.size();

        FailingCipher failing;
        nativeFileContext().cipherControl = &failing;
        QVERIFY(!saveAs(dir->path + "p.hbr"));  // the overwrite question is answered Yes
        QVERIFY(links::documentState().dataEdited != 0);
        QCOMPARE(links::documentState().currentFile, dir->path + "p.hbr");
        QVERIFY(historyList().entries == history);
        QVERIFY(readWholeFile(dir->path + "p.hbr") == stored);
        QVERIFY(s->dialogs.shown.back().style & platform::vbCritical);
        for (size_t i = messages; i < s->frame.messages.size(); ++i)
            QVERIFY(s->frame.messages[i].first.rfind("Saved ", 0) != 0);

        // Answering Yes to the save question with a failing save keeps the edits open.
        putText(dir->path + "o.qvr", "O\r\n4 4 4 90 90 90\r\n1\r\n1 0 0 1\r\n");
        s->dialogs.msgAnswers = {platform::vbYes, platform::vbYes};
        s->dialogs.fileAnswers.push_back(dir->path + "p.hbr");
        docs->OpenFile0(dir->path + "o.qvr", 0);
        QCOMPARE(c.tfTIT->text(), QString("Precious 2"));
        nativeFileContext().cipherControl = env->control.get();
    }

    // The save calculates a table changed since its crystal; stopped with Esc, it writes
    // nothing (the engine holds an unfinished solid) and the edits stay to be asked about.
    void aSaveWhoseCalculationIsStoppedWritesNothing() {
        typeCrystal("Stopped", 0);
        g()->setTextMatrix(1, 5, "0.8");
        s->desktop.escAfterPolls = 0;
        const std::string path = dir->path + "stopped.hbr";
        QVERIFY(!saveAs(path));
        QVERIFY(!std::filesystem::exists(path));
        QVERIFY(s->dialogs.shown.back().prompt.find("nothing was written") != std::string::npos);
        QVERIFY(docs->dataEdited());
        // Not stopped, the file holds the typed distance.
        s->desktop.escAfterPolls = -1;
        QVERIFY(saveAs(path));
        const auto stored = readNativeFile(path);
        QVERIFY(stored);
        QCOMPARE(stored->rows[3], 0.8f);
        QVERIFY(!docs->dataEdited());
    }

    void newAndSaveProposals() {
        typeCrystal("Old", 0);
        links::documentState().currentFile = dir->path + "old.hbr";
        s->dialogs.msgAnswers = {platform::vbNo};  // the edited crystal need not be saved
        docs->newDocument();
        QCOMPARE(links::documentState().currentFile, dir->path + "new.hbr");
        QCOMPARE(c.tfTIT->text(), QString("New Document"));
        QCOMPARE(c.cmbPG->currentIndex(), 0);
        QCOMPARE(c.tfUC[0]->text(), QString("5"));
        QCOMPARE(c.tfUC[3]->text(), QString("90"));
        QCOMPARE(s->frame.messages.back().first, std::string("Starting New Document"));
        QVERIFY(!docs->SaveFile());  // cancelled
        QCOMPARE(s->dialogs.fileDialogs.back().fileName, std::string("new"));
        QCOMPARE(s->dialogs.fileDialogs.back().title, std::string("Save Data File"));
        QCOMPARE(s->dialogs.fileDialogs.back().filter, std::string("Habitor Files (*.hbr)|*.hbr"));
        c.tfTIT->setText("  Big: Crystal?  ");
        QVERIFY(!docs->SaveFile());
        QCOMPARE(s->dialogs.fileDialogs.back().fileName, std::string("Big  Crystal "));
        // Saving the empty new document writes nothing and says why.
        QVERIFY(!saveAs(dir->path + "empty.hbr"));
        QVERIFY(!std::filesystem::exists(dir->path + "empty.hbr"));
    }

    void exportReloadAndExtensions() {
        typeCrystal("Exported", 32);
        QVERIFY(saveAs(dir->path + "doc.hbr"));
        const auto history = historyList().entries;
        s->dialogs.fileAnswers.push_back(dir->path + "doc.qvr");
        QVERIFY(docs->exportQVR());
        QCOMPARE(s->dialogs.fileDialogs.back().fileName, std::string("doc"));
        QCOMPARE(s->frame.messages.back().first, "Exported " + dir->path + "doc.qvr");
        QCOMPARE(links::documentState().currentFile, dir->path + "doc.hbr");
        QVERIFY(historyList().entries == history);

        // The exported text reopens, with its point group.
        docs->OpenFile0(dir->path + "doc.qvr", 0);
        QCOMPARE(c.tfTIT->text(), QString("Exported"));
        QCOMPARE(c.cmbPG->currentIndex(), 32);
        QCOMPARE(t(7, 5), std::string("1.5"));
        QCOMPARE(g()->backColor(7, 1), 0x808080);
        QCOMPARE(s->frame.messages.back().first, dir->path + "doc.qvr");

        // Reload opens the current document again.
        t(1, 5);
        g()->setTextMatrix(1, 5, "3");
        s->dialogs.msgAnswers = {platform::vbNo};  // the edit need not be saved
        docs->reloadDocument();
        QCOMPARE(t(1, 5), std::string("1"));

        // ".fac" is not read, which is said, and stays out of the list; a broken text file
        // says so and stays.
        putText(dir->path + "x.fac", "anything");
        const auto listed = historyList().entries;
        docs->OpenFile0(dir->path + "x.fac", 0);
        QCOMPARE(s->dialogs.shown.back().prompt,
                 std::string(
                     "Unable to open x.fac\nThis version of Habitor does not read *.fac files."));
        QVERIFY(historyList().entries == listed);
        QCOMPARE(c.tfTIT->text(), QString("Exported"));
        putText(dir->path + "broken.txt", "T\r\n5 5 5\r\n");
        docs->OpenFile0(dir->path + "broken.txt", 0);
        // the box names the fault's line after the program's own first line
        QCOMPARE(s->dialogs.shown.back().prompt,
                 std::string("Error: Input File Format Error\nInput file format error in line 2: "
                             "the cell needs six numbers"));
        QCOMPARE(c.tfTIT->text(), QString("Exported"));
        QCOMPARE(links::documentState().currentFile, dir->path + "doc.qvr");

        // Large text documents get ten spare rows.
        std::string big = "Big\r\n5 5 5 90 90 90\r\n120\r\n";
        for (int i = 0; i < 120; ++i) big += "1 0 0 " + std::to_string(1 + i) + "\r\n";
        putText(dir->path + "big.hkl", big);
        docs->OpenFile0(dir->path + "big.hkl", 0);
        QCOMPARE(g()->rowCount(), 131);
    }

    void historyMenu() {
        docs->reloadDocument();  // no current document: nothing
        QCOMPARE(historyRebuilds, 0);
        for (int i = 0; i < 3; ++i) {
            typeCrystal("H" + std::to_string(i), 0);
            QVERIFY(saveAs(dir->path + "h" + std::to_string(i) + ".hbr"));
        }
        QCOMPARE(docs->historyCaptions().front(), std::string("1. h2.hbr"));
        std::filesystem::remove(dir->path + "h1.hbr");
        docs->mnu5_Click(1);  // missing: dropped
        QCOMPARE(historyList().entries.size(), size_t(2));
        docs->mnu5_Click(1);  // h0 opens and moves up
        QCOMPARE(c.tfTIT->text(), QString("H0"));
        QCOMPARE(historyList().entries.front(), dir->path + "h0.hbr");
        auto table = documentCommandTable(*docs);
        table.at("mnu5(11)")();
        QVERIFY(historyList().entries.empty());
        QVERIFY(historyRebuilds > 0);
        table.at("mnu1(0)")();
        QCOMPARE(c.tfTIT->text(), QString("New Document"));
        for (const char* id : {"mnu1(1)", "mnu1(2)", "mnu1(3)", "mnuE3D(3)", "mnu5(0)"})
            QVERIFY(table.count(id));
    }
};

QTEST_MAIN(DocumentsTest)
#include "documents_qtest.moc"
