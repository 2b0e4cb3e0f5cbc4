// The solid of an opened document: normals, centres and the distance range around stored
// polygons.
#include "engine/loaded.h"

#include <algorithm>
#include <cmath>

#include "apply_fixture.h"
#include "engine/twin.h"

using namespace applytest;
using mBFDHQV4::engine;

namespace {

class LoadedTest : public EngineTest {
  protected:
    // The cube of edge 2 about the origin as a loader leaves it: polygons, labels,
    // distances and colours, nothing of normals, centres or individuals.
    void loadCube() {
        apply(cubeRows(), 0);
        stored = engine().faceList;
        mBFDHQV4::resetEngine();
        auto& e = engine();
        e.faceCount = 6;
        e.faceList = stored;
        for (auto& f : e.faceList) {
            f.normal = {};
            f.centre = {};
            f.individual = 0;
            if (f.present != 0) f.present = 1;
        }
    }
    std::vector<mBFDHQV4::FaceRecord> stored;
};

TEST_F(LoadedTest, CubeGetsOutwardNormalsCentresAndRadii) {
    loadCube();
    engine().planeCount = 2;
    mBFDHQV4::CellArray cell{5, 5, 5, 90, 90, 90};
    mBFDHQV4::rebuildFromFileRecord(cell);
    auto& e = engine();
    EXPECT_EQ(e.cellText, "5 x 5 x 5 < 90 90 90 >");
    EXPECT_FLOAT_EQ(cell[5], static_cast<float>(90 * mBFDHQV4::kDegToRad));
    EXPECT_FLOAT_EQ(e.unitCell[5], 90.0f);
    EXPECT_FLOAT_EQ(e.maxCellEdge, 5.0f);
    EXPECT_NEAR(e.reciprocalMatrix[0][0], 0.2f, 1e-6);
    for (int i = 0; i < 6; ++i) {
        const auto& f = e.faceList[i];
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(f.normal[c], stored[i].normal[c], 1e-5) << i;
            EXPECT_NEAR(f.centre[c], stored[i].normal[c], 1e-5) << i;  // at distance 1
        }
    }
    EXPECT_NEAR(e.maxRadius, std::sqrt(3.0f), 1e-5);
    EXPECT_NEAR(e.minRadius, std::sqrt(3.0f), 1e-5);
    EXPECT_FLOAT_EQ(e.maxDistance, 1.0f);
    EXPECT_EQ(e.solidValid, 1);
    EXPECT_EQ(e.planeCount, 2);  // working planes untouched
}

TEST_F(LoadedTest, ClockwisePolygonGetsInwardNormal) {
    loadCube();
    auto& p = engine().faceList[0].polygon;
    std::reverse(p.begin(), p.end());
    mBFDHQV4::CellArray cell{5, 5, 5, 90, 90, 90};
    mBFDHQV4::rebuildFromFileRecord(cell);
    EXPECT_NEAR(engine().faceList[0].normal[0], -1.0f, 1e-5);
}

TEST_F(LoadedTest, FacesTooSmallToDrawAreMadeAbsent) {
    loadCube();
    auto& e = engine();
    e.faceList[0].polygon.resize(2);
    e.faceList[0].cornerCount = 2;
    e.faceList[1].polygon.resize(2);  // count says 4, only two stored
    mBFDHQV4::CellArray cell{5, 5, 5, 90, 90, 90};
    ASSERT_NO_THROW(mBFDHQV4::rebuildFromFileRecord(cell));
    EXPECT_EQ(e.faceList[0].present, 0);
    EXPECT_EQ(e.faceList[1].present, 0);
    EXPECT_EQ(e.faceList[0].normal, (mBFDHQV4::Vec3f{0, 0, 0}));
    EXPECT_EQ(e.faceList[2].present, 1);
    EXPECT_EQ(e.solidValid, 1);
}

TEST_F(LoadedTest, NoPresentFaceKeepsEmptyRange) {
    loadCube();
    for (auto& f : engine().faceList) f.present = 0;
    mBFDHQV4::CellArray cell{5, 5, 5, 90, 90, 90};
    mBFDHQV4::rebuildFromFileRecord(cell);
    EXPECT_EQ(engine().maxDistance, 0.0f);
    EXPECT_EQ(engine().maxRadius, 0.0f);
    EXPECT_EQ(engine().minRadius, 9999.0f);
    EXPECT_EQ(engine().solidValid, 1);
}

// An opened document's centre is the one its own solid had, not the last computed crystal's:
// the axes start at the crystal's origin, which lies at minus the centre.
struct CentreCase {
    const char* name;
    std::vector<Row> rows;
    bool twin;     // parallel growth appended before saving
    bool foreign;  // distances that fit no plane: nothing to find the origin from
};
void PrintTo(const CentreCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenedCentreTest : public EngineTest, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(OpenedCentreTest, CentreIsTheDocumentsOwn) {
    const CentreCase& c = GetParam();
    apply(c.rows, 0);
    if (c.twin) mBFDHQV4::twinByTranslation({0.75f, -0.5f, 0.25f});
    const auto own = engine().solidCentre;
    auto faces = engine().faceList;
    const auto count = engine().faceCount;
    if (!c.foreign) {
        ASSERT_GT(std::fabs(own[0]) + std::fabs(own[1]) + std::fabs(own[2]), 0.1f);
    }

    // Another crystal is computed, then the document is opened: polygons as stored (32-bit
    // corners), nothing of normals or centres.
    apply({{"1", "0", "0", "5"},
           {"-1", "0", "0", "1"},
           {"0", "1", "0", "1"},
           {"0", "-1", "0", "3"},
           {"0", "0", "1", "1"},
           {"0", "0", "-1", "1"}},
          0);
    ASSERT_GT(std::fabs(engine().solidCentre[1] - own[1]), 0.4f);
    auto& e = engine();
    for (auto& f : faces) {
        f.normal = {};
        f.centre = {};
        if (f.present != 0) f.present = 1;
        if (c.foreign) f.distance = 7;
        for (auto& p : f.polygon) {
            p.x = static_cast<float>(p.x);
            p.y = static_cast<float>(p.y);
            p.z = static_cast<float>(p.z);
        }
    }
    e.faceList = faces;
    e.faceCount = count;
    mBFDHQV4::CellArray cell{5, 5, 5, 90, 90, 90};
    mBFDHQV4::rebuildFromFileRecord(cell);
    const mBFDHQV4::Vec3f want = c.foreign ? mBFDHQV4::Vec3f{0, 0, 0} : own;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(e.solidCentre[k], want[k], 1e-5) << k;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Documents, OpenedCentreTest,
    ::testing::Values(
        CentreCase{"OffCentreBox",
                   {{"1", "0", "0", "1"}, {"-1", "0", "0", "3"}, {"0", "1", "0", "2"},
                    {"0", "-1", "0", "1"}, {"0", "0", "1", "1"}, {"0", "0", "-1", "1.5"}},
                   false, false},
        CentreCase{"OriginOutsideTheSolid",
                   {{"1", "0", "0", "3"}, {"-1", "0", "0", "-1"}, {"0", "1", "0", "1"},
                    {"0", "-1", "0", "1"}, {"0", "0", "1", "1"}, {"0", "0", "-1", "1"}},
                   false, false},
        CentreCase{"SlantedFacesAndAnAbsentOne",
                   {{"1", "1", "0", "1"}, {"-1", "-1", "0", "2"}, {"1", "-1", "0", "1.5"},
                    {"-1", "1", "0", "1"}, {"0", "0", "1", "1"}, {"0", "0", "-1", "2"},
                    {"1", "1", "1", "9"}},
                   false, false},
        CentreCase{"TwinTakesTheFirstIndividual",
                   {{"1", "0", "0", "1"}, {"-1", "0", "0", "3"}, {"0", "1", "0", "2"},
                    {"0", "-1", "0", "1"}, {"0", "0", "1", "1"}, {"0", "0", "-1", "1.5"}},
                   true, false},
        CentreCase{"ForeignDistancesLeaveTheMiddle", cubeRows(), false, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
