// Nets of the biggest crystals the face table holds: thousands of faces typed as a user types
// them and built by the engine, and a prism of more rows around one face than a neighbour
// list once took. Each unfolds whole, every face congruent to its crystal face, and the net
// goes through its file and back.
#include <cmath>
#include <string>
#include <vector>

#include "../param_names.h"
#include "net_fixture.h"
#include "nets/net_file.h"
#include "platform/errors.h"

using namespace nettest;

namespace {

// A distance between two corners may be off by twice what the unfolding lets a corner stray
// from its place (a ten-thousandth of the face), and a little rounding more.
constexpr double kCongruent = 3e-4;

void expectWholeAndCongruent(const nets::NetState& net,
                             const std::vector<const mBFDHQV4::FaceRecord*>& present) {
    ASSERT_TRUE(net.netReady);
    ASSERT_EQ(net.unfoldedCount, static_cast<int>(present.size()));
    int placed = 0;
    for (int i = 0; i < net.unfoldedCount; ++i) placed += net.placedFlags[i] == 1;
    EXPECT_EQ(placed, net.unfoldedCount);
    const Stray st = netStray(net, present);
    EXPECT_LT(st.worst, kCongruent)
        << "face " << st.face << " (" << (st.face >= 0 ? present[st.face]->label : "") << ")";
    EXPECT_EQ(st.mirrored, 0);
}

// The net through its file and back: every face with its points, and the counts the window
// shows after reading it.
void expectFileRoundTrip(const nets::NetState& net, int edges) {
    const nets::NetFileContent back =
        nets::parseNetFile(nets::netFileBytes(net.netFaces, net.unfoldedCount, net.netTitle));
    ASSERT_EQ(back.faces.size(), static_cast<size_t>(net.unfoldedCount));
    EXPECT_EQ(back.edges, edges);
    EXPECT_EQ(back.title, net.netTitle);
    for (int i = 0; i < net.unfoldedCount; ++i)
        ASSERT_EQ(back.faces[i].points, net.netFaces[i].points) << "face " << i;
}

struct BigCase {
    const char* name;
    int faces;
    unsigned seed;
};

class BigNetTest : public ::testing::TestWithParam<BigCase> {
  protected:
    platform::testing::Scripted scripted;
};

TEST_P(BigNetTest, UnfoldsWholeWithEveryFaceCongruent) {
    tangentCrystal(GetParam().faces, GetParam().seed);
    const auto present = presentRecords(faces(), faceCount());
    ASSERT_EQ(static_cast<int>(present.size()), GetParam().faces);
    nets::NetState net;
    nets::NetTexts texts;
    net.netTitle = "Tangent";
    try {
        nets::PolyNet(net, faces(), faceCount(), 600, 400, texts);
    } catch (const HabError& e) {
        FAIL() << e.description;
    }
    expectWholeAndCongruent(net, present);
    int edges = 0, largestId = 0;
    for (const auto* f : present) {
        edges += f->cornerCount;
        for (const auto& p : f->polygon) largestId = std::max<int>(largestId, p.vertex);
    }
    EXPECT_EQ(*texts.details, std::to_string(present.size()) + " Faces, " + std::to_string(edges) +
                                  " Edges, " + std::to_string(largestId + 1) + " Vertices");
    expectFileRoundTrip(net, edges);
}

// From 2,400 faces on, edges a few millionths of a face long turn up, beside which the faces
// were laid out of shape; from about 5,500 faces the edges outnumber 16 bits; 6,553 faces
// are all the table holds.
INSTANTIATE_TEST_SUITE_P(Crystals, BigNetTest,
                         ::testing::Values(BigCase{"Faces2400", 2400, 3},
                                           BigCase{"Faces3000", 3000, 1},
                                           BigCase{"Faces3200", 3200, 3},
                                           BigCase{"Faces5600", 5600, 1},
                                           BigCase{"Faces6553", 6553, 2}),
                         [](const auto& info) { return testnames::spell(info.param.name); });

// A prism of n rows capped at both ends, as the engine lays out its faces: polygons
// counter-clockwise seen from outside, every corner under one id in every face it is in.
std::vector<mBFDHQV4::FaceRecord> prism(int n) {
    const double pi = std::acos(-1.0);
    std::vector<mBFDHQV4::FaceRecord> list;
    auto corner = [&](int id) {
        const double a = 2 * pi * (id % n) / n;
        return mBFDHQV4::PolygonVertex{std::cos(a), std::sin(a), id < n ? -0.5 : 0.5,
                                       static_cast<int16_t>(id)};
    };
    for (int k = 0; k < n; ++k) {
        mBFDHQV4::FaceRecord f;
        const double a = 2 * pi * (k + 0.5) / n;
        f.normal = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0};
        f.polygon = {corner(k), corner((k + 1) % n), corner(n + (k + 1) % n), corner(n + k)};
        list.push_back(f);
    }
    mBFDHQV4::FaceRecord top, bottom;
    top.normal = {0, 0, 1};
    bottom.normal = {0, 0, -1};
    for (int k = 0; k < n; ++k) {
        top.polygon.push_back(corner(n + k));
        bottom.polygon.push_back(corner(n - 1 - k));
    }
    list.push_back(top);
    list.push_back(bottom);
    for (size_t i = 0; i < list.size(); ++i) {
        list[i].present = 1;
        list[i].cornerCount = static_cast<int16_t>(list[i].polygon.size());
        list[i].setLabel("f" + std::to_string(i));
    }
    list.emplace_back();
    return list;
}

// Each cap shares an edge with every one of the 1,500 rows.
TEST(BigNet, FaceWithThousandsOfNeighboursUnfolds) {
    platform::testing::Scripted scripted;
    const int n = 1500;
    const auto list = prism(n);
    nets::NetState net;
    nets::NetTexts texts;
    try {
        nets::PolyNet(net, list, static_cast<int16_t>(n + 2), 600, 400, texts);
    } catch (const HabError& e) {
        FAIL() << e.description;
    }
    const auto present = presentRecords(list, n + 1);
    expectWholeAndCongruent(net, present);
    EXPECT_EQ(nets::getNeighbors(net, static_cast<int16_t>(n)).size(), static_cast<size_t>(n));
}

}  // namespace
