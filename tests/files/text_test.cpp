// The text crystal file: the writer's exact layout, and what the reader accepts and refuses.
#include <gtest/gtest.h>

#include "files/text_file.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "test_support.h"

using namespace mQV4IMPORT;

namespace {

TEST(TextFile, WriterLayoutIsExact) {
    FileRecord r = filestest::cubeRecord("Halite cube");
    r.cell = {5.64f, 5.64f, 5.64f, 90, 90, 90};
    // The counts, the polygon list and the rows are cut down together: two faces need two polygons
    // for their colours and eight row values, four for each face.
    r.nPolygons = r.nRows = 2;
    r.polygons.resize(2);
    r.polygons[0].colour = 0x0000FF;  // red
    // Red is in the lowest byte, so 0x804020 is written as 32 64 128 and 0x0000FF as 255 0 0.
    r.polygons[1].colour = 0x804020;
    r.rows = {1, 0, 0, 1.5f, -1, 0, 0, 0.25f};
    // A number that is not negative has a blank where the minus would stand, and each number is
    // followed by a blank. This gives two blanks between positive values but one before a minus.
    // The distance 0.25 goes through conv::str, so the expected text follows that function's own
    // form of a fraction.
    std::string expected =
        "Halite cube\r\n"
        " 5.64  5.64  5.64  90  90  90  32 \r\n"
        " 2 \r\n"
        " 1  0  0  1.5  255  0  0 \r\n"
        "-1  0  0  " +
        conv::str(0.25f) + "  32  64  128 \r\n";
    EXPECT_EQ(formatTextCrystal(r), expected);
    // A point-group list without a selection is written as no symmetry.
    r.pointGroup = -1;
    // The line end at the front of the pattern ties the match to the start of the cell line.
    EXPECT_NE(formatTextCrystal(r).find("\r\n 5.64  5.64  5.64  90  90  90  0 \r\n"),
              std::string::npos);
}

TEST(TextFile, WrittenFileReadsBack) {
    filestest::TempFolder dir;
    FileRecord r = filestest::cubeRecord("Fluorite");
    writeQVRFile(dir + "f.qvr", r);
    writeQVRFile(dir + "f.qvr", r);  // over an existing file
    TextCrystal c = readTextCrystalFile(dir + "f.qvr");
    EXPECT_EQ(c.title, "Fluorite");
    // The reader hands numbers on as text, without the blanks the writer put around them.
    EXPECT_EQ(c.cell[0], "5");
    EXPECT_EQ(c.pointGroup, 32);  // m-3m, as the record had it
    // ASSERT stops the test here, since the checks below index into the list.
    ASSERT_EQ(c.faces.size(), 6u);
    EXPECT_EQ(c.faces[1].h, "-1");
    EXPECT_EQ(c.faces[1].d, "1");
    EXPECT_EQ(c.faces[1].colour, r.polygons[1].colour);
}

// One text the reader must take, with the values expected from it.
struct Accepted {
    const char* name;
    const char* text;
    int16_t pointGroup;
    size_t faces;
    // Real colours are never negative, which leaves -1 free to mean that the face has no colour of
    // its own.
    int32_t colour0;  // -1: none
};

class TextAccepts : public ::testing::TestWithParam<Accepted> {};

TEST_P(TextAccepts, Reads) {
    const Accepted& a = GetParam();
    TextCrystal c = parseTextCrystal(a.text);
    EXPECT_EQ(c.pointGroup, a.pointGroup);
    ASSERT_EQ(c.faces.size(), a.faces);
    if (a.faces > 0) {
        // Presence is checked before the value, so the optional is read only in rows that expect a
        // colour.
        EXPECT_EQ(c.faces[0].colour.has_value(), a.colour0 >= 0);
        if (a.colour0 >= 0) {
            EXPECT_EQ(*c.faces[0].colour, a.colour0);
        }
    }
}

// A point group that is missing, not a number or outside 1 to 32 reads as 0 and does not fail the
// file. A face has a colour only when all three parts follow the distance, so six items give none.
// Parts are clamped to 0 to 255: 300 -4 16 becomes 255, 0, 16, which is 0x1000FF. A negative face
// count reads as no faces, and lines after the counted faces are ignored.
INSTANTIATE_TEST_SUITE_P(
    Text, TextAccepts,
    ::testing::Values(
        Accepted{"pg32", "T\r\n5 5 5 90 90 90 32\r\n1\r\n1 0 0 1\r\n", 32, 1, -1},
        Accepted{"eighthIgnored", "T\r\n5 5 5 90 90 90 32 7\r\n0\r\n", 32, 0, -1},
        Accepted{"pgZero", "T\r\n5 5 5 90 90 90 0\r\n0\r\n", 0, 0, -1},
        Accepted{"pg35", "T\r\n5 5 5 90 90 90 35\r\n0\r\n", 0, 0, -1},
        Accepted{"pgLetters", "T\r\n5 5 5 90 90 90 abc\r\n0\r\n", 0, 0, -1},
        Accepted{"pgHuge", "T\r\n5 5 5 90 90 90 1e9\r\n0\r\n", 0, 0, -1},
        Accepted{"red", "T\r\n5 5 5 90 90 90\r\n1\r\n1 0 0 1 255 0 0\r\n", 0, 1, 0x0000FF},
        Accepted{"sixItemsNoColour", "T\r\n5 5 5 90 90 90\r\n1\r\n1 0 0 1 255 0\r\n", 0, 1, -1},
        Accepted{"clamped", "T\r\n5 5 5 90 90 90\r\n1\r\n1 0 0 1 300 -4 16\r\n", 0, 1, 0x1000FF},
        Accepted{"lfOnly", "T\n5 5 5 90 90 90\n2\n1 0 0 1\n0 1 0 1\n", 0, 2, -1},
        Accepted{"blankRuns", "  T  \r\n   5   5 5  90 90 90  \r\n  1 \r\n  1   0 0   1  \r\n", 0,
                 1, -1},
        Accepted{"noFinalLineEnd", "T\r\n5 5 5 90 90 90\r\n1\r\n1 0 0 1", 0, 1, -1},
        Accepted{"linesAfterIgnored", "T\r\n5 5 5 90 90 90\r\n1\r\n1 0 0 1\r\nrubbish\r\n", 0, 1,
                 -1},
        Accepted{"negativeCount", "T\r\n5 5 5 90 90 90\r\n-3\r\n", 0, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the blanks around items are dropped. A decimal comma is neither converted nor refused at
// this stage.
TEST(TextFile, KeepsItemsAsTheyStand) {
    TextCrystal c =
        parseTextCrystal("  Quartz \r\n4,913 4.913 5,405 90 90 120 20\r\n1\r\n1 0 -1 1,25\r\n");
    EXPECT_EQ(c.title, "Quartz");
    EXPECT_EQ(c.cell[0], "4,913");  // the editor turns the comma into a point later
    EXPECT_EQ(c.faces[0].l, "-1");
    EXPECT_EQ(c.faces[0].d, "1,25");
}

// The byte FC cannot occur in UTF-8, so the title is read as Windows-1252 and returned as UTF-8:
// FC becomes C3 BC, 96 the en dash and 80 the euro sign.
TEST(TextFile, WindowsTitleFallsBackToCp1252) {
    TextCrystal c = parseTextCrystal("Gr\xFCn \x96 \x80\r\n5 5 5 90 90 90\r\n0\r\n");
    EXPECT_EQ(c.title, "Gr\xC3\xBCn \xE2\x80\x93 \xE2\x82\xAC");
}

struct Refused {
    const char* name;
    const char* text;
};
class TextRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(TextRefuses, WithFormatError) {
    EXPECT_THROW(parseTextCrystal(GetParam().text), HabError);
}

// These rows mark where tolerance ends. A colour part of 300 is clamped, but 99999 is refused. A
// face count or index of 40000 is past the signed 16-bit limit of 32767. The distance 3e38 still
// fits a float, so its refusal comes from a tighter limit. In impossibleCell each angle alone lies
// between 0 and 180, but 179 exceeds 1 + 90, so the three cannot close a cell.
INSTANTIATE_TEST_SUITE_P(
    Text, TextRefuses,
    ::testing::Values(Refused{"empty", ""}, Refused{"titleOnly", "T"},
                      Refused{"fiveCellNumbers", "T\r\n5 5 5 90 90\r\n0\r\n"},
                      Refused{"noFaceCount", "T\r\n5 5 5 90 90 90\r\n"},
                      Refused{"fewerFacesThanCounted", "T\r\n5 5 5 90 90 90\r\n2\r\n1 0 0 1\r\n"},
                      Refused{"faceWithoutDistance", "T\r\n5 5 5 90 90 90\r\n1\r\n1 0 0\r\n"},
                      Refused{"hugeFaceCount", "T\r\n5 5 5 90 90 90\r\n40000\r\n"},
                      Refused{"hugeColour", "T\r\n5 5 5 90 90 90\r\n1\r\n1 0 0 1 99999 0 0\r\n"},
                      Refused{"distanceZero", "T\r\n5 5 5 90 90 90\r\n1\r\n1 0 0 0\r\n"},
                      Refused{"distancePastTheTable", "T\r\n5 5 5 90 90 90\r\n1\r\n1 0 0 3e38\r\n"},
                      Refused{"indexPast16Bits", "T\r\n5 5 5 90 90 90\r\n1\r\n1 0 40000 1\r\n"},
                      Refused{"impossibleCell", "T\r\n0.001 30000 7 1 179 90\r\n0\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
