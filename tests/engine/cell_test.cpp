/*
 * Checks how setCellParameters turns three edges and three angles into the engine's direct matrix,
 * one cell vector per row, and its inverse, the reciprocal matrix. The tests share the state
 * behind engine(), so the fixture resets it before each one. Bad input fails in two ways: a zero
 * edge returns false and shows a dialog, while angles that cannot form a cell throw and leave both
 * matrices alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/model.h"
#include "platform/errors.h"
#include "platform/testing/scripted.h"
#include "tests/param_names.h"

using namespace mBFDHQV4;

namespace {

class CellTest : public ::testing::Test {
  protected:
    void SetUp() override { resetEngine(); }
    platform::testing::Scripted scripted;
};

double rowLength(const Mat3f& m, int r) {
    return std::sqrt(double(m[r][0]) * m[r][0] + double(m[r][1]) * m[r][1] +
                     double(m[r][2]) * m[r][2]);
}

// Neither row may be zero: 0 / 0 would give NaN, which fails EXPECT_NEAR.
double angleDeg(const Mat3f& m, int r, int s) {
    double dot = 0;
    for (int c = 0; c < 3; ++c) dot += double(m[r][c]) * m[s][c];
    return std::acos(dot / (rowLength(m, r) * rowLength(m, s))) * 180 / M_PI;
}

TEST_F(CellTest, CubicCell) {
    ASSERT_TRUE(setCellParameters({5, 5, 5, 90, 90, 90}));
    const auto& e = engine();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(e.directMatrix[i][j], i == j ? 5 : 0, 1e-6);
            EXPECT_NEAR(e.reciprocalMatrix[i][j], i == j ? 0.2 : 0, 1e-7);
        }
    // The reciprocal matrix takes (1, 1, 0) to (0.2, 0.2, 0), and dividing by the length 0.2828
    // gives 0.7071 twice.
    Vec3f v{1, 1, 0};
    hklToNormal(v);
    EXPECT_NEAR(v[0], 0.70710678, 1e-6);
    EXPECT_NEAR(v[1], 0.70710678, 1e-6);
    EXPECT_NEAR(v[2], 0, 1e-6);
    // A zero vector has no direction and must come back as zero, not as the NaN that dividing by
    // its length would give.
    Vec3f zero{0, 0, 0};
    hklToNormal(zero);
    EXPECT_EQ(zero, (Vec3f{0, 0, 0}));
    // The cell values and text belong to the face table, not to the metric.
    EXPECT_EQ(e.unitCell[0], 0.0f);
    EXPECT_EQ(e.cellText, "");
    EXPECT_TRUE(scripted.dialogs.shown.empty());
}

TEST_F(CellTest, HexagonalCell) {
    ASSERT_TRUE(setCellParameters({3, 3, 5, 90, 90, 120}));
    const auto& m = engine().directMatrix;
    // With c along z and b along y, a takes the slant: 3 sin 120 = 2.598 in x and 3 cos 120 = -1.5
    // in y.
    EXPECT_NEAR(m[0][0], 2.598076, 1e-5);
    EXPECT_NEAR(m[0][1], -1.5, 1e-5);
    EXPECT_NEAR(m[0][2], 0, 1e-5);
    EXPECT_NEAR(m[1][0], 0, 1e-6);
    EXPECT_NEAR(m[1][1], 3, 1e-5);
    EXPECT_NEAR(m[1][2], 0, 1e-5);
    EXPECT_EQ(m[2][0], 0.0f);
    EXPECT_EQ(m[2][1], 0.0f);
    EXPECT_EQ(m[2][2], 5.0f);
}

class TriclinicTest : public CellTest, public ::testing::WithParamInterface<CellArray> {};

TEST_P(TriclinicTest, RowsHaveTheEdgesAndAngles) {
    const CellArray cell = GetParam();
    ASSERT_TRUE(setCellParameters(cell));
    const auto& m = engine().directMatrix;
    EXPECT_NEAR(rowLength(m, 0), cell[0], 1e-4 * cell[0]);
    EXPECT_NEAR(rowLength(m, 1), cell[1], 1e-4 * cell[1]);
    EXPECT_NEAR(rowLength(m, 2), cell[2], 1e-4 * cell[2]);
    EXPECT_NEAR(angleDeg(m, 1, 2), cell[3], 1e-3);
    EXPECT_NEAR(angleDeg(m, 0, 2), cell[4], 1e-3);
    EXPECT_NEAR(angleDeg(m, 0, 1), cell[5], 1e-3);
    // A cell mirrored in x has the same lengths and angles, so only this sign tells the two apart.
    EXPECT_GT(m[0][0], 0.0f);
    // The reciprocal matrix is the inverse, and directions and planes use the right halves.
    const auto& r = engine().reciprocalMatrix;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += double(m[i][k]) * r[k][j];
            EXPECT_NEAR(s, i == j ? 1 : 0, 1e-5);
        }
    // Flag 1 picks the direct matrix and gives its row 0. Flag 0 below picks the reciprocal, whose
    // vectors stand in columns because it is the inverse of a matrix of rows.
    Vec3f a{1, 0, 0};
    vectorToCartesian(a, 1);
    EXPECT_EQ(a, (Vec3f{m[0][0], m[0][1], m[0][2]}));
    Vec3f astar{1, 0, 0};
    vectorToCartesian(astar, 0);
    EXPECT_EQ(astar, (Vec3f{r[0][0], r[1][0], r[2][0]}));
}

INSTANTIATE_TEST_SUITE_P(Cells, TriclinicTest,
                         ::testing::Values(CellArray{5.1f, 6.2f, 7.3f, 80, 95, 105},
                                           CellArray{8.5f, 12.9f, 7.2f, 93.5f, 116.3f, 89.6f},
                                           CellArray{1, 1, 1, 60, 60, 60},
                                           CellArray{10, 4, 3, 90, 120, 90}),
                         [](const auto& i) {
                             const auto& c = i.param;
                             using testnames::number;
                             return testnames::join(number(c[0]), number(c[1]), number(c[2]),
                                                    number(c[3]), number(c[4]), number(c[5]));
                         });

TEST_F(CellTest, SingularCellIsRejectedAndReported) {
    ASSERT_TRUE(setCellParameters({5, 5, 5, 90, 90, 90}));
    const Mat3f previous = engine().reciprocalMatrix;
    // An edge of 0 makes row 0 zero, so there is no inverse. The direct matrix already holds the
    // new cell by then, while the reciprocal still belongs to the previous one.
    EXPECT_FALSE(setCellParameters({0, 5, 5, 90, 90, 90}));
    ASSERT_EQ(scripted.dialogs.shown.size(), 1u);
    EXPECT_EQ(scripted.dialogs.shown[0].prompt, "Invalid unit cell parameters");
    EXPECT_EQ(scripted.dialogs.shown[0].title, "KPO-TW");
    EXPECT_EQ(scripted.dialogs.shown[0].style, platform::vbCritical);
    EXPECT_EQ(engine().reciprocalMatrix, previous);
    EXPECT_EQ(engine().directMatrix[0][0], 0.0f);
    EXPECT_EQ(engine().directMatrix[1][1], 5.0f);
}

TEST_F(CellTest, ImpossibleAnglesRaiseBeforeAnyChange) {
    ASSERT_TRUE(setCellParameters({5, 5, 5, 90, 90, 90}));
    const Mat3f direct = engine().directMatrix, reciprocal = engine().reciprocalMatrix;
    // With alpha and beta at 10, gamma can be at most 20, so 170 cannot close; alpha 0 lays b on c
    // and leaves no volume.
    for (CellArray cell : {CellArray{5, 5, 5, 10, 10, 170}, CellArray{5, 5, 5, 0, 90, 90}}) {
        EXPECT_THROW(setCellParameters(cell), HabError);
        EXPECT_EQ(engine().directMatrix, direct);
        EXPECT_EQ(engine().reciprocalMatrix, reciprocal);
    }
    EXPECT_TRUE(scripted.dialogs.shown.empty());
}

TEST_F(CellTest, Solve3x3LeavesInverseAloneWhenSingular) {
    // Row 1 is twice row 0, so the determinant is 0; the sevens would show a write to inv.
    Mat3f a{{{1, 2, 3}, {2, 4, 6}, {0, 0, 1}}};
    Mat3f inv{{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
    EXPECT_FALSE(solve3x3(a, inv));
    EXPECT_EQ(inv[1][1], 7.0f);
    // The off-diagonal 1 tells the inverse from its transpose: -0.5 must land at [2][0].
    Mat3f b{{{2, 0, 0}, {0, 4, 0}, {1, 0, 1}}};
    ASSERT_TRUE(solve3x3(b, inv));
    EXPECT_FLOAT_EQ(inv[0][0], 0.5f);
    EXPECT_FLOAT_EQ(inv[1][1], 0.25f);
    EXPECT_FLOAT_EQ(inv[2][0], -0.5f);
    EXPECT_FLOAT_EQ(inv[2][2], 1.0f);
}

}  // namespace
