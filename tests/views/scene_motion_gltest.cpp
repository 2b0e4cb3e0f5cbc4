// Turning and zooming the 3D view on a real canvas (Mesa under Xvfb) by mouse, keys, wheel
// and animation, the zoom reset, the projection toggle and the fixed turns.
#include "scene_canvas_fixture.h"
#include "tests/shell/gl_test_main.h"

using namespace scenetest;

// Drives the shared scene through a canvas by synthetic mouse, key and wheel input or by direct
// scene calls, then checks the orientation matrix, zoom, pan, status texts and rendered pixels.
// Most tests call build() first and then set a known orientation or zoom, because each input adds
// to the state it finds. View and shell state are global, so a test that changes a shell flag or
// installs a hook puts it back itself. The animation tests rely on animate() running events inside
// its own loop: the timer that ends it must be started before the call.
class SceneMotionTest : public QObject, protected SceneCanvas {
    Q_OBJECT

  private slots:
    // Qt Test calls init() before and cleanup() after every test function, and for every data row,
    // so each starts from a fresh start().
    void init() { start(); }
    void cleanup() { finish(); }

    void mainCanvasHidesTheSpeedSliderOnPress() {
        // The fixture's window goes first, so that the canvas made below is the one glCanvas
        // refers to.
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
        // Set by hand so that the press has something to stop; one press both hides the slider and
        // ends the animation.
        scene->bANIMATE = true;
        sendMouse(c, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPointF(10, 10));
        QVERIFY(!slider->isVisible());
        QVERIFY(!scene->bANIMATE);
        QCOMPARE(viewState().faceTransparency, 0.75f);
        // Hands the new canvas to the fixture, whose pointer would otherwise still refer to the
        // one from the replaced window.
        canvas = c;
    }

    void mouseDragsTurnPanAndZoom() {
        build();
        scene->zoomReset();
        scene->orientation.Identity();
        const QPointF start(100, 150);
        sendMouse(canvas, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
        QCOMPARE(scene->dragMode, 1);
        // A Qt move event carries NoButton as its button and the held ones in the button set, so
        // the drag is recognised from the fourth argument.
        sendMouse(canvas, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, start + QPointF(10, 0));
        sendMouse(canvas, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
                  start + QPointF(10, 0));
        // One degree per pixel: 10 pixels to the right turn the crystal by +10 degrees about z.
        QVERIFY(std::fabs(zTurn(scene->orientation) - 10) < 1e-3);
        QCOMPARE(canvas->pointer(), 0);

        // Right drag in the right half zooms: 10 pixels down on a box of 2 is +0.2.
        const float before = scene->m_TranslateZ;
        sendMouse(canvas, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton,
                  QPointF(300, 100));
        QCOMPARE(scene->dragMode, 2);
        QCOMPARE(canvas->pointer(), 99);
        sendMouse(canvas, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, QPointF(300, 110));
        QVERIFY(std::fabs(scene->m_TranslateZ - (before + 0.2f)) < 1e-5);
        sendMouse(canvas, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton,
                  QPointF(300, 110));
        QCOMPARE(canvas->pointer(), 0);

        // Shift + left drag pans from the press point.
        platform::shellState().keyShift = -1;
        sendMouse(canvas, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                  QPointF(50, 50));
        QCOMPARE(scene->dragMode, 3);
        sendMouse(canvas, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPointF(90, 30));
        // A box of 2 spans the 400 pixel width, so 40 pixels right give 40 * 2 / 400 = 0.2. Screen
        // y grows downwards, so moving from 50 up to 30 pans by +0.1.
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
        // The Shift flag is shared state, not part of the event; left set, it would turn later
        // drags into pans.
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
        QWidget host;
        // Declared after host so that it is destroyed first and leaves its parent; in the other
        // order host would try to delete an object on the stack.
        glxCtl other(&host);
        new CanvasHandlers(&other, o, &host);
        other.tag = "!";
        // x = 350 would normally bring up the zoom text, so an unchanged rotate text shows that
        // the move was dropped.
        sendMouse(&other, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPointF(350, 20));
        QCOMPARE(platform::mainFrame().messageArea(),
                 std::string("Right Mouse Button Drag for <Rotate>     "));
    }

    void zoomResetShowsTheCrystalAxesUnturned() {
        build();
        // Turn, zoom and pan are all moved off their defaults first, so the checks below can't
        // pass on a reset that does nothing.
        scene->clinoGraphic();
        scene->m_TranslateZ = 0.4f;
        scene->panX = 1;
        scene->zoomReset();
        const auto& m = scene->orientation.data();
        // Elements 6 and 9 at 1 and -1 are a quarter turn about x: the reset view is tilted, not
        // the identity matrix.
        QCOMPARE(m[6], 1.0f);
        QCOMPARE(m[9], -1.0f);
        QCOMPARE(scene->m_TranslateZ, 0.0f);
        QCOMPARE(scene->panX, 0.0f);
        int nets = 0;
        sceneHooks().wulffDraw = [&] { ++nets; };
        platform::shellState().sidePage = 5;
        scene->zoomReset();
        scene->keyRotate(1, 1, true);
        // With side page 5 the reset and the key turn each redraw the net once, giving 2.
        QCOMPARE(nets, 2);
        // The hook captures the local counter by reference, so it must be cleared before this
        // function returns.
        sceneHooks().wulffDraw = nullptr;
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
        // The top and bottom rows must be pure background across the full width, so no corner of
        // the crystal is cut off there.
        for (int x = 0; x < kW; ++x)
            for (int y : {0, kH - 1}) QVERIFY(near(at(perspective, x, y), 0, 155, 155, 6));
        scene->toggleStereo(1);
        showStereoMode();
        QCOMPARE(platform::mainFrame().panelText(1), std::string("Stereo-Pair (Relaxed-Eye)"));
        // In a stereo pair the left picture is centred a quarter of the way across, so the crystal
        // must show at kW / 4.
        QVERIFY(!near(at(frame(), kW / 4, kH / 2), 0, 155, 155, 6));
        // The modes form a cycle of five: one call above plus these four lead back to stereo off,
        // which leaves the panel empty.
        for (int i = 0; i < 4; ++i) scene->toggleStereo(1);
        showStereoMode();
        QCOMPARE(platform::mainFrame().panelText(1), std::string(""));
        toggleProjection();
        QVERIFY(viewState().orthoProjection);
        QCOMPARE(platform::mainFrame().panelText(1), std::string("Orthonormal Projection"));
    }

    void zoomDragPastTheBoxKeepsAnUprightPicture() {
        build();
        sendMouse(canvas, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton,
                  QPointF(300, 10));
        sendMouse(canvas, QEvent::MouseMove, Qt::NoButton, Qt::RightButton,
                  QPointF(300, 290));  // +5.6
        // 280 pixels at 0.02 each ask for 5.6, far beyond a box of 2. The zoom has to stop short
        // of the half width, since a visible width of zero or less would flip or lose the picture.
        QVERIFY(scene->m_TranslateZ < fitHalfWidth(scene->box));
        const QImage img = readBack(canvas);
        const QRgb c = at(img, kW / 2, kH / 2);
        QVERIFY(qRed(c) > qGreen(c) + 40);  // zoomed deep into the front face, not mirrored away
        // Thirty steps of 0.2 would add 6.0 if nothing held them back; the half width must stay
        // positive all the same.
        for (int i = 0; i < 30; ++i) scene->zoomInOut(-1);
        QVERIFY(orthoHalfWidth(scene->box, scene->m_TranslateZ) > 0);
        scene->zoomInOut(1);
        QVERIFY(scene->m_TranslateZ < maxOrthoTranslateZ(scene->box));
    }

    // Qt Test pairs this with the test of the same name without _data; the column names must match
    // those given to QFETCH.
    void arrowKeysTurnByTheDocumentedAngles_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<double>("zDegrees");
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << 2.5;
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << -2.5;
        // Ctrl replaces the small step with a full quarter turn.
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
        // The key press leaves the step at 0.5, which corresponds to the 2.5 degrees in the table,
        // or 5 degrees per unit.
        QCOMPARE(viewState().animationStep, 0.5f);
        const double got = zTurn(scene->orientation);
        QVERIFY2(std::fabs(got - zDegrees) < 1e-3, QByteArray::number(got));
    }

    void shiftUpSpinsAboutTheViewingDirection() {
        build();
        scene->orientation.Identity();
        QTest::keyClick(canvas, Qt::Key_Up, Qt::ShiftModifier);
        // For a turn about y, elements 0 and 8 hold its cosine and sine, so atan2 recovers the
        // signed angle.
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
        // A positive wheel value zooms out and a negative one in: the zoom goes from 0 to -0.2
        // here, and the two later calls bring it to +0.2.
        hookAction(win, 1);
        QVERIFY(std::fabs(scene->m_TranslateZ + 0.2f) < 1e-6);
        const QImage small = readBack(canvas);
        hookAction(win, -1);
        hookAction(win, -1);
        const QImage large = readBack(canvas);
        // Counts a pixel as crystal face when red clearly exceeds green, which the green-blue
        // background can't satisfy.
        auto faceRed = [](QRgb p) { return qRed(p) > qGreen(p) + 40; };
        QVERIFY(countPixels(large, faceRed) > countPixels(small, faceRed));
        QTest::keyClick(canvas, ' ');
        QCOMPARE(scene->m_TranslateZ, 0.0f);
        win->showMinimized();
        const float z = scene->m_TranslateZ;
        // A minimised window must ignore the wheel, so the zoom stays exactly where it was.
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
        const auto first = scene->orientation.data();
        scene->zoomReset();
        scene->clinoGraphic();
        // Compared exactly: the view is set from the reset state, so repeating the pair must not
        // build up any turn.
        QCOMPARE(scene->orientation.data(), first);
    }

    void animationTurnsInWholeStepsUntilStopped() {
        build();
        scene->orientation.Identity();
        viewState().animationStep = 0.2f;  // one degree per step
        const long frames0 = canvas->framesRendered();
        // The timer fires inside the loop of the outer animate(0), so this call is nested in it
        // and acts as the off switch.
        QTimer::singleShot(150, [this] { scene->animate(0); });  // a second call stops it
        scene->animate(0);
        QVERIFY(!scene->bANIMATE);
        // animate(0) turns in the negative direction about z, hence the sign change.
        const double turned = -zTurn(scene->orientation);
        QVERIFY(turned >= 1);
        QVERIFY2(std::fabs(turned - std::round(turned)) < 0.01, QByteArray::number(turned));
        // At one degree per step the angle is also the step count, and each step must have drawn
        // at least one frame.
        QVERIFY(canvas->framesRendered() - frames0 >= long(std::round(turned)));
    }

    void animationStepZeroBecomesOneTenth() {
        build();
        // Clearing the flag from an event is enough to end the loop and let animate() return.
        QTimer::singleShot(20, [this] { scene->bANIMATE = false; });
        scene->animate(2);
        QCOMPARE(viewState().animationStep, 0.1f);
    }

    void windowClosedDuringAnimationEndsTheLoop() {
        build();
        QTimer::singleShot(50, [this] {
            // The window goes away while animate() is still on the stack, so deletion is deferred;
            // win is cleared so the fixture keeps no pointer to it.
            win->close();
            win->deleteLater();
            win = nullptr;
        });
        scene->animate(1);
        QVERIFY(!scene->bANIMATE);
        // Waits with events running, which carries out the deferred deletion; glCanvas then
        // becomes null by itself.
        QTRY_VERIFY(glCanvas.isNull());
        scene->Refresh();  // nothing to draw into: no crash
    }
};

HABITOR_GL_TEST_MAIN(SceneMotionTest)
#include "scene_motion_gltest.moc"
