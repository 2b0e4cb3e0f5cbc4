// The stereographic projection without a window: projection of known poles in each
// hemisphere mode, the poles drawn for each option, the nets' geometry and the cached net.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/model.h"
#include "tests/views/crystal_fixture.h"
#include "views/wulff_math.h"

using namespace mWULFF;

namespace {

// The side is odd, so the centre kC is 118.5, half way across pixel 118. A net of radius 115 then
// spans 3.5 to 233.5 and leaves a white margin in which stray pixels can be noticed.
constexpr int kSide = 237;
constexpr float kC = kSide / 2.0f;  // net centre
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kNetGrey = viewtest::rgb(200, 200, 200);

// A picture in memory: single pixels are real, lines, circles and texts are recorded.
class MemoryNet : public NetSurface {
  public:
    // The fill colour is recorded even for a hollow circle, where it is just the last colour set;
    // it has meaning only when filled is true.
    struct Circle {
        float x, y, r;
        int32_t colour;
        bool filled;
        int32_t fill;
    };
    struct Line {
        float x1, y1, x2, y2;
        int32_t colour;
        bool dotted;
    };
    struct Text {
        int x, y;
        std::string s;
    };
    // Three layers: picture is the background, image is what persistent drawing changes, and
    // screen is what non-persistent drawing changes. The initialisers of image and screen copy
    // picture, so picture has to stay declared first.
    std::vector<int32_t> picture = std::vector<int32_t>(kSide * kSide, kWhite), image = picture,
                         screen = picture;
    std::vector<Circle> circles;
    std::vector<Line> lines;
    std::vector<Text> texts;
    int backgroundsLaid = 0, ellipseClips = 0;
    bool persistent = false, fillTransparent = true, dotted = false;
    bool clipped = false;
    int cl = 0, ct = 0, cr = 0, cb = 0;
    std::string tag_;
    int32_t fore = 0, fill = 0;

    float width() const override { return kSide; }
    float height() const override { return kSide; }
    std::string tag() const override { return tag_; }
    void setTag(const std::string& t) override { tag_ = t; }
    void setForeColor(int32_t c) override { fore = c; }
    int32_t foreColor() const override { return fore; }
    void setFillTransparent(bool on) override { fillTransparent = on; }
    void setFillColor(int32_t c) override { fill = c; }
    void setDotted(bool on) override { dotted = on; }
    // Leaving persistent mode copies image to screen, so later drawing lies over the finished net
    // without altering it. Entering persistent mode copies nothing.
    void setPersistent(bool on) override {
        persistent = on;
        if (!on) screen = image;
    }
    // All three layers turn white, but the recorded circles, lines and texts stay until cls. The
    // counter lets a test tell a rebuilt net from a reused one.
    void layBackgroundPicture() override {
        ++backgroundsLaid;
        picture.assign(picture.size(), kWhite);
        image = screen = picture;
    }
    // From here on a persistent cls restores the drawn image instead of a white picture.
    void takeImageAsBackground() override { picture = image; }
    // Clearing goes back one layer: image returns to picture in persistent mode, screen returns to
    // image otherwise. This is also the one place that empties the recorded shapes, so a test that
    // draws twice and expects one circle relies on the drawing code clearing first.
    void cls() override {
        (persistent ? image : screen) = persistent ? picture : image;
        circles.clear();
        lines.clear();
        texts.clear();
    }
    // The call is counted because the tests use it to tell which net was drawn: the polar net
    // leaves the count alone, the Wulff net raises it by one.
    void clipEllipse(int l, int t, int r, int b) override {
        ++ellipseClips;
        clipped = true;
        cl = l, ct = t, cr = r, cb = b;
    }
    // The rectangle is ignored: the call just lifts the ellipse, leaving the picture's own edges
    // as the limit.
    void clipRect(int, int, int, int) override { clipped = false; }
    void releaseClip() override { clipped = false; }
    // The bounds test comes first, which keeps the pixel index valid for getPixel and setPixel.
    // The ellipse is tested at the pixel's middle: with a clip of 0 to 10 both ways, pixel (0, 4)
    // gives 0.81 + 0.01 and is inside, while pixel (0, 0) gives 0.81 + 0.81 and is outside.
    bool inside(int x, int y) const {
        if (x < 0 || y < 0 || x >= kSide || y >= kSide) return false;
        if (!clipped) return true;
        const double a = (cr - cl) / 2.0, b = (cb - ct) / 2.0;
        const double dx = (x + 0.5 - (cl + a)) / a, dy = (y + 0.5 - (ct + b)) / b;
        return dx * dx + dy * dy <= 1;
    }
    std::vector<int32_t>& target() { return persistent ? image : screen; }
    // A pixel outside the picture or the clip reads as -1, which cannot be confused with a colour
    // between 0 and 0xFFFFFF.
    int32_t getPixel(int x, int y) override { return inside(x, y) ? target()[y * kSide + x] : -1; }
    void setPixel(int x, int y, int32_t c) override {
        if (inside(x, y)) target()[y * kSide + x] = c;
    }
    // A line changes no pixel and ignores the clip. Pixel checks therefore see just what went
    // through setPixel, and lines have to be checked through this list.
    void line(float x1, float y1, float x2, float y2, int32_t c) override {
        lines.push_back({x1, y1, x2, y2, c, dotted});
    }
    // The surface is told whether filling is transparent, so the flag is inverted here to record
    // whether the circle is filled.
    void circle(float x, float y, float r, int32_t c) override {
        circles.push_back({x, y, r, c, !fillTransparent, fill});
    }
    void text(int x, int y, const std::string& s) override { texts.push_back({x, y, s}); }
    // There is no bounds check here: callers must keep x and y between 0 and 236.
    int32_t shownAt(int x, int y) const { return (persistent ? image : screen)[y * kSide + x]; }
};

// Rows of the scene rotation: u = r0.n, v = r2.n, w = -r1.n, in OpenGL column order.
std::array<float, 16> rotation(std::array<float, 3> r0, std::array<float, 3> r1,
                               std::array<float, 3> r2) {
    // Element 4 * c + row holds row and column c, so each argument becomes a row. For kLookDownC
    // the second row is (0, 0, -1), which makes w = -r1.n equal to z: the pole (0, 0, 1) faces the
    // viewer and lands in the centre.
    std::array<float, 16> m{};
    for (int c = 0; c < 3; ++c) {
        m[4 * c] = r0[c];
        m[4 * c + 1] = r1[c];
        m[4 * c + 2] = r2[c];
    }
    m[15] = 1;
    return m;
}
// The crystal's c axis towards the viewer, a to the right, b up.
const std::array<float, 16> kLookDownC = rotation({1, 0, 0}, {0, 0, -1}, {0, 1, 0});

// Puts the global net and engine state into a known condition before each test, with the rotation
// under the test's control.
struct NetFixture : ::testing::Test {
    MemoryNet pic;
    std::array<float, 16> matrix = kLookDownC;
    void SetUp() override {
        // The reset has to come before the clip bounds are set below, because it would discard
        // them.
        resetWulffState();
        mBFDHQV4::resetEngine();
        // The lambda reads the member at the time of the call, so a test can assign a new matrix
        // between two draws and the next draw uses it.
        matrixSource() = [this](std::array<float, 16>& m) { m = matrix; };
        // as WULFF_draw sets them for the picture
        wulffState().clipRight = kSide;
        wulffState().clipBottom = kSide;
    }
    // The source holds a pointer to this fixture and is global, so it must be dropped before the
    // fixture is destroyed.
    void TearDown() override { matrixSource() = nullptr; }
    static void poles(std::initializer_list<std::pair<std::array<float, 3>, const char*>> list) {
        auto& e = mBFDHQV4::engine();
        // The list gets one blank record more than faceCount announces; code that walks the faces
        // has to stop at the count, not at the size of the list.
        e.faceList.assign(list.size() + 1, {});
        e.faceCount = static_cast<int16_t>(list.size());
        int i = 0;
        for (const auto& [n, label] : list) {
            auto& f = e.faceList[static_cast<size_t>(i)];
            f.normal = n;
            // The red part numbers the pole: the first gets 10, the second 20. A test can thus
            // tell by colour which pole a line belongs to.
            f.colour = viewtest::rgb(10 * (i + 1), 20, 30);
            f.setLabel(label);
            ++i;
        }
    }
};

// The weights 0 and 1 must return the end colours exactly. The two halves in the last case
// separate the rounding rules: rounding halves up would turn 12.5 into 13, and truncating would
// turn 37.5 into 37.
TEST(BlendColor, PerChannelWithHalvesToEven) {
    EXPECT_EQ(blendColor(0, kWhite, 0), 0);
    EXPECT_EQ(blendColor(0, kWhite, 1), kWhite);
    EXPECT_EQ(blendColor(0, kWhite, 0.5f), viewtest::rgb(128, 128, 128));  // 127.5
    EXPECT_EQ(blendColor(viewtest::rgb(10, 20, 30), viewtest::rgb(20, 40, 60), 0.25f),
              viewtest::rgb(12, 25, 38));  // 12.5 -> 12, 37.5 -> 38
}

// The expected px and py are offsets from the net's centre with y upwards, and they are not looked
// at when shown is false.
struct StereoCase {
    const char* name;
    int16_t mode;
    Vec3f v;
    bool shown;
    float px, py;
};
class Stereo : public ::testing::TestWithParam<StereoCase> {};

TEST_P(Stereo, ProjectsOnePole) {
    resetWulffState();
    wulffState().mode = GetParam().mode;
    Vec3f v = GetParam().v;
    const auto p = STEREOXY(kNetRadius, v);
    // A hidden pole is recognised by its first coordinate alone; the second is not part of the
    // check.
    if (!GetParam().shown) {
        EXPECT_EQ(p[0], kHidden);
        return;
    }
    EXPECT_NEAR(p[0], GetParam().px, 1e-3);
    EXPECT_NEAR(p[1], GetParam().py, 1e-3);
}
// A pole at an angle t from the viewing axis lands at 115 * tan(t / 2). For 45 degrees that is 115
// * tan(22.5 degrees), about 47.63.
const float kT225 = 115 * std::tan(0.3926990817f);
// The edge cases fix the border between the hemispheres: a pole on the equator belongs to the
// upper one, and so does one a trace below it. That pole, with z = -0.0005, is projected by the
// size of z and lands at about 114.94, just inside the rim.
INSTANTIATE_TEST_SUITE_P(
    Poles, Stereo,
    ::testing::Values(StereoCase{"upper001AtCentre", 0, {0, 0, 1}, true, 0, 0},
                      StereoCase{"upper100OnPrimitive", 0, {1, 0, 0}, true, 115, 0},
                      StereoCase{"upperUnnormalised010", 0, {0, 2, 0}, true, 0, 115},
                      StereoCase{"upperHidesLower", 0, {0, 0, -1}, false, 0, 0},
                      StereoCase{"upperKeepsNearEquator",
                                 0,
                                 {1, 0, -0.0005f},
                                 true,
                                 float(115 * std::tan(std::acos(0.0005) / 2)),
                                 0},
                      StereoCase{"upper45", 0, {-1, 0, 1}, true, -kT225, 0},
                      StereoCase{"lowerShowsLower", 1, {0, 0, -1}, true, 0, 0},
                      StereoCase{"lowerHidesEquator", 1, {1, 0, 0}, false, 0, 0},
                      StereoCase{"lower45SameSpotAsUpper", 1, {-1, 0, -1}, true, -kT225, 0},
                      StereoCase{"bothShowsLower", 2, {0, 1, -1}, true, 0, kT225},
                      StereoCase{"bothShowsUpper", 2, {0, 1, 1}, true, 0, kT225}),
    [](const auto& info) { return std::string(info.param.name); });

struct PoleSpot {
    float x, y, r;
    bool filled;
};
// The spots are listed in drawing order, since the test compares them with the recorded circles
// index by index.
struct PassCase {
    const char* name;
    int16_t mode;
    std::vector<PoleSpot> spots;
};
class Passes : public NetFixture, public ::testing::WithParamInterface<PassCase> {};

TEST_P(Passes, DrawThePolesOfTheHemispheres) {
    // The first two poles are opposite and project onto the same centre point, so they can be told
    // apart by radius and filling but not by place.
    poles({{{0, 0, 1}, "001"}, {{0, 0, -1}, "00-1"}, {{1, 0, 0}, "100"}, {{0, 1, 0}, "010"}});
    wulffState().mode = GetParam().mode;
    Wulff_draw2(pic, kC, kC, kNetRadius);
    const auto& want = GetParam().spots;
    ASSERT_EQ(pic.circles.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(pic.circles[i].x, want[i].x, 1e-3) << i;
        EXPECT_NEAR(pic.circles[i].y, want[i].y, 1e-3) << i;
        EXPECT_EQ(pic.circles[i].r, want[i].r) << i;
        EXPECT_EQ(pic.circles[i].filled, want[i].filled) << i;
        if (want[i].filled) {
            EXPECT_EQ(pic.circles[i].fill, pic.circles[i].colour);
        }
    }
}
// In mode 2 the lower pole comes first as a hollow ring of radius 3 and the upper one follows as a
// disc of radius 2, so both remain visible at the centre. Screen y grows downwards, which puts the
// pole 010 at kC - 115.
INSTANTIATE_TEST_SUITE_P(
    Modes, Passes,
    ::testing::Values(
        PassCase{"upper", 0, {{kC, kC, 2, true}, {kC + 115, kC, 2, true}, {kC, kC - 115, 2, true}}},
        PassCase{"lower", 1, {{kC, kC, 3, false}}},
        PassCase{"both",
                 2,
                 {{kC, kC, 3, false},
                  {kC, kC, 2, true},
                  {kC + 115, kC, 2, true},
                  {kC, kC - 115, 2, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetFixture, LinesLabelsAndBlackPoles) {
    poles({{{0, 0, -1}, "00-1"}, {{0, 1, 0}, "010"}});
    wulffState().mode = 2;
    wulffState().lines = 1;
    wulffState().labels = 1;
    Wulff_draw2(pic, kC, kC, kNetRadius);
    // The lower hemisphere is drawn before the upper, so index 0 is the pole 00-1 and index 1 is
    // 010, whose red part is 20 as the second pole in the list.
    ASSERT_EQ(pic.lines.size(), 2u);
    EXPECT_TRUE(pic.lines[0].dotted);  // lower pole
    EXPECT_FALSE(pic.lines[1].dotted);
    EXPECT_EQ(pic.lines[1].x1, kC);
    EXPECT_NEAR(pic.lines[1].y2, kC - 115, 1e-3);
    EXPECT_EQ(pic.lines[1].colour, viewtest::rgb(20, 20, 30));
    ASSERT_EQ(pic.texts.size(), 2u);
    EXPECT_EQ(pic.texts[1].s, "010");
    // beside the pole: its top-left corner one pixel right of and below the pole's centre
    EXPECT_NEAR(pic.texts[1].x, pic.circles[1].x + 1, 0.5);
    EXPECT_NEAR(pic.texts[1].y, pic.circles[1].y + 1, 0.5);
    wulffState().blackPoles = 1;
    Wulff_draw2(pic, kC, kC, kNetRadius);
    for (const auto& c : pic.circles) {
        EXPECT_EQ(c.colour, 0);
    }
    for (const auto& l : pic.lines) {
        EXPECT_EQ(l.colour, 0);
    }
}

TEST_F(NetFixture, TurningAQuarterAboutTheVerticalAxisMovesTheCentrePoleToTheRim) {
    poles({{{0, 0, 1}, "001"}});
    Wulff_draw2(pic, kC, kC, kNetRadius);
    ASSERT_EQ(pic.circles.size(), 1u);
    EXPECT_NEAR(pic.circles[0].x, kC, 1e-4);
    // With these rows u is z and w is -x, so the pole (0, 0, 1) moves from w = 1 to u = 1, w = 0:
    // onto the equator, which the upper hemisphere still shows.
    matrix = rotation({0, 0, 1}, {1, 0, 0}, {0, 1, 0});
    Wulff_draw2(pic, kC, kC, kNetRadius);
    ASSERT_EQ(pic.circles.size(), 1u);
    EXPECT_NEAR(pic.circles[0].x, kC + 115, 1e-3);
    EXPECT_NEAR(pic.circles[0].y, kC, 1e-3);
}

TEST_F(NetFixture, NetIsDrawnOnceAndKept) {
    WULFF_draw(pic);
    EXPECT_EQ(pic.backgroundsLaid, 1);
    EXPECT_EQ(pic.tag(), "!");
    EXPECT_TRUE(pic.circles.empty());  // no faces: only the net
    EXPECT_FALSE(pic.persistent);
    // This is row 118, column 128. The 10 degree circle has the radius 115 * tan(5 degrees) =
    // 10.06, so it crosses the centre row 10 pixels out.
    const int32_t netPixel = pic.picture[118 * kSide + 118 + 10];
    WULFF_draw(pic);
    EXPECT_EQ(pic.backgroundsLaid, 1);
    EXPECT_EQ(pic.ellipseClips, 0);  // polar net at start
    EXPECT_EQ(netPixel, kNetGrey);   // the 10 degree circle crosses the equator here
    // Choosing the other net must discard the kept one: the background is laid a second time and
    // the ellipse clip is used for the first time.
    WULFF_setOptions(pic, 0, 1, 0, 0, 0);
    EXPECT_EQ(pic.backgroundsLaid, 2);
    EXPECT_EQ(pic.ellipseClips, 1);
    WULFF_setOptions(pic, 0, 2, 0, 0, 0);  // a greyed box is not ticked
    EXPECT_EQ(pic.ellipseClips, 1);
}

TEST_F(NetFixture, PolarNetCirclesAndSpokes) {
    pic.setForeColor(kNetGrey);
    drawPOLARNET(pic, kC, kC, kNetRadius);
    const int x0 = 118, y0 = 118;  // the centre rounded to even
    for (int deg = 10; deg <= 80; deg += 10) {
        // Half the angle goes into the tangent, hence 360 rather than 180. The radii run from
        // 10.06, rounded to 10, for 10 degrees to 96.5, rounded to 96, for 80 degrees.
        const int r = static_cast<int>(std::lround(115 * std::tan(deg * M_PI / 360)));
        EXPECT_EQ(pic.shownAt(x0 + r, y0), kNetGrey) << deg;
        EXPECT_EQ(pic.shownAt(x0 - r, y0), kNetGrey) << deg;
        EXPECT_NE(pic.shownAt(x0, y0 + r), kWhite) << deg;
    }
    // Directions 10 degrees apart make 36 spokes; without the four on the axes 32 remain, and two
    // lines are added to them.
    ASSERT_EQ(pic.lines.size(), 32u + 2u);
    const auto& l10 = pic.lines[0];
    EXPECT_NEAR(std::atan2(l10.y2 - kC, l10.x2 - kC) * 180 / M_PI, 10, 1e-3);
    // The spoke starts on the 10 degree circle instead of the centre and ends on the primitive.
    EXPECT_NEAR(std::hypot(l10.x1 - kC, l10.y1 - kC), 115 * std::tan(5 * M_PI / 180), 1e-3);
    EXPECT_NEAR(std::hypot(l10.x2 - kC, l10.y2 - kC), 115, 1e-3);
    for (const auto& l : pic.lines) {
        EXPECT_EQ(l.colour, kNetGrey);
    }
}

// Each great circle of the Wulff net inclined at a crosses the equator at the stereographic
// distance of 90 - a degrees; each small circle about the vertical diameter crosses it a
// degrees from the centre. Nothing outside the primitive is touched.
TEST_F(NetFixture, WulffNetLinesLieAtTheirAngles) {
    pic.setForeColor(kNetGrey);
    drawWULFF(pic, kC, kC, kNetRadius);
    // Accepts any changed pixel in the 3 by 3 block around the point, which allows for the
    // rounding of a curve to whole pixels.
    auto darkNear = [&](double x, double y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int X = static_cast<int>(std::lround(x)) + dx,
                          Y = static_cast<int>(std::lround(y)) + dy;
                if (pic.shownAt(X, Y) != kWhite) return true;
            }
        return false;
    };
    for (int a = 10; a <= 80; a += 10) {
        // For a = 10 the great circle is expected at 115 * tan(40 degrees), about 96.5 from the
        // centre, and the small circle at 115 * tan(5 degrees), about 10.06.
        const double d = 115 * std::tan((90 - a) * M_PI / 360);
        EXPECT_TRUE(darkNear(kC - d, kC)) << a;
        EXPECT_TRUE(darkNear(kC + d, kC)) << a;
        const double s = 115 * std::tan(a * M_PI / 360);
        EXPECT_TRUE(darkNear(kC, kC - s)) << a;
        EXPECT_TRUE(darkNear(kC, kC + s)) << a;
    }
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // x + 0.5 - 119 equals x - kC, so distances are taken from the net's centre. The limit
            // of 116.5 allows the outline 1.5 pixels beyond the radius.
            const double r = std::hypot(x + 0.5 - 119, y + 0.5 - 119);
            if (r > 116.5) {
                ASSERT_EQ(pic.shownAt(x, y), kWhite) << x << "," << y;
            }
        }
    ASSERT_EQ(pic.lines.size(), 2u);
    EXPECT_EQ(pic.lines[0].x1, pic.lines[0].x2);  // vertical first
}

TEST_F(NetFixture, AntiAliasedCircleStaysOnItsRadius) {
    // The fixture has already set clip bounds; this reset takes them away again for the first
    // call.
    resetWulffState();
    drawAliasBresenhamCircle(pic, 60, 70, 20, 0);
    wulffState().clipRight = kSide;
    wulffState().clipBottom = kSide;
    drawAliasBresenhamCircle(pic, 60, 70, 20, 0);
    int changed = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            if (pic.shownAt(x, y) == kWhite) continue;
            ++changed;
            EXPECT_LE(std::fabs(std::hypot(x - 60, y - 70) - 20), 1.0) << x << "," << y;
        }
    // A closed ring of radius 20 has to touch more than 80 pixels, so a few scattered dots would
    // not pass.
    EXPECT_GT(changed, 4 * 20);
    // At the four axis points the ring passes exactly through a pixel, which must therefore carry
    // the full colour and no blend.
    for (auto [x, y] : {std::pair{80, 70}, {40, 70}, {60, 50}, {60, 90}}) {
        EXPECT_EQ(pic.shownAt(x, y), 0);
    }
    // Outside the clip bounds nothing is drawn (the first call had none).
    wulffState().clipRight = 70;
    // The ring reaches from x = 140 to 160, wholly to the right of the bound at 70, so its
    // rightmost point must stay white.
    drawAliasBresenhamCircle(pic, 150, 150, 10, 0);
    EXPECT_EQ(pic.shownAt(160, 150), kWhite);
}

}  // namespace
