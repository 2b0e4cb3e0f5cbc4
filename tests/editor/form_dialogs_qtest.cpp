// The add-face, edit-form and colour-key dialogs driven through their handlers against the
// real face table: forms go into the table with their colour and distance, bad input gets
// the stop-icon box and leaves the dialog open, "forms.ini" keeps the rows.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "editor/point_group_table.h"
#include "editor/qt/add_face_dialog.h"
#include "editor/qt/color_key_dialog.h"
#include "editor/qt/face_editor.h"
#include "editor/qt/form_editor_dialog.h"
#include "editor/qt/form_widgets.h"
#include "engine/apply.h"
#include "engine/links.h"
#include "engine/model.h"
#include "platform/services.h"
#include "platform/testing/scripted.h"
#include "views/view_state.h"

using namespace mQV4EDITOR;
using platform::testing::Scripted;

namespace {
// Colours are packed with red in the lowest byte, so 0x0000FF is red, 0xFF0000 is blue, and
// 0x00FFFF, red plus green, is yellow. Brush colours read back from a list go through toQColor
// before they are compared with these.
constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kGreen = 0x00FF00;
constexpr int32_t kBlue = 0xFF0000;
constexpr int32_t kYellow = 0x00FFFF;
}  // namespace

// Qt Test calls init before and cleanup after each test function, and again for each row of a
// data-driven one, so a test starts with an empty face table, group 32 and a new folder without
// saved rows. Clicks are made by calling the handlers directly, which keeps the tests synchronous.
class FormDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Scripted> s;
    // The controls in c are created on this page and ed works through them, so cleanup drops ed
    // before the page.
    std::unique_ptr<QWidget> page;
    EditorControls c;
    std::unique_ptr<FaceEditor> ed;
    std::unique_ptr<QTemporaryDir> dir;
    // Hook names in the order they fired. The hooks only record, so a test can count
    // recomputations without running one.
    std::vector<std::string> calls;

    FaceGrid* g() { return c.grid1; }
    // Row 0 is the heading and faces start at row 1. Column 0 holds the tick mark, 1 shows the
    // colour as its background, 2 to 4 hold h, k and l, and 5 holds the distance.
    std::string t(int r, int col) { return g()->textMatrix(r, col); }
    std::string folder() { return dir->path().toStdString() + "/"; }
    std::string entry() { return c.cmbPG->currentText().toStdString(); }
    // Refresh entries are left out. The tests expect 1 here after a successful action, however
    // many faces it added or removed.
    int recomputations() {
        return static_cast<int>(std::count(calls.begin(), calls.end(), "setBFDHData"));
    }
    // Counts from row 1 up to the first empty distance cell, so the face rows have to be
    // contiguous: a gap would hide everything below it. The row count is tested first, which keeps
    // the read inside the table.
    int faceRows() {
        int n = 0;
        while (n + 1 < g()->rowCount() && !t(n + 1, 5).empty()) ++n;
        return n;
    }
    // The row holding a face, 0 when it is not in the table.
    int rowOf(const std::string& h, const std::string& k, const std::string& l) {
        // The comparison is on cell text, so the arguments must be spelled as the table shows
        // them, "-1" and not "-1.0". With duplicates the topmost row wins.
        for (int r = 1; r <= faceRows(); ++r)
            if (t(r, 2) == h && t(r, 3) == k && t(r, 4) == l) return r;
        return 0;
    }
    // Fills the table without a dialog: the symmetry of the group now selected in ed turns one hkl
    // into its whole form, so {1 0 0} gives 6 rows in group 32 and 30 in group 33. Select the
    // group before calling this. It adds nothing to recomputations().
    void addForm(Vec3f hkl, float d, int32_t colour) {
        PointGroupContext ctx;
        // The number has to be set before loadPointGroup, which takes no argument and works from
        // the context.
        ctx.pointGroupNumber = ed->pointGroupNumber();
        ctx.loadPointGroup();
        ctx.setupCellMatrix(ed->getUnitCell());
        for (const Vec3f& f : ctx.formOf(hkl)) ed->addFace(f[0], f[1], f[2], d, colour);
    }
    void tickRow(int row) { g()->setTextMatrix(row, 0, "[x]"); }
    // Valid only after a box has been shown, since back() on an empty list is undefined. It gives
    // the newest box, so a test that expects the same message again must check the number of boxes
    // as well.
    const platform::testing::ShownBox& lastBox() { return s->dialogs.shown.back(); }

  private slots:
    void init() {
        // Engine, links and view state are global and outlive a test, so they are reset before
        // anything is built on them.
        mBFDHQV4::resetEngine();
        links::resetLinks();
        views::resetViewState();
        // Stands in for the platform services: it records message boxes, hands out queued colour
        // answers and counts the busy switches.
        s = std::make_unique<Scripted>();
        dir = std::make_unique<QTemporaryDir>();
        page = std::make_unique<QWidget>();
        page->resize(700, 900);
        c = createEditorControls(page.get());
        calls.clear();
        EditorHooks h;
        h.setBFDHData = [this] { calls.push_back("setBFDHData"); };
        h.Refresh = [this] { calls.push_back("Refresh"); };
        ed = std::make_unique<FaceEditor>(c, h);
        ed->initEditor();
        ed->initPointGroupList();
        c.tfUC[0]->setText("1");
        ed->selectPointGroup(32);
        // Also global: accepted and cancelled dialogs store their colour here, and a value left by
        // an earlier test could make a later check pass by accident.
        newFaceColor() = 0;
    }
    void cleanup() {
        ed.reset();
        page.reset();
        s.reset();
        dir.reset();
        links::resetLinks();
    }

    // ---- add-face dialog ----------------------------------------------------------------

    void createFormThenAddForm() {
        dlgHKL d(*ed, folder());
        d.init(kRed, 32, entry(), "");
        QCOMPARE(d.lbPG->text(), QString("\"m-3m\""));
        d.tfHKL[0]->setText("100");
        // A decimal comma is accepted. Create Form rewrites the field as "1.5", which is checked
        // below.
        d.tfHKL[1]->setText("1,5");
        // Button numbers in this dialog: 0 creates the list of a form's faces, 1 adds the single
        // face, 2 adds the faces in the list, 3 adds the rows of the multiple-forms panel.
        d.bt_Click(0);
        QCOMPARE(d.windowTitle(), QString("Add a Face or Form   [m=6]"));
        // One face per line with tabs between the indices; the order is checked too. The text edit
        // returns bare newlines, hence the replacement in the expected string.
        QCOMPARE(d.ta->toPlainText(),
                 QString("1\t0\t0\r\n0\t1\t0\r\n0\t-1\t0\r\n-1\t0\t0\r\n0\t0\t-1\r\n0\t0\t1\r\n")
                     .replace("\r\n", "\n"));
        QVERIFY(d.bt[2]->isEnabled());
        QCOMPARE(d.tfHKL[1]->text(), QString("1.5"));
        QCOMPARE(faceRows(), 0);  // nothing added yet, dialog open
        // Rejected is also the result a QDialog starts with, so this shows that the dialog was not
        // accepted, not that it was cancelled.
        QCOMPARE(d.result(), int(QDialog::Rejected));
        d.bt_Click(2);
        QCOMPARE(faceRows(), 6);
        for (int r = 1; r <= 6; ++r) {
            QCOMPARE(t(r, 5), std::string("1.5"));
            QCOMPARE(g()->backColor(r, 1), kRed);
        }
        QVERIFY(rowOf("0", "-1", "0") > 0);
        // Six faces, one recomputation: the hook fires once for the whole list and not per face.
        QCOMPARE(recomputations(), 1);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(newFaceColor(), kRed);
        QVERIFY(QFile::exists(QString::fromStdString(folder() + "forms.ini")));
    }

    void editedListIsAddedUpToFirstShortLine() {
        dlgHKL d(*ed, folder());
        d.init(kRed, 32, entry(), "");
        // Spaces and tabs both separate the indices. The third line has only two numbers and ends
        // the reading, so 3 2 1 is never reached. Faces are added as listed, without symmetry,
        // which makes 2 rows and not two whole forms.
        d.ta->setPlainText("1 1 1\n2\t1\t0\n1 1\n3 2 1\n");
        d.bt_Click(2);
        QCOMPARE(faceRows(), 2);
        QVERIFY(rowOf("2", "1", "0") > 0);
        QCOMPARE(rowOf("3", "2", "1"), 0);
    }

    void badInputGetsTheStopBox_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("hkl");
        QTest::addColumn<QString>("distance");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // False in every row below: refused input must neither accept the dialog nor start a
        // recomputation.
        QTest::addColumn<bool>("closes");
        // A number a field cannot use is answered with the field's name and what it takes,
        // under the dialog's own title (an empty title in this table).
        const QString distance = "Distance: a number above 0, up to 32767";
        const QString index = "H K L: three numbers from -32768 to 32767";
        QTest::newRow("distance 0") << 1 << "1 0 0"
                                    << "0" << distance << "" << false;
        QTest::newRow("no distance") << 2 << "1 0 0"
                                     << "x" << distance << "" << false;
        QTest::newRow("negative") << 0 << "1 0 0"
                                  << "-1" << distance << "" << false;
        QTest::newRow("create 1 1") << 0 << "1 1"
                                    << "1"
                                    << "Please type SPACE between h k l"
                                    << "Invalid input: HKL" << false;
        QTest::newRow("face 1 1") << 1 << "1 1"
                                  << "1"
                                  << "Please type SPACE between h k l"
                                  << "Invalid input: HKL(1)" << false;
        // The bad index is not in the hkl field but in the second line of the list, which the test
        // fills in for button 2.
        QTest::newRow("form list of a bad index") << 2 << "1 0 0"
                                                  << "1" << index << "" << false;
        // 1e39 is a valid double but lies beyond the largest float, about 3.4e38.
        QTest::newRow("create 1e39") << 0 << "1e39 0 0"
                                     << "1" << index << "" << false;
        QTest::newRow("face NaN") << 1 << "NaN"
                                  << "1" << index << "" << false;
        // 1e999 overflows even a double, so the range check also has to cope with a number that
        // cannot be represented.
        QTest::newRow("distance 1e999") << 1 << "1 0 0"
                                        << "1e999" << distance << "" << false;
        // A finite, ordinary number that is refused only because it lies above 32767.
        QTest::newRow("distance beyond the table") << 1 << "1 0 0"
                                                   << "40000" << distance << "" << false;
    }
    void badInputGetsTheStopBox() {
        QFETCH(int, button);
        QFETCH(QString, hkl);
        QFETCH(QString, distance);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(bool, closes);
        // Six faces are there beforehand, so the later count of 6 shows that nothing was added and
        // nothing was lost.
        addForm({1, 0, 0}, 1, kGreen);
        dlgHKL d(*ed, folder());
        d.init(kRed, 32, entry(), "");
        // For button 2 the first line is good and the second is not. The table must still hold 6
        // rows afterwards, so the whole list is checked before its first face goes in. For the
        // other buttons "kept" shows that a refusal does not overwrite the list.
        d.ta->setPlainText(button == 2 ? "1 1 1\n1e39 0 0\n" : "kept");
        const QString list = d.ta->toPlainText();
        d.tfHKL[0]->setText(hkl);
        d.tfHKL[1]->setText(distance);
        d.bt_Click(button);
        QCOMPARE(s->dialogs.shown.size(), size_t(1));
        QCOMPARE(QString::fromStdString(lastBox().prompt), message);
        QCOMPARE(QString::fromStdString(lastBox().title),
                 title.isEmpty() ? d.windowTitle() : title);
        // The style is a set of flags, so only the stop-icon bit is tested.
        QVERIFY(lastBox().style & platform::vbCritical);
        QCOMPARE(faceRows(), 6);
        QCOMPARE(d.ta->toPlainText(), list);
        QCOMPARE(d.tfHKL[0]->text(), hkl);
        QCOMPARE(d.result() == QDialog::Accepted, closes);
        QCOMPARE(recomputations(), closes ? 1 : 0);
    }

    // A cell without a crystal (gamma 0) gives no form: every button says why and the dialog
    // keeps what was typed.
    void addFaceRefusesAnUnusableCell() {
        c.tfUC[5]->setText("0");
        dlgHKL d(*ed, folder());
        d.init(kRed, 32, entry(), "");
        d.tfHKL[0]->setText("1 0 0");
        for (int button : {0, 2, 1}) {
            d.bt_Click(button);
            QCOMPARE(lastBox().prompt, std::string("Angle gamma: a number above 0, below 180"));
            QCOMPARE(d.ta->toPlainText(), QString());
            QCOMPARE(d.result(), int(QDialog::Rejected));
        }
        // The three messages are identical, so only the count proves that each button showed its
        // own box.
        QCOMPARE(s->dialogs.shown.size(), size_t(3));
        QCOMPARE(faceRows(), 0);
        QCOMPARE(recomputations(), 0);
    }

    void buttonsFollowTheInput_data() {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("hkl");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("face");
        QTest::newRow("1 1") << 32 << "1 1" << false << false;
        QTest::newRow("1 1 1") << 32 << "1 1 1" << true << true;
        // Without a point group there is no symmetry to build a form from, but a single face can
        // still be added.
        QTest::newRow("no group") << 0 << "1 1 1" << false << true;
        QTest::newRow("-11") << 32 << "-11" << true << true;
    }
    void buttonsFollowTheInput() {
        QFETCH(int, group);
        QFETCH(QString, hkl);
        QFETCH(bool, create);
        QFETCH(bool, face);
        dlgHKL d(*ed, folder());
        d.init(kRed, static_cast<int16_t>(group), entry(), "");
        // Checked before typing: init leaves all four buttons off until there is input for them.
        QVERIFY(!d.bt[0]->isEnabled() && !d.bt[1]->isEnabled() && !d.bt[2]->isEnabled() &&
                !d.bt[3]->isEnabled());
        d.tfHKL[0]->setText(hkl);
        QCOMPARE(d.bt[0]->isEnabled(), create);
        QCOMPARE(d.bt[1]->isEnabled(), face);
        // Typing an index is not enough for this button; it comes on once Create Form has filled
        // the list.
        QVERIFY(!d.bt[2]->isEnabled());
    }

    void enterInDistanceRunsCreateForm() {
        dlgHKL d(*ed, folder());
        d.init(kRed, 32, entry(), "");
        d.tfHKL[0]->setText("111");
        // No distance is typed here, so Create Form runs with the one init left in the field. The
        // {1 1 1} form of group 32 has 8 faces, hence m=8 in the title.
        QTest::keyClick(d.tfHKL[1], Qt::Key_Return);
        QCOMPARE(d.windowTitle(), QString("Add a Face or Form   [m=8]"));
        QVERIFY(d.bt[2]->isEnabled());
    }

    void multipleFormsAddValidRowsWithTheirColours() {
        dlgHKL d(*ed, folder());
        d.init(kRed, 32, entry(), "");
        // A panel row takes h, k, l and the distance in one field. Row 1 fails on its distance of
        // 0 and row 3 on the index 0 0 0, which has no direction, so the button counts 2 forms.
        d.tff[0]->setText("1 0 0 1.5");
        d.tff[1]->setText("1 1 1 0");
        d.tff[2]->setText("1 1 1 2");
        d.tff[3]->setText("0 0 0 2");
        QVERIFY(d.rowValid(0) && !d.rowValid(1) && d.rowValid(2) && !d.rowValid(3));
        QCOMPARE(d.tff[0]->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(d.bt[3]->text(), QString("Add 2 Forms"));
        QVERIFY(d.bt[3]->isEnabled());
        d.cF[2]->setColour(kBlue);
        d.bt_Click(3);
        // 6 faces of {1 0 0} plus 8 of {1 1 1}; the two invalid rows are skipped.
        QCOMPARE(faceRows(), 14);
        QCOMPARE(t(1, 5), std::string("1.5"));
        QCOMPARE(g()->backColor(1, 1), d.cF[0]->colour());
        const int r = rowOf("-1", "-1", "-1");
        // Panel rows are added in order, so the second form comes after the six faces of the
        // first.
        QVERIFY(r > 6);
        QCOMPARE(t(r, 5), std::string("2"));
        QCOMPARE(g()->backColor(r, 1), kBlue);
        QCOMPARE(recomputations(), 1);
        // Each switch to the busy state must be matched by one back, or the busy display would
        // stay on after the dialog is done.
        QCOMPARE(s->desktop.busyOn, s->desktop.busyOff);
    }

    void rowCaptionFallsBackWhenRowsTurnInvalid() {
        dlgHKL d(*ed, folder());
        d.init(kRed, 32, entry(), "");
        d.tff[5]->setText("1 0 0 1.5");
        QCOMPARE(d.bt[3]->text(), QString("Add 1 Forms"));
        d.btClr_Click();
        QVERIFY(!d.bt[3]->isEnabled());
        QCOMPARE(d.bt[3]->text(), QString("Add Multiple Forms"));
    }

    void paletteAndSwatches() {
        dlgHKL d(*ed, folder());
        d.init(kRed, 32, entry(), "");
        // A picked colour goes to the main swatch until a panel row is made active; from then on
        // it goes to that row's swatch and leaves the main one alone.
        d.pickColour(kGreen);
        QCOMPARE(d.lbCOL->colour(), kGreen);
        d.setActiveRow(4);
        d.pickColour(kYellow);
        QCOMPARE(d.cF[4]->colour(), kYellow);
        QCOMPARE(d.lbCOL->colour(), kGreen);
        // Answers are used in order: blue for the row swatch, then an empty one, which stands for
        // a cancelled colour box.
        s->dialogs.colorAnswers = {kBlue, std::nullopt};
        d.cF_Click(0);
        QCOMPARE(d.cF[0]->colour(), kBlue);
        d.lbCOL_Click();  // cancelled: keeps its colour
        QCOMPARE(d.lbCOL->colour(), kGreen);
        QCOMPARE(PalettePicture::paletteColour(2, 1), kRed);
        d.pb->resize(50, 470);
        QCOMPARE(d.pb->colourAt(12 * 10 + 5), PalettePicture::paletteColour(0, 2));
        QCOMPARE(d.pb->tipAt(0), QString("#0  RGB(255,255,255)"));
    }

    void formsIniRoundTrip() {
        {
            dlgHKL d(*ed, folder());
            d.init(kRed, 32, entry(), "");
            QVERIFY(!d.panelShown());
            // The open panel is part of what is saved, so the next dialog has to start with it
            // open.
            d.swap_Click();
            QVERIFY(d.panelShown());
            QCOMPARE(d.swap->text(), QString("<<"));
            // The blanks around the text are dropped on the way through the file.
            d.tff[0]->setText("  1 1 0 1.2  ");
            d.tff[13]->setText("1 0 0 2");
            d.tff[5]->setText("1 1 1");  // too short to be kept
            d.cF[13]->setColour(0x123456);
            d.reject();  // Cancel writes the file too
        }
        QCOMPARE(newFaceColor(), kRed);
        // init is not called on this dialog, so the rows, colours and panel state below must come
        // from the constructor reading the file.
        dlgHKL e(*ed, folder());
        QVERIFY(e.panelShown());
        QCOMPARE(e.tff[0]->text(), QString("1 1 0 1.2"));
        QCOMPARE(e.tff[13]->text(), QString("1 0 0 2"));
        QCOMPARE(e.tff[5]->text(), QString());
        QCOMPARE(e.cF[13]->colour(), 0x123456);
        // A row whose colour was never changed comes back with its default colour.
        QCOMPARE(e.cF[1]->colour(), defaultFormRowColours()[1]);
        QVERIFY(e.rowValid(0) && e.rowValid(13));
        QCOMPARE(e.bt[3]->text(), QString("Add 2 Forms"));
        // Closes the panel and saves again, so the third dialog shows that the stored state is
        // overwritten and not just set once.
        e.swap_Click();
        e.reject();
        dlgHKL f(*ed, folder());
        QVERIFY(!f.panelShown());
    }

    // ---- edit-form dialog -------------------------------------------------------------

    void formEditorListsAndDeletesForms() {
        std::vector<bool> enabled;
        addForm({1, 0, 0}, 1, kRed);
        addForm({1, 1, 1}, 1.2f, kBlue);
        {
            dlgEditForm d(*ed, [&](bool on) { enabled.push_back(on); });
            // The callback gets false from the constructor, before init. The matching true is
            // checked after the scope ends, when the dialog is gone.
            QCOMPARE(enabled, std::vector<bool>{false});
            d.init(kGreen, 32, entry(), g(), "");
            QCOMPARE(d.formCount(), 2);
            QCOMPARE(d.lb1->text(), QString("2 forms present  (Class \"m-3m\")"));
            QCOMPARE(d.grid->item(0, 1)->text(), QString("{ 1 0 0 }"));
            QCOMPARE(d.grid->item(1, 1)->text(), QString("{ 1 1 1 }"));
            QCOMPARE(d.grid->item(1, 2)->text(), QString("1.2"));
            QCOMPARE(d.grid->item(1, 0)->background().color(), toQColor(kBlue));
            // selectedRow and selectRow count from 1 while the grid's items count from 0, so
            // selected row 1 is item row 0 and selectRow(2) picks { 1 1 1 }.
            QCOMPARE(d.selectedRow(), 1);
            QCOMPARE(d.tfHKL[0]->text(), QString("1 0 0"));
            QCOMPARE(d.lbCOL->colour(), kRed);
            QVERIFY(d.bt[0]->isEnabled() && d.bt[1]->isEnabled());
            d.selectRow(2);
            QCOMPARE(d.tfHKL[1]->text(), QString("1.2"));
            // In this dialog button 0 deletes the selected form and button 1 replaces it. Deleting
            // { 1 1 1 } takes 8 of the 14 rows, and the selection falls back to the form that is
            // left.
            d.bt_Click(0);
            QCOMPARE(faceRows(), 6);
            QCOMPARE(rowOf("-1", "1", "-1"), 0);
            QCOMPARE(recomputations(), 1);
            QCOMPARE(d.formCount(), 1);
            QCOMPARE(d.tfHKL[0]->text(), QString("1 0 0"));
            QVERIFY(!d.isClosed());
            // With the last form gone there is nothing to edit, so the dialog closes itself.
            d.bt_Click(0);
            QVERIFY(d.isClosed());
        }
        QCOMPARE(enabled, (std::vector<bool>{false, true}));
    }

    void formEditorReplacesForm() {
        addForm({1, 0, 0}, 1, kRed);
        // A single face, not a form: the table holds 6 + 1 rows. It still counts as a form of its
        // own in the list.
        ed->addFace(1, 1, 1, 1.2f, kBlue);
        dlgEditForm d(*ed, {});
        d.init(kGreen, 32, entry(), g(), "");
        d.tfHKL[0]->setText("110");
        d.tfHKL[1]->setText("1,4");
        d.lbCOL->setColour(kYellow);
        d.bt_Click(1);
        // The 6 faces of {1 0 0} go, the 12 of {1 1 0} come and the lone 1 1 1 stays: 7 - 6 + 12 =
        // 13.
        QCOMPARE(faceRows(), 13);
        QCOMPARE(rowOf("1", "0", "0"), 0);
        const int r = rowOf("0", "-1", "1");
        QVERIFY(r > 0);
        QCOMPARE(t(r, 5), std::string("1.4"));
        QCOMPARE(g()->backColor(r, 1), kYellow);
        QCOMPARE(recomputations(), 1);
        QCOMPARE(d.formCount(), 2);
    }

    void formEditorRefusesBadInput() {
        addForm({1, 0, 0}, 1, kRed);
        dlgEditForm d(*ed, {});
        d.init(kGreen, 32, entry(), g(), "");
        d.tfHKL[1]->setText("0");
        d.bt_Click(1);
        QCOMPARE(lastBox().prompt, std::string("Distance: a number above 0, up to 32767"));
        QCOMPARE(QString::fromStdString(lastBox().title), d.windowTitle());
        QCOMPARE(faceRows(), 6);
        // An incomplete index has its own message and title here, unlike the range errors, which
        // use the window title.
        d.tfHKL[0]->setText("1 1");
        d.tfHKL[1]->setText("1");
        d.bt_Click(1);
        QCOMPARE(lastBox().prompt, std::string("Invalid HKL"));
        QCOMPARE(lastBox().title, std::string("Replace Form"));
        QVERIFY(lastBox().style & platform::vbCritical);
        // The new form is checked before the old one goes: nothing changed, the dialog open.
        QCOMPARE(faceRows(), 6);
        QCOMPARE(recomputations(), 0);
        QVERIFY(!d.isClosed());
        d.tfHKL[0]->setText("1e39 0 0");
        d.bt_Click(1);
        QCOMPARE(lastBox().prompt, std::string("H K L: three numbers from -32768 to 32767"));
        QCOMPARE(faceRows(), 6);
        QCOMPARE(d.tfHKL[0]->text(), QString("1e39 0 0"));
    }

    // Delete Form removes its own rows only: a row the user ticked before stays, ticked.
    void formEditorDeletesOnlyItsForm() {
        addForm({1, 0, 0}, 1, kRed);
        addForm({1, 1, 1}, 1.2f, kBlue);
        tickRow(rowOf("1", "1", "1"));
        dlgEditForm d(*ed, {});
        d.init(kGreen, 32, entry(), g(), "");
        d.bt_Click(0);  // { 1 0 0 }
        QCOMPARE(faceRows(), 8);
        QCOMPARE(rowOf("1", "0", "0"), 0);
        // Looked up again because the deletion moves the remaining rows up.
        const int r = rowOf("1", "1", "1");
        QVERIFY(r > 0);
        QCOMPARE(t(r, 0), std::string("[x]"));
    }

    // An icosahedral form is one form, and Delete Form takes all its faces.
    void formEditorGroupsAndDeletesAnIcosahedralForm() {
        // Has to come before addForm, which expands the index with the group selected at that
        // moment.
        ed->selectPointGroup(33);
        addForm({1, 0, 0}, 1, kRed);
        QCOMPARE(faceRows(), 30);
        dlgEditForm d(*ed, {});
        d.init(kGreen, 33, entry(), g(), "");
        QCOMPARE(d.formCount(), 1);
        d.bt_Click(0);
        QCOMPARE(faceRows(), 0);
        QVERIFY(d.isClosed());
    }

    void formEditorClosesOnEmptyTable() {
        dlgEditForm d(*ed, {});
        d.init(kGreen, 32, entry(), g(), "");
        QVERIFY(d.isClosed());
    }

    // Both dialogs list the forms: a distance of seven digits shows whole in its column, the
    // headings whole above it, the Form Editor's heading over its fields and each caption in
    // its title bar whole too.
    void formListsShowLongDistancesWhole_data() {
        QTest::addColumn<bool>("colourKey");
        QTest::newRow("form editor") << false;
        QTest::newRow("colour key") << true;
    }
    void formListsShowLongDistancesWhole() {
        QFETCH(bool, colourKey);
        // The distances 1, 2 and 3 are only markers that tell the forms apart in the loop below.
        addForm({1, 0, 0}, 1, kRed);
        addForm({1, 1, 1}, 2, kBlue);
        addForm({2, 1, 0}, 3, kGreen);
        // As typed into the face table.
        for (int r = 1; r <= faceRows(); ++r) {
            // Written straight into the cells because 1234567 is above the 32767 that the dialogs
            // accept. All faces of a form get the same text, so they still list as one form.
            if (t(r, 5) == "2") g()->setTextMatrix(r, 5, "0.6065307");
            if (t(r, 5) == "3") g()->setTextMatrix(r, 5, "1234567");
        }
        std::unique_ptr<QDialog> d;
        QTableWidget* list = nullptr;
        if (colourKey) {
            auto* k = new dlgEBSDColors(*ed, {});
            k->init(0, 32, entry(), g(), "");
            list = k->grid;
            d.reset(k);
        } else {
            auto* f = new dlgEditForm(*ed, {});
            f->init(kGreen, 32, entry(), g(), "");
            list = f->grid;
            const QLabel* heading = f->Label2;
            QVERIFY(heading->width() >= heading->fontMetrics().horizontalAdvance(heading->text()));
            QVERIFY(f->rect().contains(heading->geometry()));
            d.reset(f);
        }
        // Column widths and viewport size are only meaningful once the window is really on screen,
        // so the dialog is shown and awaited before anything is measured.
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // Room for the caption in the title bar, beside its icon and buttons.
        QFont bold = d->font();
        bold.setBold(true);
        const int caption = QFontMetrics(bold).horizontalAdvance(d->windowTitle()) + 100;
        QVERIFY2(d->width() >= caption,
                 qPrintable(QString("%1 < %2").arg(d->width()).arg(caption)));
        QVERIFY(d->rect().contains(list->geometry()));
        QHeaderView* head = list->horizontalHeader();
        // This c is the column and hides the member of the same name inside the loop.
        for (int c = 0; c < 3; ++c)
            QVERIFY2(head->sectionSize(c) >= head->sectionSizeHint(c),
                     qPrintable(QString::number(c)));
        QVERIFY(head->sectionViewportPosition(0) == 0);
        // The last column must end inside the viewport, otherwise the distance could only be read
        // by scrolling sideways.
        QVERIFY(head->sectionViewportPosition(2) + head->sectionSize(2) <=
                list->viewport()->width());
        // The ink of the unselected rows' distances: one line high and as wide as the number.
        for (int row : {1, 2}) {
            const QString number = list->item(row, 2)->text();
            QCOMPARE(number, QString(row == 1 ? "0.6065307" : "1234567"));
            const QRect cell =
                list->visualRect(list->model()->index(row, 2)).adjusted(1, 1, -1, -1);
            // The cell was shrunk by one pixel on each side so that grid lines do not count as
            // ink. The bounding box of all pixels darker than mid-grey is then the extent of the
            // drawn number.
            const QImage shot = list->viewport()->grab(cell).toImage();
            QRect ink;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (qGray(shot.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
            const QFontMetrics fm(list->font());
            QVERIFY(!ink.isEmpty());
            // Ink taller than one line would mean that the number was wrapped.
            QVERIFY2(ink.height() <= fm.height(), qPrintable(QString::number(ink.height())));
            // Ink clearly narrower than the text would mean that it was cut or shortened with
            // dots. One average character of slack allows for the blank margins of the outer
            // digits.
            QVERIFY2(
                ink.width() >= fm.horizontalAdvance(number) - fm.averageCharWidth(),
                qPrintable(QString("%1 of %2").arg(ink.width()).arg(fm.horizontalAdvance(number))));
        }
    }

    // ---- colour key ---------------------------------------------------------------------

    void colourKeyPaintsForms() {
        std::vector<bool> enabled;
        // All forms start red, so the green and blue found later can only come from Apply Colors.
        addForm({1, 0, 0}, 1, kRed);
        addForm({1, 1, 0}, 1.2f, kRed);
        addForm({1, 1, 1}, 1.4f, kRed);
        addForm({2, 1, 0}, 1.3f, kRed);
        dlgEBSDColors d(*ed, [&](bool on) { enabled.push_back(on); });
        d.init(0, 32, entry(), g(), "");
        QCOMPARE(d.tf[1]->text(), QString("110"));
        QCOMPARE(d.formCount(), 4);
        // Entry 0 is a filler, so entry n belongs to form n. The corners 100, 110 and 111 are pure
        // red, green and blue. 2 1 0 is 1 0 0 plus 1 1 0, equal parts of red and green, and comes
        // out as yellow.
        QCOMPARE(d.formColours, (std::vector<int32_t>{0, kRed, kGreen, kBlue, kYellow}));
        QCOMPARE(d.grid->item(2, 0)->background().color(), toQColor(kBlue));
        // Opening the dialog only works out the colours; the table is recomputed when they are
        // applied.
        QCOMPARE(recomputations(), 0);
        d.ApplyColors();
        QCOMPARE(recomputations(), 1);
        // Faces other than the listed index are checked, to show that the colour reaches the whole
        // form.
        QCOMPARE(g()->backColor(rowOf("0", "0", "-1"), 1), kRed);
        QCOMPARE(g()->backColor(rowOf("-1", "1", "0"), 1), kGreen);
        QCOMPARE(g()->backColor(rowOf("-1", "-1", "1"), 1), kBlue);
        QVERIFY(!d.isClosed());
        d.reject();
        QCOMPARE(enabled, (std::vector<bool>{false, true}));
    }

    void colourKeyRefusesBadCorners() {
        addForm({1, 0, 0}, 1, kRed);
        dlgEBSDColors d(*ed, {});
        d.init(0, 32, entry(), g(), "");
        // A copy, to show that a refused set of corners leaves the earlier colours as they were.
        const auto before = d.formColours;
        d.tf[0]->setText("1 1");
        d.InitColors();
        QCOMPARE(lastBox().prompt, std::string("Please type SPACE between h k l"));
        // 1 1 0 is the sum of 1 0 0 and 0 1 0, so the three corners lie in one plane and their
        // determinant is 0.
        d.tf[0]->setText("100");
        d.tf[1]->setText("010");
        d.tf[2]->setText("110");
        d.InitColors();
        QCOMPARE(
            lastBox().prompt,
            std::string(
                "The three vectors for the corners of the color triangle do not span a volume!"));
        QCOMPARE(lastBox().title, std::string("Input Error"));
        QCOMPARE(d.formColours, before);
        d.tf[0]->setText("1e999 0 0");
        d.InitColors();
        QCOMPARE(lastBox().prompt, std::string("H K L: three numbers from -32768 to 32767"));
        QCOMPARE(QString::fromStdString(lastBox().title), d.windowTitle());
        QCOMPARE(d.formColours, before);
    }

    // Opened again over corners that do not read, Apply Colors says so and paints nothing.
    void colourKeyAppliesNoColoursItHasNot() {
        addForm({1, 0, 0}, 1, kRed);
        ed->selectPointGroup(5);  // 2/m: no default corners
        dlgEBSDColors d(*ed, {});
        // Typed before init, which has no default corners to put over it for this group and so
        // meets the bad text itself.
        d.tf[0]->setText("1 1");
        d.init(0, 5, entry(), g(), "");
        QCOMPARE(lastBox().prompt, std::string("Please type SPACE between h k l"));
        // init has already shown a box, so the count is taken here to prove that Apply Colors adds
        // exactly one more.
        const size_t boxes = s->dialogs.shown.size();
        d.ApplyColors();
        QCOMPARE(s->dialogs.shown.size(), boxes + 1);
        QCOMPARE(lastBox().prompt, std::string("Please type SPACE between h k l"));
        for (int r = 1; r <= faceRows(); ++r) QCOMPARE(g()->backColor(r, 1), kRed);
        QCOMPARE(recomputations(), 0);
    }
};

// Supplies main with an application object and runs the private slots. The moc file is included
// after the class because Q_OBJECT is used in a source file and not in a header.
QTEST_MAIN(FormDialogsTest)
#include "form_dialogs_qtest.moc"
