// What the 3D view on a real canvas (Mesa under Xvfb) shows for each switch: faces over the
// background, axes, cell frame and cylinders, transparency, fog and the stereo modes, black
// and white, the Hauy model, the frame hold and the redraws the scene asks for.
#include "scene_canvas_fixture.h"
#include "tests/shell/gl_test_main.h"

using namespace scenetest;

// Qt Test calls init() before and cleanup() after every test slot and every data row, so no test
// sees the switches or window of the one before. Where a slot takes pictures, it sets values in
// viewState(), calls frame() and judges the pixels, mostly with margins because lighting and
// blending shift the exact colours.
class SceneFrameTest : public QObject, protected SceneCanvas {
    Q_OBJECT

  private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    // The clear colour (0, 128, 128) differs from the (0, 155, 155) that a built scene shows as
    // its background, so these two points also tell that the scene's own background is not in use
    // yet.
    void beforeFirstBuildOnlyTheClearColourShows() {
        const QImage img = frame();
        QVERIFY(near(at(img, kW / 2, kH / 2), 0, 128, 128));
        QVERIFY(near(at(img, 5, 5), 0, 128, 128));
    }

    void sceneBuiltBeforeTheCanvasIsShownAppearsWhenItIs() {
        // The fixture's window gives way to one that has not been shown, so build() has to do
        // without a GL context. The face count must reach panel 2 at once, while the picture can
        // be checked only after the canvas has become valid.
        delete win;
        win = viewtest::canvasWindow(kW, kH, canvas);
        build();  // no context yet
        QCOMPARE(platform::mainFrame().panelText(2), std::string("6 Faces"));
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win));
        QTRY_VERIFY(canvas->isValid());
        const QRgb c = at(frame(), kW / 2, kH / 2);
        // The background gives red minus green = 0 - 155, far below the limit of 40. A face may
        // let some background through, so the check asks for a lead of red and not for one exact
        // colour.
        QVERIFY(qRed(c) > qGreen(c) + 40);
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

        // Both changes must show in the next frame without another build. Greyscale then turns the
        // background white although sceneColors[1] still holds (250, 10, 10).
        viewState().sceneColors[1] = viewtest::rgb(250, 10, 10);
        QVERIFY(near(at(frame(), 3, 3), 250, 10, 10));
        viewState().optionSwitch[swGreyscale] = 1;
        QVERIFY(near(at(frame(), 3, 3), 255, 255, 255));
    }

    void engineComputedCrystalRendersWithEveryPart() {
        const int present = viewtest::makeEngineCrystal();
        // QCOMPARE needs both sides to have the same type, hence the int16_t around the literal
        // here and in later checks.
        QCOMPARE(mBFDHQV4::engine().solidValid, int16_t(1));
        build();
        scene->clinoGraphic();
        zoomOut3();
        QCOMPARE(platform::mainFrame().panelText(2), conv::str(present) + " Faces");
        const QImage plain = frame();
        QVERIFY(!near(at(plain, kW / 2, kH / 2), 0, 155, 155, 6));
        for (int s :
             {int(swAxes), int(swUnitCell), int(swEdgeLines), int(swNormals), int(swHKLLabels)})
            viewState().optionSwitch[s] = 1;
        // The five switches were set after the build, so the two pictures differ only by what
        // those switches add to an unchanged crystal.
        const QImage all = frame();
        QVERIFY2(changedPixels(plain, all) > 500, QByteArray::number(changedPixels(plain, all)));
        all.save(QDir::temp().filePath("habitor_engine_crystal.png"));
    }

    void resizedCanvasKeepsTheCubeSquare() {
        build();
        scene->zoomReset();
        zoomOut3();
        win->resize(600, 300);
        canvas->setGeometry(0, 0, 600, 300);
        // The resize reaches the canvas through the event loop, so the test waits for the new
        // width before it takes a picture; otherwise it could measure the old projection.
        QTRY_COMPARE(canvas->canvasWidth(), 600);
        const QImage img = frame();
        QCOMPARE(img.width(), 600);
        auto red = [](QRgb p) { return qRed(p) > qGreen(p) + 40; };
        // The starting values lie outside the 600 x 300 picture, so the first red pixel replaces
        // them all. With no red pixel maxX stays -1, and the check after the loops fails before
        // any extents are compared.
        int minX = 9999, maxX = -1, minY = 9999, maxY = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (red(img.pixel(x, y))) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        QVERIFY(maxX > minX);
        // A projection that ignored the 2 : 1 canvas would make the red area about twice as wide
        // as high. Two pixels of difference are allowed for rasterising.
        QVERIFY2(std::abs((maxX - minX) - (maxY - minY)) <= 2,
                 QByteArray::number(maxX - minX) + " x " + QByteArray::number(maxY - minY));
    }

    // Qt Test pairs this table with the slot of the same name without _data and runs that slot
    // once per row. The minimum is low for small marks such as labels and high for switches that
    // hide or recolour whole faces.
    void switchesChangeWhatIsDrawn_data() {
        QTest::addColumn<int>("sw");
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
        // Cylinders run along the same edges as the edge lines, so leaving them on could cover the
        // pixels that the "edge lines" row has to count.
        viewState().optionSwitch[swEdgeCylinders] = 0;
        build();
        scene->clinoGraphic();
        zoomOut3();
        const QImage off = frame();
        // Switches are set to -1 here and to 1 in other tests; both values turn them on.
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
        // With the faces hidden and the background black, the coloured pixels counted below can
        // come only from the axes and the cell frame.
        viewState().optionSwitch[swHideFaces] = 1;
        viewState().sceneColors[1] = 0;
        const QImage img = frame();
        // No pixel can pass two of these filters: for any two of them, one wants some channel
        // above 120 where the other wants it below 60.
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
        // The width is built into the cylinders' mesh, so a new value needs the mesh made again.
        // The on/off switch further down works without that step.
        scene->setCylinderData();
        const int thick = countPixels(frame(), bright);
        QVERIFY2(thick > 3 * thin, QByteArray::number(thin) + " " + QByteArray::number(thick));
        viewState().optionSwitch[swEdgeCylinders] = 0;
        // A count of exactly 0 shows that the bright pixels counted before belonged to the
        // cylinders and to nothing else in the picture.
        QCOMPARE(countPixels(frame(), bright), 0);
    }

    void transparencyLetsTheBackgroundThrough() {
        viewState().optionSwitch[swCulling] = 1;
        build();
        const QRgb seeThrough = at(frame(), kW / 2, kH / 2);
        viewState().optionSwitch[swTransparent] = 0;
        // A face's alpha is stored with its colour in the faces list, so the switch has no effect
        // on the faces until that list is rebuilt.
        scene->setFacesData(0);
        const QRgb opaque = at(frame(), kW / 2, kH / 2);
        // Background (0, 155, 155) shows through a translucent face, not through an opaque one.
        QVERIFY(qGreen(seeThrough) > qGreen(opaque) + 20);
    }

    void fogFadesTowardsTheBackground() {
        build();
        scene->clinoGraphic();
        const QImage clear = frame();
        scene->toggleFog();
        QVERIFY(scene->fogOn != 0);
        // toggleFog() renders a frame itself, so the result is read back here without asking for
        // another one.
        const QImage fogged = readBack(canvas);
        // Over the crystal the colours come nearer the background (0, 155, 155).
        auto off = [](QRgb c) {
            return std::abs(qRed(c)) + std::abs(qGreen(c) - 155) + std::abs(qBlue(c) - 155);
        };
        long before = 0, after = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (off(clear.pixel(x, y)) > 12) {
                    before += off(clear.pixel(x, y));
                    after += off(fogged.pixel(x, y));
                }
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
        // The mono picture has background a quarter of the way across. That makes the same point a
        // useful probe for the split modes, where one of the two pictures must cover it. The steps
        // below build on each other, so their order matters.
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
        QCOMPARE(changedPixels(leftR, leftC), 0);
        QVERIFY(changedPixels(rightR, rightC) > 20);

        scene->toggleStereo(1);  // colour anaglyph on white
        QCOMPARE(scene->bAnaglyph, int16_t(3));
        QImage colour = frame();
        QVERIFY(near(at(colour, 3, 3), 255, 255, 255));
        const QRgb cc = at(colour, kW / 2, kH / 2);
        // White has equal red and green, so this check fails if the centre shows just the
        // anaglyph's background.
        QVERIFY(qRed(cc) > qGreen(cc) + 40);

        scene->toggleStereo(1);  // grey anaglyph
        QCOMPARE(scene->bAnaglyph, int16_t(4));
        QCOMPARE(canvas->lights().item(1).diffuse.r, 0.65f);
        const QRgb gc = at(frame(), kW / 2, kH / 2);
        QVERIFY(std::abs(qRed(gc) - qGreen(gc)) < 12 && std::abs(qGreen(gc) - qBlue(gc)) < 12);
        // White would pass the test for equal channels as well, so red must also stay below 250 to
        // prove that a grey face is there.
        QVERIFY(qRed(gc) < 250);

        scene->toggleStereo(1);  // back to mono
        QCOMPARE(scene->bSplitScreen, int16_t(0));
        QCOMPARE(scene->bAnaglyph, int16_t(0));
        QCOMPARE(changedPixels(mono, frame()), 0);

        // From mono a step back lands on mode 4, so the modes form a ring in both directions.
        // nextStereoMode() alone returns -1 for this step.
        scene->toggleStereo(-1);
        QCOMPARE(scene->bSplitScreen, int16_t(4));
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
        auto counting = connect(canvas, &QOpenGLWidget::frameSwapped, [&] { ++shown; });
        // Waiting for a first swap lets the canvas finish the drawing that is still due from
        // showing it, before the number of rendered frames is taken as the baseline.
        QTRY_VERIFY(shown > 0);
        const long frames = canvas->framesRendered();
        {
            FrameHold hold(table);
            {
                // The inner hold ends first. Its end must not release the frame that Refresh() and
                // zoomOrtho() asked for, because the outer hold is still in force.
                FrameHold inner;
                scene->Refresh();
                scene->zoomOrtho();
            }
            QCOMPARE(canvas->framesRendered(), frames);
            QVERIFY(!table->updatesEnabled());
            win->update();
            QTest::qWait(100);
            QDialog box(win);
            box.setWindowModality(Qt::ApplicationModal);
            box.show();
            QTRY_COMPARE(QApplication::activeModalWidget(), &box);
            // The modal box lifts the hold on the table while it is up, and closing it puts the
            // hold back. Both happen through events, hence the waiting checks.
            QTRY_VERIFY(table->updatesEnabled());
            box.close();
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QTRY_VERIFY(!table->updatesEnabled());
            win->update();
            QTest::qWait(100);
            QCOMPARE(canvas->framesRendered(), frames);
        }
        // No event loop runs between the closing brace and this line, so the one frame must have
        // been rendered by the end of the hold itself. Its swap to the window comes later and is
        // waited for separately.
        QCOMPARE(canvas->framesRendered(), frames + 1);
        QVERIFY(table->updatesEnabled());
        shown = 0;
        QTRY_VERIFY(shown > 0);
        // The lambda refers to the local counter, so it must be disconnected before the slot
        // returns; a later swap would write to a variable that is gone.
        disconnect(counting);
    }

    void refreshWithHiddenCanvasRedrawsTheVectorView() {
        build();
        int vectorRedraws = 0;
        sceneHooks().display2 = [&] { ++vectorRedraws; };
        canvas->hide();
        const long frames = canvas->framesRendered();
        scene->Refresh();
        QCOMPARE(vectorRedraws, 1);
        QCOMPARE(canvas->framesRendered(), frames);
        // The hook captures a local variable by reference and would outlive it, so it is cleared
        // before the slot ends.
        sceneHooks().display2 = nullptr;
        canvas->show();
    }

    void accessorsBackgroundAndFog() {
        QCOMPARE(scene->getNfill(), int16_t(0));
        QCOMPARE(scene->getNO(), int16_t(0));
        QCOMPARE(scene->getFill(25, 9), 0.0f);
        QVERIFY_THROWS_EXCEPTION(HabError, scene->getBox(3));
        QVERIFY_THROWS_EXCEPTION(HabError, scene->getRange(0, 2));
        QVERIFY_THROWS_EXCEPTION(HabError, scene->getAtomRadius(121));
        scene->setAtomColor(120, 77);
        QCOMPARE(scene->getAtomColor(120), 77);
        scene->setBackground();
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        QCOMPARE(scene->backColour, (std::array<float, 4>{0, 0, 0, 1}));
        scene->bAnaglyph = 3;
        scene->anaglyphBackground = 0xFFFFFF;
        scene->setBackground();
        QCOMPARE(scene->backColour, (std::array<float, 4>{1, 1, 1, 1}));
        // Mono is restored before the build, so the frames counted below are drawn without the
        // anaglyph mode set for the colour check. Each of the two toggles then accounts for one
        // frame.
        scene->bAnaglyph = 0;
        build();
        const long frames = canvas->framesRendered();
        scene->toggleFog();
        scene->toggleFog();
        QCOMPARE(scene->fogOn, int16_t(0));
        QCOMPARE(canvas->framesRendered(), frames + 2);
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
        // An edge may cross the exact centre, so either near-white paper or a dark line is
        // accepted there; a coloured face would fail both.
        QVERIFY(near(at(all, kW / 2, kH / 2), 255, 255, 255, 30) || dark(at(all, kW / 2, kH / 2)));
        const int withBack = countPixels(all, dark);
        viewState().optionSwitch[swCulling] = -1;
        const int frontOnly = countPixels(frame(), dark);
        QVERIFY(frontOnly > 100);
        QVERIFY2(withBack > frontOnly + 20,
                 QByteArray::number(withBack) + " " + QByteArray::number(frontOnly));
    }

    void rebuildDropsEdgesOfVanishedFaces() {
        viewState().optionSwitch[swEdgeLines] = 1;
        build();
        mBFDHQV4::engine().faceList[5].present = 0;
        scene->setBFDHData();
        // The cube keeps 12 edges without face 5, because the four edges around the gap still
        // belong to its neighbours. They must no longer name the absent face.
        QCOMPARE(scene->lists.edges.size(), size_t(12));
        for (const SolidEdge& e : scene->lists.edges) QVERIFY(e.face[0] != 5 && e.face[1] != 5);
        // The edges are drawn from that table: no list of the scene lies beyond the blocks'.
        canvas->makeCurrent();
        for (int n = kListHauy + 1; n < 40; ++n) QVERIFY(!glIsList(n));
    }

    void hauyModelDrawsWhiteBlocks() {
        build();
        zoomOut3();
        const QImage plain = frame();
        viewState().optionSwitch[swHauy] = 1;
        // The faces are hidden so that they cannot cover the blocks. The later setBFDHData() must
        // drop the block list again, since those blocks belong to the crystal as it was when they
        // were built.
        viewState().optionSwitch[swHideFaces] = 1;
        scene->setHauyData();
        const QImage blocks = frame();
        QVERIFY(changedPixels(plain, blocks) > 500);
        scene->setBFDHData();
        QVERIFY(!scene->lists.built(kListHauy));
    }
};

HABITOR_GL_TEST_MAIN(SceneFrameTest)
#include "scene_frame_gltest.moc"
