// A crystal is drawn alike whatever the size of its numbers, also beyond what the face table
// takes: with its axes, normals, cell frame, labels and edge cylinders, lit and fogged, in
// either projection, from a billionth to a billion times the same distances.
#include <QDir>
#include <QImage>
#include <QWidget>
#include <QtTest>

#include "engine/model.h"
#include "platform/frame.h"
#include "tests/views/crystal_fixture.h"
#include "tests/views/frame_pixels.h"
#include "views/qt/canvas_handlers.h"
#include "views/qt/gl_canvas.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "views/view_state.h"

using namespace views;

namespace {
constexpr int kW = 400, kH = 300;
}  // namespace

// Each data row draws the same crystal twice in one scene and compares the two pictures pixel by
// pixel. Qt Test runs init and cleanup around every row, so the switches, fog and cylinder width a
// row sets don't reach the next.
class SceneScaleTest : public QObject {
    Q_OBJECT
    QWidget* win = nullptr;
    glxCtl* canvas = nullptr;
    CXXX* scene = nullptr;

    // Quartz with every distance times scale, built, fitted, turned and zoomed a step.
    QImage quartzAt(double scale) {
        // The test calls this twice on one scene, so the view must be brought back to the same
        // start before the zoom step; otherwise the steps of both calls would add up and the
        // pictures would differ for that reason alone.
        viewtest::makeQuartz(scale);
        scene->setBFDHData();
        scene->zoomReset();
        scene->clinoGraphic();
        scene->zoomInOut(-1);
        scene->Refresh();
        return viewtest::readBack(canvas);
    }

  private slots:
    void init() {
        resetViewState();
        applyStartDefaults();
        platform::installMainFrame(nullptr);
        delete glScene;
        // scene and glScene name one object, so cleanup deletes it once and clears both.
        glScene = scene = new CXXX;
        win = viewtest::canvasWindow(kW, kH, canvas);
        canvas->start();
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win));
        QTRY_VERIFY(canvas->isValid());
    }
    void cleanup() {
        delete win;
        win = nullptr;
        delete glScene;
        glScene = scene = nullptr;
    }

    void theSamePictureAtEveryScale_data() {
        QTest::addColumn<QString>("view");
        QTest::addColumn<double>("scale");
        for (const char* view : {"orthographic", "perspective with fog", "everything shown"})
            for (double scale : {1e-9, 1e6, 1e9})
                QTest::newRow(qPrintable(QString("%1 at %2").arg(view).arg(scale)))
                    << QString(view) << scale;
    }
    void theSamePictureAtEveryScale() {
        QFETCH(QString, view);
        QFETCH(double, scale);
        auto& vs = viewState();
        // The view "orthographic" matches neither branch and runs on the start defaults.
        if (view == "perspective with fog") {
            vs.orthoProjection = false;
            scene->fogOn = -1;
        } else if (view == "everything shown") {
            for (Switch s : {swAxes, swUnitCell, swNormals, swHKLLabels}) vs.optionSwitch[s] = 1;
            vs.cylinderWidth = 0.03f;
        }
        const QImage asIs = quartzAt(1);
        const QImage scaled = quartzAt(scale);
        const QString name = QString("habitor_scene_scale_%1_%2").arg(view).arg(scale);
        asIs.save(QDir::temp().filePath(name + "_1.png"));
        scaled.save(QDir::temp().filePath(name + ".png"));
        const QRgb bg = asIs.pixel(0, 0);
        const int drawn = viewtest::countPixels(asIs, [bg](QRgb p) { return p != bg; });
        // More than 6000 of the 120000 pixels must differ from the corner pixel, since two blank
        // pictures would agree perfectly.
        QVERIFY(drawn > kW * kH / 20);
        const int differ = viewtest::changedPixels(asIs, scaled);
        // The limit follows the drawn pixels, not the canvas: with 6001 drawn, at most 59 may
        // differ.
        QVERIFY2(differ < drawn / 100,
                 qPrintable(QString("%1 of %2 drawn pixels differ").arg(differ).arg(drawn)));
    }
};

QTEST_MAIN(SceneScaleTest)
#include "scene_scale_gltest.moc"
