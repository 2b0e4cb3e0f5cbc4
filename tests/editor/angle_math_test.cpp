// The angle calculator's arithmetic against values worked out from the metric tensor of each
// cell (G for directions, its inverse for plane normals), not from the cell matrices.
#include "editor/angle_math.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/errors.h"

using namespace mQV4EDITOR::angles;

namespace {

// Picks the function under test and the meaning of the two texts. For DirectionPlane the first is
// the direction and the second the plane; the order matters in a cell that is not cubic.
enum Kind { Planes, Directions, DirectionPlane };

// One pair of vectors in one cell, with the angle as a number and as the text the window shows, so
// calculation and formatting are checked apart.
struct AngleCase {
    const char* name;
    std::array<double, 6> cell;
    Kind kind;
    const char* first;
    const char* second;
    double degrees;
    const char* shown;
};

constexpr std::array<double, 6> kCubic{5, 5, 5, 90, 90, 90};
constexpr std::array<double, 6> kHexagonal{3, 3, 5, 90, 90, 120};
// No angle is 90 and no two edges are equal, so a swapped axis or a transposed matrix changes the
// result here, where the cubic cell would hide it.
constexpr std::array<double, 6> kTriclinic{4, 5, 6, 80, 95, 105};

// The hexagonal rows show why directions and planes need different matrices: the a and b edges are
// 120 degrees apart, but the normals of (100) and (010) only 60. There [210], not [100], runs
// along the normal of (100), hence 0 and 30 degrees. The zero vector's 90 degrees is the
// arithmetic's own answer; the window refuses such input earlier.
const AngleCase kCases[] = {
    {"cubic_100_110", kCubic, Planes, "1 0 0", "1 1 0", 45.0, "45.0 deg"},
    {"cubic_d111_d100", kCubic, Directions, "1 1 1", "1 0 0", 54.735610, "54.7356 deg"},
    {"cubic_d001_p001", kCubic, DirectionPlane, "0 0 1", "0 0 1", 0.0, "0.0 deg"},
    {"cubic_d123_p111", kCubic, DirectionPlane, "1 2 3", "1 1 1", 22.207654, "22.2077 deg"},
    {"cubic_antiparallel", kCubic, Planes, "1 0 0", "-1 0 0", 180.0, "180.0 deg"},
    {"cubic_zero_vector", kCubic, Directions, "0 0 0", "1 1 0", 90.0, "90.0 deg"},
    {"hex_d100_d010", kHexagonal, Directions, "1 0 0", "0 1 0", 120.0, "120.0 deg"},
    {"hex_p100_p010", kHexagonal, Planes, "1 0 0", "0 1 0", 60.0, "60.0 deg"},
    {"hex_d100_p100", kHexagonal, DirectionPlane, "1 0 0", "1 0 0", 30.0, "30.0 deg"},
    {"hex_d210_p100", kHexagonal, DirectionPlane, "2 1 0", "1 0 0", 0.0, "0.0 deg"},
    {"hex_p101_p011", kHexagonal, Planes, "1 0 1", "0 1 1", 52.677616, "52.6776 deg"},
    {"tric_d100_d010", kTriclinic, Directions, "1 0 0", "0 1 0", 105.0, "105.0 deg"},
    {"tric_d010_d001", kTriclinic, Directions, "0 1 0", "0 0 1", 80.0, "80.0 deg"},
    {"tric_d111_d1m10", kTriclinic, Directions, "1 1 1", "1 -1 0", 105.453476, "105.4535 deg"},
    {"tric_p100_p010", kTriclinic, Planes, "1 0 0", "0 1 0", 75.617801, "75.6178 deg"},
    {"tric_p111_p1m10", kTriclinic, Planes, "1 1 1", "1 -1 0", 74.634084, "74.6341 deg"},
    {"tric_p101_p011", kTriclinic, Planes, "1 0 1", "0 1 1", 60.500772, "60.5008 deg"},
    {"tric_d100_p100", kTriclinic, DirectionPlane, "1 0 0", "1 0 0", 15.209212, "15.2092 deg"},
    {"tric_d123_p111", kTriclinic, DirectionPlane, "1 2 3", "1 1 1", 46.089419, "46.0894 deg"},
};

class AngleTable : public ::testing::TestWithParam<AngleCase> {};

TEST_P(AngleTable, AngleAndShownText) {
    const AngleCase& c = GetParam();
    const AngleCell cell = cellFromDegrees(c.cell);
    ASSERT_TRUE(cell.valid);
    const auto p = readVectorField(c.first);
    const auto q = readVectorField(c.second);
    // Both reads must have succeeded before the optionals are dereferenced below, so this is an
    // ASSERT, which ends the test on failure.
    ASSERT_TRUE(p && q);
    double deg = 0;
    switch (c.kind) {
        case Planes:
            deg = angleHKLHKL(cell, *p, *q);
            break;
        case Directions:
            deg = angleUVWUVW(cell, *p, *q);
            break;
        case DirectionPlane:
            deg = angleUVWHKL(cell, *p, *q);
            break;
    }
    // The expected angles are written to at most six decimals, so the tolerance is a little wider
    // than their last digit.
    EXPECT_NEAR(deg, c.degrees, 2e-5);
    EXPECT_EQ(angleText(deg), c.shown);
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cells, AngleTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The rows of the cell matrix are the edges a, b and c in Cartesian axes, so the length of each
// row must give back the cell length it was built from.
TEST(AngleCell, EdgeRowsHaveTheCellLengthsAndTheInverseIsOne) {
    const AngleCell cell = cellFromDegrees({4, 5, 6, 80, 95, 105});
    const double lengths[] = {4, 5, 6};
    for (int r = 0; r < 3; ++r) {
        const auto& row = cell.cellMatrix[r];
        EXPECT_NEAR(std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]), lengths[r],
                    1e-12);
    }
    // c along z, b in the y-z plane
    EXPECT_EQ(cell.cellMatrix[1][0], 0.0);
    // Compared exactly: these entries must be zero itself, not a small rounding remainder.
    EXPECT_EQ(cell.cellMatrix[2][0], 0.0);
    EXPECT_EQ(cell.cellMatrix[2][1], 0.0);
    // Row i of the matrix times column j of the inverse must give the unit matrix.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += cell.cellMatrix[i][k] * cell.inverseCellMatrix[k][j];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12);
        }
}

TEST(AngleCell, SingularMatrixKeepsTheCopyAndImpossibleAnglesAreFlagged) {
    // The second row is twice the first, so the determinant is 0 and no inverse exists.
    Mat3d flat{{{1, 0, 0}, {2, 0, 0}, {0, 0, 1}}};
    Mat3d inv = flat;
    EXPECT_FALSE(invertMatrix(flat, inv));
    EXPECT_EQ(inv, flat);
    // alpha 0 divides by sin alpha; 10/10/100 degrees leave a negative root
    EXPECT_FALSE(cellFromDegrees({5, 5, 5, 0, 90, 90}).valid);
    // Gamma 100 is larger than alpha + beta = 20, so three edges with these angles cannot exist in
    // space.
    EXPECT_FALSE(cellFromDegrees({5, 5, 5, 10, 10, 100}).valid);
}

TEST(AngleField, ReadingRules) {
    using V = std::optional<Vec3d>;
    EXPECT_EQ(readVectorField("1 1 0"), V(Vec3d{1, 1, 0}));
    EXPECT_EQ(readVectorField("110"), V(Vec3d{1, 1, 0}));
    EXPECT_EQ(readVectorField("  1   1    0  "), V(Vec3d{1, 1, 0}));
    // Numbers after the third are ignored, and in the next line so are letters that follow a
    // number.
    EXPECT_EQ(readVectorField("1 2 3 4"), V(Vec3d{1, 2, 3}));
    EXPECT_EQ(readVectorField("-1 0.5 2x"), V(Vec3d{-1, 0.5, 2}));
    // letters are no number, and a number too large for the program is refused
    EXPECT_THROW(readVectorField("a b c"), HabError);
    // 1e999 overflows even a double; 1e39 is a good double but too large for a 32-bit float. Both
    // are refused.
    EXPECT_THROW(readVectorField("1e999 0 0"), HabError);
    EXPECT_THROW(readVectorField("1e39 0 0"), HabError);
    // a decimal comma ends the number
    EXPECT_EQ(readVectorField("1,5 0 0"), V(Vec3d{1, 0, 0}));
    // three characters with no blank are three digits, a sign among them too
    EXPECT_EQ(readVectorField("-11"), V(Vec3d{0, 1, 1}));
    // Three characters, but one is a blank, so the three-digit rule does not apply and splitting
    // gives only two numbers.
    EXPECT_EQ(readVectorField("1 1"), std::nullopt);
    EXPECT_EQ(readVectorField("1111"), std::nullopt);
    EXPECT_EQ(readVectorField("11"), std::nullopt);
    EXPECT_EQ(readVectorField(""), std::nullopt);
    // Only blanks separate numbers; with tabs this is one piece of five characters.
    EXPECT_EQ(readVectorField("1\t1\t0"), std::nullopt);
}

}  // namespace
