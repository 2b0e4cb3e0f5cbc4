// Forms under the 34 point groups: multiplicities of general and special faces, pole order,
// the cell matrix, hkl reading, the grouping of a face table into forms, the colour key and
// the "forms.ini" file.
#include "editor/point_group_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "editor/face_text.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "tests/param_names.h"

using namespace mQV4EDITOR;

namespace {

// The six numbers are three edge lengths and then three angles in degrees. Rows of the cell matrix
// are the axes, as the CellMatrix test shows.
const CellValues kCubic{1, 1, 1, 90, 90, 90};
const CellValues kHexagonal{1, 1, 1.6f, 90, 90, 120};
const CellValues kMonoclinic{1, 1.2f, 0.8f, 90, 105, 90};
const CellValues kTriclinic{1, 1.1f, 1.2f, 80, 95, 100};

// Group 0 skips the table and so stands for a crystal without symmetry. A refused cell is recorded
// as a failure, but the context is still returned, so the caller's own checks run as well.
PointGroupContext context(int group, const CellValues& cell) {
    PointGroupContext c;
    c.pointGroupNumber = static_cast<int16_t>(group);
    if (group > 0) c.loadPointGroup();
    EXPECT_TRUE(c.setupCellMatrix(cell));
    return c;
}

// Each call builds a fresh context, so poles left by one form cannot leak into the next.
std::vector<std::string> form(int group, const CellValues& cell, Vec3f hkl) {
    auto c = context(group, cell);
    return formFaceTexts(c, hkl);
}

// The symmetry cell for a group number: hexagonal axes for 9..27, a monoclinic angle for
// 3..5, triclinic for 1..2, right angles otherwise.
CellValues cellFor(int g) {
    // The tests run from top to bottom and the first match returns. Group 0 falls in here too and
    // gets the triclinic cell. Groups 14 to 20 lie between the two hexagonal ranges and get a
    // square base with a longer third axis; what is left, 28 and up, is cubic.
    if (g <= 2) return kTriclinic;
    if (g <= 5) return kMonoclinic;
    if (g >= 9 && g <= 13) return kHexagonal;
    if (g >= 21 && g <= 27) return kHexagonal;
    if (g >= 14 && g <= 20) return CellValues{1, 1, 1.5f, 90, 90, 90};
    if (g >= 6 && g <= 8) return CellValues{1, 1.3f, 0.7f, 90, 90, 90};
    return kCubic;
}

// The index is the group number, so the empty string at 0 has to stay to keep the symbols lined up
// with the table rows. The last two, 33 and 34, are the icosahedral groups.
const char* kSymbols[35] = {"",      "1",    "-1",    "2",   "m",    "2/m",  "222", "mm2",  "mmm",
                            "3",     "-3",   "32",    "3m",  "-3m",  "4",    "-4",  "422",  "4/m",
                            "4mm",   "-42m", "4/mmm", "6",   "-6",   "-6m2", "622", "6/m",  "6mm",
                            "6/mmm", "23",   "432",   "m-3", "-43m", "m-3m", "235", "m-3-5"};

}  // namespace

TEST(PointGroupTable, RowsCarrySymbolOrderAndGenerators) {
    const auto& t = pointGroupTable();
    // Fields are separated by #: the symbol between dots, the order 4, the generator count 2, and
    // then one matrix of nine numbers for each generator.
    EXPECT_EQ(t[7], ".mm2.#4#2#-1 0 0 0 1 0 0 0 1#-1 0 0 0 -1 0 0 0 1#");
    for (int g = 1; g <= 34; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(t[g].substr(0, t[g].find('#')), std::string(".") + kSymbols[g] + ".");
        PointGroupContext c;
        c.pointGroupNumber = static_cast<int16_t>(g);
        c.loadPointGroup();
        EXPECT_EQ(c.generators.size(), static_cast<size_t>(c.generatorCount));
        // Each generator is orthogonal: a rotation or rotoinversion.
        for (const auto& m : c.generators)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    // Sums the product of rows i and j, which is 1 on the diagonal and 0 elsewhere
                    // for an orthogonal matrix. The tolerance allows for five-decimal entries: a
                    // row of 0.5, 0.30902 and 0.80902 gives 1.0000067 rather than 1.
                    double s = 0;
                    for (int k = 0; k < 3; ++k) s += double(m[i][k]) * m[j][k];
                    EXPECT_NEAR(s, i == j ? 1 : 0, 2e-5);
                }
    }
    PointGroupContext c;
    c.pointGroupNumber = 33;
    c.loadPointGroup();
    // The stored order is twice the number of faces of a general form in this group, which is 60,
    // so the order must not be used as the expected face count here.
    EXPECT_EQ(c.groupOrder, 120);
    EXPECT_EQ(c.generatorCount, 4);
    EXPECT_FLOAT_EQ(c.generators[0][0][1], 0.30902f);
    EXPECT_FLOAT_EQ(c.generators[0][2][1], -0.5f);
}

// Multiplicity of the general face {3 2 1} (or its hexagonal/monoclinic counterpart) and of
// special faces in every group: the order of the group for the general face (60 for 235,
// whose stored order is 120).
struct Multiplicity {
    // The rows below fill these fields by position, so their order matters. Multiplicity{18, 8, 1,
    // 4, 4, 4} says that 4mm gives 8 faces for {3 2 1}, one for {0 0 1}, because its axis and
    // mirrors all contain c, and 4 for each of the other three.
    int group;
    int general, f001, f100, f110, f111;
};
class FormMultiplicity : public ::testing::TestWithParam<Multiplicity> {};

TEST_P(FormMultiplicity, GeneralAndSpecialForms) {
    const auto m = GetParam();
    const CellValues cell = cellFor(m.group);
    SCOPED_TRACE(kSymbols[m.group]);
    // A special face lies on a symmetry element, so several operations map it to the same place
    // and it counts once. The sizes therefore test the merging of equal poles as well as the
    // generators.
    EXPECT_EQ(form(m.group, cell, {3, 2, 1}).size(), size_t(m.general));
    EXPECT_EQ(form(m.group, cell, {0, 0, 1}).size(), size_t(m.f001));
    EXPECT_EQ(form(m.group, cell, {1, 0, 0}).size(), size_t(m.f100));
    EXPECT_EQ(form(m.group, cell, {1, 1, 0}).size(), size_t(m.f110));
    EXPECT_EQ(form(m.group, cell, {1, 1, 1}).size(), size_t(m.f111));
    // No two faces of a crystallographic form coincide, and the face itself comes first.
    if (m.group < 33) {
        // Besides the general face this takes one face parallel to c and one parallel to b, where
        // images coincide in many groups and a missed merge would show as a repeated text.
        for (Vec3f hkl : {Vec3f{3, 2, 1}, Vec3f{1, 1, 0}, Vec3f{1, 0, 1}}) {
            const auto f = form(m.group, cell, hkl);
            // A set drops repeated texts, so the two sizes agree just when the faces are all
            // different.
            EXPECT_EQ(std::set<std::string>(f.begin(), f.end()).size(), f.size());
            EXPECT_EQ(f.front(),
                      indexText(hkl[0]) + " " + indexText(hkl[1]) + " " + indexText(hkl[2]));
        }
    }
}

// Expected counts worked out from each group's symmetry with the axes of the table: the
// monoclinic 2-fold along b, the 3-, 4- and 6-folds along c.
INSTANTIATE_TEST_SUITE_P(
    AllGroups, FormMultiplicity,
    ::testing::Values(Multiplicity{0, 1, 1, 1, 1, 1}, Multiplicity{1, 1, 1, 1, 1, 1},
                      Multiplicity{2, 2, 2, 2, 2, 2}, Multiplicity{3, 2, 2, 2, 2, 2},
                      Multiplicity{4, 2, 1, 1, 2, 2}, Multiplicity{5, 4, 2, 2, 4, 4},
                      Multiplicity{6, 4, 2, 2, 4, 4}, Multiplicity{7, 4, 1, 2, 4, 4},
                      Multiplicity{8, 8, 2, 2, 4, 8}, Multiplicity{9, 3, 1, 3, 3, 3},
                      Multiplicity{10, 6, 2, 6, 6, 6}, Multiplicity{11, 6, 2, 6, 3, 6},
                      Multiplicity{12, 6, 1, 3, 6, 6}, Multiplicity{13, 12, 2, 6, 6, 12},
                      Multiplicity{14, 4, 1, 4, 4, 4}, Multiplicity{15, 4, 2, 4, 4, 4},
                      Multiplicity{16, 8, 2, 4, 4, 8}, Multiplicity{17, 8, 2, 4, 4, 8},
                      Multiplicity{18, 8, 1, 4, 4, 4}, Multiplicity{19, 8, 2, 4, 4, 4},
                      Multiplicity{20, 16, 2, 4, 4, 8}, Multiplicity{21, 6, 1, 6, 6, 6},
                      Multiplicity{22, 6, 2, 3, 3, 6}, Multiplicity{23, 12, 2, 3, 6, 12},
                      Multiplicity{24, 12, 2, 6, 6, 12}, Multiplicity{25, 12, 2, 6, 6, 12},
                      Multiplicity{26, 12, 1, 6, 6, 6}, Multiplicity{27, 24, 2, 6, 6, 12},
                      Multiplicity{28, 12, 6, 6, 12, 4}, Multiplicity{29, 24, 6, 6, 12, 8},
                      Multiplicity{30, 24, 6, 6, 12, 8}, Multiplicity{31, 24, 6, 6, 12, 4},
                      Multiplicity{32, 48, 6, 6, 12, 8}, Multiplicity{33, 60, 30, 30, 60, 20},
                      Multiplicity{34, 120, 30, 30, 60, 20}),
    [](const auto& i) {
        // Googletest accepts letters, digits and underscores in these names, while symbols such as
        // 2/m or -42m hold other characters, so the symbol goes through testnames::spell. Group 0
        // has an empty symbol and is named by its number alone.
        const std::string symbol = kSymbols[i.param.group];
        const std::string group = "Group" + std::to_string(i.param.group);
        return symbol.empty() ? group : testnames::join(group, testnames::spell(symbol));
    });

struct Ordered {
    int group;
    CellValues cell;
    Vec3f hkl;
    std::vector<std::string> faces;
};
class FormOrder : public ::testing::TestWithParam<Ordered> {};

// The whole list is compared, so count, text and order must all match. The order follows the
// poles: the hexagonal prism of group 27 runs once round the c axis in steps of 60 degrees, from 1
// 0 0 over 1 -1 0 and 0 -1 0 to 0 1 0.
TEST_P(FormOrder, FacesComeInPoleOrder) {
    const auto& o = GetParam();
    EXPECT_EQ(form(o.group, o.cell, o.hkl), o.faces);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Known, FormOrder,
    ::testing::Values(
        Ordered{32, kCubic, {1, 0, 0}, {"1 0 0", "0 1 0", "0 -1 0", "-1 0 0", "0 0 -1", "0 0 1"}},
        Ordered{32, kCubic, {1, 1, 1}, {"1 1 1", "1 1 -1", "1 -1 1", "-1 -1 1", "-1 1 1", "1 -1 -1", "-1 -1 -1", "-1 1 -1"}},
        Ordered{27, kHexagonal, {1, 0, 0}, {"1 0 0", "1 -1 0", "0 -1 0", "-1 0 0", "-1 1 0", "0 1 0"}},
        Ordered{27, kHexagonal, {1, 0, 1},
                {"1 0 1", "1 -1 1", "0 -1 1", "-1 0 1", "-1 1 1", "0 1 1", "1 0 -1", "1 -1 -1", "0 -1 -1", "-1 0 -1",
                 "-1 1 -1", "0 1 -1"}},
        Ordered{28, kCubic, {1, 1, 1}, {"1 1 1", "-1 -1 1", "1 -1 -1", "-1 1 -1"}},
        Ordered{4, kMonoclinic, {1, 0, 0}, {"1 0 0"}}, Ordered{4, kMonoclinic, {0, 1, 0}, {"0 1 0", "0 -1 0"}},
        Ordered{0, kCubic, {3, 2, 1}, {"3 2 1"}},
        // A half goes to the even integer.
        Ordered{32, kCubic, {1.5f, 0, 0}, {"2 0 0", "0 2 0", "0 -2 0", "-2 0 0", "0 0 -2", "0 0 2"}},
        Ordered{32, kCubic, {2.5f, 0, 0}, {"2 0 0", "0 2 0", "0 -2 0", "-2 0 0", "0 0 -2", "0 0 2"}}),
    [](const auto& i) {
        const auto& o = i.param;
        using testnames::number;
        // Names are built from group and indices, not from the cell. A second row with the same
        // group and indices would repeat a name, which googletest refuses.
        return testnames::join("Group" + std::to_string(o.group), number(o.hkl[0]), number(o.hkl[1]),
                               number(o.hkl[2]));
    });
// clang-format on

TEST(FormOf, IcosahedralFormsKeepIrrationalIndices) {
    auto c = context(33, kCubic);
    const auto f = formFaceTexts(c, {1, 0, 0});
    ASSERT_EQ(f.size(), 30u);
    // The indices are not rounded to integers as they are in the crystallographic groups; the text
    // keeps up to five significant digits here.
    EXPECT_EQ(f[1], "0.5 0.30902 0.80902");
    int whole = 0;
    // Adds one for each face text without a decimal point. Of the 30 faces, 6 are the positive and
    // negative axes, and the other 24 are made of 0.5, 0.30902 and 0.80902 in some order and sign.
    for (const auto& s : f) whole += s.find('.') == std::string::npos;
    EXPECT_EQ(whole, 6);
    // m-3-5 with a general face fills the pole list exactly.
    auto d = context(34, kCubic);
    // The general face has one image for each of the 120 operations of m-3-5. The pole list is
    // read after formOf and is one longer than the form.
    EXPECT_EQ(d.formOf({3, 2, 1}).size(), 120u);
    EXPECT_EQ(d.poles.size(), 121u);
}

TEST(FormOf, HexagonalIndicesUseTheFirstThree) {
    // Four-index input reads h k l from the first three pieces; the prism {1 0 -1 0}
    // is (1 0 0) in three indices.
    auto four = readHKL("1 0 -1 0");
    // An assertion rather than an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(four);
    EXPECT_EQ(*four, (Vec3f{1, 0, -1}));
    EXPECT_EQ(form(27, kHexagonal, {1, 0, 0}).size(), 6u);
    EXPECT_EQ(form(27, kHexagonal, {1, 1, 0}).size(), 6u);
    // Taken as three indices, (1 0 -1) also cuts the c axis, so it gives a form of 12 faces and
    // not the six-faced prism of {1 0 0}.
    EXPECT_EQ(form(27, kHexagonal, {1, 0, -1}).size(), 12u);
    // Five characters without a blank are one piece, which fits neither the three-character rule
    // nor the three pieces needed otherwise.
    EXPECT_FALSE(readHKL("10-10"));
}

TEST(CellMatrix, InverseGivesReciprocalAxesAndBadCellsAreRefused) {
    PointGroupContext c;
    ASSERT_TRUE(c.setupCellMatrix(kTriclinic));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            // Multiplies the matrix by its inverse. The triclinic cell has no right angle, so an
            // error in any of the angle terms would show in the product.
            for (int k = 0; k < 3; ++k) s += double(c.cellMatrix[i][k]) * c.inverseCellMatrix[k][j];
            EXPECT_NEAR(s, i == j, 1e-5);
        }
    PointGroupContext hex;
    hex.setupCellMatrix(kHexagonal);
    // The second row is the b axis: with 120 degrees between a and b it is (cos 120, sin 120),
    // that is -0.5 and 0.866.
    EXPECT_NEAR(hex.cellMatrix[1][0], -0.5, 1e-6);
    EXPECT_NEAR(hex.cellMatrix[1][1], std::sqrt(3.0) / 2, 1e-6);
    PointGroupContext bad;
    // An angle of 0 lays b on top of a, and the cell has no volume.
    EXPECT_FALSE(bad.setupCellMatrix({1, 1, 1, 90, 90, 0}));
    // No three edges can meet at these angles, since 170 is more than 10 + 90; the squared volume
    // would come out negative.
    EXPECT_FALSE(bad.setupCellMatrix({1, 1, 1, 10, 170, 90}));
    // A context without cell: every face becomes the zero pole, the form is 0 0 0.
    bad.pointGroupNumber = 32;
    bad.loadPointGroup();
    EXPECT_EQ(formFaceTexts(bad, {1, 0, 0}), std::vector<std::string>{"0 0 0"});
}

TEST(Invert3x3, SingularLeavesTargetAlone) {
    Mat3f b{};
    // A marker value that shows whether the refused inversion wrote to its target.
    b[0][0] = 7;
    // The second row is twice the first, so the determinant is 0.
    EXPECT_FALSE(invert3x3(Mat3f{{{1, 2, 3}, {2, 4, 6}, {0, 0, 1}}}, b));
    EXPECT_EQ(b[0][0], 7.f);
    ASSERT_TRUE(invert3x3(Mat3f{{{2, 0, 0}, {0, 4, 0}, {1, 0, 1}}}, b));
    EXPECT_FLOAT_EQ(b[0][0], 0.5f);
    EXPECT_FLOAT_EQ(b[1][1], 0.25f);
    // An off-diagonal entry tells the inverse from its transpose: the third row times the first
    // column must give 1 * 0.5 + 1 * (-0.5) = 0.
    EXPECT_FLOAT_EQ(b[2][0], -0.5f);
}

// readHKL has three outcomes: a vector, an empty optional when the text does not give three
// indices, and an exception when a piece is not a usable number. After trimming, exactly three
// characters are read as one index each, so "-11" gives 0 1 1 and "1 1" gives nothing. Longer text
// is split at runs of blanks, a fourth piece is ignored, and "2mm" counts as 2.
TEST(ReadHKL, ThreeCharacterRuleAndPieces) {
    struct Case {
        const char* text;
        std::optional<Vec3f> hkl;
    };
    for (const Case& c :
         {Case{"100", Vec3f{1, 0, 0}}, Case{" 111 ", Vec3f{1, 1, 1}}, Case{"-11", Vec3f{0, 1, 1}},
          Case{"1 1", std::nullopt}, Case{"", std::nullopt}, Case{"1  -2   3 9", Vec3f{1, -2, 3}},
          Case{"1.5 0 2mm", Vec3f{1.5f, 0, 2}}, Case{"1000", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readHKL(c.text), c.hkl);
    }
    // A piece that is no usable index says why.
    for (const char* bad : {"1.5 x 2", "NaN", "1e39 0 0", "40000 0 0", "1 1 1e999"})
        EXPECT_THROW(readHKL(bad), HabError) << bad;
    EXPECT_EQ(commaToPoint("1,5 2,0"), "1.5 2.0");
}

TEST(FormListText, TabsAndCrLf) {
    auto c = context(4, kMonoclinic);
    EXPECT_EQ(formListText(c, {0, 1, 0}), "0\t1\t0\r\n0\t-1\t0\r\n");
    // The separator is set outside any context and stays in force until it is changed. Index texts
    // must keep the point even so.
    conv::setDecimalSeparator(',');
    auto i = context(33, kCubic);
    EXPECT_EQ(formFaceTexts(i, {1, 0, 0})[1], "0.5 0.30902 0.80902");
    // Puts the point back for the tests that follow. The check above is an expectation, so a
    // failure there still reaches this line.
    conv::setDecimalSeparator('.');
}

TEST(BuildFormList, GroupsTableFacesByForm) {
    auto c = context(32, kCubic);
    std::vector<TableFace> rows = {
        {"1", "0", "0", "1", 255},      {"0", "1", "0", "1", 255},  {"0", "-1", "0", "1", 255},
        {"-1", "0", "0", "1", 255},     {"0", "0", "-1", "1", 255}, {"0", "0", "1", "1", 255},
        {"1", "1", "1", " 1.2", 65280}, {"1.0", "0", "0", "2", 1},  {"", "", "", "", 0},
        {"2", "2", "2", "2", 0}};
    // Each row holds three index texts, a distance and a colour. The empty ninth row ends the
    // table, so the {2 2 2} row after it is not counted.
    const FormList l = buildFormList(c, rows);
    ASSERT_EQ(l.faces.size(), 8u);  // the empty row ends the count
    // Keys stand in the order in which their first face appears in the table, and are written with
    // that face's own text, as 1.0 0 0 shows.
    EXPECT_EQ(l.keys, (std::vector<std::string>{"1 0 0", "1 1 1", "1.0 0 0"}));
    EXPECT_EQ(l.faces[3].key, "1 0 0");
    // The blank in front of the distance 1.2 is trimmed.
    EXPECT_EQ(l.faceOf("1 1 1")->distance, "1.2");
    EXPECT_EQ(l.faceOf("1 1 1")->colour, "65280");
    EXPECT_EQ(formsPresentText(2, "m-3m"), "2 forms present  (Class \"m-3m\")");
    // The symbol is the second piece of the list entry, between the number and the system name.
    EXPECT_EQ(pointGroupSymbolOf(" 32    m-3m    Cubic"), "m-3m");
    // A counted row without three indices stops the listing with an error.
    EXPECT_THROW(buildFormList(c, {{"1", "", "0", "1.5", 0}}), HabError);
}

// Faces the table holds as the add-face dialog wrote them (six decimals at most) belong to
// the form whose list writes them with seven significant digits: an icosahedral form is one.
TEST(BuildFormList, GroupsByNumbersNotByDigits) {
    auto c = context(33, kCubic);
    std::vector<TableFace> rows;
    for (const Vec3f& f : c.formOf({1, 0, 0}))
        rows.push_back({formatValue(f[0]), formatValue(f[1]), formatValue(f[2]), "1", 0});
    ASSERT_EQ(rows.size(), 30u);
    const FormList l = buildFormList(c, rows);
    // Both writings of a face must meet in one key. Grouping by text would split the form wherever
    // the two differ in their last digits.
    EXPECT_EQ(l.keys, std::vector<std::string>{"1 0 0"});
    for (const auto& f : l.faces) EXPECT_EQ(f.key, "1 0 0") << f.indices;
    // Row numbers count from 1 while the list counts from 0.
    EXPECT_EQ(l.faces[29].row, 30);
}

TEST(ColourKey, ReduceAndCorners) {
    EXPECT_EQ(reduceHKL(2, 2, 2), "1 1 1");
    EXPECT_EQ(reduceHKL(0, 0, 2), "0 0 1");
    EXPECT_EQ(reduceHKL(2, 0, -2), "1 0 -1");
    // Stays as it is although both indices are even: the texts that get reduced here are those
    // whose nonzero indices share one magnitude.
    EXPECT_EQ(reduceHKL(2, 4, 0), "2 4 0");
    EXPECT_EQ(reduceHKL(3, 2, 1), "3 2 1");
    EXPECT_EQ(readCorner("110"), (std::array<int16_t, 3>{1, 1, 0}));
    EXPECT_FALSE(readCorner("1 1"));
    EXPECT_FALSE(readCorner("1 1 1 1"));
    EXPECT_EQ(defaultKeyCorners(32)->at(1), "110");
    EXPECT_EQ(defaultKeyCorners(20)->at(0), "001");
    EXPECT_EQ(defaultKeyCorners(7)->at(2), "010");
    // Group 5 has no default corners, and the empty result says so.
    EXPECT_FALSE(defaultKeyCorners(5));
}

namespace {
// Red sits in the lowest byte, so pure green is 255 * 256 = 65280.
int32_t rgb(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}

// The corners are set first and then checked. A result of 0 from checkCorners means that the
// corners lie in one plane and cannot span a colour triangle.
ColourKey key(const PointGroupContext& c, std::array<std::array<int16_t, 3>, 3> corners) {
    ColourKey k;
    setKeyCorners(k, corners);
    EXPECT_NE(checkCorners(c, k), 0.f);
    return k;
}
}  // namespace

TEST(ColourKey, CubicTriangleColours) {
    auto c = context(32, kCubic);
    const ColourKey k = key(c, {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}}});
    // The fourth entry is the sum of the three corners, 1+1+1, 0+1+1 and 0+0+1, which is a
    // direction inside the triangle.
    EXPECT_EQ(k.keyCorners[3], (Vec3f{3, 2, 1}));
    // The whole form is passed in, not one face. The triangle is the part of the sphere that m-3m
    // repeats 48 times, so a form of this group has a face in it.
    auto colourOf = [&](Vec3f hkl) {
        return keyColour(c, k, formFaceTexts(c, hkl), false, kCubic);
    };
    EXPECT_EQ(colourOf({1, 0, 0}), rgb(255, 0, 0));
    EXPECT_EQ(colourOf({1, 1, 0}), rgb(0, 255, 0));
    EXPECT_EQ(colourOf({1, 1, 1}), rgb(0, 0, 255));
    // (2 1 0) is (1 0 0) plus (1 1 0): equal parts of the first two corners and none of the third.
    // The largest part is scaled to 255, which gives red and green in full.
    EXPECT_EQ(colourOf({2, 1, 0}), rgb(255, 255, 0));
    // Equal cell lengths: the axes ratios change nothing.
    EXPECT_EQ(keyColour(c, k, formFaceTexts(c, {2, 1, 0}), true, kCubic), rgb(255, 255, 0));
    // A face outside the triangle.
    auto none = context(0, kCubic);
    // Without symmetry the list is a single face. (0 0 -1) equals (1 1 0) minus (1 1 1), and the
    // negative part puts it outside the triangle, where the colour is 1, 1, 1.
    EXPECT_EQ(keyColour(none, k, {"0 0 -1"}, false, kCubic), rgb(1, 1, 1));
}

TEST(ColourKey, TetragonalAxesRatiosAndFlatCorners) {
    const CellValues cell{1, 1, 3, 90, 90, 90};
    auto c = context(20, cell);
    const ColourKey k = key(c, {{{0, 0, 1}, {1, 0, 0}, {1, 1, 0}}});
    EXPECT_EQ(k.keyCorners[3], (Vec3f{2, 1, 1}));
    const auto f = formFaceTexts(c, {1, 1, 1});
    EXPECT_EQ(keyColour(c, k, f, false, cell), rgb(255, 0, 255));
    // (1 1 1) is one part of (0 0 1) and one part of (1 1 0). With the axes ratios the part of (0
    // 0 1) is divided by c/a = 3, so red drops from 255 to 85.
    EXPECT_EQ(keyColour(c, k, f, true, cell), rgb(85, 0, 255));
    ColourKey flat = k;
    setKeyCorners(flat, {{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}});
    EXPECT_EQ(checkCorners(c, flat), 0.f);
    // The third corner is the sum of the other two, so the check fails. The inverse copied from k
    // must survive that, leaving the last good key usable.
    EXPECT_EQ(flat.keyInverse, k.keyInverse);
}

// A valid row has exactly four pieces: three indices that are not all zero and a distance above
// zero. Extra blanks and a number such as .5 are accepted.
TEST(FormRows, Validity) {
    struct Case {
        const char* text;
        bool valid;
    };
    for (const Case& c : {Case{"1 0 0 1.5", true}, Case{"1 1 1 0", false}, Case{"0 0 0 2", false},
                          Case{"1 1 1", false}, Case{"1 1 1 1 1", false}, Case{"1 1 1 -2", false},
                          Case{"-1  2 0  .5", true}, Case{"1 0 0 1", true}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isValidFormRow(c.text), c.valid);
    }
}

class FormsIniFile : public ::testing::Test {
  protected:
    std::string path;
    void SetUp() override {
        // The process number in the name keeps test programs that run at the same time from using
        // one file.
        path = (std::filesystem::temp_directory_path() /
                ("forms_ini_test_" + std::to_string(::getpid()) + ".ini"))
                   .string();
        // A file left by an earlier run would break the test that expects it to be missing.
        std::remove(path.c_str());
    }
    void TearDown() override { std::remove(path.c_str()); }
    std::string contents() {
        // Binary mode keeps the carriage returns, which the line format tests look for.
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

TEST_F(FormsIniFile, RoundTripAndLineFormat) {
    FormsIni ini;
    ini.colours = defaultFormRowColours();
    ini.colours[3] = -5;
    ini.rows[0] = "  1 0 0 1.5 ";
    ini.rows[13] = "1 1 1 2";
    ASSERT_TRUE(writeFormsIni(path, true, ini));
    const std::string text = contents();
    // The first three lines take 5 + 7 + 9 = 21 characters: the flag and the first two default
    // colours. Each number has a blank on both sides.
    EXPECT_EQ(text.substr(0, 21), " 1 \r\n 255 \r\n 33023 \r\n");
    // A negative number has its minus sign in place of the leading blank.
    EXPECT_NE(text.find("\r\n-5 \r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n1 0 0 1.5\r\n"), std::string::npos);
    size_t lines = 0;
    // Counts line ends, stepping over both characters of each. The 29 lines are one flag, 14
    // colours and 14 rows, so empty rows are written as well.
    for (size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
    EXPECT_EQ(lines, 29u);

    FormsIni back;
    ASSERT_TRUE(readFormsIni(path, back));
    EXPECT_EQ(back.panelFlag, 1);
    EXPECT_EQ(back.colours, ini.colours);
    EXPECT_EQ(back.rows[0], "1 0 0 1.5");
    EXPECT_EQ(back.rows[13], "1 1 1 2");
    EXPECT_EQ(back.rows[1], "");
}

TEST_F(FormsIniFile, ShortFileStopsAndShortRowsAreSkipped) {
    FormsIni back;
    // A missing file gives false, whereas a file that merely ends early gives true.
    EXPECT_FALSE(readFormsIni(path, back));  // missing
    {
        std::ofstream f(path, std::ios::binary);
        f << " 0 \r\n 1 \r\n 2 \r\n";
    }
    back.colours = defaultFormRowColours();
    ASSERT_TRUE(readFormsIni(path, back));
    EXPECT_EQ(back.colours[0], 1);
    EXPECT_EQ(back.colours[1], 2);
    // Values past the end of the file keep what the caller had put there, so the defaults have to
    // be set before reading.
    EXPECT_EQ(back.colours[2], defaultFormRowColours()[2]);
    {
        std::ofstream f(path, std::ios::binary);
        f << " 0 \r\n";
        for (int i = 0; i < 14; ++i) f << " 7 \r\n";
        f << "1 1 1 \r\n1 0 0 1.5\r\n";
    }
    FormsIni rows;
    ASSERT_TRUE(readFormsIni(path, rows));
    EXPECT_EQ(rows.rows[0], "");  // six characters: not loaded
    // A skipped row still uses up its place: the second row line goes into rows[1] and does not
    // move up.
    EXPECT_EQ(rows.rows[1], "1 0 0 1.5");
    // A folder that does not exist is reported by the return value, not by an exception.
    EXPECT_FALSE(writeFormsIni("/nonexistent-folder/forms.ini", false, rows));
}
