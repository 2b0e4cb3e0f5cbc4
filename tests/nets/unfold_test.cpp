// Unfolding solids into nets: the shape of every face, how the faces join, the texts of a
// run, the duplicate and failure cases, and the shared vector helpers.
#include <algorithm>
#include <cmath>
#include <map>
#include <queue>

#include "net_fixture.h"
#include "platform/errors.h"

using namespace nettest;
using nets::NetState;
using nets::NetTexts;

namespace {

constexpr float kW = 600, kH = 400;

struct Unfolded {
    NetState net;
    NetTexts texts;
};

Unfolded unfold(int16_t startFace = 0, const std::string& title = "Test") {
    Unfolded u;
    u.net.startFace = startFace;
    u.net.netTitle = title;
    nets::PolyNet(u.net, faces(), faceCount(), kW, kH, u.texts);
    return u;
}

// Present faces of the engine in order, for comparing with the net.
std::vector<const mBFDHQV4::FaceRecord*> presentFaces() {
    std::vector<const mBFDHQV4::FaceRecord*> v;
    for (int i = 0; i < faceCount(); ++i)
        if (faces()[i].present) v.push_back(&faces()[i]);
    return v;
}

double dist3(const mBFDHQV4::PolygonVertex& a, const mBFDHQV4::PolygonVertex& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// Every face congruent to its polygon at one scale, none mirrored, the closing row on row 0,
// all faces joined edge to edge to the starting face, and no two faces overlapping.
void expectSoundNet(const NetState& net, bool expectNoOverlap) {
    const auto present = presentFaces();
    ASSERT_TRUE(net.netReady);
    ASSERT_EQ(net.unfoldedCount, static_cast<int>(present.size()));
    const auto& f0 = net.netFaces[0];
    const double s =
        dist2(f0.points[1], f0.points[0]) / dist3(present[0]->polygon[1], present[0]->polygon[0]);
    ASSERT_GT(s, 0);
    const double tol = 1e-3 * s * mBFDHQV4::engine().maxDistance + 1e-3;
    int sign = 0;
    for (int i = 0; i < net.unfoldedCount; ++i) {
        const auto& f = net.netFaces[i];
        const auto& rec = *present[i];
        ASSERT_EQ(f.vertexCount, rec.cornerCount);
        EXPECT_LT(dist2(f.points[f.vertexCount], f.points[0]), tol) << "face " << i;
        for (int p = 0; p < f.vertexCount; ++p) {
            EXPECT_EQ(f.points[p][2], rec.polygon[p].vertex);
            for (int q = p + 1; q < f.vertexCount; ++q)
                EXPECT_NEAR(dist2(f.points[p], f.points[q]) / s,
                            dist3(rec.polygon[p], rec.polygon[q]),
                            2e-3 * mBFDHQV4::engine().maxDistance)
                    << "face " << i << " corners " << p << "," << q;
        }
        const int si = signedArea(f) > 0 ? 1 : -1;
        if (sign == 0) sign = si;
        EXPECT_EQ(si, sign) << "face " << i << " is mirrored";
    }
    // Joined: both copies of a shared edge lie on each other.
    std::vector<std::vector<int>> joined(net.unfoldedCount);
    for (int i = 0; i < net.unfoldedCount; ++i)
        for (int j = i + 1; j < net.unfoldedCount; ++j) {
            const auto &a = net.netFaces[i], &b = net.netFaces[j];
            for (int k = 1; k <= a.vertexCount; ++k)
                for (int m = 1; m <= b.vertexCount; ++m)
                    if (a.points[k - 1][2] == b.points[m][2] &&
                        a.points[k][2] == b.points[m - 1][2] &&
                        dist2(a.points[k - 1], b.points[m]) < tol &&
                        dist2(a.points[k], b.points[m - 1]) < tol) {
                        joined[i].push_back(j);
                        joined[j].push_back(i);
                    }
        }
    std::vector<bool> reached(net.unfoldedCount, false);
    std::queue<int> todo;
    todo.push(net.startFace);
    reached[net.startFace] = true;
    while (!todo.empty()) {
        const int i = todo.front();
        todo.pop();
        for (int j : joined[i])
            if (!reached[j]) {
                reached[j] = true;
                todo.push(j);
            }
    }
    for (int i = 0; i < net.unfoldedCount; ++i)
        EXPECT_TRUE(reached[i]) << "face " << i << " is not joined";
    if (!expectNoOverlap) return;
    for (int i = 0; i < net.unfoldedCount; ++i)
        for (int j = i + 1; j < net.unfoldedCount; ++j)
            EXPECT_FALSE(overlap(net.netFaces[i], net.netFaces[j], tol))
                << "faces " << i << " and " << j;
}

class UnfoldTest : public ::testing::Test {
  protected:
    platform::testing::Scripted scripted;
};

TEST_F(UnfoldTest, CubeGivesACrossOfSixSquares) {
    cube();
    Unfolded u = unfold(0, "Cube");
    expectSoundNet(u.net, true);
    EXPECT_EQ(*u.texts.details, "6 Faces, 24 Edges, 8 Vertices");
    EXPECT_EQ(*u.texts.titlePanel, "Cube  (rotate with mouse)");
    EXPECT_EQ(*u.texts.caption, "Starting Face #0   (" + u.net.netFaces[0].label + ")");
    EXPECT_NE(u.net.log.find("Scalefactor = "), std::string::npos);
    EXPECT_EQ(u.net.log.rfind("P O L Y N E T\r\n", 0), 0u);
    // A square of side a as face 0 spans a quarter of the preview's smaller side, centred.
    const auto& f0 = u.net.netFaces[0];
    const double side = dist2(f0.points[0], f0.points[1]);
    EXPECT_NEAR(side, kH / 4, 1e-3);
    double cx = 0, cy = 0;
    for (int k = 0; k < 4; ++k) cx += f0.points[k][0] / 4, cy += f0.points[k][1] / 4;
    EXPECT_NEAR(cx, kW / 2, 1e-3);
    EXPECT_NEAR(cy, kH / 2, 1e-3);
    // The first edge runs left to right along the bottom, the face above it.
    EXPECT_NEAR(f0.points[0][1], kH / 2 + side / 2, 1e-3);
    EXPECT_LT(f0.points[0][0], f0.points[1][0]);
}

TEST_F(UnfoldTest, EveryStartingFaceKeepsItsPlaceAndTheNetStaysSound) {
    cube();
    for (int16_t s = 0; s < 6; ++s) {
        Unfolded u = unfold(s);
        SCOPED_TRACE(s);
        expectSoundNet(u.net, true);
        double cx = 0, cy = 0;
        for (int k = 0; k < 4; ++k)
            cx += u.net.netFaces[s].points[k][0] / 4, cy += u.net.netFaces[s].points[k][1] / 4;
        EXPECT_NEAR(cx, kW / 2, 1e-3);
        EXPECT_NEAR(cy, kH / 2, 1e-3);
    }
}

TEST_F(UnfoldTest, OctahedronUnfoldsWithoutOverlap) {
    octahedron();
    ASSERT_EQ(presentFaces().size(), 8u);
    for (int16_t s = 0; s < 8; ++s) {
        SCOPED_TRACE(s);
        Unfolded u = unfold(s);
        expectSoundNet(u.net, true);
        EXPECT_EQ(*u.texts.details, "8 Faces, 24 Edges, 6 Vertices");
    }
}

TEST_F(UnfoldTest, BFDHCrystalUnfoldsIntoOneJoinedNet) {
    bfdhCrystal();
    ASSERT_GE(presentFaces().size(), 10u);
    Unfolded u = unfold();
    // Faces are attached where they lie clear of the others.
    expectSoundNet(u.net, true);
}

// Every sample crystal unfolded from every starting face: the nets that overlap are counted,
// the unfolding's own count agrees with the shared areas, and none may overlap from the
// starting face the window opens with.
TEST_F(UnfoldTest, SamplesFromEveryStartingFace) {
    int nets = 0, overlapping = 0;
    std::string listing;
    for (const std::string& path : sampleSources()) {
        SCOPED_TRACE(path);
        sample(path);
        const int F = static_cast<int>(presentFaces().size());
        ASSERT_GE(F, 4);
        int here = 0;
        for (int16_t s = 0; s < F; ++s) {
            Unfolded u = unfold(s);
            ++nets;
            const int pairs = overlappingPairs(u.net);
            EXPECT_EQ(u.net.overlapPairs, pairs) << "from starting face " << s;
            if (pairs > 0) ++here;
            if (s == 0) {
                EXPECT_EQ(pairs, 0) << "from the default starting face";
            }
        }
        overlapping += here;
        listing += path.substr(path.rfind('/') + 1) + " " + std::to_string(here) + "/" +
                   std::to_string(F) + "  ";
    }
    std::printf("overlapping nets: %d of %d  (%s)\n", overlapping, nets, listing.c_str());
}

// A face whose corners run the wrong way round can only be laid over the neighbour it is
// attached to: every start overlaps, the net is still whole, and the title panel says so.
TEST_F(UnfoldTest, UnavoidableOverlapIsReportedOnTheTitlePanel) {
    cube();
    auto& polygon = mBFDHQV4::engine().faceList[0].polygon;
    std::reverse(polygon.begin(), polygon.end());
    for (int16_t s = 0; s < 6; ++s) {
        SCOPED_TRACE(s);
        Unfolded u = unfold(s, "Cube");
        EXPECT_TRUE(u.net.netReady);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(u.net.placedFlags[i], 1);
        EXPECT_GT(overlappingPairs(u.net), 0);
        EXPECT_EQ(u.net.overlapPairs, overlappingPairs(u.net));
        EXPECT_EQ(*u.texts.titlePanel, "Cube  (faces overlap: try another starting face)");
    }
    cube();
    EXPECT_EQ(unfold(0, "Cube").net.overlapPairs, 0);
}

// The overlap count against the test of every pair, on squares apart, touching along an edge
// or at a corner, overlapping, lying on each other or one inside another; and with a point
// that is not a number, which leaves no tolerance and no pair apart.
TEST(NetOverlaps, CountMatchesEveryPairTested) {
    auto square = [](float x, float y, float side) {
        nets::NetFace f;
        f.vertexCount = 4;
        f.points = {
            {x, y, 0}, {x + side, y, 1}, {x + side, y + side, 2}, {x, y + side, 3}, {x, y, 0}};
        return f;
    };
    NetState net;
    net.netFaces = {square(0, 0, 10), square(10, 0, 10),    square(20, 10, 10), square(5, 5, 10),
                    square(5, 5, 10), square(100, 100, 10), square(105, 102, 3)};
    net.unfoldedCount = net.netFaceCount = static_cast<int16_t>(net.netFaces.size());
    EXPECT_EQ(nets::countOverlaps(net), 6);
    EXPECT_EQ(nets::countOverlaps(net), overlappingPairs(net));
    net.netFaces[5].points[2][0] = std::nanf("");
    EXPECT_EQ(nets::countOverlaps(net), 21);
    EXPECT_EQ(nets::countOverlaps(net), overlappingPairs(net));
}

// Two faces of a net, each given by its corners, and whether they overlap.
struct PairCase {
    const char* name;
    std::vector<std::array<float, 2>> a, b;
    bool overlap;
};

nets::NetFace faceOf(const std::vector<std::array<float, 2>>& corners) {
    nets::NetFace f;
    f.vertexCount = static_cast<int16_t>(corners.size());
    for (size_t k = 0; k <= corners.size(); ++k) {
        const auto& c = corners[k % corners.size()];
        f.points.push_back({c[0], c[1], float(k % corners.size())});
    }
    return f;
}

std::vector<std::array<float, 2>> squareAt(float x, float y, float side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

std::vector<std::array<float, 2>> reversed(std::vector<std::array<float, 2>> v) {
    std::reverse(v.begin(), v.end());
    return v;
}

class NetOverlapPairTest : public ::testing::TestWithParam<PairCase> {};

// The unfolding's count and the shared area agree on two faces in either order. The net's
// tolerance is a thousandth of its mean edge: a hundredth for squares of side 10.
TEST_P(NetOverlapPairTest, CountAndSharedAreaAgree) {
    const PairCase& c = GetParam();
    NetState net;
    net.netFaces = {faceOf(c.a), faceOf(c.b)};
    net.unfoldedCount = net.netFaceCount = 2;
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        EXPECT_EQ(nets::countOverlaps(net), c.overlap ? 1 : 0);
        EXPECT_EQ(overlappingPairs(net), c.overlap ? 1 : 0);
        std::swap(net.netFaces[0], net.netFaces[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, NetOverlapPairTest,
    ::testing::Values(
        PairCase{"Apart", squareAt(0, 0, 10), squareAt(15, 0, 10), false},
        PairCase{"AlongAnEdge", squareAt(0, 0, 10), squareAt(10, 0, 10), false},
        PairCase{"AlongPartOfAnEdge", squareAt(0, 0, 10), squareAt(10, 5, 10), false},
        PairCase{"AtACorner", squareAt(0, 0, 10), squareAt(10, 10, 10), false},
        // a tenth of the tolerance across the shared edge, as rounding leaves it
        PairCase{"RoundingAcrossAnEdge", squareAt(0, 0, 10), squareAt(9.999f, 0, 10), false},
        PairCase{"DeeperThanRounding", squareAt(0, 0, 10), squareAt(9.5f, 0, 10), true},
        // no corner of either lies inside the other
        PairCase{"Crossing",
                 {{0, 4}, {10, 4}, {10, 6}, {0, 6}},
                 {{4, 0}, {6, 0}, {6, 10}, {4, 10}},
                 true},
        PairCase{"OneInsideTheOther", squareAt(0, 0, 10), squareAt(3, 4, 2), true},
        PairCase{"OnEachOther", squareAt(0, 0, 10), squareAt(0, 0, 10), true},
        PairCase{"CornerPokesIn", squareAt(0, 0, 10), {{5, 9}, {8, 15}, {2, 15}}, true},
        // only the slanted edge of the triangle has the square on its outer side: that of
        // the face further left, and that of the face further right
        PairCase{
            "ApartAcrossTheLeftFacesEdge", {{0, 0}, {6, 0}, {0, 6}}, squareAt(4, 4, 10), false},
        PairCase{"ApartAcrossTheRightFacesEdge",
                 squareAt(0, 0, 10),
                 {{14, 8}, {14, 14}, {8, 14}},
                 false},
        // corners the other way round, as in a net seen from behind
        PairCase{"AlongAnEdgeTurnedOver", reversed(squareAt(0, 0, 10)),
                 reversed(squareAt(10, 0, 10)), false},
        PairCase{"OverlappingTurnedEachWay", squareAt(0, 0, 10), reversed(squareAt(5, 5, 10)),
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnfoldTest, DuplicateFaceIsLeftOutAndReported) {
    cube();
    auto& e = mBFDHQV4::engine();
    for (double angle : {0.0005, 0.002}) {
        SCOPED_TRACE(angle);
        cube();
        mBFDHQV4::FaceRecord twin = e.faceList[0];
        const float c = static_cast<float>(std::cos(angle)),
                    s = static_cast<float>(std::sin(angle));
        const auto n = twin.normal;
        twin.normal = {c * n[0] - s * n[1], s * n[0] + c * n[1], n[2]};
        twin.setLabel("dup");
        e.faceList.insert(e.faceList.begin() + e.faceCount, twin);
        e.faceCount++;
        NetState net;
        NetTexts texts;
        try {
            nets::PolyNet(net, e.faceList, e.faceCount, kW, kH, texts);
        } catch (const HabError&) {
            // the kept copy shares all of face 0's edges; how that ends does not matter here
        }
        if (angle < 0.001) {
            EXPECT_EQ(net.unfoldedCount, 6);
            EXPECT_EQ(*texts.titlePanel, "Duplicate faces found! (dup)");
            EXPECT_TRUE(net.netReady);
        } else {
            EXPECT_EQ(net.unfoldedCount, 7);
            EXPECT_EQ(*texts.details, "7 Faces, 28 Edges, 8 Vertices");
        }
    }
}

TEST_F(UnfoldTest, OppositeFacesAreBothKept) {
    cube();
    Unfolded u = unfold();
    EXPECT_EQ(u.net.unfoldedCount, 6);
    EXPECT_EQ(*u.texts.titlePanel, "Test  (rotate with mouse)");
}

TEST_F(UnfoldTest, NoPresentFaceGivesAnEmptyNet) {
    cube();
    for (auto& f : mBFDHQV4::engine().faceList) f.present = 0;
    Unfolded u = unfold(3);
    EXPECT_TRUE(u.net.netReady);
    EXPECT_EQ(u.net.unfoldedCount, 0);
    EXPECT_EQ(*u.texts.details, "0 Faces, 0 Edges, 0 Vertices");
    EXPECT_EQ(*u.texts.caption, "Starting Face #0   ()");
    EXPECT_NE(u.net.log.find("Scalefactor = 0\r\n"), std::string::npos);
}

TEST_F(UnfoldTest, SingleFaceFailsAndLeavesNoNet) {
    cube();
    auto& list = mBFDHQV4::engine().faceList;
    for (size_t i = 1; i < list.size(); ++i) list[i].present = 0;
    Unfolded u;
    u.net.netReady = true;
    EXPECT_THROW(nets::PolyNet(u.net, faces(), faceCount(), kW, kH, u.texts), HabError);
    EXPECT_FALSE(u.net.netReady);
    int maxId = 0;
    for (const auto& p : faces()[0].polygon) maxId = std::max<int>(maxId, p.vertex);
    EXPECT_EQ(*u.texts.details, "1 Faces, 4 Edges, " + std::to_string(maxId + 1) + " Vertices");
}

// A cube, and a second cube of its own corners shifted beside it: no edge joins the two.
std::vector<mBFDHQV4::FaceRecord> twoCubes() {
    cube();
    auto& e = mBFDHQV4::engine();
    std::vector<mBFDHQV4::FaceRecord> list(e.faceList.begin(), e.faceList.begin() + e.faceCount);
    for (int i = 0; i < 6; ++i) {
        mBFDHQV4::FaceRecord f = e.faceList[i];
        for (auto& p : f.polygon) p.vertex = static_cast<int16_t>(p.vertex + 8), p.x += 5;
        // Turned normals keep the duplicate test away; nothing else reads them.
        const auto n = f.normal;
        f.normal = {0.8f * n[0] - 0.6f * n[1], 0.48f * n[0] + 0.64f * n[1] - 0.6f * n[2],
                    0.36f * n[0] + 0.48f * n[1] + 0.8f * n[2]};
        list.push_back(f);
    }
    list.emplace_back();
    return list;
}

TEST_F(UnfoldTest, SeparateSolidsBecomePiecesSideBySide) {
    const auto list = twoCubes();
    NetState net;
    NetTexts texts;
    nets::PolyNet(net, list, 12, kW, kH, texts);
    ASSERT_EQ(net.unfoldedCount, 12);
    EXPECT_TRUE(net.netReady);
    for (int i = 0; i < 12; ++i)
        for (int j = i + 1; j < 12; ++j)
            EXPECT_FALSE(overlap(net.netFaces[i], net.netFaces[j], 1e-2)) << i << "," << j;
}

// A crystal's faces and the count the unfolding takes with them.
struct FaceSet {
    std::vector<mBFDHQV4::FaceRecord> list;
    int16_t count = 0;
};

FaceSet twoCubeFaces() {
    return {twoCubes(), 12};
}

FaceSet bfdhFaces() {
    bfdhCrystal();
    return {faces(), faceCount()};
}

FaceSet tangentFaces() {
    tangentCrystal(600, 5);
    return {faces(), faceCount()};
}

struct ScaleCase {
    const char* name;
    FaceSet (*crystal)();
};

class LargeNetTest : public ::testing::TestWithParam<ScaleCase> {
  protected:
    platform::testing::Scripted scripted;
};

// The net is laid out in the preview's units: the same crystal 1,024 times as large, in a
// preview 1,024 times as large, gives the small net 1,024 times as large, to the bit, since a
// power of two scales every step of the unfolding exactly. Most faces of the large net lie
// wholly beyond 9,999 units, far past the few hundred of a net in a window; its pieces still
// stand side by side as in the small net, and the overlap test still looks only at the faces
// near each face it attaches, as many as in the small net.
TEST_P(LargeNetTest, IsTheSmallNetScaled) {
    constexpr float kLarge = 1024;
    const FaceSet small = GetParam().crystal();
    FaceSet large = small;
    for (auto& f : large.list)
        for (auto& p : f.polygon) p.x *= kLarge, p.y *= kLarge, p.z *= kLarge;
    NetState a, b;
    NetTexts texts;
    nets::PolyNet(a, small.list, small.count, kW, kH, texts);
    nets::PolyNet(b, large.list, large.count, kW * kLarge, kH * kLarge, texts);
    ASSERT_TRUE(a.netReady && b.netReady);
    ASSERT_EQ(b.unfoldedCount, a.unfoldedCount);
    int far = 0, moved = 0, firstMoved = -1;
    for (int i = 0; i < a.unfoldedCount; ++i) {
        const auto &p = a.netFaces[i].points, &q = b.netFaces[i].points;
        ASSERT_EQ(q.size(), p.size());
        bool beyond = true, same = true;
        for (size_t k = 0; k < p.size(); ++k) {
            beyond = beyond && std::fabs(q[k][0]) > 9999;
            same = same && q[k][0] == p[k][0] * kLarge && q[k][1] == p[k][1] * kLarge &&
                   q[k][2] == p[k][2];
        }
        far += beyond;
        if (!same && moved++ == 0) firstMoved = i;
    }
    EXPECT_EQ(moved, 0) << "first at face " << firstMoved;
    EXPECT_GT(far, a.unfoldedCount / 2);
    EXPECT_EQ(b.placedFlags, a.placedFlags);
    EXPECT_EQ(b.overlapPairs, a.overlapPairs);
    EXPECT_EQ(b.overlapLooks, a.overlapLooks);
}

INSTANTIATE_TEST_SUITE_P(Crystals, LargeNetTest,
                         ::testing::Values(ScaleCase{"TwoCubes", twoCubeFaces},
                                           ScaleCase{"BFDHCrystal", bfdhFaces},
                                           ScaleCase{"Tangent600", tangentFaces}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnfoldTest, RotationTurnsAboutTheOrigin) {
    cube();
    Unfolded u = unfold();
    const auto before = u.net.netFaces[2].points;
    nets::rotateNet(u.net, 0.5f);
    const auto& after = u.net.netFaces[2].points;
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_NEAR(std::hypot(after[k][0], after[k][1]), std::hypot(before[k][0], before[k][1]),
                    1e-3);
        EXPECT_EQ(after[k][2], before[k][2]);
    }
    EXPECT_NEAR(after[0][0], before[0][0] * std::cos(0.5) - before[0][1] * std::sin(0.5), 1e-3);
}

TEST_F(UnfoldTest, NeighboursOfACubeFaceInEdgeOrderAndLogged) {
    cube();
    Unfolded u = unfold();
    u.net.logShown = true;
    u.net.log.clear();
    const auto n = nets::getNeighbors(u.net, 0);
    ASSERT_EQ(n.size(), 4u);
    const auto& f = u.net.netFaces[0];
    for (int k = 1; k <= 4; ++k) {
        const auto& g = u.net.netFaces[n[k - 1]];
        bool shares = false;
        for (int m = 1; m <= 4; ++m)
            shares |= g.points[m - 1][2] == f.points[k][2] && g.points[m][2] == f.points[k - 1][2];
        EXPECT_TRUE(shares) << "edge " << k;
    }
    std::string expected = "0 (" + u.net.netWorkFaces[0].label + ") Neighbors = 4\t";
    for (int16_t j : n) expected += std::to_string(j) + " (" + u.net.netWorkFaces[j].label + ")\t";
    EXPECT_EQ(u.net.log, expected + "\r\n");
}

// Neighbour lists on faces joined in every way the engine's polygons may join them, against
// the plain search of every other face for every edge.
struct NeighbourCase {
    const char* name;
    std::vector<std::vector<int16_t>> faces;  // corner ids of each face in polygon order
};

NetState netOfIds(const std::vector<std::vector<int16_t>>& faces) {
    NetState net;
    for (size_t i = 0; i < faces.size(); ++i) {
        nets::NetFace f;
        f.vertexCount = static_cast<int16_t>(faces[i].size());
        for (size_t k = 0; k <= faces[i].size(); ++k)
            f.points.push_back({float(k), float(i), float(faces[i][k % faces[i].size()])});
        net.netFaces.push_back(f);
        net.netWorkFaces.push_back({});
        net.netWorkFaces.back().label = "f" + std::to_string(i);
    }
    net.netFaceCount = static_cast<int16_t>(faces.size());
    return net;
}

std::vector<int16_t> searchedNeighbours(const NetState& net, int i) {
    std::vector<int16_t> list;
    const auto& fi = net.netFaces[i];
    for (int k = 1; k <= fi.vertexCount; ++k)
        for (int j = 0; j < net.netFaceCount; ++j) {
            if (j == i) continue;
            const auto& fj = net.netFaces[j];
            for (int m = 1; m <= fj.vertexCount; ++m) {
                const float a = fi.points[k - 1][2], b = fi.points[k][2];
                const float c = fj.points[m - 1][2], d = fj.points[m][2];
                if ((a == c && b == d) || (a == d && b == c)) {
                    list.push_back(static_cast<int16_t>(j));
                    break;
                }
            }
        }
    return list;
}

class NeighbourTest : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(NeighbourTest, ListsMatchTheSearchOfEveryFace) {
    NetState net = netOfIds(GetParam().faces);
    net.logShown = true;
    for (int16_t i = 0; i < net.netFaceCount; ++i) {
        SCOPED_TRACE(i);
        const auto expected = searchedNeighbours(net, i);
        net.log.clear();
        if (expected.empty()) {
            EXPECT_THROW(nets::getNeighbors(net, i), HabError);
            EXPECT_EQ(net.log, "");
            continue;
        }
        EXPECT_EQ(nets::getNeighbors(net, i), expected);
        std::string line = std::to_string(i) + " (f" + std::to_string(i) +
                           ") Neighbors = " + std::to_string(expected.size()) + "\t";
        for (int16_t j : expected) line += std::to_string(j) + " (f" + std::to_string(j) + ")\t";
        EXPECT_EQ(net.log, line + "\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Joins, NeighbourTest,
    ::testing::Values(
        // a tetrahedron: every edge between two faces running it opposite ways
        NeighbourCase{"Tetrahedron", {{0, 1, 2}, {1, 0, 3}, {2, 1, 3}, {0, 2, 3}}},
        // an edge along three faces, one of them running it the same way as the first
        NeighbourCase{"EdgeOfThreeFaces", {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}, {2, 1, 3}}},
        // two faces sharing two edges: listed once for each
        NeighbourCase{"TwoEdgesShared", {{0, 1, 2, 3}, {1, 0, 3, 2}}},
        // a polygon running along one edge twice counts once for it
        NeighbourCase{"EdgeRunTwice", {{0, 1, 0, 2}, {1, 0, 5}, {2, 0, 6}}},
        // faces listed in index order along an edge, whatever order they come in
        NeighbourCase{"IndexOrder", {{7, 8, 9}, {9, 8, 4}, {8, 7, 5}, {7, 8, 6}, {8, 9, 3}}},
        // a face that shares no edge: its list fails
        NeighbourCase{"LoneFace", {{0, 1, 2}, {1, 0, 3}, {10, 11, 12}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetGeometry, AnglesAndVectors) {
    EXPECT_EQ(nets::netArcCos(1), 0);
    EXPECT_EQ(nets::netArcCos(1.0000001), 0);
    EXPECT_NEAR(nets::netArcCos(0), M_PI / 2, 1e-12);
    EXPECT_EQ(nets::netArcCos(-1), 3.141592654);
    EXPECT_NEAR(nets::netArcCos(0.5), M_PI / 3, 1e-12);
    float u[2] = {2, 0}, v[2] = {0, 3};
    EXPECT_NEAR(nets::edgeAngle(u, v), M_PI / 2, 1e-6);
    EXPECT_EQ(u[0], 1);
    EXPECT_EQ(v[1], 1);
    float p[2] = {1, 0}, q[2] = {-1, 0};
    EXPECT_FLOAT_EQ(nets::edgeAngle(p, q), 3.141592654f);
    float z[2] = {0, 0}, w[2] = {1, 1};
    EXPECT_NEAR(nets::edgeAngle(z, w), M_PI / 2, 1e-6);
    float l[2] = {1, 1}, r[2] = {1, -1}, l2[2] = {1, 1}, r2[2] = {1, -1};
    EXPECT_EQ(nets::edgeAngle(l, r), nets::edgeAngle(r2, l2));
    const float a[3] = {3, 4, 0}, b[3] = {6, 8, 0}, c[3] = {-6, -8, 0}, o[3] = {0, 0, 0};
    EXPECT_NEAR(nets::netAngle2(a, b), 0, 1e-3);
    EXPECT_FLOAT_EQ(nets::netAngle2(a, c), 3.141592654f);
    EXPECT_EQ(nets::netAngle2(a, o), 0);
    float n3[3] = {3, 4, 7};
    nets::normalize2D(n3);
    EXPECT_FLOAT_EQ(n3[0], 0.6f);
    EXPECT_FLOAT_EQ(n3[1], 0.8f);
    EXPECT_EQ(n3[2], 7);
    EXPECT_EQ(nets::netMin(2, 3), 2);
    EXPECT_EQ(nets::netMin(3, 2), 2);
}

}  // namespace
