// Plane sets a user can type that once gave wrong solids, each built by buildSolid and held
// to an independent intersection of the same half-spaces clipped here in long double
// (clipped_solid.h):
//   - tips where many faces meet, away from the origin: one corner with every plane of the
//     tip, however steep the faces;
//   - faces of more than 98 corners;
//   - flat and long cells;
//   - distances up to 1e30 and crystals far from their origin;
//   - planes nearly coincident with others at the same distance, at any scale: one face, the
//     earlier plane's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <numeric>

#include "clipped_solid.h"
#include "face_sets.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/testing/scripted.h"
#include "sample_source.h"
#include "tests/param_names.h"

using namespace mBFDHQV4;
using namespace enginetest;

namespace {

class HardSolids : public ::testing::Test {
  protected:
    void SetUp() override { resetEngine(); }
    platform::testing::Scripted scripted;
};

// How many seeds a table of random sets runs: a few in every test pass, more on request.
int seeds(int usual) {
    const char* more = std::getenv("HABITOR_SEEDS");
    return more ? std::max(usual, std::atoi(more)) : usual;
}

// The half-diagonal of the box round the engine's vertices.
double solidSize() {
    const auto& e = engine();
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (int v = 0; v < e.vertexCount; ++v)
        for (int a = 0; a < 3; ++a) {
            const double x = e.solidVertices[v][a];
            lo[a] = v == 0 ? x : std::min(lo[a], x), hi[a] = v == 0 ? x : std::max(hi[a], x);
        }
    return std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]) / 2;
}

// A unit normal rounded to 32 bits and the distance of the plane through a point, as a user
// gets them typing the plane.
PlaneSpec through(double x, double y, double z, const std::array<double, 3>& point) {
    const double len = std::sqrt(x * x + y * y + z * z);
    const float nx = float(x / len), ny = float(y / len), nz = float(z / len);
    return {nx, ny, nz,
            float(double(nx) * point[0] + double(ny) * point[1] + double(nz) * point[2])};
}

// ---- tips ------------------------------------------------------------------------------------

struct Tip {
    const char* name;
    std::function<std::vector<PlaneSpec>()> planes;
    int planesThrough;  // the first this many planes pass through apex
    std::array<double, 3> apex;
};

void PrintTo(const Tip& t, std::ostream* os) {
    *os << t.name;
}

class Tips : public HardSolids, public ::testing::WithParamInterface<Tip> {};

// count planes through apex whose normals lie tilt radians from +z in directions round it
// spaced a little unevenly (every plane a face of the tip), closed by a plane across z depth
// below the apex.
std::vector<PlaneSpec> cone(int count, std::array<double, 3> apex, double tilt, unsigned seed,
                            double depth = 1.5) {
    Rng rng(seed);
    std::vector<PlaneSpec> v;
    for (int i = 0; i < count; ++i) {
        const double t = 6.283185307179586 * (i + uniform(rng, 0.1f, 0.9f)) / count;
        v.push_back(through(std::sin(tilt) * std::cos(t), std::sin(tilt) * std::sin(t),
                            std::cos(tilt), apex));
    }
    v.push_back({0, 0, -1, float(depth - apex[2])});
    return v;
}

// A pyramid of count faces about as steep as slope (the z part of their normals before
// scaling), spaced and tilted a little unevenly, with its apex at (0, 0, 1), on a base at
// z = -0.5.
std::vector<PlaneSpec> steepPyramid(int count, double slope, unsigned seed) {
    Rng rng(seed);
    std::vector<PlaneSpec> v;
    for (int i = 0; i < count; ++i) {
        const double t = 6.283185307179586 * (i + uniform(rng, -0.4f, 0.4f)) / count;
        const double s = slope * (1 + uniform(rng, -0.3f, 0.3f));
        v.push_back(through(std::cos(t), std::sin(t), s, {0, 0, 1}));
    }
    v.push_back({0, 0, -1, 0.5f});
    return v;
}

// Every (h k 1) with |h|, |k| <= most of a cell through the tip (0, 0, t) on its c axis, and
// (h k -1) through (0, 0, -t); the normals from the cell as the face table makes them.
std::vector<PlaneSpec> sharedTips(const CellArray& cell, double t, int most) {
    std::vector<PlaneSpec> v;
    EXPECT_TRUE(setCellParameters(cell));
    for (int l : {1, -1})
        for (int h = -most; h <= most; ++h)
            for (int k = -most; k <= most; ++k) {
                if (h == 0 && k == 0) continue;
                Vec3f n{float(h), float(k), float(l)};
                hklToNormal(n);
                v.push_back({n[0], n[1], n[2], float(double(n[2]) * l * t)});
            }
    return v;
}

TEST_P(Tips, MeetInOneCornerOfAClosedSolid) {
    const Tip& tip = GetParam();
    setPlanes(tip.planes());
    buildSolid();
    const double size = solidSize();
    expectAsClipped(tip.name, 2e-4 * size);
    // One corner at the apex, on every plane through it.
    const auto& e = engine();
    int at = -1, near = 0;
    for (int v = 0; v < e.vertexCount; ++v) {
        const L3 p = engineVertex(v);
        if (span(p, {tip.apex[0], tip.apex[1], tip.apex[2]}) <= 2e-4 * size) ++near, at = v;
    }
    ASSERT_EQ(near, 1) << tip.name << ": corners at the apex";
    for (int f = 0; f < tip.planesThrough; ++f)
        EXPECT_NE(e.vertexFaces[at].find("." + std::to_string(f) + "."), std::string::npos)
            << tip.name << ": plane " << f << " through the apex";
}

INSTANTIATE_TEST_SUITE_P(
    Sets, Tips,
    ::testing::Values(
        Tip{"EightPlanes",
            [] {
                return cone(8, {-0.4, 0.7, 0.1}, 1.45, 0);
            },
            8,
            {-0.4, 0.7, 0.1}},
        Tip{"ThirtyPlanes",
            [] {
                return cone(30, {0.3, 0.2, 0.5}, 0.6, 0);
            },
            30,
            {0.3, 0.2, 0.5}},
        Tip{"HundredPlanesOnTheAxis",
            [] {
                return cone(100, {0, 0, 1}, 1.0, 0);
            },
            100,
            {0, 0, 1}},
        Tip{"TwoHundredPlanes",
            [] {
                return cone(200, {-0.4, 0.7, 0.1}, 0.8, 0);
            },
            200,
            {-0.4, 0.7, 0.1}},
        Tip{"SteepPyramid24", [] { return steepPyramid(24, 0.05, 0); }, 24, {0, 0, 1}},
        Tip{"SteepPyramid40", [] { return steepPyramid(40, 0.1, 0); }, 40, {0, 0, 1}},
        Tip{"SteepPyramid64", [] { return steepPyramid(64, 0.05, 3); }, 64, {0, 0, 1}},
        Tip{"HK1Hexagonal",
            [] {
                return sharedTips({4.9f, 4.9f, 5.4f, 90, 90, 120}, 2, 3);
            },
            48,
            {0, 0, 2}},
        Tip{"HK1Monoclinic",
            [] {
                return sharedTips({5.2f, 9, 20, 90, 95.8f, 90}, 7, 4);
            },
            80,
            {0, 0, 7}},
        Tip{"HK1Triclinic",
            [] {
                return sharedTips({8.1f, 12.8f, 7.2f, 94.3f, 116.6f, 87.7f}, 7, 3);
            },
            48,
            {0, 0, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- many corners, flat and long cells, large and far crystals ------------------------------

struct Case {
    const char* name;
    std::function<std::vector<PlaneSpec>()> planes;
    double within = 2e-4;  // of the solid's size
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class AsClipped : public HardSolids, public ::testing::WithParamInterface<Case> {};

// Every (h k l) with |h|, |k|, |l| <= most of a cell at distance 1, higher orders included.
std::vector<PlaneSpec> everyPlane(const CellArray& cell, int most) {
    std::vector<PlaneSpec> v;
    EXPECT_TRUE(setCellParameters(cell));
    for (int h = -most; h <= most; ++h)
        for (int k = -most; k <= most; ++k)
            for (int l = -most; l <= most; ++l) {
                if (h == 0 && k == 0 && l == 0) continue;
                Vec3f n{float(h), float(k), float(l)};
                hklToNormal(n);
                v.push_back({n[0], n[1], n[2], 1});
            }
    return v;
}

// A prism of every (h k 0) of a cubic cell with |h|, |k| <= most (tangent to one cylinder),
// capped by (0 0 1) and (0 0 -1): caps of as many corners as the prism has rows.
std::vector<PlaneSpec> prism(int most) {
    std::vector<PlaneSpec> v{{0, 0, 1, 1}, {0, 0, -1, 1}};
    for (int h = -most; h <= most; ++h)
        for (int k = -most; k <= most; ++k)
            if (std::gcd(std::abs(h), std::abs(k)) == 1) v.push_back({float(h), float(k), 0, 1});
    return v;
}

// count planes round the axis (1, 1, 1) at one distance, capped across it.
std::vector<PlaneSpec> zone(int count) {
    std::vector<PlaneSpec> v{{1, 1, 1, 1}, {-1, -1, -1, 1}};
    const double u[3] = {1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0};
    const double w[3] = {1 / std::sqrt(6.0), 1 / std::sqrt(6.0), -2 / std::sqrt(6.0)};
    for (int i = 0; i < count; ++i) {
        const double t = 6.283185307179586 * i / count, c = std::cos(t), s = std::sin(t);
        v.push_back({float(c * u[0] + s * w[0]), float(c * u[1] + s * w[1]),
                     float(c * u[2] + s * w[2]), 1.5f});
    }
    return v;
}

// An installed sample's faces, their distances times factor.
std::vector<PlaneSpec> sample(const std::string& source, float factor) {
    const SampleSource s = readSampleSource(source);
    EXPECT_TRUE(setCellParameters(s.cell));
    std::vector<PlaneSpec> v;
    for (const SampleRow& r : s.rows) {
        Vec3f n{conv::entry(r.h), conv::entry(r.k), conv::entry(r.l)};
        hklToNormal(n);
        v.push_back({n[0], n[1], n[2], conv::entry(r.distance) * factor});
    }
    return v;
}

// count random planes with D between 1 and 2 times scale, as the crystal moved away.
std::vector<PlaneSpec> crystal(float scale = 1, int count = 40, unsigned seed = 2025) {
    Rng rng(seed);
    return scaled(randomPlanes(rng, count, 1, 2), scale);
}

std::vector<PlaneSpec> away(float distance, float scale, int count) {
    return shifted(crystal(scale, count, 7), 0.6f * distance, -0.5f * distance, 0.6f * distance);
}

TEST_P(AsClipped, ClosedAndAsTheClippedFaces) {
    setPlanes(GetParam().planes());
    buildSolid();
    // Planes of higher order repeat lower ones: the first has the face. However far from its
    // origin, the solid is that of its planes as given, to the same share of its size.
    const double within = GetParam().within * solidSize();
    expectAsClipped(GetParam().name, within, within);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, AsClipped,
    ::testing::Values(Case{"Prism144Rows", [] { return prism(7); }},
                      Case{"Prism224Rows", [] { return prism(9); }},
                      Case{"ZoneOf100", [] { return zone(100); }},
                      Case{"FlatCell",
                           [] {
                               return everyPlane({1000, 1000, 1, 90, 90, 90}, 2);
                           }},
                      Case{"LongCell",
                           [] {
                               return everyPlane({1, 1, 1000, 90, 90, 90}, 3);
                           }},
                      Case{"FlatTriclinicCell",
                           [] {
                               return everyPlane({800, 900, 1, 80, 95, 100}, 2);
                           }},
                      Case{"QuartzTimes1e18", [] { return sample("Quartz.qvr", 1e18f); }},
                      Case{"QuartzTimes1e30", [] { return sample("Quartz.qvr", 1e30f); }},
                      Case{"GarnetTimes1e24",
                           [] { return sample("SampleSetA/Garnet.qvr", 1e24f); }},
                      Case{"CrystalTimes1e30", [] { return crystal(1e30f); }},
                      Case{"Away1e4", [] { return away(1e4f, 1, 200); }},
                      Case{"Away1e5", [] { return away(1e5f, 1, 200); }},
                      Case{"Away1e6", [] { return away(1e6f, 10, 100); }},
                      Case{"Away1e7", [] { return away(1e7f, 100, 200); }},
                      Case{"LargeAway1e7", [] { return away(1e7f, 1000, 200); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A crystal smaller than the rounding of its distances cannot be built from them: the user is
// told so instead of shown a shape of rounding errors, and nothing of it stays.
TEST_F(HardSolids, ACrystalTooSmallForItsDistanceIsRefused) {
    for (float away : {1e6f, 1e7f, 3e8f}) {
        setPlanes(shifted(crystal(), away, 0, 0));
        try {
            buildSolid();
            ADD_FAILURE() << away << ": built";
        } catch (const HabError& e) {
            EXPECT_EQ(e.number, err::Overflow);
            EXPECT_NE(e.description.find("too small for its distance from the origin"),
                      std::string::npos)
                << e.description;
        }
        EXPECT_EQ(engine().vertexCount, 0) << away;
    }
}

// ---- nearly coincident planes ----------------------------------------------------------------

struct Pairs {
    const char* name;
    float angle;                  // about the radians between the planes of a pair
    float scale;                  // of every distance
    bool tangent;                 // every plane a face
    bool moved;                   // the copy's D moved alike
    std::vector<unsigned> seeds;  // besides the usual ones: sets the old cut refused
};

void PrintTo(const Pairs& p, std::ostream* os) {
    *os << p.name;
}

class NearlyCoincident : public HardSolids, public ::testing::WithParamInterface<Pairs> {};

// Planes and beside each a copy turned by about the angle (the normal moved by a random
// vector that long), at the same D or at D moved alike by up to the angle; every fifth plane
// also typed once more as it is; all in random order. Tangent to the unit sphere (every plane a
// face) or at D between 0.9 and 1.1. copy marks the planes typed again exactly as an earlier
// one.
std::vector<PlaneSpec> twins(Rng& rng, int count, float angle, bool tangent, bool moved,
                             std::vector<char>& copy) {
    std::vector<std::pair<PlaneSpec, int>> all;  // plane, 1 for the second of two equal ones
    for (int i = 0; i < count; ++i) {
        PlaneSpec p = randomNormal(rng, tangent ? 1 : uniform(rng, 0.9f, 1.1f));
        const float len = std::sqrt(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz);
        p.nx /= len, p.ny /= len, p.nz /= len;
        all.push_back({p, 0});
        const PlaneSpec q = randomNormal(rng, 0);
        all.push_back({{p.nx + angle * q.nx, p.ny + angle * q.ny, p.nz + angle * q.nz,
                        moved ? p.d + uniform(rng, -1, 1) * angle : p.d},
                       0});
        if (i % 5 == 0) all.push_back({p, 1});
    }
    std::shuffle(all.begin(), all.end(), rng);
    std::vector<PlaneSpec> planes;
    copy.clear();
    for (const auto& [p, again] : all) {
        bool later = false;
        for (const PlaneSpec& q : planes)
            later = later || (q.nx == p.nx && q.ny == p.ny && q.nz == p.nz && q.d == p.d);
        planes.push_back(p);
        copy.push_back(later);
    }
    return planes;
}

// The solid is the half-spaces' as typed, at the precision of their 32-bit numbers: a copy
// turned by more than that makes a face of its own (or none, as the clipping says), one typed
// again exactly makes none.
TEST_P(NearlyCoincident, AreTheSolidOfThePlanesAsTyped) {
    const Pairs& p = GetParam();
    std::vector<unsigned> list(p.seeds.begin(), p.seeds.end());
    for (int more = 0; more < seeds(6); ++more) list.push_back(9000 + static_cast<unsigned>(more));
    for (unsigned seed : list) {
        Rng rng(seed);
        std::vector<char> copy;
        const int count = 75 + static_cast<int>(rng() % 125);
        setPlanes(scaled(twins(rng, count, p.angle, p.tangent, p.moved, copy), p.scale));
        const std::string what = std::string(p.name) + " seed " + std::to_string(seed);
        try {
            buildSolid();
        } catch (const HabError& e) {
            ADD_FAILURE() << what << ": " << e.description;
            continue;
        }
        expectAsClipped(what, 2e-4 * solidSize());
        for (int f = 0; f < engine().faceCount; ++f)
            if (copy[f]) {
                EXPECT_EQ(engine().faceList[f].present, 0) << what << " face " << f;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Angles, NearlyCoincident,
    ::testing::Values(
        Pairs{"HundredThousandth", 1e-5f, 1, true, false, {78, 101, 163}},
        Pairs{"Millionth", 1e-6f, 1, true, false, {40, 120, 130}},
        Pairs{"MillionthMoved", 1e-6f, 1, true, true, {104, 184, 279}},
        Pairs{"MillionthOfSomeFaces", 1e-6f, 1, false, false, {10, 14, 48}},
        Pairs{"MillionthMovedAtAThousandth", 1e-6f, 1e-3f, false, true, {80, 105, 121}},
        Pairs{"MillionthAtAThousand", 1e-6f, 1e3f, true, false, {40, 120, 130}},
        Pairs{"HundredThousandthMovedAtTenThousand", 1e-5f, 1e4f, true, true, {105, 137, 365}}),
    [](const auto& info) { return std::string(info.param.name); });

// Seven planes, rows 2 and 3 1.4e-6 rad apart: a face reached two ways in 32-bit arithmetic,
// and the thin face between them.
TEST_F(HardSolids, SevenPlanesTwoOfThemOneFace) {
    const char* rows[7][4] = {
        {"0x1.60e5f4p-1", "-0x1.a1bf9ap-3", "-0x1.63f2f4p-1", "0x1.ffe764p-1"},
        {"0x1.4bdd7ep-1", "-0x1.5fe706p-3", "-0x1.7bd42p-1", "0x1p+0"},
        {"0x1.4bdd5ap-1", "-0x1.5fe78p-3", "-0x1.7bd438p-1", "0x1.ffffeap-1"},
        {"0x1.ef7bc8p-2", "0x1.2ccec2p-1", "-0x1.4c16aap-1", "0x1.ffff24p-1"},
        {"0x1.fdb47ap-2", "-0x1.da905cp-4", "-0x1.b815e6p-1", "0x1p+0"},
        {"0x1.58185ap-1", "0x1.35a94p-1", "-0x1.b5811ap-2", "0x1p+0"},
        {"0x1.758d7ap-2", "0x1.f6ae86p-2", "-0x1.951364p-1", "0x1p+0"}};
    std::vector<PlaneSpec> planes;
    for (const auto& r : rows)
        planes.push_back({std::strtof(r[0], nullptr), std::strtof(r[1], nullptr),
                          std::strtof(r[2], nullptr), std::strtof(r[3], nullptr)});
    // The seven leave the solid open towards +z and -x; four planes far off close it.
    for (PlaneSpec cap : {PlaneSpec{0, 0, 1, 2}, {-1, 0, 0, 2}, {0, 1, 0, 2}, {0, -1, 0, 2}})
        planes.push_back(cap);
    for (float scale : {1e-3f, 1.0f, 1e4f}) {
        setPlanes(scaled(planes, scale));
        auto& e = engine();
        for (int f = 0; f < 7; ++f) {  // as given, not made unit again
            e.planeNormalX[f] = planes[f].nx, e.planeNormalY[f] = planes[f].ny;
            e.planeNormalZ[f] = planes[f].nz;
        }
        buildSolid();
        const std::string what = "scale " + testnames::number(scale);
        expectAsClipped(what, 2e-4 * solidSize());
    }
}

// ---- chains of nearly coincident planes, in any order ----------------------------------------

struct Chain {
    const char* name;
    double step;  // radians between neighbours of a chain
    bool one;     // within the rounding of their numbers: each chain is one face
};

void PrintTo(const Chain& c, std::ostream* os) {
    *os << c.name;
}

class Chains : public HardSolids, public ::testing::WithParamInterface<Chain> {};

// 60 planes tangent to the unit sphere; beside five of them chains of eleven more through the
// same point, each turned by step further about one axis across the normal.
std::vector<PlaneSpec> chains(double step, std::vector<int>& chainOf) {
    Rng rng(77);
    std::vector<PlaneSpec> v;
    chainOf.clear();
    for (int i = 0; i < 60; ++i) {
        PlaneSpec p = randomNormal(rng, 1);
        const double len =
            std::sqrt(double(p.nx) * p.nx + double(p.ny) * p.ny + double(p.nz) * p.nz);
        const double n[3] = {p.nx / len, p.ny / len, p.nz / len};
        v.push_back({float(n[0]), float(n[1]), float(n[2]), 1});
        chainOf.push_back(i % 12 == 0 ? i : -1);
        if (i % 12 != 0) continue;
        const PlaneSpec r = randomNormal(rng, 0);
        double u[3] = {n[1] * r.nz - n[2] * r.ny, n[2] * r.nx - n[0] * r.nz,
                       n[0] * r.ny - n[1] * r.nx};
        const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        for (int k = 1; k <= 11; ++k) {
            const double c = std::cos(k * step), s = std::sin(k * step);
            const double m[3] = {c * n[0] + s * u[0] / ul, c * n[1] + s * u[1] / ul,
                                 c * n[2] + s * u[2] / ul};
            // Through the tangent point n.
            v.push_back({float(m[0]), float(m[1]), float(m[2]),
                         float(m[0] * n[0] + m[1] * n[1] + m[2] * n[2])});
            chainOf.push_back(i);
        }
    }
    return v;
}

// The solid of the planes as typed at the precision of their numbers, whatever the order of the
// table: the same corners and, but for which plane of a chain merged into one face names it,
// the same faces. A chain of planes each within the rounding of the next but not of all the
// others collapses no further than that rounding.
TEST_P(Chains, GiveTheSameSolidInAnyOrder) {
    const Chain& c = GetParam();
    std::vector<int> chainOf;
    const std::vector<PlaneSpec> planes = chains(c.step, chainOf);
    const int n = static_cast<int>(planes.size());
    std::vector<L3> first;
    std::vector<int> firstFaces;  // per plane: present; per chain merged: at its chain's first
    Rng rng(5);
    for (int order = 0; order < 4; ++order) {
        std::vector<int> at(static_cast<size_t>(n));  // table row of each plane
        std::iota(at.begin(), at.end(), 0);
        if (order > 0) std::shuffle(at.begin(), at.end(), rng);
        std::vector<PlaneSpec> table(static_cast<size_t>(n));
        for (int f = 0; f < n; ++f) table[at[f]] = planes[f];
        setPlanes(table);
        const std::string what = std::string(c.name) + " order " + std::to_string(order);
        buildSolid();
        expectAsClipped(what, 2e-4 * solidSize());
        std::vector<L3> corners;
        for (int v = 0; v < engine().vertexCount; ++v) corners.push_back(engineVertex(v));
        std::sort(corners.begin(), corners.end());
        std::vector<int> faces(static_cast<size_t>(n), 0);
        for (int f = 0; f < n; ++f) {
            const bool present = engine().faceList[at[f]].present != 0;
            faces[c.one && chainOf[f] >= 0 ? chainOf[f] : f] += present;
        }
        for (int f = 0; f < n; ++f) {
            if (c.one && chainOf[f] == f) {
                EXPECT_EQ(faces[f], 1) << what << ": faces of chain " << f;
            }
        }
        if (order == 0) {
            first = corners, firstFaces = faces;
            continue;
        }
        EXPECT_EQ(faces, firstFaces) << what;
        ASSERT_EQ(corners.size(), first.size()) << what;
        double worst = 0;
        for (size_t k = 0; k < corners.size(); ++k)
            worst = std::max(worst, double(span(corners[k], first[k])));
        // Each vertex is the 32-bit point of the first triple of its planes in table order that
        // lies within 1e-5 of the solid's size of its corner.
        EXPECT_LE(worst, 2e-5 * solidSize()) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, Chains,
                         ::testing::Values(Chain{"TenThousandth", 1e-4, false},
                                           Chain{"Millionth", 1e-6, false},
                                           Chain{"Billionth", 1e-9, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
