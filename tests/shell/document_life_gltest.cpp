// The open document in the running main window: the question before an edited crystal goes
// (Yes, No, Cancel; Esc and the box's close button are Cancel), what counts as an edit, a
// batch conversion beside the open document, an emptied table calculated, a text file that
// keeps its point group, a file of too many faces refused before anything changes, and the
// edited mark of each of two document windows.
#include <QAbstractButton>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "engine/qt/bfdh_options_dialog.h"
#include "files/history.h"
#include "files/native_file.h"
#include "files/qt/documents.h"
#include "platform/qt/qt_services.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "window_fixture.h"

using windowtest::put;
using windowtest::slurp;
using windowtest::Window;
namespace fs = std::filesystem;

namespace {

std::string cube(const std::string& title, int faces = 6) {
    std::string text = title + "\r\n5 5 5 90 90 90\r\n" + std::to_string(faces) + "\r\n";
    const char* rows[] = {"1 0 0 1", "-1 0 0 1", "0 1 0 1", "0 -1 0 1", "0 0 1 1", "0 0 -1 1"};
    for (int i = 0; i < faces; ++i) text += std::string(rows[i % 6]) + "\r\n";
    return text;
}

// Everything of the open document a user could lose or see changed.
struct Document {
    std::string title, cell, table, file, status, history;
    int pointGroup = 0, faces = 0;
    std::vector<float> distances;
    bool operator==(const Document&) const = default;
};

Document documentOf(Window& win) {
    Document d;
    const auto& c = win.ed->controls();
    d.title = c.tfTIT->text().toStdString();
    for (auto* f : c.tfUC) d.cell += f->text().toStdString() + " ";
    for (int r = 1; r < win.grid()->rowCount(); ++r)
        for (int col = 2; col <= 5; ++col) d.table += win.cell(r, col) + (col == 5 ? "\n" : " ");
    d.file = links::documentState().currentFile;
    d.status = win.status(1) + " | " + win.status(2) + " | " + win.status(3);
    for (const auto& h : mQV4IMPORT::historyList().entries) d.history += h + "\n";
    d.pointGroup = c.cmbPG->currentIndex();
    const auto& e = mBFDHQV4::engine();
    d.faces = e.faceCount;
    for (int i = 0; i < e.faceCount; ++i)
        d.distances.push_back(e.faceList[static_cast<size_t>(i)].distance);
    return d;
}

// The desktop's own message boxes, with the test's answers for the file dialogs.
class RealBoxes final : public platform::Dialogs {
  public:
    RealBoxes(platform::Dialogs& real, platform::Dialogs& script) : real_(real), script_(script) {}
    int msgBox(const std::string& prompt, int style, const std::string& title) override {
        return real_.msgBox(prompt, style, title);
    }
    std::optional<std::string> inputBox(const std::string& p, const std::string& t,
                                        const std::string& d) override {
        return script_.inputBox(p, t, d);
    }
    bool openFile(FileDialog& d) override { return script_.openFile(d); }
    bool saveFile(FileDialog& d) override { return script_.saveFile(d); }
    std::optional<long> chooseColor(long c) override { return script_.chooseColor(c); }

  private:
    platform::Dialogs& real_;
    platform::Dialogs& script_;
};

// A document window of its own beside the main window: a face editor on its page with the
// document commands over it, made as the main window makes its own (so it is the newest).
struct OtherDocumentWindow {
    QWidget page;
    mQV4EDITOR::EditorControls c;
    std::unique_ptr<mQV4EDITOR::FaceEditor> ed;
    std::unique_ptr<mQV4IMPORT::DocumentCommands> docs;
    OtherDocumentWindow() {
        page.resize(600, 700);
        c = mQV4EDITOR::createEditorControls(&page);
        ed = std::make_unique<mQV4EDITOR::FaceEditor>(c, mQV4EDITOR::EditorHooks{});
        ed->initEditor();
        ed->initPointGroupList();
        docs = std::make_unique<mQV4IMPORT::DocumentCommands>(*ed);
        page.show();
    }
    ~OtherDocumentWindow() {
        docs.reset();
        ed.reset();
    }
    // An octahedron typed into its table and calculated.
    void typeAndCalculate() {
        for (int i = 0; i < 6; ++i) c.tfUC[i]->setText(i < 3 ? "4" : "90");
        const char* rows[][3] = {{"1", "1", "1"},   {"-1", "1", "1"},  {"1", "-1", "1"},
                                 {"1", "1", "-1"},  {"-1", "-1", "1"}, {"-1", "1", "-1"},
                                 {"1", "-1", "-1"}, {"-1", "-1", "-1"}};
        for (int r = 0; r < 8; ++r) {
            for (int k = 0; k < 3; ++k) c.grid1->setTextMatrix(r + 1, 2 + k, rows[r][k]);
            c.grid1->setTextMatrix(r + 1, 5, "1");
        }
        ed->mnu2_Click(0);  // Recalculate
    }
};

}  // namespace

class DocumentLifeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Window> win;
    std::string dir;  // documents of the test, with "/"

    // The other document the commands that replace the open one go to.
    std::string other() const { return dir + "other.qvr"; }

    // A way the user leaves the open document, each as the user takes it.
    void leave(const QString& how) {
        if (how == "Exit") {
            win->choose("mnu1(15)");
        } else if (how == "close box") {
            win->w->close();
        } else if (how == "New") {
            win->choose("mnu1(0)");
        } else if (how == "Open") {
            win->dialogs.fileAnswers.push_back(other());
            win->choose("mnu1(1)");
        } else if (how == "Reload") {
            win->choose("mnu1(3)");
        } else if (how == "History") {
            win->choose("mnu5(1)");  // other.qvr, opened before the document
        } else if (how == "Browse Open" || how == "Browse click") {
            win->w->selectSideTab(2);
            auto* list = win->w->findChild<QTreeWidget*>("FileList1");
            auto* autoLoad = win->w->findChild<QAbstractButton*>("cbOPEN");
            QVERIFY(list && autoLoad);
            autoLoad->setChecked(how == "Browse click");
            win->w->findChild<QComboBox*>("cmbFILTER")->setCurrentText("*.*");
            QTreeWidgetItem* row = nullptr;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(1) == "other.qvr") row = list->topLevelItem(i);
            QVERIFY(row);
            list->setCurrentItem(row);
            if (how == "Browse Open")
                win->w->findChild<QPushButton*>("btOPEN")->click();
            else
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(row).center());
        }
    }

    // A number typed into a cell field and committed with Enter, as the user does.
    void typeCell(int field, const char* text) {
        win->cellField(field)->setFocus();
        win->cellField(field)->selectAll();
        QTest::keyClicks(win->cellField(field), text);
        QTest::keyClick(win->cellField(field), Qt::Key_Return);
    }
    // A distance typed into a row of the face table and committed with Enter.
    void typeDistance(int row, const char* text) {
        win->press(row, 5);
        QTest::keyClicks(win->ed->controls().tfGRID, text);
        QTest::keyClick(win->ed->controls().tfGRID, Qt::Key_Return);
    }

    // Garnet opened after other.qvr (so History holds both), its distances randomised.
    void editedGarnet() {
        put(other(), cube("Other"));
        win->w->OpenFile0(other(), 0);
        fs::copy_file(Window::sample("SampleSetA/Garnet.hbr"), dir + "Garnet.hbr");
        win->w->OpenFile0(dir + "Garnet.hbr", 0);
        win->choose("mnu2(9)");  // Randomize Distances
        win->prompts();
    }

  private slots:
    void init() {
        win = std::make_unique<Window>();
        mQV4IMPORT::historyList().clear();
        dir = win->home.path().toStdString() + "/docs/";
        fs::create_directories(dir);
    }
    void cleanup() { win.reset(); }

    // ---- the question before an edited crystal goes ------------------------------------------

    void cancelKeepsEverything_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("answer");
        for (const char* how : {"Exit", "close box", "New", "Open", "Reload", "History",
                                "Browse Open", "Browse click"})
            for (const char* answer : {"Cancel", "Esc", "close button"})
                QTest::newRow((std::string(how) + ", " + answer).c_str()) << how << answer;
    }
    void cancelKeepsEverything() {
        QFETCH(QString, how);
        QFETCH(QString, answer);
        editedGarnet();
        const Document before = documentOf(*win);
        const std::string stored = slurp(dir + "Garnet.hbr");

        // The desktop's own box, answered as the user does.
        platform::qt::installQtServices();
        RealBoxes boxes(platform::dialogs(), win->dialogs);
        platform::installDialogs(&boxes);
        QString shownTitle, shownText;
        QStringList buttons;
        win->whenShown<QMessageBox>([&](QMessageBox* box) {
            shownTitle = box->windowTitle();
            shownText = box->text();
            for (QAbstractButton* b : box->buttons()) buttons << b->text().remove('&');
            if (answer == "Cancel" && box->button(QMessageBox::Cancel))
                box->button(QMessageBox::Cancel)->click();
            else if (answer != "close button")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        leave(how);
        platform::installDialogs(&win->dialogs);

        QCOMPARE(shownText, QString("Do you want to save edited data?"));
        QCOMPARE(shownTitle, QString("Data was edited!  [Garnet.hbr]"));
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Cancel", "No", "Yes"}));
        QVERIFY(win->w->isVisible());
        QVERIFY(documentOf(*win) == before);
        QCOMPARE(slurp(dir + "Garnet.hbr"), stored);
        QVERIFY(win->dialogs.fileDialogs.size() <=
                size_t(how == "Open" ? 1 : 0));  // no save dialog
        // Still edited: the next try asks again.
        win->dialogs.msgAnswers = {platform::vbCancel};
        win->choose("mnu1(15)");
        QCOMPARE(win->prompts(), std::vector<std::string>{"Do you want to save edited data?"});
        QVERIFY(win->w->isVisible());
    }

    // No goes on without saving; Yes saves first, into the file the save dialog names.
    void noAndYesGoOn_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << int(platform::vbNo);
        QTest::newRow("Yes") << int(platform::vbYes);
    }
    void noAndYesGoOn() {
        QFETCH(int, answer);
        editedGarnet();
        const Document edited = documentOf(*win);
        win->dialogs.msgAnswers = {answer, platform::vbYes};  // and Yes to overwriting
        win->dialogs.fileAnswers = {dir + "Garnet.hbr"};
        win->choose("mnu1(3)");  // Reload
        QCOMPARE(win->prompts().front(), std::string("Do you want to save edited data?"));
        const auto stored = mQV4IMPORT::readNativeFile(dir + "Garnet.hbr");
        QVERIFY(stored);
        const bool saved = stored->rows[3] == edited.distances[0];
        QCOMPARE(saved, answer == platform::vbYes);
        QCOMPARE(documentOf(*win).distances.front(), stored->rows[3]);
    }

    // ---- what counts as an edit ------------------------------------------------------------

    void onlyRealChangesAskBeforeExit_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("edited");
        QTest::newRow("nothing") << "nothing" << false;
        QTest::newRow("Recalculate") << "Recalculate" << false;
        QTest::newRow("Calculate Shape twice") << "Calculate Shape twice" << false;
        QTest::newRow("face colours restored") << "face colours restored" << false;
        QTest::newRow("title typed back") << "title typed back" << false;
        QTest::newRow("title") << "title" << true;
        QTest::newRow("cell") << "cell" << true;
        QTest::newRow("point group") << "point group" << true;
        QTest::newRow("table cell") << "table cell" << true;
        QTest::newRow("form added") << "form added" << true;
        QTest::newRow("Clear Table") << "Clear Table" << true;
        QTest::newRow("Clear Table, then Recalculate") << "Clear Table, then Recalculate" << true;
        QTest::newRow("Randomize Distances") << "Randomize Distances" << true;
        QTest::newRow("Auto-Adjust Distances") << "Auto-Adjust Distances" << true;
        QTest::newRow("Delete Selected Faces") << "Delete Selected Faces" << true;
        QTest::newRow("twin") << "twin" << true;
        QTest::newRow("BFDH Prediction") << "BFDH Prediction" << true;
    }
    void onlyRealChangesAskBeforeExit() {
        QFETCH(QString, step);
        QFETCH(bool, edited);
        // A cube with one face far out, absent until the distances are adjusted.
        put(dir + "cube.qvr",
            "Cube\r\n5 5 5 90 90 90 32\r\n7\r\n1 0 0 1\r\n-1 0 0 1\r\n0 1 0 1\r\n"
            "0 -1 0 1\r\n0 0 1 1\r\n0 0 -1 1\r\n1 1 1 3\r\n");
        win->w->OpenFile0(dir + "cube.qvr", 0);
        win->prompts();
        auto* title = win->ed->controls().tfTIT;
        if (step == "Recalculate") {
            win->choose("mnu2(0)");
        } else if (step == "Calculate Shape twice") {
            win->w->toolAction(8)->trigger();
            win->w->toolAction(8)->trigger();
        } else if (step == "face colours restored") {
            win->choose("mnu3(1)");  // 2 - Mono Color
            win->choose("mnu3(0)");  // 1 - Face Colors: the table applied again
        } else if (step == "title typed back") {
            title->setFocus();
            QTest::keyClick(title, Qt::Key_End);
            QTest::keyClicks(title, "x");
            QTest::keyClick(title, Qt::Key_Backspace);
        } else if (step == "title") {
            title->setFocus();
            QTest::keyClicks(title, " of salt");
        } else if (step == "cell") {
            typeCell(0, "6");
        } else if (step == "point group") {
            win->ed->controls().cmbPG->setCurrentIndex(31);
        } else if (step == "table cell") {
            typeDistance(1, "1.5");
        } else if (step == "form added") {
            win->addForm("1 1 0", "2");
        } else if (step == "Clear Table") {
            win->choose("mnu2(2)");
        } else if (step == "Clear Table, then Recalculate") {
            win->choose("mnu2(2)");
            win->choose("mnu2(0)");
        } else if (step == "Randomize Distances") {
            win->choose("mnu2(9)");
        } else if (step == "Auto-Adjust Distances") {
            win->choose("mnu2(10)");
        } else if (step == "Delete Selected Faces") {
            win->press(2, 0);  // ticks row 2
            win->choose("mnu2(5)");
        } else if (step == "twin") {
            win->makeTwin();
        } else if (step == "BFDH Prediction") {
            mBFDHQV4::engine().bfdhOptions.maxIndex = 1;
            win->whenShown<dlgBFDH>([](dlgBFDH* d) { d->OKButton->click(); });
            win->dialogs.msgAnswers = {platform::vbOK};  // replace the table
            win->choose("mnu2(8)");
        }
        win->prompts();
        win->dialogs.msgAnswers = {platform::vbCancel};
        win->choose("mnu1(15)");
        QCOMPARE(win->prompts().size(), size_t(edited ? 1 : 0));
        QCOMPARE(win->w->isVisible(), edited);
    }

    // Each window's recomputation is judged by its own document, whichever window came last
    // and after the other has gone: the main window's Recalculate of its opened crystal is
    // no edit, a distance typed and calculated is one, and so is the other window's own crystal.
    void theEditedMarkIsEachWindowsOwn() {
        put(dir + "cube.qvr", cube("Cube"));
        win->w->OpenFile0(dir + "cube.qvr", 0);
        win->prompts();
        auto mark = [] { return int(links::documentState().dataEdited); };
        auto other = std::make_unique<OtherDocumentWindow>();
        for (const char* phase : {"beside the other window", "after it has gone"}) {
            win->choose("mnu2(0)");  // Recalculate
            QVERIFY2(mark() == 0, phase);
            typeDistance(1, "1.5");
            win->choose("mnu2(0)");
            QVERIFY2(mark() == -1, phase);
            typeDistance(1, "1");
            win->choose("mnu2(0)");
            QVERIFY2(mark() == 0, phase);
            if (other) {
                other->typeAndCalculate();
                QVERIFY2(mark() == -1, phase);
                QCOMPARE(int(mBFDHQV4::engine().faceCount), 8);
                other.reset();
            }
        }
        QCOMPARE(int(mBFDHQV4::engine().faceCount), 6);
        // Nothing was edited: leaving asks nothing.
        win->dialogs.msgAnswers = {platform::vbCancel};
        win->choose("mnu1(15)");
        QVERIFY(win->prompts().empty());
    }

    // ---- Save writes what the table shows ---------------------------------------------------

    // A number typed but not calculated yet is what the file gets, and the crystal on view
    // is then the file's; the document counts as saved because it is.
    void saveWritesWhatTheTableShows_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("distance typed") << "distance typed";
        QTest::newRow("cell typed") << "cell typed";
        QTest::newRow("point group chosen") << "point group chosen";
        QTest::newRow("distance typed, then Recalculate") << "recalculated";
    }
    void saveWritesWhatTheTableShows() {
        QFETCH(QString, step);
        put(dir + "cube.qvr", cube("Cube"));
        win->w->OpenFile0(dir + "cube.qvr", 0);
        win->prompts();
        if (step == "distance typed" || step == "recalculated") {
            typeDistance(1, "1.5");
            if (step == "recalculated") win->choose("mnu2(0)");
        } else if (step == "cell typed") {
            typeCell(0, "7");
        } else if (step == "point group chosen") {
            win->ed->controls().cmbPG->setCurrentIndex(31);
        }
        win->prompts();
        win->dialogs.fileAnswers = {dir + "saved.hbr"};
        win->choose("mnu1(2)");  // Save
        QVERIFY(win->prompts().empty());
        const auto stored = mQV4IMPORT::readNativeFile(dir + "saved.hbr");
        QVERIFY(stored);
        const float distance = step == "distance typed" || step == "recalculated" ? 1.5f : 1.f;
        QCOMPARE(stored->rows[3], distance);
        QCOMPARE(stored->cell[0], step == "cell typed" ? 7.f : 5.f);
        QCOMPARE(int(stored->pointGroup), step == "point group chosen" ? 31 : 0);
        QCOMPARE(documentOf(*win).distances.front(), stored->rows[3]);
        // Exit asks nothing: the file holds the document.
        win->dialogs.msgAnswers = {platform::vbCancel};
        win->choose("mnu1(15)");
        QCOMPARE(win->prompts().size(), size_t(0));
        QVERIFY(!win->w->isVisible());
    }

    // ---- Clear Table, then Recalculate -------------------------------------------------------

    void emptiedTableCalculatedShowsNoCrystal() {
        win->open("SampleSetA/Garnet.hbr");
        QVERIFY(win->status(2) != "0 Faces");
        win->choose("mnu2(2)");  // Clear Table
        win->choose("mnu2(0)");  // Recalculate
        QCOMPARE(win->status(2), std::string("0 Faces"));
        QCOMPARE(int(mBFDHQV4::engine().faceCount), 0);
        // Nothing of the crystal is drawn: the view shows its background alone.
        views::glCanvas->update();
        QApplication::processEvents();
        const QImage frame = views::glCanvas->grabFramebuffer();
        const QRgb ground = frame.pixel(2, 2);
        int other = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (frame.pixel(x, y) != ground) ++other;
        QCOMPARE(other, 0);
    }

    // ---- Convert to *.hbr ----------------------------------------------------------------------

    void batchConversionLeavesTheOpenDocument() {
        put(dir + "first.qvr", cube("First"));
        put(dir + "second.qvr", cube("Second"));
        win->w->OpenFile0(dir + "first.qvr", 0);
        win->cellField(0)->setText("6");  // an edit of the open document
        const Document before = documentOf(*win);
        win->dialogs.msgAnswers = {platform::vbYes};
        win->choose("mnu4(7)");
        QCOMPARE(win->prompts().back(), std::string("2 Files converted to (*.hbr)"));
        QCOMPARE(mQV4IMPORT::readNativeFile(dir + "second.hbr")->title, std::string("Second"));
        QCOMPARE(mQV4IMPORT::readNativeFile(dir + "first.hbr")->cell[0], 5.f);
        QVERIFY(documentOf(*win) == before);
        // It is still the document it was, with its edit: the question comes.
        win->dialogs.msgAnswers = {platform::vbCancel};
        win->choose("mnu1(15)");
        QCOMPARE(win->prompts(), std::vector<std::string>{"Do you want to save edited data?"});
        // And an unedited one stays unedited.
        win->dialogs.msgAnswers = {platform::vbNo};
        win->w->OpenFile0(dir + "first.qvr", 0);
        win->dialogs.msgAnswers = {platform::vbYes, platform::vbYes, platform::vbYes};
        win->choose("mnu4(7)");
        win->prompts();
        win->dialogs.msgAnswers = {platform::vbCancel};
        win->choose("mnu1(15)");
        QVERIFY(win->prompts().empty());
    }

    // ---- the text crystal file ---------------------------------------------------------------

    void exportedTextFileKeepsThePointGroup() {
        win->open("Quartz.hbr");
        const int group = win->ed->controls().cmbPG->currentIndex();
        QVERIFY(group > 0);
        win->dialogs.fileAnswers = {dir + "quartz.qvr"};
        win->choose("mnuE3D(3)");
        win->choose("mnu1(0)");
        QCOMPARE(win->ed->controls().cmbPG->currentIndex(), 0);
        win->w->OpenFile0(dir + "quartz.qvr", 0);
        QCOMPARE(win->ed->controls().cmbPG->currentIndex(), group);
        QCOMPARE(win->ed->controls().tfTIT->text().toStdString(),
                 mQV4IMPORT::readNativeFile(Window::sample("Quartz.hbr"))->title);
    }

    void tooManyFacesChangeNothing_data() {
        QTest::addColumn<int>("faces");
        QTest::newRow("one past a crystal") << 6554;
        QTest::newRow("the most the file may hold") << 32756;
    }
    void tooManyFacesChangeNothing() {
        QFETCH(int, faces);
        put(dir + "many.qvr", cube("Many", faces));
        win->open("SampleSetA/Garnet.hbr");
        const Document before = documentOf(*win);
        const auto engineBefore = mBFDHQV4::engine().faceList.size();
        win->w->OpenFile0(dir + "many.qvr", 0);
        QCOMPARE(win->prompts(), std::vector<std::string>{
                                     "Error: Too many faces: a crystal holds at most 6553 faces, "
                                     "the file holds " +
                                     std::to_string(faces)});
        QVERIFY(documentOf(*win) == before);
        QCOMPARE(mBFDHQV4::engine().faceList.size(), engineBefore);
        // Save writes the crystal on view under its own title.
        win->dialogs.fileAnswers = {dir + "saved.hbr"};
        win->choose("mnu1(2)");
        const auto saved = mQV4IMPORT::readNativeFile(dir + "saved.hbr");
        QVERIFY(saved);
        QCOMPARE(QString::fromStdString(saved->title), win->ed->controls().tfTIT->text());
        QCOMPARE(int(saved->nPolygons), before.faces);
    }
};

QTEST_MAIN(DocumentLifeTest)
#include "document_life_gltest.moc"
