// Planes far beyond the solid and solids of extreme aspect: a plane that does not touch the
// solid leaves it as it is, however far out it lies; a flat or long crystal whose 32-bit planes
// hold it is built, and one thinner than 64-bit numbers can shape is refused with that reason,
// never with a distance from the origin that is not the reason.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "clipped_solid.h"
#include "engine/bfdh.h"
#include "face_sets.h"
#include "platform/errors.h"
#include "platform/testing/scripted.h"
#include "tests/param_names.h"

using namespace mBFDHQV4;
using namespace enginetest;

namespace {

// Vertex v of the last build in the crystal's frame.
Vec3d vertexAt(int v) {
    const auto& e = engine();
    return {e.solidVertices[v][0] + e.solidCentre[0], e.solidVertices[v][1] + e.solidCentre[1],
            e.solidVertices[v][2] + e.solidCentre[2]};
}

class FarAndFlat : public ::testing::Test {
  protected:
    void SetUp() override { resetEngine(); }
    platform::testing::Scripted scripted;
};

struct Untouched {
    const char* name;
    std::function<std::vector<PlaneSpec>()> planes;
    std::vector<PlaneSpec> solid;  // the planes that make the solid, in table order
};

void PrintTo(const Untouched& c, std::ostream* os) {
    *os << c.name;
}

class FarPlanes : public FarAndFlat, public ::testing::WithParamInterface<Untouched> {};

std::vector<PlaneSpec> cubeAnd(std::vector<PlaneSpec> extra) {
    std::vector<PlaneSpec> v = cube();
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
}

// A hexagonal prism about z of radius 1, capped at z = +-1, one side at distance far.
std::vector<PlaneSpec> prism(float far) {
    std::vector<PlaneSpec> v{{0, 0, 1, 1}, {0, 0, -1, 1}};
    for (int i = 0; i < 6; ++i) {
        const double t = 6.283185307179586 * i / 6;
        v.push_back({float(std::cos(t)), float(std::sin(t)), 0, i == 2 ? far : 1});
    }
    return v;
}

// count random planes, every one beyond the unit cube, at distances from near to far.
std::vector<PlaneSpec> redundant(int count, float near, float far) {
    Rng rng(17);
    std::vector<PlaneSpec> v;
    for (int i = 0; i < count; ++i)
        v.push_back(randomNormal(rng, near * std::pow(far / near, float(i) / (count - 1))));
    return v;
}

// The solid of the planes as given is that of the planes that make it: the same corners, bit
// for bit, and the same faces (the others absent).
TEST_P(FarPlanes, LeaveTheSolidAsItIs) {
    const Untouched& c = GetParam();
    setPlanes(c.solid);
    buildSolid();
    const auto& e = engine();
    std::vector<Vec3d> corners;
    for (int v = 0; v < e.vertexCount; ++v) corners.push_back(vertexAt(v));
    std::sort(corners.begin(), corners.end());
    const int faces = static_cast<int>(c.solid.size());

    setPlanes(c.planes());
    ASSERT_NO_THROW(buildSolid()) << c.name;
    ASSERT_EQ(e.vertexCount, static_cast<int>(corners.size())) << c.name;
    std::vector<Vec3d> now;
    for (int v = 0; v < e.vertexCount; ++v) now.push_back(vertexAt(v));
    std::sort(now.begin(), now.end());
    for (size_t v = 0; v < now.size(); ++v)
        for (int a = 0; a < 3; ++a) EXPECT_EQ(now[v][a], corners[v][a]) << c.name << " " << v;
    int present = 0;
    for (int f = 0; f < e.faceCount; ++f) present += e.faceList[f].present != 0;
    EXPECT_EQ(present, faces) << c.name;
    EXPECT_TRUE(checkSurface().closed()) << c.name << ": " << checkSurface().problem;
}

INSTANTIATE_TEST_SUITE_P(
    Sets, FarPlanes,
    ::testing::Values(Untouched{"CubeAnd111At9p9e8",
                                [] {
                                    return cubeAnd({{1, 1, 1, 9.9e8f}});
                                },
                                cube()},
                      Untouched{"CubeAnd111At1e9",
                                [] {
                                    return cubeAnd({{1, 1, 1, 1e9f}});
                                },
                                cube()},
                      Untouched{"CubeAnd111At1e30",
                                [] {
                                    return cubeAnd({{1, 1, 1, 1e30f}});
                                },
                                cube()},
                      Untouched{"PrismWithASideAt1e9", [] { return prism(1e9f); },
                                [] {
                                    std::vector<PlaneSpec> v = prism(1);
                                    v.erase(v.begin() + 4);
                                    return v;
                                }()},
                      Untouched{"CubeAnd100PlanesAt1e12To1e30",
                                [] { return cubeAnd(redundant(100, 1e12f, 1e30f)); }, cube()},
                      Untouched{"CubeAnd100PlanesAt2To1e30",
                                [] { return cubeAnd(redundant(100, 2, 1e30f)); }, cube()}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- flat and long ---------------------------------------------------------------------

// A box of half sides a, b, c about the origin.
std::vector<PlaneSpec> box(float a, float b, float c) {
    return {{1, 0, 0, a}, {-1, 0, 0, a}, {0, 1, 0, b}, {0, -1, 0, b}, {0, 0, 1, c}, {0, 0, -1, c}};
}

struct Shaped {
    const char* name;
    std::function<std::vector<PlaneSpec>()> planes;
    double within;  // of the solid's size, also off its planes
};

void PrintTo(const Shaped& c, std::ostream* os) {
    *os << c.name;
}

class ExtremeAspect : public FarAndFlat, public ::testing::WithParamInterface<Shaped> {};

// Planes tangent to a box of half sides a, b, c at its corners (D = a|x| + b|y| + c|z| for
// random unit normals, flattened along z as squash says), closed by the box's own faces.
std::vector<PlaneSpec> aroundBox(int count, float a, float b, float c, float squash) {
    Rng rng(61);
    std::vector<PlaneSpec> v = box(a, b, c);
    for (int i = 0; i < count; ++i) {
        PlaneSpec p = randomNormal(rng, 0);
        p.nz *= squash;
        const double len =
            std::sqrt(double(p.nx) * p.nx + double(p.ny) * p.ny + double(p.nz) * p.nz);
        const float x = float(p.nx / len), y = float(p.ny / len), z = float(p.nz / len);
        v.push_back({x, y, z,
                     float(a * std::fabs(double(x)) + b * std::fabs(double(y)) +
                           c * std::fabs(double(z)))});
    }
    return v;
}

// count planes touching a needle of 2e-3 x 2e-3 x 2000 at its corners and nothing else, their
// normals flattened along z as squash says: its ends are clusters of thousands of planes through
// four corners within their rounding.
std::vector<PlaneSpec> needle(int count, float squash) {
    std::vector<PlaneSpec> v = aroundBox(count, 1e-3f, 1e-3f, 1e3f, squash);
    v.erase(v.begin(), v.begin() + 6);
    return v;
}

double solidRadius() {
    double size = 0;
    const auto& e = engine();
    for (int v = 0; v < e.vertexCount; ++v) {
        const Vec3d x = vertexAt(v);
        size = std::max(size, std::hypot(x[0], x[1], x[2]));
    }
    return size;
}

TEST_P(ExtremeAspect, IsBuiltAsTheClippedFaces) {
    setPlanes(GetParam().planes());
    ASSERT_NO_THROW(buildSolid()) << GetParam().name;
    const double within = GetParam().within * solidRadius();
    expectAsClipped(GetParam().name, within, within, within);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, ExtremeAspect,
    ::testing::Values(
        Shaped{"Plate2e9By2e9By2", [] { return box(1e9f, 1e9f, 1); }, 1e-9},
        Shaped{"Needle2By2By2e9", [] { return box(1, 1, 1e9f); }, 1e-9},
        Shaped{"PlateOfAspect1e9", [] { return aroundBox(60, 1, 1, 1e-9f, 1); }, 1e-6},
        Shaped{"PlateOfAspect1e10", [] { return aroundBox(200, 1, 1, 1e-10f, 1); }, 1e-6},
        Shaped{"NeedleOfAspect1e6", [] { return aroundBox(300, 1e-3f, 1e-3f, 1e3f, 1e-3f); }, 1e-6},
        Shaped{"NeedleOf800Planes", [] { return needle(800, 1e-3f); }, 1e-5},
        Shaped{"NeedleOf2000PlanesFlatter", [] { return needle(2000, 1e-4f); }, 1e-5},
        Shaped{"NeedleOf6553Planes", [] { return needle(6553, 1e-3f); }, 1e-5},
        Shaped{"NeedleOf6553PlanesFlatter", [] { return needle(6553, 1e-4f); }, 1e-5},
        Shaped{"NeedleOfAspect1e8", [] { return aroundBox(300, 1e-5f, 1e-5f, 1e3f, 1e-3f); }, 1e-5},
        Shaped{"NeedleOfAspect1e10", [] { return aroundBox(300, 1e-7f, 1e-7f, 1e3f, 1e-3f); },
               1e-5}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- far from the origin --------------------------------------------------------------

struct Away {
    const char* name;
    int planes;       // tangent to the unit sphere
    double distance;  // times the sphere's radius, from the crystal's origin
};

void PrintTo(const Away& c, std::ostream* os) {
    *os << c.name;
}

class FarCrystals : public FarAndFlat, public ::testing::WithParamInterface<Away> {};

// Built, every corner within a ten-thousandth of the crystal's size of the exact solid of its
// 32-bit planes (and no farther off them), or refused as too small for its distance; refused
// only where the rounding of its distances is a large share of its size.
TEST_P(FarCrystals, AreTheExactSolidOfTheirPlanesOrRefused) {
    const Away& c = GetParam();
    Rng rng(404);
    setPlanes(shifted(tangentPlanes(rng, c.planes), float(0.6 * c.distance),
                      float(-0.48 * c.distance), float(0.64 * c.distance)));
    try {
        buildSolid();
    } catch (const HabError& err) {
        EXPECT_GT(c.distance, 1e5) << c.name << ": " << err.description;
        EXPECT_NE(err.description.find("too small for its distance from the origin"),
                  std::string::npos)
            << c.name << ": " << err.description;
        return;
    }
    EXPECT_LT(c.distance, 5e5) << c.name << ": built";
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int v = 0; v < engine().vertexCount; ++v)
        for (int a = 0; a < 3; ++a)
            lo[a] = std::min(lo[a], vertexAt(v)[a]), hi[a] = std::max(hi[a], vertexAt(v)[a]);
    const double size = std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]) / 2;
    expectAsClipped(c.name, 1e-4 * size, 1e-4 * size, 1e-4 * size);
}

INSTANTIATE_TEST_SUITE_P(Distances, FarCrystals,
                         ::testing::Values(Away{"Planes400At1p4e4", 400, 1.4e4},
                                           Away{"Planes400At1e5", 400, 1e5},
                                           Away{"Planes400At2e5", 400, 2e5},
                                           Away{"Planes400At1e6", 400, 1e6}),
                         [](const auto& info) { return std::string(info.param.name); });

// Thinner than 64-bit numbers can shape: refused as such, never as too far from the origin.
void expectTooThin(const std::string& what) {
    try {
        buildSolid();
        ADD_FAILURE() << what << ": built";
    } catch (const HabError& err) {
        EXPECT_EQ(err.number, err::Overflow);
        EXPECT_NE(err.description.find("too thin for its width"), std::string::npos)
            << what << ": " << err.description;
        EXPECT_EQ(err.description.find("distance from the origin"), std::string::npos)
            << what << ": " << err.description;
    }
    EXPECT_EQ(engine().vertexCount, 0) << what;
}

TEST_F(FarAndFlat, APlateOfAspect1e13IsRefusedAsTooThin) {
    setPlanes(aroundBox(200, 1, 1, 1e-13f, 1));
    expectTooThin("aspect 1e13");
    setPlanes(box(1, 1, 1e-13f));
    expectTooThin("box of aspect 1e13");
}

// The BFDH faces of a mica-like cell by the law D = d Exp(-kd) at a k that leaves the basal
// faces 1e-14 of the others' distance: a sheet thinner than 64-bit numbers can shape, refused
// as such.
TEST_F(FarAndFlat, ASheetTooThinForItsWidthIsRefusedAsSuch) {
    auto& o = engine().bfdhOptions;
    o.law = 2;
    o.k = 2.1f;
    CellArray cell{5.19f, 9.03f, 20.11f, 90, 95.78f, 90};
    try {
        runBFDH(cell, nullptr, 1);
    } catch (const HabError&) {
    }
    const auto& e = engine();
    std::vector<PlaneSpec> planes;
    float thinnest = 1e30f, widest = 0;
    for (int i = 0; i < e.planeCount; ++i) {
        planes.push_back(
            {e.planeNormalX[i], e.planeNormalY[i], e.planeNormalZ[i], e.planeDistance[i]});
        thinnest = std::min(thinnest, e.planeDistance[i]);
        widest = std::max(widest, e.planeDistance[i]);
    }
    ASSERT_LT(thinnest, 1e-12f * widest);
    setPlanes(planes);
    expectTooThin("sheet");
}

}  // namespace
