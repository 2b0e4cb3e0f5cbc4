// BFDH face generation: enumeration limits and passes, selection of orders, ranking by d,
// growth laws, colours, the options dialog hook and the runs that find nothing.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "apply_fixture.h"
#include "platform/conv.h"
#include "platform/errors.h"

using namespace applytest;
using mBFDHQV4::CellArray;
using mBFDHQV4::engine;

namespace {

// Runs the BFDH generation on cells whose faces, spacings and counts can be worked out by hand.
// Most tests go through run(), which sets the limit, law and k and starts a quiet run; others call
// the enumeration, the sort or the palette directly. A run goes from the index limits to a list of
// candidates, ranks them by spacing d, turns d into a face distance D and builds the solid. Cells
// are written in degrees, but the spacing and enumeration functions take radians, so calls to
// those convert first.
CellArray radians(CellArray c) {
    // Entries 0 to 2 are edge lengths and must stay as they are; only 3 to 5 are angles.
    for (int i = 3; i < 6; ++i) c[i] = static_cast<float>(c[i] * mBFDHQV4::kDegToRad);
    return c;
}

std::vector<std::string> labels() {
    std::vector<std::string> v;
    // The loop runs to faceCount and not to the size of faceList, which can hold a spare entry
    // past the last face.
    for (int i = 0; i < engine().faceCount; ++i) v.push_back(engine().faceList[i].label);
    return v;
}

// Sum of |h| + |k| + |l|: 1 for {100}, 2 for {110}, 3 for {111}.
int formOf(int i) {
    auto& e = engine();
    // The absolute values put opposite faces into one form: (1 -1 0) and (-1 1 0) both give 2.
    return static_cast<int>(std::fabs(e.planeH[i]) + std::fabs(e.planeK[i]) +
                            std::fabs(e.planeL[i]));
}

class BFDHTest : public EngineTest {
  protected:
    // Sets just these three options, so a test that wants random colours or the XRD factor sets
    // them itself and they last over several runs. The cell is passed by value, which leaves the
    // caller's angles alone, and the final 1 makes the run quiet.
    void run(CellArray cell, int16_t maxIndex = 0, int16_t law = 0, float k = 0) {
        auto& o = engine().bfdhOptions;
        o.maxIndex = maxIndex;
        o.law = law;
        o.k = k;
        mBFDHQV4::runBFDH(cell, nullptr, 1);
    }
};

TEST_F(BFDHTest, CubicCellGivesThreeFormsInOrder) {
    engine().bfdhOptions.randomColors = 1;
    run({10, 10, 10, 90, 90, 90});
    auto& e = engine();
    // Indices from -1 to 1 give 27 triples, and leaving out (0 0 0) makes 26: six {100}, twelve
    // {110} and eight {111}.
    ASSERT_EQ(e.candidateCount, 26);
    ASSERT_EQ(e.faceCount, 26);
    ASSERT_EQ(e.planeCount, 26);
    // Each form maps to its D and its palette entry. D is 10 / d, so {110} with d = 10 / sqrt 2
    // gets sqrt 2. The entries match 255 / D cut to a whole number: 255, 180.3 and 147.2.
    const std::map<int, std::pair<float, int>> expected{
        {1, {1.0f, 255}}, {2, {std::sqrt(2.0f), 180}}, {3, {std::sqrt(3.0f), 147}}};
    std::set<std::string> seen;
    for (int i = 0; i < 26; ++i) {
        const int form = formOf(i);
        // Larger spacing comes first, so the forms appear in blocks: 0 to 5, 6 to 17 and 18 to 25.
        EXPECT_EQ(form, i < 6 ? 1 : i < 18 ? 2 : 3) << i;
        const auto& [D, p] = expected.at(form);
        EXPECT_NEAR(e.planeWorkDistance[i], D, 1e-5) << i;
        EXPECT_EQ(e.planeDistance[i], e.planeWorkDistance[i]);
        const auto& pal = e.randomPalette[p];
        // A colour packs red into the lowest byte, then green, then blue.
        EXPECT_EQ(e.faceList[i].colour, pal.red | (pal.green << 8) | (pal.blue << 16)) << i;
        const auto& n = e.faceList[i].normal;
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5);
        // The normal is kept both in the face list and in the plane arrays, and the two copies
        // must be equal.
        EXPECT_EQ(e.planeNormalX[i], n[0]);
        seen.insert(e.faceList[i].label);
    }
    // A set drops repeats, so 26 entries prove that no face was generated twice.
    EXPECT_EQ(seen.size(), 26u);
    // The {110} and {111} planes only touch the cube's edges and corners.
    EXPECT_EQ(e.vertexCount, 8);
    EXPECT_EQ(e.solidValid, 1);
    EXPECT_TRUE(e.solidVertices.empty());
    EXPECT_TRUE(e.vertexFaces.empty());
    int present = 0;
    for (int i = 0; i < 26; ++i) present += e.faceList[i].present != 0;
    // Planes that merely touch an edge or a corner have no area on the solid, so only the six cube
    // faces count as present.
    EXPECT_EQ(present, 6);
    // One entry more than faceCount, which is why loops over the list must not use its size.
    EXPECT_EQ(e.faceList.size(), 27u);
    EXPECT_EQ(s.desktop.busyOn, 1);
    EXPECT_FALSE(s.desktop.busy);
}

TEST_F(BFDHTest, PlainColourWithoutRandomColours) {
    run({10, 10, 10, 90, 90, 90});
    for (int i = 0; i < engine().faceCount; ++i) EXPECT_EQ(engine().faceList[i].colour, 0xFFFF00);
}

TEST_F(BFDHTest, PositiveMultiplesOnAnAxisSurviveNegativeOnesDoNot) {
    // The long axis gives (0 0 l) large spacings, so several orders of the same direction get
    // through the enumeration and the selection has something to decide.
    run({4, 4, 20, 90, 90, 90});
    const auto v = labels();
    auto has = [&](const std::string& l) {
        return std::find_if(v.begin(), v.end(), [&](const std::string& x) {
                   // Labels are padded with blanks and have to be trimmed before they can equal
                   // the short text.
                   return conv::trimEndView(x) == l;
               }) != v.end();
    };
    for (const char* l : {"006", "005", "004", "003", "002", "001", "00-1"})
        EXPECT_TRUE(has(l)) << l;
    for (const char* l : {"00-2", "00-3", "00-6"}) EXPECT_FALSE(has(l)) << l;
    EXPECT_EQ(engine().solidValid, 1);
}

TEST_F(BFDHTest, TriclinicCellIsRankedByDecreasingSpacing) {
    const CellArray cell{5, 6, 7, 80, 85, 95};
    run(cell, 6);
    auto& e = engine();
    ASSERT_GT(e.faceCount, 6);
    EXPECT_EQ(e.solidValid, 1);
    const CellArray rad = radians(cell);
    // Starts above any possible spacing so that the first face passes the comparison.
    float previous = 1e9f;
    for (int i = 0; i < e.faceCount; ++i) {
        const float d =
            mBFDHQV4::dSpacing(static_cast<int16_t>(e.planeH[i]), static_cast<int16_t>(e.planeK[i]),
                               static_cast<int16_t>(e.planeL[i]), rad);
        EXPECT_LE(d, previous) << i;
        EXPECT_GE(d, 0.5f);
        // D is the longest edge, 7, divided by d, so a face with d = 3.5 would lie at distance 2.
        EXPECT_NEAR(e.planeWorkDistance[i], 7.0f / d, 1e-4);
        previous = d;
    }
    // Opposite planes of the same d both appear.
    EXPECT_EQ(e.faceCount % 2, 0);
}

// One growth law with its k, the D it gives for a spacing of 10, and whether a solid results.
struct LawCase {
    const char* name;
    int16_t law;
    float k;
    float D100;  // D of a {100} face of the cubic cell of edge 10
    int16_t valid;
};

class LawTest : public BFDHTest, public ::testing::WithParamInterface<LawCase> {};

TEST_P(LawTest, DistanceFollowsTheLaw) {
    const LawCase& c = GetParam();
    run({10, 10, 10, 90, 90, 90}, 0, c.law, c.k);
    // Plane 0 is a {100} face because the largest spacing is ranked first.
    EXPECT_NEAR(engine().planeWorkDistance[0], c.D100, 1e-5);
    EXPECT_EQ(engine().solidValid, c.valid);
}

// With d = 10 and k = 0.1 the exponent is -1. Law 1 gives exp(-1), about 0.368, and law 2
// multiplies that by d, about 3.68. Law 0 takes no notice of its k of 0.5.
INSTANTIATE_TEST_SUITE_P(
    Laws, LawTest,
    ::testing::Values(LawCase{"Inverse", 0, 0.5f, 1.0f, 1}, LawCase{"ExpKZero", 1, 0, 1.0f, 1},
                      LawCase{"Exp", 1, 0.1f, static_cast<float>(std::exp(-1.0)), 1},
                      LawCase{"DExp", 2, 0.1f, static_cast<float>(10 * std::exp(-1.0)), 1},
                      // An unknown law leaves every D at 0: no solid.
                      LawCase{"Unknown", 3, 0.1f, 0.0f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BFDHTest, ExpLawWithKZeroMakesEveryDistanceOne) {
    run({5, 6, 7, 80, 85, 95}, 0, 1, 0);
    // exp(0) is exactly 1 whatever the spacing, so equality is tested without a tolerance.
    for (int i = 0; i < engine().faceCount; ++i) EXPECT_EQ(engine().planeWorkDistance[i], 1.0f);
}

// A cell in degrees, the index limit asked for, where 0 means automatic, and the number of
// candidates expected.
struct LimitCase {
    const char* name;
    CellArray cell;
    int16_t maxIndex;
    int16_t candidates;
};

class LimitTest : public BFDHTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LimitTest, CandidateCount) {
    const LimitCase& c = GetParam();
    // Calls the enumeration without a run, so the count is taken before any selection or ranking.
    EXPECT_EQ(mBFDHQV4::enumerateHKL(mBFDHQV4::kWavelength, radians(c.cell), c.maxIndex),
              c.candidates);
    EXPECT_EQ(engine().hklCandidates.d.size(), static_cast<std::size_t>(c.candidates));
    // The candidate arrays run in parallel and share an index, so they must have the same length.
    EXPECT_EQ(engine().hklCandidates.xrdFactor.size(), static_cast<std::size_t>(c.candidates));
}

// For an edge of 4 the automatic limit is 2 x 4 / 1.54056 = 5.2, cut to 5. A limit of 1 allows at
// most 26 candidates. The last case ends with 14, fewer than the 20 aimed for, because no further
// pass follows.
INSTANTIATE_TEST_SUITE_P(
    Limits, LimitTest,
    ::testing::Values(
        // Automatic limits 5, 5, 6: the long axis is capped at 6 although (0 0 9) is wide enough.
        LimitCase{"TetragonalAuto", {4, 4, 20, 90, 90, 90}, 0, 116},
        LimitCase{"TetragonalSix", {4, 4, 20, 90, 90, 90}, 6, 116},
        LimitCase{"TetragonalThree", {4, 4, 20, 90, 90, 90}, 3, 62},
        LimitCase{"TetragonalOne", {4, 4, 20, 90, 90, 90}, 1, 26},
        // Automatic limits 1, 1, 2 (2 x 1.7 / 1.54056 = 2.2): (0 0 3) is left out.
        LimitCase{"ShortEdgesAuto", {1, 1, 1.7f, 90, 90, 90}, 0, 44},
        LimitCase{"ShortEdgesThree", {1, 1, 1.7f, 90, 90, 90}, 3, 46},
        LimitCase{"NegativeIndex", {10, 10, 10, 90, 90, 90}, -1, 0},
        // Fewer than 20 above min/2: the threshold goes down 0.1 per pass.
        LimitCase{"ThirdPass", {3, 3, 3, 55, 55, 55}, 1, 20},
        LimitCase{"FourthPassIsFinal", {4, 4, 4, 30, 30, 30}, 1, 14}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BFDHTest, SortPutsLargestSpacingFirst) {
    auto& c = engine().hklCandidates;
    c.d = {1, 5, 3, 5, 2, 4, 4, 0.5f};
    std::vector<int32_t> list{0, 1, 2, 3, 4, 5, 6, 7};
    // Both bounds are inclusive. The list of indices is reordered while the spacings stay in
    // place, so the other candidate arrays still line up with them.
    mBFDHQV4::sortByD(list, 0, 7);
    std::vector<float> sorted;
    // Reading the spacings through the list shows the order reached. The values include two equal
    // pairs, which must not upset the sort.
    for (int32_t i : list) sorted.push_back(c.d[i]);
    EXPECT_EQ(sorted, (std::vector<float>{5, 5, 4, 4, 3, 2, 1, 0.5f}));
    std::vector<int32_t> one{0};
    // A range of one element has to come back unchanged.
    mBFDHQV4::sortByD(one, 0, 0);
    EXPECT_EQ(one, std::vector<int32_t>{0});
}

TEST_F(BFDHTest, PaletteStaysInRangeAndDiffersFromRunToRun) {
    mBFDHQV4::makeRandomPalette();
    // A copy, because the next call overwrites the engine's palette.
    const auto first = engine().randomPalette;
    for (const auto& p : first)
        for (int v : {p.red, p.green, p.blue}) {
            EXPECT_GE(v, 55);
            EXPECT_LE(v, 255);
        }
    mBFDHQV4::makeRandomPalette();
    // Red and green of the first entry stand for the whole palette here: the generator has moved
    // on, so the second palette starts from other numbers.
    EXPECT_NE(first[0].red | first[0].green << 8,
              engine().randomPalette[0].red | engine().randomPalette[0].green << 8);
    // Resetting the generator starts its sequence again, so the third palette repeats the first.
    mRandom::resetRnd();
    mBFDHQV4::makeRandomPalette();
    EXPECT_EQ(first[100].blue, engine().randomPalette[100].blue);
}

TEST_F(BFDHTest, XRDFactorLeavesTheCrystalAsItIs) {
    run({5, 6, 7, 80, 85, 95});
    const auto plain = engine().planeWorkDistance;
    // run() does not touch this option, so it holds for the next run.
    engine().bfdhOptions.applyXRD = 1;
    run({5, 6, 7, 80, 85, 95});
    // Each factor is 1, so the distances must match exactly and not just closely.
    EXPECT_EQ(engine().planeWorkDistance, plain);
    for (float f : engine().hklCandidates.xrdFactor) EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(engine().solidValid, 1);
}

TEST_F(BFDHTest, NoSurvivingCandidateEndsQuietlyWithoutSolid) {
    run({10, 10, 10, 90, 90, 90});
    ASSERT_EQ(engine().solidValid, 1);
    // A negative limit enumerates nothing; a cell of tiny edges has no d of 0.5 or more.
    for (auto [cell, maxIndex] : {std::pair{CellArray{10, 10, 10, 90, 90, 90}, int16_t(-1)},
                                  std::pair{CellArray{0.4f, 0.4f, 0.4f, 90, 90, 90}, int16_t(0)}}) {
        EXPECT_NO_THROW(run(cell, maxIndex));
        EXPECT_EQ(engine().solidValid, 0);
        EXPECT_EQ(engine().faceCount, 26);  // the previous crystal stays
        EXPECT_FALSE(s.desktop.busy);
    }
}

TEST_F(BFDHTest, DegenerateCellRaises) {
    // An angle of 0 lays two edges on one line, so the cell has no volume. Unlike an empty result
    // this raises, and the busy state must still be switched off on the way out.
    CellArray cell{10, 10, 10, 0, 90, 90};
    EXPECT_THROW(mBFDHQV4::runBFDH(cell, nullptr, 1), HabError);
    EXPECT_EQ(engine().solidValid, 0);
    EXPECT_FALSE(s.desktop.busy);
}

TEST_F(BFDHTest, DialogCancelKeepsEverythingButValidity) {
    run({10, 10, 10, 90, 90, 90});
    int shown = 0;
    mBFDHQV4::setBFDHDialog([&](mBFDHQV4::BFDHOptions& o, void*) {
        ++shown;
        // The hook changes the options before it reports a cancel, and the check below shows that
        // the change is not taken over.
        o.maxIndex = 1;
        return false;
    });
    CellArray cell{4, 4, 20, 90, 90, 90};
    mBFDHQV4::runBFDH(cell, nullptr, 0);
    EXPECT_EQ(shown, 1);
    // The solid loses its validity even on a cancel, while its faces stay in the lists.
    EXPECT_EQ(engine().solidValid, 0);
    EXPECT_EQ(engine().faceCount, 26);
    EXPECT_EQ(engine().bfdhOptions.maxIndex, 0);
    EXPECT_EQ(cell[3], 90.0f);  // not even the angles were touched

    // Without a dialog installed an interactive run is a cancel too.
    mBFDHQV4::setBFDHDialog(nullptr);
    mBFDHQV4::runBFDH(cell, nullptr, 0);
    EXPECT_EQ(engine().solidValid, 0);
}

TEST_F(BFDHTest, DialogOKTakesOverTheOptionsAndQuietSkipsIt) {
    // The hook leaves this field alone, so taking over its choices must not wipe it.
    engine().bfdhOptions.statusText = "kept";
    void* seenOwner = nullptr;
    int shown = 0;
    mBFDHQV4::setBFDHDialog([&](mBFDHQV4::BFDHOptions& o, void* owner) {
        ++shown;
        seenOwner = owner;
        o.maxIndex = 3;
        o.randomColors = 1;
        o.showHKLD = 1;
        return true;
    });
    // Only the address matters: the hook must receive the same owner pointer that runBFDH was
    // given.
    int owner = 0;
    CellArray cell{4, 4, 20, 90, 90, 90};
    mBFDHQV4::runBFDH(cell, &owner, 0);
    EXPECT_EQ(seenOwner, &owner);
    EXPECT_EQ(engine().bfdhOptions.maxIndex, 3);
    EXPECT_EQ(engine().bfdhOptions.randomColors, 1);
    EXPECT_EQ(engine().bfdhOptions.showHKLD, 1);
    EXPECT_EQ(engine().bfdhOptions.statusText, "kept");
    // The limit of 3 set in the hook governs this very run: 62 is the count that LimitTest expects
    // for the same cell and limit.
    EXPECT_EQ(engine().candidateCount, 62);
    EXPECT_EQ(engine().solidValid, 1);
    CellArray again{4, 4, 20, 90, 90, 90};
    mBFDHQV4::runBFDH(again, nullptr, 1);
    // The quiet run must not call the hook even though it is still installed, so the counter stays
    // at 1.
    EXPECT_EQ(shown, 1);
}

}  // namespace
