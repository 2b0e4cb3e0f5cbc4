// Twinning on a cube of edge 2 about the origin: corner images, corner order, face counts,
// individual marks, colours, twins in a row and the composition plane.
#include "engine/twin.h"

#include <cmath>

#include "apply_fixture.h"
#include "platform/errors.h"

using namespace applytest;
using mBFDHQV4::engine;
using mBFDHQV4::Vec3f;

namespace {

using Map = Vec3f (*)(const Vec3f&);

struct TwinCase {
    const char* name;
    int type;  // 0 translation, 1 rotation, 2 reflection
    Vec3f vector;
    float angle;
    Map corner;  // where a corner of the source goes
    Map normal;  // where the source normal goes
    bool reversed;
};

class TwinTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        apply(cubeRows(), 0);
        ASSERT_EQ(engine().faceCount, 6);
        ASSERT_EQ(engine().vertexCount, 8);
        original = engine().faceList;
        original.resize(6);
    }
    void twin(int type, const Vec3f& v, float angle) {
        auto& t = engine().twinSettings;
        t.twinVector = v;
        if (type == 0) mBFDHQV4::twinByTranslation(v);
        if (type == 1) mBFDHQV4::twinByRotation(v, angle);
        if (type == 2) mBFDHQV4::twinByHalfTurn(0);
    }
    std::vector<mBFDHQV4::FaceRecord> original;
};

void expectNear(const Vec3f& a, const Vec3f& b) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-5) << i;
}

class TwinOpTest : public TwinTest, public ::testing::WithParamInterface<TwinCase> {};

TEST_P(TwinOpTest, CopiesEveryFaceTransformed) {
    const TwinCase& c = GetParam();
    twin(c.type, c.vector, c.angle);
    auto& e = engine();
    ASSERT_EQ(e.faceCount, 12);
    ASSERT_EQ(e.faceList.size(), 12u);
    EXPECT_EQ(e.vertexCount, 16);
    EXPECT_EQ(e.twinApplied, -1);
    for (int i = 0; i < 6; ++i) {
        const auto& src = e.faceList[i];
        const auto& copy = e.faceList[6 + i];
        EXPECT_EQ(src.individual, 1);
        EXPECT_EQ(copy.individual, 2);
        EXPECT_EQ(src.polygon.size(), original[i].polygon.size());
        EXPECT_EQ(src.centre, original[i].centre);
        EXPECT_EQ(copy.label, src.label);
        EXPECT_EQ(copy.colour, src.colour);
        EXPECT_EQ(copy.present, src.present);
        EXPECT_EQ(copy.distance, src.distance);
        EXPECT_EQ(copy.distance0, 0.0f);
        ASSERT_EQ(copy.cornerCount, 4);
        expectNear(copy.normal, c.normal(src.normal));
        expectNear(copy.centre, c.corner(src.centre));
        for (int k = 0; k < 4; ++k) {
            const auto& from = src.polygon[c.reversed ? 3 - k : k];
            const auto& to = copy.polygon[k];
            expectNear(Vec3f{float(to.x), float(to.y), float(to.z)},
                       c.corner(Vec3f{float(from.x), float(from.y), float(from.z)}));
            // The copy's corners are its own: numbered after the solid's eight.
            EXPECT_EQ(to.vertex, from.vertex + 8);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ops, TwinOpTest,
    ::testing::Values(
        TwinCase{"Translation",
                 0,
                 {3, 0, 1},
                 0,
                 [](const Vec3f& p) {
                     return Vec3f{p[0] + 3, p[1], p[2] + 1};
                 },
                 [](const Vec3f& n) { return n; },
                 false},
        // Turned clockwise seen from the tip of z: (1, 0, 0) goes to (0, -1, 0).
        TwinCase{"Rotation90AboutZ",
                 1,
                 {0, 0, 1},
                 90,
                 [](const Vec3f& p) {
                     return Vec3f{p[1], -p[0], p[2]};
                 },
                 [](const Vec3f& n) {
                     return Vec3f{n[1], -n[0], n[2]};
                 },
                 false},
        TwinCase{"Rotation180AboutX",
                 1,
                 {1, 0, 0},
                 180,
                 [](const Vec3f& p) {
                     return Vec3f{p[0], -p[1], -p[2]};
                 },
                 [](const Vec3f& n) {
                     return Vec3f{n[0], -n[1], -n[2]};
                 },
                 false},
        // The mirror keeps the copy's outward orientation by reversing the corner order.
        TwinCase{"ReflectionInX",
                 2,
                 {1, 0, 0},
                 0,
                 [](const Vec3f& p) {
                     return Vec3f{-p[0], p[1], p[2]};
                 },
                 [](const Vec3f& n) {
                     return Vec3f{-n[0], n[1], n[2]};
                 },
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AxisRotation, TurnsClockwiseSeenFromTheAxisTip) {
    expectNear(mBFDHQV4::axisRotationMatrix({1, 0, 0}, {0, 0, 1}, 90), {0, -1, 0});
    expectNear(mBFDHQV4::axisRotationMatrix({2, 3, 4}, {1, 0, 0}, 180), {2, -3, -4});
    const Vec3f v{1, 2, 3};
    expectNear(mBFDHQV4::axisRotationMatrix(v, {0, 1, 0}, 0), v);
}

TEST_F(TwinTest, MirrorOfAGeneralCorner) {
    auto& f = engine().faceList[0];
    f.polygon[0].x = 2;
    f.polygon[0].y = 3;
    f.polygon[0].z = 4;
    twin(2, {1, 0, 0}, 0);
    const auto& last = engine().faceList[6].polygon[3];
    EXPECT_NEAR(last.x, -2, 1e-6);
    EXPECT_NEAR(last.y, 3, 1e-6);
    EXPECT_NEAR(last.z, 4, 1e-6);
}

TEST_F(TwinTest, TwinColourAndTwoTwinsInARow) {
    auto& t = engine().twinSettings;
    t.useTwinColor = -1;
    t.twinColor = 0x0000FF;
    twin(0, {3, 0, 0}, 0);
    twin(1, {0, 0, 1}, 90);
    auto& e = engine();
    ASSERT_EQ(e.faceCount, 24);
    EXPECT_EQ(e.vertexCount, 32);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(e.faceList[i].individual, i < 12 ? 1 : 2) << i;
        EXPECT_EQ(e.faceList[i].colour, i < 6 ? 0xFFFF00 : 0x0000FF) << i;
    }
    // The second twin turned the first one's shifted copy as well.
    EXPECT_NEAR(e.faceList[18].centre[1], -4, 1e-5);
    // Four individuals, four sets of corner numbers: 0-7, 8-15, 16-23, 24-31.
    for (int i = 0; i < 24; ++i)
        for (const auto& p : e.faceList[i].polygon) EXPECT_EQ(p.vertex / 8, i / 6) << i;
}

TEST_F(TwinTest, OnlyFacesWithPolygonsAreMirrored) {
    engine().bfdhOptions.maxIndex = 0;
    mBFDHQV4::CellArray cell{10, 10, 10, 90, 90, 90};
    mBFDHQV4::runBFDH(cell, nullptr, 1);
    ASSERT_EQ(engine().faceCount, 26);
    const auto bfdh = engine().faceList;

    mBFDHQV4::twinByTranslation({5, 0, 0});
    EXPECT_EQ(engine().faceCount, 52);
    EXPECT_EQ(engine().faceList.size(), 52u);

    engine().faceList = bfdh;
    engine().faceCount = 26;
    engine().twinSettings.twinVector = {0, 0, 1};
    mBFDHQV4::twinByHalfTurn(0);
    EXPECT_EQ(engine().faceCount, 32);
    EXPECT_EQ(engine().faceList.size(), 32u);
    for (int i = 26; i < 32; ++i) EXPECT_EQ(engine().faceList[i].cornerCount, 4);
}

TEST_F(TwinTest, CompositionPlaneCutsAndTheHalvesMeetThere) {
    // The face table's AddHKL: first row with empty indices, recompute, clear it again.
    links::mainWindow().AddHKL = [this](int16_t h, int16_t k, int16_t l, float d,
                                        int16_t clearAfter) {
        int r = 1;
        while (!(grid.textMatrix(r, 2) + grid.textMatrix(r, 3) + grid.textMatrix(r, 4)).empty())
            ++r;
        grid.setFace(r, conv::str(h), conv::str(k), conv::str(l), conv::str(d),
                     grid.backColor(r, 1));
        auto cell = cubicCell();
        mBFDHQV4::applyEditorFaces(cell, grid, 0);
        if (clearAfter != 0)
            for (int c = 2; c <= 5; ++c) grid.setTextMatrix(r, c, "");
    };
    auto& t = engine().twinSettings;
    t.twinHKL = {1, 0, 0};
    t.twinVector = {1, 0, 0};
    mBFDHQV4::twinByHalfTurn(-1);

    auto& e = engine();
    // Six cube faces, of which -x lies beyond the cut; the cut face itself is dropped.
    ASSERT_EQ(e.faceCount, 11);
    EXPECT_EQ(grid.textMatrix(7, 2), "");
    EXPECT_EQ(e.faceList[1].present, 0);
    EXPECT_NEAR(e.solidCentre[0], 0.5f, 1e-4);
    // The copy of +x (crystal x = 1) lies at crystal x = -1, polygon x = -1.5.
    const auto& plusX = e.faceList[6];
    EXPECT_EQ(plusX.label, e.faceList[0].label);
    for (const auto& p : plusX.polygon) EXPECT_NEAR(p.x, -1.5, 1e-4);
    // Every copied corner lies on the far side of the composition plane (polygon x = -0.5).
    for (int i = 6; i < 11; ++i)
        for (const auto& p : e.faceList[i].polygon) EXPECT_LE(p.x, -0.5 + 1e-4);
}

TEST_F(TwinTest, CompositionPlaneWithoutNewRowDropsNoFace) {
    // A table that takes no new row leaves the crystal's own last face in place.
    auto& t = engine().twinSettings;
    t.twinHKL = {1, 0, 0};
    t.twinVector = {1, 0, 0};
    mBFDHQV4::twinByHalfTurn(-1);
    EXPECT_EQ(engine().faceCount, 12);
}

TEST_F(TwinTest, DoublingBeyondSixteenBitsChangesNothing) {
    auto& e = engine();
    e.faceList.resize(20000);
    e.faceCount = 20000;
    EXPECT_THROW(mBFDHQV4::twinByTranslation({1, 0, 0}), HabError);
    EXPECT_EQ(e.faceCount, 20000);
    EXPECT_EQ(e.vertexCount, 8);
    EXPECT_EQ(e.twinApplied, 0);
    EXPECT_EQ(e.faceList[0].individual, 0);
}

}  // namespace
