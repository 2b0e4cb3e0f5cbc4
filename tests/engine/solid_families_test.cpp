// Families of planes that once gave wrong solids, built by buildSolid and checked against an
// independent intersection of the half-spaces (solid_check.h): a closed surface, the
// reference's counts and faces, every corner on its face's plane.
//   - the same crystal scaled from 1e-3 to 2e7 or moved 1e4 from the origin keeps its faces,
//     vertices and edges;
//   - a corner at the crystal's own origin (or within 0.001 of it) is a corner like any other;
//   - a plane turned by 1e-4 ... 1e-6 rad against another with the same D is a face of its own
//     where the clipping of the planes as typed has one; turned by 1e-7, within the rounding
//     of their numbers, it makes no face of its own: the first of the two in table order has
//     the face;
//   - random sets of 100 to 3,200 planes that are all faces give 2N - 4 vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>

#include "clipped_solid.h"
#include "engine/bfdh.h"
#include "face_sets.h"
#include "platform/testing/scripted.h"
#include "solid_check.h"
#include "tests/param_names.h"

using namespace mBFDHQV4;
using namespace enginetest;

namespace {

class SolidFamilies : public ::testing::Test {
  protected:
    void SetUp() override { resetEngine(); }
    platform::testing::Scripted scripted;
};

struct Built {
    int vertices, faces, edges;
    std::vector<char> present;
};

Built build(const std::vector<PlaneSpec>& planes) {
    setPlanes(planes);
    buildSolid();
    const SurfaceCheck c = checkSurface();
    Built b{c.vertices, c.faces, c.edges, {}};
    for (int f = 0; f < engine().faceCount; ++f)
        b.present.push_back(engine().faceList[f].present != 0);
    return b;
}

// 200 random planes with D between 1 and 2, as the crystal of the scaled and moved families.
std::vector<PlaneSpec> crystal(int count = 200) {
    Rng rng(2025);
    return randomPlanes(rng, count, 1, 2);
}

// ---- scaled ------------------------------------------------------------------------------------

class Scaled : public SolidFamilies, public ::testing::WithParamInterface<double> {};

TEST_P(Scaled, KeepsFacesVerticesAndEdges) {
    const Built unit = build(crystal());
    ASSERT_EQ(unit.vertices, 2 * unit.faces - 4) << "every corner of three planes";
    const Built big = build(scaled(crystal(), static_cast<float>(GetParam())));
    expectAsReference("scaled", 1e-9);
    EXPECT_EQ(big.vertices, unit.vertices);
    EXPECT_EQ(big.faces, unit.faces);
    EXPECT_EQ(big.edges, unit.edges);
    EXPECT_EQ(big.present, unit.present);
}

INSTANTIATE_TEST_SUITE_P(Factors, Scaled, ::testing::Values(1e-3, 1e-2, 10, 1e3, 1e5, 1e7, 2e7),
                         [](const auto& info) { return "Times" + testnames::number(info.param); });

// ---- moved
// ---------------------------------------------------------------------------------------

struct Move {
    const char* name;
    float x, y, z;
};

class Moved : public SolidFamilies, public ::testing::WithParamInterface<Move> {};

void PrintTo(const Move& m, std::ostream* os) {
    *os << m.name;
}

TEST_P(Moved, KeepsFacesVerticesAndEdges) {
    // Fewer planes: their D, rounded to 32 bits 10,000 away, move by up to 0.0005, so the
    // crystal's smallest features must be larger than that.
    const Built home = build(crystal(40));
    const Move& m = GetParam();
    const Built away = build(shifted(crystal(40), m.x, m.y, m.z));
    expectAsReference(m.name, 1e-9);
    EXPECT_EQ(away.vertices, home.vertices);
    EXPECT_EQ(away.faces, home.faces);
    EXPECT_EQ(away.edges, home.edges);
    EXPECT_EQ(away.present, home.present);
    // The origin stays in the box whose centre the polygons are taken about.
    const Vec3f& c = engine().solidCentre;
    EXPECT_NEAR(c[0], m.x / 2, 2);
    EXPECT_NEAR(c[1], m.y / 2, 2);
    EXPECT_NEAR(c[2], m.z / 2, 2);
}

INSTANTIATE_TEST_SUITE_P(Distances, Moved,
                         ::testing::Values(Move{"X10", 10, 0, 0}, Move{"Diagonal100", 60, -60, 50},
                                           Move{"Y1000", 0, 1000, 0},
                                           Move{"Diagonal10000", 6000, 5000, -6000},
                                           Move{"MinusZ10000", 0, 0, -10000}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a corner at the origin
// ----------------------------------------------------------------------

struct Apex {
    const char* name;
    int planes;      // of the cone round +z
    float distance;  // their D: 0 through the origin, else within it of the origin
};

class CornerAtTheOrigin : public SolidFamilies, public ::testing::WithParamInterface<Apex> {};

void PrintTo(const Apex& a, std::ostream* os) {
    *os << a.name;
}

// A cone of planes round the +z axis with its apex at the origin, closed by a cube.
std::vector<PlaneSpec> cone(int count, float distance) {
    std::vector<PlaneSpec> v = cube();
    Rng rng(77);
    for (int i = 0; i < count; ++i) {
        const float t = 6.2831853f * (i + uniform(rng, 0.1f, 0.9f)) / count;
        const float d = distance == 0 ? 0 : uniform(rng, -distance, distance);
        v.push_back({std::cos(t), std::sin(t), -0.7f, d});
    }
    return v;
}

TEST_P(CornerAtTheOrigin, IsACornerOfAClosedSolid) {
    const Apex& a = GetParam();
    build(cone(a.planes, a.distance));
    expectAsReference(a.name, 1e-9);
    const auto& e = engine();
    double nearest = 1e9;
    for (int v = 0; v < e.vertexCount; ++v)
        nearest = std::min(nearest, std::hypot(e.solidVertices[v][0] + e.solidCentre[0],
                                               e.solidVertices[v][1] + e.solidCentre[1],
                                               e.solidVertices[v][2] + e.solidCentre[2]));
    EXPECT_LE(nearest, a.distance == 0 ? 0 : 0.005) << "a corner at the origin";
    if (a.distance == 0) {
        // One vertex with every plane of the cone.
        int apex = -1;
        for (int v = 0; v < e.vertexCount; ++v)
            if (std::count(e.vertexFaces[v].begin(), e.vertexFaces[v].end(), '.') > a.planes)
                apex = v;
        ASSERT_GE(apex, 0);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(e.solidVertices[apex][c] + e.solidCentre[c], 0.0) << "coordinate " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Cones, CornerAtTheOrigin,
                         ::testing::Values(Apex{"EightPlanes", 8, 0}, Apex{"TwentyPlanes", 20, 0},
                                           Apex{"EightyPlanes", 80, 0},
                                           Apex{"EightPlanesWithinAThousandth", 8, 1e-3f},
                                           Apex{"EightyPlanesWithinAThousandth", 80, 1e-3f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- nearly parallel
// -----------------------------------------------------------------------------

struct Turn {
    const char* name;
    double angle;      // radians
    bool copiesFirst;  // the turned copies stand before their planes in the table
    bool oneFace;      // turned within the rounding of the planes' numbers across the solid
};

class NearlyParallel : public SolidFamilies, public ::testing::WithParamInterface<Turn> {};

void PrintTo(const Turn& t, std::ostream* os) {
    *os << t.name;
}

// Turned by more than the rounding of their numbers, the copies are planes of their own: the
// solid is that of every plane as typed. Turned by less, each copy and its plane are one face,
// the one first in the table names it, and the solid is the planes' without the copies.
TEST_P(NearlyParallel, AreTheSolidOfThePlanesAsTyped) {
    const Turn& t = GetParam();
    Rng rng(606);
    const std::vector<PlaneSpec> base = randomPlanes(rng, 60, 0.9f, 1.1f);
    const Built alone = build(base);
    // 30 of them again, turned by the angle about an axis across the normal, with the same D.
    std::vector<PlaneSpec> copies;
    for (int i = 0; i < 60; i += 2) {
        const PlaneSpec& p = base[i];
        const double len =
            std::sqrt(double(p.nx) * p.nx + double(p.ny) * p.ny + double(p.nz) * p.nz);
        const double n[3] = {p.nx / len, p.ny / len, p.nz / len};
        const PlaneSpec r = randomNormal(rng, 0);
        double u[3] = {n[1] * r.nz - n[2] * r.ny, n[2] * r.nx - n[0] * r.nz,
                       n[0] * r.ny - n[1] * r.nx};
        const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        const double c = std::cos(t.angle), s = std::sin(t.angle);
        copies.push_back({static_cast<float>(c * n[0] + s * u[0] / ul),
                          static_cast<float>(c * n[1] + s * u[1] / ul),
                          static_cast<float>(c * n[2] + s * u[2] / ul), p.d});
    }
    std::vector<PlaneSpec> all = t.copiesFirst ? copies : base;
    all.insert(all.end(), (t.copiesFirst ? base : copies).begin(),
               (t.copiesFirst ? base : copies).end());
    const Built both = build(all);
    double size = 0;
    for (int v = 0; v < engine().vertexCount; ++v)
        size = std::max(size, std::hypot(engine().solidVertices[v][0], engine().solidVertices[v][1],
                                         engine().solidVertices[v][2]));
    expectAsClipped(t.name, 2e-4 * size);
    if (!t.oneFace) return;
    const std::vector<char> first = firstOfCoinciding(2 * t.angle);
    ASSERT_EQ(std::accumulate(first.begin(), first.end(), 0), 60);
    expectAsReference(t.name, 1e-9, first);
    EXPECT_EQ(both.vertices, alone.vertices);
    EXPECT_EQ(both.faces, alone.faces);
    EXPECT_EQ(both.edges, alone.edges);
    for (int f = 0; f < static_cast<int>(all.size()); ++f)
        if (!first[f]) {
            EXPECT_EQ(both.present[f], 0) << "the later plane of a pair, " << f;
        }
}

INSTANTIATE_TEST_SUITE_P(Turns, NearlyParallel,
                         ::testing::Values(Turn{"TenThousandth", 1e-4, false, false},
                                           Turn{"HundredThousandth", 1e-5, false, false},
                                           Turn{"Millionth", 1e-6, false, false},
                                           Turn{"TenMillionth", 1e-7, false, true},
                                           Turn{"TenThousandthCopiesFirst", 1e-4, true, false},
                                           Turn{"TenMillionthCopiesFirst", 1e-7, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- every plane a face
// ----------------------------------------------------------------------------

struct AllFaces {
    const char* name;
    std::function<std::vector<PlaneSpec>()> planes;
};

class EveryPlaneAFace : public SolidFamilies, public ::testing::WithParamInterface<AllFaces> {};

void PrintTo(const AllFaces& a, std::ostream* os) {
    *os << a.name;
}

TEST_P(EveryPlaneAFace, GivesTwoNMinusFourVertices) {
    const std::vector<PlaneSpec> planes = GetParam().planes();
    const int n = static_cast<int>(planes.size());
    const Built b = build(planes);
    expectAsReference(GetParam().name, 1e-9);
    EXPECT_EQ(b.faces, n);
    EXPECT_EQ(b.vertices, 2 * n - 4);
    EXPECT_EQ(b.edges, 3 * n - 6);
}

std::vector<PlaneSpec> tangent(int n, unsigned seed) {
    Rng rng(seed);
    return tangentPlanes(rng, n);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, EveryPlaneAFace,
    ::testing::Values(AllFaces{"Random100", [] { return tangent(100, 100); }},
                      AllFaces{"Random200", [] { return tangent(200, 200); }},
                      AllFaces{"Random400", [] { return tangent(400, 400); }},
                      AllFaces{"Random800", [] { return tangent(800, 800); }},
                      AllFaces{"Random1600", [] { return tangent(1600, 1600); }},
                      AllFaces{"Random3200", [] { return tangent(3200, 3200); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- many sets --------------------------------------------------------------------------------

// Every family above and those that stress the vertex search, in many sizes, scales and
// distances: every solid that is not empty is closed.
TEST_F(SolidFamilies, ManyRandomSetsAreClosed) {
    Rng rng(99);
    for (int round = 0; round < 400; ++round) {
        const int n = 20 + static_cast<int>(rng() % 300);
        std::vector<PlaneSpec> planes;
        switch (round % 8) {
            case 0:
                planes = randomPlanes(rng, n, 0.5f, 2.0f);
                break;
            case 1:
                planes = tangentPlanes(rng, n);
                break;
            case 2:
                planes = nearZones(rng, n, std::pow(10.0f, -1.0f - round % 6));
                break;
            case 3:
                planes = nearlyParallel(rng, n / 2, std::pow(10.0f, -1.0f - round % 7));
                break;
            case 4:
                planes = grazingCorners(rng, n, round % 2 ? 1.0f : 30.0f, 3e-6f);
                break;
            case 5: {
                const CellArray cell{uniform(rng, 3, 25),   uniform(rng, 3, 25),
                                     uniform(rng, 3, 25),   uniform(rng, 60, 120),
                                     uniform(rng, 60, 120), uniform(rng, 60, 120)};
                planes = millerPlanes(cell, 2 + round % 3, (round % 3) * 0.05f, rng);
                break;
            }
            case 6:
                planes = throughOrigin(rng, n, 3 + round % 10);
                break;
            default:
                planes = shifted(
                    scaled(randomPlanes(rng, n), std::pow(10.0f, static_cast<int>(rng() % 9) - 3)),
                    uniform(rng, -100, 100), uniform(rng, -100, 100), uniform(rng, -100, 100));
        }
        build(planes);
        const SurfaceCheck c = checkSurface();
        if (c.vertices > 0) {
            EXPECT_TRUE(c.closed()) << "round " << round << ": " << c.problem;
        }
    }
}

// The automatic adjustment lowers the absent faces of BFDH crystals step by step: every build
// on the way is closed.
TEST_F(SolidFamilies, BFDHAdjustmentsStayClosed) {
    Rng rng(5);
    for (int round = 0; round < 30; ++round) {
        resetEngine();
        engine().bfdhOptions.maxIndex = static_cast<int16_t>(round % 3 == 0 ? 6 : 0);
        CellArray cell{uniform(rng, 3, 30),   uniform(rng, 3, 30),   uniform(rng, 3, 30),
                       uniform(rng, 65, 115), uniform(rng, 65, 115), uniform(rng, 65, 115)};
        if (!setCellParameters(cell)) continue;
        runBFDH(cell, nullptr, 1);
        auto& e = engine();
        for (int cycle = 1; cycle <= 50; ++cycle) {
            buildSolid();
            const SurfaceCheck c = checkSurface();
            ASSERT_TRUE(c.closed()) << "round " << round << " build " << cycle << ": " << c.problem;
            int absent = 0;
            for (int f = 0; f < e.faceCount; ++f)
                if (e.faceList[f].present == 0) {
                    ++absent;
                    if (e.planeWorkDistance[f] > 0.05f)
                        e.planeWorkDistance[f] = static_cast<float>(e.planeWorkDistance[f] - 0.05);
                }
            if (absent == 0) break;
        }
    }
}

}  // namespace
