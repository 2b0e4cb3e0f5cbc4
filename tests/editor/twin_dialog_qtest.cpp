// The twin dialog: what OK makes of the fields with the engine's cell, the inputs it refuses,
// its controls, and a twin made through it on the real face editor.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <cmath>
#include <deque>

#include "editor/qt/face_editor.h"
#include "editor/qt/twin_dialog.h"
#include "engine/links.h"
#include "engine/model.h"
#include "platform/testing/scripted.h"
#include "views/view_state.h"

using namespace mQV4EDITOR;
using platform::testing::Scripted;

namespace {
using V3 = std::array<float, 3>;
using HKL = std::array<int16_t, 3>;
}  // namespace
// QFETCH and addColumn need the types registered. The macro takes one argument, and the comma in
// std::array<float, 3> would split it, so the types go in by their short names.
Q_DECLARE_METATYPE(V3)
Q_DECLARE_METATYPE(HKL)

class TwinDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Scripted> s;
    // Built after the scripted platform and destroyed before it, so the dialog has its answers for
    // as long as it lives.
    std::unique_ptr<dlgTWIN> d;
    // Counts the calls of onApply, which tells an accepted OK from a refused one.
    int applied = 0;

    // Calls the handler directly. It also checks the radio button, which the cancel test relies on
    // when it looks at opTWIN[1].
    void type(int t) { d->opTWIN_Click(t); }
    void setFields(std::array<QLineEdit*, 3>& f, const QString& a, const QString& b,
                   const QString& c) {
        f[0]->setText(a);
        f[1]->setText(b);
        f[2]->setText(c);
    }

  public:
    // Static and outside the slots, so Qt Test does not run it as a test and the editor tests
    // below can use it too. A failed check returns from this function and marks the test as
    // failed, but the calling test goes on.
    static void closeTo(const V3& got, const V3& want) {
        for (int i = 0; i < 3; ++i)
            QVERIFY2(std::fabs(got[i] - want[i]) < 2e-6f,
                     qPrintable(QString("%1: %2 vs %3").arg(i).arg(got[i]).arg(want[i])));
    }

  private slots:
    // Runs before each test and before each data row, so rows do not depend on one another.
    void init() {
        mBFDHQV4::resetEngine();
        links::resetLinks();
        s = std::make_unique<Scripted>();
        // a triclinic cell, so that no vector comes out right by accident
        QVERIFY(mBFDHQV4::setCellParameters({4, 5, 6, 80, 95, 105}));
        d = std::make_unique<dlgTWIN>();
        applied = 0;
        // Replaces the step that would apply the twin: in this class the stored settings are
        // examined, and the engine supplies the cell alone.
        d->onApply = [this] { ++applied; };
    }
    void cleanup() {
        d.reset();
        s.reset();
    }

    void startState() {
        QCOMPARE(d->windowTitle(), QString(" Twinning Options"));
        QVERIFY(d->opTWIN[0]->isChecked());
        QCOMPARE(d->opTWIN[1]->text(), QString("Rotation Twin (Penetration Twin)"));
        QCOMPARE(d->frameOfType[0]->title(), QString("Parallel Intergrowth"));
        QCOMPARE(d->frameOfType[2]->title(), QString("Reflection Twin"));
        // the three frames share one place, and only the chosen type's is shown
        QCOMPARE(d->frameOfType[1]->pos(), d->frameOfType[0]->pos());
        QCOMPARE(d->frameOfType[2]->pos(), d->frameOfType[0]->pos());
        // The dialog has not been shown yet, so isVisible would be false for all three frames.
        // isHidden tells the frames that were hidden on purpose from those that merely wait for
        // their window.
        QVERIFY(!d->frameOfType[0]->isHidden());
        QVERIFY(d->frameOfType[1]->isHidden() && d->frameOfType[2]->isHidden());
        QCOMPARE(d->tfDistance->text(), QString("0.5"));
        QCOMPARE(d->tfAngle->toolTip(), QString("Angle in [deg]"));
        QVERIFY(d->chkComposition->isChecked());
        QVERIFY(d->lbCOL->isHidden());
        // Red is the lowest byte, so this is red 128, green 128 and blue 255, a light blue.
        QCOMPARE(d->swatchColour(), 128 + 128 * 256 + 255 * 65536);
        QCOMPARE(d->btVector->toolTip(), QString("Vector Proposals"));
        QStringList captions;
        for (QAction* a : d->proposalMenu()->actions())
            captions << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(captions.join('|'), QString("Hide|-|1 0 0|0 1 0|0 0 1|1 1 1|-|1 1 0|1 0 1|0 1 1|-|"
                                             "0 1 2|1 1 2|0 3 1|2 3 1|0 2 1"));
    }

    // The Cartesian vector of each type from the triclinic cell (4 5 6 80 95 105), worked out
    // by hand from its edges: b = 5 (0, sin 80, cos 80), c = (0, 0, 6).
    void okComputesSettings_data() {
        QTest::addColumn<int>("twinType");
        QTest::addColumn<QStringList>("vector");  // the type's three fields and its fourth
        QTest::addColumn<bool>("composition");
        QTest::addColumn<V3>("wantVector");
        QTest::addColumn<HKL>("wantHKL");
        QTest::addColumn<float>("wantAngle");
        QTest::addColumn<int>("wantPlane");
        // The shift direction is b = 5 (0, sin 80, cos 80), and the distance sets its length: 0.5
        // * (0, 0.98481, 0.17365). The edge length 5 drops out.
        QTest::newRow("parallel, start values along b")
            << 0 << QStringList{"0", "1", "0", "0.5"} << true << V3{0, 0.49240388f, 0.08682409f}
            << HKL{0, 1, 0} << 0.f << 0;
        // The vector along a + b has length 2, and the sign of the distance turns it round, which
        // makes all three components negative. The stored indices keep the sign as typed.
        QTest::newRow("parallel, negative distance reverses")
            << 0 << QStringList{"1", "1", "0", "-2"} << true
            << V3{-1.39447287f, -1.42133928f, -0.18772341f} << HKL{1, 1, 0} << 0.f << 0;
        // The axis is stored as a unit vector, so [2 0 0] and [1 0 0] would give the same one. The
        // indices stay 2 0 0, and the negative angle is kept.
        QTest::newRow("rotation about a")
            << 1 << QStringList{"2", "0", "0", "-90"} << true
            << V3{0.96497431f, -0.24744384f, -0.08715574f} << HKL{2, 0, 0} << -90.f << 0;
        // 400 degrees is stored as typed and not brought back into one turn.
        QTest::newRow("rotation about c, large angle")
            << 1 << QStringList{"0", "0", "3", "400"} << true << V3{0, 0, 1} << HKL{0, 0, 3}
            << 400.f << 0;
        // The vector is the normal of the plane and not the c axis, which would be (0, 0, 1). Its
        // product with b is zero: -0.17348 * 0.98481 + 0.98384 * 0.17365. The flag is -1 when the
        // box is checked.
        QTest::newRow("reflection (0 0 1), composition plane")
            << 2 << QStringList{"0", "0", "1"} << true << V3{0.04437554f, -0.17347712f, 0.98383764f}
            << HKL{0, 0, 1} << 0.f << -1;
        // b and c have no x component in this cell, so the normal of (h 0 0) lies along x.
        QTest::newRow("reflection (2 0 0), no composition plane")
            << 2 << QStringList{"2", "0", "0"} << false << V3{1, 0, 0} << HKL{2, 0, 0} << 0.f << 0;
        // read as typed: a comma ends the number
        QTest::newRow("reflection, decimal comma") << 2 << QStringList{"1,9", " 0", "0"} << true
                                                   << V3{1, 0, 0} << HKL{1, 0, 0} << 0.f << -1;
        // 2.5 lies midway between 2 and 3 and goes to the even 2, while 3.5 in the next row goes
        // to 4.
        QTest::newRow("reflection, halves to even") << 2 << QStringList{"2.5", "0", "0"} << true
                                                    << V3{1, 0, 0} << HKL{2, 0, 0} << 0.f << -1;
        // The vector is b scaled to length 1 and does not depend on how the index was rounded.
        QTest::newRow("parallel, 3.5 rounds up")
            << 0 << QStringList{"0", "3.5", "0", "1"} << true << V3{0, 0.98480775f, 0.17364818f}
            << HKL{0, 4, 0} << 0.f << 0;
    }
    void okComputesSettings() {
        QFETCH(int, twinType);
        QFETCH(QStringList, vector);
        QFETCH(bool, composition);
        QFETCH(V3, wantVector);
        QFETCH(HKL, wantHKL);
        QFETCH(float, wantAngle);
        QFETCH(int, wantPlane);
        type(twinType);
        // Each type has its own three fields; the distance belongs to type 0 and the angle to type
        // 1.
        auto& f = twinType == 0 ? d->tfShift : twinType == 1 ? d->tfAxis : d->tfPlane;
        setFields(f, vector[0], vector[1], vector[2]);
        if (twinType == 0) d->tfDistance->setText(vector[3]);
        if (twinType == 1) d->tfAngle->setText(vector[3]);
        d->chkComposition->setChecked(composition);
        // Shown first, so that the hidden state after OK is a change made by OK.
        d->show();
        d->OKButton_Click();
        QVERIFY(s->dialogs.shown.empty());
        QCOMPARE(applied, 1);
        QVERIFY(d->isHidden());
        // Reads back what OK has stored, in the form in which the editor receives it.
        const TwinDialogValues v = twinDialogValues(*d);
        QCOMPARE(int(v.twinType), twinType);
        closeTo(v.twinVector, wantVector);
        QCOMPARE(v.twinHKL, wantHKL);
        QCOMPARE(v.twinAngle, wantAngle);
        // The box is read for a reflection twin. The rows of type 0 and 1 leave it checked and
        // still expect 0, the value a new dialog starts with.
        QCOMPARE(int(v.compositionPlane), wantPlane);
        QCOMPARE(int(v.useTwinColor), 0);
        // The swatch colour is stored even when the colour box is off; useTwinColor tells whether
        // it counts.
        QCOMPARE(v.twinColor, d->swatchColour());
    }

    // A refused input: a stop box with the program's title, the dialog stays as typed and the
    // settings of the previous OK stay in force.
    void refusedInputKeepsDialogOpen_data() {
        QTest::addColumn<int>("twinType");
        QTest::addColumn<QStringList>("vector");
        QTest::addColumn<QString>("message");
        // The angle 180 is good here, so the complaint is about the axis 0 0 0.
        QTest::newRow("rotation start values")
            << 1 << QStringList{"0", "0", "0", "180"} << "Invalid Vector !";
        // Both the angle and the axis are zero. The message names the angle, which fixes the order
        // of the two checks.
        QTest::newRow("rotation angle 0 before the axis")
            << 1 << QStringList{"0", "0", "0", "0"} << "Invalid Rotation Angle";
        QTest::newRow("rotation angle 0, good axis")
            << 1 << QStringList{"1", "1", "1", "0"} << "Invalid Rotation Angle";
        QTest::newRow("parallel zero shift")
            << 0 << QStringList{"0", "0", " 0", "0.5"} << "Invalid Vector !";
        QTest::newRow("letters for a number") << 0 << QStringList{"0", "x", " 0", "0.5"}
                                              << "Shift [uvw]: three numbers from -32768 to 32767";
        // An empty field is not taken as 0. It gives the message with the number range instead of
        // the one for a zero angle.
        QTest::newRow("empty angle") << 1 << QStringList{"1", "0", "0", ""}
                                     << "Angle: a number from -3.402823E+38 to 3.402823E+38";
        QTest::newRow("empty shift distance")
            << 0 << QStringList{"1", "0", "0", ""}
            << "Shift distance: a number from -3.402823E+38 to 3.402823E+38";
        // The indices are stored as 16-bit integers, so 33000 is past the limit of 32767.
        QTest::newRow("axis beyond 16 bits") << 1 << QStringList{"0", "0", "33000", "90"}
                                             << "Axis [uvw]: three numbers from -32768 to 32767";
        QTest::newRow("reflection zero plane")
            << 2 << QStringList{"0", "0", "0"} << "Invalid Vector !";
        QTest::newRow("plane beyond 16 bits") << 2 << QStringList{"40000", "0", "0"}
                                              << "Plane (hkl): three numbers from -32768 to 32767";
        // 1e39 does not even fit a float, whose limit is about 3.4e38, and the answer is the same
        // range message as for an index beyond 16 bits.
        QTest::newRow("shift beyond a float") << 0 << QStringList{"1e39", "0", "0", "1"}
                                              << "Shift [uvw]: three numbers from -32768 to 32767";
    }
    void refusedInputKeepsDialogOpen() {
        QFETCH(int, twinType);
        QFETCH(QStringList, vector);
        QFETCH(QString, message);
        // a good OK first: a reflection twin
        type(2);
        setFields(d->tfPlane, "0", "0", "1");
        d->OKButton_Click();
        QCOMPARE(applied, 1);
        // The settings of the good OK, which serve as the reference for what a refusal has to
        // leave alone.
        const TwinDialogValues before = twinDialogValues(*d);

        type(twinType);
        auto& f = twinType == 0 ? d->tfShift : twinType == 1 ? d->tfAxis : d->tfPlane;
        setFields(f, vector[0], vector[1], vector[2]);
        if (twinType == 0) d->tfDistance->setText(vector[3]);
        if (twinType == 1) d->tfAngle->setText(vector[3]);
        // The refused OK is expected to leave the dialog visible, so it has to be visible
        // beforehand.
        d->show();
        d->OKButton_Click();
        // One box for each refusal: checking stops at the first bad input.
        QCOMPARE(s->dialogs.shown.size(), size_t(1));
        QCOMPARE(QString::fromStdString(s->dialogs.shown[0].prompt), message);
        QCOMPARE(s->dialogs.shown[0].style, platform::vbOKOnly | platform::vbCritical);
        QCOMPARE(QString::fromStdString(s->dialogs.shown[0].title), d->windowTitle());
        // Still the one call from the good OK, so a refused input never reaches onApply.
        QCOMPARE(applied, 1);
        QVERIFY(d->isVisible());
        QCOMPARE(f[0]->text(), vector[0]);
        const TwinDialogValues after = twinDialogValues(*d);
        // The newly chosen type is already on screen but must not be in the settings. This would
        // fail if OK stored the type before it had checked the fields.
        QCOMPARE(after.twinType, before.twinType);
        QCOMPARE(after.twinVector, before.twinVector);
        QCOMPARE(after.twinHKL, before.twinHKL);
        QCOMPARE(after.twinAngle, before.twinAngle);
    }

    void randomShiftDrawsDirectionAndDistance() {
        // In a unit cube, axis directions and Cartesian directions are the same, so the expected
        // vectors can be read straight from the draws.
        QVERIFY(mBFDHQV4::setCellParameters({1, 1, 1, 90, 90, 90}));
        // Each OK takes four draws: three for the direction, each less 0.5, and one for the
        // distance, which is 1.8 times the draw plus 0.2. Eight draws are enough for the two OKs
        // below; a further one would read from an empty queue.
        std::deque<float> draws{0.1f, 0.9f, 0.5f, 0.5f, 0.75f, 0.5f, 0.5f, 0.0f};
        d->uniform = [&draws] {
            const float x = draws.front();
            draws.pop_front();
            return x;
        };
        d->chkRandom->click();
        QCOMPARE(int(d->randomShift), 1);
        QVERIFY(d->tfShift[0]->isHidden() && d->tfDistance->isHidden());
        // With the random box off, a zero shift would be refused as an invalid vector.
        setFields(d->tfShift, "0", "0", "0");  // ignored
        d->OKButton_Click();
        QVERIFY(s->dialogs.shown.empty());
        TwinDialogValues v = twinDialogValues(*d);
        // (-0.4, 0.4, 0) of length 0.5 * 1.8 + 0.2
        const float r = 1.1f / std::sqrt(2.f);
        closeTo(v.twinVector, V3{-r, r, 0});
        // A random direction has no indices, so zeros are stored.
        QCOMPARE(v.twinHKL, (HKL{0, 0, 0}));
        QCOMPARE(int(v.randomShift), 1);
        d->OKButton_Click();
        // The second four draws give (0.25, 0, 0) and the distance 1.8 * 0 + 0.2, the shortest
        // shift possible.
        closeTo(twinDialogValues(*d).twinVector, V3{0.2f, 0, 0});
        d->chkRandom->click();
        QCOMPARE(int(d->randomShift), 0);
        QVERIFY(!d->tfShift[0]->isHidden() && !d->tfDistance->isHidden());
    }

    void proposalsFillTheShownFrame() {
        type(2);
        QVERIFY(d->frameOfType[0]->isHidden() && !d->frameOfType[2]->isHidden());
        // The caption itself carries the numbers: its three pieces go into the fields of the type
        // on show.
        d->proposal_Click("1 1 1");
        QCOMPARE(d->tfPlane[0]->text() + d->tfPlane[1]->text() + d->tfPlane[2]->text(),
                 QString("111"));
        QCOMPARE(d->tfShift[1]->text(), QString("1"));  // untouched start value
        type(0);
        d->proposal_Click("2 3 1");
        QCOMPARE(d->tfShift[0]->text() + d->tfShift[1]->text() + d->tfShift[2]->text(),
                 QString("231"));
        type(1);
        // Hide is a menu entry without numbers, so the fields keep their zeros.
        d->proposal_Click("Hide");
        QCOMPARE(d->tfAxis[0]->text() + d->tfAxis[1]->text() + d->tfAxis[2]->text(),
                 QString("000"));
        // through the menu itself
        for (QAction* a : d->proposalMenu()->actions())
            if (a->text() == "0 1 2") a->trigger();
        QCOMPARE(d->tfAxis[0]->text() + d->tfAxis[1]->text() + d->tfAxis[2]->text(),
                 QString("012"));
        // Choosing a proposal does not switch the type.
        QCOMPARE(int(d->shownType()), 1);
    }

    void colourAndCheckBoxes() {
        d->show();
        // The visibility checks and mouse clicks below need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        d->chkColor->click();
        QVERIFY(d->lbCOL->isVisible());
        QVERIFY(d->chkColor->text().isEmpty());
        // The check box loses its caption while the swatch is shown, and has to end to the left of
        // it. Otherwise it would cover the swatch and catch its clicks.
        QVERIFY(d->chkColor->geometry().right() < d->lbCOL->x());
        // Answers are used in order: the first click picks green, and the second gets no colour,
        // as after Cancel.
        s->dialogs.colorAnswers = {0x00FF00, std::nullopt};
        QTest::mouseClick(d->lbCOL, Qt::LeftButton);
        QCOMPARE(d->swatchColour(), 0x00FF00);
        QTest::mouseClick(d->lbCOL, Qt::LeftButton);  // cancelled: the colour stays
        QCOMPARE(d->swatchColour(), 0x00FF00);
        type(2);
        setFields(d->tfPlane, "1", "0", "0");
        d->OKButton_Click();
        // Ticking the box and picking a colour change the controls; the dialog's settings are read
        // here after OK has taken them over.
        QCOMPARE(int(d->useTwinColor), 1);
        QCOMPARE(d->twinColor, 0x00FF00);
        d->chkColor->click();
        QVERIFY(d->lbCOL->isHidden());
        QCOMPARE(d->chkColor->text(), QString("Color"));

        // OK has hidden the dialog, and lbContact could not be visible in a hidden window.
        d->show();
        d->chkComposition->click();
        QVERIFY(d->lbContact->isHidden());
        d->chkComposition->click();
        QVERIFY(d->lbContact->isVisible());
    }

    void cancelAndCloseOnlyHide() {
        d->show();
        type(1);
        setFields(d->tfAxis, "1", "0", "0");
        d->CancelButton_Click();
        QVERIFY(d->isHidden());
        QCOMPARE(applied, 0);
        // The type on show was 1, but the stored type changes with OK and so is still 0.
        QCOMPARE(int(d->twinType), 0);
        d->show();
        // close returns false because the dialog does not accept the close event. It hides itself
        // instead and keeps its fields.
        QVERIFY(!d->close());
        QVERIFY(d->isHidden());
        // reopened, the fields are as they were left
        d->show();
        QCOMPARE(d->tfAxis[0]->text(), QString("1"));
        QVERIFY(d->opTWIN[1]->isChecked());
    }

    // The left edge is the frame's 100 plus the canvas's 200 plus a margin of 8, which is 308. The
    // top is 50 + 60 plus 60, the 700 outside less the 640 inside, which accounts for the title
    // bar and borders.
    void placementNearTheCanvas() {
        // window frame at (100, 50), 900 x 700 outside, 880 x 640 inside; canvas at (200, 60)
        QCOMPARE(
            dlgTWIN::placement(QRect(100, 50, 900, 700), QRect(110, 90, 880, 640), QPoint(200, 60)),
            QPoint(308, 170));
        QWidget owner;
        auto* canvas = new QWidget(&owner);
        // The canvas is not handed to the dialog, which gets its owner alone; the canvas is a
        // child of that owner under this object name.
        canvas->setObjectName("glxCtl1");
        canvas->setGeometry(40, 30, 200, 200);
        owner.resize(400, 300);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        // The owner deletes the dialog when it leaves scope, so no delete is needed here.
        auto* t = new dlgTWIN(&owner);
        t->doShow();
        QVERIFY(t->isVisible());
        QVERIFY(!t->isModal());
        const QRect f = owner.frameGeometry();
        // 48 is the canvas position 40 plus the margin of 8, and the height difference is again
        // the part taken by the frame.
        QCOMPARE(t->pos(), QPoint(f.left() + 48, f.top() + 30 + f.height() - owner.height()));
    }
};

// The dialog on the real face editor, as the main window joins them.
class TwinOnEditorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Scripted> s;
    // Parent of the editor's controls, so it has to outlive the face editor that works on them.
    std::unique_ptr<QWidget> page;
    EditorControls c;
    std::unique_ptr<FaceEditor> ed;
    std::unique_ptr<dlgTWIN> d;

  private slots:
    void init() {
        mBFDHQV4::resetEngine();
        links::resetLinks();
        views::resetViewState();
        s = std::make_unique<Scripted>();
        page = std::make_unique<QWidget>();
        c = createEditorControls(page.get());
        EditorHooks h;
        ed = std::make_unique<FaceEditor>(c, h);
        ed->initEditor();
        ed->initPointGroupList();
        d = std::make_unique<dlgTWIN>();
        // Together with the hook set next, this joins the two sides: OK reports to the main window
        // link, and the editor asks the dialog for the settings of the last accepted OK.
        d->onApply = [] { links::mainWindow().hideTwinDialog(); };
        ed->hooks().twinDialogValues = [this] { return twinDialogValues(*d); };
        const char* cube[6][3] = {{"1", "0", "0"},  {"-1", "0", "0"}, {"0", "1", "0"},
                                  {"0", "-1", "0"}, {"0", "0", "1"},  {"0", "0", "-1"}};
        for (int r = 0; r < 6; ++r) {
            // Table rows start at 1 here, and columns 2 to 4 take the three indices.
            for (int k = 0; k < 3; ++k) c.grid1->setTextMatrix(r + 1, 2 + k, cube[r][k]);
            c.grid1->setTextMatrix(r + 1, 5, "1");
        }
        // Makes the first cell edge differ from the other two, so a vector along the wrong axis
        // would stand out.
        c.tfUC[0]->setText("2");
        ed->applyEditor(0);
        // The starting point for the tests below: a successful twin doubles these 6 faces to 12.
        QCOMPARE(int(mBFDHQV4::engine().faceCount), 6);
    }
    // Takes things down in the reverse order of init: the dialog first, then the editor, and then
    // the page with its controls.
    void cleanup() {
        d.reset();
        ed.reset();
        page.reset();
        s.reset();
        links::resetLinks();
    }

    void twinACubeThroughOK_data() {
        QTest::addColumn<int>("twinType");
        QTest::newRow("parallel growth") << 0;
        QTest::newRow("rotation twin") << 1;
        QTest::newRow("reflection twin, no composition plane") << 2;
    }
    void twinACubeThroughOK() {
        QFETCH(int, twinType);
        auto& e = mBFDHQV4::engine();
        d->opTWIN_Click(twinType);
        // The fields of the rotation and reflection types are filled in every row, whichever type
        // is on show. The parallel type runs on its start values, 0 1 0 at distance 0.5.
        d->tfAxis[2]->setText("1");
        d->tfAngle->setText("45");
        d->tfPlane[0]->setText("1");
        d->chkComposition->setChecked(false);
        d->doShow();
        d->OKButton_Click();
        QVERIFY(s->dialogs.shown.empty());
        // The 6 faces of the cube and the 6 of its twin.
        QCOMPARE(int(e.faceCount), 12);
        QVERIFY(e.twinApplied != 0);
        QCOMPARE(int(e.twinSettings.twinType), twinType);
        QCOMPARE(e.twinSettings.twinVector, twinDialogValues(*d).twinVector);
        // along the b edge of the 2 x 5 x 5 cell, half a unit long
        if (twinType == 0) TwinDialogTest::closeTo(e.twinSettings.twinVector, V3{0, 0.5f, 0});
        if (twinType == 2) TwinDialogTest::closeTo(e.twinSettings.twinVector, V3{1, 0, 0});
        if (twinType == 1) QCOMPARE(e.twinSettings.twinAngle, 45.f);
        if (twinType == 2) QCOMPARE(e.twinSettings.twinHKL, (HKL{1, 0, 0}));
        // Indices 0 to 5 are the original cube, so 6 is the first face of the second individual.
        QCOMPARE(int(e.faceList[6].individual), 2);
    }

    // After a reflection twin with a composition plane, a parallel twin stores the flag as 0;
    // a refused OK in between leaves the last settings to a reapplication.
    void compositionFlagOnlyForReflectionAndReapplication() {
        auto& e = mBFDHQV4::engine();
        d->opTWIN_Click(2);
        d->tfPlane[2]->setText("1");
        d->OKButton_Click();
        QCOMPARE(int(e.twinSettings.compositionPlane), -1);
        QCOMPARE(int(d->compositionPlane), -1);
        QVERIFY(e.twinApplied != 0);

        d->opTWIN_Click(0);
        d->OKButton_Click();
        QCOMPARE(int(d->compositionPlane), -1);  // the dialog keeps it, the settings do not
        QCOMPARE(int(e.twinSettings.compositionPlane), 0);
        QCOMPARE(int(e.twinSettings.twinType), 0);

        d->opTWIN_Click(1);  // axis 0 0 0: refused
        d->OKButton_Click();
        QCOMPARE(s->dialogs.shown.back().prompt, std::string("Invalid Vector !"));
        // Emptied so that front() below is the question about reapplying and not the refusal.
        s->dialogs.shown.clear();
        s->dialogs.msgAnswers = {platform::vbYes};
        // Applying the table again builds the untwinned cube first, and the scripted Yes then
        // twins it once more.
        ed->applyEditor(0);
        QCOMPARE(s->dialogs.shown.front().prompt, std::string("Reapply Twinning Operators ?"));
        // The settings are those of the last accepted OK, the parallel twin. The refused rotation
        // has left no trace in them.
        QCOMPARE(int(e.twinSettings.twinType), 0);
        // 12 and not 24: the operators work on the rebuilt 6 faces and not on the crystal that was
        // already twinned.
        QCOMPARE(int(e.faceCount), 12);
    }
};

int main(int argc, char** argv) {
    // Has to exist before any widget is made, and therefore before the two test objects.
    QApplication app(argc, argv);
    int status = 0;
    {
        TwinDialogTest t;
        // The results are combined with or, so a failure in the first class still shows in the
        // exit code when the second one passes.
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TwinOnEditorTest t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "twin_dialog_qtest.moc"
