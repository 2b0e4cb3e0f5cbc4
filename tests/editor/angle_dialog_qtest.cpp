// The angle calculator's window: each frame's "?" reads its two fields, refuses a malformed one
// with that field's own box, and writes the angle.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "editor/qt/angle_dialog.h"
#include "platform/testing/scripted.h"

using namespace mQV4EDITOR;
using platform::testing::Scripted;

// Frame 0 takes two planes, frame 1 two directions, frame 2 a direction and then a plane. Message
// boxes land in s->dialogs.shown, so a test can count them and read their title, prompt and style.
// The slots ending in _data supply the rows for the test of the same name.
class AngleDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Scripted> s;
    std::unique_ptr<dlgANGLE> d;

  private slots:
    // QtTest runs init and cleanup around every data row, so no row sees the text or the boxes of
    // the one before.
    void init() {
        s = std::make_unique<Scripted>();
        d = std::make_unique<dlgANGLE>();
        // In a cubic cell the direction [uvw] runs along the normal of the plane (uvw), so the
        // expected angles follow from plain dot products of the typed numbers.
        d->setCell({5, 5, 5, 90, 90, 90});
    }
    void cleanup() {
        // The dialog goes before the scripted platform it was built under, the reverse of init.
        d.reset();
        s.reset();
    }

    void startsEmpty() {
        QCOMPARE(d->windowTitle(), QString(" Angle Calculator"));
        QCOMPARE(d->frame[2]->title(), QString("Angle between [UVW] - (HKL) vectors"));
        for (int f = 0; f < 3; ++f) {
            QVERIFY(d->input[f][0]->text().isEmpty() && d->input[f][1]->text().isEmpty());
            QVERIFY(d->output[f]->text().isEmpty());
            QCOMPARE(d->btCalc[f]->text(), QString("?"));
            QCOMPARE(d->btCalc[f]->toolTip(), QString("Calculate Angle"));
        }
        QCOMPARE(d->lbNote->text(),
                 QString("The correct unit cell parameters are required in order to "
                         "obtain correct results in the angle calculations."));
    }

    void calculates_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("planes") << 0 << "1 0 0" << "110" << "45.0 deg";
        // Extra blanks and a fourth number must not matter: this reads as [1 1 1] and [1 0 0],
        // whose angle is acos(1/sqrt(3)) = 54.7356 degrees.
        QTest::newRow("directions") << 1 << " 1  1 1 " << "1 0 0 7" << "54.7356 deg";
        // One field is three digits without blanks, the other three numbers; both read as 0 0 1,
        // and the two parallel vectors give 0.
        QTest::newRow("direction and plane") << 2 << "001" << "0 0 1" << "0.0 deg";
        // clang-format on
    }
    void calculates() {
        QFETCH(int, frame);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, shown);
        d->input[frame][0]->setText(first);
        d->input[frame][1]->setText(second);
        d->btCalc[frame]->click();
        QCOMPARE(d->output[frame]->text(), shown);
        // A good pair must pass without a message box; the shown angle alone would not prove that.
        QVERIFY(s->dialogs.shown.empty());
    }

    // The number in the title is the field's place in its frame, not a count of its kind: the only
    // plane of the mixed frame is still HKL(2).
    void malformedFieldShowsItsBox_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString hkl = "Please type SPACE between h k l",
                      uvw = "Please type SPACE between u v w";
        QTest::newRow("planes, first") << 0 << 0 << "Invalid input: HKL(1)" << hkl;
        QTest::newRow("planes, second") << 0 << 1 << "Invalid input: HKL(2)" << hkl;
        QTest::newRow("directions, first") << 1 << 0 << "Invalid input: UVW(1)" << uvw;
        QTest::newRow("directions, second") << 1 << 1 << "Invalid input: UVW(2)" << uvw;
        QTest::newRow("mixed, first") << 2 << 0 << "Invalid input: UVW(1)" << uvw;
        QTest::newRow("mixed, second") << 2 << 1 << "Invalid input: HKL(2)" << hkl;
    }
    void malformedFieldShowsItsBox() {
        QFETCH(int, frame);
        QFETCH(int, field);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // An earlier result stands in the output, so the last check shows that a refusal clears it
        // rather than leaving an angle that belongs to other input.
        d->output[frame]->setText("old");
        d->input[frame][0]->setText("1 0 0");
        d->input[frame][1]->setText("1 0 0");
        // Written over one of two good fields, so only the chosen one can be blamed. "1 1" is
        // three characters long but holds a blank, so it is neither three digits nor three
        // numbers.
        d->input[frame][field]->setText("1 1");
        d->btCalc[frame]->click();
        QCOMPARE(s->dialogs.shown.size(), size_t(1));
        QCOMPARE(QString::fromStdString(s->dialogs.shown[0].title), title);
        QCOMPARE(QString::fromStdString(s->dialogs.shown[0].prompt), text);
        QCOMPARE(s->dialogs.shown[0].style, platform::vbOKOnly | platform::vbCritical);
        QVERIFY(d->output[frame]->text().isEmpty());
    }

    // A zero vector has no direction: the field that holds one is named, under the window's
    // title, and no angle is shown.
    void zeroVectorIsRefusedByItsField_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        // clang-format off
        QTest::newRow("planes, first") << 0 << 0 << "0 0 0" << "hkl1: three numbers, not all 0";
        // The three-digit form takes another way through the reader and must meet the same check
        // for zero.
        QTest::newRow("planes, second, as three digits") << 0 << 1 << "000" << "hkl2: three numbers, not all 0";
        // A typed "-0" gives a negative zero, which compares equal to 0, so the vector still
        // counts as zero.
        QTest::newRow("directions, first, negative zeros") << 1 << 0 << "-0 0 -0" << "uvw1: three numbers, not all 0";
        QTest::newRow("directions, second") << 1 << 1 << "0 0 0" << "uvw2: three numbers, not all 0";
        // The fourth number is not read, so its 1 does not save the vector from being zero.
        QTest::newRow("mixed, direction") << 2 << 0 << "0 0 0 1" << "uvw: three numbers, not all 0";
        QTest::newRow("mixed, plane") << 2 << 1 << "0.0 0 0" << "hkl: three numbers, not all 0";
        // clang-format on
    }
    void zeroVectorIsRefusedByItsField() {
        QFETCH(int, frame);
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        d->output[frame]->setText("old");
        d->input[frame][0]->setText("1 1 1");
        d->input[frame][1]->setText("1 0 0");
        // The neighbour field keeps a usable vector, so the prompt must name the field under test.
        d->input[frame][field]->setText(typed);
        d->btCalc[frame]->click();
        QCOMPARE(s->dialogs.shown.size(), size_t(1));
        QCOMPARE(QString::fromStdString(s->dialogs.shown[0].prompt), said);
        // The malformed field's box has a title of its own; a zero vector is reported under the
        // window's title, and the field is named in the prompt instead.
        QCOMPARE(QString::fromStdString(s->dialogs.shown[0].title), QString(" Angle Calculator"));
        QCOMPARE(s->dialogs.shown[0].style, platform::vbOKOnly | platform::vbCritical);
        QVERIFY(d->output[frame]->text().isEmpty());
    }

    // Enter in either field of a frame runs that frame's calculation, and no other.
    void enterRunsTheFramesOwnCalculation_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("shown");
        QTest::newRow("planes, second field") << 0 << 1 << "45.0 deg";
        QTest::newRow("directions, first field") << 1 << 0 << "54.7356 deg";
        QTest::newRow("directions, second field") << 1 << 1 << "54.7356 deg";
        QTest::newRow("mixed, second field") << 2 << 1 << "0.0 deg";
    }
    void enterRunsTheFramesOwnCalculation() {
        QFETCH(int, frame);
        QFETCH(int, field);
        QFETCH(QString, shown);
        const char* inputs[3][2] = {{"1 0 0", "110"}, {"1 1 1", "1 0 0"}, {"001", "0 0 1"}};
        // All three frames hold good input, so a calculation started in the wrong frame would show
        // up as text in that frame's output.
        for (int f = 0; f < 3; ++f)
            for (int k = 0; k < 2; ++k) d->input[f][k]->setText(inputs[f][k]);
        d->show();
        // A field can take the keyboard focus only in an active window, so activation is awaited
        // before setFocus and the focus before the key press.
        QApplication::setActiveWindow(d.get());
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        d->input[frame][field]->setFocus();
        QTRY_VERIFY(d->input[frame][field]->hasFocus());
        QTest::keyClick(d->input[frame][field], Qt::Key_Return);
        for (int f = 0; f < 3; ++f) QCOMPARE(d->output[f]->text(), f == frame ? shown : QString());
        QVERIFY(s->dialogs.shown.empty());
    }

    // A number the calculator cannot use names the field and what it takes, under the
    // calculator's own title.
    void unusableNumberNamesItsField() {
        d->input[1][0]->setText("1 0 0");
        // 1e39 fits a double but lies above 3.402823E+38, the largest 32-bit float, so the field
        // is well formed and still refused.
        d->input[1][1]->setText("1e39 0 0");
        d->btCalc[1]->click();
        QCOMPARE(s->dialogs.shown.size(), size_t(1));
        QCOMPARE(s->dialogs.shown[0].prompt,
                 std::string("uvw2: three numbers from -3.402823E+38 to 3.402823E+38"));
        QCOMPARE(QString::fromStdString(s->dialogs.shown[0].title), d->windowTitle());
        QVERIFY(d->output[1]->text().isEmpty());
    }

    void cellThatClosesNothingIsReported() {
        // With alpha 0 the cell has no volume. setCell takes it without a box; the error appears
        // only when an angle is asked for.
        d->setCell({5, 5, 5, 0, 90, 90});
        d->input[0][0]->setText("1 0 0");
        d->input[0][1]->setText("0 1 0");
        // Called directly instead of through the button, with two good fields, so only the cell
        // can cause the message.
        d->calcAngleHKL();
        QCOMPARE(s->dialogs.shown.size(), size_t(1));
        QCOMPARE(s->dialogs.shown[0].prompt, std::string("Invalid unit cell parameters"));
        QVERIFY(d->output[0]->text().isEmpty());
    }
};

QTEST_MAIN(AngleDialogTest)
#include "angle_dialog_qtest.moc"
