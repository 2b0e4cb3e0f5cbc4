// The wheel and what the view shows, through the real main window: a list or number box
// without the focus leaves the wheel to the zoom, a focused one and the face table keep it;
// Open, Reset View and the projection switch show the whole crystal, and so does the Vector
// tab, which the wheel zooms; the BFDH prediction changes nothing before it is taken over;
// and the smaller things of the view and the side pages (the distance slider, labels on the
// block model, the full-screen title, the Browse page, the status line's file name).
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QOpenGLContext>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QWheelEvent>
#include <functional>

#include "engine/links.h"
#include "engine/qt/bfdh_options_dialog.h"
#include "gl_test_main.h"
#include "keyboard_focus.h"
#include "tests/views/frame_pixels.h"
#include "views/qt/full_screen_window.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "views/qt/vector_view.h"
#include "views/view_state.h"
#include "window_fixture.h"

using windowtest::Window;

namespace {

// A wheel turn as the system delivers it: handed from the widget under the pointer to its
// parents until one uses it.
void wheel(QWidget* target, int delta, int notches = 1) {
    for (int i = 0; i < notches; ++i) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(target, &e);
    }
}

float zoom() {
    return views::glScene->m_TranslateZ;
}

QRgb background() {
    const int32_t c = views::viewState().sceneColors[1];
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

bool isBackground(QRgb p, QRgb bg) {
    return std::abs(qRed(p) - qRed(bg)) + std::abs(qGreen(p) - qGreen(bg)) +
               std::abs(qBlue(p) - qBlue(bg)) <=
           12;
}

// The crystal shows whole: nothing of it on the picture's border, and it spans a fair part of
// the picture's shorter side (not a speck lost in the middle).
void checkWhole(const QImage& img, const char* what) {
    const QRgb bg = background();
    QRect crystal;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (!isBackground(img.pixel(x, y), bg)) crystal |= QRect(x, y, 1, 1);
    const QString box = QString("%1: crystal %2,%3 %4x%5 in %6x%7")
                            .arg(what)
                            .arg(crystal.x())
                            .arg(crystal.y())
                            .arg(crystal.width())
                            .arg(crystal.height())
                            .arg(img.width())
                            .arg(img.height());
    QVERIFY2(img.rect().adjusted(1, 1, -1, -1).contains(crystal), qPrintable(box));
    QVERIFY2(std::max(crystal.width(), crystal.height()) > std::min(img.width(), img.height()) / 2,
             qPrintable(box));
}

QImage canvasFrame() {
    QApplication::processEvents();
    return views::glCanvas->grabFramebuffer();
}

// Turns the crystal so that its c axis runs up the screen.
void cUp() {
    views::glScene->orientation.Identity();
    views::glScene->Refresh();
}

// Answers the message boxes as the scripted dialogs do, and first lets the test look at the
// program while the box is up.
class WatchedDialogs : public platform::testing::ScriptedDialogs {
  public:
    std::function<void(const std::string& prompt)> onBox;
    int msgBox(const std::string& prompt, int style, const std::string& title) override {
        if (onBox) onBox(prompt);
        return ScriptedDialogs::msgBox(prompt, style, title);
    }
};

}  // namespace

class WheelAndViewTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Window> win;

  private slots:
    void init() {
        win = std::make_unique<Window>();
        win->open("SampleSetA/alaun2.hbr");
        QCOMPARE(win->ed->controls().cmbPG->currentIndex(), 30);
    }
    void cleanup() { win.reset(); }

    // ---- the wheel ----

    // Five notches over a list or number box that has not got the focus change nothing of
    // it: they zoom the view as they do anywhere else.
    void wheelOverAnUnfocusedControlZooms_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("page");
        QTest::newRow("point-group list") << "cmbPG" << 1;
        QTest::newRow("data folder list") << "cmbDIR" << 2;
        QTest::newRow("file filter") << "cmbFILTER" << 2;
        QTest::newRow("side tab strip") << "tab1" << 1;
    }
    void wheelOverAnUnfocusedControlZooms() {
        QFETCH(QString, control);
        QFETCH(int, page);
        win->w->selectSideTab(page);
        QWidget* c = win->w->control(control.toStdString());
        QVERIFY(c);
        if (auto* tabs = qobject_cast<QTabWidget*>(c)) c = tabs->tabBar();
        QVERIFY(testing_focus::focusOn(win->cellField(0)));
        auto value = [c] {
            if (auto* combo = qobject_cast<QComboBox*>(c)) return combo->currentIndex();
            return qobject_cast<QTabBar*>(c)->currentIndex();
        };
        const int before = value();
        const float z = zoom();
        wheel(c, -120, 5);
        QCOMPARE(value(), before);
        QCOMPARE(win->cellField(5)->text(), QString("90"));
        QVERIFY(zoom() != z);
        QCOMPARE(win->ed->controls().cmbPG->currentIndex(), 30);
    }

    // The list the user clicked keeps its wheel: it steps through its entries, the view stays.
    void focusedListKeepsItsWheel() {
        auto* pg = win->ed->controls().cmbPG;
        QVERIFY(testing_focus::focusOn(pg));
        const float z = zoom();
        wheel(pg, -120);
        QCOMPARE(pg->currentIndex(), 31);
        QCOMPARE(zoom(), z);
    }

    // The face table scrolls itself; at its end the turns stop there instead of zooming.
    void faceTableKeepsTheWheelAtItsEnd() {
        auto* table = qobject_cast<QAbstractScrollArea*>(win->grid());
        QVERIFY(table);
        QScrollBar* bar = table->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        const float z = zoom();
        wheel(table->viewport(), -120);
        QVERIFY(bar->value() > 0);
        bar->setValue(bar->maximum());
        wheel(table->viewport(), -120, 3);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(zoom(), z);
    }

    // ---- the whole crystal ----

    // A document opened after the view was zoomed in shows whole, long quartz turned upright
    // as well as the halite cube.
    void openedCrystalShowsWhole_data() {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<bool>("upright");
        QTest::newRow("halite") << "SampleSetA/Halite.hbr" << false;
        QTest::newRow("quartz, c up") << "Quartz.hbr" << true;
        QTest::newRow("needle, a text file") << "needle.qvr" << true;
    }
    void openedCrystalShowsWhole() {
        QFETCH(QString, sample);
        QFETCH(bool, upright);
        std::string path = Window::sample(sample.toStdString());
        if (sample.endsWith(".qvr")) {
            // A square prism eight times as long as wide, capped by pyramids.
            QFile f(win->home.path() + "/" + sample);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Needle\r\n1 1 1 90 90 90 0\r\n12\r\n");
            for (const char* hkl :
                 {"1 0 0 1", "-1 0 0 1", "0 1 0 1", "0 -1 0 1", "1 0 1 3", "-1 0 1 3", "0 1 1 3",
                  "0 -1 1 3", "1 0 -1 3", "-1 0 -1 3", "0 1 -1 3", "0 -1 -1 3"})
                f.write(QByteArray(hkl) + " 200 220 255\r\n");
            f.close();
            path = f.fileName().toStdString();
        }
        if (upright) cUp();
        wheel(win->w->control("glxCtl1"), -120, 4);
        QVERIFY(zoom() > 0);
        win->w->OpenFile0(path, 0);
        QCOMPARE(win->status(2),
                 std::string(sample.endsWith(".qvr") ? "12 Faces" : win->status(2)));
        QCOMPARE(zoom(), 0.0f);
        checkWhole(canvasFrame(), qPrintable(sample));
    }

    // Reset View after zooming brings the whole crystal back.
    void resetViewShowsWhole() {
        win->open("Quartz.hbr");
        wheel(win->w->control("glxCtl1"), -120, 5);
        win->w->toolAction(14)->trigger();
        QCOMPARE(zoom(), 0.0f);
        cUp();
        checkWhole(canvasFrame(), "reset");
    }

    // Either projection shows the whole crystal when it comes up, neither cut off nor lost.
    void projectionSwitchShowsWhole() {
        win->open("Quartz.hbr");
        cUp();
        wheel(win->w->control("glxCtl1"), -120, 5);
        win->w->toolAction(16)->trigger();
        QVERIFY(!views::viewState().orthoProjection);
        checkWhole(canvasFrame(), "perspective");
        wheel(win->w->control("glxCtl1"), -120, 2);
        win->w->toolAction(16)->trigger();
        QVERIFY(views::viewState().orthoProjection);
        checkWhole(canvasFrame(), "orthographic");
    }

    // The Vector tab shows the whole quartz, and the wheel over it zooms what it shows.
    void vectorTabShowsWholeAndZooms() {
        win->open("Quartz.hbr");
        cUp();
        win->w->selectDisplayTab(4);
        auto* pb1 = qobject_cast<views::VectorPicture*>(win->w->control("pb1"));
        QVERIFY(pb1 && pb1->isVisible());
        QApplication::processEvents();
        QImage shown = pb1->image();
        QPainter(&shown).fillRect(0, 0, 80, 25, QColor(background()));  // the frame-rate text
        checkWhole(shown, "vector view");
        const QRgb bg = background();
        auto crystal = [bg](QRgb p) { return !isBackground(p, bg); };
        const int before = viewtest::countPixels(pb1->image(), crystal);
        wheel(pb1, -120, 2);
        const int after = viewtest::countPixels(pb1->image(), crystal);
        QVERIFY2(after > before * 5 / 4, qPrintable(QString("%1 -> %2").arg(before).arg(after)));
    }

    // ---- the BFDH prediction ----

    // While "This will replace current hkl list" waits for its answer nothing has changed:
    // not the view, not the status line. Cancel keeps it so; OK shows the prediction whole.
    void predictionChangesNothingBeforeItIsTakenOver() {
        QImage before = canvasFrame();
        const std::string faces = win->status(2), cell = win->status(3);
        const int16_t count = mBFDHQV4::engine().faceCount;
        WatchedDialogs d;
        int asked = 0;
        d.onBox = [&](const std::string& prompt) {
            if (prompt.rfind("This will replace", 0) != 0) return;
            ++asked;
            QCOMPARE(viewtest::changedPixels(before, canvasFrame()), 0);
            QCOMPARE(win->status(2), faces);
            QCOMPARE(win->status(3), cell);
            QCOMPARE(mBFDHQV4::engine().faceCount, count);
        };
        platform::installDialogs(&d);
        win->w->findChild<QLineEdit*>("tfUC(0)")->setText("10");  // another cell for the prediction
        win->whenShown<dlgBFDH>([](dlgBFDH* b) { b->OKButton->click(); });
        d.msgAnswers = {platform::vbCancel};
        win->choose("mnu2(8)");
        QCOMPARE(asked, 1);
        QCOMPARE(mBFDHQV4::engine().faceCount, count);
        QCOMPARE(win->presentFaces(), 26);
        QCOMPARE(win->status(2), faces);
        QCOMPARE(viewtest::changedPixels(before, canvasFrame()), 0);

        wheel(win->w->control("glxCtl1"), -120, 4);
        before = canvasFrame();
        win->whenShown<dlgBFDH>([](dlgBFDH* b) { b->OKButton->click(); });
        d.msgAnswers = {platform::vbOK};
        win->choose("mnu2(8)");
        QCOMPARE(asked, 2);
        QVERIFY(win->status(3) != cell);
        QCOMPARE(zoom(), 0.0f);
        checkWhole(canvasFrame(), "prediction");
        platform::installDialogs(&win->dialogs);
    }

    // ---- smaller things ----

    // One click on "Distance Slider" shows the slider, the first time and after Hide Slider, and
    // it stays open across the pages and tabs.
    void distanceSliderShowsAtOneClick() {
        QWidget* frDS = win->ed->controls().frDS;
        QVERIFY(!frDS->isVisible());
        win->choose("mnu3(9)");
        QVERIFY(frDS->isVisible());
        win->ed->controls().btDS2->click();
        QVERIFY(!frDS->isVisible());
        win->choose("mnu3(9)");
        QVERIFY(frDS->isVisible());
        // Another page or display tab hides it for a while; coming back brings it back, until
        // Hide Slider closes it for good.
        win->w->selectSideTab(3);
        QVERIFY(!frDS->isVisible());
        win->w->selectSideTab(1);
        QVERIFY(frDS->isVisible());
        win->w->selectDisplayTab(4);
        QVERIFY(!frDS->isVisible());
        win->w->selectDisplayTab(1);
        QVERIFY(frDS->isVisible());
        win->ed->controls().btDS2->click();
        win->w->selectSideTab(3);
        win->w->selectSideTab(1);
        QVERIFY(!frDS->isVisible());
    }

    // Face numbers on the white ground of the block model are black, not yellow.
    void labelsOnTheBlockModelAreBlack() {
        win->open("SampleSetA/Halite.hbr");
        win->w->toolAction(21)->trigger();  // face numbers
        QVERIFY(views::viewState().optionSwitch[views::swFaceNumbers] != 0);
        auto yellow = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 90; };
        QVERIFY(viewtest::countPixels(canvasFrame(), yellow) > 0);  // on the usual ground
        win->w->selectSideTab(3);
        auto* tree = win->w->findChild<QTreeWidget*>("Tree1");
        tree->topLevelItem(10)->setCheckState(0, Qt::Checked);  // "Hauy Block-Model"
        QVERIFY(views::viewState().optionSwitch[views::swHauy] != 0);
        QCOMPARE(viewtest::countPixels(canvasFrame(), yellow), 0);
    }

    // The full-screen view carries the program's title, not a form's design name.
    void fullScreenCarriesTheProgramsTitle() {
        QString title;
        win->whenShown<views::frmFULLSCREEN>([&](views::frmFULLSCREEN* f) {
            title = f->windowTitle();
            f->close();
        });
        QVERIFY(testing_focus::focusOn(win->w->control("glxCtl1")));
        QTest::keyClick(win->w->control("glxCtl1"), Qt::Key_F11);
        QCOMPARE(title, win->w->windowTitle());
        QVERIFY(title.startsWith("Habitor"));
    }

    // The full-screen view and the window's view share their display lists (one share group
    // from the start): each draws the crystal, and a full-screen view that goes takes nothing
    // the window's view or the next full-screen view draws from.
    void fullScreenDrawsTheCrystal() {
        auto crystalPixels = [](views::glxCtl* canvas) {
            const QImage frame = canvas->grabFramebuffer();
            const QRgb ground = frame.pixel(1, 1);
            return viewtest::countPixels(frame, [&](QRgb p) { return p != ground; });
        };
        views::glxCtl* main = views::glCanvas;
        QVERIFY(main && main->context());
        for (int opening = 1; opening <= 2; ++opening) {
            int crystal = -1;
            bool sharing = false;
            win->whenShown<views::frmFULLSCREEN>([&](views::frmFULLSCREEN* f) {
                auto* canvas = f->findChild<views::glxCtl*>("glxCtlFull");
                QVERIFY(canvas);
                QTRY_VERIFY(canvas->isValid());
                sharing = QOpenGLContext::areSharing(canvas->context(), main->context());
                crystal = crystalPixels(canvas);
                f->close();
            });
            QVERIFY(testing_focus::focusOn(win->w->control("glxCtl1")));
            QTest::keyClick(win->w->control("glxCtl1"), Qt::Key_F11);
            QVERIFY(sharing);
            QVERIFY2(crystal > 2000,
                     qPrintable(QString("opening %1: %2").arg(opening).arg(crystal)));
            QCOMPARE(views::glCanvas.data(), main);
            const int back = crystalPixels(main);
            QVERIFY2(back > 2000,
                     qPrintable(QString("after opening %1: %2").arg(opening).arg(back)));
        }
    }

    // The auto-load box on the Browse page shows its caption.
    void autoLoadBoxShowsItsCaption() {
        win->w->selectSideTab(2);
        auto* cb = qobject_cast<QCheckBox*>(win->w->control("cbOPEN"));
        QWidget* open = win->w->control("btOPEN");
        QVERIFY(cb && open);
        QCOMPARE(cb->text(), QString("Auto-load File"));
        QVERIFY(cb->isVisible());
        QVERIFY(!cb->geometry().intersects(open->geometry()));
        QVERIFY(cb->width() >= cb->sizeHint().width());
        QVERIFY(cb->geometry().bottom() < cb->parentWidget()->height());
    }

    // A double click on a file opens it as the Open button does; a single click does not.
    void doubleClickOnAFileOpensIt() {
        win->w->selectSideTab(2);
        auto* list = qobject_cast<QTreeWidget*>(win->w->control("FileList1"));
        const auto found = list->findItems("Halite.hbr", Qt::MatchExactly, 1);
        QCOMPARE(found.size(), 1);
        const QRect r = list->visualItemRect(found.front());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QVERIFY(links::documentState().currentFile.find("alaun2") != std::string::npos);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QVERIFY(links::documentState().currentFile.find("Halite.hbr") != std::string::npos);
        QCOMPARE(win->status(2), std::string("14 Faces"));
    }

    // The narrow page shows every file's name and date whole and nothing past its edge: the
    // date gives up its time for it, which its tip still shows.
    void browsePageShowsNamesAndDatesWhole() {
        win->open("SampleSetC/Orthoclase.hbr");
        win->w->selectSideTab(2);
        auto* list = qobject_cast<QTreeWidget*>(win->w->control("FileList1"));
        QVERIFY(list && list->isVisible());
        QCOMPARE(list->topLevelItemCount(), 5);
        QApplication::processEvents();
        const QHeaderView* h = list->header();
        QVERIFY2(h->length() <= list->viewport()->width(),
                 qPrintable(QString("the columns end at %1 of %2")
                                .arg(h->length())
                                .arg(list->viewport()->width())));
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            const QTreeWidgetItem* row = list->topLevelItem(r);
            for (int c : {1, 2}) {
                const int text = list->fontMetrics().horizontalAdvance(row->text(c));
                QVERIFY2(h->sectionSize(c) > text, qPrintable(row->text(c)));
            }
            QVERIFY2(row->toolTip(2).size() >= row->text(2).size(), qPrintable(row->toolTip(2)));
        }
    }

    // A file name shows whole on the status line, underscores (below the line) included.
    void statusLineShowsTheWholeFileName() {
        const QString copy = win->home.path() + "/avo_NaCl-Halite.hbr";
        QVERIFY(QFile::copy(QString::fromStdString(Window::sample("SampleSetA/Halite.hbr")), copy));
        win->w->OpenFile0(copy.toStdString(), 0);
        QCOMPARE(win->status(), std::string("avo_NaCl-Halite.hbr"));
        auto* panel = win->w->findChild<QLabel*>("stb.panel1");
        QVERIFY(panel);
        QApplication::processEvents();
        const QFontMetrics fm(panel->font());
        QVERIFY2(
            panel->contentsRect().height() >= fm.height(),
            qPrintable(QString("%1 < %2").arg(panel->contentsRect().height()).arg(fm.height())));
    }
};

HABITOR_GL_TEST_MAIN(WheelAndViewTest)
#include "wheel_and_view_gltest.moc"
