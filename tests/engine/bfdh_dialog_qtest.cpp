// The BFDH options dialog: what init shows, what OK hands back, cancel, and the run that
// shows the dialog modally.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include "engine/bfdh.h"
#include "engine/model.h"
#include "engine/qt/bfdh_options_dialog.h"
#include "platform/testing/scripted.h"

// Drives the BFDH options dialog as a user would, by setting fields and clicking buttons, and
// compares the values it hands back. Most tests create the dialog directly and call its init
// before touching the widgets. The last one installs it as the engine's hook and lets runBFDH open
// it modally, with a timer giving the answer. Engine state is global and is reset before each test
// function.
class BFDHDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { mBFDHQV4::resetEngine(); }

    void firstRunShowsDefaults() {
        dlgBFDH d;
        // The arguments are the law, the largest index, k and then the six check boxes in order. A
        // k of 0 is shown as 0.5, the field's own default.
        d.init(0, 2, 0, 0, 0, 0, 0, 0, 0);
        QCOMPARE(d.windowTitle(), QStringLiteral(" BFDH-Morphology Prediction"));
        QCOMPARE(d.Frame1->title(), QStringLiteral("Growth rate function"));
        QVERIFY(d.Frame1->font().bold());
        // Qt hands a parent's font on to its children, so the bold group title would make the
        // options bold too unless they are given a plain font.
        QVERIFY(!d.Option1[0]->font().bold());
        QVERIFY(d.Option1[0]->isChecked());
        QCOMPARE(d.Text1[0]->text(), QStringLiteral("0.5"));
        QCOMPARE(d.Text1[1]->text(), QStringLiteral("2"));
        QCOMPARE(d.Text1[1]->toolTip(),
                 QStringLiteral("Maximum HKL index: '0' for automatic value"));
        QCOMPARE(d.Check1[2]->text(), QStringLiteral("Also write each solid as VRML (BFDH.wrl)"));
        for (auto* c : d.Check1) QVERIFY(!c->isChecked());
        // QCOMPARE wants both sides of one type, hence the int16_t around the literals.
        QCOMPARE(d.ok, int16_t(0));
    }

    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Text after the number is
    // ignored, so "0.25mm" reads as 0.25. A comma also ends the number, so "1,5" is 1 here,
    // although the face table reads it as 1.5.
    void okReadsTheFields_data() {
        QTest::addColumn<QString>("kText");
        QTest::addColumn<QString>("maxText");
        QTest::addColumn<float>("k");
        QTest::addColumn<int>("maxIndex");
        QTest::newRow("plain") << "0.5"
                               << "2" << 0.5f << 2;
        QTest::newRow("half down to even") << "0.25mm"
                                           << "2.5" << 0.25f << 2;
        QTest::newRow("half up to even") << "1,5"
                                         << "3.5" << 1.0f << 4;
        QTest::newRow("negative") << " 2 "
                                  << "-1" << 2.0f << -1;
    }
    void okReadsTheFields() {
        QFETCH(QString, kText);
        QFETCH(QString, maxText);
        QFETCH(float, k);
        QFETCH(int, maxIndex);
        dlgBFDH d;
        d.init(0, 2, 0, 0, 0, 0, 0, 0, 0);
        // The position of the checked radio button is the number of the law, so Option1[2] has to
        // come back as law 2.
        d.Option1[2]->setChecked(true);
        d.Text1[0]->setText(kText);
        d.Text1[1]->setText(maxText);
        d.Check1[1]->setChecked(true);
        // Two of the six boxes are ticked. The two flags expected to stay 0 catch a box that is
        // read into the wrong option.
        d.Check1[5]->setChecked(true);
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
        QCOMPARE(d.ok, int16_t(1));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.law, int16_t(2));
        QCOMPARE(d.k, k);
        QCOMPARE(int(d.maxIndex), maxIndex);
        QCOMPARE(d.applyXRD, int16_t(1));
        QCOMPARE(d.showHKLD, int16_t(1));
        QCOMPARE(d.maximiseFacets, int16_t(0));
        QCOMPARE(d.randomColors, int16_t(0));
    }

    void initShowsTheGivenOptions() {
        dlgBFDH d;
        // The mixed pattern of flags shows a box wired to the wrong argument, which equal values
        // would hide.
        d.init(1, -1, 0.25f, 1, 0, 1, 1, 0, 1);
        QVERIFY(d.Option1[1]->isChecked());
        QCOMPARE(d.Text1[0]->text(), QStringLiteral("0.25"));
        QCOMPARE(d.Text1[1]->text(), QStringLiteral("-1"));
        const bool expected[6] = {true, false, true, true, false, true};
        for (int i = 0; i < 6; ++i) QCOMPARE(d.Check1[i]->isChecked(), expected[i]);
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
        // 0.25 has an exact float value, so it survives the way through the text field and can be
        // compared for equality.
        QCOMPARE(d.k, 0.25f);
        QCOMPARE(d.law, int16_t(1));
    }

    // ok and result() must both tell a cancel from an accepted dialog, since a caller may ask
    // either.
    void cancelLeavesOkClear() {
        dlgBFDH d;
        d.init(0, 2, 0, 0, 0, 0, 0, 0, 0);
        QTest::mouseClick(d.CancelButton, Qt::LeftButton);
        QCOMPARE(d.ok, int16_t(0));
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    // A number the options cannot hold is refused with a message that names the field and
    // what it takes, under the dialog's title; the dialog stays open with what was typed and
    // takes the next OK.
    void unusableNumbersAreRefused_data() {
        QTest::addColumn<QString>("kText");
        QTest::addColumn<QString>("maxText");
        QTest::addColumn<QString>("message");
        const QString index = "max hkl: a number from -32768 to 32767";
        const QString k = "k: a number from -3.402823E+38 to 3.402823E+38";
        // 40000 reads as a number but exceeds 32767, the largest value of the 16-bit option.
        QTest::newRow("index beyond 16 bits") << "0.5"
                                              << "40000" << index;
        QTest::newRow("k overflows") << "1e999"
                                     << "2" << k;
        QTest::newRow("no number") << "abc"
                                   << "2" << k;
        // An empty index is refused and not taken as 0, because 0 is a real choice that asks for
        // the automatic limit.
        QTest::newRow("empty index") << "0.5"
                                     << "" << index;
    }
    void unusableNumbersAreRefused() {
        QFETCH(QString, kText);
        QFETCH(QString, maxText);
        QFETCH(QString, message);
        // The scripted platform records message boxes so that the test can read them, and it has
        // to exist before the click that raises one.
        platform::testing::Scripted s;
        dlgBFDH d;
        d.init(0, 2, 0, 0, 0, 0, 0, 0, 0);
        // The dialog must be shown first, or the later check that it stayed open would fail
        // whatever OK did.
        d.show();
        d.Text1[0]->setText(kText);
        d.Text1[1]->setText(maxText);
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
        QCOMPARE(d.ok, int16_t(0));
        QVERIFY(d.isVisible());
        QCOMPARE(d.Text1[1]->text(), maxText);
        // One bad field leads to exactly one message.
        QCOMPARE(int(s.dialogs.shown.size()), 1);
        QCOMPARE(QString::fromStdString(s.dialogs.shown[0].prompt), message);
        QCOMPARE(QString::fromStdString(s.dialogs.shown[0].title), d.windowTitle());
        // The style is a set of flags, so the critical icon is tested as a bit and other flags may
        // be set beside it.
        QVERIFY(s.dialogs.shown[0].style & platform::vbCritical);
        // Both fields are rewritten because the bad one differs from row to row. The next OK must
        // then read them afresh.
        d.Text1[0]->setText(QStringLiteral("0.5"));
        d.Text1[1]->setText(QStringLiteral("3"));
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
        QCOMPARE(d.maxIndex, int16_t(3));
    }

    // The installed dialog drives an interactive run: OK takes the choice over, a cancel
    // keeps the options.
    void runShowsTheDialog() {
        mBFDHQV4::qt::installBFDHDialog();
        // A reference, so the checks below see what each run leaves in the engine's options.
        auto& o = mBFDHQV4::engine().bfdhOptions;
        o.maxIndex = 2;
        // The answer has to be queued before runBFDH, which does not return until the modal dialog
        // is closed.
        answer([](dlgBFDH* d) {
            QCOMPARE(d->Text1[1]->text(), QStringLiteral("2"));
            d->Text1[1]->setText(QStringLiteral("3"));
            d->Check1[3]->setChecked(true);
            d->OKButton->click();
        });
        mBFDHQV4::CellArray cell{4, 4, 20, 90, 90, 90};
        // The last argument 0 asks for an interactive run, the kind that shows the dialog.
        mBFDHQV4::runBFDH(cell, nullptr, 0);
        QCOMPARE(o.maxIndex, int16_t(3));
        QCOMPARE(o.randomColors, int16_t(1));
        QCOMPARE(o.k, 0.5f);  // the field's own text, as k was 0
        QCOMPARE(mBFDHQV4::engine().solidValid, int16_t(1));

        answer([](dlgBFDH* d) {
            // The text is changed before the cancel, so an index of 1 in the options afterwards
            // would mean that the refused input had leaked through.
            d->Text1[1]->setText(QStringLiteral("1"));
            d->CancelButton->click();
        });
        // A fresh array gives the second run angles in degrees, whatever the first run did to its
        // own.
        mBFDHQV4::CellArray again{4, 4, 20, 90, 90, 90};
        mBFDHQV4::runBFDH(again, nullptr, 0);
        QCOMPARE(o.maxIndex, int16_t(3));
        // A cancelled run still drops the validity of the earlier solid, although the options
        // stay.
        QCOMPARE(mBFDHQV4::engine().solidValid, int16_t(0));
        // The hook outlives this function, so it is taken out again at the end.
        mBFDHQV4::setBFDHDialog(nullptr);
    }

  private:
    // Acts on the modal dialog once it is up.
    template <typename F>
    void answer(F act) {
        // A zero timer fires once an event loop runs, which here is the modal dialog's own. The
        // action is captured by copy because answer() has returned by then.
        QTimer::singleShot(0, [act] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<dlgBFDH*>(w); d && d->isVisible()) {
                    act(d);
                    // Leaving at once keeps a handled dialog from reaching the failure below.
                    return;
                }
            QFAIL("no dialog");
        });
    }
};

// The class with Q_OBJECT sits in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(BFDHDialogTest)
#include "bfdh_dialog_qtest.moc"
