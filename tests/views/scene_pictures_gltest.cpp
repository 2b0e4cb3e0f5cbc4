// The pictures of the 3D view on a real canvas (Mesa under Xvfb): the snapshot file, also of a
// stereo pair, the full-screen view, opened crystals shown whole and in their own colour, and a
// golden picture of a quartz-like crystal.
#include "scene_canvas_fixture.h"
#include "tests/shell/gl_test_main.h"

using namespace scenetest;

class ScenePicturesTest : public QObject, protected SceneCanvas {
    Q_OBJECT

  private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    void snapshotWritesTheBmpOfTheFrame() {
        build();
        zoomOut3();
        viewState().sceneColors[1] = viewtest::rgb(10, 200, 30);
        const QImage shown = frame();
        const QString path = QDir::temp().filePath("habitor_views_snap.bmp");
        QFile::remove(path);
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(100000, 'x'));
        }
        QVERIFY(saveGLBitmap(path.toStdString(), 0, 0, kW, kH));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        const int row = (3 * kW + 3) / 4 * 4;
        QCOMPARE(b.size(), 58 + row * kH);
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
        viewState().lightSettings.lightDistance = 5;
        toggleProjection();  // perspective before, orthographic after the full-screen GL set-up
        scene->m_TranslateZ = -1;
        QVERIFY(!viewState().orthoProjection);
        glxCtl* fullCanvas = nullptr;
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
        const QMatrix4x4 m = QMatrix4x4(pr).transposed() * QMatrix4x4(mv).transposed() *
                             QMatrix4x4(scene->orientation.data().data()).transposed();
        const SceneBox& b = scene->box;
        const float u = scene->lists.unit;
        for (int corner = 0; corner < 8; ++corner) {
            const QVector3D n =
                m.map(QVector3D(b.range[0][corner & 1] / u, b.range[1][(corner >> 1) & 1] / u,
                                b.range[2][(corner >> 2) & 1] / u));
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
            glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.bits());
            QCOMPARE(countPixels(rgba, [](QRgb c) { return qAlpha(c) != 255; }), 0);
        }
        const QImage grab = canvas->grabFramebuffer();
        QCOMPARE(grab.size(), shown.size());
        QImage window(grab.size(), QImage::Format_RGB32);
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
        win = viewtest::canvasWindow(400, 400, canvas);
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win));
        QTRY_VERIFY(canvas->isValid());
        viewtest::makeQuartz();
        viewState().optionSwitch[swUnitCell] = 1;
        viewState().optionSwitch[swAxes] = 1;
        build();
        scene->orientation.Identity();  // c up on the screen
        scene->clinoGraphic();
        scene->m_TranslateZ = -1.5f;
        scene->zoomOrtho();
        const QImage img = frame();
        const QString golden = QString(HABITOR_TEST_DATA) + "/views/quartz_golden.png";
        const QString out = QDir::temp().filePath("habitor_quartz_render.png");
        img.save(out);
        if (qEnvironmentVariableIsSet("HABITOR_UPDATE_GOLDEN")) {
            QDir().mkpath(QString(HABITOR_TEST_DATA) + "/views");
            QVERIFY(img.save(golden));
        }
        const QImage ref = QImage(golden).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!ref.isNull(), "golden picture missing");
        QCOMPARE(ref.size(), img.size());
        const int changed = changedPixels(ref, img, 60);
        QVERIFY2(changed < img.width() * img.height() / 100, QByteArray::number(changed));
    }
};

HABITOR_GL_TEST_MAIN(ScenePicturesTest)
#include "scene_pictures_gltest.moc"
