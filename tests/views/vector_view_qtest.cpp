// The vector view's picture and the stereographic net page as widgets: a cube drawn with its
// visible faces shaded, the page and redraw rules of pb1, a drag that turns the scene, and the
// net page's options and copy to the clipboard.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QRadioButton>
#include <QtTest>
#include <cmath>

#include "engine/model.h"
#include "platform/testing/scripted.h"
#include "tests/views/crystal_fixture.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "views/qt/stereo_net.h"
#include "views/qt/vector_view.h"
#include "views/view_state.h"
#include "views/wulff_math.h"

using namespace views;

namespace {

// The tolerance holds for each channel on its own and includes its limit; alpha is not compared.
// The default of 1 allows for rounding, 0 asks for the exact colour.
bool near(QRgb p, int r, int g, int b, int tol = 1) {
    return std::abs(qRed(p) - r) <= tol && std::abs(qGreen(p) - g) <= tol &&
           std::abs(qBlue(p) - b) <= tol;
}

// Turned about the vertical and then the horizontal screen axis, so three cube faces show.
std::array<float, 16> turned(double a, double b) {
    // r0, r1 and r2 are the screen's right, up and towards-the-viewer axes, and the loop stores
    // them as rows of a column-major matrix. For a = 0.5 and b = 0.6, r2 is about (0.27, -0.50,
    // 0.83), so the +x, -y and +z faces of a cube look at the viewer.
    const double r0[3] = {std::cos(a), std::sin(a), 0};
    const double r1[3] = {-std::sin(a) * std::cos(b), std::cos(a) * std::cos(b), std::sin(b)};
    const double r2[3] = {std::sin(a) * std::sin(b), -std::cos(a) * std::sin(b), std::cos(b)};
    std::array<float, 16> m{};
    for (int c = 0; c < 3; ++c) {
        m[4 * c] = float(r0[c]);
        m[4 * c + 1] = float(r1[c]);
        m[4 * c + 2] = float(r2[c]);
    }
    m[15] = 1;
    return m;
}

}  // namespace

// Every test starts from reset view and net states and a fresh cube of one colour, the colour the
// pixel checks look for.
class VectorViewTest : public QObject {
    Q_OBJECT
    platform::testing::Scripted* scripted_ = nullptr;

  private slots:
    void init() {
        scripted_ = new platform::testing::Scripted;
        resetViewState();
        mWULFF::resetWulffState();
        viewtest::makeCube(viewtest::rgb(200, 120, 40));
    }
    void cleanup() {
        // Only the drag test makes a scene; deleting null does nothing in the others. The pointer
        // must be cleared, because the net page test counts on there being no scene.
        delete glScene;
        glScene = nullptr;
        delete scripted_;
    }

    void cubeShowsItsVisibleFacesShaded() {
        // With the light along the viewing axis, a face's brightness depends only on the z part of
        // its turned normal.
        viewState().lightSettings.lightDir = {0, 0, 1};
        VectorPicture pb1;
        pb1.resize(200, 160);
        pb1.setBackColor(viewtest::rgb(0, 155, 155));
        VectorView vv(&pb1, nullptr);
        const auto m = turned(0.5, 0.6);
        // Hands the view a fixed turn, so the picture needs no scene.
        vv.vectorView.matrixSource = [m](std::array<float, 16>& out) { out = m; };
        vv.vectorView.Refresh();
        const QImage& img = pb1.image();
        QCOMPARE(img.size(), QSize(200, 160));
        const auto& e = mBFDHQV4::engine();
        int shown = 0;
        for (int i = 0; i < e.faceCount; ++i) {
            const auto& f = e.faceList[i];
            const auto n = vv.vectorView.eyeNormal(f.normal);
            // Faces that are edge-on or turned away have no pixel of their own to check.
            if (n[2] <= 0.00001f) continue;
            ++shown;
            const ScreenPoint c = vv.vectorView.project(f.centre[0], f.centre[1], f.centre[2]);
            // For a normal along +z, n[2] is cos 0.6, about 0.825, so k is about 0.843 and the
            // colour (200, 120, 40) is drawn as (168, 101, 33).
            const float k = std::fabs(n[2]) * 0.9f + 0.1f;
            const QRgb p = img.pixel(int(c.sx), int(c.sy));
            QVERIFY2(near(p, int(200 * k), int(120 * k), int(40 * k)), f.label.c_str());
            QCOMPARE(qAlpha(p), 255);
        }
        QCOMPARE(shown, 3);
        // The far corner lies outside the cube and must hold the exact background.
        QVERIFY(near(img.pixel(199, 159), 0, 155, 155, 0));
        int black = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) black += img.pixel(x, y) == qRgb(0, 0, 0);
        QVERIFY(black > 150);  // outlines of three faces
        int text = 0;          // the frame rate at the top left
        for (int y = 5; y < 20; ++y)
            for (int x = 5; x < 45; ++x) text += !near(img.pixel(x, y), 0, 155, 155, 0);
        QVERIFY(text > 10);
    }

    void pageAndRedrawRules() {
        QWidget area;
        area.resize(300, 200);
        auto* pb1 = new VectorPicture(&area);
        pb1->setGeometry(0, 0, 120, 100);
        // Hidden explicitly, so it stays hidden when its parent is shown.
        pb1->setVisible(false);
        area.show();
        VectorView vv(pb1, nullptr);
        int frames = 0;
        // Drawing reads the timer, so the counter tells whether a frame was drawn. The test only
        // asks for zero or more than zero, not for the number of readings per frame.
        vv.vectorView.timer = [&frames] { return static_cast<float>(++frames); };
        vv.Display2();
        QCOMPARE(frames, 0);  // hidden
        viewState().sceneColors[1] = viewtest::rgb(10, 20, 30);
        vv.showPage(viewState().sceneColors[1]);
        QVERIFY(pb1->isVisible());
        QVERIFY(frames > 0);
        QVERIFY(near(pb1->image().pixel(119, 99), 10, 20, 30, 0));
        frames = 0;
        vv.Display2();
        QVERIFY(frames > 0);
        frames = 0;
        // The same mark that pb1_MouseDown sets; while it is there, Display2 leaves the drawing to
        // the drag.
        pb1->tag = "M";
        vv.Display2();
        QCOMPARE(frames, 0);  // a button is held
        pb1->tag.clear();
        QTest::mouseClick(pb1, Qt::LeftButton, {}, QPoint(50, 50));
        QVERIFY(frames > 0);
        vv.hidePage();
        QVERIFY(!pb1->isVisible());
    }

    // The handlers are called directly, with the button first and the position last, so the test
    // doesn't depend on how the window system delivers mouse events.
    void dragTurnsTheSceneAndDrawsEachMove() {
        glScene = new CXXX;
        VectorPicture pb1;
        pb1.resize(120, 100);
        pb1.show();
        VectorView vv(&pb1, nullptr);
        int frames = 0;
        vv.vectorView.timer = [&frames] { return static_cast<float>(++frames); };
        std::array<float, 16> before{}, after{};
        glScene->CX_GetMatrix(before);
        vv.pb1_MouseDown(1, 0, 10, 10);
        QCOMPARE(pb1.tag, QString("M"));
        vv.pb1_MouseMove(0, 0, 40, 10);
        QCOMPARE(frames, 0);  // no button: nothing drawn
        // Same point as the move before, but with the button held. The earlier move must not have
        // become the drag's new start, or these 30 pixels of travel would be lost and the matrix
        // would stay as it was.
        vv.pb1_MouseMove(1, 0, 40, 10);
        QVERIFY(frames > 0);
        glScene->CX_GetMatrix(after);
        QVERIFY(before != after);
        // The view must have taken over the turned matrix, not merely redrawn the old one.
        QCOMPARE(vv.vectorView.sceneMatrix, after);
        vv.pb1_MouseUp(1, 0, 40, 10);
        QVERIFY(pb1.tag.isEmpty());
    }

    void netPageOptionsAndPoles() {
        QWidget fr4;
        fr4.resize(240, 460);
        StereoNetPage page(&fr4);
        fr4.show();
        QCOMPARE(page.pbSP()->size(), QSize(237, 237));
        QCOMPARE(page.pbSP()->toolTip(), QString("Double-click to copy to clipboard"));
        QCOMPARE(page.optSP(0)->text(), QString("Draw Wulff-net"));
        QCOMPARE(page.rbSP(2)->text(), QString("Both Hemispheres"));
        QVERIFY(page.rbSP(0)->isChecked());
        page.WULFF_draw();
        // No scene: the identity turn shows face (0 -1 0) at the centre, in its colour.
        QVERIFY(near(page.pbSP()->shown().pixel(118, 118), 200, 120, 40, 0));
        // This tag marks the net as built; copying to the clipboard clears it again.
        QCOMPARE(page.pbSP()->tag(), std::string("!"));
        page.optSP(0)->click();
        QCOMPARE(mWULFF::wulffState().netKind, int16_t(1));
        // After this click the centre pixel, (118, 118) of 237 by 237, is black instead of the
        // face's colour.
        page.optSP(2)->click();
        QVERIFY(near(page.pbSP()->shown().pixel(118, 118), 0, 0, 0, 0));
        page.rbSP(1)->click();
        QCOMPARE(mWULFF::wulffState().mode, int16_t(1));
        page.optSP(0)->setTristate(true);
        page.optSP(0)->setCheckState(Qt::PartiallyChecked);
        // Setting the state from code does not emit clicked, so the handler is called by hand. The
        // third state of the box gives net kind 2, where the plain tick gave 1.
        page.optSP_Click(0);
        QCOMPARE(mWULFF::wulffState().netKind, int16_t(2));
    }

    void doubleClickCopiesNetAndPoles() {
        QWidget fr4;
        fr4.resize(240, 460);
        StereoNetPage page(&fr4);
        fr4.show();
        page.WULFF_draw();
        QTest::mouseDClick(page.pbSP(), Qt::LeftButton, {}, QPoint(100, 100));
        // Checked first because back() on an empty list is undefined. The scripted platform
        // records the message, so no one has to close it.
        QVERIFY(!scripted_->dialogs.shown.empty());
        QCOMPARE(scripted_->dialogs.shown.back().prompt, std::string("Image copied to clipboard"));
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), QSize(237, 237));
        QVERIFY(near(copied.pixel(118, 118), 200, 120, 40, 0));  // a pole
        QVERIFY(near(copied.pixel(3, 3), 255, 255, 255, 0));     // white ground
        // The copy ends with the tag empty and persistence off, so the following WULFF_draw has to
        // build the net again and set the tag anew.
        QVERIFY(page.pbSP()->tag().empty());                     // the net is built anew next time
        QVERIFY(!page.pbSP()->persistent());
        page.WULFF_draw();
        QCOMPARE(page.pbSP()->tag(), std::string("!"));
    }
};

QTEST_MAIN(VectorViewTest)
#include "vector_view_qtest.moc"
