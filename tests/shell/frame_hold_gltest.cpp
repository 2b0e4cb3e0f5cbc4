// A recalculation holds back only what must not show half a state: the 3D view renders the new
// crystal once, when it is built, and the face table paints its tints once, when they are all
// set. The rest of the main window is not repainted for it.
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolBar>
#include <functional>
#include <map>

#include "gl_test_main.h"
#include "views/qt/gl_canvas.h"
#include "views/qt/scene_globals.h"
#include "window_fixture.h"

using windowtest::Window;

namespace {

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
  public:
    void watch(QWidget* w) {
        w->installEventFilter(this);
        paints_[w] = 0;
    }
    int operator[](QWidget* w) const { return paints_.at(w); }
    void reset() {
        for (auto& p : paints_) p.second = 0;
    }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints_[static_cast<QWidget*>(o)];
        return false;
    }

  private:
    std::map<QWidget*, int> paints_;
};

}  // namespace

class FrameHoldTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Window> win;

    // Every (hkl) with indices up to 3, the six of {100} close and the rest far out: most are
    // absent at first, so the automatic adjustment builds the solid many times.
    void typeManyFaces() {
        auto* g = win->grid();
        g->setRowCount(400);
        int r = 1;
        for (int h = -3; h <= 3; ++h)
            for (int k = -3; k <= 3; ++k)
                for (int l = -3; l <= 3; ++l) {
                    if (h == 0 && k == 0 && l == 0) continue;
                    const bool near = std::abs(h) + std::abs(k) + std::abs(l) == 1;
                    g->setTextMatrix(r, 2, std::to_string(h));
                    g->setTextMatrix(r, 3, std::to_string(k));
                    g->setTextMatrix(r, 4, std::to_string(l));
                    g->setTextMatrix(r, 5, near ? "1" : "1.6");
                    ++r;
                }
    }
    bool frameShownAfter(const std::function<void()>& step) {
        QSignalSpy shown(views::glCanvas, &QOpenGLWidget::frameSwapped);
        step();
        const bool ok = QTest::qWaitFor([&] { return shown.count() > 0; }, 5000);
        QTest::qWait(50);  // whatever else the window still had to paint
        return ok;
    }

  private slots:
    void init() { win = std::make_unique<Window>(); }
    void cleanup() { win.reset(); }

    void onlyTheViewAndTheTableWait_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("Recalculate") << "mnu2(0)";
        QTest::newRow("Auto-Adjust Distances") << "mnu2(10)";
    }
    void onlyTheViewAndTheTableWait() {
        QFETCH(QString, command);
        typeManyFaces();
        QVERIFY(frameShownAfter([this] { win->choose("mnu2(0)"); }));
        // Back to the table as typed, so the command has tints to set.
        typeManyFaces();

        PaintCounter paints;
        QWidget* table = win->grid()->viewport();
        QWidget* others[] = {win->w->menuBar(), win->w->toolbar(), win->cellField(0),
                             win->w->sideTabStrip()->tabBar()};
        paints.watch(table);
        for (QWidget* w : others) paints.watch(w);
        const long rendered = views::glCanvas->framesRendered();
        QVERIFY(frameShownAfter([&] {
            win->choose(command.toStdString());
            // While it ran (looking for Esc, so letting the window paint) neither the view
            // nor the table's cells were drawn.
            QCOMPARE(paints[table], 0);
            QCOMPARE(views::glCanvas->framesRendered(), rendered + 1);
        }));
        QVERIFY(win->presentFaces() >= 6);
        QVERIFY2(paints[table] > 0, "the table did not show its tints");
        for (QWidget* w : others)
            QVERIFY2(paints[w] == 0, qPrintable(QString("%1 painted %2 times")
                                                    .arg(w->metaObject()->className())
                                                    .arg(paints[w])));
    }
};

HABITOR_GL_TEST_MAIN(FrameHoldTest)
#include "frame_hold_gltest.moc"
