#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/model.h"
#include "platform/testing/scripted.h"
#include "solid_fixture.h"

using namespace mBFDHQV4;
using enginetest::PlaneSpec;
using enginetest::setPlanes;

namespace {

class PolygonsTest : public ::testing::Test {
  protected:
    void SetUp() override { resetEngine(); }
    platform::testing::Scripted scripted;
};

TEST_F(PolygonsTest, TripleProductAndReverse) {
    EXPECT_EQ(tripleProduct({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1.0f);
    EXPECT_EQ(tripleProduct({0, 1, 0}, {1, 0, 0}, {0, 0, 1}), -1.0f);
    std::vector<int16_t> list(100, 0);
    const int16_t start[] = {7, 3, 9, 4, 1, 0, 5};
    std::copy(std::begin(start), std::end(start), list.begin());
    reverseIndexList(list, 5, 99);
    EXPECT_EQ(std::vector<int16_t>(list.begin(), list.begin() + 7),
              (std::vector<int16_t>{1, 4, 9, 3, 7, 0, 5}));
}

TEST_F(PolygonsTest, TriangleIsOnlyOriented) {
    // A tetrahedron: every face a triangle, each turned counter-clockwise from outside.
    setPlanes({{1, 1, 1, 1}, {1, -1, -1, 1}, {-1, 1, -1, 1}, {-1, -1, 1, 1}});
    buildSolid();
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(engine().faceList[f].cornerCount, 3);
        EXPECT_TRUE(enginetest::isConvexCCW(engine().faceList[f]));
    }
}

TEST_F(PolygonsTest, PlaneBeyondTheSolidIsAbsentAndUntouched) {
    auto planes = enginetest::cube();
    planes.push_back({1, 1, 1, 5});
    setPlanes(planes);
    FaceRecord& far = engine().faceList[6];
    far.present = -1;
    far.cornerCount = 2;
    far.polygon.resize(2, PolygonVertex{9, 9, 9, 3});
    buildSolid();
    EXPECT_EQ(far.present, 0);
    EXPECT_EQ(far.cornerCount, 2);
    EXPECT_EQ(far.polygon[0].x, 9.0);
    EXPECT_EQ(engine().vertexCount, 8);
}

TEST_F(PolygonsTest, EscEndsThePassAndLeavesNoStalePolygons) {
    setPlanes(enginetest::cube());
    buildSolid();
    for (int f = 0; f < 6; ++f) ASSERT_EQ(engine().faceList[f].present, 1);
    // Esc found at the third poll: faces 0 and 1 are built, the rest are absent.
    scripted.desktop.escAfterPolls = 2;
    engine().faceList[3].present = -1;
    buildSolid();
    const auto& e = engine();
    EXPECT_EQ(e.faceList[0].present, 1);
    EXPECT_EQ(e.faceList[1].present, 1);
    for (int f = 2; f < 6; ++f) EXPECT_EQ(e.faceList[f].present, 0) << f;
    // The range covers the faces that were built.
    EXPECT_EQ(getMaxDistance(), 1.0f);
    EXPECT_FLOAT_EQ(getMaxRadius(), std::sqrt(3.0f));

    scripted.desktop.polls = 0;
    scripted.desktop.escAfterPolls = 0;
    buildSolid();
    for (int f = 0; f < 6; ++f) EXPECT_EQ(engine().faceList[f].present, 0);
    EXPECT_EQ(getMinRadius(), 9999.0f);
}

TEST_F(PolygonsTest, FaceThroughTheOriginOfPolygonCoordinates) {
    // A prism over the triangle (0,0), (2,0), (0,2) in x-z: its box centre (1, 0, 1) lies on
    // the slanted face, whose corners therefore all lie in a plane through the new origin.
    setPlanes(
        {{-1, 0, 0, 0}, {0, 0, -1, 0}, {1, 0, 1, std::sqrt(2.0f)}, {0, 1, 0, 1}, {0, -1, 0, 1}});
    buildSolid();
    const auto& e = engine();
    ASSERT_EQ(e.vertexCount, 6);
    EXPECT_NEAR(e.solidCentre[0], 1, 1e-6);
    EXPECT_EQ(e.solidCentre[1], 0.0f);
    EXPECT_NEAR(e.solidCentre[2], 1, 1e-6);
    for (int f = 0; f < 5; ++f) {
        EXPECT_EQ(e.faceList[f].present, 1);
        EXPECT_TRUE(enginetest::isConvexCCW(e.faceList[f])) << "face " << f;
    }
    EXPECT_EQ(e.faceList[2].cornerCount, 4);
}

TEST_F(PolygonsTest, OrderPolygonVerticesWalksAroundTheFace) {
    // A regular octagon in the plane z = 1, its corners listed out of order.
    auto& e = engine();
    e.solidVertices.clear();
    const int order[] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int q : order)
        e.solidVertices.push_back({std::cos(q * M_PI / 4), std::sin(q * M_PI / 4), 1});
    std::vector<int16_t> list(100, 0);
    for (int16_t i = 0; i < 8; ++i) list[i] = i;
    orderPolygonVertices(list, 8);
    EXPECT_EQ(list[0], 0);
    std::vector<int> angles;
    for (int i = 0; i < 8; ++i) angles.push_back(order[list[i]]);
    // Each step moves to a neighbour on the octagon, one way round.
    const int step = (angles[1] - angles[0] + 8) % 8;
    EXPECT_TRUE(step == 1 || step == 7);
    for (int i = 0; i < 8; ++i) EXPECT_EQ((angles[(i + 1) % 8] - angles[i] + 8) % 8, step);
}

TEST_F(PolygonsTest, AWalkWithoutANextCornerStillPlacesEveryCorner) {
    // A square with a point at its middle: no pair with the middle point is an edge, so the
    // walk finds no next corner for it. Every corner must still appear exactly once.
    auto& e = engine();
    e.solidVertices.assign(20, Vec3d{});
    const Vec3d points[] = {{1, 1, 1}, {-1, -1, 1}, {0, 0, 1}, {-1, 1, 1}, {1, -1, 1}};
    std::vector<int16_t> list(100, 0);
    for (int16_t i = 0; i < 5; ++i) {
        e.solidVertices[10 + i] = points[i];
        list[i] = static_cast<int16_t>(10 + i);
    }
    orderPolygonVertices(list, 5);
    std::vector<int16_t> placed(list.begin(), list.begin() + 5);
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, (std::vector<int16_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(list[0], 10);
}

TEST_F(PolygonsTest, LoadPlanesFromFaces) {
    setPlanes(enginetest::cube());
    auto& e = engine();
    e.planeH[0] = 3;
    loadPlanesFromFaces();  // same count: nothing changes
    EXPECT_EQ(e.planeH[0], 3.0f);

    e.faceList.resize(3);
    e.faceCount = 2;
    e.faceList[1].normal = {0, 0.6f, 0.8f};
    e.faceList[1].distance = 2.5f;
    const float d1 = e.planeDistance[1];
    loadPlanesFromFaces();
    EXPECT_EQ(e.planeCount, 2);
    EXPECT_EQ(e.planeH.size(), 3u);
    // indices and distances stay the faces' own: a save writes them
    EXPECT_EQ(e.planeH[0], 3.0f);
    EXPECT_EQ(e.planeDistance[1], d1);
    EXPECT_EQ(e.planeWorkDistance[1], 2.5f);
    EXPECT_EQ(e.planeNormalY[1], 0.6f);
    EXPECT_EQ(e.planeNormalZ[1], 0.8f);
}

}  // namespace
