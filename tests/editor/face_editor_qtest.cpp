// The face editor on the real table widget: table set-up, faces, applying, in-place editing,
// ticking, clipboard, distance commands, point groups, the Edit menu and the BFDH transfer.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include "editor/clipboard.h"
#include "editor/point_groups.h"
#include "editor/qt/editor_connect.h"
#include "editor/qt/face_editor.h"
#include "editor/qt/qt_clipboard.h"
#include "engine/apply.h"
#include "engine/bfdh.h"
#include "engine/grid.h"
#include "engine/links.h"
#include "engine/model.h"
#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/testing/scripted.h"
#include "views/view_state.h"

using namespace mQV4EDITOR;
using platform::testing::Scripted;

namespace {
// Colours are numbers with red in the lowest byte: 0x0000FF is red and 0xFF0000 is blue.
constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kBlue = 0xFF0000;
constexpr int32_t kGrey = 0xDEDEDE;
constexpr int32_t kAbsent = 0xC8C8FF;
constexpr int32_t kWhite = 0xFFFFFF;

// A row as the table holds it: h, k, l and d are the texts of columns 2 to 5, and the colour is
// the background of column 1. An empty d is a face without a distance.
struct Face {
    const char *h, *k, *l, *d;
    int32_t colour;
};
// Opposite faces stand next to each other, and only rows 3 and 4 are blue. Several tests count on
// this order when they name a row.
const std::vector<Face> kCube = {{"1", "0", "0", "1", kRed},  {"-1", "0", "0", "1", kRed},
                                 {"0", "1", "0", "1", kBlue}, {"0", "-1", "0", "1", kBlue},
                                 {"0", "0", "1", "1", kRed},  {"0", "0", "-1", "1", kRed}};
}  // namespace

// Every test works on a new editor with a scripted platform, a clipboard in memory and hooks that
// only record. What the editor asks of the scene can thus be checked without a 3D view.
class FaceEditorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Scripted> s;
    std::unique_ptr<QWidget> page;
    EditorControls c;
    std::unique_ptr<FaceEditor> ed;
    MemoryClipboard clip;
    // The names of the hooks in the order the editor called them; tests clear it before the step
    // they look at.
    std::vector<std::string> calls;
    int32_t palette = 0x00FF00;
    // The colour handed to the palette; -1 means that none was, as no colour number is negative.
    int32_t taken = -1;

    FaceGrid* g() { return c.grid1; }
    std::string t(int r, int col) { return g()->textMatrix(r, col); }
    // Writes the cells directly, past the in-place editor, and does not recompute. The engine
    // knows the faces only after applyEditor or a command that calls it.
    void fill(const std::vector<Face>& faces, int from = 1) {
        int r = from;
        for (const auto& f : faces) {
            g()->setTextMatrix(r, 2, f.h);
            g()->setTextMatrix(r, 3, f.k);
            g()->setTextMatrix(r, 4, f.l);
            g()->setTextMatrix(r, 5, f.d);
            g()->setBackColor(r, 1, f.colour);
            ++r;
        }
    }
    // The model has no header row, so table row 1 is model row 0. The point holds only for the
    // current scroll position.
    QPoint centre(int row, int col) {
        return g()->visualRect(g()->model()->index(row - 1, col)).center();
    }
    // Scrolls up first, since the centre of a cell is worked out from where it is on the screen.
    void press(int row, int col, Qt::KeyboardModifiers m = Qt::NoModifier) {
        g()->scrollToTop();
        QTest::mouseClick(g()->viewport(), Qt::LeftButton, m, centre(row, col));
    }
    // Column 0 holds the row number or "[x]"; a plain press there switches between the two.
    void tick(int row) { press(row, 0); }

  private slots:
    void init() {
        // Engine, links, view and shell state outlive a test, so they are put back before the new
        // editor reads them.
        mBFDHQV4::resetEngine();
        links::resetLinks();
        views::resetViewState();
        platform::shellState() = platform::ShellState{};
        s = std::make_unique<Scripted>();
        page = std::make_unique<QWidget>();
        page->resize(700, 900);
        c = createEditorControls(page.get());
        c.grid1->setGeometry(0, 120, 400, 700);
        calls.clear();
        taken = -1;
        EditorHooks h;
        h.setBFDHData = [this] { calls.push_back("setBFDHData"); };
        h.setCellFrameData = [this] { calls.push_back("setCellFrameData"); };
        h.zoomOrtho = [this] { calls.push_back("zoomOrtho"); };
        h.Refresh = [this] { calls.push_back("Refresh"); };
        h.paletteColour = [this] { return palette; };
        h.takePaletteColour = [this](int32_t col) { taken = col; };
        h.showEditorPage = [this] { calls.push_back("page"); };
        ed = std::make_unique<FaceEditor>(c, h);
        ed->createEditMenu(page.get());
        ed->initEditor();
        ed->initPointGroupList();
        installClipboard(&clip);
        page->show();
        // The mouse presses need cells with a real place on the screen, so the page must be laid
        // out and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }
    void cleanup() {
        installClipboard(nullptr);
        // The editor works on controls that the page owns, so it must go first.
        ed.reset();
        page.reset();
        s.reset();
        links::resetLinks();
        // The prediction tests install their own dialog function in the engine; it must not stay
        // for the next test.
        mBFDHQV4::setBFDHDialog(nullptr);
    }

    void tableSetUp() {
        // The rows are the header, 197 numbered ones and a last one without a number, which makes
        // 199.
        QCOMPARE(g()->rowCount(), 199);
        QCOMPARE(g()->colCount(), 6);
        const char* headers[] = {"#", "", "H", "K", "L", "Distance"};
        const int twips[] = {360, 250, 450, 450, 450, 1050};
        for (int col = 0; col < 6; ++col) {
            QCOMPARE(t(0, col), std::string(headers[col]));
            // The widths are given in twips, 1440 to the inch, so the pixel value depends on the
            // screen and is worked out here by the same conversion.
            const int design = mQV4UTIL::twipsToPixelsX(int16_t(twips[col]));
            // Distance, the last column, takes the table's spare width besides its own.
            if (col == 5)
                QVERIFY(g()->columnWidth(col) >= design);
            else
                QCOMPARE(g()->columnWidth(col), design);
        }
        QCOMPARE(t(1, 0), std::string("1"));
        QCOMPARE(t(197, 0), std::string("197"));
        QCOMPARE(t(198, 0), std::string(""));
        QCOMPARE(g()->backColor(5, 0), FaceGrid::buttonFaceColour());
        QVERIFY(!c.tfGRID->isEnabled());
        QVERIFY(c.tfGRID->isHidden());
        QCOMPARE(ed->baseDistances().size(), size_t(1));
        // The count leaves out the header, so 20 face rows make 21 rows in all.
        ed->setGridRows(20);
        QCOMPARE(g()->rowCount(), 21);
        QCOMPARE(t(20, 0), std::string("20"));
        // Cells are numbered row by row over six columns: 3 * 6 + 2 = 20.
        QCOMPARE(ed->gridCellIndex(3, 2), 20);
    }

    // The table widget and the table kept in memory answer alike through the one grid
    // interface the engine and the editor use.
    void bothTablesKeepTheGridContract_data() {
        QTest::addColumn<bool>("widget");
        QTest::newRow("table widget") << true;
        QTest::newRow("table in memory") << false;
    }
    void bothTablesKeepTheGridContract() {
        QFETCH(bool, widget);
        FaceGrid onScreen;
        // Given one header row and six columns, to match the widget, whose columns are checked
        // below.
        links::MemoryGrid inMemory(1, 6);
        // This local t hides the fixture's function t(), which would read the editor's own table
        // instead.
        links::Grid& t = widget ? static_cast<links::Grid&>(onScreen) : inMemory;
        t.setRowCount(4);
        QCOMPARE(t.rowCount(), 4);
        QCOMPARE(t.colCount(), 6);
        QCOMPARE(t.textMatrix(3, 5), std::string());
        QCOMPARE(t.backColor(3, 5), kWhite);
        // the current cell writes where the cell is read
        t.setRow(3);
        t.setCol(2);
        t.setText("7");
        t.setCellBackColor(kRed);
        QCOMPARE(t.row(), 3);
        QCOMPARE(t.col(), 2);
        QCOMPARE(t.textMatrix(3, 2), std::string("7"));
        QCOMPARE(t.backColor(3, 2), kRed);
        t.setTextMatrix(0, 2, "H");
        t.setBackColor(1, 1, kBlue);
        // growing keeps every cell and adds empty white rows
        t.setRowCount(6);
        QCOMPARE(t.textMatrix(0, 2), std::string("H"));
        QCOMPARE(t.textMatrix(3, 2), std::string("7"));
        QCOMPARE(t.backColor(1, 1), kBlue);
        QCOMPARE(t.textMatrix(5, 2), std::string());
        QCOMPARE(t.backColor(5, 1), kWhite);
        // shrinking takes the current cell along to the last row
        t.setRowCount(2);
        QCOMPARE(t.row(), 1);
        QCOMPARE(t.backColor(1, 1), kBlue);
        // True only if f throws a HabError with this number; no error and a wrong number both give
        // false.
        auto raises = [](int number, const std::function<void()>& f) {
            try {
                f();
            } catch (const HabError& e) {
                return e.number == number;
            }
            return false;
        };
        // The table has just two rows and six columns left, so row 2 and column 6 are the first
        // ones outside.
        QVERIFY(raises(err::Subscript, [&] { t.textMatrix(2, 0); }));
        QVERIFY(raises(err::Subscript, [&] { t.setRow(2); }));
        QVERIFY(raises(err::Subscript, [&] { t.setBackColor(0, 6, kRed); }));
        // the header row always stays
        QVERIFY(raises(err::InvalidCall, [&] { t.setRowCount(0); }));
        // The refused call must leave the row count as it was.
        QCOMPARE(t.rowCount(), 2);
    }

    void addFaceWritesFirstFreeRow() {
        // The fourth argument is the distance; 0 stands for none given and is written as 1.
        ed->addFace(1, 1, 0, 0, kRed);
        QCOMPARE(t(1, 2), std::string("1"));
        QCOMPARE(t(1, 3), std::string("1"));
        QCOMPARE(t(1, 4), std::string("0"));
        QCOMPARE(t(1, 5), std::string("1"));
        QCOMPARE(g()->backColor(1, 1), kRed);
        ed->addFace(1, -1, 2, 2.5f, kBlue);
        QCOMPARE(t(2, 3), std::string("-1"));
        QCOMPARE(t(2, 5), std::string("2.5"));
        QVERIFY(s->dialogs.shown.empty());
    }

    // Replacing a face removes that face only; faces the user ticked stay in the table.
    void addFaceReplacesOnlyTheMatchingFace_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(platform::vbYes);
        QTest::newRow("no") << int(platform::vbNo);
    }
    void addFaceReplacesOnlyTheMatchingFace() {
        QFETCH(int, answer);
        // The face to be replaced is in row 3, with others on both sides and a ticked one in row
        // 5. A deletion that went by ticks would take the wrong row.
        fill({{"0", "1", "0", "1", kRed},
              {"0", "0", "1", "1", kRed},
              {"1", "0", "0", "1", kBlue},
              {"0", "-1", "0", "1", kRed},
              {"1", "1", "1", "3", kRed}});
        g()->setTextMatrix(5, 0, "[x]");
        // Queued beforehand, because the question is answered while addFace is still running.
        s->dialogs.msgAnswers.push_back(answer);
        ed->addFace(1, 0, 0, 1.5f, kRed);
        QCOMPARE(s->dialogs.shown.size(), size_t(1));
        QCOMPARE(s->dialogs.shown[0].prompt,
                 std::string("Do you want to replace the existing face\n100 ?"));
        QCOMPARE(s->dialogs.shown[0].title, std::string("Face already exists"));
        QCOMPARE(s->dialogs.shown[0].style, platform::vbYesNo | platform::vbExclamation);
        if (answer == platform::vbYes) {
            // Row 3 is taken out, the rows below move up by one, and the new face goes to the
            // first free row, now 5, with its own distance and colour.
            QCOMPARE(t(3, 2) + t(3, 3) + t(3, 4), std::string("0-10"));
            QCOMPARE(t(4, 2) + t(4, 3) + t(4, 4) + " " + t(4, 5), std::string("111 3"));
            QCOMPARE(t(5, 2) + t(5, 3) + t(5, 4) + " " + t(5, 5), std::string("100 1.5"));
            QCOMPARE(g()->backColor(5, 1), kRed);
        } else {
            // After No the old face keeps its distance 1 and nothing is added, so row 6 stays
            // empty.
            QCOMPARE(t(3, 2) + t(3, 3) + t(3, 4) + " " + t(3, 5), std::string("100 1"));
            QCOMPARE(t(6, 2), std::string(""));
        }
    }

    void applyEditorTintsAbsentFacesAndRefreshesScene() {
        fill(kCube);
        fill({{"1", "1", "1", "2", kRed}}, 7);
        c.tfTIT->setText("Cube");
        ed->applyEditor(0);
        auto& e = mBFDHQV4::engine();
        // Absent faces are counted as well: all seven rows are in the engine's list, and only the
        // present flag tells them apart.
        QCOMPARE(int(e.faceCount), 7);
        QVERIFY(e.solidValid != 0);
        QCOMPARE(e.crystalTitle, std::string("Cube"));
        // The tint belongs to the distance cell alone; column 1 keeps the colour of the face.
        QCOMPARE(g()->backColor(1, 5), kWhite);
        QCOMPARE(g()->backColor(7, 5), kAbsent);
        QCOMPARE(s->frame.panelText(1), std::string("1 absent: 7 "));
        // The order matters: the scene needs the new solid and cell before the zoom can fit them,
        // and the redraw comes last.
        QCOMPARE(calls, (std::vector<std::string>{"setBFDHData", "setCellFrameData", "zoomOrtho",
                                                  "Refresh"}));
        // Auto-adjust moves (111) in until it cuts the corners.
        ed->mnu2_Click(10);
        QCOMPARE(g()->backColor(7, 5), kWhite);
        // The corner lies sqrt(3) = 1.732 from the centre, so a distance that touches or cuts it
        // must be below 1.75.
        QVERIFY(conv::val(t(7, 5)) < 1.75);
        // The list counts from 0, so row 7 is entry 6.
        QVERIFY(mBFDHQV4::engine().faceList[6].present != 0);
    }

    void applyEditorEndOfListAndMissingDistances() {
        fill({{"1", "0", "0", "1", kRed}, {"0", "1", "0", "1", kRed}, {"0", "0", "1", "", kRed}});
        fill({{"1", "1", "1", "-2", kRed}}, 5);
        // A decimal comma must be read as a point and shown again as 1.5; read as the end of the
        // number it would give 1.
        c.tfUC[0]->setText("1,5");
        ed->applyEditor(0);
        QCOMPARE(t(3, 5), std::string("1"));
        // Row 5 lies behind the empty row 4, so with argument 0 its negative distance is not
        // touched.
        QCOMPARE(t(5, 5), std::string("-2"));
        QCOMPARE(int(mBFDHQV4::engine().faceCount), 3);  // row 4 is empty: the list ends
        QCOMPARE(c.tfUC[0]->text(), QString("1.5"));
        QCOMPARE(mBFDHQV4::engine().unitCell[0], 1.5f);
        // With argument -1 the distances behind the gap are put right too, so -2 becomes 1.
        ed->applyEditor(-1);
        QCOMPARE(t(5, 5), std::string("1"));
    }

    void applyEditorAsksToReapplyTwin() {
        fill(kCube);
        int reapplied = 0;
        // The editor reapplies a twin through this link, so a counter in its place shows how often
        // it did.
        links::mainWindow().hideTwinDialog = [&] { ++reapplied; };
        // Truth values in the engine follow the old convention: -1 is true and 0 is false.
        mBFDHQV4::engine().twinApplied = -1;
        // Yes and a question left unanswered (Esc, the close button) reapply; No drops the twin.
        s->dialogs.msgAnswers = {platform::vbYes, platform::vbCancel, platform::vbNo};
        ed->applyEditor(0);
        QCOMPARE(reapplied, 1);
        ed->applyEditor(0);
        QCOMPARE(reapplied, 2);
        QVERIFY(mBFDHQV4::engine().twinApplied != 0);
        ed->applyEditor(0);
        QCOMPARE(int(mBFDHQV4::engine().twinApplied), 0);
        // The twin was dropped by the No before, so this run must ask nothing and the number of
        // boxes stays at three.
        ed->applyEditor(0);
        QCOMPARE(s->dialogs.shown.size(), size_t(3));
        QCOMPARE(s->dialogs.shown[0].prompt, std::string("Reapply Twinning Operators ?"));
        QCOMPARE(s->dialogs.shown[0].style, platform::vbYesNo | platform::vbQuestion);
    }

    void inPlaceEditingCommitsByKeys() {
        fill(kCube);
        // A press on a number cell opens the text field over it, with the old text selected so
        // that the first key replaces it.
        press(1, 5);
        QVERIFY(c.tfGRID->isVisible());
        QVERIFY(c.tfGRID->isEnabled());
        QCOMPARE(c.tfGRID->text(), QString("1"));
        QCOMPARE(c.tfGRID->selectedText(), QString("1"));
        const QRect cell = g()->currentCellGlobalRect();
        // The field and the table may have different parents, so their places are compared in
        // screen coordinates.
        QCOMPARE(c.tfGRID->mapToGlobal(QPoint(0, 0)), cell.topLeft());
        QTest::keyClicks(c.tfGRID, "2,5");
        // The comma turns into a point while typing, before the text is stored.
        QCOMPARE(c.tfGRID->text(), QString("2.5"));
        QTest::keyClick(c.tfGRID, Qt::Key_Down);
        QCOMPARE(t(1, 5), std::string("2.5"));
        QCOMPARE(g()->row(), 2);
        // Down stored the text, moved to row 2 and loaded that cell's own distance.
        QCOMPARE(c.tfGRID->text(), QString("1"));
        // Right at the last column wraps to column 2 of the next row; Left wraps back.
        QTest::keyClick(c.tfGRID, Qt::Key_Right);
        QCOMPARE(g()->row(), 3);
        QCOMPARE(g()->col(), 2);
        QTest::keyClick(c.tfGRID, Qt::Key_Left);
        QCOMPARE(g()->row(), 2);
        QCOMPARE(g()->col(), 5);
        // Tab stores what was typed, as Enter and the arrows do, and goes on to the next cell.
        QTest::keyClicks(c.tfGRID, "9");
        QTest::keyClick(c.tfGRID, Qt::Key_Tab);
        // After a move by keys the old text is not selected, so the 9 was added to the 1 already
        // there.
        QCOMPARE(t(2, 5), std::string("19"));
        QCOMPARE(g()->row(), 3);
        QCOMPARE(g()->col(), 2);
        QCOMPARE(c.tfGRID->text(), QString::fromStdString(t(3, 2)));
        // Up in row 1 does not move.
        press(1, 3);
        // Row 0 is the header and takes no editing.
        QTest::keyClick(c.tfGRID, Qt::Key_Up);
        QCOMPARE(g()->row(), 1);
        // Enter in the last column goes to the colour column of the next row.
        press(2, 5);
        c.tfGRID->setText(" 1.5 ");
        QTest::keyClick(c.tfGRID, Qt::Key_Return);
        QCOMPARE(t(2, 5), std::string("1.5"));
        QCOMPARE(g()->row(), 3);
        QCOMPARE(g()->col(), 1);
    }

    // The table's own current cell, where its keyboard moves start, ends where the program
    // left the current cell, also after passes that moved it while the table was not drawn
    // (the tints after each build).
    void tableCurrentCellFollowsUndrawnMoves() {
        fill(kCube);
        fill({{"1", "1", "1", "5", kRed}}, 7);
        // The seventh face is absent at distance 5, so the pass after the build has a cell to tint
        // and moves the current cell to do it.
        ed->applyEditor(-1);
        QCOMPARE(g()->currentIndex(), g()->model()->index(g()->row() - 1, g()->col()));
        // While drawing is off the widget does not follow the moves; switching it on again must
        // bring its own current index to row 4, column 3, which is model row 3.
        g()->setRedraw(false);
        g()->setRow(4);
        g()->setCol(3);
        g()->setRedraw(true);
        QCOMPARE(g()->currentIndex(), g()->model()->index(3, 3));
        g()->setFocus();
        // The key goes to the table, not to the text field, so the move starts from the widget's
        // own current cell.
        QTest::keyClick(g(), Qt::Key_Down);
        QCOMPARE(g()->row(), 5);
        QCOMPARE(g()->col(), 3);
    }

    // Enter, arrows and leaving the cell all store the same filtered text, and nothing when
    // no number character is left.
    void committedTextIsFiltered_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("stored");
        // Key 0 stands for leaving the cell by a click on another one. The same five texts run
        // through all three ways of storing.
        for (auto [name, key] : {std::pair{"down", int(Qt::Key_Down)},
                                 std::pair{"enter", int(Qt::Key_Return)}, std::pair{"click", 0}}) {
            // Nothing usable is left of "" and "abc", so the cell must keep its 0.75.
            QTest::addRow("%s empty", name) << "" << key << "0.75";
            QTest::addRow("%s abc", name) << "abc" << key << "0.75";
            QTest::addRow("%s blanks", name) << "  1.5 " << key << "1.5";
            QTest::addRow("%s letters", name) << "x2y" << key << "2";
            // The E is part of a number and must pass the filter, though the letters in "x2y" do
            // not.
            QTest::addRow("%s exponent", name) << "1E-05" << key << "1E-05";
        }
    }
    void committedTextIsFiltered() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, stored);
        fill(kCube);
        // A value that no case stores, so an untouched cell can be told from a written one.
        g()->setTextMatrix(2, 5, "0.75");
        press(2, 5);
        c.tfGRID->setText(typed);
        if (key)
            QTest::keyClick(c.tfGRID, Qt::Key(key));
        else
            press(4, 3);
        QCOMPARE(QString::fromStdString(t(2, 5)), stored);
    }

    void exponentDistanceSurvivesEditing() {
        fill(kCube);
        // 0.00001 is written in the table as 1E-05. Opening that cell and leaving it must not lose
        // the exponent, or the distance would become 1 or 105.
        ed->AddHKL(1, 1, 1, 0.00001f, 0);
        QCOMPARE(t(7, 5), std::string("1E-05"));
        press(7, 5);
        QTest::keyClick(c.tfGRID, Qt::Key_Up);
        QCOMPARE(static_cast<float>(conv::val(t(7, 5))), 0.00001f);
    }

    void tickingRowsAndDistancePanel() {
        fill(kCube);
        tick(3);
        QCOMPARE(t(3, 0), std::string("[x]"));
        // A ticked row turns grey in columns 2 to 5; column 1 keeps the face's colour.
        for (int col = 2; col <= 5; ++col) QCOMPARE(g()->backColor(3, col), kGrey);
        QVERIFY(!c.frDS->isHidden());
        // Ticking ends in-place editing, as the distance panel now works on the ticked rows.
        QVERIFY(!c.tfGRID->isEnabled());
        tick(3);
        QCOMPARE(t(3, 0), std::string("3"));
        QCOMPARE(g()->backColor(3, 2), kWhite);
        QVERIFY(c.frDS->isHidden());
        // A press on a row without a distance does nothing...
        tick(9);
        QCOMPARE(t(9, 0), std::string("9"));
        press(9, 3);
        QVERIFY(!c.tfGRID->isEnabled());
        // Row 7 is the first free row. It has no distance yet, so it cannot be ticked either.
        tick(7);
        QCOMPARE(t(7, 0), std::string("7"));
        // ...but the number cells of the row after the last face take a new face.
        press(7, 2);
        QVERIFY(c.tfGRID->isEnabled());
        QVERIFY(c.tfGRID->isVisible());
        QTest::keyClicks(c.tfGRID, "2");
        QTest::keyClick(c.tfGRID, Qt::Key_Right);
        QCOMPARE(t(7, 2), std::string("2"));
        ed->hideCellEditor();
        // Shift ticks every face of the same colour with a positive distance.
        g()->setTextMatrix(6, 5, "0");
        press(1, 0, Qt::ShiftModifier);
        // Rows 1, 2 and 5 are red with a distance above 0. Row 3 is blue, and row 6 is red but its
        // distance was set to 0, so both keep their numbers.
        QCOMPARE(t(1, 0) + t(2, 0) + t(3, 0) + t(5, 0) + t(6, 0), std::string("[x][x]3[x]6"));
        // The pass over the rows must have switched the table's drawing back on.
        QVERIFY(g()->updatesEnabled());
        // Select all stops at the first row whose H, K, L hold fewer than three characters.
        ed->unselectAllFaces();
        // Row 4 now holds "12", "" and "0", three characters in all, and is still ticked. Row 5
        // holds "", "0" and "1", which is only two, and ends the pass.
        g()->setTextMatrix(4, 2, "12");
        g()->setTextMatrix(4, 3, "");
        g()->setTextMatrix(5, 2, "");
        ed->selectAllFaces();
        QCOMPARE(t(4, 0) + t(5, 0), std::string("[x]5"));
    }

    // A plain press in column 1 paints the face with the palette's colour; with Ctrl the colour
    // goes the other way and the cell stays as it is.
    void colourColumnPaintsOrTakesColour() {
        fill(kCube);
        press(2, 1);
        QCOMPARE(g()->backColor(2, 1), palette);
        press(3, 1, Qt::ControlModifier);
        QCOMPARE(taken, kBlue);
        QCOMPARE(g()->backColor(3, 1), kBlue);
    }

    void copyTextExactlyAndPasteIntoFreeRows() {
        // The three colours have different parts for red, green and blue, so a swapped order would
        // show in the copied text.
        fill({{"1", "0", "0", "1.5", 255 | (128 << 8)},
              {"0", "1", "0", "2", kBlue},
              {"-1", "1", "2", "0.75", 0x102030}});
        tick(1);
        tick(3);
        QVERIFY(ed->copyFacesToClipboard());
        // After the marker line comes one line for each ticked face: a blank, h k l, the distance,
        // then red, green and blue. Red is the low byte, so 0x102030 is written as 48 32 16.
        QCOMPARE(clip.text(),
                 std::string("HBRCOPY\r\n 1 0 0 1.5 255 128 0\r\n -1 1 2 0.75 48 32 16\r\n"));
        // Rows 1, 2, 5 filled: the paste goes to rows 3 and 4 and never over row 5.
        ed->clearTable();
        fill({{"0", "0", "1", "1", kRed}, {"0", "0", "-1", "1", kRed}});
        // Leaves rows 3 and 4 free between filled ones.
        fill({{"1", "1", "1", "3", kRed}}, 5);
        ed->mnu2_Click(16);
        QCOMPARE(s->frame.panelText(1), std::string("Faces pasted from clipboard"));
        QCOMPARE(t(3, 2) + t(3, 3) + t(3, 4) + " " + t(3, 5), std::string("100 1.5"));
        QCOMPARE(g()->backColor(3, 1), 255 | (128 << 8));
        QCOMPARE(t(4, 2) + t(4, 3) + t(4, 4) + " " + t(4, 5), std::string("-112 0.75"));
        QCOMPARE(t(5, 2) + t(5, 3) + t(5, 4) + " " + t(5, 5), std::string("111 3"));
        // The tick does not travel with the face: the pasted row shows its own number.
        QCOMPARE(t(3, 0), std::string("3"));
        QCOMPARE(int(mBFDHQV4::engine().faceCount), 0);  // pasting does not recompute
    }

    void pasteEdgeCases() {
        // Colours are clamped.
        clip.setText("HBRCOPY\r\n 1 0 0 1 999 -5 7\r\n");
        QVERIFY(ed->pasteFacesFromClipboard());
        // 999 comes down to 255 and -5 goes up to 0, so no part of the colour can spill into the
        // next byte.
        QCOMPARE(g()->backColor(1, 1), 255 | (0 << 8) | (7 << 16));
        // Not face data.
        clip.setText("hello");
        QVERIFY(!ed->pasteFacesFromClipboard());
        QCOMPARE(s->dialogs.shown.back().prompt, std::string("No face data on the clipboard"));
        // The marker on the second line makes it a face line.
        clip.setText("junk\r\nHBRCOPY\r\n");
        // Only a marker on the first line is skipped as a heading. Here it is split like a face,
        // has too few parts, and the error is reported in a box instead of leaving the function.
        QVERIFY(!ed->pasteFacesFromClipboard());
        QCOMPARE(s->dialogs.shown.back().prompt,
                 std::string("Paste: Error Subscript out of range"));
        // No free row: the table grows by the rows the faces need, and what it held stays.
        ed->setupGrid();
        // The table now has room for two faces only, and both rows are filled next.
        ed->setGridRows(2);
        fill({{"1", "0", "0", "1", kRed}, {"0", "1", "0", "1", kRed}});
        tick(2);
        // The cases above have left boxes in the list, so only the difference counts.
        const size_t boxes = s->dialogs.shown.size();
        clip.setText("HBRCOPY\r\n 1 1 1 1 0 0 0\r\n");
        ed->mnu2_Click(16);
        QCOMPARE(s->frame.panelText(1), std::string("Faces pasted from clipboard"));
        QCOMPARE(s->dialogs.shown.size(), boxes);
        // Growing the table must keep the tick and the face of row 2.
        QCOMPARE(t(2, 0) + t(2, 2) + t(2, 3) + t(2, 4), std::string("[x]010"));
        // The added row is numbered like the others and takes the face that found no room.
        QCOMPARE(t(3, 0) + t(3, 2) + t(3, 3) + t(3, 4), std::string("3111"));
    }

    void copyWithNothingTicked() {
        fill(kCube);
        // Entry 15 is the copy command. The message box takes the place of the panel text that a
        // successful copy would give.
        ed->mnu2_Click(15);
        QCOMPARE(s->dialogs.shown.back().prompt, std::string("No faces selected for copying!"));
        QCOMPARE(s->frame.panelText(1), std::string(""));
    }

    void desktopClipboardCarriesFaces() {
        // Takes the place of the memory clipboard from init, so the text goes through Qt's own
        // clipboard both ways.
        QtClipboard desktop;
        installClipboard(&desktop);
        fill(kCube);
        tick(2);
        QVERIFY(ed->copyFacesToClipboard());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("HBRCOPY\r\n -1 0 0 1 255 0 0\r\n"));
        QGuiApplication::clipboard()->setText("HBRCOPY\r\n 2 0 1 4 1 2 3\r\n");
        QVERIFY(ed->pasteFacesFromClipboard());
        QCOMPARE(t(7, 2) + t(7, 3) + t(7, 4) + " " + t(7, 5), std::string("201 4"));
    }

    void deleteSelectedAndAbsentFaces() {
        fill(kCube);
        fill({{"1", "1", "1", "2", kRed}, {"1", "1", "0", "5", kBlue}}, 7);
        // The corners of the cube lie at 1.732 along [111] and its edges at 1.414 along [110], so
        // the faces at 2 and 5 are both absent.
        ed->applyEditor(0);
        QCOMPARE(g()->backColor(8, 5), kAbsent);
        // A face added since the last recomputation has no record yet: it stays.
        fill({{"2", "1", "1", "9", kBlue}}, 9);
        tick(1);  // ticked and present: stays
        // The first argument chooses the absent faces, not the ticked ones. Rows 7 and 8 go, the
        // new face moves up from row 9 to 7, and the recomputation then gives 6 + 1 = 7 faces.
        ed->deleteFaces(true, false);
        QCOMPARE(int(mBFDHQV4::engine().faceCount), 7);
        QCOMPARE(t(7, 2) + t(7, 3) + t(7, 4), std::string("211"));
        // The recomputation also clears the ticks, which the next step relies on.
        QCOMPARE(t(1, 0), std::string("1"));
        // Nothing ticked: unchanged, still recomputed.
        calls.clear();
        ed->deleteFaces(false, false);
        QCOMPARE(t(7, 2) + t(7, 3) + t(7, 4), std::string("211"));
        QVERIFY(!calls.empty());
        tick(2);
        // Entry 5 deletes the ticked faces. Row 2 goes, (010) moves up from row 3, and 7 - 1 = 6
        // faces are left.
        ed->mnu2_Click(5);
        QCOMPARE(t(2, 2) + t(2, 3) + t(2, 4), std::string("010"));
        QCOMPARE(int(mBFDHQV4::engine().faceCount), 6);
    }

    void sliderShiftsTickedFacesFromTheirBase() {
        // The three faces to be ticked have different distances, so a shift can be told from
        // setting all to one value.
        fill({{"1", "0", "0", "1", kRed},
              {"0", "1", "0", "2", kRed},
              {"0", "0", "1", "3", kRed},
              {"-1", "0", "0", "1", kRed},
              {"0", "-1", "0", "1", kRed},
              {"0", "0", "-1", "1", kRed}});
        ed->applyEditor(0);
        for (int r = 1; r <= 3; ++r) tick(r);
        // The slider counts in hundredths and upwards means closer: the new distance is the base
        // minus value / 100, so -50 gives 1 + 0.5 = 1.5.
        struct Step {
            int value;
            const char* d1;
            const char* d2;
            const char* d3;
            const char* text;
        };
        // Steps are taken from the stored base, not from the last result. At 200 the distances 1 -
        // 2 and 2 - 2 are held at 0.1, yet -25 afterwards gives 1.25 and 2.25 again.
        const Step steps[] = {{-50, "1.5", "2.5", "3.5", "d0 +0.5"},
                              {0, "1", "2", "3", "d0 +0.0"},
                              {200, "0.1", "0.1", "1", "d0 -2.0"},
                              {-25, "1.25", "2.25", "3.25", "d0 +0.25"}};
        for (const auto& st : steps) {
            c.slD->setValue(st.value);
            QCOMPARE(t(1, 5), std::string(st.d1));
            QCOMPARE(t(2, 5), std::string(st.d2));
            QCOMPARE(t(3, 5), std::string(st.d3));
            // Row 4 is not ticked and must stay where it is.
            QCOMPARE(t(4, 5), std::string("1"));
            QCOMPARE(ed->sliderThumbText(), QString(st.text));
        }
        // The button puts the slider back to 0, which brings the base distances back as well.
        c.btDS->click();
        QCOMPARE(c.slD->value(), 0);
        QCOMPARE(t(3, 5), std::string("3"));
        // A face typed since the last recomputation and ticked moves with the others.
        fill({{"1", "1", "1", "4", kRed}}, 7);
        tick(7);
        c.slD->setValue(-100);
        // The row had no base yet, so its present 4 becomes the base, and 4 + 1 = 5.
        QCOMPARE(t(7, 5), std::string("5"));
        QCOMPARE(t(1, 5), std::string("2"));
        // The list is indexed by table row, and entry 0 belongs to the header, so seven faces need
        // eight entries.
        QCOMPARE(ed->baseDistances().size(), size_t(8));
        c.btDS2->click();
        QVERIFY(c.frDS->isHidden());
    }

    // A factor above 0 scales every distance down to the first zero; any other answer is
    // named with what the field takes and changes nothing, and Cancel says nothing.
    void scaleDistances_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("d1");
        QTest::addColumn<bool>("refused");
        // The result is written with a decimal place even when it is whole, hence 3.0 and not 3.
        QTest::newRow("2 doubles") << "2" << false << "3.0" << false;
        QTest::newRow("-2") << "-2" << false << "1.5" << true;
        QTest::newRow("-1") << "-1" << false << "1.5" << true;
        QTest::newRow("zero") << "0" << false << "1.5" << true;
        QTest::newRow("empty") << "" << false << "1.5" << true;
        QTest::newRow("not a number") << "abc" << false << "1.5" << true;
        QTest::newRow("cancel") << "" << true << "1.5" << false;
    }
    void scaleDistances() {
        QFETCH(QString, answer);
        QFETCH(bool, cancel);
        QFETCH(QString, d1);
        QFETCH(bool, refused);
        fill(kCube);
        // The largest distance before the first zero. The 4 in row 8 stands behind the zero in row
        // 7, so it is neither scaled nor counted for the upper limit.
        g()->setTextMatrix(1, 5, "1.5");
        fill({{"1", "1", "1", "0", kRed}, {"1", "1", "0", "4", kRed}}, 7);
        // No value stands for Cancel, and an empty text for OK with nothing typed; only the second
        // is refused with a message.
        if (cancel)
            s->dialogs.inputAnswers.push_back(std::nullopt);
        else
            s->dialogs.inputAnswers.push_back(answer.toStdString());
        ed->mnu2_Click(11);
        QCOMPARE(s->dialogs.shown[0].prompt, std::string("Enter scale factor"));
        QCOMPARE(s->dialogs.shown[0].title, std::string("Scale Central Distances"));
        QCOMPARE(QString::fromStdString(t(1, 5)), d1);
        QCOMPARE(t(8, 5), std::string("4"));  // beyond the first zero distance
        // A refusal adds a second box after the input box. Its limit is the largest 32-bit float
        // divided by the largest distance: 3.402823E+38 / 1.5 = 2.268549E+38.
        QCOMPARE(s->dialogs.shown.size(), size_t(refused ? 2 : 1));
        if (refused) {
            // The factor is bounded so that the largest distance, 1.5, stays a 32-bit float.
            QCOMPARE(s->dialogs.shown[1].prompt,
                     std::string("Scale factor: a number above 0, up to 2.268549E+38"));
            QCOMPARE(s->dialogs.shown[1].title, std::string("Scale Central Distances"));
        }
    }

    void randomizeKeepsDistancesPositive() {
        fill(kCube);
        // The largest distance sets how far faces may move, so this one row widens the range for
        // all of them.
        g()->setTextMatrix(2, 5, "10");
        ed->applyEditor(0);
        g()->setTextMatrix(3, 5, "0");
        // Fixed numbers in place of chance. A draw of 0 gives the full shift downwards, half of
        // the amplitude.
        std::vector<double> us = {0.0, 0.0, 0.999, 0.5, 0.0, 0.0};
        size_t i = 0;
        ed->uniform = [&] { return us[i++ % us.size()]; };
        // Both switches are set so that the command can be seen to clear them.
        views::viewState().optionSwitch[11] = 1;
        views::viewState().optionSwitch[8] = 1;
        calls.clear();
        ed->mnu2_Click(9);
        // amplitude 0.2 * 10 = 2: 1 - 1 -> 0.1, 10 - 1 = 9, row 3 untouched.
        QCOMPARE(t(1, 5), std::string("0.1"));
        QCOMPARE(t(2, 5), std::string("9.0"));
        QCOMPARE(t(3, 5), std::string("0"));  // a distance of 0 is left alone
        QCOMPARE(views::viewState().optionSwitch[11], int16_t(0));
        QCOMPARE(views::viewState().optionSwitch[8], int16_t(0));
        QCOMPARE(calls.back(), std::string("Refresh"));
    }

    void pointGroupListAndCellConstraints() {
        // Entry 0 stands for no point group; it is the start value and leaves the add button off.
        QCOMPARE(c.cmbPG->count(), 35);
        for (int i = 0; i < 35; ++i)
            QCOMPARE(c.cmbPG->itemText(i).toStdString(), pointGroupEntries()[size_t(i)]);
        QCOMPARE(c.cmbPG->currentIndex(), 0);
        QVERIFY(!c.btADD->isEnabled());
        QCOMPARE(mBFDHQV4::engine().directMatrix[0][0], 5.f);
        // No two values match, so it is plain to see which fields a point group overwrites and
        // from where.
        const char* start[] = {"7.1", "3", "4", "80", "85", "95"};
        for (int i = 0; i < 6; ++i) c.tfUC[i]->setText(start[i]);
        // A cubic group: all three lengths take the first one and all angles become 90.
        ed->selectPointGroup(32);
        QStringList now;
        for (auto* f : c.tfUC) now << f->text();
        QCOMPARE(now, (QStringList{"7.1", "7.1", "7.1", "90", "90", "90"}));
        QVERIFY(c.btADD->isEnabled());
        QCOMPARE(int(mBFDHQV4::engine().pointGroup), 32);
        // Breaks the two fields that the next group ties down, with a decimal comma in one.
        c.tfUC[1]->setText("3,5");
        c.tfUC[5]->setText("95");
        // The second length follows the first, and the angles become 90, 90 and 120. The third
        // length is free and keeps the 7.1 it already had.
        ed->selectPointGroup(23);
        now.clear();
        for (auto* f : c.tfUC) now << f->text();
        QCOMPARE(now, (QStringList{"7.1", "7.1", "7.1", "90", "90", "120"}));
        ed->selectPointGroup(1);
        // Group 1 ties down nothing but is still a choice, so the add button stays on.
        QVERIFY(c.btADD->isEnabled());
        ed->selectPointGroup(0);
        QVERIFY(!c.btADD->isEnabled());
    }

    void editMenuItemsAndEnabling() {
        QMenu* m = ed->editMenu();
        QCOMPARE(m->title(), QString("Edit"));
        QCOMPARE(ed->menuItem(15)->text(), QString("Copy Selected Faces "));
        QCOMPARE(ed->menuItem(15)->objectName(), QString("mnu2(15)"));
        QCOMPARE(ed->menuItem(0)->shortcut(), QKeySequence("Ctrl+Z"));
        QCOMPARE(ed->menuItem(5)->shortcut(), QKeySequence(Qt::Key_Delete));
        QVERIFY(!ed->menuItem(13)->isVisible());
        QVERIFY(ed->menuItem(1)->isSeparator());
        // A point group index, then whether entries 18 and 19 of the menu must be usable with it.
        const std::tuple<int, bool, bool> cases[] = {{0, false, false},
                                                     {5, true, false},
                                                     {6, true, true},
                                                     {32, true, true},
                                                     {33, false, false}};
        for (auto [pg, form, key] : cases) {
            ed->selectPointGroup(pg);
            // The entries are enabled when the menu is about to open, so the signal is sent
            // without opening it.
            emit m->aboutToShow();
            QCOMPARE(ed->menuItem(18)->isEnabled(), form);
            QCOMPARE(ed->menuItem(19)->isEnabled(), key);
        }
        ed->enableEditorControls(false);
        QVERIFY(!m->isEnabled());
        QVERIFY(!g()->isEnabled());
        QVERIFY(!c.btADD->isEnabled());
        // Switching the editor on again must not switch on the add button blindly: with no point
        // group chosen it stays off.
        ed->selectPointGroup(0);
        ed->enableEditorControls(true);
        QVERIFY(c.tfUC[3]->isEnabled());
        QVERIFY(!c.btADD->isEnabled());
        // Recalculate from another side page shows the editor page first.
        platform::shellState().sidePage = 2;
        fill(kCube);
        ed->mnu2_Click(0);
        // The page must be shown before the recalculation starts, so its hook comes first.
        QCOMPARE(calls.front(), std::string("page"));
        QVERIFY(mBFDHQV4::engine().solidValid != 0);
    }

    void bfdhPredictionAsksBeforeReplacing_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("replaced");
        // A list of three faces is replaced without a question, while one of six is asked about
        // first.
        QTest::newRow("three faces") << 3 << int(platform::vbOK) << false << true;
        QTest::newRow("six faces ok") << 6 << int(platform::vbOK) << true << true;
        QTest::newRow("six faces cancel") << 6 << int(platform::vbCancel) << true << false;
    }
    void bfdhPredictionAsksBeforeReplacing() {
        QFETCH(int, rows);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, replaced);
        // Stands for the options dialog: true means OK, and the options are left as they came.
        mBFDHQV4::setBFDHDialog([](mBFDHQV4::BFDHOptions&, void*) { return true; });
        fill(std::vector<Face>(kCube.begin(), kCube.begin() + rows));
        // Marks the old first row; if the 7 is still there afterwards, the table was not replaced.
        g()->setTextMatrix(1, 5, "7");
        // In the row without a question this answer is simply left over.
        s->dialogs.msgAnswers.push_back(answer);
        ed->mnu2_Click(8);
        // The dialog function changed nothing, so 2 is the value the options had before it was
        // called.
        QCOMPARE(int(mBFDHQV4::engine().bfdhOptions.maxIndex), 2);
        QCOMPARE(!s->dialogs.shown.empty(), asked);
        if (asked)
            QCOMPARE(s->dialogs.shown[0].prompt,
                     std::string("This will replace current hkl list in the editor."));
        QCOMPARE(t(1, 5) != "7", replaced);
        if (replaced) {
            QCOMPARE(int(mBFDHQV4::engine().faceCount), 6);  // the cube's {100}
            // Six faces fill rows 1 to 6, and nothing of an older list may stay below them.
            QVERIFY(!t(6, 5).empty());
            QVERIFY(t(7, 5).empty());
        }
    }

    void bfdhDialogCancelLeavesTable() {
        // False means that the dialog was cancelled. The cancel must come before the question
        // about replacing, so no box appears.
        mBFDHQV4::setBFDHDialog([](mBFDHQV4::BFDHOptions&, void*) { return false; });
        fill(kCube);
        ed->runBFDHPrediction();
        QVERIFY(s->dialogs.shown.empty());
        QCOMPARE(t(1, 2), std::string("1"));
        QCOMPARE(t(1, 5), std::string("1"));
    }

    void addHKLAndRemoveHKL() {
        fill(kCube);
        fill({{"1", "1", "1", "1.5", kRed}}, 7);
        // The same indices at the same distance are already in row 7, so nothing is added; the
        // next call differs in its distance and gets row 8.
        ed->AddHKL(1, 1, 1, 1.5f, 0);
        QVERIFY(t(8, 2).empty());
        ed->AddHKL(1, 1, 1, 2, 0);
        QCOMPARE(t(8, 2) + t(8, 3) + t(8, 4) + " " + t(8, 5), std::string("111 2"));
        // The distance is part of the match: only the face at 2 goes, and the one at 1.5 in row 7
        // stays for the next step.
        ed->RemoveHKL(1, 1, 1, 2);
        QVERIFY(t(8, 2).empty());
        // With clearAfter the plane cuts the solid but leaves the table as it was.
        for (int col = 2; col <= 5; ++col) g()->setTextMatrix(7, col, "");
        ed->applyEditor(0);
        QCOMPARE(int(mBFDHQV4::getVertexCount()), 8);
        ed->AddHKL(1, 1, 1, 1.5f, -1);
        QVERIFY(t(7, 2).empty());
        // A plane at 1.5 lies inside the corner at 1.732 and cuts it off: 8 - 1 + 3 = 10.
        QCOMPARE(int(mBFDHQV4::getVertexCount()), 10);
        // The engine reaches it through the links.
        links::mainWindow().AddHKL(1, 1, 0, 3, 0);
        QCOMPARE(t(7, 2) + t(7, 3) + t(7, 4), std::string("110"));
    }

    // The main window's frames, menu and palette receive the editor.
    void connectsIntoTheMainWindow() {
        // The editor from init is tied into the global links, so it is taken down before a second
        // one connects. That also drops the scripted platform, which is built anew.
        cleanup();
        s = std::make_unique<Scripted>();
        QWidget w;
        // The editor finds its places in the window by these object names, so they must be set
        // before it connects.
        for (const char* n : {"fr(0)", "fr02", "fr03"}) (new QFrame(&w))->setObjectName(n);
        auto* frDS = new QFrame(&w);
        frDS->setObjectName("frDS");
        auto* pbCOL = new QWidget(&w);
        pbCOL->setObjectName("pbCOL");
        // The palette keeps its colour as a decimal text in this property: 255 is red.
        pbCOL->setProperty("tag", "255");
        auto* menu = new QMenu("Edit", &w);
        menu->setObjectName("mnu20");
        // An existing menu is taken over: its entries are found by names such as mnu2(18), not
        // created.
        for (int i = 0; i < 20; ++i)
            menu->addAction(QString("item %1").arg(i))->setObjectName(QString("mnu2(%1)").arg(i));
        FaceEditor* e = connectFaceEditor(&w);
        QCOMPARE(e->controls().grid1->topRow(), 1);  // a fresh table shows its first row
        QCOMPARE(e->controls().grid1->parentWidget()->objectName(), QString("fr(0)"));
        QCOMPARE(e->controls().tfUC[4]->parentWidget()->objectName(), QString("fr02"));
        QCOMPARE(w.findChild<QLineEdit*>("tfUC(4)"), e->controls().tfUC[4]);
        QCOMPARE(e->controls().cmbPG->parentWidget()->objectName(), QString("fr03"));
        QCOMPARE(e->controls().slD->parentWidget(), frDS);
        QCOMPARE(e->controls().cmbPG->count(), 35);
        // The engine reaches the table through this link, so it must be the very widget in the
        // window.
        QCOMPARE(links::editorState().grid, static_cast<links::Grid*>(e->controls().grid1));
        e->selectPointGroup(33);
        emit menu->aboutToShow();
        QVERIFY(!menu->actions()[18]->isEnabled());
        e->selectPointGroup(8);
        emit menu->aboutToShow();
        QVERIFY(menu->actions()[18]->isEnabled());
        QVERIFY(menu->actions()[19]->isEnabled());
        // A row without a distance ignores presses, so row 1 needs one before its colour cell can
        // react.
        e->controls().grid1->setTextMatrix(1, 5, "1");
        w.resize(500, 800);
        e->controls().grid1->setGeometry(0, 0, 400, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QPoint p =
            e->controls().grid1->visualRect(e->controls().grid1->model()->index(0, 1)).center();
        QTest::mouseClick(e->controls().grid1->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        QCOMPARE(e->controls().grid1->backColor(1, 1), 255);
        // The palette turns green, so the Ctrl press must write the cell's red back into it to
        // give 255 again.
        pbCOL->setProperty("tag", "65280");
        QTest::mouseClick(e->controls().grid1->viewport(), Qt::LeftButton, Qt::ControlModifier, p);
        QCOMPARE(pbCOL->property("tag").toString(), QString("255"));
        // The links point at widgets of the local window and must be cut before it goes out of
        // scope.
        links::resetLinks();
    }

    // Twin settings are stored by type rules and the twin is applied; a failure is reported.
    void hideTwinDialogStoresAndApplies_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("plane");
        QTest::addColumn<int>("storedPlane");
        QTest::addColumn<int>("faces");
        // A twin doubles the cube's six faces to 12. The composition plane is given as 1 but
        // stored as 0, since this type does not use it.
        QTest::newRow("parallel growth") << 0 << 1 << 0 << 12;
        QTest::newRow("rotation") << 1 << 1 << 0 << 12;
        QTest::newRow("reflection") << 2 << 0 << 0 << 12;
        // The cut half is the engine's business: only that a twin was appended is checked.
        QTest::newRow("reflection, composition plane") << 2 << 1 << 1 << -1;
        // No twin belongs to this type, so the six faces stay as they are.
        QTest::newRow("unknown type") << 7 << 1 << 0 << 6;
    }
    void hideTwinDialogStoresAndApplies() {
        QFETCH(int, type);
        QFETCH(int, plane);
        QFETCH(int, storedPlane);
        QFETCH(int, faces);
        fill(kCube);
        ed->applyEditor(0);
        TwinDialogValues v;
        v.twinType = int16_t(type);
        // A 5 that must come back as -1: the switch is stored as a truth value, not as the number
        // given.
        v.randomShift = 5;
        v.useTwinColor = 1;
        v.twinColor = kBlue;
        v.twinAngle = 60;
        v.compositionPlane = int16_t(plane);  // kept for reflection twins only
        v.twinVector = {0, 0, 1};
        v.twinHKL = {0, 0, 1};
        // The hook holds its own copy of the values, as v is local to this test.
        ed->hooks().twinDialogValues = [v] { return v; };
        calls.clear();
        // Called through the link, the way the engine does it, so the wiring is checked along with
        // the work.
        links::mainWindow().hideTwinDialog();
        const auto& tw = mBFDHQV4::engine().twinSettings;
        QCOMPARE(int(tw.compositionPlane), storedPlane);
        QCOMPARE(int(tw.randomShift), -1);
        QCOMPARE(tw.twinColor, kBlue);
        if (faces >= 0)
            QCOMPARE(int(mBFDHQV4::engine().faceCount), faces);
        else
            QVERIFY(mBFDHQV4::engine().faceCount > 6);
        QCOMPARE(calls.back(), std::string("Refresh"));
        QVERIFY(t(7, 2).empty());  // the composition plane's cut leaves the table as it was
        // The lambda only throws, so its return type has to be written out for it to fit the hook.
        ed->hooks().twinDialogValues = []() -> TwinDialogValues { err::raise(err::Overflow); };
        calls.clear();
        ed->hideTwinDialog();
        QCOMPARE(s->dialogs.shown.back().prompt, std::string("Error: Overflow"));
        // The error comes while the settings are read, before the scene is touched, so no hook may
        // have been called.
        QVERIFY(calls.empty());
    }

    void titleAndCellFieldsKeepTextFocus() {
        c.tfUC[2]->setFocus();
        QApplication::processEvents();
        if (QApplication::focusWidget() != c.tfUC[2]) QSKIP("no focus on this platform");
        // The flag is set while a cell field has the focus and cleared once the table takes it.
        QVERIFY(links::editorState().textFocus != 0);
        g()->setFocus();
        QApplication::processEvents();
        QCOMPARE(int(links::editorState().textFocus), 0);
        c.tfTIT->setText("Quartz");
        // A double click in the title field empties it.
        QTest::mouseDClick(c.tfTIT, Qt::LeftButton);
        QCOMPARE(c.tfTIT->text(), QString());
    }
};

QTEST_MAIN(FaceEditorTest)
#include "face_editor_qtest.moc"
