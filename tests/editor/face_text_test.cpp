// Texts and arithmetic of the face table that need no window.
#include "editor/face_text.h"

#include <gtest/gtest.h>

#include "editor/point_groups.h"
#include "platform/conv.h"
#include "platform/errors.h"

using namespace mQV4EDITOR;

TEST(FormatValue, WholeNumbersWithinToleranceElsePattern) {
    // A value close enough to a whole number is written as that number. 2.0004 and -0.9995, off by
    // 0.0004 and 0.0005, become "2" and "-1", while 2.002 is too far off and keeps its decimals.
    // One third shows the pattern's limit of six decimals.
    const std::pair<float, const char*> cases[] = {
        {2.0004f, "2"}, {2.002f, "2.002"},     {0.5f, "0.5"},    {2.5f, "2.5"},
        {-3.f, "-3"},   {1.f / 3, "0.333333"}, {-0.9995f, "-1"}, {0.f, "0"}};
    for (auto [x, text] : cases) EXPECT_EQ(formatValue(x), text) << x;
    EXPECT_THROW(formatValue(40000.f), HabError);
}

TEST(FilterCellText, KeepsNumberCharactersOnly) {
    // A decimal comma turns into a point and other characters are dropped. "1-2" passes unchanged,
    // so a result is filtered text and not necessarily a valid number.
    const std::pair<const char*, const char*> cases[] = {
        {"2,5", "2.5"}, {"  1.5  ", "1.5"}, {"1-2", "1-2"}, {"x3y", "3"}, {"-0.25", "-0.25"}};
    for (auto [in, out] : cases) EXPECT_EQ(filterCellText(in).value_or("<none>"), out) << in;
    // Input with no usable character gives an empty optional, not an empty string, so callers must
    // check before dereferencing.
    EXPECT_FALSE(filterCellText(""));
    EXPECT_FALSE(filterCellText("abc"));
    EXPECT_FALSE(filterCellText("   "));
}

// The program writes small and large distances in exponent form; committing such a cell
// must not turn 1E-05 into "1-05" (which reads back as 1).
TEST(FilterCellText, ExponentFormReadsBackAsTheSameNumber) {
    for (float x : {1e-5f, 1.5e-7f, 2.5e8f, -3e-6f}) {
        const std::string written = conv::str(x);
        // Without an exponent in the written text, the round trip below would pass without testing
        // the exponent rule.
        ASSERT_NE(written.find('E'), std::string::npos) << written;
        const auto kept = filterCellText(written);
        ASSERT_TRUE(kept);
        EXPECT_EQ(static_cast<float>(conv::val(*kept)), x) << written;
    }
    EXPECT_EQ(filterCellText("1e-05").value_or(""), "1e-05");
    EXPECT_EQ(filterCellText("E5").value_or(""), "5");  // no mantissa: not a number form
}

TEST(FaceClipboard, TextExactly) {
    // Red is in the lowest byte, then green, then blue: 255 | (128 << 8) is written as "255 128
    // 0".
    std::vector<ClipFace> faces = {{"1", "0", "0", "1.5", 255 | (128 << 8)},
                                   {"-1", "1", "2", "0.75", 0xFFFFFF}};
    EXPECT_EQ(buildFaceClipboardText(faces),
              "HBRCOPY\r\n 1 0 0 1.5 255 128 0\r\n -1 1 2 0.75 255 255 255\r\n");
    // No faces means no text at all, not a lone marker line.
    EXPECT_EQ(buildFaceClipboardText({}), "");
}

TEST(FaceClipboard, ParseRoundTripAndClampsColours) {
    std::vector<ClipFace> faces = {{"1", "1", "0", "2", 0x123456}};
    auto back = parseFaceClipboardText(buildFaceClipboardText(faces));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].h, "1");
    EXPECT_EQ(back[0].distance, "2");
    EXPECT_EQ(back[0].colour, 0x123456);

    // Colour parts are rounded and held to 0..255: 300 becomes 255, -20 becomes 0 and 12.6 becomes
    // 13.
    back = parseFaceClipboardText("HBRCOPY\r\n 1 0 0 1 300 -20 12.6\r\n");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].colour, 255 | (0 << 8) | (13 << 16));
}

// LF alone ends a line as CR LF does (a text editor's or a clipboard tool's text); empty
// lines at the end are no face lines.
TEST(FaceClipboard, LinesEndInCrLfOrLf) {
    const struct {
        const char* text;
        size_t faces;
    } cases[] = {
        {"HBRCOPY\r\n 1 0 0 1 0 0 0\r\n 0 1 0 2 0 0 0\r\n", 2},
        {"HBRCOPY\n 1 0 0 1 0 0 0\n 0 1 0 2 0 0 0\n", 2},
        {"HBRCOPY\n 1 0 0 1 0 0 0\r\n 0 1 0 2 0 0 0", 2},
        {"HBRCOPY\n 1 0 0 1 0 0 0\n 0 1 0 2 0 0 0\n\n  \n\r\n", 2},
        {"HBRCOPY\n", 0},
        {"HBRCOPY", 0},
    };
    for (const auto& c : cases) {
        const auto faces = parseFaceClipboardText(c.text);
        // This must be an ASSERT, because the checks below index into the vector.
        ASSERT_EQ(faces.size(), c.faces) << c.text;
        if (c.faces == 2) {
            EXPECT_EQ(faces[0].h + faces[0].k + faces[0].l + faces[0].distance, "1001") << c.text;
            EXPECT_EQ(faces[1].distance, "2") << c.text;
        }
    }
}

TEST(FaceClipboard, BrokenLinesStopWithTheFacesBeforeThem) {
    // An empty line followed by another face line is an error, unlike empty lines at the end. The
    // faces read so far reach the caller through the second argument even though the call throws.
    std::vector<ClipFace> before;
    EXPECT_THROW(
        parseFaceClipboardText("HBRCOPY\r\n 1 0 0 1 0 0 0\r\n\r\n 1 1 1 1 0 0 0\r\n", &before),
        HabError);
    EXPECT_EQ(before.size(), 1u);
    // The marker only on the second line makes that line a face line.
    EXPECT_THROW(parseFaceClipboardText("junk\r\nHBRCOPY\r\n"), HabError);
    // The marker is found anywhere in the text, so a true result does not promise that parsing
    // succeeds. The search is case-sensitive.
    EXPECT_TRUE(hasFaceClipboardMarker("junk\r\nHBRCOPY\r\n"));
    EXPECT_FALSE(hasFaceClipboardMarker("hbrcopy"));
}

TEST(Distances, SliderDeltaAndText) {
    // The delta is the slider position divided by -100, so -25 gives +0.25. At position 0 the text
    // must carry a plus sign; a negative zero would pass the float comparison and show up just in
    // the text.
    const std::tuple<int, float, const char*> cases[] = {
        {-25, 0.25f, "d0 +0.25"}, {25, -0.25f, "d0 -0.25"}, {0, 0.f, "d0 +0.0"},
        {-200, 2.f, "d0 +2.0"},   {200, -2.f, "d0 -2.0"},   {-1, 0.01f, "d0 +0.01"}};
    for (auto [v, delta, text] : cases) {
        EXPECT_FLOAT_EQ(sliderDelta(v), delta) << v;
        EXPECT_EQ(sliderText(sliderDelta(v)), text) << v;
    }
}

TEST(Distances, ShiftScaleRandomise) {
    EXPECT_FLOAT_EQ(shiftedDistance(1, 0.5f), 1.5f);
    // 1 - 2 would be -1, so the result is raised to the minimum of 0.1, whereas 3 - 2 = 1 is left
    // alone.
    EXPECT_FLOAT_EQ(shiftedDistance(1, -2), 0.1f);
    EXPECT_FLOAT_EQ(shiftedDistance(3, -2), 1.f);

    // The product 1e39 is beyond the range of a float and must throw instead of yielding text for
    // infinity.
    EXPECT_THROW(scaledDistanceText("1e30", 1e9f), HabError);
    EXPECT_EQ(scaledDistanceText("1.5", 2), "3.0");
    EXPECT_EQ(scaledDistanceText("0.33333", 1), "0.3333");

    // The second argument is the full width of the spread around the distance: 2 + (0 - 0.5) * 0.4
    // = 1.8, and a draw near 1 gives 2.2. From 0.1 the lowest draw would reach -0.1, so the 0.1
    // minimum applies.
    EXPECT_FLOAT_EQ(randomizedDistance(2, 0.4f, 0.0), 1.8f);
    EXPECT_FLOAT_EQ(randomizedDistance(2, 0.4f, 0.999999), 2.2f);
    EXPECT_FLOAT_EQ(randomizedDistance(0.1f, 0.4f, 0.0), 0.1f);
    auto u = clockSeededUniform();
    for (int i = 0; i < 100; ++i) {
        const double x = u();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
    }
}

TEST(CellKeys, MovesAmongNumberColumns) {
    struct C {
        int key;
        CellPos from, to;
    };
    // Columns 2 to 5 hold the numbers. Right from column 5 wraps to column 2 of the next row and
    // Left does the reverse. At the first and last cell, and for keys such as Tab, the position
    // stays as it was.
    const C cases[] = {
        {KeyRight, {1, 5}, {2, 2}},    {KeyLeft, {2, 2}, {1, 5}},      {KeyUp, {1, 3}, {1, 3}},
        {KeyDown, {198, 3}, {198, 3}}, {KeyDown, {4, 3}, {5, 3}},      {KeyTab, {4, 3}, {4, 3}},
        {KeyLeft, {1, 2}, {1, 2}},     {KeyRight, {198, 5}, {198, 5}}, {KeyRight, {3, 3}, {3, 4}}};
    for (const auto& c : cases) {
        const auto p = cellKeyMove(c.key, c.from, 198);
        EXPECT_EQ(p.row, c.to.row) << c.key << " " << c.from.row << "," << c.from.col;
        EXPECT_EQ(p.col, c.to.col) << c.key << " " << c.from.row << "," << c.from.col;
    }
}

TEST(PointGroups, EntriesByteForByte) {
    const auto& e = pointGroupEntries();
    ASSERT_EQ(e.size(), 35u);
    EXPECT_EQ(e[0], "No Symmetry Specified");
    const char* symbols[] = {"1",    "-1",    "2",   "m",    "2/m",  "222", "mm2",  "mmm", "3",
                             "-3",   "32",    "3m",  "-3m",  "4",    "-4",  "422",  "4/m", "4mm",
                             "-42m", "4/mmm", "6",   "-6",   "-6m2", "622", "6/m",  "6mm", "6/mmm",
                             "23",   "432",   "m-3", "-43m", "m-3m", "235", "m-3-5"};
    const char* systems[] = {"Triclinic",  "Monoclinic", "Orthorhombic", "Trigonal",
                             "Tetragonal", "Hexagonal",  "Cubic",        "Icosahedral"};
    // First group number of each system, with 35 as an end mark that stops the loop below for
    // group 34. For n = 13 the loop passes 3, 6 and 9 and stops at 14, giving index 3, Trigonal.
    const int firstOf[] = {1, 3, 6, 9, 14, 21, 28, 33, 35};
    for (int n = 1; n <= 34; ++n) {
        int sys = 0;
        while (n >= firstOf[sys + 1]) ++sys;
        std::string sym = symbols[n - 1];
        std::string expected = " " + std::string(n < 10 ? "0" : "") + std::to_string(n);
        // A leading minus takes the place of one space, so the first characters after it line up
        // with those of unsigned symbols.
        expected += std::string(sym[0] == '-' ? 3 : 4, ' ') + sym;
        expected.resize(15, ' ');  // the system name starts in column 16
        expected += systems[sys];
        EXPECT_EQ(e[n], expected) << n;
        EXPECT_EQ(e[n].find(systems[sys]), 15u) << n;
        // The enum values must follow the order of the systems array, since the index is compared
        // with them directly.
        EXPECT_EQ(crystalSystemOf(e[n]), sys) << n;
    }
    EXPECT_EQ(e[13], " 13   -3m      Trigonal");
    EXPECT_EQ(e[32], " 32    m-3m    Cubic");
    EXPECT_EQ(crystalSystemOf(e[0]), NoSystem);
}

TEST(PointGroups, CellConstraintsPerSystem) {
    using F = std::array<std::string, 6>;
    // Three lengths, then three angles, all different and none equal to 90 or 120, so a field that
    // is overwritten or copied by mistake shows up. The comma in "7,1" must survive, as lengths
    // are copied as text.
    const F start = {"7,1", "3", "4", "80", "85", "95"};
    const std::pair<CrystalSystem, F> cases[] = {
        {NoSystem, start},
        {Triclinic, start},
        {Monoclinic, {"7,1", "3", "4", "90", "85", "90"}},
        {Orthorhombic, {"7,1", "3", "4", "90", "90", "90"}},
        {Trigonal, {"7,1", "7,1", "4", "90", "90", "120"}},
        {Tetragonal, {"7,1", "7,1", "4", "90", "90", "90"}},
        {Hexagonal, {"7,1", "7,1", "4", "90", "90", "120"}},
        {Cubic, {"7,1", "7,1", "7,1", "90", "90", "90"}},
        {Icosahedral, {"7,1", "7,1", "7,1", "90", "90", "90"}},
    };
    for (const auto& [sys, expected] : cases) {
        // The constraints edit the fields in place, so each case needs a fresh copy.
        F f = start;
        applyCellConstraints(sys, f);
        EXPECT_EQ(f, expected) << sys;
    }
}
