// The vertex search on face sets chosen to be hard for it and on random sets: for every set
// that closes, a closed solid with the counts of an independent intersection of the
// half-spaces (solid_check.h); and where the loop over every plane triple is right (it merges
// points within an absolute distance and drops the origin), exactly what that loop gives: the
// same vertices in the same order, the same plane lists, the same coordinates bit for bit, the
// same centre and the same error.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "clipped_solid.h"
#include "engine/bfdh.h"
#include "engine/linear.h"
#include "engine/model.h"
#include "face_sets.h"
#include "platform/errors.h"
#include "platform/testing/scripted.h"
#include "solid_check.h"

using namespace mBFDHQV4;
using namespace enginetest;

namespace {

struct Outcome {
    int error = 0;
    int count = 0;
    Vec3f centre{};
    std::vector<Vec3d> vertices;
    std::vector<std::string> faces;
};

// The engine's search, or the loop over every triple.
Outcome searchWith(bool everyTriple) {
    Outcome o;
    try {
        if (everyTriple)
            tripleLoopVertices();
        else
            findVertices();
    } catch (const HabError& e) {
        o.error = e.number;
    }
    const auto& e = engine();
    o.count = e.vertexCount;
    o.centre = e.solidCentre;
    o.vertices.assign(e.solidVertices.begin(), e.solidVertices.begin() + e.vertexCount);
    o.faces.assign(e.vertexFaces.begin(), e.vertexFaces.begin() + e.vertexCount);
    return o;
}

// Compares both searches on the engine's current planes; returns the vertex count.
int expectSameVertices(const std::string& what) {
    const Outcome every = searchWith(true);
    const Outcome near = searchWith(false);
    EXPECT_EQ(near.error, every.error) << what;
    EXPECT_EQ(near.count, every.count) << what;
    if (near.count != every.count) return every.count;
    EXPECT_EQ(std::memcmp(&near.centre, &every.centre, sizeof near.centre), 0) << what;
    for (int v = 0; v < every.count; ++v) {
        EXPECT_EQ(std::memcmp(&near.vertices[v], &every.vertices[v], sizeof(Vec3d)), 0)
            << what << " vertex " << v;
        EXPECT_EQ(near.faces[v], every.faces[v]) << what << " vertex " << v;
    }
    return every.count;
}

class VertexSearchTest : public ::testing::Test {
  protected:
    void SetUp() override { resetEngine(); }
    platform::testing::Scripted scripted;
};

// How a set's solid is checked: against the loop over every triple and the reference; against
// the reference alone (the loop merges corners there that are apart, or drops the origin);
// against the planes as typed clipped in long double, where nearly parallel copies make faces
// too thin for the reference's counts; open or empty sets against the loop alone.
enum class Check { PlainLoop, Reference, Clipped, Open, Empty };

struct FaceSetCase {
    const char* name;
    std::function<std::vector<PlaneSpec>(Rng&)> planes;
    Check check = Check::PlainLoop;
    double merge = 1e-9;  // corners of the reference closer than this (relative) are one
};

void PrintTo(const FaceSetCase& c, std::ostream* os) {
    *os << c.name;
}

// The solid of the engine's planes against the reference, as the check says.
void expectClosedAsReference(const std::string& what, Check check, double merge) {
    buildFacePolygons();
    if (check == Check::Clipped) {
        double size = 0;
        for (int v = 0; v < engine().vertexCount; ++v)
            size = std::max(size,
                            std::hypot(engine().solidVertices[v][0], engine().solidVertices[v][1],
                                       engine().solidVertices[v][2]));
        expectAsClipped(what, 2e-4 * size);
    } else {
        expectAsReference(what, merge);
    }
}

class VertexSearchSets : public VertexSearchTest,
                         public ::testing::WithParamInterface<FaceSetCase> {};

TEST_P(VertexSearchSets, ClosedAndAsTheLoopWhereItIsRight) {
    Rng rng(20261101);
    setPlanes(GetParam().planes(rng));
    const Check check = GetParam().check;
    if (check == Check::PlainLoop || check == Check::Open || check == Check::Empty) {
        const int count = expectSameVertices(GetParam().name);
        if (check == Check::Empty)
            EXPECT_EQ(count, 0);
        else
            EXPECT_GT(count, 3);
    } else {
        findVertices();
    }
    if (check != Check::Open && check != Check::Empty)
        expectClosedAsReference(GetParam().name, check, GetParam().merge);
}

// The BFDH faces of a cell, as the BFDH run builds them.
std::vector<PlaneSpec> bfdhPlanes(CellArray cell, int16_t maxIndex) {
    resetEngine();
    engine().bfdhOptions.maxIndex = maxIndex;
    runBFDH(cell, nullptr, 1);
    const auto& e = engine();
    std::vector<PlaneSpec> v;
    for (int i = 0; i < e.planeCount; ++i)
        v.push_back(
            {e.planeNormalX[i], e.planeNormalY[i], e.planeNormalZ[i], e.planeWorkDistance[i]});
    return v;
}

std::vector<PlaneSpec> mergedIndexPlanes() {
    std::vector<PlaneSpec> planes = {{0, 0, 1, 1}, {0, 0, 1, 1}};
    for (int i = 2; i <= 10; ++i) planes.push_back({0, 0, -1, 1});
    planes.insert(planes.end(), {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}});
    return planes;
}

std::vector<PlaneSpec> with(std::vector<PlaneSpec> v, PlaneSpec extra) {
    v.push_back(extra);
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    FaceSets, VertexSearchSets,
    ::testing::Values(
        FaceSetCase{"Random60", [](Rng& r) { return randomPlanes(r, 60); }},
        FaceSetCase{"Random160", [](Rng& r) { return randomPlanes(r, 160); }},
        FaceSetCase{"EveryPlaneAFace150", [](Rng& r) { return tangentPlanes(r, 150); },
                    Check::Reference},
        FaceSetCase{"FormsThroughOneCorner", [](Rng&) { return formsThroughCorners(); },
                    Check::PlainLoop, 1e-6},
        FaceSetCase{"FormsThroughOneCornerOffTheOrigin",
                    [](Rng&) { return shifted(formsThroughCorners(), 0.3f, -0.2f, 0.1f); },
                    Check::PlainLoop, 1e-6},
        FaceSetCase{"MillerPlanesTriclinic",
                    [](Rng& r) {
                        return millerPlanes({5.2f, 6.9f, 8.3f, 78, 84, 97}, 3, 0, r);
                    },
                    Check::PlainLoop, 1e-6},
        FaceSetCase{"MillerPlanesCubicWholeForms",
                    [](Rng& r) {
                        return millerPlanes({10, 10, 10, 90, 90, 90}, 3, 0, r);
                    },
                    Check::PlainLoop, 1e-6},
        FaceSetCase{"MillerPlanesHexagonalJittered",
                    [](Rng& r) {
                        return millerPlanes({3, 3, 5, 90, 90, 120}, 3, 0.2f, r);
                    },
                    Check::PlainLoop, 1e-6},
        FaceSetCase{"BFDHPlatyCell",
                    [](Rng&) {
                        return bfdhPlanes({4, 14, 24, 86, 93, 99}, 4);
                    },
                    Check::PlainLoop, 1e-6},
        FaceSetCase{"BFDHTetragonal",
                    [](Rng&) {
                        return bfdhPlanes({4.5f, 4.5f, 9, 90, 90, 90}, 4);
                    },
                    Check::PlainLoop, 1e-6},
        FaceSetCase{"PlanesThroughTheOrigin", [](Rng& r) { return throughOrigin(r, 80, 6); },
                    Check::Reference},
        FaceSetCase{"NearlyParallelMilliradian",
                    [](Rng& r) { return nearlyParallel(r, 50, 1e-3f); }, Check::Reference},
        FaceSetCase{"NearlyParallelMicroradian",
                    [](Rng& r) { return nearlyParallel(r, 50, 1e-6f); }, Check::Clipped},
        FaceSetCase{"NearlyOneZoneTilt1in100", [](Rng& r) { return nearZones(r, 90, 1e-2f); },
                    Check::Reference},
        FaceSetCase{"NearlyOneZoneTilt1in10000", [](Rng& r) { return nearZones(r, 90, 1e-4f); },
                    Check::Reference},
        FaceSetCase{"OpenSolid", [](Rng& r) { return openSolid(r, 80); }, Check::Open},
        FaceSetCase{"TinySolid", [](Rng& r) { return scaled(randomPlanes(r, 80), 0.01f); },
                    Check::Reference},
        FaceSetCase{"LargeSolid", [](Rng& r) { return scaled(randomPlanes(r, 80), 300); }},
        FaceSetCase{"GrazingCorners", [](Rng& r) { return grazingCorners(r, 100, 1); },
                    Check::Reference},
        FaceSetCase{"GrazingCornersLarge", [](Rng& r) { return grazingCorners(r, 100, 100); },
                    Check::Reference},
        FaceSetCase{"Cube", [](Rng&) { return cube(); }},
        FaceSetCase{"Octahedron", [](Rng&) { return octahedron(); }, Check::PlainLoop, 1e-6},
        FaceSetCase{"MergedPlaneIndex", [](Rng&) { return mergedIndexPlanes(); }},
        FaceSetCase{"ZeroNormalRestrictsNothing",
                    [](Rng&) {
                        return with(cube(), {0, 0, 0, 1});
                    }},
        FaceSetCase{"ZeroNormalRejectsAll",
                    [](Rng&) {
                        return with(cube(), {0, 0, 0, -0.001f});
                    },
                    Check::Empty},
        FaceSetCase{"AllDistancesZero", [](Rng&) { return cube(0); }, Check::Empty},
        FaceSetCase{"TwoPlanes",
                    [](Rng&) {
                        return std::vector<PlaneSpec>{{1, 0, 0, 1}, {0, 1, 0, 1}};
                    },
                    Check::Empty},
        FaceSetCase{"Tetrahedron",
                    [](Rng&) {
                        return std::vector<PlaneSpec>{
                            {1, 1, 1, 1}, {1, -1, -1, 1}, {-1, 1, -1, 1}, {-1, -1, 1, 1}};
                    }},
        FaceSetCase{"SolidOffTheOrigin", [](Rng&) { return shifted(cube(), 2, 0, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VertexSearchTest, RandomSetsAreClosedAndAsTheReference) {
    Rng rng(7700);
    for (int round = 0; round < 36; ++round) {
        const int n = 51 + static_cast<int>(rng() % 110);
        std::vector<PlaneSpec> planes;
        Check check = Check::Reference;
        double merge = 1e-9;
        switch (round % 9) {
            case 0:
                planes = randomPlanes(rng, n);
                break;
            case 1:
                planes = tangentPlanes(rng, n);
                break;
            case 2:
                planes = throughOrigin(rng, n, 1 + round % 5);
                break;
            case 3:
                // Copies turned by a hundredth make faces of their own; by a millionth,
                // thin faces or one face with their plane.
                planes = nearlyParallel(rng, n / 2, round % 2 ? 1e-6f : 1e-2f);
                if (round % 2) check = Check::Clipped;
                break;
            case 4:
                planes = nearZones(rng, n, std::pow(10.0f, -2.0f - 0.5f * (round % 5)));
                break;
            case 5:
                planes = grazingCorners(rng, n, round % 2 ? 50.0f : 0.1f);
                break;
            case 6:
                planes = openSolid(rng, n);
                check = Check::Open;
                break;
            case 7:
                planes = shifted(randomPlanes(rng, n), 1.5f, -2, 0.5f);
                break;
            default: {
                const CellArray cell{uniform(rng, 3, 15),   uniform(rng, 3, 15),
                                     uniform(rng, 3, 15),   uniform(rng, 70, 110),
                                     uniform(rng, 70, 110), uniform(rng, 70, 110)};
                planes = millerPlanes(cell, 2 + round % 2, 0.1f * (round % 3), rng);
                merge = 1e-6;
            }
        }
        setPlanes(planes);
        const std::string what = "round " + std::to_string(round);
        findVertices();
        if (check == Check::Open)
            EXPECT_GT(engine().vertexCount, 3) << what;
        else
            expectClosedAsReference(what, check, merge);
    }
}

// Planes that touch corners within a few times the old inside test's tolerance, in small and
// large crystals: the corners they cut off are faces of their own.
TEST_F(VertexSearchTest, GrazingPlanesAreClosedAndAsTheReference) {
    Rng rng(4242);
    for (int round = 0; round < 24; ++round) {
        const float scale = round % 3 == 2 ? 100.0f : 0.05f;
        setPlanes(grazingCorners(rng, 100, scale));
        findVertices();
        expectClosedAsReference("round " + std::to_string(round), Check::Reference, 1e-9);
    }
}

// The search as plainly defined: every triple in order, its point from the inverted normals,
// the inside test over every plane, merged into an earlier vertex within 0.001, the origin left
// out.
std::vector<Vec3f> plainVertices() {
    const auto& e = engine();
    const int n = e.planeCount;
    auto normal = [&](int f) -> Vec3f {
        return {e.planeNormalX[f], e.planeNormalY[f], e.planeNormalZ[f]};
    };
    std::vector<Vec3f> points;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k) {
                Mat3f inv;
                if (!detail::invert3x3(Mat3f{{normal(i), normal(j), normal(k)}}, inv)) continue;
                const double d[3] = {e.planeWorkDistance[i], e.planeWorkDistance[j],
                                     e.planeWorkDistance[k]};
                Vec3f p;
                for (int r = 0; r < 3; ++r)
                    p[r] =
                        static_cast<float>(inv[r][0] * d[0] + inv[r][1] * d[1] + inv[r][2] * d[2]);
                bool inside = true;
                for (int f = 0; f < n && inside; ++f)
                    inside = detail::planeDot(normal(f)[0], normal(f)[1], normal(f)[2], p) <=
                             detail::insideLimit(e.planeWorkDistance[f]);
                bool merged = false;
                for (const Vec3f& v : points)
                    merged |= static_cast<float>(std::sqrt(square(p[0] - double(v[0])) +
                                                           square(p[1] - double(v[1])) +
                                                           square(p[2] - double(v[2])))) < 0.001f;
                const bool origin =
                    std::max({std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])}) <= 0.001f;
                if (inside && !merged && !origin) points.push_back(p);
            }
    return points;
}

// The points as the engine stores them: moved by the centre of their bounding box (with the
// origin in it).
std::vector<Vec3d> stored(const std::vector<Vec3f>& points) {
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (const Vec3f& p : points)
        for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], p[c]), hi[c] = std::max(hi[c], p[c]);
    std::vector<Vec3d> out;
    for (const Vec3f& p : points) {
        Vec3d v;
        for (int c = 0; c < 3; ++c)
            v[c] = double(p[c]) - static_cast<float>((static_cast<double>(lo[c]) + hi[c]) / 2);
        out.push_back(v);
    }
    return out;
}

// Planes laid through vertices so that their dot product there rounds, in 32 bits, exactly
// onto the old inside test's limit: the loop over every triple keeps the vertex by that
// rounding alone, as plainly defined; the search sees the corner the plane cuts off (by about
// that tolerance) and gives the closed solid of the reference.
TEST_F(VertexSearchTest, CornersInsideByRoundingAlone) {
    Rng rng(9090);
    for (int round = 0; round < 6; ++round) {
        std::vector<PlaneSpec> base =
            round % 2 ? grazingCorners(rng, 52 + round, 0.05f) : tangentPlanes(rng, 55 + 3 * round);
        setPlanes(base);
        const std::vector<Vec3f> before = plainVertices();
        std::vector<PlaneSpec> through;  // normal and D as they will stand
        for (size_t v = 0; v < before.size() && through.size() < 6; v += 5) {
            const Vec3f& p = before[v];
            for (int attempt = 0; attempt < 50; ++attempt) {
                const double len = std::hypot(double(p[0]), double(p[1]), double(p[2]));
                Vec3d dir;
                for (int c = 0; c < 3; ++c) dir[c] = p[c] / len + uniform(rng, -0.2f, 0.2f);
                const double dl = std::hypot(dir[0], dir[1], dir[2]);
                const Vec3f nf{float(dir[0] / dl), float(dir[1] / dl), float(dir[2] / dl)};
                const double dot =
                    double(nf[0]) * p[0] + double(nf[1]) * p[1] + double(nf[2]) * p[2];
                const float limit = static_cast<float>(dot);
                if (!(dot > limit)) continue;  // only a dot product that rounds down tells
                float d = static_cast<float>(double(limit) - 0.0001);
                for (int step = 0; step < 8 && detail::insideLimit(d) != limit; ++step)
                    d = std::nextafter(d, detail::insideLimit(d) < limit ? 1e9f : -1e9f);
                if (detail::insideLimit(d) != limit) continue;
                through.push_back({nf[0], nf[1], nf[2], d});
                break;
            }
        }
        ASSERT_GE(through.size(), 3u) << "round " << round;
        std::vector<PlaneSpec> all = base;
        all.insert(all.end(), through.begin(), through.end());
        setPlanes(all);
        auto& e = engine();
        for (size_t t = 0; t < through.size(); ++t) {  // as built, not renormalised
            const int f = static_cast<int>(base.size() + t);
            e.planeNormalX[f] = through[t].nx, e.planeNormalY[f] = through[t].ny;
            e.planeNormalZ[f] = through[t].nz, e.planeWorkDistance[f] = through[t].d;
        }
        const std::vector<Vec3d> plain = stored(plainVertices());
        tripleLoopVertices();
        ASSERT_EQ(e.vertexCount, static_cast<int>(plain.size())) << "round " << round;
        for (int v = 0; v < e.vertexCount; ++v)
            EXPECT_EQ(std::memcmp(&e.solidVertices[v], &plain[v], sizeof(Vec3d)), 0)
                << "round " << round << " vertex " << v;
        findVertices();
        expectClosedAsReference("round " + std::to_string(round), Check::Reference, 1e-9);
    }
}

// Normals that are not of unit length (a plane set by hand) give what the loop gives.
TEST_F(VertexSearchTest, LongNormalsGiveTheSameVertices) {
    Rng rng(31);
    setPlanes(tangentPlanes(rng, 70));
    auto& e = engine();
    for (int f = 0; f < e.planeCount; f += 3) {
        e.planeNormalX[f] *= 3, e.planeNormalY[f] *= 3, e.planeNormalZ[f] *= 3;
        e.planeWorkDistance[f] *= 3;
    }
    EXPECT_GT(expectSameVertices("long normals"), 3);
}

TEST_F(VertexSearchTest, EscStopsALongSearch) {
    Rng rng(5);
    setPlanes(tangentPlanes(rng, 200));
    findVertices();
    const int whole = engine().vertexCount;

    scripted.desktop.escAfterPolls = 0;
    scripted.desktop.polls = 0;
    findVertices();
    EXPECT_GT(scripted.desktop.polls, 0);
    EXPECT_LT(engine().vertexCount, whole);
    scripted.desktop.escAfterPolls = -1;
}

}  // namespace
