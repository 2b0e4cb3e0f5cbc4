// Page fit, glue flaps and face drawing of the net.
#include <gtest/gtest.h>

#include <cmath>

#include "nets/net_page.h"
#include "platform/errors.h"

namespace {

using nets::NetFace;
using nets::NetState;

// Builds a net face from two opposite corners. The points hold five rows for four corners: the
// fifth repeats the first, id included, so edge k always runs from row k-1 to row k, while
// vertexCount leaves the closing row out. Equal coordinates are allowed and give a line or a
// single point, which the fit cases use.
NetFace rect(float x0, float y0, float x1, float y1, int16_t firstId = 0,
             const std::string& label = "100") {
    NetFace f;
    f.vertexCount = 4;
    f.label = label;
    f.color = 0x0000FF;
    f.points = {{x0, y0, float(firstId)},
                {x1, y0, float(firstId + 1)},
                {x1, y1, float(firstId + 2)},
                {x0, y1, float(firstId + 3)},
                {x0, y0, float(firstId)}};
    return f;
}

// Makes a finished net by hand, without running the unfolding. Both counts must equal the size of
// the vector.
NetState netOf(std::vector<NetFace> faces) {
    NetState n;
    n.netFaces = std::move(faces);
    n.unfoldedCount = n.netFaceCount = static_cast<int16_t>(n.netFaces.size());
    n.netReady = true;
    return n;
}

struct Box {
    // The limits start inverted so that the first point replaces all four; a net without points
    // would keep them that way.
    float minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
};
Box boxOf(const NetState& n) {
    Box b;
    for (const auto& f : n.netFaces)
        for (const auto& p : f.points) {
            b.minX = std::min(b.minX, p[0]);
            b.maxX = std::max(b.maxX, p[0]);
            b.minY = std::min(b.minY, p[1]);
            b.maxY = std::max(b.maxY, p[1]);
        }
    return b;
}

struct FitCase {
    const char* name;
    float W, H, cx, cy;
    std::vector<NetFace> faces;
    // Expected factor and resulting box size. The factor is 0.9 times the smaller of W / width and
    // H / height: a 100 x 50 face in 532 x 380 gives 0.9 * min(5.32, 7.6) = 4.788, hence a box of
    // 478.8 x 239.4.
    float scale, spanX, spanY;
};

class FitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTest, ScalesToNineTenthsAndCentres) {
    const FitCase& c = GetParam();
    NetState n = netOf(c.faces);
    // fitNet changes the points in place and returns the factor it applied, so the box has to be
    // measured after this call.
    EXPECT_NEAR(nets::fitNet(n, c.W, c.H, c.cx, c.cy), c.scale, 1e-3);
    const Box b = boxOf(n);
    EXPECT_NEAR(b.maxX - b.minX, c.spanX, 1e-2);
    EXPECT_NEAR(b.maxY - b.minY, c.spanY, 1e-2);
    EXPECT_NEAR((b.maxX + b.minX) / 2, c.cx, 1e-2);
    EXPECT_NEAR((b.maxY + b.minY) / 2, c.cy, 1e-2);
    // Fitting again changes nothing beyond rounding.
    const auto before = n.netFaces;
    const float again = nets::fitNet(n, c.W, c.H, c.cx, c.cy);
    // A single point has no extent that could already fill nine tenths of the area, so its second
    // factor is not expected to be 1.
    if (c.spanX > 0 || c.spanY > 0) {
        EXPECT_NEAR(again, 1, 1e-5);
    }
    for (size_t i = 0; i < before.size(); ++i)
        for (size_t k = 0; k < before[i].points.size(); ++k) {
            EXPECT_NEAR(n.netFaces[i].points[k][0], before[i].points[k][0], 1e-3);
            // The third value of a point is a corner id, not a coordinate. It is compared exactly
            // because scaling or shifting it would break the matching of shared edges.
            EXPECT_EQ(n.netFaces[i].points[k][2], before[i].points[k][2]);
        }
}

INSTANTIATE_TEST_SUITE_P(
    Page, FitTest,
    ::testing::Values(
        // the page view of a 600 x 400 preview on a 700 x 500 landscape page: a 532 x 380 page
        FitCase{"PageView", 532, 380, 300, 200, {rect(10, 20, 110, 70)}, 4.788f, 478.8f, 239.4f},
        FitCase{"PlainView", 600, 400, 300, 200, {rect(10, 20, 110, 70)}, 5.4f, 540, 270},
        // a printable area of 480 x 660: the box runs from (24, 222) to (456, 438)
        FitCase{"PrintedPage", 480, 660, 240, 330, {rect(-50, 5, 150, 105)}, 2.16f, 432, 216},
        FitCase{"NoWidth", 600, 400, 300, 200, {rect(5, 0, 5, 100)}, 3.6f, 0, 360},
        FitCase{"SinglePoint", 600, 400, 300, 200, {rect(5, 5, 5, 5)}, 90, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageFit, PageGeometryAndAreasWithoutSize) {
    const auto g = nets::pageGeometry(700, 500, 600, 400);
    // The tighter direction decides the zoom: min(600 / 700, 400 / 500) = 0.8.
    EXPECT_FLOAT_EQ(g.previewZoom, 0.8f);
    EXPECT_FLOAT_EQ(g.pageAspect, 500.0f / 700);
    // 700 * 0.8 * 0.95 = 532, the width that the PageView case fits into.
    EXPECT_FLOAT_EQ(g.pageWidthPx * g.previewZoom * 0.95f, 532);
    EXPECT_EQ(nets::pageGeometry(0, 0, 600, 400).previewZoom, 0);
    // A drawing area of no size never collapses the net onto one point.
    NetState n = netOf({rect(10, 20, 110, 70)});
    // One zero side is enough to refuse the fit: the result is 0 and the points stay as they were.
    EXPECT_EQ(nets::fitNet(n, 0, 380, 300, 200), 0);
    EXPECT_EQ(n.netFaces[0].points[2][0], 110);
    NetState empty = netOf({});
    EXPECT_EQ(nets::fitNet(empty, 600, 400, 300, 200), 0);
}

TEST(Flaps, SquareEdgeAndDepths) {
    // The centre lies at y = 60, so the flap grows to the other side of the edge, down to y = -10.
    // Its corners run along the edge and back along the narrower outer side, which makes the four
    // points one outline.
    const auto f = nets::makeFlap({0, 0}, {120, 0}, {60, 60}, 10);
    const float expected[4][2] = {{0, 0}, {120, 0}, {105, -10}, {15, -10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(f[i][0], expected[i][0], 1e-3) << i;
        EXPECT_NEAR(f[i][1], expected[i][1], 1e-3) << i;
    }
    // A flat angle at the centre keeps the first pass's height (p >= 1/1.1).
    const auto g = nets::makeFlap({0, 0}, {10, 0}, {5, 1000}, 10);
    EXPECT_NEAR(g[2][1], -10, 0.01);
    // With the centre on the edge itself there is no side to point the flap away from.
    EXPECT_THROW(nets::makeFlap({0, 0}, {10, 0}, {5, 0}, 10), HabError);
    EXPECT_THROW(nets::makeFlap({0, 0}, {10, 0}, {5, 5}, 0), HabError);
    EXPECT_FLOAT_EQ(nets::flapDepth(600, 400), 8);
    // The depth stops growing with the area: in proportion to the 600 x 400 case, either side
    // would give more than 10.
    EXPECT_FLOAT_EQ(nets::flapDepth(900, 700), 10);
    EXPECT_FLOAT_EQ(nets::flapDepth(0, 0), 0);
}

// Records what a face drawing does.
struct Recorder : nets::NetSurface {
    struct Poly {
        std::vector<std::array<int32_t, 2>> pts;
        int width;
        int32_t pen, fill;
        int style;
    };
    struct Text {
        int32_t x, y;
        std::string text;
        int32_t colour;
    };
    int width = 0, style = 0;
    int32_t pen = 0, fill = 0;
    std::vector<Poly> polys;
    std::vector<Text> texts;
    void setDrawWidth(int w) override { width = w; }
    void setForeColor(int32_t c) override { pen = c; }
    void setFillColor(int32_t c) override { fill = c; }
    void setFillStyle(int s) override { style = s; }
    void polygon(const std::vector<std::array<int32_t, 2>>& p) override {
        // Pen, fill, width and style are copied at the moment of drawing, so later setter calls
        // can't alter what a recorded polygon shows.
        polys.push_back({p, width, pen, fill, style});
    }
    void textOut(int32_t x, int32_t y, const std::string& t) override {
        texts.push_back({x, y, t, pen});
    }
    void textSize(const std::string& t, float& w, float& h) override {
        // A fixed 6 units per character and a height of 10 make label positions computable by
        // hand.
        w = 6.0f * t.size();
        h = 10;
    }
};

TEST(DrawFace, FlapsUnderFacesWithTheirAttributes) {
    // Two squares sharing an edge: 8 flaps, then 2 faces.
    NetState n = netOf({rect(0, 0, 100, 100, 0, "100"), rect(100, 0, 200, 100, 10, "010")});
    nets::FaceStyle st;
    st.flapDepth = 8;
    st.showLabels = true;
    Recorder r;
    nets::drawNet(r, n, false, st);
    // Each square brings four flaps, the shared edge getting one from either side. All flaps come
    // first so that the faces are painted over them; index 8 is therefore the first face.
    ASSERT_EQ(r.polys.size(), 10u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r.polys[i].pts.size(), 4u);
        EXPECT_EQ(r.polys[i].pen, nets::kFlapGreyScreen);
        EXPECT_EQ(r.polys[i].fill, nets::kWhite);
        EXPECT_EQ(r.polys[i].style, 0);
    }
    // A face is drawn with its closing row, a flap with just its four corners.
    EXPECT_EQ(r.polys[8].pts.size(), 5u);
    EXPECT_EQ(r.polys[8].fill, 0x0000FF);
    EXPECT_EQ(r.polys[8].pen, 0);
    EXPECT_EQ(r.polys[8].width, 1);
    ASSERT_EQ(r.texts.size(), 2u);
    EXPECT_EQ(r.texts[0].text, "100");
    // The label is centred on the face: "100" measures 18 x 10, so from the centre (50, 50) it
    // starts at 50 - 9 = 41 and 50 - 5 = 45.
    EXPECT_EQ(r.texts[0].x, 50 - 9);
    EXPECT_EQ(r.texts[0].y, 45);
    EXPECT_EQ(r.texts[0].colour, 0);

    Recorder p;
    // The third argument selects paper, which changes the flap grey and doubles the face outline
    // from 1 to 2 while flaps keep width 1.
    nets::drawNet(p, n, true, st);
    EXPECT_EQ(p.polys[0].pen, nets::kFlapGreyPaper);
    EXPECT_EQ(p.polys[0].width, 1);
    EXPECT_EQ(p.polys[8].width, 2);
}

TEST(DrawFace, ColourSwitchesLabelsAndBadFaces) {
    NetState n = netOf({rect(0, 0, 100, 100)});
    nets::FaceStyle st;
    st.monoColour = 0x00FFC0;
    st.useMonoColour = true;
    Recorder mono;
    nets::drawNetFace(mono, n.netFaces[0], 0, 0x0000FF, false, false, st);
    // The single colour wins over the colour passed in the call.
    EXPECT_EQ(mono.polys.at(0).fill, 0x00FFC0);
    EXPECT_TRUE(mono.texts.empty());
    // useMonoColour is still set here, so this also checks that switching fills off takes
    // precedence over it.
    st.fillColours = false;
    Recorder bw;
    nets::drawNetFace(bw, n.netFaces[0], 0, 0x0000FF, false, false, st);
    EXPECT_EQ(bw.polys.at(0).fill, nets::kWhite);
    // With the log shown: the index instead of the label, and the corner ids in red.
    st.showLabels = st.logShown = true;
    Recorder log;
    nets::drawNetFace(log, n.netFaces[0], 3, 0, false, false, st);
    ASSERT_EQ(log.texts.size(), 5u);
    // Corner ids are written before the index and start at row 1, so the order is 1, 2, 3, then 0
    // from the closing row. The fifth text is the face index 3 passed in the call.
    EXPECT_EQ(log.texts[0].text, "1");
    EXPECT_EQ(log.texts[0].colour, 255);
    EXPECT_EQ(log.texts[3].text, "0");
    EXPECT_EQ(log.texts[4].text, "3");
    // A flat face draws but gets no flaps; an empty face draws nothing; neither throws.
    NetFace flat = rect(0, 0, 100, 0);
    Recorder f;
    nets::drawNetFace(f, flat, 0, 0, true, false, st);
    nets::drawNetFace(f, flat, 0, 0, false, false, st);
    // Both calls share one recorder: the flap pass, with the fifth argument true, adds nothing,
    // and the face pass adds the one polygon.
    EXPECT_EQ(f.polys.size(), 1u);
    NetFace none;
    EXPECT_NO_THROW(nets::drawNetFace(f, none, 0, 0, false, false, st));
}

}  // namespace
