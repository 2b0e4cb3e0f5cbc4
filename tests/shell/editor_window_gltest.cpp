// The face editor in the real main window, as the user drives it: Esc only stops the
// calculation it is pressed in, the window's close stops a long one, BFDH Prediction from the
// Edit menu, Tab in the face table, the save question before the crystal goes, and the
// status line after New.
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolBar>
#include <QWindow>

#include "engine/apply.h"
#include "engine/qt/bfdh_options_dialog.h"
#include "views/qt/cxxx.h"
#include "views/qt/scene_globals.h"
#include "window_fixture.h"

using windowtest::Window;

namespace {

// A crystal of many faces, most of them cut away, so an automatic adjustment has to build it
// again and again: every (h k l) up to 3, the higher ones far out.
void typeLargeCrystal(Window& win) {
    int r = 1;
    auto* g = win.grid();
    g->setRowCount(400);
    for (int h = -3; h <= 3; ++h)
        for (int k = -3; k <= 3; ++k)
            for (int l = -3; l <= 3; ++l) {
                if (h == 0 && k == 0 && l == 0) continue;
                const int order = std::abs(h) + std::abs(k) + std::abs(l);
                g->setTextMatrix(r, 2, std::to_string(h));
                g->setTextMatrix(r, 3, std::to_string(k));
                g->setTextMatrix(r, 4, std::to_string(l));
                g->setTextMatrix(r, 5, order == 1 ? "1" : "9");
                ++r;
            }
}

}  // namespace

class EditorWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Window> win;

  private slots:
    void init() { win = std::make_unique<Window>(); }
    void cleanup() { win.reset(); }

    // Esc that closed a menu or a dialog before has nothing to stop.
    void escBeforeRecalculateKeepsTheCrystal() {
        win->open("SampleSetA/Garnet.hbr");
        const int faces = win->presentFaces();
        QCOMPARE(faces, 36);
        QTest::keyClick(win->w, Qt::Key_Escape);
        win->choose("mnu2(0)");
        QCOMPARE(int(mBFDHQV4::engine().solidValid), 1);
        QCOMPARE(win->presentFaces(), faces);
        QCOMPARE(win->status(2), std::to_string(faces) + " Faces");
        // A second Esc, and a New document's calculation from the typed table, all the same.
        QTest::keyClick(win->ed->controls().tfTIT, Qt::Key_Escape);
        win->choose("mnu2(10)");
        QCOMPARE(win->presentFaces(), faces);
    }

    void escDuringAnAutomaticAdjustmentStopsIt() {
        typeLargeCrystal(*win);
        const std::string farOut = win->cell(2, 5);
        QCOMPARE(farOut, std::string("9"));
        // Pressed while the calculation runs: the key reaches the program at its next poll.
        QCoreApplication::postEvent(win->w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        win->choose("mnu2(10)");
        QCOMPARE(win->status(), std::string(mBFDHQV4::kStoppedText));
        QCOMPARE(win->cell(2, 5), farOut);
        QCOMPARE(int(mBFDHQV4::engine().solidValid), 0);
        QVERIFY(!QApplication::overrideCursor());
        // Nothing else was held back for good: the next command runs whole.
        win->choose("mnu2(0)");
        QCOMPARE(int(mBFDHQV4::engine().solidValid), 1);
        QVERIFY(win->presentFaces() >= 6);
    }

    // Clicks and keys other than Esc wait while a calculation runs; closing the window stops
    // it, and the window closes once it has stopped.
    void closingTheWindowStopsALongBuild() {
        typeLargeCrystal(*win);
        bool clickedDuring = false;
        QTimer::singleShot(0, [&] {
            QTest::mouseClick(win->w->toolbar()->widgetForAction(win->w->toolAction(1)), Qt::LeftButton);
            clickedDuring = true;
            win->w->windowHandle()->close();
        });
        win->choose("mnu2(10)");
        QVERIFY(clickedDuring);
        QCOMPARE(win->status(), std::string(mBFDHQV4::kStoppedText));
        // The click on "New" was not taken: the table still holds the crystal.
        QCOMPARE(win->cell(1, 5), std::string("9"));
        QTRY_VERIFY(!win->w->isVisible());
    }

    // Esc stops the turning crystal; a press from before the turning started does not.
    void escStopsTheAnimation() {
        win->open("SampleSetA/Garnet.hbr");
        QTest::keyClick(win->w, Qt::Key_Escape);
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(300, [&] { QTest::keyClick(win->w, Qt::Key_Escape); });
        QTimer::singleShot(5000, [] { views::glScene->bANIMATE = false; });  // should Esc fail
        win->w->tb1_ButtonClick(11);                                         // turns until stopped
        QVERIFY(clock.elapsed() >= 300);
        QVERIFY(clock.elapsed() < 4000);
        QVERIFY(!views::glScene->bANIMATE);
    }

    // New, a cell, a point group, then BFDH Prediction: the options come up and the faces
    // the rule predicts fill the table.
    void bfdhPredictionFromTheEditMenu() {
        win->choose("mnu1(0)");
        const char* cell[] = {"4.76", "10.2", "5.98", "90", "90", "90"};
        for (int i = 0; i < 6; ++i) win->cellField(i)->setText(cell[i]);
        win->ed->controls().cmbPG->setCurrentIndex(8);  // mmm
        bool shown = false;
        win->whenShown<dlgBFDH>([&](dlgBFDH* d) {
            shown = true;
            QCOMPARE(d->Text1[1]->text(), QString("2"));
            d->OKButton->click();
        });
        win->choose("mnu2(8)");
        QVERIFY(shown);
        QCOMPARE(int(mBFDHQV4::engine().solidValid), 1);
        QVERIFY(win->presentFaces() >= 6);
        QVERIFY(!win->cell(1, 5).empty());
        QCOMPARE(win->cell(win->presentFaces() + 1, 5), std::string());
        QCOMPARE(win->status(2), std::to_string(win->presentFaces()) + " Faces");
    }

    void tabStoresTheCellAsEnterDoes() {
        win->choose("mnu1(0)");
        win->press(1, 2);
        auto* editor = win->ed->controls().tfGRID;
        QVERIFY(editor->isVisible());
        for (const char* typed : {"1", "0", "0"}) {
            QTest::keyClicks(editor, typed);
            QTest::keyClick(editor, Qt::Key_Tab);
        }
        QTest::keyClicks(editor, "1.5");
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(win->cell(1, 2), std::string("1"));
        QCOMPARE(win->cell(1, 3), std::string("0"));
        QCOMPARE(win->cell(1, 4), std::string("0"));
        QCOMPARE(win->cell(1, 5), std::string("1.5"));
    }

    // Exit, the close box and New ask before an edited crystal goes: Yes saves, and a save
    // that is cancelled keeps the program open with the crystal as it is; No goes on.
    void editsAreNotLostWithoutAQuestion_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Exit") << "exit";
        QTest::newRow("close box") << "close box";
        QTest::newRow("New") << "new";
    }
    void editsAreNotLostWithoutAQuestion() {
        QFETCH(QString, how);
        win->open("SampleSetA/Garnet.hbr");
        auto leave = [&] {
            if (how == "exit")
                win->choose("mnu1(15)");
            else if (how == "close box")
                win->w->windowHandle()->close();
            else
                win->choose("mnu1(0)");
        };
        auto left = [&] { return how == "new" ? win->cell(1, 5).empty() : !win->w->isVisible(); };
        // Not edited: no question.
        win->prompts();
        if (how == "new") {
            leave();
            QVERIFY(left());
            QVERIFY(win->prompts().empty());
            win->open("SampleSetA/Garnet.hbr");
        }
        win->choose("mnu2(9)");  // Randomize Distances
        const std::string typed = win->cell(1, 5);
        win->prompts();
        win->dialogs.msgAnswers = {platform::vbYes};  // and the save dialog is cancelled
        leave();
        QCOMPARE(win->prompts(), std::vector<std::string>{"Do you want to save edited data?"});
        QCOMPARE(win->dialogs.fileDialogs.size(), size_t(1));
        QVERIFY(win->w->isVisible());
        QCOMPARE(win->cell(1, 5), typed);
        win->dialogs.msgAnswers = {platform::vbNo};
        leave();
        QCOMPARE(win->prompts(), std::vector<std::string>{"Do you want to save edited data?"});
        QVERIFY(left());
    }

    // A cell whose angles close no cell is refused as it is typed, with the program's message,
    // and the fields go back to the last good cell; the crystal stays.
    void cellThatClosesNoCellIsRefusedWhenTyped() {
        win->open("SampleSetA/Garnet.hbr");
        win->prompts();
        for (int i : {3, 4, 5}) {
            win->cellField(i)->setFocus();
            win->cellField(i)->selectAll();
            QTest::keyClicks(win->cellField(i), i == 5 ? "170" : "10");
            QTest::keyClick(win->cellField(i), Qt::Key_Return);
        }
        // alpha 10 still closes a cell; beta 10 and then gamma 170 do not.
        QCOMPARE(win->prompts(),
                 (std::vector<std::string>{"Invalid unit cell parameters", "Invalid unit cell parameters"}));
        QCOMPARE(win->cellField(3)->text(), QString("10"));
        QCOMPARE(win->cellField(4)->text(), QString("90"));
        QCOMPARE(win->cellField(5)->text(), QString("90"));
        // What the fields show is the cell the next calculation uses.
        win->choose("mnu2(0)");
        QVERIFY(win->prompts().empty());
        QCOMPARE(mBFDHQV4::engine().unitCell[3], 10.0f);
        QCOMPARE(mBFDHQV4::engine().unitCell[4], 90.0f);
    }

    // A table of more faces than the engine can count is refused before any build starts.
    void tooManyFacesAreRefusedWithAMessage() {
        win->open("SampleSetA/Garnet.hbr");
        auto* g = win->grid();
        g->setRowCount(6700);
        for (int r = 37; r <= 6600; ++r) {
            g->setTextMatrix(r, 2, std::to_string(r % 7 - 3));
            g->setTextMatrix(r, 3, std::to_string(r % 5 - 2));
            g->setTextMatrix(r, 4, "1");
            g->setTextMatrix(r, 5, "50");
        }
        win->prompts();
        QElapsedTimer clock;
        clock.start();
        win->choose("mnu2(0)");
        QVERIFY(clock.elapsed() < 5000);
        const auto shown = win->prompts();
        QCOMPARE(shown.size(), size_t(1));
        QCOMPARE(QString::fromStdString(shown[0]),
                 QString("Too many faces: a crystal holds at most 6553 faces, the table has 6600"));
        QCOMPARE(win->presentFaces(), 36);
        QCOMPARE(int(mBFDHQV4::engine().faceCount), 36);
    }

    // New leaves nothing of the previous crystal on the status line.
    void newClearsTheStatusLine() {
        win->open("SampleSetA/Garnet.hbr");
        QCOMPARE(win->status(2), std::string("36 Faces"));
        win->choose("mnu1(0)");
        QCOMPARE(win->status(), std::string("Starting New Document"));
        QCOMPARE(win->status(2), std::string("0 Faces"));
        QCOMPARE(win->status(3), std::string());
        // Nothing of the garnet stays on the view: no faces, edges or cylinders.
        views::glCanvas->update();
        QApplication::processEvents();
        const QImage frame = views::glCanvas->grabFramebuffer();
        const QRgb bg = frame.pixel(2, 2);
        int other = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (frame.pixel(x, y) != bg) ++other;
        QCOMPARE(other, 0);
    }
};

QTEST_MAIN(EditorWindowTest)
#include "editor_window_gltest.moc"
