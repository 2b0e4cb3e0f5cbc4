// The vector view without a window: polygon fill with its depth test and bias, edge lines and
// their fringe, shading, and whole frames of small solids on a memory picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>

#include "engine/model.h"
#include "platform/testing/scripted.h"
#include "tests/param_names.h"
#include "tests/views/crystal_fixture.h"
#include "views/hidden_line_raster.h"
#include "views/view_state.h"

using namespace views;

namespace {

// Pixel values in the view's format: blue low, red in bits 16..23.
constexpr uint32_t px(int r, int g, int b) {
    // The channels are added, not masked, so each must lie in 0..255; a larger one would carry
    // into its neighbour. px(10, 20, 30) is 30 + 5120 + 655360 = 660510, and the top byte stays
    // zero, which lets the tests compare whole words.
    return static_cast<uint32_t>(b + 256 * g + 65536 * r);
}

// A drawing surface kept in memory, which also counts writes and repaints and keeps the texts. The
// image is empty until clearToBackground gives it w * h entries, so a clear has to come before
// bits are copied in or out, and again after w or h changes.
class MemoryPicture : public VectorSurface {
  public:
    MemoryPicture(int w, int h, uint32_t back) : w(w), h(h), back(back) {}
    int w, h;
    uint32_t back;
    std::vector<uint32_t> image;
    int32_t bytesAnswered = -1;  // -1: all asked for
    int writes = 0, repaints = 0;
    std::vector<std::string> texts;

    float innerWidth() const override { return static_cast<float>(w); }
    float innerHeight() const override { return static_cast<float>(h); }
    void clearToBackground() override { image.assign(static_cast<size_t>(w * h), back); }
    int32_t getBitmapBits(int32_t bytes, uint32_t* buffer) override {
        // A limit set by a test makes the surface answer with less than was asked: with
        // bytesAnswered at 100 the first 25 pixels are copied, 100 is returned and the rest of the
        // caller's buffer keeps what it held.
        const int32_t n = bytesAnswered >= 0 ? std::min(bytes, bytesAnswered) : bytes;
        std::memcpy(buffer, image.data(), static_cast<size_t>(n));
        return n;
    }
    void setBitmapBits(int32_t bytes, const uint32_t* buffer) override {
        ++writes;
        // The limit on answered bytes does not apply here. The caller's length is taken as it is,
        // so it must not exceed four bytes for each entry of the image.
        std::memcpy(image.data(), buffer, static_cast<size_t>(bytes));
    }
    void textOut(int x, int y, const std::string& t) override {
        // Position and text go into one string, so textOut(5, 5, "FPS=0") is kept as "5,5:FPS=0".
        // The image is left alone, and texts therefore do not disturb the pixel counts.
        texts.push_back(std::to_string(x) + "," + std::to_string(y) + ":" + t);
    }
    void repaint() override { ++repaints; }
    uint32_t at(int x, int y) const { return image[static_cast<size_t>(y * w + x)]; }
};

// For tests that call the polygon, line and shading functions one at a time. They look at the
// view's own pixel and depth buffers and do not go through a whole frame, so what they check is in
// pixelBuffer and zBuffer, not in pic.image.
struct RasterFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the scripted platform and the picture, whose
    // address the view is given, both outlive the view. Keep the view declared after them.
    platform::testing::Scripted scripted;
    MemoryPicture pic{24, 20, px(255, 255, 255)};
    clHiddenLine view;
    void SetUp() override {
        resetViewState();
        mBFDHQV4::resetEngine();
        // The picture is attached before the clearing, because the buffers take their size from
        // it. Depths then start at the largest value, so the first face drawn on a pixel wins, and
        // colours start at the background.
        view.setControls(&pic);
        view.clearZBuffer();
        std::fill(view.pixelBuffer.begin(), view.pixelBuffer.end(), pic.back);
    }
    // The row length 24 is the width of pic above and has to change along with it. Neither this
    // nor depth() checks its arguments.
    uint32_t pixel(int x, int y) const { return view.pixelBuffer[static_cast<size_t>(y * 24 + x)]; }
    int32_t depth(int x, int y) const { return view.zBuffer[static_cast<size_t>(y * 24 + x)]; }
    // Corners run around the square from (x0, y0), all at the one depth z, so the depth expected
    // at a covered pixel is simply z * 65535 plus any bias from the normal.
    static PointTable square(float x0, float y0, float x1, float y1, float z) {
        return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    }
};

// A normal straight towards the viewer. It adds no bias to the depth, which is why the tests using
// it can expect exact multiples of 65535.
constexpr std::array<float, 3> kFacing{0, 0, 1};

TEST_F(RasterFixture, BuffersFollowThePictureSize) {
    EXPECT_EQ(view.boxWidth, 24);
    EXPECT_EQ(view.bitmapBytes, 24 * 20 * 4);
    EXPECT_FLOAT_EQ(view.viewScale, 5);  // min(12, 10) / 2
    EXPECT_EQ(view.zBuffer.size(), 24u * 20 + 1);
    EXPECT_EQ(view.rowLeftX.size(), 21u);
    // The address of the data is compared, not only the size: a second initBuffers for an
    // unchanged picture has to keep the same storage. Changing only the width to 30 must then
    // resize the buffer and move the centre to 15.
    const uint32_t* kept = view.pixelBuffer.data();
    view.initBuffers();
    EXPECT_EQ(view.pixelBuffer.data(), kept);
    pic.w = 30;
    view.initBuffers();
    EXPECT_EQ(view.pixelBuffer.size(), 30u * 20);
    EXPECT_FLOAT_EQ(view.centreX, 15);
    view.clearZBuffer();
    EXPECT_EQ(view.zBuffer.back(), 2147483647);  // the spare entry too
}

struct PolygonCase {
    const char* name;
    PointTable pts;
};

// Joins the raster fixture with a table of shapes. The distance test in the body takes the
// smallest distance over all edges, which is right for convex polygons only, so shapes added to
// the table must be convex and have no edge of zero length.
class PolygonFill : public RasterFixture, public ::testing::WithParamInterface<PolygonCase> {};

// Whatever the shape, the pixels well inside are filled and those well outside are not.
TEST_P(PolygonFill, CoversTheInsideOnly) {
    const PointTable& pts = GetParam().pts;
    view.DrawPolygon(pts, kFacing, 10, 20, 30);
    auto inside = [&](double x, double y) {
        // distance of (x, y) inside every edge (positive inside, counter-clockwise on screen)
        double best = 1e9;
        const size_t n = pts.size();
        // Twice the signed area of the polygon; only its sign is used, to make distances positive
        // inside for either order of the corners. For the square the sum is 200, so s is 1 and the
        // point (4.5, 8.5) lies 0.5 inside the left edge.
        double area = 0;
        for (size_t i = 0; i < n; ++i) {
            const auto& a = pts[i];
            const auto& b = pts[(i + 1) % n];
            area += double(a.sx) * b.sy - double(b.sx) * a.sy;
        }
        const double s = area > 0 ? 1 : -1;
        for (size_t i = 0; i < n; ++i) {
            const auto& a = pts[i];
            const auto& b = pts[(i + 1) % n];
            const double ex = b.sx - a.sx, ey = b.sy - a.sy, len = std::hypot(ex, ey);
            best = std::min(best, s * (ex * (y - a.sy) - ey * (x - a.sx)) / len);
        }
        return best;
    };
    int filled = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) {
            // Distances are taken at the pixel's centre. Between 2.5 outside and 1.5 inside
            // nothing is asserted about the fill, which leaves room for the way the edges are
            // rounded to whole pixels.
            const double d = inside(x + 0.5, y + 0.5);
            const bool isFilled = pixel(x, y) == px(10, 20, 30);
            filled += isFilled;
            if (d > 1.5) {
                EXPECT_TRUE(isFilled) << x << "," << y;
            }
            // Edges that bound the polygon from above enter one row lower.
            if (d < -2.5) {
                EXPECT_FALSE(isFilled) << x << "," << y;
            }
            // Colour and depth have to be written together: a pixel without the fill colour must
            // still hold the cleared depth, or a later face would be hidden by something that
            // cannot be seen.
            if (!isFilled) {
                EXPECT_EQ(depth(x, y), 2147483647);
            }
        }
    // A shape with no pixel deeper than 1.5 would pass the loop even if nothing had been drawn;
    // this catches that case.
    EXPECT_GT(filled, 0);
}

// "reversed" is the triangle with its corners in the opposite order, so the winding must not
// matter. "clipped" passes the left, right and top borders of the 24 x 20 picture and is to be
// filled up to them.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PolygonFill,
    ::testing::Values(
        PolygonCase{"square", {{4, 3, 1}, {14, 3, 1}, {14, 13, 1}, {4, 13, 1}}},
        PolygonCase{"triangle", {{3, 2, 1}, {20, 8, 1}, {6, 17, 1}}},
        PolygonCase{"reversed", {{6, 17, 1}, {20, 8, 1}, {3, 2, 1}}},
        PolygonCase{"pentagon", {{12, 2, 1}, {21, 8, 1}, {17, 18, 1}, {6, 18, 1}, {3, 8, 1}}},
        PolygonCase{"thin", {{2, 9, 1}, {22, 10, 1}, {22, 14, 1}, {2, 12, 1}}},
        PolygonCase{"clipped", {{-10, -5, 1}, {30, -5, 1}, {30, 10, 1}, {-10, 10, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RasterFixture, NearerFaceWinsInEitherOrderAndTiesKeepTheFirst) {
    // The squares overlap from 8 to 12, so (10, 10) lies in both and (14, 14) in the far one
    // alone. Drawing far, near, far tries both orders at the first point and a tie of 131070
    // against 131070 at the second.
    const auto near = square(4, 4, 12, 12, 1), far = square(8, 8, 16, 16, 2);
    view.DrawPolygon(far, kFacing, 0, 0, 255);
    view.DrawPolygon(near, kFacing, 255, 0, 0);
    EXPECT_EQ(pixel(10, 10), px(255, 0, 0));
    EXPECT_EQ(pixel(14, 14), px(0, 0, 255));
    EXPECT_EQ(depth(10, 10), 65535);  // 1 * 65535, no bias facing the viewer
    view.DrawPolygon(far, kFacing, 0, 255, 0);
    EXPECT_EQ(pixel(10, 10), px(255, 0, 0));
    EXPECT_EQ(pixel(14, 14), px(0, 0, 255));  // same depth: the first stays
}

TEST_F(RasterFixture, TiltedFacesArePushedBackByTheirSlope) {
    const float s = std::sqrt(0.5f);
    // All corners lie at depth 1, so the extra 255 can come only from the 45 degree normal passed
    // in. The facing square drawn next has depth 65535, less than 65790, and therefore replaces
    // the tilted one although both share the same corners.
    view.DrawPolygon(square(4, 4, 12, 12, 1), {s, 0, s}, 1, 2, 3);
    EXPECT_EQ(depth(8, 8), 65535 + 255);
    view.DrawPolygon(square(4, 4, 12, 12, 1), kFacing, 4, 5, 6);
    EXPECT_EQ(pixel(8, 8), px(4, 5, 6));
}

TEST_F(RasterFixture, PolygonsOffThePictureChangeNothing) {
    // The three squares lie below, above and to the left of the picture. The first starts at y =
    // 20, directly under the last row, 19, so a clip that is off by one row would show.
    view.DrawPolygon(square(2, 20, 10, 30, 1), kFacing, 1, 1, 1);
    view.DrawPolygon(square(2, -12, 10, -2, 1), kFacing, 1, 1, 1);
    view.DrawPolygon(square(-12, 2, -2, 10, 1), kFacing, 1, 1, 1);
    for (uint32_t p : view.pixelBuffer) {
        EXPECT_EQ(p, pic.back);
    }
}

TEST_F(RasterFixture, OverflowOfAPolygonIsReportedAndTheFrameGoesOn) {
    // Coordinates in the millions make the fill overflow. DrawPolygon has to catch this itself and
    // show one message, so that its caller can go on to the next face.
    view.DrawPolygon(square(1e6f, 2, 2e6f, 10, 1), kFacing, 1, 1, 1);
    ASSERT_EQ(scripted.dialogs.shown.size(), 1u);
    EXPECT_EQ(scripted.dialogs.shown[0].prompt, "DrawPolygon:Overflow");
    EXPECT_EQ(scripted.dialogs.shown[0].title, "");
}

// A face seen with one edge along the line of sight: that edge is a point on screen whose
// depth runs from front to back.
TEST_F(RasterFixture, EdgeAlongTheLineOfSightKeepsTheFrame) {
    // The first two corners are 0.00003 apart on screen but 198 apart in depth. The depth step per
    // row along that edge would be about 198 * 65535 / 0.00003, some 4.3e11, far beyond 32 bits,
    // so the edge must not be treated like an ordinary one.
    const PointTable pts{{12, 4, 2}, {12, 4.00003f, 200}, {4, 16, 100}, {18, 16, 50}};
    view.DrawPolygon(pts, {0, 0.5f, 0.5f}, 9, 9, 9);
    EXPECT_TRUE(scripted.dialogs.shown.empty());
    EXPECT_EQ(pixel(12, 12), px(9, 9, 9));
    PointTable ring = pts;
    // Repeating the first corner at the end lets the loop name every edge as k, k + 1, the closing
    // one from corner 3 back to corner 0 included.
    ring.push_back(pts[0]);
    for (int k = 0; k < 4; ++k) view.drawLine3D(ring, k, k + 1, 2);
    EXPECT_EQ(pixel(11, 16), 0u);
}

TEST_F(RasterFixture, SteepLineIsOneBlackPixelBetweenDarkenedNeighbours) {
    // The colour is chosen so that cutting off and rounding give different results: nine tenths of
    // 255, 100 and 15 are 229.5, 90 and 13.5, and the neighbours are expected to hold 229, 90 and
    // 13. The line at x = 10.5 lands in column 11, with columns 10 and 12 darkened.
    for (auto& p : view.pixelBuffer) p = px(255, 100, 15);
    const PointTable pts{{10.5f, 2.5f, 1}, {10.5f, 12.5f, 1}};
    view.drawLine3D(pts, 0, 1, 2);
    for (int y = 0; y < 20; ++y) {
        const bool on = y >= 2 && y <= 12;
        EXPECT_EQ(pixel(11, y), on ? 0u : px(255, 100, 15)) << y;
        EXPECT_EQ(pixel(10, y), on ? px(229, 90, 13) : px(255, 100, 15)) << y;
        EXPECT_EQ(pixel(12, y), on ? px(229, 90, 13) : px(255, 100, 15)) << y;
    }
    // The buffer is filled afresh because a second line over the first would darken its neighbours
    // twice. From 5 the expected value is 4.5 cut to 4.
    for (auto& p : view.pixelBuffer) p = px(5, 5, 5);
    view.drawLine3D(pts, 1, 0, 2);  // either direction
    EXPECT_EQ(pixel(11, 7), 0u);
    EXPECT_EQ(pixel(12, 7), px(4, 4, 4));
}

TEST_F(RasterFixture, ShallowLineIsOneRowBelowWithoutFringe) {
    const PointTable pts{{2.5f, 10.5f, 1}, {12.5f, 10.5f, 1}};
    // Drawn from the right end to the left, so the columns 2 to 12 also show that the direction
    // does not matter for a flat line.
    view.drawLine3D(pts, 1, 0, 2);
    for (int x = 0; x < 24; ++x) {
        EXPECT_EQ(pixel(x, 11), x >= 2 && x <= 12 ? 0u : pic.back) << x;
        EXPECT_EQ(pixel(x, 10), pic.back);
        EXPECT_EQ(pixel(x, 12), pic.back);
    }
}

struct HiddenCase {
    float lineDepth;
    bool drawn;
};
class LineDepth : public RasterFixture, public ::testing::WithParamInterface<HiddenCase> {};

// Lines on or just behind a face stay visible; further behind they are hidden.
TEST_P(LineDepth, AgainstAFaceFacingTheViewer) {
    // The face is put at depth 5, that is 327675 in the buffer, and the line is drawn after it,
    // since lines are tested against depths that are already there.
    view.DrawPolygon(square(2, 2, 20, 18, 5), kFacing, 200, 200, 200);
    const PointTable pts{{10.5f, 4.5f, GetParam().lineDepth}, {10.5f, 14.5f, GetParam().lineDepth}};
    view.drawLine3D(pts, 0, 1, 2);
    EXPECT_EQ(pixel(11, 9) == 0u, GetParam().drawn);
    for (int32_t z : view.zBuffer) {  // lines never write depth
        // Each entry must be either untouched or the face's own depth. ASSERT ends the test at the
        // first wrong entry, which avoids hundreds of equal messages.
        if (z != 2147483647) {
            ASSERT_EQ(z, 5 * 65535);
        }
    }
}
// Depth 5 lies on the face, 6 is one unit behind and still shows, 8 is three units behind and is
// hidden, and 2 is in front. A change to the line's tolerance has to keep the step between 6 and
// 8.
INSTANTIATE_TEST_SUITE_P(Depths, LineDepth,
                         ::testing::Values(HiddenCase{5, true}, HiddenCase{6, true},
                                           HiddenCase{8, false}, HiddenCase{2, true}),
                         [](const auto& i) {
                             return testnames::join("Depth" + testnames::number(i.param.lineDepth),
                                                    i.param.drawn ? "Drawn" : "Hidden");
                         });

TEST_F(RasterFixture, LinesAtThePictureEdgeStayInside) {
    // This line runs in the last columns, where its right neighbour would be column 24. In the row
    // array that is the first pixel of the next row, and in row 19 it is entry 480, one past the
    // end, so the fringe has to be cut at the border.
    const PointTable steep{{22.9f, 0.2f, 1}, {23.2f, 19.9f, 1}};
    const PointTable shallow{{0, 18.9f, 1}, {23.9f, 19.4f, 1}};
    view.drawLine3D(steep, 0, 1, 2);
    view.drawLine3D(shallow, 0, 1, 2);
    view.drawLine3D(steep, 0, 1, 4);
    EXPECT_EQ(pixel(23, 19), 0u);
    EXPECT_EQ(view.pixelBuffer.size(), 24u * 20);
}

struct LightCase {
    const char* name;
    int16_t flat;
    int32_t specular;
    std::array<float, 3> e;
    int32_t expected;
};
class Shading : public RasterFixture, public ::testing::WithParamInterface<LightCase> {};

// The expected values follow 0.1 + 0.9 * |cosine| to the light: oblique gives 0.8 * 0.9 + 0.1 =
// 0.82 and 200 becomes 164, while grazing keeps a tenth. Behind equals front because the sign is
// dropped. The full highlight adds 100 to each channel, with 300 held at 255. Flat lighting
// returns the colour as it is, without a highlight.
TEST_P(Shading, OfOneColour) {
    auto& ls = viewState().lightSettings;
    ls.flatLighting = GetParam().flat;
    ls.lightColor[2] = GetParam().specular;
    ls.lightDir = {0, 0, 1};
    // Starts at a value that no case expects, so a call that leaves the result unset fails.
    int32_t out = -1;
    view.light(viewtest::rgb(200, 100, 50), GetParam().e, out);
    EXPECT_EQ(out, GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Lights, Shading,
    ::testing::Values(LightCase{"flat", 1, 0xFFFFFF, {1, 0, 0}, viewtest::rgb(200, 100, 50)},
                      LightCase{"front", 0, 0, {0, 0, 1}, viewtest::rgb(200, 100, 50)},
                      LightCase{"behind", 0, 0, {0, 0, -1}, viewtest::rgb(200, 100, 50)},
                      LightCase{"grazing", 0, 0, {1, 0, 0}, viewtest::rgb(20, 10, 5)},
                      LightCase{"oblique", 0, 0, {0.6f, 0, 0.8f}, viewtest::rgb(164, 82, 41)},
                      LightCase{"highlight", 0, 0xFFFFFF, {0, 0, 1}, viewtest::rgb(255, 200, 150)},
                      LightCase{"weakHighlight", 0, 1, {1, 0, 0}, viewtest::rgb(20, 10, 5)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- whole frames ----

struct FrameFixture : ::testing::Test {
    platform::testing::Scripted scripted;
    // The background differs from the face colours and from black, so counting exact values
    // separates fill, outline and empty picture.
    MemoryPicture pic{80, 60, px(0, 155, 155)};
    clHiddenLine view;
    std::deque<float> times;
    void SetUp() override {
        resetViewState();
        mBFDHQV4::resetEngine();
        // The clock hands out the readings queued in times, oldest first, and then stays at 100. A
        // test that queues nothing thus sees no time pass, and its frame rate does not change.
        view.timer = [this] {
            if (times.empty()) return 100.0f;
            const float t = times.front();
            times.pop_front();
            return t;
        };
        view.setControls(&pic);
    }
    // One square face of edge 2 about the origin in the x-z plane (the screen with the
    // identity rotation), with the given normal.
    void oneFace(std::array<float, 3> normal, int16_t present = 1) {
        // Replaces whatever faces the engine held. The normal is set apart from the corners, so a
        // test can turn the face away or edge-on for the facing decision while its polygon stays
        // in place; cornerCount has to agree with the number of corners pushed.
        auto& e = mBFDHQV4::engine();
        e.faceList.assign(2, {});
        e.faceCount = 1;
        auto& f = e.faceList[0];
        f.present = present;
        f.colour = viewtest::rgb(200, 40, 40);
        f.normal = normal;
        for (auto [x, z] : {std::pair{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}})
            f.polygon.push_back({x, 0, z, 0});
        f.cornerCount = 4;
    }
    // Looks at the picture, not at the view's buffer, so it counts what a frame really delivered.
    // Values must match exactly, so darkened fringe pixels are not counted as fill.
    int count(uint32_t v) const {
        return static_cast<int>(std::count(pic.image.begin(), pic.image.end(), v));
    }
};

TEST_F(FrameFixture, EmptySolidShowsBackgroundAndRate) {
    view.Refresh();
    EXPECT_EQ(count(pic.back), 80 * 60);
    EXPECT_EQ(pic.texts, std::vector<std::string>{"5,5:FPS=0"});
    EXPECT_EQ(pic.repaints, 1);
    EXPECT_TRUE(scripted.dialogs.shown.empty());
}

TEST_F(FrameFixture, FrameRateIsMeasuredOnlyWhenTimePasses) {
    // The first frame takes a quarter of a second, 1 / 0.25 = 4. Each later assignment to times
    // drops unread readings, so every frame starts from its own clock values; when the clock falls
    // from 86399.9 to 0.05 the negative span must not be turned into a rate.
    times = {10.0f, 10.25f, 10.25f};
    view.Refresh();
    EXPECT_EQ(pic.texts.back(), "5,5:FPS=4");
    times = {20.0f, 20.0f};  // no measurable time: the rate stays
    view.Refresh();
    EXPECT_EQ(pic.texts.back(), "5,5:FPS=4");
    times = {86399.9f, 0.05f};  // across midnight
    view.Refresh();
    EXPECT_EQ(pic.texts.back(), "5,5:FPS=4");
}

struct FaceCase {
    const char* name;
    std::array<float, 3> normal;
    int16_t present;
    bool filled, outlined;
};
class FacePass : public FrameFixture, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(FacePass, FillAndOutlineByFacing) {
    // Without shading the face keeps its exact colour, which is what the count below searches for.
    viewState().lightSettings.flatLighting = 1;
    oneFace(GetParam().normal, GetParam().present);
    view.Refresh();
    EXPECT_EQ(count(px(200, 40, 40)) > 0, GetParam().filled);
    EXPECT_EQ(count(0) > 0, GetParam().outlined);
}
// With the identity rotation the viewer looks along y, so a normal of (0, -1, 0) faces him. The
// nearly edge-on case, with 0.000005 towards the viewer, is outlined but not filled: the outline
// needs less than the fill does.
INSTANTIATE_TEST_SUITE_P(Faces, FacePass,
                         ::testing::Values(FaceCase{"front", {0, -1, 0}, 1, true, true},
                                           FaceCase{"back", {0, 1, 0}, 1, false, false},
                                           FaceCase{"edgeOn", {0, 0, 1}, 1, false, false},
                                           FaceCase{
                                               "nearlyEdgeOn", {0, -0.000005f, 1}, 1, false, true},
                                           FaceCase{"absent", {0, -1, 0}, 0, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameFixture, FrontFaceIsCentredAtAQuarterOfTheShorterSide) {
    viewState().lightSettings.flatLighting = 1;
    oneFace({0, -1, 0});
    view.Refresh();
    // Edge 2 at 15 pixels per unit about (40, 30): x 25..55, y 15..45.
    EXPECT_EQ(pic.at(40, 30), px(200, 40, 40));
    // The points tested lie two or three pixels from the borders of the square, clear of the black
    // outline and its darkened neighbours.
    EXPECT_EQ(pic.at(27, 17), px(200, 40, 40));
    EXPECT_EQ(pic.at(22, 30), pic.back);
    EXPECT_EQ(pic.at(40, 12), pic.back);
    EXPECT_EQ(pic.writes, 1);
}

TEST_F(FrameFixture, GreyscaleShadesFromWhite) {
    // The face's own colour is (200, 40, 40), so equal channels show that it was replaced by white
    // before shading. In the second frame 0.6 * 0.9 + 0.1 = 0.64, and 255 * 0.64 = 163.2 gives
    // 163.
    viewState().optionSwitch[swGreyscale] = 1;
    viewState().lightSettings.lightDir = {0, 0, 1};
    oneFace({0, -1, 0});
    view.Refresh();
    EXPECT_EQ(pic.at(40, 30), px(255, 255, 255));
    viewState().lightSettings.lightDir = {0.8f, 0, 0.6f};  // f = 0.64
    view.Refresh();
    EXPECT_EQ(pic.at(40, 30), px(163, 163, 163));
}

TEST_F(FrameFixture, ShortBitmapAsksForTrueColourAndStillDraws) {
    // A full answer would be 80 * 60 * 4 = 19200 bytes. The message comes once per frame, so two
    // frames give two, and both pictures are still written.
    pic.bytesAnswered = 100;
    view.Refresh();
    view.Refresh();
    ASSERT_EQ(scripted.dialogs.shown.size(), 2u);
    EXPECT_EQ(scripted.dialogs.shown[0].prompt, "Please set Screen to 32-bit True Color!");
    EXPECT_EQ(pic.writes, 2);
}

TEST_F(FrameFixture, ErrorInALineEndsTheFrameUnwritten) {
    oneFace({0, -1, 0});
    // One corner is moved so far out that the fill and the outline both overflow. The fill reports
    // its own error and returns, but the error in the line passes up to DrawIt, which gives up the
    // frame before the picture, the rate text and the repaint.
    mBFDHQV4::engine().faceList[0].polygon[1].x = 1e7;
    view.Refresh();
    ASSERT_EQ(scripted.dialogs.shown.size(), 2u);
    EXPECT_EQ(scripted.dialogs.shown[0].prompt, "DrawPolygon:Overflow");
    EXPECT_EQ(scripted.dialogs.shown[1].prompt, "DrawIt:Overflow");
    EXPECT_EQ(pic.writes, 0);
    EXPECT_TRUE(pic.texts.empty());
    EXPECT_EQ(pic.repaints, 0);
}

// The cube turned so that three faces show: each is filled in its own shade, the back faces
// nowhere, and the edges between them are black.
TEST_F(FrameFixture, CubeShowsThreeShadedFaces) {
    viewtest::makeCube(viewtest::rgb(200, 200, 200));
    viewState().lightSettings.lightDir = {0, 0, 1};
    const double a = 0.5, b = 0.6;  // turns about the vertical and the horizontal screen axis
    // rows: r0 (screen x), r1 (depth), r2 (screen y)
    const double r0[3] = {std::cos(a), std::sin(a), 0};
    const double r1[3] = {-std::sin(a) * std::cos(b), std::cos(a) * std::cos(b), std::sin(b)};
    const double r2[3] = {std::sin(a) * std::sin(b), -std::cos(a) * std::sin(b), std::cos(b)};
    // The array is stored by columns: row r of column c is at 4 * c + r. Clearing it first leaves
    // the translation at zero, and the last element must be 1.
    view.matrixSource = [&](std::array<float, 16>& m) {
        m = {};
        for (int c = 0; c < 3; ++c) {
            m[4 * c + 0] = float(r0[c]);
            m[4 * c + 1] = float(r1[c]);
            m[4 * c + 2] = float(r2[c]);
        }
        m[15] = 1;
    };
    // Assigned in place and not replaced by another object, because the view still holds the
    // address it was given in SetUp. The next frame has to adapt to the new size.
    pic = MemoryPicture(120, 120, px(0, 0, 0x40));
    view.Refresh();
    const auto& e = mBFDHQV4::engine();
    int front = 0;
    for (int i = 0; i < e.faceCount; ++i) {
        const auto& f = e.faceList[i];
        const auto n = view.eyeNormal(f.normal);
        const ScreenPoint c = view.project(f.centre[0], f.centre[1], f.centre[2]);
        const uint32_t got = pic.at(int(c.sx), int(c.sy));
        // The centre of a back face is covered by some front face, so its pixel says nothing about
        // it and is not compared. For normals along the axes the depth parts are about 0.396,
        // 0.724 and 0.565, giving shades of 91, 150 and 122.
        if (n[2] > 0.00001f) {
            ++front;
            const int v = int(std::lround(200 * (std::fabs(n[2]) * 0.9f + 0.1f)));
            EXPECT_EQ(got, px(v, v, v)) << f.label;
        }
    }
    EXPECT_EQ(front, 3);
    EXPECT_GT(count(0), 100);
    EXPECT_EQ(pic.at(2, 2), px(0, 0, 0x40));
}

}  // namespace
