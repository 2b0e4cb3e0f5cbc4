// Lights, scene colour swatches and the face colour palette: presets, swatch clicks through
// the scripted colour dialog, the light direction from the light picture, and the palette's
// colours at its coordinates.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <QtTest>
#include <memory>

#include "engine/colors.h"
#include "platform/testing/scripted.h"
#include "views/qt/color_palette.h"
#include "views/qt/light_colors.h"
#include "views/view_state.h"

using namespace views;

namespace {

// Collects what the controls send out. Most hooks add a word to calls, so a joined string checks
// their order as well as their number; setLightColor only stores the values and does not appear
// there. The hooks keep this object's address, so it must stay in place while the controls live.
struct Recorder {
    QStringList calls;
    std::array<std::array<float, 4>, 3> light{};
    // No test expects -1 in all three parts, so a position that was never sent can be told from a
    // real one.
    std::array<float, 3> position{-1, -1, -1};
    OptionHooks hooks() {
        OptionHooks h;
        h.Refresh = [this] { calls << "refresh"; };
        h.setFacesData = [this](int32_t c) { calls << QString("faces(%1)").arg(c); };
        h.setBFDHData = [this] { calls << "all"; };
        h.setLightColor = [this](int which, const std::array<float, 4>& c) { light[which] = c; };
        h.setLightPosition = [this](float x, float y, float z) {
            position = {x, y, z};
            calls << "position";
        };
        h.setMonoColour = [this](int32_t c) { calls << QString("mono(%1)").arg(c); };
        h.setVectorBackground = [this](int32_t c) { calls << QString("pb1(%1)").arg(c); };
        return h;
    }
};

using Rgba4 = std::array<float, 4>;

// Lines at fractional coordinates may land on either neighbouring pixel.
bool colourNear(const QImage& img, int x, int y, QColor c) {
    // The colour itself must match exactly; only the place may be off by one. The valid() test
    // keeps the search inside the picture when the point lies on its border.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (img.valid(x + dx, y + dy) && img.pixelColor(x + dx, y + dy) == c) return true;
    return false;
}

bool anyBlue(const QImage& img) {
    // The limit on red keeps white out, whose blue is high too, so the blue cross is found on a
    // light ground.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).blue() > 200 && img.pixelColor(x, y).red() < 100) return true;
    return false;
}

}  // namespace

// Qt Test runs init before and cleanup after each test function and each row of its data, so every
// row starts with fresh controls and an empty record. The raw pointers are set anew in init and
// must not be used once the window is gone.
class OptionColorsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    LightColors* lights = nullptr;
    ColorPalette* pal = nullptr;
    Recorder rec;
    std::unique_ptr<platform::testing::Scripted> scripted;

  private slots:
    void init() {
        resetViewState();
        applyStartDefaults();
        // These follow applyStartDefaults so that they override it, and precede the controls,
        // which are then built on known lights. The distance 30 is the factor the light position
        // tests multiply by.
        viewState().lightSettings.lightDistance = 30;
        viewState().lightSettings.lightColor = {0, 0xFFFFFF, 0xFFFFFF};
        scripted = std::make_unique<platform::testing::Scripted>();
        // Assigned in place, so the hooks made below point at the same record throughout the test.
        rec = Recorder{};
        window = std::make_unique<QWidget>();
        window->resize(480, 300);
        lights = new LightColors(new QGroupBox(window.get()), new QGroupBox(window.get()),
                                 rec.hooks(), window.get());
        pal = new ColorPalette(rec.hooks(), window.get());
        pal->setGeometry(0, 200, 220, 30);
        window->show();
        // Building and showing the controls may already call hooks; the record is emptied so that
        // the tests see just their own calls.
        rec.calls.clear();
    }
    void cleanup() {
        // The controls go first, while the scripted platform they may still use is there.
        window.reset();
        scripted.reset();
    }

    void presets_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("ambient");
        QTest::addColumn<int>("diffuse");
        QTest::addColumn<int>("specular");
        QTest::addColumn<float>("canvasAmbient");
        QTest::addColumn<float>("canvasDiffuse");
        QTest::addColumn<float>("canvasSpecular");
        QTest::addColumn<float>("distance");
        // Grey 192 is expected on the canvas as exactly 0.753, not as 192 / 255 = 0.75294: the
        // arrays are compared without tolerance, so a preset has to send the short fraction
        // itself.
        const int grey = rgb(192, 192, 192);
        QTest::newRow("Default") << 0 << 0 << 0xFFFFFF << 0xFFFFFF << 0.0f << 1.0f << 1.0f << 30.0f;
        QTest::newRow("Flat") << 1 << grey << 0 << 0 << 0.753f << 0.0f << 0.0f << 12.0f;
        QTest::newRow("grey") << 2 << 0 << grey << 0 << 0.0f << 0.753f << 0.0f << 12.0f;
    }
    void presets() {
        QFETCH(int, index);
        QFETCH(int, ambient);
        QFETCH(int, diffuse);
        QFETCH(int, specular);
        QFETCH(float, canvasAmbient);
        QFETCH(float, canvasDiffuse);
        QFETCH(float, canvasSpecular);
        QFETCH(float, distance);
        // Set to 12, unlike the default 30, to show which presets touch the distance: the Default
        // row expects 30 again, the other two leave 12.
        viewState().lightSettings.lightDistance = 12;
        // Presets 0 and 1 are reached through their buttons; preset 2 is called directly.
        if (index < 2)
            lights->presetButton(index)->click();
        else
            lights->btDEFLIGHT_Click(2);
        const LightSettings& ls = viewState().lightSettings;
        QCOMPARE(ls.lightColor, (std::array<int32_t, 3>{ambient, diffuse, specular}));
        QCOMPARE(lights->swatchColour(0), ambient);
        QCOMPARE(lights->swatchColour(1), diffuse);
        QCOMPARE(lights->swatchColour(2), specular);
        QCOMPARE(rec.light[0], (Rgba4{canvasAmbient, canvasAmbient, canvasAmbient, 1}));
        QCOMPARE(rec.light[1], (Rgba4{canvasDiffuse, canvasDiffuse, canvasDiffuse, 1}));
        QCOMPARE(rec.light[2], (Rgba4{canvasSpecular, canvasSpecular, canvasSpecular, 1}));
        QCOMPARE(ls.lightDistance, distance);
        // Holds for the row named Flat as well: that preset works by leaving ambient light alone,
        // with diffuse and specular at zero, and does not switch flat lighting on. The int16_t is
        // needed because QCOMPARE wants both sides of one type.
        QCOMPARE(ls.flatLighting, int16_t{0});
        QCOMPARE(rec.calls.join(' '), QString("refresh"));  // the light is not moved
    }

    void applyLightColorsSendsFractions() {
        // The values divide neatly by 255: 51 gives 0.2 and 102 gives 0.4. All the lights are sent
        // before one single refresh.
        viewState().lightSettings.lightColor = {rgb(51, 102, 255), 0, rgb(255, 0, 0)};
        lights->applyLightColors();
        QCOMPARE(rec.light[0], (Rgba4{0.2f, 0.4f, 1.0f, 1}));
        QCOMPARE(rec.light[2], (Rgba4{1.0f, 0, 0, 1}));
        QCOMPARE(lights->swatchColour(0), rgb(51, 102, 255));
        QCOMPARE(rec.calls.join(' '), QString("refresh"));
    }

    void swatchClicks_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("calls");
        // rgb keeps red in the low byte, so this is 10 + 5120 + 1966080 = 1971210, the number
        // expected inside pb1(...). Scene colours end in two refreshes, a light in one, and a
        // cancelled dialog still rebuilds.
        const int c = rgb(10, 20, 30);
        QTest::newRow("background") << 3 << false << QString("pb1(%1) refresh refresh").arg(c);
        QTest::newRow("unit cell") << 4 << false << "all refresh refresh";
        QTest::newRow("edge lines") << 5 << false << "all refresh refresh";
        QTest::newRow("cylinders") << 6 << false << "all refresh refresh";
        QTest::newRow("normals") << 7 << false << "all refresh refresh";
        QTest::newRow("labels") << 8 << false << "refresh refresh";
        QTest::newRow("cancel still rebuilds") << 5 << true << "all refresh refresh";
        QTest::newRow("diffuse light") << 1 << false << "refresh";
    }
    void swatchClicks() {
        QFETCH(int, index);
        QFETCH(bool, cancel);
        QFETCH(QString, calls);
        const int32_t chosen = rgb(10, 20, 30);
        ViewState& vs = viewState();
        // Swatches 0 to 2 are the lights and those from 3 on are scene colours, stored two places
        // lower: swatch 3 is sceneColors[1] and swatch 8 is sceneColors[6]. The old value is read
        // before the click so that a cancel can be checked against it.
        const int32_t before =
            index >= 3 ? vs.sceneColors[index - 2] : vs.lightSettings.lightColor[index];
        // An empty optional stands for a cancelled dialog. The answer has to be queued before the
        // click, since the dialog takes it while the click is being handled.
        scripted->dialogs.colorAnswers.push_back(cancel ? std::optional<long>()
                                                        : std::optional<long>(chosen));
        QTest::mouseClick(lights->swatch(index), Qt::LeftButton);
        const int32_t want = cancel ? before : chosen;
        const int32_t now =
            index >= 3 ? vs.sceneColors[index - 2] : vs.lightSettings.lightColor[index];
        QCOMPARE(now, want);
        QCOMPARE(lights->swatchColour(index), want);
        QCOMPARE(rec.calls.join(' '), calls);
        if (index == 1) QCOMPARE(rec.light[1], (Rgba4{10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1}));
    }

    // Only the left button, released over the swatch, opens its colour dialog.
    void swatchesAnswerTheLeftButtonOnly_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("outside");
        QTest::addColumn<bool>("opens");
        QTest::newRow("left") << int(Qt::LeftButton) << false << true;
        QTest::newRow("right") << int(Qt::RightButton) << false << false;
        QTest::newRow("middle") << int(Qt::MiddleButton) << false << false;
        QTest::newRow("left released elsewhere") << int(Qt::LeftButton) << true << false;
    }
    void swatchesAnswerTheLeftButtonOnly() {
        QFETCH(int, button);
        QFETCH(bool, outside);
        QFETCH(bool, opens);
        const int32_t chosen = rgb(1, 2, 3);
        // One light swatch and one scene swatch, as the two kinds take different paths after the
        // dialog.
        for (int index : {1, 4}) {
            // An answer left over from a swatch that did not open would otherwise still be queued
            // for the next one.
            scripted->dialogs.colorAnswers.clear();
            scripted->dialogs.colorAnswers.push_back(chosen);
            QLabel* sw = lights->swatch(index);
            const QPoint at = outside ? QPoint(sw->width() + 5, 2) : QPoint(3, 3);
            // Only the release is sent, without a press, so the swatch must act on the release and
            // check for itself that the point lies within it. Whether the queued answer was used
            // up tells if the dialog opened.
            QTest::mouseRelease(sw, Qt::MouseButton(button), {}, at);
            QCOMPARE(scripted->dialogs.colorAnswers.empty(), opens);
            QCOMPARE(lights->swatchColour(index) == chosen, opens);
        }
    }

    void lightDirection_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("press");
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<float>("dx");
        QTest::addColumn<float>("dy");
        QTest::addColumn<float>("dz");
        // The picture is 96 x 96: centre (48, 48), radius 43.2.
        QTest::newRow("centre") << 1 << false << 48.0f << 48.0f << true << 0.0f << 0.0f << 1.0f;
        // The offset is divided by the radius: (91.19 - 48) / 43.2 is just under 1. Screen y grows
        // downwards, so the point at 4.81 near the top gives a positive dy.
        QTest::newRow("right edge")
            << 1 << false << 91.19f << 48.0f << true << 1.0f << 0.0f << 0.0f;
        QTest::newRow("top edge") << 1 << false << 48.0f << 4.81f << true << 0.0f << 1.0f << 0.0f;
        // The point (5, 5) is inside the picture but 43 away from the centre on both axes, about
        // 60.8 in all, more than the radius 43.2.
        QTest::newRow("outside the circle")
            << 1 << false << 5.0f << 5.0f << false << 0.f << 0.f << 0.f;
        QTest::newRow("outside the picture")
            << 1 << false << 48.0f << 120.0f << false << 0.f << 0.f << 0.f;
        // A move counts with the left button alone: 2 is refused, and so is 3, which is both
        // buttons together. A press with the right button is accepted, as the last row shows.
        QTest::newRow("right drag") << 2 << false << 48.0f << 48.0f << false << 0.f << 0.f << 0.f;
        QTest::newRow("both buttons") << 3 << false << 48.0f << 48.0f << false << 0.f << 0.f << 0.f;
        QTest::newRow("right press") << 2 << true << 48.0f << 48.0f << true << 0.0f << 0.0f << 1.0f;
    }
    void lightDirection() {
        QFETCH(int, button);
        QFETCH(bool, press);
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(bool, moves);
        QFETCH(float, dx);
        QFETCH(float, dy);
        QFETCH(float, dz);
        QCOMPARE(lights->pbLIGHT()->size(), QSize(96, 96));
        auto& dir = viewState().lightSettings.lightDir;
        // A direction that no row expects, so both a missing move and an unwanted one can be seen.
        dir = {0.6f, 0.0f, 0.8f};
        if (press)
            lights->pbLIGHT_MouseDown(static_cast<int16_t>(button), 0, x, y);
        else
            lights->pbLIGHT_MouseMove(static_cast<int16_t>(button), 0, x, y);
        if (!moves) {
            QCOMPARE(dir, (std::array<float, 3>{0.6f, 0.0f, 0.8f}));
            QVERIFY(rec.calls.isEmpty());
            return;
        }
        QVERIFY(std::abs(dir[0] - dx) < 0.01f && std::abs(dir[1] - dy) < 0.01f &&
                std::abs(dir[2] - dz) < 0.01f);
        // The position has to be sent before the refresh, or the redrawn view would still show the
        // old light. It is the direction times the distance 30 set in init.
        QCOMPARE(rec.calls.join(' '), QString("position refresh"));
        QCOMPARE(rec.position[0], dir[0] * 30);
        QCOMPARE(rec.position[2], dir[2] * 30);
        // the blue cross marks the point
        QVERIFY(colourNear(lights->pbLIGHT()->image(), static_cast<int>(x) - 6, static_cast<int>(y),
                           QColor(0, 0, 255)));
    }

    void lightPictureAtTheCentre() {
        lights->pbLIGHT_MouseDown(1, 0, 48, 48);
        QCOMPARE(lights->pbLIGHT()->toolTip(), QString("0.00 0.00 1.00"));
        QCOMPARE(rec.position, (std::array<float, 3>{0, 0, 30}));
        // shown again from the page: circle and ticks, no cross
        lights->drawLightPosition(-99, -99);
        const QImage& img = lights->pbLIGHT()->image();
        QVERIFY(colourNear(img, 48, 20, Qt::black));  // the upper tick
        QVERIFY(colourNear(img, 20, 48, Qt::black));  // the left tick
        // The point (30, 30) lies about 25.5 from the centre, inside the circle and off both
        // ticks, so black here would mean stray lines.
        QVERIFY(!colourNear(img, 30, 30, Qt::black));
        QVERIFY(!anyBlue(img));
        QCOMPARE(lights->pbLIGHT()->toolTip(), QString("0.00 0.00 1.00"));
    }

    void sceneSwatchesAtStart() {
        // Scene colour 4 belongs to swatch 6. It is changed behind the controls' back, so the
        // swatch can show it only if initOptionColors reads the state again.
        viewState().sceneColors[4] = rgb(1, 2, 3);
        lights->initOptionColors();
        QCOMPARE(lights->swatchColour(6), rgb(1, 2, 3));
        QCOMPARE(lights->swatch(3)->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(window->findChild<QWidget*>("Label1(6)")->property("text").toString(),
                 QString("Edges (Cylinders)"));
    }

    // ---- the palette: 220 x 30, hue columns 2 pixels wide from x = 8, swatch from x = 210 ----

    void paletteAtStart() {
        // The tag holds the colour as decimal text: 16776960 is 0xFFFF00, which with red in the
        // low byte is cyan, the same colour the swatch shows.
        QCOMPARE(pal->property("tag").toString(), QString("16776960"));
        QCOMPARE(pal->pixel(215, 15), rgb(0, 255, 255));
        QCOMPARE(pal->pixel(210, 0), 0);  // the outline
        for (int x = 0; x < 208; ++x) QCOMPARE(pal->pixel(x, 0), 0xFFFFFF);
        const int32_t red = pal->pixel(8, 15);
        QCOMPARE(red, mHSBRGB::HSBtoRGB(0, 239, 120));
        QVERIFY(mCOLOR::getRed(red) > 240 && mCOLOR::getGreen(red) < 15 &&
                mCOLOR::getBlue(red) < 15);
        // Column (206 - 8) / 2 = 99 is the last hue column, and its hue 237 stays just short of
        // coming round to red again.
        QCOMPARE(pal->pixel(206, 15), mHSBRGB::HSBtoRGB(237, 239, 120));
        QCOMPARE(pal->pixel(3, 15), rgb(128, 128, 128));  // 255 - 15 * 8.5 = 127.5, to even
        // A point off the picture gives -1, which cannot be mistaken for a colour, while 0 is
        // black and a valid answer.
        QCOMPARE(pal->pixel(300, 15), -1);
    }

    void palettePicks_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<int>("paletteAfter");
        QTest::addColumn<QString>("calls");
        const int cyan = 16776960;
        // A left press changes the palette's own colour and calls no hook; a right press colours
        // the faces and leaves the palette at cyan. The order faces, refresh, mono is part of what
        // is expected.
        QTest::newRow("grey top") << 1 << 3.0f << 0.0f << 0xFFFFFF << "";
        QTest::newRow("origin picks nothing") << 1 << 0.0f << 0.0f << cyan << "";
        // Black is 0 and still has to be applied: the row after this one expects faces(0) and
        // mono(0), so zero must not be taken for "nothing picked".
        QTest::newRow("red column") << 1 << 8.0f << 15.0f << mHSBRGB::HSBtoRGB(0, 239, 120) << "";
        QTest::newRow("right on black")
            << 2 << 50.0f << 30.0f << cyan << "faces(0) refresh mono(0)";
        QTest::newRow("right on red")
            << 2 << 8.0f << 15.0f << cyan
            << QString("faces(%1) refresh mono(%1)").arg(mHSBRGB::HSBtoRGB(0, 239, 120));
        QTest::newRow("right off the picture") << 2 << -40.0f << 15.0f << cyan << "";
    }
    void palettePicks() {
        QFETCH(int, button);
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(int, paletteAfter);
        QFETCH(QString, calls);
        pal->pbCOL_MouseDown(static_cast<int16_t>(button), 0, x, y);
        QCOMPARE(pal->paletteColour(), paletteAfter);
        QCOMPARE(pal->pixel(215, 15), paletteAfter);
        QCOMPARE(rec.calls.join(' '), calls);
        QVERIFY(scripted->dialogs.colorAnswers.empty());
    }

    void paletteSwatchOpensTheDialog() {
        // The first press is cancelled and must leave cyan in place. The second goes through a
        // real mouse click, so the widget's event handling is covered too; 18 + 52 * 256 + 86 *
        // 65536 = 5649426 is the tag it leaves.
        scripted->dialogs.colorAnswers.push_back(std::nullopt);
        pal->pbCOL_MouseDown(1, 0, 215, 10);
        QCOMPARE(pal->paletteColour(), 16776960);
        scripted->dialogs.colorAnswers.push_back(rgb(18, 52, 86));
        QTest::mouseClick(pal, Qt::LeftButton, {}, QPoint(215, 10));
        QCOMPARE(pal->property("tag").toString(), QString("5649426"));
        QCOMPARE(pal->pixel(215, 15), rgb(18, 52, 86));
    }

    void paletteMoves() {
        pal->pbCOL_MouseMove(0, 0, 5, 5);
        QCOMPARE(pal->toolTip(), QString("Select Gray"));
        pal->pbCOL_MouseMove(0, 0, 100, 5);
        QCOMPARE(pal->toolTip(), QString("Select Color"));
        // Dragging over the swatch with the left button shows the hint only. No answer is queued,
        // and the colour must stay cyan: the dialog belongs to a press.
        pal->pbCOL_MouseMove(1, 0, 215, 5);
        QCOMPARE(pal->toolTip(), QString("Click To Show Color Dialog"));
        QCOMPARE(pal->paletteColour(), 16776960);
        // A left drag over the hues picks as it moves and lets pending events run once per move,
        // so the count rises by exactly one.
        const int before = scripted->desktop.eventsProcessed;
        pal->pbCOL_MouseMove(1, 0, 8, 15);
        QCOMPARE(pal->paletteColour(), mHSBRGB::HSBtoRGB(0, 239, 120));
        QCOMPARE(pal->pixel(215, 15), mHSBRGB::HSBtoRGB(0, 239, 120));
        QCOMPARE(scripted->desktop.eventsProcessed, before + 1);
        pal->pbCOL_MouseMove(2, 0, 3, 0);
        // The record holds the right drag alone, which shows that the hovering and the left drags
        // before it called no hook. 16777215 is the white at the top of the grey strip.
        QCOMPARE(rec.calls.join(' '), QString("faces(16777215) refresh mono(16777215)"));
    }

    void tagFromTheFaceTableRedrawsTheSwatch() {
        // Setting the property from outside has to redraw the swatch without any mouse event. 255
        // fills the low byte, which is red, and the hue columns must come through the redraw
        // unchanged.
        pal->setProperty("tag", QString("255"));
        QCOMPARE(pal->pixel(215, 15), rgb(255, 0, 0));
        QCOMPARE(pal->pixel(8, 15), mHSBRGB::HSBtoRGB(0, 239, 120));
    }
};

QTEST_MAIN(OptionColorsTest)
#include "option_colors_qtest.moc"
