// The 3D view on a real canvas (Mesa under Xvfb): what the frame shows for each switch, the
// background, fog, transparency and stereo modes, turning and zooming by mouse, keys, wheel
// and animation, the snapshot file, and a golden picture of a quartz-like crystal.
#include <GL/gl.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMatrix4x4>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <cmath>

#include "engine/model.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/frame.h"
#include "tests/views/crystal_fixture.h"
#include "tests/views/frame_pixels.h"
#include "views/qt/canvas_handlers.h"
#include "views/qt/frame_hold.h"
#include "views/qt/full_screen_window.h"
#include "views/qt/gl_canvas.h"
#include "views/qt/main_view.h"
#include "views/qt/scene.h"
#include "views/qt/scene_commands.h"
#include "views/qt/scene_globals.h"
#include "views/qt/snapshot.h"
#include "views/view_state.h"

using namespace views;
using viewtest::changedPixels;
using viewtest::countPixels;
using viewtest::readBack;

namespace {

// The tests lean on this size: the pan check divides by a literal 400, and the centres of a stereo
// pair's halves are taken at kW / 4 and 3 * kW / 4. Height is the shorter side, so it limits how
// large a crystal fits.
constexpr int kW = 400, kH = 300;

QRgb at(const QImage& img, int x, int y) {
    return img.pixel(x, y);
}

// The limit is inclusive and applies to each channel alone; alpha is ignored. near(p, 0, 155, 155,
// 6) accepts red 0 to 6 and green and blue 149 to 161.
bool near(QRgb p, int r, int g, int b, int tol = 3) {
    return std::abs(qRed(p) - r) <= tol && std::abs(qGreen(p) - g) <= tol &&
           std::abs(qBlue(p) - b) <= tol;
}

// Angle (degrees) of a turn about z from the orientation's first column.
double zTurn(const CMatrix& m) {
    // The matrix is stored by columns, so a turn by a about z puts cos a in [0] and sin a in [1].
    // The result lies between -180 and 180, and it is the whole turn only if the orientation
    // started from Identity() and turned about z alone.
    return std::atan2(m.data()[1], m.data()[0]) * 180 / 3.141592653589793;
}

// sendEvent delivers at once, so the handlers have run when this returns. b is the button that
// caused the event (NoButton for a move), while held is the state after it, which is why a release
// passes NoButton there.
void sendMouse(QWidget* w, QEvent::Type t, Qt::MouseButton b, Qt::MouseButtons held, QPointF p,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(t, p, w->mapToGlobal(p), b, held, mods);
    QApplication::sendEvent(w, &e);
}

}  // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so every
// case starts with a new window, canvas and scene and with the cube as the engine's solid. The
// solid reaches the screen only after build(), which a test calls once its own switches or faces
// are set.
class SceneGLTest : public QObject {
    Q_OBJECT
    QWidget* win = nullptr;
    // A child of win and deleted with it. A test that replaces win must set this member and
    // glCanvas to the new canvas as well, or frame() reads a canvas that is gone.
    glxCtl* canvas = nullptr;
    // The same object as the global glScene, through which it is deleted. It outlives a window
    // replaced in the middle of a test.
    CXXX* scene = nullptr;

    void refresh() { scene->Refresh(); }
    // Redraws before reading. Tests that call readBack() directly want the picture the last action
    // left, which also shows that the action redrew by itself.
    QImage frame() {
        refresh();
        return readBack(canvas);
    }
    // Lists first, then the projection. Changes to the engine's faces need this again, while a
    // changed background colour shows with the next frame.
    void build() {
        scene->setBFDHData();
        scene->zoomOrtho();
    }
    // A lower m_TranslateZ shows a wider box, so the crystal gets smaller and leaves background
    // around it. The value alone is not enough: zoomOrtho() must follow to set the projection from
    // it.
    void zoomOut3() {
        scene->m_TranslateZ = -3;
        scene->zoomOrtho();
    }

  private slots:
    // View state, shell state, canvas and scene are globals, so they are set anew here; otherwise
    // a switch or a held Shift key from one test would carry over into the next.
    void init() {
        resetViewState();
        applyStartDefaults();
        platform::installMainFrame(nullptr);
        platform::shellState() = platform::ShellState{};
        win = new QWidget;
        win->resize(kW, kH);
        canvas = new glxCtl(win);
        canvas->setGeometry(0, 0, kW, kH);
        new CanvasHandlers(canvas, CanvasHandlerOptions{}, win);
        glCanvas = canvas;
        delete glScene;
        glScene = scene = new CXXX;
        canvas->start();
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win));
        // The canvas becomes valid only when Qt has created its GL context, which happens after
        // the window is shown. The macro keeps the event loop running while it waits.
        QTRY_VERIFY(canvas->isValid());
        // The zoom and pan figures in the tests are those of the orthographic projection, so it
        // has to be the start state.
        QVERIFY(viewState().orthoProjection);
        viewtest::makeCube();
    }

    void cleanup() {
        // win can already be null when a test closed its own window; deleting null does nothing.
        // The canvas goes with the window, and glCanvas then reads as null by itself.
        delete win;
        win = nullptr;
        delete glScene;
        glScene = scene = nullptr;
    }

    void beforeFirstBuildOnlyTheClearColourShows() {
        const QImage img = frame();
        // This is the canvas's own clear colour. Once the scene is built, the background becomes
        // (0, 155, 155), so the two values tell an unbuilt scene from an empty part of a built
        // one.
        QVERIFY(near(at(img, kW / 2, kH / 2), 0, 128, 128));
        QVERIFY(near(at(img, 5, 5), 0, 128, 128));
    }

    void sceneBuiltBeforeTheCanvasIsShownAppearsWhenItIs() {
        delete win;
        win = new QWidget;
        win->resize(kW, kH);
        canvas = new glxCtl(win);
        canvas->setGeometry(0, 0, kW, kH);
        new CanvasHandlers(canvas, CanvasHandlerOptions{}, win);
        glCanvas = canvas;
        build();  // no context yet
        // The face count is reported by the build itself, so it is there before any GL context
        // exists.
        QCOMPARE(platform::mainFrame().panelText(2), std::string("6 Faces"));
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win));
        QTRY_VERIFY(canvas->isValid());
        const QRgb c = at(frame(), kW / 2, kH / 2);
        // Comparing red with green finds the red face however it is shaded. The background (0,
        // 155, 155) fails by far, since its red is 155 below its green.
        QVERIFY(qRed(c) > qGreen(c) + 40);
    }

    void mainCanvasHidesTheSpeedSliderOnPress() {
        delete win;
        win = new QWidget;
        win->resize(kW, kH);
        auto* slider = new QWidget(win);
        glxCtl* c = createMainCanvas(win, slider);
        QCOMPARE(c->objectName(), QString("glxCtl1"));
        QCOMPARE(glCanvas.data(), c);
        QCOMPARE(glScene, scene);  // one scene for the program
        c->setGeometry(0, 0, kW, kH);
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win));
        QVERIFY(slider->isVisible());
        // Set by hand, without running animate(), to see that a press on the canvas ends an
        // animation as well as hiding the slider.
        scene->bANIMATE = true;
        sendMouse(c, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPointF(10, 10));
        QVERIFY(!slider->isVisible());
        QVERIFY(!scene->bANIMATE);
        QCOMPARE(viewState().faceTransparency, 0.75f);
        // The canvas made by init() was deleted with its window, so the member has to name the
        // live one.
        canvas = c;
    }

    void cubeShowsFacesOverBackgroundAndCountsThem() {
        build();
        const QImage img = frame();
        QVERIFY(near(at(img, 3, 3), 0, 155, 155));
        const QRgb c = at(img, kW / 2, kH / 2);
        QVERIFY2(qRed(c) > qGreen(c) + 40, "the red cube face covers the centre");
        QCOMPARE(platform::mainFrame().panelText(2), std::string("6 Faces"));
        QVERIFY(scene->lists.scenePresent);
        QCOMPARE(scene->lists.lastList, int(kListFaces));

        // The background colour is read for every frame, so no build() is needed after changing
        // it. Greyscale, set next, overrides the chosen colour with white.
        viewState().sceneColors[1] = viewtest::rgb(250, 10, 10);
        QVERIFY(near(at(frame(), 3, 3), 250, 10, 10));
        viewState().optionSwitch[swGreyscale] = 1;
        QVERIFY(near(at(frame(), 3, 3), 255, 255, 255));
    }

    void engineComputedCrystalRendersWithEveryPart() {
        const int present = viewtest::makeEngineCrystal();
        QCOMPARE(mBFDHQV4::engine().solidValid, int16_t(1));
        build();
        scene->clinoGraphic();
        zoomOut3();
        QCOMPARE(platform::mainFrame().panelText(2), conv::str(present) + " Faces");
        const QImage plain = frame();
        QVERIFY(!near(at(plain, kW / 2, kH / 2), 0, 155, 155, 6));
        // All five parts are switched on together, so the check only shows that they add over 500
        // changed pixels in sum; switchesChangeWhatIsDrawn() looks at each switch alone.
        for (int s :
             {int(swAxes), int(swUnitCell), int(swEdgeLines), int(swNormals), int(swHKLLabels)})
            viewState().optionSwitch[s] = 1;
        const QImage all = frame();
        QVERIFY2(changedPixels(plain, all) > 500, QByteArray::number(changedPixels(plain, all)));
        // The picture is left in the temp folder for viewing; no check reads it.
        all.save(QDir::temp().filePath("habitor_engine_crystal.png"));
    }

    void resizedCanvasKeepsTheCubeSquare() {
        build();
        // In the reset view the cube is seen straight on and its outline is a square, so width and
        // height can be compared. On a 600 x 300 canvas a projection that ignored the aspect would
        // draw it twice as wide as high.
        scene->zoomReset();
        zoomOut3();
        win->resize(600, 300);
        canvas->setGeometry(0, 0, 600, 300);
        QTRY_COMPARE(canvas->canvasWidth(), 600);
        const QImage img = frame();
        QCOMPARE(img.width(), 600);
        auto red = [](QRgb p) { return qRed(p) > qGreen(p) + 40; };
        // The start values lie outside the picture, so the first red pixel replaces all four. With
        // no red pixel maxX stays -1, below minX, and the check after the loop fails instead of
        // comparing nonsense.
        int minX = 9999, maxX = -1, minY = 9999, maxY = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (red(img.pixel(x, y))) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        QVERIFY(maxX > minX);
        // Both differences are one less than the number of pixels covered, so that offset cancels.
        // Two pixels are allowed for edges that fall between pixel centres.
        QVERIFY2(std::abs((maxX - minX) - (maxY - minY)) <= 2,
                 QByteArray::number(maxX - minX) + " x " + QByteArray::number(maxY - minY));
    }

    void switchesChangeWhatIsDrawn_data() {
        QTest::addColumn<int>("sw");
        // The smallest number of the 120000 pixels that must change. Labels, numbers and normals
        // cover few pixels (20), lines along the crystal more (100), and whatever recolours or
        // removes whole faces thousands (2000).
        QTest::addColumn<int>("minChanged");
        QTest::newRow("axes") << int(swAxes) << 100;
        QTest::newRow("unit cell") << int(swUnitCell) << 100;
        QTest::newRow("edge lines") << int(swEdgeLines) << 100;
        QTest::newRow("face normals") << int(swNormals) << 20;
        QTest::newRow("hkl labels") << int(swHKLLabels) << 20;
        QTest::newRow("face numbers") << int(swFaceNumbers) << 20;
        QTest::newRow("hide faces") << int(swHideFaces) << 2000;
        QTest::newRow("black and white") << int(swBlackWhite) << 2000;
        QTest::newRow("greyscale") << int(swGreyscale) << 2000;
    }
    void switchesChangeWhatIsDrawn() {
        QFETCH(int, sw);
        QFETCH(int, minChanged);
        // Edge cylinders are on at the start and run along the same edges as the edge lines, so
        // they are switched off to let the change caused by the lines be seen.
        viewState().optionSwitch[swEdgeCylinders] = 0;
        build();
        scene->clinoGraphic();
        zoomOut3();
        const QImage off = frame();
        // Any value other than 0 means on; the tests use both 1 and -1.
        viewState().optionSwitch[sw] = -1;
        const QImage on = frame();
        QVERIFY2(changedPixels(off, on) >= minChanged, QByteArray::number(changedPixels(off, on)));
    }

    void axesAndCellFrameInTheirColours() {
        build();
        scene->clinoGraphic();
        zoomOut3();
        viewState().optionSwitch[swAxes] = 1;
        viewState().optionSwitch[swUnitCell] = 1;
        // Without faces and on a black background, only lines and edge cylinders are left. The
        // cylinders are white and cannot be counted by mistake, since each colour test below
        // demands a value under 60 in at least one channel.
        viewState().optionSwitch[swHideFaces] = 1;
        viewState().sceneColors[1] = 0;
        const QImage img = frame();
        auto magenta = [](QRgb p) { return qRed(p) > 120 && qBlue(p) > 120 && qGreen(p) < 60; };
        auto green = [](QRgb p) { return qGreen(p) > 120 && qRed(p) < 60 && qBlue(p) < 60; };
        auto blue = [](QRgb p) { return qBlue(p) > 120 && qRed(p) < 60 && qGreen(p) < 60; };
        QVERIFY(countPixels(img, magenta) > 100);
        QVERIFY(countPixels(img, green) > 10);
        QVERIFY(countPixels(img, blue) > 10);
    }

    void cylindersAreWhiteAndFollowTheWidth() {
        viewState().optionSwitch[swHideFaces] = 1;
        viewState().sceneColors[1] = 0;
        build();
        scene->clinoGraphic();
        auto bright = [](QRgb p) { return qRed(p) > 100 && qGreen(p) > 100 && qBlue(p) > 100; };
        const int thin = countPixels(frame(), bright);
        QVERIFY(thin > 200);
        viewState().cylinderWidth = 0.05f;
        // The width goes into the cylinders' own data, so that is made anew before the next frame.
        scene->setCylinderData();
        const int thick = countPixels(frame(), bright);
        QVERIFY2(thick > 3 * thin, QByteArray::number(thin) + " " + QByteArray::number(thick));
        viewState().optionSwitch[swEdgeCylinders] = 0;
        // With the cylinders off no bright pixel is left, so the two counts above measured the
        // cylinders and nothing else.
        QCOMPARE(countPixels(frame(), bright), 0);
    }

    void transparencyLetsTheBackgroundThrough() {
        // With culling on, the cube's far faces stay out of the picture, so the centre mixes just
        // the near face with the background.
        viewState().optionSwitch[swCulling] = 1;
        build();
        const QRgb seeThrough = at(frame(), kW / 2, kH / 2);
        viewState().optionSwitch[swTransparent] = 0;
        scene->setFacesData(0);
        const QRgb opaque = at(frame(), kW / 2, kH / 2);
        // Background (0, 155, 155) shows through a translucent face, not through an opaque one.
        QVERIFY(qGreen(seeThrough) > qGreen(opaque) + 20);
    }

    void fogFadesTowardsTheBackground() {
        build();
        scene->clinoGraphic();
        const QImage clear = frame();
        // toggleFog() draws a frame itself, so readBack() alone must already show the fog.
        scene->toggleFog();
        QVERIFY(scene->fogOn != 0);
        const QImage fogged = readBack(canvas);
        // Over the crystal the colours come nearer the background (0, 155, 155).
        auto off = [](QRgb c) {
            // The sum of the three channel distances from the background. A pixel (200, 55, 55)
            // gives 200 + 100 + 100 = 400, and the background itself gives 0.
            return std::abs(qRed(c)) + std::abs(qGreen(c) - 155) + std::abs(qBlue(c) - 155);
        };
        long before = 0, after = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (off(clear.pixel(x, y)) > 12) {
                    before += off(clear.pixel(x, y));
                    after += off(fogged.pixel(x, y));
                }
        // The fog must bring the crystal's pixels at least a fifth nearer: a sum of 1000 has to
        // fall below 800. An empty picture fails too, as 0 is not less than 0.
        QVERIFY2(after < before * 4 / 5, qPrintable(QString("%1 -> %2").arg(before).arg(after)));
        scene->toggleFog();
        QCOMPARE(scene->fogOn, int16_t(0));
        QCOMPARE(changedPixels(readBack(canvas), clear, 6), 0);
    }

    void stereoModesSplitOrTintThePicture() {
        build();
        zoomOut3();
        auto isBack = [](QRgb p) { return near(p, 0, 155, 155, 6); };
        QImage mono = frame();
        QVERIFY(!isBack(at(mono, kW / 2, kH / 2)));
        // The zoomed-out crystal leaves x = 100 free in the single picture. In a stereo pair x =
        // 100 and x = 300 are the centres of the halves and x = 200 is the gap between them, so
        // the same three points tell the layouts apart.
        QVERIFY(isBack(at(mono, kW / 4, kH / 2)));

        scene->toggleStereo(1);  // relaxed-eye pair
        QCOMPARE(scene->bSplitScreen, int16_t(1));
        QImage relaxed = frame();
        QVERIFY(!isBack(at(relaxed, kW / 4, kH / 2)));
        QVERIFY(!isBack(at(relaxed, 3 * kW / 4, kH / 2)));
        QVERIFY(isBack(at(relaxed, kW / 2, kH / 2)));

        scene->toggleStereo(1);  // cross-eye pair: the right half turns the other way
        QImage cross = frame();
        const QImage leftR = relaxed.copy(0, 0, kW / 2, kH), leftC = cross.copy(0, 0, kW / 2, kH);
        const QImage rightR = relaxed.copy(kW / 2, 0, kW / 2, kH),
                     rightC = cross.copy(kW / 2, 0, kW / 2, kH);
        // The left half is the same in both pairs; only the right half's turn changes between
        // relaxed-eye and cross-eye viewing.
        QCOMPARE(changedPixels(leftR, leftC), 0);
        QVERIFY(changedPixels(rightR, rightC) > 20);

        scene->toggleStereo(1);  // colour anaglyph on white
        QCOMPARE(scene->bAnaglyph, int16_t(3));
        QImage colour = frame();
        QVERIFY(near(at(colour, 3, 3), 255, 255, 255));
        const QRgb cc = at(colour, kW / 2, kH / 2);
        QVERIFY(qRed(cc) > qGreen(cc) + 40);

        scene->toggleStereo(1);  // grey anaglyph
        QCOMPARE(scene->bAnaglyph, int16_t(4));
        QCOMPARE(canvas->lights().item(1).diffuse.r, 0.65f);
        const QRgb gc = at(frame(), kW / 2, kH / 2);
        // Grey means the three channels lie close together. The white background would pass that
        // too, so the next check asks for red below 250 to be sure the crystal is there.
        QVERIFY(std::abs(qRed(gc) - qGreen(gc)) < 12 && std::abs(qGreen(gc) - qBlue(gc)) < 12);
        QVERIFY(qRed(gc) < 250);

        scene->toggleStereo(1);  // back to mono
        QCOMPARE(scene->bSplitScreen, int16_t(0));
        QCOMPARE(scene->bAnaglyph, int16_t(0));
        // Going once round the modes must leave nothing behind: lights, background and projection
        // give the first picture again.
        QCOMPARE(changedPixels(mono, frame()), 0);

        // One step back from 0 wraps round to 4, the grey anaglyph, the mode that came just before
        // mono on the way forward.
        scene->toggleStereo(-1);
        QCOMPARE(scene->bSplitScreen, int16_t(4));
    }

    void mouseDragsTurnPanAndZoom() {
        build();
        scene->zoomReset();
        // zTurn() reads the drag's angle directly only if the orientation starts without any turn.
        scene->orientation.Identity();
        const QPointF start(100, 150);
        sendMouse(canvas, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
        QCOMPARE(scene->dragMode, 1);
        sendMouse(canvas, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, start + QPointF(10, 0));
        sendMouse(canvas, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
                  start + QPointF(10, 0));
        // A rotating drag turns one degree for each pixel, so 10 pixels to the right give 10
        // degrees.
        QVERIFY(std::fabs(zTurn(scene->orientation) - 10) < 1e-3);
        QCOMPARE(canvas->pointer(), 0);

        // Right drag in the right half zooms: 10 pixels down on a box of 2 is +0.2.
        const float before = scene->m_TranslateZ;
        sendMouse(canvas, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton,
                  QPointF(300, 100));
        // The drag mode is chosen at the press: 1 turns, 2 zooms, 3 pans. With the right button,
        // the half of the canvas under the pointer decides between zooming and turning, and a held
        // Shift overrides both.
        QCOMPARE(scene->dragMode, 2);
        QCOMPARE(canvas->pointer(), 99);
        sendMouse(canvas, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, QPointF(300, 110));
        QVERIFY(std::fabs(scene->m_TranslateZ - (before + 0.2f)) < 1e-5);
        sendMouse(canvas, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton,
                  QPointF(300, 110));
        QCOMPARE(canvas->pointer(), 0);

        // Shift + left drag pans from the press point.
        platform::shellState().keyShift = -1;
        // The handlers take Shift from the shell state's keyShift, not from the mouse event, which
        // carries no modifiers here.
        sendMouse(canvas, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                  QPointF(50, 50));
        QCOMPARE(scene->dragMode, 3);
        sendMouse(canvas, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPointF(90, 30));
        // Pixels become scene units through the box of 2 over the canvas width of 400: 40 pixels
        // right is 0.2. Screen y grows downwards, so the 20 pixels from 50 up to 30 raise panY by
        // 0.1.
        QVERIFY(std::fabs(scene->panX - 40 * 2.0f / 400) < 1e-5);
        QVERIFY(std::fabs(scene->panY - 20 * 2.0f / 400) < 1e-5);
        // Right drag in the left half with Shift held: the pan mode, but a right drag pans nothing.
        sendMouse(canvas, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton,
                  QPointF(60, 60));
        QCOMPARE(scene->dragMode, 3);
        QCOMPARE(canvas->pointer(), 99);
        const float panBefore = scene->panX;
        sendMouse(canvas, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, QPointF(120, 90));
        QCOMPARE(scene->panX, panBefore);
        sendMouse(canvas, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton,
                  QPointF(120, 90));
        platform::shellState().keyShift = 0;
        const float zoomBefore = scene->m_TranslateZ;
        scene->zoomInOut(0);  // any value not below 0 zooms out
        QVERIFY(std::fabs(scene->m_TranslateZ - (zoomBefore - 0.2f)) < 1e-6f);

        // Hint without a button: the right half of the canvas offers the zoom.
        sendMouse(canvas, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPointF(350, 20));
        QCOMPARE(platform::mainFrame().messageArea(),
                 std::string("Right Mouse Button Drag for <Zoom>     "));
        sendMouse(canvas, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPointF(10, 20));
        QCOMPARE(platform::mainFrame().messageArea(),
                 std::string("Right Mouse Button Drag for <Rotate>     "));
        // While a file dialog is up (tag "!") the main canvas ignores moves.
        CanvasHandlerOptions o;
        o.honourTag = true;
        // host is declared before its child canvas, so the canvas is destroyed first and leaves
        // its parent; the other way round, host would try to delete an object on the stack.
        QWidget host;
        glxCtl other(&host);
        new CanvasHandlers(&other, o, &host);
        other.tag = "!";
        // At this position the main canvas gave the Zoom hint a moment ago, so a message that
        // still says Rotate proves the move was ignored.
        sendMouse(&other, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPointF(350, 20));
        QCOMPARE(platform::mainFrame().messageArea(),
                 std::string("Right Mouse Button Drag for <Rotate>     "));
    }

    // A recomputation's redraws become one frame, rendered when its outermost hold ends; the
    // canvas meanwhile renders nothing, whatever the window around it paints, and the table
    // held with it paints nothing unless a box comes up over the window.
    void frameHoldDrawsOnceWhenItEnds() {
        build();
        auto* table = new QWidget(win);
        table->setGeometry(0, 0, 40, 40);
        table->show();
        int shown = 0;
        // Two counts are kept apart: frameSwapped tells that the window's contents reached the
        // screen, framesRendered() that the canvas drew its scene anew.
        auto counting = connect(canvas, &QOpenGLWidget::frameSwapped, [&] { ++shown; });
        // Waits until the first picture is on the screen, so that no paint still due from showing
        // the window gets into the counts below.
        QTRY_VERIFY(shown > 0);
        const long frames = canvas->framesRendered();
        {
            FrameHold hold(table);
            {
                // The end of this inner hold must not draw, because the outer one still runs. The
                // redraws asked for inside it are kept until then.
                FrameHold inner;
                scene->Refresh();
                scene->zoomOrtho();
            }
            QCOMPARE(canvas->framesRendered(), frames);
            QVERIFY(!table->updatesEnabled());
            win->update();
            QTest::qWait(100);
            // A modal box over the window needs the table behind it painted, so the table's
            // updates come back on while the box is up. They go off again when it closes, because
            // the hold has not ended.
            QDialog box(win);
            box.setWindowModality(Qt::ApplicationModal);
            box.show();
            QTRY_COMPARE(QApplication::activeModalWidget(), &box);
            QTRY_VERIFY(table->updatesEnabled());
            box.close();
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QTRY_VERIFY(!table->updatesEnabled());
            win->update();
            QTest::qWait(100);
            QCOMPARE(canvas->framesRendered(), frames);
        }
        // No event loop runs between the end of the hold and this line, so the one frame was
        // rendered by the hold's destructor itself and not by a later paint event.
        QCOMPARE(canvas->framesRendered(), frames + 1);
        QVERIFY(table->updatesEnabled());
        shown = 0;
        QTRY_VERIFY(shown > 0);
        // The counting function refers to the local variable shown, while the canvas lives on
        // until cleanup(); a later swap would write to a variable that is gone.
        disconnect(counting);
    }

    void refreshWithHiddenCanvasRedrawsTheVectorView() {
        build();
        int vectorRedraws = 0;
        // The hook is global and refers to a local counter, so it is cleared again before the test
        // returns.
        sceneHooks().display2 = [&] { ++vectorRedraws; };
        canvas->hide();
        const long frames = canvas->framesRendered();
        // With the GL canvas hidden, a refresh goes to the vector view's hook once and renders no
        // GL frame.
        scene->Refresh();
        QCOMPARE(vectorRedraws, 1);
        QCOMPARE(canvas->framesRendered(), frames);
        sceneHooks().display2 = nullptr;
        canvas->show();
    }

    void accessorsBackgroundAndFog() {
        QCOMPARE(scene->getNfill(), int16_t(0));
        QCOMPARE(scene->getNO(), int16_t(0));
        QCOMPARE(scene->getFill(25, 9), 0.0f);
        // Each index is just past its range: the box has axes 0 to 2, each range has ends 0 and 1,
        // and atom 120 is accepted below while 121 throws.
        QVERIFY_THROWS_EXCEPTION(HabError, scene->getBox(3));
        QVERIFY_THROWS_EXCEPTION(HabError, scene->getRange(0, 2));
        QVERIFY_THROWS_EXCEPTION(HabError, scene->getAtomRadius(121));
        scene->setAtomColor(120, 77);
        QCOMPARE(scene->getAtomColor(120), 77);
        scene->setBackground();
        QCOMPARE(scene->backColour, (std::array<float, 4>{0, 0, 0, 1}));
        scene->bAnaglyph = 3;
        scene->anaglyphBackground = 0xFFFFFF;
        scene->setBackground();
        // backColour holds red, green, blue and alpha as floats from 0 to 1, so each byte of
        // 0xFFFFFF becomes 1.0.
        QCOMPARE(scene->backColour, (std::array<float, 4>{1, 1, 1, 1}));
        scene->bAnaglyph = 0;
        build();
        const long frames = canvas->framesRendered();
        scene->toggleFog();
        scene->toggleFog();
        QCOMPARE(scene->fogOn, int16_t(0));
        // Each toggle renders one frame, so switching the fog on and off makes two.
        QCOMPARE(canvas->framesRendered(), frames + 2);
    }

    void zoomResetShowsTheCrystalAxesUnturned() {
        build();
        scene->clinoGraphic();
        scene->m_TranslateZ = 0.4f;
        scene->panX = 1;
        scene->zoomReset();
        const auto& m = scene->orientation.data();
        // The reset view is not the identity matrix. Stored by columns, [6] = 1 and [9] = -1 are a
        // turn of +90 degrees about x, which cancels the -90 degree tilt each frame applies, so
        // the crystal's axes appear unturned.
        QCOMPARE(m[6], 1.0f);
        QCOMPARE(m[9], -1.0f);
        QCOMPARE(scene->m_TranslateZ, 0.0f);
        QCOMPARE(scene->panX, 0.0f);
        int nets = 0;
        // While side page 5 is open, whatever turns the crystal must redraw the net too: once for
        // zoomReset() and once for keyRotate().
        sceneHooks().wulffDraw = [&] { ++nets; };
        platform::shellState().sidePage = 5;
        scene->zoomReset();
        scene->keyRotate(1, 1, true);
        QCOMPARE(nets, 2);
        sceneHooks().wulffDraw = nullptr;
    }

    void blackAndWhiteDrawsEdgesOnlyAndHidesBackEdgesWithCulling() {
        build();
        scene->clinoGraphic();
        zoomOut3();
        viewState().optionSwitch[swBlackWhite] = -1;
        viewState().optionSwitch[swCulling] = 0;
        auto dark = [](QRgb p) { return qRed(p) < 120 && qGreen(p) < 120 && qBlue(p) < 120; };
        const QImage all = frame();
        QVERIFY(near(at(all, 3, 3), 255, 255, 255));
        // The centre is either white or lies on an edge that happens to cross it; a face colour
        // there would fail both.
        QVERIFY(near(at(all, kW / 2, kH / 2), 255, 255, 255, 30) || dark(at(all, kW / 2, kH / 2)));
        const int withBack = countPixels(all, dark);
        viewState().optionSwitch[swCulling] = -1;
        const int frontOnly = countPixels(frame(), dark);
        QVERIFY(frontOnly > 100);
        // Back edges are drawn without culling and dropped with it, so the dark pixels must fall
        // by more than 20, while the front edges alone still give over 100.
        QVERIFY2(withBack > frontOnly + 20,
                 QByteArray::number(withBack) + " " + QByteArray::number(frontOnly));
    }

    void projectionToggleReportsAndStillShowsTheCrystal() {
        build();
        toggleProjection();
        QVERIFY(!viewState().orthoProjection);
        QCOMPARE(platform::mainFrame().panelText(1), std::string("Perspective Projection"));
        // The eye stands where the whole cube fills the shorter side, its corners inside.
        const PerspectiveFit fit = perspectiveFit(scene->box, 45, kW, kH);
        QVERIFY(std::fabs(canvas->camera().eye[2] - fit.eyeDistance) < 1e-5);
        const QImage perspective = frame();
        QVERIFY(!near(at(perspective, kW / 2, kH / 2), 0, 155, 155, 6));
        // The canvas is wider than high, so height is where the cube would be cut off first. Pure
        // background in the top and bottom rows means it fits whole.
        for (int x = 0; x < kW; ++x)
            for (int y : {0, kH - 1}) QVERIFY(near(at(perspective, x, y), 0, 155, 155, 6));
        scene->toggleStereo(1);
        showStereoMode();
        QCOMPARE(platform::mainFrame().panelText(1), std::string("Stereo-Pair (Relaxed-Eye)"));
        QVERIFY(!near(at(frame(), kW / 4, kH / 2), 0, 155, 155, 6));
        // Five toggles in all, one above and four here, go once round the stereo modes and end in
        // mono.
        for (int i = 0; i < 4; ++i) scene->toggleStereo(1);
        showStereoMode();
        // In mono the stereo text is just emptied; the projection's name comes back with the next
        // toggleProjection().
        QCOMPARE(platform::mainFrame().panelText(1), std::string(""));
        toggleProjection();
        QVERIFY(viewState().orthoProjection);
        QCOMPARE(platform::mainFrame().panelText(1), std::string("Orthonormal Projection"));
    }

    void zoomDragPastTheBoxKeepsAnUprightPicture() {
        build();
        sendMouse(canvas, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton,
                  QPointF(300, 10));
        // 280 pixels at 0.02 each would be 5.6, more than the box allows. The zoom has to stop
        // below fitHalfWidth(), because a visible half width of zero or less would give an empty
        // or mirrored picture.
        sendMouse(canvas, QEvent::MouseMove, Qt::NoButton, Qt::RightButton,
                  QPointF(300, 290));  // +5.6
        QVERIFY(scene->m_TranslateZ < fitHalfWidth(scene->box));
        const QImage img = readBack(canvas);
        const QRgb c = at(img, kW / 2, kH / 2);
        QVERIFY(qRed(c) > qGreen(c) + 40);  // zoomed deep into the front face, not mirrored away
        // A value below 0 zooms in by 0.2 a step. Thirty steps would add 6, so this tries the same
        // limit through the other way of zooming.
        for (int i = 0; i < 30; ++i) scene->zoomInOut(-1);
        QVERIFY(orthoHalfWidth(scene->box, scene->m_TranslateZ) > 0);
        scene->zoomInOut(1);
        QVERIFY(scene->m_TranslateZ < maxOrthoTranslateZ(scene->box));
    }

    void arrowKeysTurnByTheDocumentedAngles_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<double>("zDegrees");
        // The angle is five times animationStep, which the key sets to 0.5: 5 * 0.5 = 2.5 degrees.
        // Ctrl turns by a quarter circle instead.
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << 2.5;
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << -2.5;
        QTest::newRow("ctrl right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << 90.0;
    }
    void arrowKeysTurnByTheDocumentedAngles() {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(double, zDegrees);
        build();
        scene->orientation.Identity();
        canvas->setFocus();
        QTest::keyClick(canvas, Qt::Key(key), Qt::KeyboardModifiers(mods));
        QCOMPARE(viewState().animationStep, 0.5f);
        const double got = zTurn(scene->orientation);
        QVERIFY2(std::fabs(got - zDegrees) < 1e-3, QByteArray::number(got));
    }

    void shiftUpSpinsAboutTheViewingDirection() {
        build();
        scene->orientation.Identity();
        QTest::keyClick(canvas, Qt::Key_Up, Qt::ShiftModifier);
        // A turn by a about y has cos a in [0] and sin a in [8] when stored by columns, so atan2
        // of the two gives the angle with its sign.
        const auto& m = scene->orientation.data();
        // about y (the viewing direction after the frame's -90 degree tilt) by -2.5 degrees
        QVERIFY(std::fabs(std::atan2(m[8], m[0]) * 180 / 3.141592653589793 - (-2.5)) < 1e-3);
    }

    void keysAndWheelZoom() {
        build();
        QTest::keyClick(canvas, '+');
        QVERIFY(std::fabs(scene->m_TranslateZ - 0.2f) < 1e-6);
        QTest::keyClick(canvas, '-');
        QVERIFY(std::fabs(scene->m_TranslateZ) < 1e-6);
        QCOMPARE(scene->dragMode, 1);
        // A positive wheel value zooms out by 0.2 and a negative one zooms in. The first picture
        // is therefore taken at -0.2 and the second, after two steps in, at +0.2.
        hookAction(win, 1);
        QVERIFY(std::fabs(scene->m_TranslateZ + 0.2f) < 1e-6);
        const QImage small = readBack(canvas);
        hookAction(win, -1);
        hookAction(win, -1);
        const QImage large = readBack(canvas);
        auto faceRed = [](QRgb p) { return qRed(p) > qGreen(p) + 40; };
        QVERIFY(countPixels(large, faceRed) > countPixels(small, faceRed));
        QTest::keyClick(canvas, ' ');
        QCOMPARE(scene->m_TranslateZ, 0.0f);
        // A minimized window must ignore the wheel, so the zoom stays as it is.
        win->showMinimized();
        const float z = scene->m_TranslateZ;
        hookAction(win, 1);
        QCOMPARE(scene->m_TranslateZ, z);
    }

    void rotate90AndClinographic() {
        build();
        scene->orientation.Identity();
        scene->rotate90(0);
        QVERIFY(std::fabs(zTurn(scene->orientation) + 90) < 1e-3);
        scene->zoomReset();
        scene->clinoGraphic();
        // A copy, not a reference: the orientation is reset and turned again before the
        // comparison. Both runs must agree exactly, so clinoGraphic() carries nothing over from
        // one call to the next.
        const auto first = scene->orientation.data();
        scene->zoomReset();
        scene->clinoGraphic();
        QCOMPARE(scene->orientation.data(), first);
    }

    void animationTurnsInWholeStepsUntilStopped() {
        build();
        scene->orientation.Identity();
        viewState().animationStep = 0.2f;  // one degree per step
        const long frames0 = canvas->framesRendered();
        QTimer::singleShot(150, [this] { scene->animate(0); });  // a second call stops it
        // This call returns only once the animation has stopped, while events are still handled
        // inside it. The timer that stops it must therefore be set up beforehand.
        scene->animate(0);
        QVERIFY(!scene->bANIMATE);
        const double turned = -zTurn(scene->orientation);
        QVERIFY(turned >= 1);
        // A stop must not cut a step short: with one degree per step the angle reached is a whole
        // number, up to rounding in the repeated turns.
        QVERIFY2(std::fabs(turned - std::round(turned)) < 0.01, QByteArray::number(turned));
        // Every step is shown, so there are at least as many new frames as degrees turned.
        QVERIFY(canvas->framesRendered() - frames0 >= long(std::round(turned)));
    }

    void animationStepZeroBecomesOneTenth() {
        build();
        // Clearing the flag is enough to end the loop; no second call of animate() is needed.
        QTimer::singleShot(20, [this] { scene->bANIMATE = false; });
        scene->animate(2);
        // A step of 0 would run without ever turning the crystal, so animate() replaces it by 0.1
        // and leaves that value in the view state.
        QCOMPARE(viewState().animationStep, 0.1f);
    }

    void windowClosedDuringAnimationEndsTheLoop() {
        build();
        QTimer::singleShot(50, [this] {
            win->close();
            // The timer fires while animate() is still running for this window, so the deletion is
            // put off. win is set to null so that cleanup() does not delete the window a second
            // time.
            win->deleteLater();
            win = nullptr;
        });
        scene->animate(1);
        QVERIFY(!scene->bANIMATE);
        QTRY_VERIFY(glCanvas.isNull());
        scene->Refresh();  // nothing to draw into: no crash
    }

    void rebuildDropsEdgesOfVanishedFaces() {
        viewState().optionSwitch[swEdgeLines] = 1;
        build();
        mBFDHQV4::engine().faceList[5].present = 0;
        scene->setBFDHData();
        QCOMPARE(scene->lists.edges.size(), size_t(12));
        for (const SolidEdge& e : scene->lists.edges) QVERIFY(e.face[0] != 5 && e.face[1] != 5);
        // The edges are drawn from that table: no list of the scene lies beyond the blocks'.
        canvas->makeCurrent();
        // glIsList answers for the current GL context, hence makeCurrent() just before.
        for (int n = kListHauy + 1; n < 40; ++n) QVERIFY(!glIsList(n));
    }

    void hauyModelDrawsWhiteBlocks() {
        build();
        zoomOut3();
        const QImage plain = frame();
        viewState().optionSwitch[swHauy] = 1;
        viewState().optionSwitch[swHideFaces] = 1;
        scene->setHauyData();
        const QImage blocks = frame();
        QVERIFY(changedPixels(plain, blocks) > 500);
        // Rebuilding the crystal discards the blocks, which belong to the earlier solid;
        // setHauyData() must run again to get them back.
        scene->setBFDHData();
        QVERIFY(!scene->lists.built(kListHauy));
    }

    void snapshotWritesTheBmpOfTheFrame() {
        build();
        zoomOut3();
        viewState().sceneColors[1] = viewtest::rgb(10, 200, 30);
        const QImage shown = frame();
        const QString path = QDir::temp().filePath("habitor_views_snap.bmp");
        QFile::remove(path);
        {
            // The file already exists with other content. The exact size checked below shows that
            // it is replaced and not added to.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(100000, 'x'));
        }
        QVERIFY(saveGLBitmap(path.toStdString(), 0, 0, kW, kH));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        // BMP rows are padded to a multiple of 4 bytes. Here 3 * 400 = 1200 needs no padding, and
        // the file comes to 58 + 1200 * 300 = 360058 bytes.
        const int row = (3 * kW + 3) / 4 * 4;
        QCOMPARE(b.size(), 58 + row * kH);
        // Byte 10 starts the offset of the pixel data. The two headers take 14 + 40 = 54 bytes, so
        // the pixels begin 4 bytes after them.
        QCOMPARE(uchar(b[10]), uchar(58));
        const QImage img(path);
        QCOMPARE(img.size(), QSize(kW, kH));
        QCOMPARE(changedPixels(img.convertToFormat(QImage::Format_RGB32), shown, 3), 0);
        // Bottom-left pixel first, blue-green-red.
        QCOMPARE(uchar(b[58]), uchar(30));
        QCOMPARE(uchar(b[59]), uchar(200));
        QCOMPARE(uchar(b[60]), uchar(10));

        QProcess p;
        p.start("identify", {"-format", "%m %w %h %z", path});
        // A second reading by ImageMagick, done only where its tools can be run; otherwise a
        // warning is printed and the test goes on.
        if (p.waitForFinished(20000) && p.exitCode() == 0) {
            QCOMPARE(QString(p.readAllStandardOutput()).trimmed(),
                     QString("BMP3 %1 %2 8").arg(kW).arg(kH));
            const QString png = QDir::temp().filePath("habitor_views_snap.png");
            QCOMPARE(QProcess::execute("convert", {path, png}), 0);
            QCOMPARE(changedPixels(QImage(png).convertToFormat(QImage::Format_RGB32), shown, 3), 0);
        } else {
            qWarning("ImageMagick identify not available");
        }

        QVERIFY(!saveGLBitmap(path.toStdString(), 0, 0, kW, 0));
        QVERIFY(!saveGLBitmap("/nonexistent-dir/x.bmp", 0, 0, kW, kH));
    }

    // The picture of a stereo pair holds both views side by side, as the canvas shows them.
    void snapshotOfAStereoPairHoldsBothViews() {
        build();
        zoomOut3();
        scene->clinoGraphic();
        scene->toggleStereo(1);
        const QImage shown = frame();
        const QString path = QDir::temp().filePath("habitor_views_pair.bmp");
        // The width passed is that of one view. For a stereo pair the file comes out twice as
        // wide, 400 for the 200 given here.
        QVERIFY(saveGLBitmap(path.toStdString(), 0, 0, kW / 2, kH));
        const QImage pair = QImage(path).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(pair.size(), QSize(kW, kH));
        QCOMPARE(changedPixels(pair, shown, 3), 0);
        auto isBack = [](QRgb p) { return near(p, 0, 155, 155, 6); };
        const QImage left = pair.copy(0, 0, kW / 2, kH), right = pair.copy(kW / 2, 0, kW / 2, kH);
        for (const QImage& half : {left, right}) {
            QVERIFY(!isBack(half.pixel(kW / 4, kH / 2)));  // a crystal in each half
            QVERIFY(isBack(half.pixel(2, 2)));
        }
        // The right eye's view is turned against the left's, not a copy of it.
        QVERIFY2(changedPixels(left, right) > 50, QByteArray::number(changedPixels(left, right)));
    }

    void fullScreenViewKeepsTheSceneAndClosesOnAnyKey() {
        build();
        scene->clinoGraphic();
        const auto orient = scene->orientation.data();
        // Values other than 30, here and before the second opening, make it visible that the
        // full-screen set-up puts the light distance back to 30 both times.
        viewState().lightSettings.lightDistance = 5;
        toggleProjection();  // perspective before, orthographic after the full-screen GL set-up
        scene->m_TranslateZ = -1;
        QVERIFY(!viewState().orthoProjection);
        glxCtl* fullCanvas = nullptr;
        // showFullScreen() does not return until its window closes, so the checks run from a timer
        // inside its event loop. Without the key press at their end the test would not go on.
        QTimer::singleShot(300, [&] {
            QWidget* w = QApplication::activeModalWidget();
            QVERIFY(w);
            fullCanvas = w->findChild<glxCtl*>("glxCtlFull");
            QVERIFY(fullCanvas);
            QCOMPARE(glCanvas.data(), fullCanvas);
            QTRY_VERIFY(fullCanvas->isValid());
            scene->Refresh();
            const QImage img = readBack(fullCanvas);
            const QRgb c = at(img, img.width() / 2, img.height() / 2);
            QVERIFY(!near(c, 0, 155, 155, 6));  // the crystal, with the shared display lists
            // Even a modifier key pressed alone closes the window.
            QTest::keyClick(fullCanvas, Qt::Key_Shift);
        });
        showFullScreen(win, canvas);
        QCOMPARE(glCanvas.data(), canvas);
        QCOMPARE(scene->orientation.data(), orient);
        QCOMPARE(scene->m_TranslateZ, -1.0f);
        QCOMPARE(viewState().lightSettings.lightDistance, 30.0f);
        QVERIFY(viewState().orthoProjection);
        QVERIFY(!near(at(frame(), kW / 2, kH / 2), 0, 155, 155, 6));

        // A second opening runs the GL set-up again.
        viewState().lightSettings.lightDistance = 7;
        QTimer::singleShot(300, [&] {
            QWidget* w = QApplication::activeModalWidget();
            QVERIFY(w);
            QTest::keyClick(w->findChild<glxCtl*>("glxCtlFull"), Qt::Key_A);
        });
        showFullScreen(win, canvas);
        QCOMPARE(viewState().lightSettings.lightDistance, 30.0f);
        QCOMPARE(glCanvas.data(), canvas);
    }

    // A crystal long along the screen's height, opened as a document is (lists, fit, redraw):
    // all of it shows on a canvas wider than high as on one higher than wide.
    void openedUprightCrystalShowsWhole_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("wide canvas") << 400 << 300;
        QTest::newRow("tall canvas") << 300 << 400;
    }
    void openedUprightCrystalShowsWhole() {
        QFETCH(int, w);
        QFETCH(int, h);
        win->resize(w, h);
        canvas->setGeometry(0, 0, w, h);
        QTRY_COMPARE(canvas->canvasHeight(), h);
        viewtest::makeQuartz();
        build();
        const QImage img = frame();
        QCOMPARE(img.size(), QSize(w, h));

        // Every corner of the solid's box, turned as the start view turns it, inside the box
        // the projection shows: through the frame's projection and model view (which end
        // with its own turn), the orientation and the lists' unit.
        canvas->makeCurrent();
        GLfloat mv[16], pr[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, mv);
        glGetFloatv(GL_PROJECTION_MATRIX, pr);
        // OpenGL returns matrices by columns and QMatrix4x4 reads its array by rows, hence each
        // transposed(). The product applies from right to left: orientation, model view,
        // projection.
        const QMatrix4x4 m = QMatrix4x4(pr).transposed() * QMatrix4x4(mv).transposed() *
                             QMatrix4x4(scene->orientation.data().data()).transposed();
        const SceneBox& b = scene->box;
        const float u = scene->lists.unit;
        // The three bits of corner choose the low or high end of each axis: corner 5, binary 101,
        // is high x, low y, high z. Dividing by the lists' unit brings the box to the scale the
        // lists are drawn in.
        for (int corner = 0; corner < 8; ++corner) {
            const QVector3D n =
                m.map(QVector3D(b.range[0][corner & 1] / u, b.range[1][(corner >> 1) & 1] / u,
                                b.range[2][(corner >> 2) & 1] / u));
            // After the projection the visible area runs from -1 to 1 in x and y. The small
            // allowance is for float rounding.
            QVERIFY2(std::fabs(n.x()) <= 1 + 1e-5 && std::fabs(n.y()) <= 1 + 1e-5,
                     QByteArray::number(n.x()) + " " + QByteArray::number(n.y()));
        }
        // The ends are tips: the first and last rows of the canvas cross no body of the prism.
        auto crystal = [](QRgb c) { return !near(c, 0, 155, 155, 6); };
        int top = 0, bottom = 0;
        for (int x = 0; x < w; ++x) {
            top += crystal(img.pixel(x, 0));
            bottom += crystal(img.pixel(x, h - 1));
        }
        // A tip may touch the border row: fewer than 10 pixels are allowed at width 400 and fewer
        // than 7 at 300.
        QVERIFY2(top < w / 40 && bottom < w / 40,
                 QByteArray::number(top) + " " + QByteArray::number(bottom));
        QVERIFY(countPixels(img, crystal) > w * h / 20);
    }

    // White faces typed into the face table: translucent over the background, shaded by the
    // white light, and the frame is opaque to whoever reads it with its alpha (a grab of the
    // canvas painted into a window picture shows the same colours as the screen).
    void whiteOctahedronShowsItsOwnColourInEveryPicture() {
        mBFDHQV4::resetEngine();
        links::MemoryGrid grid;
        // Face rows in the grid start at 1. The three loops run through all sign combinations of
        // (1, 1, 1), which gives the octahedron's 8 faces.
        int row = 1;
        for (int a : {1, -1})
            for (int b : {1, -1})
                for (int c : {1, -1})
                    grid.setFace(row++, conv::str(a), conv::str(b), conv::str(c), "1", 16777215);
        mBFDHQV4::CellArray cell{1, 1, 1, 90, 90, 90};
        mBFDHQV4::applyEditorFaces(cell, grid, 0);
        QCOMPARE(int(mBFDHQV4::engine().faceCount), 8);
        build();
        scene->clinoGraphic();
        const QImage shown = frame();
        {
            canvas->makeCurrent();
            QImage rgba(kW, kH, QImage::Format_RGBA8888);
            // The rows arrive bottom first, which does not matter here because only alpha is
            // looked at.
            glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.bits());
            QCOMPARE(countPixels(rgba, [](QRgb c) { return qAlpha(c) != 255; }), 0);
        }
        const QImage grab = canvas->grabFramebuffer();
        QCOMPARE(grab.size(), shown.size());
        QImage window(grab.size(), QImage::Format_RGB32);
        // The light grey lies under the grab: with any alpha below 255 it would mix into the
        // picture and the comparison with the screen would show it.
        window.fill(QColor(239, 239, 239));
        {
            QPainter painter(&window);
            painter.drawImage(0, 0, grab);
        }
        QCOMPARE(changedPixels(window, shown, 6), 0);
        // White over the blue-green background: never more red than green or blue.
        auto reddish = [](QRgb c) { return qRed(c) > qGreen(c) + 8 || qRed(c) > qBlue(c) + 8; };
        QCOMPARE(countPixels(shown, reddish), 0);
        QCOMPARE(countPixels(window, reddish), 0);
        // The upper faces face the light and show bright, the lower ones turn away from it.
        QVERIFY(qGreen(at(shown, kW / 2, kH / 2 - 40)) > 200);
    }

    void goldenQuartz() {
        delete win;
        win = new QWidget;
        win->resize(400, 400);
        canvas = new glxCtl(win);
        canvas->setGeometry(0, 0, 400, 400);
        new CanvasHandlers(canvas, CanvasHandlerOptions{}, win);
        glCanvas = canvas;
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win));
        QTRY_VERIFY(canvas->isValid());
        viewtest::makeQuartz();
        viewState().optionSwitch[swUnitCell] = 1;
        viewState().optionSwitch[swAxes] = 1;
        build();
        // The golden picture depends on the exact orientation, so the clinographic turn is applied
        // to the identity and not to whatever view the build left.
        scene->orientation.Identity();  // c up on the screen
        scene->clinoGraphic();
        scene->m_TranslateZ = -1.5f;
        scene->zoomOrtho();
        const QImage img = frame();
        const QString golden = QString(HABITOR_TEST_DATA) + "/views/quartz_golden.png";
        const QString out = QDir::temp().filePath("habitor_quartz_render.png");
        // Saved before any comparison, so the picture is there to look at when the test fails.
        img.save(out);
        // With this variable set, the new render becomes the golden picture and is then compared
        // with itself, so such a run passes whatever was drawn.
        if (qEnvironmentVariableIsSet("HABITOR_UPDATE_GOLDEN")) {
            QDir().mkpath(QString(HABITOR_TEST_DATA) + "/views");
            QVERIFY(img.save(golden));
        }
        const QImage ref = QImage(golden).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!ref.isNull(), "golden picture missing");
        QCOMPARE(ref.size(), img.size());
        // A tolerance of 60 lets small differences in shading and smoothed edges pass; of the
        // 160000 pixels fewer than 1600 may differ by more.
        const int changed = changedPixels(ref, img, 60);
        QVERIFY2(changed < img.width() * img.height() / 100, QByteArray::number(changed));
    }
};

int main(int argc, char** argv) {
    // Must come before QApplication: Qt takes settings such as the sharing of GL contexts into
    // account when the application object is created.
    views::prepareOpenGL();
    QApplication app(argc, argv);
    SceneGLTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "scene_gltest.moc"
