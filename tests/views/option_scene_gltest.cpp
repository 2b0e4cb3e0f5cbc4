// The option pages on the real scene and canvas: light 1 takes the colours and the position,
// the block model's list is built by its switch, the palette's right button paints the faces.
#include <QGroupBox>
#include <QSlider>
#include <QTreeWidget>
#include <QWidget>
#include <QtTest>

#include "engine/model.h"
#include "platform/frame.h"
#include "platform/testing/scripted.h"
#include "tests/views/crystal_fixture.h"
#include "views/qt/canvas_handlers.h"
#include "views/qt/color_palette.h"
#include "views/qt/light_colors.h"
#include "views/qt/option_page.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "views/view_state.h"

using namespace views;

// Runs the pages with sceneOptionHooks() in place of recorded ones, so results are read from the
// lights, the display lists and the pixels. Every test gets a new window and scene.
class OptionSceneTest : public QObject {
    Q_OBJECT
    QWidget* win = nullptr;
    // The window owns the canvas as its child; the scene belongs to no widget and is deleted
    // through glScene.
    glxCtl* canvas = nullptr;
    CXXX* scene = nullptr;
    LightColors* lights = nullptr;
    OptionPage* page = nullptr;
    ColorPalette* pal = nullptr;

  private slots:
    void init() {
        resetViewState();
        applyStartDefaults();
        platform::installMainFrame(nullptr);
        win = new QWidget;
        win->resize(700, 400);
        canvas = new glxCtl(win);
        canvas->setGeometry(260, 0, 400, 300);
        new CanvasHandlers(canvas, CanvasHandlerOptions{}, win);
        glCanvas = canvas;
        // The scene pointer is global and may still hold one from before; deleting null does
        // nothing.
        delete glScene;
        glScene = scene = new CXXX;
        canvas->start();
        auto* fr23 = new QGroupBox(win);
        lights = new LightColors(new QGroupBox(win), new QGroupBox(win), sceneOptionHooks(), win);
        page = new OptionPage(new QGroupBox(win), fr23, new QSlider(win), sceneOptionHooks(),
                              lights, win);
        pal = new ColorPalette(sceneOptionHooks(), win);
        pal->setGeometry(0, 350, 220, 30);
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win));
        // Display lists need a GL context, which the canvas has only once its window is shown, so
        // nothing is built before this holds.
        QTRY_VERIFY(canvas->isValid());
        page->initOptionTree();
        viewtest::makeCube();
        // Comes after makeCube() because the lists are built from the crystal the engine holds at
        // that moment.
        scene->setBFDHData();
        scene->zoomOrtho();
    }
    void cleanup() {
        delete win;
        win = nullptr;
        delete glScene;
        // Clearing both pointers keeps the next init() from deleting the same scene twice.
        glScene = scene = nullptr;
    }

    void lightColoursAndPositionReachLightOne() {
        GlxLight& l = canvas->lights().item(1);
        // Channels are scaled by 255: 51 gives 0.2 in ambient red, and 102 gives 0.4 in diffuse
        // green.
        viewState().lightSettings.lightColor = {viewtest::rgb(51, 0, 0), viewtest::rgb(0, 102, 0),
                                                0};
        lights->applyLightColors();
        QCOMPARE(l.ambient.r, 0.2f);
        QCOMPARE(l.diffuse.g, 0.4f);
        QCOMPARE(l.specular.b, 0.0f);
        lights->btDEFLIGHT_Click(1);
        // The comparison is tight: 192/255 = 0.75294 unrounded would not pass as 0.753.
        QCOMPARE(l.ambient.g, 0.753f);
        QCOMPARE(l.diffuse.r, 0.0f);
        // A press at 48, 48 has to put the light on the axis, x = y = 0, at depth 30.
        lights->pbLIGHT_MouseDown(1, 0, 48, 48);
        QCOMPARE(l.position, (std::array<float, 3>{0, 0, 30}));
    }

    void blockModelSwitchBuildsItsList() {
        // Makes sure the list is absent first, so that finding it below proves the tick built it.
        QVERIFY(!scene->lists.built(16));
        page->tree()->topLevelItem(10)->setCheckState(0, Qt::Checked);
        QVERIFY(scene->lists.built(16));
        QVERIFY(viewState().optionSwitch[swHideFaces] != 0);
    }

    // A crystal the blocks cannot be sized for is answered with a message; the program goes
    // on and the block model stays off.
    void blockModelErrorsAreReported() {
        platform::testing::ScriptedDialogs dialogs;
        platform::installDialogs(&dialogs);
        mBFDHQV4::engine().minRadius = 0;  // a vertex at the centre: blocks of no size
        page->tree()->topLevelItem(10)->setCheckState(0, Qt::Checked);
        // Uninstalled before the checks: a failing one returns at once and would leave a pointer
        // to the dead local dialogs.
        platform::installDialogs(nullptr);
        QCOMPARE(dialogs.shown.size(), size_t(1));
        QCOMPARE(dialogs.shown[0].title, std::string("Hauy Block-Model"));
        QVERIFY(dialogs.shown[0].prompt.find("Division by zero") != std::string::npos);
        // The click had ticked node 11, so the failure must take back the switch and the tick, and
        // those of node 8 that go with it.
        QCOMPARE(viewState().optionSwitch[swHauy], int16_t(0));
        QCOMPARE(viewState().optionSwitch[swHideFaces], int16_t(0));
        QVERIFY(!page->ticked(11));
        QVERIFY(!page->ticked(8));
        QVERIFY(!scene->lists.built(16));
    }

    // The width set on the slider stays through a rebuild of every list.
    void cylinderWidthSurvivesARebuild() {
        viewState().optionSwitch[swHideFaces] = 1;
        viewState().sceneColors[1] = 0;
        auto bright = [this] {
            scene->Refresh();
            const QImage img = canvas->grabFramebuffer();
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QRgb p = img.pixel(x, y);
                    // All three channels must exceed 100, so pure red, green or blue and the
                    // default background (0, 155, 155) are not counted.
                    if (qRed(p) > 100 && qGreen(p) > 100 && qBlue(p) > 100) ++n;
                }
            return n;
        };
        scene->clinoGraphic();
        const int thin = bright();
        // 100/2000 = 0.05, ten times the start position's 0.005; asking for only three times the
        // pixels leaves room for overlap and perspective.
        page->slW()->setValue(100);  // 0.05
        QCOMPARE(viewState().cylinderWidth, 0.05f);
        const int thick = bright();
        QVERIFY2(thick > 3 * thin, QByteArray::number(thin) + " " + QByteArray::number(thick));
        scene->setBFDHData();
        // An equal count shows that the rebuild used the slider's width and did not fall back to
        // the start value.
        QCOMPARE(bright(), thick);
    }

    void paletteRightButtonPaintsTheFaces() {
        QVERIFY(!scene->bMONO);
        pal->pbCOL_MouseDown(2, 0, 8, 15);
        QVERIFY(scene->bMONO);
        // Black is colour 0, which stands for no mono colour, so this press undoes the one before.
        pal->pbCOL_MouseDown(2, 0, 50, 30);  // black: each face its own colour again
        QVERIFY(!scene->bMONO);
        page->applyDisplayStyle(2);  // the mono style takes the applet colour (no hook: 0)
        QVERIFY(!scene->bMONO);
    }
};

QTEST_MAIN(OptionSceneTest)
#include "option_scene_gltest.moc"
