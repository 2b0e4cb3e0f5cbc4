// The scene's vector helpers, projection numbers, scene box, cell frame, the display-list
// builders (through a recording sink) and the snapshot BMP layout.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "engine/apply.h"
#include "engine/grid.h"
#include "engine/model.h"
#include "platform/errors.h"
#include "tests/param_names.h"
#include "tests/views/crystal_fixture.h"
#include "tests/views/recording_sink.h"
#include "views/scene_lists.h"
#include "views/scene_math.h"
#include "views/snapshot_bmp.h"
#include "views/transform_matrix.h"
#include "views/view_state.h"

using namespace views;

namespace {
// Runs f and turns the outcome into a number the tests can compare: the number of the HabError
// thrown, or 0 if f returns normally. Exceptions of other types pass through and fail the test.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const HabError& e) {
        return e.number;
    }
    return 0;
}
}  // namespace

// ---- vector helpers ----

struct UnityCase {
    V3 in;
    // A factor of 0 stands for length 1. The vector (3, 4, 0) has length 5, so factor 0 gives
    // (0.6, 0.8, 0), 10 gives (6, 8, 0), and a negative factor also reverses the direction. A zero
    // vector stays zero whatever the factor, so its length must never be divided by.
    float fac;
    V3 out;
};
class Unity : public testing::TestWithParam<UnityCase> {};
TEST_P(Unity, ScalesToLengthFac) {
    V3 h = GetParam().in;
    UNITYVECTOR(h, GetParam().fac);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(h[k], GetParam().out[k]) << k;
}
INSTANTIATE_TEST_SUITE_P(Table, Unity,
                         testing::Values(UnityCase{{3, 4, 0}, 0, {0.6f, 0.8f, 0}},
                                         UnityCase{{3, 4, 0}, 10, {6, 8, 0}},
                                         UnityCase{{3, 4, 0}, -1, {-0.6f, -0.8f, 0}},
                                         UnityCase{{0, 0, 0}, 0, {0, 0, 0}},
                                         UnityCase{{0, 0, 0}, 5, {0, 0, 0}},
                                         UnityCase{{0, 1, 1}, 0, {0, 0.70710677f, 0.70710677f}}),
                         [](const auto& i) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ within a suite, so the name is put together from the values
                             // of the case through the testnames helpers.
                             const auto& c = i.param;
                             using testnames::number;
                             return testnames::join(number(c.in[0]), number(c.in[1]),
                                                    number(c.in[2]), "length", number(c.fac));
                         });

TEST(SceneVectors, AngleNormalisesBothArguments) {
    V3 u{1, 0, 0}, v{0, 2, 0};
    EXPECT_FLOAT_EQ(angle(u, v), static_cast<float>(3.141592653589793 / 2));
    // angle() writes the normalised vectors back into its arguments: (0, 2, 0) has become (0, 1,
    // 0). A caller that still needs the lengths has to copy the vectors first.
    EXPECT_EQ(v, (V3{0, 1, 0}));
}

TEST(SceneVectors, CrossDotEqualSwapNormalize) {
    V3 z;
    V3Crossf(z, {1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(z, (V3{0, 0, 1}));
    float d;
    V3Dotf(d, {1, 2, 3}, {4, 5, 6});
    EXPECT_EQ(d, 32.0f);
    // The comparison is exact, with no tolerance, so vectors that come out of different
    // calculations may count as different.
    EXPECT_TRUE(V3IsEqualf({1, 2, 3}, {1, 2, 3}));
    EXPECT_FALSE(V3IsEqualf({1, 2, 3}, {1, 2, 3.5f}));
    V3 a{1, 2, 3}, b{4, 5, 6};
    V3Swapf(a, b);
    EXPECT_EQ(a, (V3{4, 5, 6}));
    // Normalising a zero vector leaves it unchanged and produces no NaN from 0 / 0.
    V3 n{0, 0, 0};
    V3Normalizef(n);
    EXPECT_EQ(n, (V3{0, 0, 0}));
    V3 m{0, 3, 4};
    V3Normalizef(m);
    EXPECT_FLOAT_EQ(m[2], 0.8f);
    float l;
    V3Lengthf(l, {2, 3, 6});
    EXPECT_EQ(l, 7.0f);
}

TEST(SceneVectors, ArcSinDistancesAndDegrees) {
    // An argument outside -1 to 1 is held to the nearest end, so rounding that pushes a sine
    // slightly past 1 still yields a right angle. std::asin would return NaN for 1.5.
    EXPECT_EQ(arcSin(1.5f), static_cast<float>(3.141592654 / 2));
    EXPECT_EQ(arcSin(-1.0f), static_cast<float>(-3.141592654 / 2));
    EXPECT_NEAR(arcSin(0.5f), 3.141592653589793 / 6, 1e-7);
    EXPECT_EQ(pointDistance(1, 1, 1, 1, 1, 1), 0.0);
    EXPECT_DOUBLE_EQ(pointDistance(0, 0, 0, 3, 4, 12), 13.0);
    EXPECT_EQ(vectorLength3(0, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(vectorLength3(2, 3, 6), 7.0f);
    EXPECT_FLOAT_EQ(radToDeg(degToRad(37.5f)), 37.5f);
}

TEST(SceneVectors, UnitCrossGivesUnitNormal) {
    V3 a{2, 0, 0}, b{0, 0, 5}, c;
    unitCross(a, b, c);
    // With unit inputs the product is (1, 0, 0) x (0, 0, 1) = (0, -1, 0). Like angle(),
    // unitCross() normalises its two inputs in place, which the next check confirms for a.
    EXPECT_EQ(c, (V3{0, -1, 0}));
    EXPECT_EQ(a, (V3{1, 0, 0}));
}

// ---- cylinder placement: the turn carries +z onto the segment ----

struct PoseCase {
    // The six numbers are the start point x, y, z followed by the end point x, y, z.
    std::array<double, 6> ends;
    float length;
};
class Pose : public testing::TestWithParam<PoseCase> {};
// The test does not prescribe an axis and angle, since several pairs can describe one turn. It
// applies the turn and checks where +z ends up, which must be the direction from start to end.
TEST_P(Pose, TurnCarriesZOntoSegment) {
    const auto& e = GetParam().ends;
    CylinderPose p = cylinderPose(e[0], e[1], e[2], e[3], e[4], e[5]);
    EXPECT_FLOAT_EQ(p.length, GetParam().length);
    CMatrix m;
    V3 ax = p.axis;
    m.SetRotation(p.angleDeg, ax[0], ax[1], ax[2]);
    // Column 2 is the image of +z.
    V3 d{float(e[3] - e[0]), float(e[4] - e[1]), float(e[5] - e[2])};
    UNITYVECTOR(d, 0);
    // The matrix is stored column by column, so elements 8 to 10 are the first three rows of
    // column 2.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.data()[8 + k], d[k], 1e-5f) << k;
}
INSTANTIATE_TEST_SUITE_P(Table, Pose,
                         testing::Values(PoseCase{{0, 0, 0, 0, 0, 1}, 1},
                                         PoseCase{{0, 0, 0, 0, 0, -1}, 1},
                                         PoseCase{{1, 1, 1, 3, 1, 1}, 2},
                                         PoseCase{{0, 0, 0, 1, 2, 2}, 3},
                                         PoseCase{{0, 0, 0, -3, 0, -4}, 5}),
                         [](const auto& i) {
                             const auto& e = i.param.ends;
                             using testnames::number;
                             return testnames::join(number(e[0]), number(e[1]), number(e[2]), "to",
                                                    number(e[3]), number(e[4]), number(e[5]));
                         });

// For a segment parallel to z the cross product of z with the segment is zero and gives no axis,
// so the y axis is used instead: 0 degrees for up, -180 for down. Two equal end points are
// accepted and give length 0.
TEST(CylinderPose, ParallelCasesUseTheYAxis) {
    CylinderPose up = cylinderPose(0, 0, 0, 0, 0, 1);
    EXPECT_EQ(up.angleDeg, 0.0f);
    CylinderPose down = cylinderPose(0, 0, 0, 0, 0, -1);
    EXPECT_FLOAT_EQ(down.angleDeg, -180.0f);
    EXPECT_EQ(down.axis, (V3{0, 1, 0}));
    EXPECT_EQ(cylinderPose(1, 2, 3, 1, 2, 3).length, 0.0f);
}

// ---- projection numbers ----

namespace {
// The box of a solid centred on the turning centre whose farthest corner is a box corner.
SceneBox centredBox(const V3& size) {
    SceneBox b;
    b.size = size;
    // Half the space diagonal is the distance from the centre to a corner: for (2, 2, 2) it is 0.5
    // * sqrt(12) = sqrt(3), about 1.732.
    b.radius = 0.5f * std::sqrt(size[0] * size[0] + size[1] * size[1] + size[2] * size[2]);
    return b;
}
}  // namespace

TEST(Projection, ZoomInStepOnCubeOfTwo) {
    const SceneBox box = centredBox({2, 2, 2});
    EXPECT_FLOAT_EQ(zoomStep(box.size), 0.2f);
    EXPECT_FLOAT_EQ(viewRadius(box.size), 3.0f);
    // The fitted half width is the corner distance sqrt(3) times the margin, and zooming in by 0.2
    // takes 0.2 off it. The canvas is 300 wide and 400 high, so the width gets this value and the
    // height 4/3 of it.
    const double d = std::sqrt(3.0) * kFitMargin - 0.2;
    OrthoBox b = orthoBox(box, 0.2f, 300, 400, 0);
    ASSERT_TRUE(b.valid);
    EXPECT_NEAR(b.left, -d, 1e-5);
    EXPECT_NEAR(b.right, d, 1e-5);
    EXPECT_NEAR(b.top, d * 4 / 3, 1e-5);
    EXPECT_NEAR(b.bottom, -d * 4 / 3, 1e-5);
    // The depth holds everything about the zoomed turning centre, all of it ahead of the eye.
    const double centre = orthoEyeDistance(box) - 0.2;
    EXPECT_GT(b.nearZ, 0);
    // The 3 is the view radius checked above. The depth must keep that much before and behind the
    // centre even after the zoom has moved the centre 0.2 nearer to the eye.
    EXPECT_LE(b.nearZ, centre - 3);
    EXPECT_GE(b.farZ, centre + 3);
}

// Every number the view is set up from grows with the crystal, so a crystal a billion times as
// large (or small) is seen exactly as it is: no clipping plane or fog depth of a fixed size.
class ViewNumbers : public testing::TestWithParam<double> {};
TEST_P(ViewNumbers, ScaleWithTheCrystal) {
    const double s = GetParam();
    const SceneBox one = centredBox({2, 2.3094f, 8.08355f});
    const SceneBox big = centredBox({float(2 * s), float(2.3094 * s), float(8.08355 * s)});
    // The tolerance is relative to the expected value. A fixed one would accept any result at a
    // scale of 1e-9 and reject plain float rounding at 1e9.
    auto same = [s](double a, double b) { return std::fabs(a * s - b) <= 1e-5 * std::fabs(a * s); };
    const OrthoBox o1 = orthoBox(one, float(0.3), 630, 542, 0);
    const OrthoBox os = orthoBox(big, float(0.3 * s), 630, 542, 0);
    for (auto [a, b] : {std::pair{o1.left, os.left},
                        {o1.right, os.right},
                        {o1.bottom, os.bottom},
                        {o1.top, os.top},
                        {o1.nearZ, os.nearZ},
                        {o1.farZ, os.farZ}})
        EXPECT_TRUE(same(a, b)) << a << " " << b;
    const PerspectiveFit p1 = perspectiveFit(one, 45, 630, 542);
    const PerspectiveFit ps = perspectiveFit(big, 45, 630, 542);
    for (auto [a, b] : {std::pair{p1.eyeDistance, ps.eyeDistance},
                        {p1.nearDist, ps.nearDist},
                        {p1.farDist, ps.farDist}})
        EXPECT_TRUE(same(a, b)) << a << " " << b;
    const FogRange f1 = fogRange(one, p1.eyeDistance), fs = fogRange(big, ps.eyeDistance);
    EXPECT_TRUE(same(f1.start, fs.start) && same(f1.end, fs.end));
    // The fog starts on the crystal's near side and ends behind it.
    EXPECT_NEAR(f1.start, p1.eyeDistance - fitHalfWidth(one), 1e-5);
    EXPECT_GT(f1.end, p1.eyeDistance + one.radius);
    EXPECT_TRUE(same(orthoEyeDistance(one), orthoEyeDistance(big)));
    // As long as the first argument is usable it is the unit, and the second, here 4 * s, plays no
    // part.
    EXPECT_FLOAT_EQ(sceneUnit(float(2.65 * s), float(4 * s)), float(2.65 * s));
}
INSTANTIATE_TEST_SUITE_P(Scales, ViewNumbers, testing::Values(1e-9, 1e-3, 1e4, 1e9),
                         [](const auto& i) { return "Times" + testnames::number(i.param); });

// A zero first argument is passed over for the second, giving 3. When the first is infinite and
// the second zero, neither can serve as a length, and the result is 1 so that later divisions have
// a usable value.
TEST(Projection, SceneUnitFallsBackOnTheCornersThenOne) {
    EXPECT_EQ(sceneUnit(0, 3), 3.0f);
    EXPECT_EQ(sceneUnit(std::numeric_limits<float>::infinity(), 0), 1.0f);
}

// The fit shows the whole crystal on any canvas, however it is turned: half the shorter side
// spans the sphere through its farthest corner, with one scale across and up; a side-by-side
// half keeps that scale.
struct FitCase {
    V3 size;
    float w, h;
    // The stereo mode: 1 and 2 draw two pictures side by side, while 0 and 3 use the whole width.
    int split;
};
class OrthoFit : public testing::TestWithParam<FitCase> {};
TEST_P(OrthoFit, WholeCrystalShowsAtOneScale) {
    const FitCase& c = GetParam();
    const SceneBox box = centredBox(c.size);
    OrthoBox b = orthoBox(box, 0, c.w, c.h, c.split);
    ASSERT_TRUE(b.valid);
    const bool half = c.split == 1 || c.split == 2;
    const double drawnW = half ? c.w / 2 : c.w;
    EXPECT_NEAR((b.right - b.left) / drawnW, (b.top - b.bottom) / c.h, 1e-9);
    // In a side-by-side mode the box covers half the canvas, so its right edge is doubled to get
    // the half width of the whole. On 400 x 300 with mode 1 and a fitted radius m, top is m and
    // right is 2/3 m; doubled this is 4/3 m, and the shorter side still spans m.
    const double wholeHalfW = half ? 2 * b.right : b.right;
    EXPECT_NEAR(std::min(wholeHalfW, b.top), box.radius * kFitMargin, 1e-4);
    EXPECT_GT(std::min(wholeHalfW, b.top), box.radius);
    // The depth holds the sphere too, ahead of the eye.
    const double eye = orthoEyeDistance(box);
    EXPECT_GT(b.nearZ, 0);
    EXPECT_LE(b.nearZ, eye - box.radius);
    EXPECT_GE(b.farZ, eye + box.radius);
    if (c.split == 0) {
        EXPECT_EQ(b.left, -b.right);
        EXPECT_EQ(b.bottom, -b.top);
    }
}
INSTANTIATE_TEST_SUITE_P(
    Canvases, OrthoFit,
    testing::Values(
        FitCase{{2, 2.3094f, 8.08355f}, 630, 542, 0},  // quartz, wide canvas
        FitCase{{2, 2.3094f, 8.08355f}, 542, 630, 0},  // quartz, tall canvas
        FitCase{{8, 2, 2}, 630, 300, 0}, FitCase{{8, 2, 2}, 300, 630, 0},
        FitCase{{2, 2, 2}, 400, 300, 0}, FitCase{{2, 2, 2}, 400, 300, 1},
        FitCase{{2, 2, 2}, 300, 400, 2}, FitCase{{2, 2, 2}, 400, 300, 3},
        FitCase{{400, 400, 400}, 400, 300, 0}),  // a crystal far larger than the old far plane
    [](const auto& i) {
        const auto& c = i.param;
        using testnames::number;
        return testnames::join(number(c.size[0]), number(c.size[1]), number(c.size[2]), "on",
                               number(c.w) + "x" + number(c.h), "Split" + number(c.split));
    });

struct BoxCase {
    int split;
    bool valid;
    // Given as a multiple of the fitted half width of the (2, 2, 2) box on a square canvas. Where
    // valid is false the number is not looked at.
    double halfWidth;
};
class OrthoModes : public testing::TestWithParam<BoxCase> {};
TEST_P(OrthoModes, HalfWidthPerStereoMode) {
    const double fit = std::sqrt(3.0) * kFitMargin;
    OrthoBox b = orthoBox(centredBox({2, 2, 2}), 0, 200, 200, GetParam().split);
    EXPECT_EQ(b.valid, GetParam().valid);
    if (b.valid) {
        // On the 200 x 200 canvas modes 1 and 2 get half the width but the full height, which
        // keeps the picture from being squeezed. Modes outside 0 to 4, here -1 and 5, give an
        // invalid box and raise no error.
        EXPECT_NEAR(b.right, GetParam().halfWidth * fit, 1e-5);
        EXPECT_NEAR(b.top, fit, 1e-5);  // the height keeps the whole canvas's scale
    }
}
INSTANTIATE_TEST_SUITE_P(Modes, OrthoModes,
                         testing::Values(BoxCase{0, true, 1}, BoxCase{1, true, 0.5},
                                         BoxCase{2, true, 0.5}, BoxCase{3, true, 1},
                                         BoxCase{4, true, 1}, BoxCase{5, false, 0},
                                         BoxCase{-1, false, 0}),
                         [](const auto& i) { return "Split" + testnames::number(i.param.split); });

// The radius is the larger of half the sum of the extents and the largest extent. (1, 1, 1) gives
// 1.5 against 1, so 1.5; (4, 1, 1) gives 3 against 4, so 4.
TEST(Projection, ViewRadiusTakesHalfSumWhenLarger) {
    EXPECT_FLOAT_EQ(viewRadius({1, 1, 1}), 1.5f);
    EXPECT_FLOAT_EQ(viewRadius({4, 1, 1}), 4.0f);
}

TEST(Projection, FitFallsBackOnTheExtentsWithoutCorners) {
    SceneBox box;
    box.size = {2, 2, 2};
    // While the radius has not been set, the extents decide: (2, 2, 2) gives 1.5, half of its view
    // radius of 3. Once a corner distance is known, that distance times the margin takes over.
    EXPECT_FLOAT_EQ(fitHalfWidth(box), 1.5f);
    box.radius = 2;
    EXPECT_FLOAT_EQ(fitHalfWidth(box), 2 * kFitMargin);
}

TEST(Projection, ZoomingPastTheBoxStopsAtASmallUprightBox) {
    const SceneBox box = centredBox({2, 2, 2});
    const float fit = fitHalfWidth(box);
    // A translation equal to the fit would leave a box of zero width, and a larger one would swap
    // left with right and mirror the picture. The four values lie just before, at and beyond that
    // point, and the box must never shrink below kMinBoxShare of the fit.
    for (float tz : {fit - 0.1f, fit, 3.0f, 100.0f}) {
        OrthoBox b = orthoBox(box, tz, 100, 100, 0);
        EXPECT_GT(b.right, 0) << tz;
        EXPECT_LT(b.left, b.right) << tz;
        EXPECT_LT(b.bottom, b.top) << tz;
        EXPECT_GE(b.right, fit * kMinBoxShare - 1e-6) << tz;
    }
    // The limit stays short of the fit itself, so a caller that holds its zoom to
    // maxOrthoTranslateZ() still has a positive half width.
    EXPECT_LT(maxOrthoTranslateZ(box), fit);
    EXPECT_GT(orthoHalfWidth(box, maxOrthoTranslateZ(box)), 0.0f);
}

// A canvas may not have a zero side: either one raises the division error, so callers have to keep
// an empty canvas away from orthoBox() or handle the error.
TEST(Projection, ZeroWidthOrHeightCanvasRaises) {
    EXPECT_EQ(errorOf([] { orthoBox(centredBox({2, 2, 2}), 0, 0, 100, 0); }), err::DivisionByZero);
    EXPECT_EQ(errorOf([] { orthoBox(centredBox({2, 2, 2}), 0, 100, 0, 0); }), err::DivisionByZero);
}

// The perspective camera sees the fit's sphere touch the shorter side of the canvas, from
// outside it, with the whole sphere between its near and far planes.
struct PerspectiveCase {
    const char* name;
    float radius;
    double w, h;
};
class PerspectiveFits : public testing::TestWithParam<PerspectiveCase> {};
TEST_P(PerspectiveFits, SphereTouchesTheShorterSide) {
    const PerspectiveCase& c = GetParam();
    SceneBox box;
    box.size = {2 * c.radius, 2 * c.radius, 2 * c.radius};
    box.radius = c.radius;
    const PerspectiveFit f = perspectiveFit(box, 45, c.w, c.h);
    // The 45 degrees are the vertical opening, so half of it counts upwards, and the tangent
    // sideways follows from the canvas's proportions. The smaller of the two decides the distance.
    const double halfY = std::tan(22.5 * M_PI / 180), halfX = halfY * c.w / c.h;
    const double half = std::atan(std::min(halfX, halfY));
    // The view's edge touches the sphere as a tangent, so the sine of the half angle is radius
    // over distance; a tangent function would put the eye too near. On 300 x 630 the sine is about
    // 0.1935, so the eye stands about 5.17 fitted radii away.
    EXPECT_NEAR(std::sin(half) * f.eyeDistance, c.radius * kFitMargin, 1e-4 * c.radius);
    EXPECT_GT(f.nearDist, 0);
    EXPECT_LT(f.nearDist, f.eyeDistance - c.radius * kFitMargin);
    EXPECT_GT(f.farDist, f.eyeDistance + c.radius * kFitMargin);
}
INSTANTIATE_TEST_SUITE_P(Canvases, PerspectiveFits,
                         testing::Values(PerspectiveCase{"small crystal wide canvas", 0.5f, 630,
                                                         542},
                                         PerspectiveCase{"quartz tall canvas", 4.2f, 300, 630},
                                         PerspectiveCase{"large crystal", 400, 800, 600}),
                         [](const auto& i) { return testnames::spell(i.param.name); });

TEST(Stereo, StepsAndTexts) {
    // nextStereoMode() only adds the step and does not wrap, so -1 is a normal result that the
    // caller has to bring back into range. A sum past 32767 does not fit 16 bits and raises
    // Overflow. Modes outside 1 to 4 have an empty text.
    EXPECT_EQ(nextStereoMode(0, 1), 1);
    EXPECT_EQ(nextStereoMode(0, -1), -1);
    EXPECT_EQ(errorOf([] { nextStereoMode(32767, 1); }), err::Overflow);
    EXPECT_STREQ(stereoModeText(1), "Stereo-Pair (Relaxed-Eye)");
    EXPECT_STREQ(stereoModeText(2), "Stereo-Pair (Cross-Eye)");
    EXPECT_STREQ(stereoModeText(3), "Color Anaglyph");
    EXPECT_STREQ(stereoModeText(4), "Greyscale Anaglyph");
    EXPECT_STREQ(stereoModeText(0), "");
    EXPECT_STREQ(stereoModeText(5), "");
}

// ---- scene box and cell frame ----

class SceneFixture : public testing::Test {
  protected:
    // The view state is shared by the whole program, so it is cleared and given its starting
    // values before each test. The order matters: the reset would wipe defaults applied before it.
    void SetUp() override {
        resetViewState();
        applyStartDefaults();
    }
};

TEST_F(SceneFixture, SceneBoxOfCubeAndTooFewFaces) {
    viewtest::makeCube();
    SceneBox b;
    ASSERT_TRUE(calcSceneBox(mBFDHQV4::engine().faceList, mBFDHQV4::engine().faceCount, b));
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(b.size[k], 2.0f);
        EXPECT_NEAR(b.centre[k], 0.0f, 1e-6f);
        EXPECT_FLOAT_EQ(b.range[k][1], 1.0f);
    }
    EXPECT_FLOAT_EQ(b.radius, std::sqrt(3.0f));  // the cube's corners
    // Three faces cannot enclose a solid, so calcSceneBox() returns false and leaves the box as it
    // was; the marker size of 7 shows that nothing was written.
    SceneBox kept;
    kept.size = {7, 7, 7};
    EXPECT_FALSE(calcSceneBox(mBFDHQV4::engine().faceList, 3, kept));
    EXPECT_EQ(kept.size, (V3{7, 7, 7}));

    // Absent faces still count towards the number needed, so the call succeeds even though no
    // corner was found. The extent then comes out as 199998 about centre 0, not as zero.
    for (auto& f : mBFDHQV4::engine().faceList) f.present = 0;
    ASSERT_TRUE(calcSceneBox(mBFDHQV4::engine().faceList, 6, b));
    EXPECT_EQ(b.size[0], 2 * 99999.0f);
    EXPECT_EQ(b.centre[0], 0.0f);
}

TEST_F(SceneFixture, CellFrameOfCubicCellIsCubeOfTwiceTheRadius) {
    viewtest::makeCube();
    mBFDHQV4::engine().maxRadius = 2;
    CellCorners cc;
    calcCellFrame(cc);
    for (const auto& c : cc.corner)
        for (float x : c) EXPECT_FLOAT_EQ(std::fabs(x), 2.0f);
    EXPECT_EQ(cc.centre, (V3{0, 0, 0}));
    EXPECT_FLOAT_EQ(cc.radius, 4.0f);
    // These two entries pin the numbering of the corners: an edge holds two indices into the
    // corner table, and code that draws the frame depends on that order.
    EXPECT_EQ(cc.edge[0], (std::array<int16_t, 2>{0, 1}));
    EXPECT_EQ(cc.edge[11], (std::array<int16_t, 2>{7, 6}));

    // A largest radius of 0 is treated as 1, so the frame has side 2 and does not collapse to a
    // point.
    mBFDHQV4::engine().maxRadius = 0;
    calcCellFrame(cc);
    EXPECT_FLOAT_EQ(cc.corner[6][0] - cc.corner[0][0], 2.0f);
}

TEST_F(SceneFixture, CellFrameKeepsTheCellsShape) {
    viewtest::makeCrystal({1, 2, 4, 90, 90, 90}, {{1, 0, 0, 1, 1},
                                                  {-1, 0, 0, 1, 1},
                                                  {0, 1, 0, 1, 1},
                                                  {0, -1, 0, 1, 1},
                                                  {0, 0, 1, 1, 1},
                                                  {0, 0, -1, 1, 1}});
    mBFDHQV4::engine().maxRadius = 3;
    CellCorners cc;
    calcCellFrame(cc);
    // Largest extent (along c) becomes 2 R = 6; the others keep the ratios 1 : 2 : 4.
    EXPECT_FLOAT_EQ(cc.corner[6][2] - cc.corner[0][2], 6.0f);
    // Along c, 4 becomes 6, so the common factor is 1.5: b gives 2 * 1.5 = 3 and a gives 1 * 1.5 =
    // 1.5. Corners 0 and 6 are opposite ends of the frame, so their difference shows all three
    // extents.
    EXPECT_FLOAT_EQ(cc.corner[6][1] - cc.corner[0][1], 3.0f);
    EXPECT_FLOAT_EQ(cc.corner[6][0] - cc.corner[0][0], 1.5f);
}

// ---- display-list builders ----

TEST_F(SceneFixture, CubeEdgeListsHoldEachEdgeOnce) {
    viewtest::makeCube();
    viewtest::RecordingSink s;
    ListBook book;
    // The book is sized as the number of faces plus 101, here 107, and the other tests follow the
    // same sum. It has to be reset before a builder uses it.
    book.reset(6 + 101);
    buildEdgeLinesList(s, book);
    buildCylinderList(s, book, 0.01f);
    EXPECT_EQ(s.lists[kListEdgeLines].lineVertices, 24);
    ASSERT_EQ(book.edges.size(), 12u);
    // Every edge of the cube joins two faces; each pair of faces meets in at most one edge.
    std::set<std::pair<int, int>> pairs;
    for (const SolidEdge& e : book.edges) {
        ASSERT_GE(e.face[1], 0);
        EXPECT_TRUE(pairs.insert({e.face[0], e.face[1]}).second);
    }
    EXPECT_EQ(book.lastList, kListCylinders);
    // Edge colour: sceneColors(3) as 0..1 components.
    EXPECT_FLOAT_EQ(s.lists[kListEdgeLines].colours[0][0], 1 / 255.0f);
    EXPECT_EQ(book.edgeColour, viewState().sceneColors[3]);

    // The list sets the cylinders' colour; the mesh holds 26 corners and 24 triangles a
    // cylinder: each runs along its own edge, at the radius, its sides' normals pointing away.
    EXPECT_FLOAT_EQ(s.lists[kListCylinders].colours.at(0)[0], 1.0f);
    const CylinderMesh& m = book.cylinders;
    // A cylinder has six sides. Its 26 corners are 12 for the sides, six at each end, and 7 for
    // each cap, a centre and six on the rim. The 24 triangles are two per side and six per cap.
    // Rim points are doubled because sides and caps need different normals.
    ASSERT_EQ(m.xyz.size(), 12u * 26 * 3);
    ASSERT_EQ(m.normals.size(), m.xyz.size());
    ASSERT_EQ(m.triangles.size(), 12u * 24 * 3);
    for (size_t e = 0; e < 12; ++e) {
        // Cylinder e of the mesh is measured against edge e of the book, so both have to keep the
        // same order.
        const SolidEdge& edge = book.edges[e];
        double d[3], len2 = 0;
        for (int k = 0; k < 3; ++k) {
            d[k] = edge.b[k] - edge.a[k];
            len2 += d[k] * d[k];
        }
        for (size_t v = e * 26; v < e * 26 + 26; ++v) {
            double w[3], along = 0, normalAlong = 0, out = 0, r2 = 0;
            for (int k = 0; k < 3; ++k) {
                w[k] = m.xyz[3 * v + k] - edge.a[k];
                // The position along the edge as a fraction, 0 at its start and 1 at its end. For
                // an edge (2, 0, 0) the squared length is 4, and a corner 2 along it gives 2 * 2 /
                // 4 = 1.
                along += w[k] * d[k] / len2;
                normalAlong += m.normals[3 * v + k] * d[k] / std::sqrt(len2);
            }
            for (int k = 0; k < 3; ++k) {
                // What remains after the part along the edge is taken away is the offset from the
                // axis. Its product with the normal equals the radius 0.01 only if the normal has
                // length 1 and points straight outwards.
                const double across = w[k] - along * d[k];
                r2 += across * across;
                out += across * m.normals[3 * v + k];
            }
            const size_t c = v - e * 26;  // 0 .. 11 sides, 12 and 19 the ends' centres
            EXPECT_TRUE(std::fabs(along) < 1e-6 || std::fabs(along - 1) < 1e-6) << e;
            if (c < 12) {
                EXPECT_NEAR(std::sqrt(r2), 0.01, 1e-6) << e;
                EXPECT_NEAR(normalAlong, 0, 1e-6);
                EXPECT_NEAR(out, 0.01, 1e-6);
            } else {
                EXPECT_NEAR(std::sqrt(r2), c == 12 || c == 19 ? 0 : 0.01, 1e-6) << e;
                // Corners 12 to 18 form the cap at the edge's start and look backwards (-1); 19 to
                // 25 form the cap at its end and look forwards (+1).
                EXPECT_NEAR(normalAlong, c < 19 ? -1 : 1, 1e-6);
            }
        }
    }
    // Seen from outside every triangle turns counter-clockwise: its normal leaves the axis.
    for (size_t t = 0; t < m.triangles.size(); t += 3) {
        float p[3][3];
        for (int q = 0; q < 3; ++q)
            for (int k = 0; k < 3; ++k) p[q][k] = m.xyz[3 * m.triangles[t + q] + k];
        double u[3], v[3], n[3], avg = 0;
        for (int k = 0; k < 3; ++k) u[k] = p[1][k] - p[0][k], v[k] = p[2][k] - p[0][k];
        n[0] = u[1] * v[2] - u[2] * v[1], n[1] = u[2] * v[0] - u[0] * v[2],
        n[2] = u[0] * v[1] - u[1] * v[0];
        // The three corner normals are summed without dividing by 3, because only the sign is
        // needed: positive means that the turning direction agrees with the outward side.
        for (int q = 0; q < 3; ++q)
            for (int k = 0; k < 3; ++k) avg += n[k] * m.normals[3 * m.triangles[t + q] + k];
        EXPECT_GT(avg, 0) << t;
    }
}

TEST_F(SceneFixture, AbsentFaceHasNoEdgesAndIsNotDrawn) {
    viewtest::makeCube();
    mBFDHQV4::engine().faceList[2].present = 0;
    mBFDHQV4::engine().faceList[4].present = -1;  // counts like 1
    viewtest::RecordingSink s;
    ListBook book;
    book.reset(107);
    buildEdgeLinesList(s, book);
    FacesResult r = buildFacesList(s, book, 0);
    // The four edges of face 2 remain, each now beside one face only.
    EXPECT_EQ(book.edges.size(), 12u);
    int single = 0;
    // An edge beside one face has that face in face[0] and a negative number in face[1], so code
    // that reads the second face must check it first. The comparison adds 1 for each such edge.
    for (const SolidEdge& e : book.edges) {
        EXPECT_NE(e.face[0], 2);
        EXPECT_NE(e.face[1], 2);
        single += e.face[1] < 0;
    }
    EXPECT_EQ(single, 4);
    EXPECT_EQ(r.count, 5);
    EXPECT_EQ(s.lists[kListFaces].polygons, 5);
}

TEST_F(SceneFixture, FacesListAlphaMonocolourBoxAndTrailingState) {
    viewtest::makeCube(viewtest::rgb(10, 20, 30));
    viewtest::RecordingSink s;
    ListBook book;
    book.reset(107);
    viewState().faceTransparency = 0.4f;
    FacesResult r = buildFacesList(s, book, 0);
    EXPECT_EQ(r.count, 6);
    // The transparency setting is used as the alpha value as it stands, and a colour byte is
    // divided by 255, so 10 becomes about 0.039.
    EXPECT_FLOAT_EQ(s.lists[kListFaces].colours[0][3], 0.4f);
    EXPECT_FLOAT_EQ(s.lists[kListFaces].colours[0][0], 10 / 255.0f);
    for (float x : r.sceneSize) EXPECT_FLOAT_EQ(x, 2.0f);
    const auto& caps = s.lists[kListFaces].caps;
    ASSERT_EQ(caps.size(), 2u);
    // The order of these two is part of the check: the list turns culling off and then blending
    // on.
    EXPECT_EQ(caps[0], (std::pair<int, bool>{int(Cap::CullFace), false}));
    EXPECT_EQ(caps[1], (std::pair<int, bool>{int(Cap::Blend), true}));
    EXPECT_TRUE(s.lists[kListFaces].blendFunc);
    EXPECT_EQ(s.deleted.front(), (std::pair<int, int>{15, 1}));

    viewState().optionSwitch[swTransparent] = 0;
    mBFDHQV4::engine().faceList[5].present = 0;
    buildFacesList(s, book, viewtest::rgb(0, 255, 0));
    // With transparency switched off the alpha is 1, although faceTransparency still holds 0.4.
    EXPECT_FLOAT_EQ(s.lists[kListFaces].colours[0][3], 1.0f);
    EXPECT_FLOAT_EQ(s.lists[kListFaces].colours[0][1], 1.0f);
    // A colour other than 0 is not just drawn but also written into the engine's faces, replacing
    // their own colours for good. Absent faces are skipped, so face 5 keeps its colour; passing 0,
    // as before, leaves the faces' colours alone.
    EXPECT_EQ(mBFDHQV4::engine().faceList[0].colour, viewtest::rgb(0, 255, 0));
    EXPECT_EQ(mBFDHQV4::engine().faceList[5].colour, viewtest::rgb(10, 20, 30));
}

TEST_F(SceneFixture, NoPresentFaceGivesEmptyListsAndHugeBox) {
    viewtest::makeCube();
    for (auto& f : mBFDHQV4::engine().faceList) f.present = 0;
    viewtest::RecordingSink s;
    ListBook book;
    book.reset(107);
    buildEdgeLinesList(s, book);
    buildNormalsList(s, book);
    FacesResult r = buildFacesList(s, book, 0);
    EXPECT_EQ(s.lists[kListEdgeLines].lineVertices, 0);
    EXPECT_TRUE(book.edges.empty());
    EXPECT_EQ(s.lists[kListNormals].lineVertices, 0);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.sceneSize[0], 2 * 99999.0f);
    // Lists without content are still built and entered in the book, so the code that follows can
    // treat an empty crystal like any other.
    EXPECT_EQ(book.lastList, kListFaces);
}

TEST_F(SceneFixture, AxesStartAtCrystalOriginWithConesAndLetterPositions) {
    viewtest::makeCube();
    mBFDHQV4::engine().solidCentre = {0.5f, 0, 0};
    viewtest::RecordingSink s;
    ListBook book;
    book.reset(107);
    buildAxesList(s, book);
    const auto& l = s.lists[kListAxes];
    EXPECT_EQ(l.lineVertices, 6);
    EXPECT_EQ(l.cones, 3);
    // Drawn coordinates are measured from the solid's centre, so with the centre at x = 0.5 the
    // crystal's origin appears at -0.5 and the axes have to begin there.
    EXPECT_EQ(l.vertices[0], (std::array<float, 3>{-0.5f, 0, 0}));
    EXPECT_FLOAT_EQ(l.vertices[1][0], 1.1f - 0.5f);  // L = 1.1 max D
    // The letters sit a further tenth beyond the axis end, 1.1 * 1.1 = 1.21. Along a the centre's
    // offset comes off as well, giving 1.21 - 0.5 = 0.71.
    EXPECT_FLOAT_EQ(viewState().axisEnds[2][2], 1.21f);
    EXPECT_FLOAT_EQ(viewState().axisEnds[0][0], 1.21f - 0.5f);
}

TEST_F(SceneFixture, NormalsAreHalfAUnitFromTheFaceCentres) {
    viewtest::makeCube();
    viewtest::RecordingSink s;
    ListBook book;
    book.reset(107);
    buildNormalsList(s, book);
    const auto& v = s.lists[kListNormals].vertices;
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[0][0], 1.0f);
    // The line starts on the face centre at x = 1 and is 0.5 long, so it ends at 1.5. Six faces
    // with two points each give the 12 vertices.
    EXPECT_FLOAT_EQ(v[1][0], 1.5f);
}

TEST_F(SceneFixture, HauyBlocksOfCubicCell) {
    viewtest::makeCube();
    viewtest::RecordingSink s;
    ListBook book;
    book.reset(107);
    const float r = mBFDHQV4::getMinRadius();
    buildHauyList(s, book, {2, 2, 2});
    const auto& l = s.lists[kListHauy];
    ASSERT_GT(l.polygons, 0);
    EXPECT_EQ(l.polygons % 6, 0);
    // A block has 6 faces and 12 edges. Each edge is a line of two points, which makes 24 line
    // vertices for every 6 polygons.
    EXPECT_EQ(l.lineVertices, l.polygons / 6 * 24);
    // The last state the list sets is culling turned on, so whatever is drawn after the blocks
    // finds it on.
    EXPECT_EQ(l.caps.back(), (std::pair<int, bool>{int(Cap::CullFace), true}));
    // Block edge r / (10 sqrt 3): the first face's first two corners.
    const auto& a = l.vertices[0];
    const auto& b = l.vertices[1];
    // The size follows the crystal's smallest radius: r = 1 gives an edge of 1 / 17.32, about
    // 0.058. The absolute value is taken because the direction of the first edge is not fixed.
    EXPECT_NEAR(std::fabs(b[0] - a[0]), r / (10 * std::sqrt(3.0)), 1e-6);
    EXPECT_TRUE(book.built(kListHauy));
}

// Where the blocks land: inside the solid as drawn, whatever state the engine's working
// planes are in. The crystal is a box whose origin is off its centre (x from -0.5 to 1), so
// its polygons, centred on the box, run from -0.75 to 0.75.
enum class PlaneState { Computed, AsLoaded, NewDocument };
struct HauyCase {
    const char* name;
    PlaneState state;
};
class HauyPlacement : public testing::TestWithParam<HauyCase> {
  protected:
    void SetUp() override {
        resetViewState();
        applyStartDefaults();
    }
};

TEST_P(HauyPlacement, BlocksLieInsideTheDrawnSolid) {
    mBFDHQV4::resetEngine();
    links::MemoryGrid grid;
    const char* rows[6][4] = {{"1", "0", "0", "1"}, {"-1", "0", "0", "0.5"},
                              {"0", "1", "0", "1"}, {"0", "-1", "0", "1"},
                              {"0", "0", "1", "1"}, {"0", "0", "-1", "1"}};
    for (int r = 0; r < 6; ++r)
        grid.setFace(r + 1, rows[r][0], rows[r][1], rows[r][2], rows[r][3], viewtest::rgb(9, 9, 9));
    mBFDHQV4::CellArray cell{1, 1, 1, 90, 90, 90};
    mBFDHQV4::applyEditorFaces(cell, grid, 0);
    auto& e = mBFDHQV4::engine();
    ASSERT_EQ(e.solidValid, 1);
    // The solid runs from -0.5 to 1 along x, so its centre is (1 - 0.5) / 2 = 0.25. If this did
    // not hold, the drawn bounds of -0.75 and 0.75 used below would be wrong.
    ASSERT_FLOAT_EQ(e.solidCentre[0], 0.25f);
    const V3 size{1.5f, 2, 2};
    switch (GetParam().state) {
        case PlaneState::Computed:
            break;
        case PlaneState::AsLoaded:  // indices and distances read back, normals still 0
            for (int i = 0; i < e.planeCount; ++i)
                e.planeNormalX[i] = e.planeNormalY[i] = e.planeNormalZ[i] = 0;
            // The planes themselves are still there and only their normals are zero, so the block
            // builder cannot rely on the normals to decide what is inside.
            ASSERT_EQ(e.planeCount, e.faceCount);
            break;
        case PlaneState::NewDocument:
            e.faceCount = 0;
            e.faceList.clear();
            e.planeCount = 0;
            break;
    }
    viewtest::RecordingSink s;
    ListBook book;
    book.reset(107);
    buildHauyList(s, book, size);
    EXPECT_TRUE(book.built(kListHauy));
    const auto& v = s.lists[kListHauy].vertices;
    if (GetParam().state == PlaneState::NewDocument) {
        // Without faces there is nothing to fill, yet the list counts as built. The function
        // returns here because the extents below would keep their starting values.
        EXPECT_TRUE(v.empty());
        return;
    }
    ASSERT_FALSE(v.empty());
    const float edge = mBFDHQV4::getMinRadius() / std::sqrt(3.0f) / 10;
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const auto& p : v)
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    const float half[3] = {0.75f, 1, 1};
    for (int k = 0; k < 3; ++k) {
        // A block whose centre is inside may stick out by at most half a block.
        EXPECT_GE(lo[k], -half[k] - edge) << k;
        EXPECT_LE(hi[k], half[k] + edge) << k;
        // These two checks are the other half of the test: the blocks must come within two edges
        // of each side, otherwise a small heap in the middle would pass as lying inside.
        EXPECT_LE(lo[k], -half[k] + 2 * edge) << k;
        EXPECT_GE(hi[k], half[k] - 2 * edge) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(States, HauyPlacement,
                         testing::Values(HauyCase{"computed", PlaneState::Computed},
                                         HauyCase{"opened_document", PlaneState::AsLoaded},
                                         HauyCase{"new_document", PlaneState::NewDocument}),
                         [](const testing::TestParamInfo<HauyCase>& i) {
                             return std::string(i.param.name);
                         });

// The two individuals of a twin bound a solid each: blocks fill both, not only where they meet.
TEST_F(SceneFixture, HauyBlocksFillBothIndividualsOfATwin) {
    viewtest::makeCube();
    auto& e = mBFDHQV4::engine();
    const int n = e.faceCount;
    // The list is enlarged before the loop, so no element moves while the copies are made. It has
    // one entry more than the face count set below.
    e.faceList.resize(2 * n + 1);
    for (int i = 0; i < n; ++i) {
        e.faceList[i].individual = 1;
        auto copy = e.faceList[i];
        copy.individual = 2;
        // The corners and the centre have to move together, or the face would contradict itself.
        // The first cube spans x from -1 to 1 and the copy from 0.5 to 2.5, so together they
        // measure 3.5, the size passed to the builder.
        for (auto& p : copy.polygon) p.x += 1.5;
        copy.centre[0] += 1.5f;
        e.faceList[n + i] = copy;
    }
    e.faceCount = static_cast<int16_t>(2 * n);
    viewtest::RecordingSink s;
    ListBook book;
    book.reset(2 * n + 101);
    buildHauyList(s, book, {3.5f, 2, 2});
    float hi = -1e9f;
    for (const auto& p : s.lists[kListHauy].vertices) hi = std::max(hi, p[0]);
    // The grid reaches 0.6 of the box's extent on either side: 2.1 here.
    EXPECT_GT(hi, 2.0f);
}

TEST_F(SceneFixture, EngineComputedCrystalGivesEachEdgeOnce) {
    const int present = viewtest::makeEngineCrystal();
    const auto& e = mBFDHQV4::engine();
    ASSERT_EQ(e.solidValid, 1);
    ASSERT_GE(present, 20);
    viewtest::RecordingSink s;
    ListBook book;
    book.reset(e.faceCount + 101);
    buildEdgeLinesList(s, book);
    FacesResult r = buildFacesList(s, book, 0);
    EXPECT_EQ(r.count, present);
    // Each edge is counted once in each of its two faces, so the corners add up to twice the
    // number of edges, which is also the number of line ends. For a cube this is 6 * 4 = 24 = 12 *
    // 2.
    int corners = 0;
    for (int i = 0; i < e.faceCount; ++i)
        if (e.faceList[i].present) corners += e.faceList[i].cornerCount;
    // A closed convex solid: every edge between two faces, each walked by both.
    EXPECT_EQ(s.lists[kListEdgeLines].lineVertices, corners);
    for (const SolidEdge& edge : book.edges) EXPECT_GE(edge.face[1], 0);
    // Every face polygon runs counter-clockwise seen from outside, so culling keeps the front.
    for (int i = 0; i < e.faceCount; ++i) {
        const auto& f = e.faceList[i];
        if (!f.present) continue;
        const auto& p = f.polygon;
        const double ax = p[1].x - p[0].x, ay = p[1].y - p[0].y, az = p[1].z - p[0].z;
        const double bx = p[2].x - p[0].x, by = p[2].y - p[0].y, bz = p[2].z - p[0].z;
        // The cross product of two sides that leave the first corner points outwards when the
        // corners run counter-clockwise, so its product with the face normal must be positive.
        const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
        EXPECT_GT(nx * f.normal[0] + ny * f.normal[1] + nz * f.normal[2], 0) << i;
    }
}

// ---- snapshot BMP ----

TEST(SnapshotBMP, HeaderOfA301By200Picture) {
    // Rows are padded to a multiple of 4 bytes: 301 * 3 = 903 becomes 904, while 4 * 3 = 12 needs
    // nothing.
    EXPECT_EQ(bmpRowLength(301), 904);
    EXPECT_EQ(bmpRowLength(4), 12);
    std::vector<uint8_t> rows(904 * 200, 7);
    auto b = encodeSnapshotBMP(rows, 301, 200);
    auto u32 = [&](int at) {
        // The bytes are stored lowest first. The last one is made unsigned before the shift by 24,
        // because as a signed int a value of 128 or more would run into the sign bit.
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
    };
    auto u16 = [&](int at) { return b[at] | b[at + 1] << 8; };
    // The 58 bytes before the pixels are the 14-byte file header, the 40-byte info header and 4
    // zero bytes at offset 54. The pixel offset stored at 10 must agree with this sum.
    EXPECT_EQ(b.size(), 904u * 200 + 58);
    EXPECT_EQ(u16(0), 19778);
    EXPECT_EQ(u32(2), 904u * 200 + 58);
    EXPECT_EQ(u32(10), 58u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 301u);
    EXPECT_EQ(u32(22), 200u);
    EXPECT_EQ(u16(26), 1);
    EXPECT_EQ(u16(28), 24);
    EXPECT_EQ(u32(30), 0u);
    EXPECT_EQ(u32(34), 904u * 200);
    EXPECT_EQ(u32(38), 2952u);
    EXPECT_EQ(u32(42), 2952u);
    EXPECT_EQ(u32(54), 0u);
    EXPECT_EQ(b[58], 7);
}

TEST(SnapshotBMP, SwapRedBlueSkipsPadding) {
    // Two rows of one pixel: three colour bytes and one byte of padding, marked 9. The swap must
    // step by the padded row length and leave the 9s where they are; stepping by 3 would mix
    // padding into the second pixel.
    std::vector<uint8_t> rows = {1, 2, 3, 9, 4, 5, 6, 9};
    swapRedBlue(rows, 1, 2);
    EXPECT_EQ(rows, (std::vector<uint8_t>{3, 2, 1, 9, 6, 5, 4, 9}));
}

TEST(SnapshotBMP, ReplacesAnExistingFileAndFailsOnABadPath) {
    const std::string path = testing::TempDir() + "snap_replace.bmp";
    ASSERT_TRUE(writeSnapshotFile(path, std::vector<uint8_t>(100, 1)));
    // The second file is shorter on purpose: a length of 10 proves that the old 100 bytes were
    // dropped and not just overwritten at the start. A path whose directory is missing gives false
    // and no exception.
    ASSERT_TRUE(writeSnapshotFile(path, std::vector<uint8_t>(10, 2)));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    EXPECT_EQ(std::ftell(f), 10);
    std::fclose(f);
    EXPECT_FALSE(writeSnapshotFile("/nonexistent-dir/x.bmp", {1, 2}));
}
