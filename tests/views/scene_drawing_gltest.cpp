// What a frame shows where the drawing order and placement matter: face labels and axis
// letters where the crystal is drawn, translucent faces the same whatever the order of the
// face table or the orientation, from the first frame of a canvas on.
#include <GL/gl.h>

#include <QImage>
#include <QMatrix4x4>
#include <QWidget>
#include <QtTest>
#include <algorithm>
#include <cmath>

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
using viewtest::changedPixels;
using viewtest::readBack;

namespace {

constexpr int kW = 400, kH = 300;

// Pixels of exactly this colour in the rectangle (clipped to the picture).
int pixelsOf(const QImage& img, QRgb c, QRect r) {
    r = r.intersected(img.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF)) ++n;
    return n;
}

bool isBackground(QRgb p) {
    return std::abs(qRed(p) - 0) + std::abs(qGreen(p) - 155) + std::abs(qBlue(p) - 155) < 8;
}

// A crystal of the given faces with their order in the face table reversed.
void reverseFaceTable() {
    auto& e = mBFDHQV4::engine();
    std::reverse(e.faceList.begin(), e.faceList.begin() + e.faceCount);
}

}  // namespace

class SceneDrawingTest : public QObject {
    Q_OBJECT
    QWidget* win = nullptr;
    glxCtl* canvas = nullptr;
    CXXX* scene = nullptr;

    QImage frame() {
        scene->Refresh();
        return readBack(canvas);
    }
    void makeWindow() {
        win = viewtest::canvasWindow(kW, kH, canvas);
        canvas->start();
    }
    void showWindow() {
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win));
        QTRY_VERIFY(canvas->isValid());
    }
    void build(float zoom) {
        scene->setBFDHData();
        scene->m_TranslateZ = zoom;
        scene->zoomOrtho();
    }
    // Where a point of the lists' coordinates lands in the picture of the last frame.
    QPointF project(const V3& p) {
        canvas->makeCurrent();
        GLfloat mv[16], pr[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, mv);  // the frame's turn, without the orientation
        glGetFloatv(GL_PROJECTION_MATRIX, pr);
        const QMatrix4x4 m = QMatrix4x4(pr).transposed() * QMatrix4x4(mv).transposed() *
                             QMatrix4x4(scene->orientation.data().data()).transposed();
        const QVector3D n = m.map(QVector3D(p[0], p[1], p[2]));
        return {(n.x() + 1) / 2 * kW, (1 - n.y()) / 2 * kH};
    }

  private slots:
    void init() {
        resetViewState();
        applyStartDefaults();
        platform::installMainFrame(nullptr);
        delete glScene;
        glScene = scene = new CXXX;
        makeWindow();
        showWindow();
    }

    void cleanup() {
        delete win;
        win = nullptr;
        delete glScene;
        glScene = scene = nullptr;
    }

    // Each label of a face turned to the viewer stands just outside the face's centre, in
    // the scale the crystal is drawn in, and shows over opaque and translucent faces alike.
    void faceLabelsStandOnTheirFaces_data() {
        QTest::addColumn<bool>("translucent");
        QTest::newRow("opaque faces") << false;
        QTest::newRow("translucent faces") << true;
    }
    void faceLabelsStandOnTheirFaces() {
        QFETCH(bool, translucent);
        viewtest::makeQuartz();
        auto& vs = viewState();
        vs.optionSwitch[swTransparent] = translucent ? 1 : 0;
        vs.optionSwitch[swHKLLabels] = 1;
        vs.optionSwitch[swEdgeCylinders] = 0;
        const QRgb yellow = qRgb(255, 255, 0);
        build(-2);
        scene->clinoGraphic();
        const QImage img = frame();
        img.save(QDir::temp().filePath(QString("habitor_quartz_labels_%1.png").arg(translucent)));
        const auto& e = mBFDHQV4::engine();
        const auto& m = scene->orientation.data();
        int checked = 0;
        for (int i = 0; i < e.faceCount; ++i) {
            const auto& f = e.faceList[i];
            const double depth = -(m[1] * f.normal[0] + m[5] * f.normal[1] + m[9] * f.normal[2]);
            if (!f.present || depth < 0.2) continue;  // faces seen well from the front
            const float u = scene->lists.unit;        // the lists hold the solid in this unit
            const QPointF at = project({f.centre[0] / u, f.centre[1] / u, f.centre[2] / u});
            const QRect around(int(at.x()) - 4, int(at.y()) - 14, 44, 20);
            QVERIFY2(
                pixelsOf(img, yellow, around) >= 8,
                qPrintable(QString("label of face %1 at %2, %3").arg(i).arg(at.x()).arg(at.y())));
            ++checked;
        }
        QVERIFY(checked >= 4);
    }

    void axisLettersSitAtTheTipsOfTheAxes() {
        viewtest::makeQuartz();
        auto& vs = viewState();
        vs.optionSwitch[swAxes] = 1;
        vs.optionSwitch[swHideFaces] = 1;
        vs.optionSwitch[swEdgeCylinders] = 0;
        build(-4);
        scene->clinoGraphic();
        const QImage img = frame();
        const QRgb colour[3] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
        for (int a = 0; a < 3; ++a) {
            const QPointF tip = project(vs.axisEnds[a]);
            const QRect around(int(tip.x()) - 3, int(tip.y()) - 14, 16, 18);
            QVERIFY2(pixelsOf(img, colour[a], around) >= 6,
                     qPrintable(QString("letter %1 at %2, %3").arg(a).arg(tip.x()).arg(tip.y())));
        }
    }

    // With culling off the faces turned away show through the translucent front; the picture
    // is that of the solid, not of the order its faces are listed in.
    void translucentFacesDoNotDependOnTheFaceOrder() {
        viewtest::makeQuartz();
        auto& vs = viewState();
        vs.optionSwitch[swEdgeCylinders] = 0;
        vs.optionSwitch[swCulling] = 1;
        build(-2);
        scene->clinoGraphic();
        const QImage frontOnly = frame();
        vs.optionSwitch[swCulling] = 0;
        const QImage both = frame();
        QVERIFY2(changedPixels(frontOnly, both, 12) > 2000,
                 QByteArray::number(changedPixels(frontOnly, both, 12)));

        reverseFaceTable();
        scene->setBFDHData();
        QCOMPARE(changedPixels(both, frame(), 6), 0);
    }

    // Turned by a third of a turn about c the quartz shows the same faces in the same places.
    void translucentQuartzLooksAlikeInSymmetricOrientations_data() {
        QTest::addColumn<int>("culling");
        QTest::newRow("culling on") << 1;
        QTest::newRow("culling off") << 0;
    }
    void translucentQuartzLooksAlikeInSymmetricOrientations() {
        QFETCH(int, culling);
        viewtest::makeQuartz();
        auto& vs = viewState();
        vs.optionSwitch[swEdgeCylinders] = 0;
        vs.optionSwitch[swCulling] = culling;
        build(-2);
        scene->clinoGraphic();
        const QImage a = frame();
        scene->orientation.ActiveAxis(2);
        scene->orientation.KeyDown(24);  // 120 degrees about the crystal's own c axis
        const QImage b = frame();
        QCOMPARE(changedPixels(a, b, 6), 0);
    }

    // The first frame that draws the faces in a canvas already blends them: nothing of an
    // earlier frame decides it.
    void firstFacesOfANewCanvasAreTranslucent() {
        delete win;
        makeWindow();
        viewtest::makeCube();
        viewState().optionSwitch[swHideFaces] = 1;
        showWindow();
        build(-1);
        viewState().optionSwitch[swHideFaces] = 0;
        const QRgb first = frame().pixel(kW / 2, kH / 2);
        QVERIFY(!isBackground(first));
        const QRgb later = frame().pixel(kW / 2, kH / 2);
        QCOMPARE(first & 0xFFFFFF, later & 0xFFFFFF);
    }
};

QTEST_MAIN(SceneDrawingTest)
#include "scene_drawing_gltest.moc"
