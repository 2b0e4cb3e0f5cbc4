/*
 * Builds crystal solids from sets of planes and checks their vertices, face polygons, centre and
 * size measures. Data passes through the one shared engine state: setPlanes writes the planes,
 * findVertices or buildSolid turns them into vertices, and the assertions read the results back
 * from engine(). Small solids are checked against values worked out by hand. Larger symmetric and
 * random ones are checked against plainVertexSearch, which reads the same planes but keeps its
 * result in its own Reference, so it can run before the engine's search.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

#include "engine/model.h"
#include "platform/errors.h"
#include "platform/testing/scripted.h"
#include "solid_fixture.h"

using namespace mBFDHQV4;
using enginetest::PlaneSpec;
using enginetest::setPlanes;

namespace {

// Splits a vertex's plane list such as ".0.2.4." into 0, 2, 4. The leading dot is cut off first,
// since an empty first piece would make stoi throw; the closing dot yields no extra piece. The
// text must not be empty, or substr(1) throws.
std::vector<int> planesOf(const std::string& text) {
    std::vector<int> out;
    std::stringstream ss(text.substr(1));
    std::string piece;
    while (std::getline(ss, piece, '.')) out.push_back(std::stoi(piece));
    return out;
}

class SolidTest : public ::testing::Test {
  protected:
    // The engine state outlives a test, so planes, options and vertices of the previous one have
    // to be cleared here.
    void SetUp() override { resetEngine(); }
    platform::testing::Scripted scripted;
};

TEST_F(SolidTest, Cube) {
    setPlanes(enginetest::cube());
    buildSolid();
    const auto& e = engine();
    ASSERT_EQ(e.vertexCount, 8);
    EXPECT_EQ(e.solidVertices.size(), 31u);  // rows 0 .. 5N
    for (int v = 0; v < 8; ++v) {
        EXPECT_EQ(planesOf(e.vertexFaces[v]).size(), 3u) << e.vertexFaces[v];
        // Exact comparison works because the normals are axis units, D is 1 and the centre is 0,
        // so no rounding enters.
        for (double c : e.solidVertices[v]) EXPECT_EQ(std::fabs(c), 1.0);
    }
    // Triples run in index order and opposite faces are parallel, so 0,1,k and 0,2,3 are singular
    // and 0,2,4 is the first to give a point: (1, 1, 1).
    EXPECT_EQ(e.vertexFaces[0], ".0.2.4.");
    EXPECT_EQ(e.solidCentre, (Vec3f{0, 0, 0}));
    for (int f = 0; f < 6; ++f) {
        const FaceRecord& face = e.faceList[f];
        EXPECT_EQ(face.present, 1);
        EXPECT_EQ(face.cornerCount, 4);
        EXPECT_TRUE(enginetest::isConvexCCW(face)) << "face " << f;
        for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(face.centre[a], face.normal[a]);
        for (const auto& p : face.polygon) {
            const auto& v = e.solidVertices[p.vertex];
            // A polygon corner carries both a vertex row and coordinates; the two have to agree
            // after the solid has been shifted to its centre.
            EXPECT_EQ(v, (Vec3d{p.x, p.y, p.z}));
        }
    }
    EXPECT_EQ(e.faceList[0].centre, (Vec3f{1, 0, 0}));
    EXPECT_EQ(getMaxDistance(), 1.0f);
    EXPECT_FLOAT_EQ(getMaxRadius(), std::sqrt(3.0f));
    EXPECT_FLOAT_EQ(getMinRadius(), std::sqrt(3.0f));
}

TEST_F(SolidTest, OctahedronMergesFourPlanesPerVertex) {
    setPlanes(enginetest::octahedron());
    buildSolid();
    const auto& e = engine();
    ASSERT_EQ(e.vertexCount, 6);
    for (int v = 0; v < 6; ++v) {
        auto planes = planesOf(e.vertexFaces[v]);
        EXPECT_EQ(planes.size(), 4u) << e.vertexFaces[v];
        // Four planes through one point give four triples, all merged into one vertex; the set
        // shows that no plane is listed twice.
        EXPECT_EQ(std::set<int>(planes.begin(), planes.end()).size(), 4u);
    }
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(e.faceList[f].cornerCount, 3);
        EXPECT_TRUE(enginetest::isConvexCCW(e.faceList[f]));
    }
}

TEST_F(SolidTest, MergedPlaneIndexIsMatchedWhole) {
    // Planes 0 and 1 coincide, so every triple holding both is singular: the top corners are
    // first found from planes 0, 11 and 13, and plane 1 joins them later although the text
    // already holds "11.".
    std::vector<PlaneSpec> planes = {{0, 0, 1, 1}, {0, 0, 1, 1}};
    // Nine coincident bottom planes push the side planes to indices 11 to 14, which gives the
    // two-digit numbers this test needs.
    for (int i = 2; i <= 10; ++i) planes.push_back({0, 0, -1, 1});
    planes.insert(planes.end(), {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}});
    setPlanes(planes);
    findVertices();
    const auto& e = engine();
    ASSERT_EQ(e.vertexCount, 8);
    EXPECT_EQ(e.vertexFaces[0], ".0.11.13.1.");
    // Plane 0 with the four side pairs makes vertices 0 to 3, so the first bottom corner is row 4,
    // found from 2, 11 and 13. Planes 3 to 10 then merge into it in index order.
    EXPECT_EQ(e.vertexFaces[4], ".2.11.13.3.4.5.6.7.8.9.10.");
}

struct DegenerateCase {
    // Becomes the test name's suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::vector<PlaneSpec> planes;
    int vertices;
};

class DegenerateSolidTest : public SolidTest,
                            public ::testing::WithParamInterface<DegenerateCase> {};

TEST_P(DegenerateSolidTest, VertexCount) {
    setPlanes(GetParam().planes);
    buildSolid();
    EXPECT_EQ(engine().vertexCount, GetParam().vertices);
    // Without vertices the measures still have defined results. The minimum radius is then 9999,
    // not 0, so it is no size unless vertexCount is above zero.
    if (GetParam().vertices == 0) {
        EXPECT_EQ(engine().solidCentre, (Vec3f{0, 0, 0}));
        EXPECT_EQ(getMaxDistance(), 0.0f);
        EXPECT_EQ(getMaxRadius(), 0.0f);
        EXPECT_EQ(getMinRadius(), 9999.0f);
    }
}

std::vector<PlaneSpec> with(std::vector<PlaneSpec> v, PlaneSpec extra) {
    v.push_back(extra);
    return v;
}

// With D = 0 every triple meets at the origin, which is never a vertex. A zero normal makes n . p
// equal 0 for every point: that passes a limit of 1.0001 but fails -0.001 + 0.0001 = -0.0009, so
// one such plane rejects everything.
INSTANTIATE_TEST_SUITE_P(
    Cases, DegenerateSolidTest,
    ::testing::Values(
        DegenerateCase{"NoPlanes", {}, 0},
        DegenerateCase{"TwoPlanes", {{1, 0, 0, 1}, {0, 1, 0, 1}}, 0},
        DegenerateCase{"AllDZero", enginetest::cube(0), 0},
        DegenerateCase{"ZeroNormalRestrictsNothing", with(enginetest::cube(), {0, 0, 0, 1}), 8},
        DegenerateCase{"ZeroNormalNegativeDRejectsAll",
                       with(enginetest::cube(), {0, 0, 0, -0.001f}), 0},
        DegenerateCase{
            "Tetrahedron", {{1, 1, 1, 1}, {1, -1, -1, 1}, {-1, 1, -1, 1}, {-1, -1, 1, 1}}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Planes that enclose no crystal say so after the build: the corners they make are there, and
// solidOpen is set until planes that close are built.
TEST_F(SolidTest, PlanesThatDoNotCloseSaySo) {
    const auto& e = engine();
    std::vector<PlaneSpec> lid = enginetest::cube();
    lid.pop_back();  // no face below
    // Open and closed sets alternate, so a solidOpen value left over from the previous build would
    // show, also after a build without any corner.
    for (const auto& [planes, open, corners] :
         {std::tuple{lid, 1, 4},
          {enginetest::cube(), 0, 8},
          {std::vector<PlaneSpec>{{1, 0, 0, 1}, {0, 1, 0, 1}}, 1, 0},
          {enginetest::cube(), 0, 8}}) {
        setPlanes(planes);
        buildSolid();
        EXPECT_EQ(e.solidOpen, open) << planes.size() << " planes";
        EXPECT_EQ(e.vertexCount, corners) << planes.size() << " planes";
    }
}

TEST_F(SolidTest, SolidOffTheOriginKeepsTheOriginInItsBox) {
    // 1 <= x <= 3, |y| <= 1, |z| <= 1
    setPlanes(
        {{1, 0, 0, 3}, {-1, 0, 0, -1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}});
    buildSolid();
    const auto& e = engine();
    ASSERT_EQ(e.vertexCount, 8);
    // The box starts at the origin, so x spans 0 to 3 rather than 1 to 3 and the centre is 1.5,
    // not 2. The corners at x = 1 and 3 move to -0.5 and 1.5.
    EXPECT_EQ(e.solidCentre, (Vec3f{1.5f, 0, 0}));
    for (int v = 0; v < 8; ++v) {
        const double x = e.solidVertices[v][0];
        EXPECT_TRUE(x == -0.5 || x == 1.5) << x;
    }
    EXPECT_EQ(getMaxDistance(), 3.0f);
}

TEST_F(SolidTest, InsideTest) {
    setPlanes(enginetest::cube());
    EXPECT_TRUE(isInsideAllPlanes({0, 0, 0}));
    // The test allows 0.0001 beyond D: 1.00009 lies within the limit of 1.0001, 1.0002 does not.
    EXPECT_TRUE(isInsideAllPlanes({1.00009f, 0, 0}));
    EXPECT_FALSE(isInsideAllPlanes({1.0002f, 0, 0}));
    setPlanes({});
    // With no planes there is nothing to fail, so any point counts as inside.
    EXPECT_TRUE(isInsideAllPlanes({100, 100, 100}));
}

// More planes than a crystal holds (a BFDH run of a large index limit) are refused with the
// face table's own words, before anything is built.
TEST_F(SolidTest, TooManyPlanesOverflow) {
    auto& e = engine();
    // Only the count is set, with no plane arrays behind it, so the refusal has to come before any
    // plane is read. At five vertex rows a face, 6553 faces need 32765, which fits a signed 16-bit
    // number; 6554 would need 32770.
    e.planeCount = 12800;
    try {
        findVertices();
        FAIL() << "no error";
    } catch (const HabError& ex) {
        EXPECT_EQ(ex.number, err::Overflow);
        EXPECT_EQ(ex.description,
                  "Too many faces: a crystal holds at most 6553 faces, this one has 12800");
    }
    EXPECT_EQ(e.vertexCount, 0);
}

TEST_F(SolidTest, VRMLWorldOnlyWithTheViewerOption) {
    std::vector<std::string> written;
    setVRMLWriter([&](const std::string& path) { written.push_back(path); });
    setPlanes(enginetest::cube());
    buildSolid();
    EXPECT_TRUE(written.empty());
    engine().bfdhOptions.launchViewer = 1;
    buildSolid();
    buildSolid();
    // One file for each build made with the option on, and none from the build before it.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], bfdhWorldPath());
    // The length check comes first because the unsigned subtraction would wrap on a path shorter
    // than the nine characters of the ending.
    EXPECT_TRUE(written[0].size() > 9 && written[0].substr(written[0].size() - 9) == "/BFDH.wrl");
    // The writer holds a reference to the local vector, so it must not stay installed after this
    // test.
    setVRMLWriter(nullptr);
}

// ---- the optimised vertex search gives exactly what the plain loop gives ---------------------

struct Reference {
    // Shifted by centre, like solidVertices; entry m belongs to faces[m].
    std::vector<Vec3d> vertices;
    std::vector<std::string> faces;
    Vec3f centre;
};

// The plain loop over all triples, planes tried in index order.
Reference plainVertexSearch() {
    const auto& e = engine();
    const int n = e.planeCount;
    Reference r;
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    auto inside = [&](const Vec3f& p) {
        for (int f = 0; f < n; ++f) {
            // The sum is formed in 64 bits and rounded to 32, as is the dot product below. Another
            // precision could flip points on the border and break the exact match.
            const float limit =
                static_cast<float>(static_cast<double>(e.planeWorkDistance[f]) + 0.0001);
            const float s = static_cast<float>(double(e.planeNormalX[f]) * p[0] +
                                               double(e.planeNormalY[f]) * p[1] +
                                               double(e.planeNormalZ[f]) * p[2]);
            if (s > limit) return false;
        }
        return true;
    };
    for (int i = 0; i < n - 2; ++i)
        for (int j = i + 1; j < n - 1; ++j)
            for (int k = j + 1; k < n; ++k) {
                Mat3f A{{{e.planeNormalX[i], e.planeNormalY[i], e.planeNormalZ[i]},
                         {e.planeNormalX[j], e.planeNormalY[j], e.planeNormalZ[j]},
                         {e.planeNormalX[k], e.planeNormalY[k], e.planeNormalZ[k]}}};
                Mat3f inv;
                if (!solve3x3(A, inv)) continue;
                const double D[3] = {e.planeWorkDistance[i], e.planeWorkDistance[j],
                                     e.planeWorkDistance[k]};
                Vec3f p;
                for (int c = 0; c < 3; ++c)
                    p[c] =
                        static_cast<float>(inv[c][0] * D[0] + inv[c][1] * D[1] + inv[c][2] * D[2]);
                bool keep = inside(p);
                if (keep) {
                    // The loop goes on after a hit, since a point can lie within 0.001 of several
                    // vertices and its planes are then added to each.
                    for (size_t m = 0; m < r.vertices.size(); ++m) {
                        const auto& v = r.vertices[m];
                        const float d = static_cast<float>(std::sqrt(
                            square(p[0] - v[0]) + square(p[1] - v[1]) + square(p[2] - v[2])));
                        if (d < 0.001f) {
                            for (int idx : {i, j, k}) {
                                // Dots on both sides make the number match whole; a search for
                                // "1." would also hit "11.".
                                const std::string t = "." + std::to_string(idx) + ".";
                                if (r.faces[m].find(t) == std::string::npos)
                                    r.faces[m] += std::to_string(idx) + ".";
                            }
                            keep = false;
                        }
                    }
                }
                // A point near the origin is dropped only after the merge step, so it can still
                // add its planes to a vertex close by.
                if (keep && (std::fabs(p[0]) > 0.001f || std::fabs(p[1]) > 0.001f ||
                             std::fabs(p[2]) > 0.001f)) {
                    r.vertices.push_back({p[0], p[1], p[2]});
                    r.faces.push_back("." + std::to_string(i) + "." + std::to_string(j) + "." +
                                      std::to_string(k) + ".");
                    for (int c = 0; c < 3; ++c) {
                        if (p[c] < lo[c]) lo[c] = p[c];
                        if (p[c] > hi[c]) hi[c] = p[c];
                    }
                }
            }
    for (int c = 0; c < 3; ++c) r.centre[c] = static_cast<float>((double(lo[c]) + hi[c]) / 2);
    // The shift waits until the search is over, because merging compares new points with unshifted
    // vertices.
    for (auto& v : r.vertices)
        for (int c = 0; c < 3; ++c) v[c] -= r.centre[c];
    return r;
}

void randomCrystal(std::mt19937& rng, int faces) {
    // Any three angles from 70 to 110 degrees form a real cell: their sum is at most 330, and the
    // two smallest always exceed the third.
    std::uniform_real_distribution<float> length(3, 12), angle(70, 110);
    std::uniform_int_distribution<int> index(-4, 4);
    ASSERT_TRUE(setCellParameters(
        {length(rng), length(rng), length(rng), angle(rng), angle(rng), angle(rng)}));
    std::vector<PlaneSpec> planes;
    std::uniform_real_distribution<float> dist(0.8f, 1.2f);
    while (static_cast<int>(planes.size()) < faces) {
        Vec3f v{float(index(rng)), float(index(rng)), float(index(rng))};
        // The index 0 0 0 has no direction, so it is drawn again and the loop still ends with the
        // requested number of planes.
        if (v == Vec3f{0, 0, 0}) continue;
        hklToNormal(v);
        planes.push_back({v[0], v[1], v[2], dist(rng)});
    }
    setPlanes(planes);
}

void expectPlainLoopResult(const Reference& ref, const std::string& what) {
    const auto& e = engine();
    // A fatal check, because the loop below indexes the reference by the engine's count.
    ASSERT_EQ(e.vertexCount, static_cast<int>(ref.vertices.size())) << what;
    EXPECT_EQ(e.solidCentre, ref.centre) << what;
    for (int v = 0; v < e.vertexCount; ++v) {
        EXPECT_EQ(e.solidVertices[v], ref.vertices[v]) << what;
        EXPECT_EQ(e.vertexFaces[v], ref.faces[v]) << what;
    }
}

TEST_F(SolidTest, SymmetricFormsMatchThePlainLoop) {
    // Whole forms on cubic and hexagonal cells with D = |hkl| / d-like laws meet in many
    // vertices of four and more planes, and some planes just touch the solid in an edge.
    for (CellArray cell : {CellArray{10, 10, 10, 90, 90, 90}, CellArray{3, 3, 5, 90, 90, 120}}) {
        ASSERT_TRUE(setCellParameters(cell));
        for (float scale : {1.0f, 1.1f, 0.93f}) {
            std::vector<PlaneSpec> planes;
            for (int h = -2; h <= 2; ++h)
                for (int k = -2; k <= 2; ++k)
                    for (int l = -2; l <= 2; ++l) {
                        if (h == 0 && k == 0 && l == 0) continue;
                        Vec3f v{float(h), float(k), float(l)};
                        vectorToCartesian(v, 0);
                        const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                        Vec3f n{float(h), float(k), float(l)};
                        hklToNormal(n);
                        const int order = std::abs(h) + std::abs(k) + std::abs(l);
                        // Only indices whose absolute values add up to more than 2 are scaled:
                        // (1,1,1) moves in or out while (1,1,0) and (2,0,0) stay, which changes
                        // which planes cut the solid.
                        planes.push_back({n[0], n[1], n[2], len * (order > 2 ? scale : 1.0f)});
                    }
            setPlanes(planes);
            // Reads only the planes, so it needs setPlanes but not findVertices.
            const Reference ref = plainVertexSearch();
            findVertices();
            const std::string what =
                "cell " + std::to_string(cell[5]) + " scale " + std::to_string(scale);
            expectPlainLoopResult(ref, what);
            buildFacePolygons();
            int present = 0, corners = 0;
            for (int f = 0; f < engine().faceCount; ++f) {
                const FaceRecord& face = engine().faceList[f];
                // A plane lying outside the solid, or just touching it, has no polygon to check or
                // count.
                if (face.present == 0) continue;
                ++present;
                corners += face.cornerCount;
                EXPECT_TRUE(enginetest::isConvexCCW(face)) << what << " face " << f;
            }
            // Each edge belongs to two faces, so half the corner total is the edge count. For a
            // cube: 8 - 24 / 2 + 6 = 2.
            EXPECT_EQ(engine().vertexCount - corners / 2 + present, 2) << what;
        }
    }
}

TEST_F(SolidTest, RandomSolidsMatchThePlainLoopAndHaveConvexFaces) {
    // The fixed seed makes a failing round repeatable; one generator serves all rounds, so a
    // round's crystal depends on the draws before it.
    std::mt19937 rng(12345);
    for (int round = 0; round < 12; ++round) {
        // The rounds grow from 8 to 74 planes.
        randomCrystal(rng, 8 + 6 * round);
        const Reference ref = plainVertexSearch();
        buildSolid();
        const auto& e = engine();
        expectPlainLoopResult(ref, "round " + std::to_string(round));
        int present = 0;
        for (int f = 0; f < e.faceCount; ++f) {
            if (e.faceList[f].present == 0) continue;
            ++present;
            EXPECT_TRUE(enginetest::isConvexCCW(e.faceList[f]))
                << "round " << round << " face " << f;
        }
        // Euler: V - E + F = 2 with E = half the corners of all faces.
        int corners = 0;
        for (int f = 0; f < e.faceCount; ++f)
            if (e.faceList[f].present != 0) corners += e.faceList[f].cornerCount;
        EXPECT_EQ(e.vertexCount - corners / 2 + present, 2) << "round " << round;
    }
}

}  // namespace
