// The face editor in the real main window, as the user drives it: Esc only stops the
// calculation it is pressed in, the window's close stops a long one, BFDH Prediction from the
// Edit menu, Tab and Esc in the face table, the save question before the crystal goes, the
// status line after New and once no face is absent, the form shortcuts by point group, a form
// added to a full table, a typed crystal against a hand calculation, Ctrl+Z in the number
// fields, the distance slider's panel, Scale Distances and Reload when they would do nothing,
// the clipboard keys and face commands wherever the focus is on the page, and a twin kept by
// an unanswered question and told of before a text export.
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QToolBar>
#include <QWindow>
#include <cmath>
#include <filesystem>
#include <set>

#include "editor/qt/add_face_dialog.h"
#include "engine/apply.h"
#include "engine/qt/bfdh_options_dialog.h"
#include "keyboard_focus.h"
#include "platform/qt/qt_services.h"
#include "platform/services.h"
#include "shell/settings.h"
#include "views/qt/scene.h"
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
        QCoreApplication::postEvent(
            win->w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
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

    // A calculation puts the crystal on the screen once, when it is done: the view is not
    // drawn while the builds run (a frame of a large crystal costs as much as many builds);
    // what the window shows of it meanwhile is the frame before.
    void theViewIsDrawnOnceWhenTheCalculationEnds_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("Recalculate") << "mnu2(0)";
        QTest::newRow("Auto-Adjust Distances") << "mnu2(10)";
    }
    void theViewIsDrawnOnceWhenTheCalculationEnds() {
        QFETCH(QString, command);
        typeLargeCrystal(*win);
        int shown = 0;
        auto counting = connect(views::glCanvas, &QOpenGLWidget::frameSwapped, [&] { ++shown; });
        win->choose("mnu2(0)");
        QTRY_VERIFY(shown > 0);
        QTest::qWait(50);
        shown = 0;
        const long rendered = views::glCanvas->framesRendered();
        win->choose(command.toStdString());
        QCOMPARE(views::glCanvas->framesRendered(), rendered + 1);
        shown = 0;
        QTRY_VERIFY(shown > 0);
        QCOMPARE(int(mBFDHQV4::engine().solidValid), 1);
        disconnect(counting);
    }

    // Clicks and keys other than Esc wait while a calculation runs; closing the window stops
    // it, and the window closes once it has stopped.
    void closingTheWindowStopsALongBuild() {
        typeLargeCrystal(*win);
        bool clickedDuring = false;
        QTimer::singleShot(0, [&] {
            QTest::mouseClick(win->w->toolbar()->widgetForAction(win->w->toolAction(1)),
                              Qt::LeftButton);
            clickedDuring = true;
            win->w->windowHandle()->close();
        });
        win->dialogs.msgAnswers = {platform::vbNo};  // the typed crystal need not be saved
        win->choose("mnu2(10)");
        QVERIFY(clickedDuring);
        QCOMPARE(win->status(), std::string(mBFDHQV4::kStoppedText));
        // The click on "New" was not taken: the table still holds the crystal.
        QCOMPARE(win->cell(1, 5), std::string("9"));
        QTRY_VERIFY(!win->w->isVisible());
    }

    // A tool tip that closes while a calculation runs (the distance slider's, as it is
    // dragged) is let go and stops nothing.
    void aToolTipClosingDuringABuildStopsNothing() {
        typeLargeCrystal(*win);
        bool closedDuring = false;
        QTimer::singleShot(0, [&] {
            QLabel tip("0.49", nullptr, Qt::ToolTip);
            tip.show();
            tip.close();
            closedDuring = tip.isHidden();
        });
        win->choose("mnu2(10)");
        QVERIFY(closedDuring);
        QVERIFY(win->status() != std::string(mBFDHQV4::kStoppedText));
        QCOMPARE(int(mBFDHQV4::engine().solidValid), 1);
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

    // Esc takes the in-place editor away and drops what was typed, also once a bad number
    // has been refused; the cell keeps its text and the next press edits again.
    void escClosesTheCellEditor_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("after typing") << "7" << false;
        QTest::newRow("after a refused number") << "abc" << true;
    }
    void escClosesTheCellEditor() {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        win->open("SampleSetA/Garnet.hbr");
        const std::string before = win->cell(1, 5);
        win->prompts();
        win->press(1, 5);
        auto* editor = win->ed->controls().tfGRID;
        QVERIFY(editor->isVisible());
        QTest::keyClicks(editor, typed);
        if (refused) {
            QTest::keyClick(editor, Qt::Key_Return);
            QCOMPARE(win->prompts(), std::vector<std::string>{
                                         "Distance: a number from -3.402823E+38 to 3.402823E+38"});
            QVERIFY(editor->isVisible());
        }
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(!editor->isVisible());
        QVERIFY(!editor->isEnabled());
        QCOMPARE(win->cell(1, 5), before);
        QVERIFY(win->prompts().empty());
        win->press(2, 5);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->text().toStdString(), win->cell(2, 5));
    }

    // A distance typed into the narrow Distance column stays one line of text, whole.
    void longDistanceStaysOnOneLine_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("seven digits") << "0.3033289";
        QTest::newRow("negative") << "-0.3033289";
    }
    void longDistanceStaysOnOneLine() {
        QFETCH(QString, typed);
        win->open("SampleSetA/Garnet.hbr");
        win->press(1, 5);
        auto* editor = win->ed->controls().tfGRID;
        QVERIFY(editor->isVisible());
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(QString::fromStdString(win->cell(1, 5)), typed);
        // The ink of the painted cell: one line high and as wide as the whole number.
        auto* g = win->grid();
        g->scrollToTop();
        const QRect cellRect = g->visualRect(g->model()->index(0, 5)).adjusted(1, 1, -1, -1);
        const QImage shot = g->viewport()->grab(cellRect).toImage();
        QRect ink;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
        const QFontMetrics fm(g->font());
        QVERIFY(!ink.isEmpty());
        QVERIFY2(ink.height() <= fm.height(), qPrintable(QString::number(ink.height())));
        QVERIFY2(ink.width() >= fm.horizontalAdvance(typed) - fm.averageCharWidth(),
                 qPrintable(QString::number(ink.width())));
        // and the row is that one line with a margin, not two lines with the text at the top
        QVERIFY2(cellRect.height() < fm.height() + 12,
                 qPrintable(QString::number(cellRect.height())));
    }

    // The slider moves ticked faces: it goes when no face is left ticked, whether the ticked
    // faces were deleted or unticked.
    void distancePanelGoesWithTheTickedFaces_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("faces");
        QTest::newRow("Delete Selected Faces") << "mnu2(5)" << 34;
        QTest::newRow("Unselect All Faces") << "mnu2(4)" << 36;
    }
    void distancePanelGoesWithTheTickedFaces() {
        QFETCH(QString, item);
        QFETCH(int, faces);
        win->open("SampleSetA/Garnet.hbr");
        QWidget* panel = win->ed->controls().frDS;
        win->press(1, 0);
        win->press(2, 0);
        QCOMPARE(win->cell(2, 0), std::string("[x]"));
        QVERIFY(panel->isVisible());
        win->choose(item.toStdString());
        QCOMPARE(win->cell(1, 0), std::string("1"));
        QCOMPARE(win->cell(2, 0), std::string("2"));
        QVERIFY(!panel->isVisible());
        QCOMPARE(win->presentFaces(), faces);
        // Ticking again brings it back.
        win->press(3, 0);
        QVERIFY(panel->isVisible());
    }

    // "Reset Slider" and "Hide Slider" show their captions whole over the view, at the
    // window's first size and larger, with the slider between them.
    void distanceButtonsShowTheirCaptions_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("first size") << 1.0;
        QTest::newRow("larger") << 1.3;
    }
    void distanceButtonsShowTheirCaptions() {
        QFETCH(double, scale);
        const int tppX = platform::desktop().twipsPerPixelX();
        const int tppY = platform::desktop().twipsPerPixelY();
        const QSize size(int(shell::kDefaultPlacement[2] * scale / tppX),
                         int(shell::kDefaultPlacement[3] * scale / tppY));
        win->w->resize(size);
        QTRY_COMPARE(win->w->size(), size);
        win->open("SampleSetA/Garnet.hbr");
        win->press(1, 0);
        const auto& c = win->ed->controls();
        QVERIFY(c.frDS->isVisible());
        QWidget* canvas = win->w->control("glxCtl1");
        QVERIFY(canvas->geometry().contains(c.frDS->geometry()));
        for (QPushButton* b : {c.btDS, c.btDS2}) {
            QVERIFY(b->isVisible());
            QVERIFY2(c.frDS->rect().contains(b->geometry()), qPrintable(b->text()));
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
            QVERIFY2(b->height() >= b->sizeHint().height(), qPrintable(b->text()));
            QVERIFY(QFontMetrics(b->font()).horizontalAdvance(b->text()) < b->width());
        }
        QCOMPARE(c.btDS2->text(), QString("Hide Slider"));
        QCOMPARE(c.btDS->text(), QString("Reset Slider"));
        QVERIFY(c.slD->geometry().top() > c.btDS2->geometry().bottom());
        QVERIFY(c.slD->geometry().bottom() < c.btDS->geometry().top());
        QVERIFY(c.slD->height() > c.frDS->height() / 2);
    }

    // Cancel to the replace question keeps the table and the crystal on view; the table's
    // rows are not judged absent by the predicted crystal's faces.
    void absentFacesAfterAPredictionLeftOutOfTheTable() {
        win->open("SampleSetA/alaun2.hbr");
        const int faces = win->presentFaces();
        QCOMPARE(faces, 26);
        auto row = [&](int r) {
            return win->cell(r, 2) + " " + win->cell(r, 3) + " " + win->cell(r, 4) + " " +
                   win->cell(r, 5);
        };
        std::vector<std::string> rows;
        for (int r = 1; r <= faces; ++r) rows.push_back(row(r));
        win->whenShown<dlgBFDH>([](dlgBFDH* d) { d->OKButton->click(); });
        win->dialogs.msgAnswers = {platform::vbCancel};
        win->prompts();
        win->choose("mnu2(8)");
        QCOMPARE(win->prompts(),
                 std::vector<std::string>{"This will replace current hkl list in the editor."});
        QCOMPARE(mBFDHQV4::engine().faceCount,
                 faces);  // the table's own crystal, not the prediction
        QCOMPARE(win->presentFaces(), faces);
        for (int r = 1; r <= faces; ++r) QCOMPARE(row(r), rows[size_t(r - 1)]);
        win->choose("mnu2(6)");
        for (int r = 1; r <= faces; ++r) QCOMPARE(row(r), rows[size_t(r - 1)]);
        QCOMPARE(win->presentFaces(), faces);
        // Absent faces of the table's own crystal still go.
        win->grid()->setTextMatrix(1, 5, "9");
        win->choose("mnu2(0)");
        QCOMPARE(win->presentFaces(), faces - 1);
        win->choose("mnu2(6)");
        QCOMPARE(row(1), rows[1]);
        QCOMPARE(win->presentFaces(), faces - 1);
        QCOMPARE(win->cell(faces, 5), std::string());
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
        QCOMPARE(win->prompts(), (std::vector<std::string>{"Invalid unit cell parameters",
                                                           "Invalid unit cell parameters"}));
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

    // A crystal too small for its distance from the origin, where its 32-bit distances cannot
    // place its faces, is refused with the reason; the same crystal made larger is built.
    void aCrystalTooSmallForItsDistanceIsRefusedWithAMessage_data() {
        QTest::addColumn<QString>("halfSize");
        QTest::addColumn<bool>("refused");
        QTest::newRow("1 across") << "0.5" << true;
        QTest::newRow("200 across") << "100" << false;
    }
    void aCrystalTooSmallForItsDistanceIsRefusedWithAMessage() {
        QFETCH(QString, halfSize);
        QFETCH(bool, refused);
        win->choose("mnu1(0)");
        const char* cell[] = {"1", "1", "1", "90", "90", "90"};
        for (int i = 0; i < 6; ++i) win->cellField(i)->setText(cell[i]);
        // A cube 10,000,000 from the origin along x.
        const double half = halfSize.toDouble();
        const std::string rows[6][4] = {{"1", "0", "0", std::to_string(1e7 + half)},
                                        {"-1", "0", "0", std::to_string(-1e7 + half)},
                                        {"0", "1", "0", halfSize.toStdString()},
                                        {"0", "-1", "0", halfSize.toStdString()},
                                        {"0", "0", "1", halfSize.toStdString()},
                                        {"0", "0", "-1", halfSize.toStdString()}};
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c) win->grid()->setTextMatrix(r + 1, c + 2, rows[r][c]);
        win->prompts();
        win->choose("mnu2(0)");
        const auto shown = win->prompts();
        if (!refused) {
            QVERIFY(shown.empty());
            QCOMPARE(int(mBFDHQV4::engine().solidValid), 1);
            QCOMPARE(win->presentFaces(), 6);
            return;
        }
        QCOMPARE(shown.size(), size_t(1));
        QVERIFY2(
            shown[0].rfind("The crystal is too small for its distance from the origin", 0) == 0,
            shown[0].c_str());
        QCOMPARE(int(mBFDHQV4::engine().solidValid), 0);
    }

    // A plate about its origin, 2e9 across and 2 thick, whose 32-bit planes hold it exactly, is
    // built; one thinner than 64-bit numbers can shape is refused with that reason, not with a
    // distance from the origin that is not the reason.
    void aFlatCrystalIsBuiltOrRefusedForItsThinness_data() {
        QTest::addColumn<QString>("across");
        QTest::addColumn<QString>("thick");
        QTest::addColumn<bool>("refused");
        QTest::newRow("2e9 by 2") << "1000000000"
                                  << "1" << false;
        QTest::newRow("2 by 2e-13") << "1"
                                    << "1E-13" << true;
    }
    void aFlatCrystalIsBuiltOrRefusedForItsThinness() {
        QFETCH(QString, across);
        QFETCH(QString, thick);
        QFETCH(bool, refused);
        win->choose("mnu1(0)");
        const char* cell[] = {"1", "1", "1", "90", "90", "90"};
        for (int i = 0; i < 6; ++i) win->cellField(i)->setText(cell[i]);
        const std::string a = across.toStdString(), t = thick.toStdString();
        const std::string rows[6][4] = {{"1", "0", "0", a}, {"-1", "0", "0", a},
                                        {"0", "1", "0", a}, {"0", "-1", "0", a},
                                        {"0", "0", "1", t}, {"0", "0", "-1", t}};
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c) win->grid()->setTextMatrix(r + 1, c + 2, rows[r][c]);
        win->prompts();
        win->choose("mnu2(0)");
        const auto shown = win->prompts();
        if (!refused) {
            QVERIFY2(shown.empty(), shown.empty() ? "" : shown[0].c_str());
            QCOMPARE(int(mBFDHQV4::engine().solidValid), 1);
            QCOMPARE(win->presentFaces(), 6);
            QCOMPARE(int(mBFDHQV4::engine().vertexCount), 8);
            return;
        }
        QCOMPARE(shown.size(), size_t(1));
        QVERIFY2(shown[0].rfind("The crystal is too thin for its width to be built", 0) == 0,
                 shown[0].c_str());
        QCOMPARE(int(mBFDHQV4::engine().solidValid), 0);
    }

    // Once every face is back on the crystal, the status line no longer lists absent faces;
    // a text of the user's own stays.
    void absentListGoesWhenNoFaceIsAbsent() {
        win->open("SampleSetA/Garnet.hbr");
        const std::string d = win->cell(1, 5);
        win->grid()->setTextMatrix(1, 5, "9");
        win->choose("mnu2(0)");
        QCOMPARE(win->status(), std::string("1 absent: 1 "));
        win->grid()->setTextMatrix(1, 5, d);
        win->choose("mnu2(0)");
        QCOMPARE(win->presentFaces(), 36);
        QCOMPARE(win->status(), std::string());
        win->w->setPanelText(1, "Faces pasted from clipboard");
        win->choose("mnu2(0)");
        QCOMPARE(win->status(), std::string("Faces pasted from clipboard"));
    }

    // The cell on the status bar is the cell of the crystal on view once it is recalculated.
    void statusBarCellFollowsARecalculatedCell() {
        win->open("SampleSetA/Garnet.hbr");
        const std::string opened = win->status(3);
        QVERIFY(!opened.empty());
        win->cellField(0)->setText("20");
        win->choose("mnu2(0)");
        QCOMPARE(win->status(3), mBFDHQV4::getCellText());
        QCOMPARE(win->status(3).rfind("20 x ", 0), size_t(0));
    }

    // Ctrl+F and Ctrl+K follow the point group as it is chosen, without the Edit menu being
    // opened in between.
    void formShortcutsFollowThePointGroup_data() {
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("form");
        QTest::addColumn<bool>("key");
        QTest::newRow("none") << 0 << false << false;
        QTest::newRow("2/m") << 5 << true << false;
        QTest::newRow("m-3m") << 32 << true << true;
        QTest::newRow("235") << 33 << false << false;
    }
    void formShortcutsFollowThePointGroup() {
        QFETCH(int, group);
        QFETCH(bool, form);
        QFETCH(bool, key);
        win->open("SampleSetA/Garnet.hbr");
        auto* pg = win->ed->controls().cmbPG;
        // The menu was last opened with the opposite choice.
        pg->setCurrentIndex(form ? 0 : 32);
        emit win->w->findChild<QMenu*>("mnu20")->aboutToShow();
        pg->setCurrentIndex(group);
        QCOMPARE(win->w->menuAction("mnu2(18)")->isEnabled(), form);
        QCOMPARE(win->w->menuAction("mnu2(19)")->isEnabled(), key);
    }

    // A form added to a full table makes room for all its faces instead of dropping some.
    void formAddedToAFullTableKeepsAllItsFaces() {
        win->choose("mnu1(0)");
        win->ed->controls().cmbPG->setCurrentIndex(32);
        auto* g = win->grid();
        const int full = g->rowCount() - 1;
        for (int r = 1; r <= full; ++r) {
            g->setTextMatrix(r, 2, std::to_string(r + 1));
            g->setTextMatrix(r, 3, "0");
            g->setTextMatrix(r, 4, "0");
            g->setTextMatrix(r, 5, "1");
        }
        win->addForm("1 1 1", "2");
        std::set<std::string> added;
        for (int r = full + 1; r < g->rowCount(); ++r)
            if (!win->cell(r, 2).empty())
                added.insert(win->cell(r, 2) + " " + win->cell(r, 3) + " " + win->cell(r, 4) + " " +
                             win->cell(r, 5));
        QCOMPARE(added.size(), size_t(8));
        QVERIFY(added.count("-1 -1 -1 2"));
        QCOMPARE(win->cell(full, 2), std::to_string(full + 1));
        QCOMPARE(int(mBFDHQV4::engine().faceCount), full + 8);
    }

    // A crystal typed by hand against the numbers worked out on paper: the cube of edge 2 on
    // a unit cell, then the octahedron's form added through the Add dialog cuts its corners.
    void typedCubeAndAddedFormMatchTheHandCalculation() {
        win->choose("mnu1(0)");
        win->ed->controls().cmbPG->setCurrentIndex(32);
        for (int i = 0; i < 3; ++i) win->cellField(i)->setText("1");
        const char* cube[6][3] = {{"1", "0", "0"},  {"-1", "0", "0"}, {"0", "1", "0"},
                                  {"0", "-1", "0"}, {"0", "0", "1"},  {"0", "0", "-1"}};
        for (int r = 1; r <= 6; ++r) {
            for (int c = 0; c < 3; ++c) win->grid()->setTextMatrix(r, c + 2, cube[r - 1][c]);
            win->grid()->setTextMatrix(r, 5, "1");
        }
        win->choose("mnu2(0)");
        const auto& e = mBFDHQV4::engine();
        // The volume from the faces' polygons, each fanned into triangles.
        auto volume = [&e] {
            double v = 0;
            for (int i = 0; i < e.faceCount; ++i) {
                const auto& p = e.faceList[size_t(i)].polygon;
                for (size_t j = 1; j + 1 < p.size(); ++j)
                    v += (p[0].x * (p[j].y * p[j + 1].z - p[j].z * p[j + 1].y) -
                          p[0].y * (p[j].x * p[j + 1].z - p[j].z * p[j + 1].x) +
                          p[0].z * (p[j].x * p[j + 1].y - p[j].y * p[j + 1].x)) /
                         6;
            }
            return v;
        };
        QCOMPARE(win->presentFaces(), 6);
        QCOMPARE(int(e.vertexCount), 8);
        QVERIFY(std::abs(volume() - 8) < 1e-4);

        win->addForm("111", "1.5");
        // Each corner loses a tetrahedron of leg 3 - 1.5 sqrt 3.
        const double leg = 3 - 1.5 * std::sqrt(3.0);
        QCOMPARE(win->presentFaces(), 14);
        QCOMPARE(int(e.vertexCount), 24);
        QVERIFY2(std::abs(volume() - (8 - 8 * leg * leg * leg / 6)) < 1e-4,
                 std::to_string(volume()).c_str());
    }

    // Ctrl+Z in a cell field or in the face table's cell editor recalculates with the number
    // just typed instead of undoing the typing.
    void ctrlZInANumberFieldRecalculatesWithWhatWasTyped() {
        win->open("SampleSetA/Garnet.hbr");
        QLineEdit* a = win->cellField(0);
        QVERIFY(testing_focus::focusOn(a));
        a->selectAll();
        QTest::keyClicks(a, "20");
        QTest::keyClick(a, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(a->text(), QString("20"));
        QCOMPARE(mBFDHQV4::engine().unitCell[0], 20.0f);

        const std::string d = win->cell(1, 5);
        win->press(1, 5);
        QLineEdit* ed = win->ed->controls().tfGRID;
        QTRY_VERIFY(ed->isVisible());
        // The editor takes its window's focus; the window itself may have lost the activation.
        QTRY_COMPARE(ed->window()->focusWidget(), static_cast<QWidget*>(ed));
        QVERIFY(testing_focus::focusOn(ed));
        ed->selectAll();
        QTest::keyClicks(ed, "9");
        QTest::keyClick(ed, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(win->cell(1, 5), std::string("9"));
        QCOMPARE(win->presentFaces(), 35);
    }

    // ---- input that would change nothing, and commands that would do nothing, say so ----------

    // A factor of -1 or 0 once left every distance as it was without a word.
    void scaleFactorThatChangesNothingIsRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("-1") << "-1";
        QTest::newRow("0") << "0";
    }
    void scaleFactorThatChangesNothingIsRefused() {
        QFETCH(QString, typed);
        win->open("SampleSetA/Garnet.hbr");
        const std::string distance = win->cell(1, 5);
        win->prompts();
        win->dialogs.inputAnswers = {typed.toStdString()};
        win->choose("mnu2(11)");  // Scale Distances
        const auto shown = win->prompts();
        QCOMPARE(shown.size(), size_t(2));
        QVERIFY2(shown[1].starts_with("Scale factor: a number above 0, up to "), shown[1].c_str());
        QCOMPARE(win->dialogs.shown.back().title, std::string("Scale Central Distances"));
        QCOMPARE(win->cell(1, 5), distance);
    }

    // Reload of a document that was never saved reads nothing and says why.
    void reloadOfANewDocumentSaysWhy() {
        win->open("SampleSetA/Garnet.hbr");
        win->choose("mnu1(0)");  // New
        const std::string file = links::documentState().currentFile;
        QVERIFY(file.ends_with("/new.hbr"));
        win->prompts();
        win->choose("mnu1(3)");  // Reload
        QCOMPARE(win->prompts(),
                 std::vector<std::string>{"Nothing to reload: there is no file\n" + file +
                                          "\nThe crystal is new or imported and has not been "
                                          "saved yet, or its file was removed."});
        QCOMPARE(win->dialogs.shown.back().style, platform::vbOKOnly | platform::vbInformation);
        QCOMPARE(win->ed->controls().tfTIT->text(), QString("New Document"));
    }

    // ---- the clipboard on the Editor page ----------------------------------------------------

    // A text field keeps its own clipboard keys; the Edit menu's face commands work, or say
    // why not, wherever the focus is on the page (after Open it is in a cell field).
    void textFieldsKeepTheirClipboardKeys() {
        win->open("SampleSetA/Garnet.hbr");
        QClipboard* clip = QGuiApplication::clipboard();
        clip->setText("before");
        QLineEdit* a = win->cellField(0);
        QVERIFY(testing_focus::focusOn(a));
        a->selectAll();
        QTest::keyClick(a, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clip->text(), a->text());
        QLineEdit* title = win->ed->controls().tfTIT;
        QVERIFY(testing_focus::focusOn(title));
        clip->setText("Grossular");
        title->selectAll();
        QTest::keyClick(title, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(title->text(), QString("Grossular"));
        QVERIFY(win->prompts().empty());
        QVERIFY2(win->status() != "Nothing pasted", win->status().c_str());
    }

    void faceCommandsWorkWhereverTheFocusIs() {
        win->open("SampleSetA/Garnet.hbr");
        QClipboard* clip = QGuiApplication::clipboard();
        QLineEdit* a = win->cellField(0);
        QLineEdit* title = win->ed->controls().tfTIT;
        QVERIFY(testing_focus::focusOn(a));
        win->prompts();
        win->choose("mnu2(15)");  // Copy Selected Faces, nothing ticked
        QCOMPARE(win->prompts(), std::vector<std::string>{"No faces selected for copying!"});

        const std::string first = win->cell(1, 2) + " " + win->cell(1, 3) + " " + win->cell(1, 4);
        win->press(1, 0);  // ticks the first face
        QVERIFY(testing_focus::focusOn(a));
        win->choose("mnu2(15)");
        QCOMPARE(win->status(), std::string("Selected faces copied to clipboard"));
        QVERIFY2(clip->text().startsWith("HBRCOPY\r\n " + QString::fromStdString(first) + " "),
                 qPrintable(clip->text()));

        const int faces = mBFDHQV4::engine().faceCount;
        QCOMPARE(win->cell(faces + 1, 2), std::string());
        QVERIFY(testing_focus::focusOn(title));
        win->choose("mnu2(16)");  // Paste Copied Faces
        QCOMPARE(win->status(), std::string("Faces pasted from clipboard"));
        QCOMPARE(
            win->cell(faces + 1, 2) + " " + win->cell(faces + 1, 3) + " " + win->cell(faces + 1, 4),
            first);

        QVERIFY(testing_focus::focusOn(a));
        win->choose("mnu2(5)");  // Delete Selected Faces: the ticked first row goes
        QVERIFY(win->cell(faces, 2) + " " + win->cell(faces, 3) + " " + win->cell(faces, 4) ==
                first);
        QCOMPARE(win->cell(faces + 1, 2), std::string());
        QVERIFY(win->prompts().empty());
    }

    // ---- pasting faces
    // ---------------------------------------------------------------------------

    // Face text reads whatever its line ends: CR LF as the program copies it, LF alone as a text
    // editor or a clipboard tool writes it. Text with nothing to read is never "pasted".
    void pastedFaceTextReadsWhateverItsLineEnds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("faces");
        QTest::newRow("CR LF") << "HBRCOPY\r\n 1 0 0 1.5 255 0 0\r\n 0 1 0 2 0 0 255\r\n" << 2;
        QTest::newRow("LF") << "HBRCOPY\n 1 0 0 1.5 255 0 0\n 0 1 0 2 0 0 255\n" << 2;
        QTest::newRow("LF, no end on the last line")
            << "HBRCOPY\n 1 0 0 1.5 255 0 0\n 0 1 0 2 0 0 255" << 2;
        QTest::newRow("LF, empty lines at the end")
            << "HBRCOPY\n 1 0 0 1.5 255 0 0\n 0 1 0 2 0 0 255\n\n\n"
            << 2;
        QTest::newRow("the marker alone, LF") << "HBRCOPY\n" << 0;
        QTest::newRow("the marker alone, CR LF") << "HBRCOPY\r\n\r\n" << 0;
    }
    void pastedFaceTextReadsWhateverItsLineEnds() {
        QFETCH(QString, text);
        QFETCH(int, faces);
        QGuiApplication::clipboard()->setText(text);
        win->prompts();
        win->choose("mnu2(16)");  // Paste Copied Faces
        if (faces == 0) {
            QCOMPARE(win->status(), std::string("Nothing pasted"));
            QCOMPARE(win->prompts(), std::vector<std::string>{"No face data on the clipboard"});
            QCOMPARE(win->cell(1, 2), std::string());
            return;
        }
        QCOMPARE(win->status(), std::string("Faces pasted from clipboard"));
        QVERIFY(win->prompts().empty());
        QCOMPARE(win->cell(1, 2) + win->cell(1, 3) + win->cell(1, 4) + " " + win->cell(1, 5),
                 std::string("100 1.5"));
        QCOMPARE(win->cell(2, 2) + win->cell(2, 3) + win->cell(2, 4) + " " + win->cell(2, 5),
                 std::string("010 2"));
        QCOMPARE(win->grid()->backColor(2, 1), 255 << 16);
        QCOMPARE(win->cell(3, 2), std::string());
    }

    // A paste larger than the table's free rows grows the table, as opening a file of many faces
    // does, and keeps what the table held (ticks too); more faces than a crystal holds are
    // refused whole, with the counts.
    void aLargePasteGrowsTheTableOrIsRefusedWhole_data() {
        QTest::addColumn<bool>("garnet");
        QTest::addColumn<int>("faces");
        QTest::newRow("1154 faces into a new table") << false << 1154;
        QTest::newRow("1154 faces after a document's") << true << 1154;
        QTest::newRow("as many as a crystal holds") << false << 6553;
        QTest::newRow("one more than a crystal holds") << false << 6554;
        QTest::newRow("more with a document's") << true << 6550;
    }
    void aLargePasteGrowsTheTableOrIsRefusedWhole() {
        QFETCH(bool, garnet);
        QFETCH(int, faces);
        if (garnet) {
            win->open("SampleSetA/Garnet.hbr");
            win->press(1, 0);  // ticks the first face
        }
        int filled = 0;
        while (!win->cell(filled + 1, 2).empty()) ++filled;
        QCOMPARE(filled > 0, garnet);
        std::vector<std::string> before;
        for (int r = 1; r <= filled + 1; ++r) before.push_back(win->cell(r, 0) + win->cell(r, 2));
        std::string text = "HBRCOPY\r\n";
        int n = 0;
        for (int h = 0; n < faces; ++h)
            for (int k = -12; k <= 12 && n < faces; ++k)
                for (int l = -12; l <= 12 && n < faces; ++l, ++n)
                    text += " " + std::to_string(h + 20) + " " + std::to_string(k) + " " +
                            std::to_string(l) + " 3 10 20 30\r\n";
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
        win->prompts();
        win->choose("mnu2(16)");
        const bool fits = filled + faces <= mBFDHQV4::kMaxFaces;
        if (fits) {
            QCOMPARE(win->status(), std::string("Faces pasted from clipboard"));
            QCOMPARE(win->prompts(), std::vector<std::string>());
            QVERIFY(win->grid()->rowCount() > filled + faces);
            const int last = filled + faces;
            QCOMPARE(win->cell(last, 2) + " " + win->cell(last, 5) + " " + win->cell(last + 1, 2),
                     std::to_string(20 + (faces - 1) / 625) + " 3 ");
            QCOMPARE(win->grid()->backColor(last, 1), 10 | (20 << 8) | (30 << 16));
            QCOMPARE(win->cell(last, 0), std::to_string(last));
        } else {
            QCOMPARE(win->status(), std::string("Nothing pasted"));
            QCOMPARE(win->prompts(), std::vector<std::string>{
                                         "Paste: " + std::to_string(faces) +
                                         " faces on the clipboard and " + std::to_string(filled) +
                                         " in the table are more than the 6553 faces a "
                                         "crystal holds.\nNothing was pasted."});
            QCOMPARE(win->cell(filled + 1, 2), std::string());
        }
        for (int r = 1; r <= filled; ++r)
            QCOMPARE(win->cell(r, 0) + win->cell(r, 2), before[static_cast<size_t>(r - 1)]);
        if (garnet) QCOMPARE(win->cell(1, 0), std::string("[x]"));
    }

    // ---- twins ---------------------------------------------------------------------------------

    // Esc or the close button on "Reapply Twinning Operators ?" (the desktop's own box) keep the
    // twin as Yes does; only No drops it.
    void reapplyQuestionLeftUnansweredKeepsTheTwin_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("kept");
        QTest::newRow("Esc") << "Esc" << true;
        QTest::newRow("close button") << "close" << true;
        QTest::newRow("Yes") << "Yes" << true;
        QTest::newRow("No") << "No" << false;
    }
    void reapplyQuestionLeftUnansweredKeepsTheTwin() {
        QFETCH(QString, answer);
        QFETCH(bool, kept);
        win->open("SampleSetA/Garnet.hbr");
        const int single = mBFDHQV4::engine().faceCount;
        win->makeTwin();
        QCOMPARE(int(mBFDHQV4::engine().faceCount), 2 * single);
        platform::qt::installQtServices();
        QString asked;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            driver.stop();
            asked = box->text();
            if (answer == "Esc")
                QTest::keyClick(box, Qt::Key_Escape);
            else if (answer == "close")
                box->close();
            else
                box->button(answer == "Yes" ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        driver.start(20);
        win->choose("mnu2(0)");  // Recalculate
        driver.stop();
        platform::installDialogs(&win->dialogs);
        QCOMPARE(asked, QString("Reapply Twinning Operators ?"));
        QCOMPARE(mBFDHQV4::engine().twinApplied != 0, kept);
        QCOMPARE(int(mBFDHQV4::engine().faceCount), kept ? 2 * single : single);
    }

    // A text crystal file holds no twin: the user is told before anything is written and may
    // cancel; the file then holds the first individual once, and opens as that crystal.
    void textExportOfATwinIsToldFirst_data() {
        QTest::addColumn<bool>("twin");
        QTest::addColumn<int>("answer");
        QTest::newRow("twin, OK") << true << int(platform::vbOK);
        QTest::newRow("twin, Cancel") << true << int(platform::vbCancel);
        QTest::newRow("no twin") << false << 0;
    }
    void textExportOfATwinIsToldFirst() {
        QFETCH(bool, twin);
        QFETCH(int, answer);
        win->open("SampleSetA/Garnet.hbr");
        const int single = mBFDHQV4::engine().faceCount;
        if (twin) win->makeTwin();
        const std::string path = win->home.path().toStdString() + "/garnet twin.qvr";
        win->prompts();
        win->dialogs.msgAnswers = {answer};
        win->dialogs.fileAnswers = {path};
        win->choose("mnuE3D(3)");  // Quarvel text file
        const auto told = win->prompts();
        if (!twin) {
            QVERIFY(told.empty());
        } else {
            QCOMPARE(told.size(), size_t(1));
            QVERIFY2(told[0].starts_with("A text crystal file holds no twin"), told[0].c_str());
            QCOMPARE(win->dialogs.shown.back().style,
                     platform::vbOKCancel | platform::vbExclamation);
        }
        if (twin && answer == platform::vbCancel) {
            QVERIFY(win->dialogs.fileDialogs.empty());
            QVERIFY(!std::filesystem::exists(path));
            return;
        }
        win->w->OpenFile0(path, 0);
        const auto& e = mBFDHQV4::engine();
        QCOMPARE(int(e.faceCount), single);
        QCOMPARE(int(e.twinApplied), 0);
        std::set<std::string> rows;
        for (int r = 1; r <= single; ++r)
            rows.insert(win->cell(r, 2) + " " + win->cell(r, 3) + " " + win->cell(r, 4) + " " +
                        win->cell(r, 5));
        QCOMPARE(int(rows.size()), single);
        QCOMPARE(win->cell(single + 1, 2), std::string());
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
