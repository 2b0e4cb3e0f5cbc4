// Recomputing the crystal from the face table: tints, status texts, the absent-face
// adjustment, decimal commas and the table's ends.
#include <cmath>

#include "apply_fixture.h"
#include "platform/errors.h"

using namespace applytest;
using mBFDHQV4::engine;
using mBFDHQV4::kAbsentTint;
using mBFDHQV4::kPresentTint;

namespace {

// Fills an in-memory face table, lets the engine rebuild the crystal from it, and compares the
// engine's state, the table's texts and tints, and the status panel with values worked out by
// hand. The fixture's apply() writes the rows and then calls applyEditorFaces, so a table keeps
// its new texts even when the engine refuses or stops. Tests of refusals and stops therefore first
// build a good crystal and then look for what changed. Table rows count from 1 below a header,
// while faceList counts from 0, so row r is entry r - 1.
class ApplyTest : public EngineTest {};

// Planes at distance 1 along both directions of each axis enclose a cube, hence eight vertices and
// no absent face.
TEST_F(ApplyTest, CubeIsValidWithWhiteRowsAndCellTakenOver) {
    // The marker shows whether the run writes to the panel: with no absent face and no adjustment
    // asked for, it must still read "before" at the end.
    s.frame.setPanelText(1, "before");
    mBFDHQV4::CellArray cell = cubicCell(5);
    fill(grid, cubeRows());
    mBFDHQV4::applyEditorFaces(cell, grid, 0);

    auto& e = engine();
    EXPECT_EQ(e.vertexCount, 8);
    EXPECT_EQ(e.solidValid, 1);
    EXPECT_EQ(e.faceCount, 6);
    EXPECT_EQ(e.absentCount, 0);
    EXPECT_EQ(e.cellText, "5 x 5 x 5 <90 90 90>");
    // The caller's array comes back with its angles in radians, 90 becoming about 1.5708, while
    // the engine's unitCell keeps degrees. Passing the same array in again would hand over radians
    // as degrees.
    EXPECT_FLOAT_EQ(cell[3], static_cast<float>(90 * 0.017453292519943));
    EXPECT_FLOAT_EQ(e.unitCell[3], 90.0f);
    EXPECT_FLOAT_EQ(e.maxCellEdge, 5.0f);
    for (int r = 1; r <= 6; ++r) {
        // Column 5 holds the distance, and its background carries the present or absent tint.
        EXPECT_EQ(grid.backColor(r, 5), kPresentTint) << r;
        const auto& f = e.faceList[static_cast<std::size_t>(r - 1)];
        EXPECT_EQ(f.present, -1);
        EXPECT_EQ(f.colour, 0xFFFF00);
        EXPECT_FLOAT_EQ(f.distance, 1.0f);
        EXPECT_FLOAT_EQ(f.distance0, 1.0f);
    }
    // Labels are padded with blanks to ten characters, so a comparison needs the padding or a trim
    // first.
    EXPECT_EQ(e.faceList[1].label, "-100      ");
    EXPECT_NEAR(e.faceList[1].normal[0], -1.0f, 1e-6);
    EXPECT_EQ(status(), "before");
    EXPECT_EQ(links::documentState().dataEdited, -1);
    EXPECT_EQ(links::editorState().busy, 0);
    EXPECT_TRUE(e.vertexFaces.empty());
    // The busy state is switched on once for the whole run and is off again when the call returns.
    EXPECT_EQ(s.desktop.busyOn, 1);
    EXPECT_FALSE(s.desktop.busy);
    EXPECT_EQ(doneEditCalls, 1);
    EXPECT_EQ(grid.textMatrix(1, 5), "1");
}

// One table of a cube plus a seventh face, with the outcome expected for it. The cube's corners
// lie sqrt 3, about 1.732, from the centre, so a (1 1 1) face cuts the solid only below that
// distance.
struct AdjustCase {
    const char* name;
    std::string extraDistance;  // row 7 holds (1 1 1) at this distance
    int16_t autoAdjust;
    std::string status;
    bool row7Present;
    int builds;  // builds made, seen as commits of the cell editor
};

// The row 7 distance after n pull-ins of 0.05, as the engine computes and writes it.
std::string lowered(float d, int n) {
    // Each step subtracts in double and rounds back to float, so the rounding errors add up as
    // they do in the engine. A single subtraction of n * 0.05 could give another last digit and
    // fail the text comparison.
    for (int i = 0; i < n; ++i) d = static_cast<float>(d - 0.05);
    return conv::str(d);
}

class AdjustTest : public EngineTest, public ::testing::WithParamInterface<AdjustCase> {};

// Status, tint, presence flag, table text and stored distance all describe the same row 7 and have
// to agree after the last build.
TEST_P(AdjustTest, StatusTintsAndWrittenDistances) {
    const AdjustCase& c = GetParam();
    s.frame.setPanelText(1, "before");
    auto rows = cubeRows();
    rows.push_back({"1", "1", "1", c.extraDistance});
    apply(rows, c.autoAdjust);

    auto& e = engine();
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(grid.backColor(7, 5), c.row7Present ? kPresentTint : kAbsentTint);
    EXPECT_EQ(e.faceList[6].present, c.row7Present ? -1 : 0);
    // The cell editor is committed once per build, so the fixture's counter gives the number of
    // builds without asking the engine.
    EXPECT_EQ(doneEditCalls, c.builds);
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(grid.backColor(r, 5), kPresentTint);
    const float start = static_cast<float>(conv::val(c.extraDistance));
    // The first build uses the distance as typed, so n builds mean n - 1 pull-ins: seven builds
    // take 2 down six steps to about 1.7. Without adjustment the typed text must come back
    // unchanged.
    const std::string row7 = c.autoAdjust ? lowered(start, c.builds - 1) : c.extraDistance;
    EXPECT_EQ(grid.textMatrix(7, 5), row7);
    EXPECT_FLOAT_EQ(e.faceList[6].distance, static_cast<float>(conv::val(row7)));
    // getPlaneValue counts planes from 0, so plane 6 is row 7, and its value 3 is the distance.
    EXPECT_FLOAT_EQ(mBFDHQV4::getPlaneValue(6, 3), static_cast<float>(conv::val(row7)));
    EXPECT_EQ(e.solidValid, 1);
    EXPECT_EQ(links::editorState().busy, 0);
}

// The last case needs no adjustment: 1.5 is already below 1.732, so the face cuts the corner in
// the first build and the panel is left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdjustTest,
    ::testing::Values(
        AdjustCase{"At2Plain", "2", 0, "1 absent: 7 ", false, 1},
        // 2, 1.95, ... 1.75 stay beyond the corner at sqrt 3; the seventh build has the face.
        AdjustCase{"At2Adjusted", "2", 1, "6 adjustment cycles", true, 7},
        // 49 pull-ins reach only about 2.55.
        AdjustCase{"At5Adjusted", "5", 1, "1 absent: 7  [49 cycles]", false, 50},
        AdjustCase{"At1_5Plain", "1.5", 0, "before", true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplyTest, AdjustedDistanceIsAboutOnePointSeven) {
    auto rows = cubeRows();
    rows.push_back({"1", "1", "1", "2"});
    apply(rows, 1);
    // The tolerance allows for the float rounding of six steps. Row 1 keeps its "1" because
    // present faces are not pulled in.
    EXPECT_NEAR(conv::val(grid.textMatrix(7, 5)), 1.7, 1e-5);
    EXPECT_EQ(grid.textMatrix(1, 5), "1");
}

TEST_F(ApplyTest, FaceLostInALaterBuildIsCountedAbsent) {
    // Row 7 truncates the +x+y edge; row 8, parallel to it, moves in from afar and passes it
    // in the last build.
    auto rows = cubeRows();
    // The cube's edge lies sqrt 2, about 1.414, from the centre, so a (1 1 0) plane at 1.3 cuts it
    // and row 7 starts out present.
    rows.push_back({"1", "1", "0", "1.3"});
    // After 48 pull-ins row 8 is at about 1.32, still outside row 7. The 49th takes it to about
    // 1.27, inside 1.3, and only then does row 7 lose its facet.
    rows.push_back({"1", "1", "0", "3.72"});
    apply(rows, 1);
    EXPECT_EQ(status(), "1 absent: 7  [49 cycles]");
    EXPECT_EQ(grid.backColor(7, 5), kAbsentTint);
    EXPECT_EQ(grid.backColor(8, 5), kPresentTint);
    // Row 7 becomes absent in the last build allowed, so no pull-in follows and its distance stays
    // as typed.
    EXPECT_EQ(grid.textMatrix(7, 5), "1.3");
    EXPECT_EQ(engine().absentCount, 1);
}

TEST_F(ApplyTest, DecimalCommaReadsAsPointAndIsWrittenBack) {
    auto rows = cubeRows();
    // One comma goes into a distance and one into an index, since both kinds of column have to
    // accept it.
    rows[0].d = "1,5";
    rows[2].h = "0,0";
    apply(rows, 0);
    EXPECT_FLOAT_EQ(engine().faceList[0].distance, 1.5f);
    EXPECT_EQ(grid.textMatrix(1, 5), "1.5");
    // The text becomes "0.0" and not "0": the comma is replaced in place and the number is not
    // formatted anew.
    EXPECT_EQ(grid.textMatrix(3, 2), "0.0");
    EXPECT_EQ(engine().solidValid, 1);
}

TEST_F(ApplyTest, EmptyTableGivesNoSolid) {
    apply({}, 1);
    auto& e = engine();
    EXPECT_EQ(e.faceCount, 0);
    EXPECT_EQ(e.planeCount, 0);
    EXPECT_EQ(e.vertexCount, 0);
    EXPECT_EQ(e.solidValid, 0);
    EXPECT_EQ(e.absentCount, 0);
    // With adjustment on and no face absent, the loop ends before its first pull-in and reports
    // zero cycles. No solid comes out, yet the data still count as edited.
    EXPECT_EQ(status(), "0 adjustment cycles");
    EXPECT_EQ(links::documentState().dataEdited, -1);
}

// Four planes are the fewest that can close a solid, so this is the smallest table that gives a
// valid crystal.
TEST_F(ApplyTest, TetrahedronIsValid) {
    apply({{"1", "1", "1", "1"},
           {"-1", "-1", "1", "1"},
           {"-1", "1", "-1", "1"},
           {"1", "-1", "-1", "1"}},
          0);
    EXPECT_EQ(engine().vertexCount, 4);
    EXPECT_EQ(engine().solidValid, 1);
}

TEST_F(ApplyTest, RowsEndAtFirstEmptyDistanceOrTableEnd) {
    auto rows = cubeRows();
    // An empty distance in row 4 ends the table there, so the filled rows 5 and 6 are not read and
    // three faces remain.
    rows[3].d = "";
    apply(rows, 0);
    EXPECT_EQ(engine().faceCount, 3);

    // No empty row follows the sixth face here, so reading has to stop at the grid's row count.
    links::MemoryGrid full(7, 6);  // header and exactly six face rows
    fill(full, cubeRows());
    auto cell = cubicCell();
    mBFDHQV4::applyEditorFaces(cell, full, 0);
    EXPECT_EQ(engine().faceCount, 6);
    EXPECT_EQ(engine().solidValid, 1);
}

TEST_F(ApplyTest, FaceZeroZeroZeroStaysAbsent) {
    auto rows = cubeRows();
    // Texts without a number read as 0 in the index columns and raise no error. Indices 0 0 0 give
    // no direction, so the normal stays zero and the face is reported absent.
    rows.push_back({"abc", "", "x", "1"});
    apply(rows, 0);
    EXPECT_EQ(status(), "1 absent: 7 ");
    EXPECT_EQ(engine().faceList[6].normal, (mBFDHQV4::Vec3f{0, 0, 0}));
}

// A cell the engine cannot build in is refused before anything is stored: the previous
// crystal, its cell and the table stay as they were, and the caller gets the reason.
struct BadCell {
    const char* name;
    // Edges a, b, c followed by the three angles in degrees.
    mBFDHQV4::CellArray cell;
};
class UnusableCell : public ApplyTest, public ::testing::WithParamInterface<BadCell> {};

// Row 7 and the adjustment flag are there to expose a partial run: a build would raise the face
// count to 7, lower the "2" in the table or change the panel.
TEST_P(UnusableCell, ChangesNothing) {
    apply(cubeRows(), 0);
    ASSERT_EQ(engine().solidValid, 1);
    auto rows = cubeRows();
    rows.push_back({"1", "1", "1", "2"});
    s.frame.setPanelText(1, "before");
    try {
        apply(rows, 1, GetParam().cell);
        // FAIL records the failure and returns from the test, so the handler below sees only what
        // the engine throws.
        FAIL() << "accepted";
    } catch (const HabError& e) {
        EXPECT_EQ(e.description, "Invalid unit cell parameters");
    }
    EXPECT_EQ(engine().solidValid, 1);
    EXPECT_EQ(engine().faceCount, 6);
    EXPECT_EQ(engine().vertexCount, 8);
    EXPECT_EQ(engine().cellText, "5 x 5 x 5 <90 90 90>");
    EXPECT_FLOAT_EQ(engine().unitCell[0], 5.0f);
    EXPECT_EQ(grid.textMatrix(7, 5), "2");
    EXPECT_EQ(status(), "before");
    // The reason reaches the caller as an exception alone; no message box is shown on the way.
    EXPECT_TRUE(s.dialogs.shown.empty());
    EXPECT_EQ(links::editorState().busy, 0);
    EXPECT_FALSE(s.desktop.busy);
}

// Angles 10, 10 and 170 close no cell because the two small ones together span only 20 degrees.
// Three angles of 0 or of 180 enclose no volume, and edges of 1e-3 leave a volume of just 1e-9.
INSTANTIATE_TEST_SUITE_P(Cells, UnusableCell,
                         ::testing::Values(BadCell{"EdgeZero", {0, 5, 5, 90, 90, 90}},
                                           BadCell{"EdgeNegative", {-5, 5, 5, 90, 90, 90}},
                                           BadCell{"EdgeInfinite", {HUGE_VALF, 5, 5, 90, 90, 90}},
                                           BadCell{"AnglesThatCloseNoCell", {5, 5, 5, 10, 10, 170}},
                                           BadCell{"AnglesZero", {5, 5, 5, 0, 0, 0}},
                                           BadCell{"AnglesStraight", {5, 5, 5, 180, 180, 180}},
                                           BadCell{"EdgesTooSmallToInvert",
                                                   {1e-3f, 1e-3f, 1e-3f, 90, 90, 90}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplyTest, NumberTooLargeForARowChangesNothing) {
    apply(cubeRows(), 0);
    // 1e999 is beyond a double; 1e39 and the 40-digit number fit a double but exceed the float
    // range. 1e-400 is too small for a double and gets the same message.
    for (const char* bad :
         {"1e999", "1e39", "1234567890123456789012345678901234567890", "1e-400"}) {
        auto rows = cubeRows();
        rows.push_back({"1", "1", "1", bad});
        try {
            apply(rows, 0);
            FAIL() << bad;
        } catch (const HabError& e) {
            EXPECT_EQ(e.description, "Row 7 Distance: a number from -3.402823E+38 to 3.402823E+38")
                << bad;
        }
        // The crystal built before the loop has to survive each refused text in turn.
        EXPECT_EQ(engine().faceCount, 6) << bad;
        EXPECT_EQ(engine().solidValid, 1) << bad;
    }
}

// Only a key pressed during the run may stop it, so a press left over from earlier must be dropped
// at the start.
TEST_F(ApplyTest, EscBeforeTheRecomputationDoesNotStopIt) {
    apply(cubeRows(), 0);
    s.desktop.escPending = true;  // Esc closed a menu a moment ago
    apply(cubeRows("1.5"), 0);
    EXPECT_EQ(engine().solidValid, 1);
    EXPECT_EQ(engine().absentCount, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(engine().faceList[static_cast<size_t>(i)].present, 0) << i;
    EXPECT_EQ(s.desktop.holds, 2);
}

TEST_F(ApplyTest, EscDuringTheBuildStopsIt) {
    apply(cubeRows(), 0);
    s.frame.setPanelText(1, "before");
    s.desktop.escAfterPolls = 2;  // found pressed while the third face is due
    apply(cubeRows("2"), 0);
    EXPECT_EQ(status(), mBFDHQV4::kStoppedText);
    // The build was cut off between faces, so what it left must not count as a solid.
    EXPECT_EQ(engine().solidValid, 0);
    // The table keeps what was typed and the tints of the last finished recomputation.
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(grid.textMatrix(r, 5), "2") << r;
        // These tints come from the first apply(), because the stopped run ends before it tints
        // any row.
        EXPECT_EQ(grid.backColor(r, 5), kPresentTint) << r;
    }
    EXPECT_FALSE(s.desktop.busy);
    // The next recomputation runs whole.
    s.desktop.escAfterPolls = -1;
    apply(cubeRows("2"), 0);
    EXPECT_EQ(engine().solidValid, 1);
}

TEST_F(ApplyTest, EscStopsTheAutomaticAdjustment) {
    auto rows = cubeRows();
    // Seven faces make eight polls per build. Three whole builds use up 24, so the press turns up
    // early in the fourth.
    rows.push_back({"1", "1", "1", "5"});  // 49 builds would not bring it in
    // Each build polls once per face and once after its last: found during the fourth.
    s.desktop.escAfterPolls = 8 * 3 + 2;
    apply(rows, 1);
    EXPECT_EQ(status(), mBFDHQV4::kStoppedText);
    EXPECT_EQ(doneEditCalls, 1 + 3);  // the first commit and one before each further build
    // Three pull-ins had been made by then, but the table still shows the typed 5: a stopped run
    // does not write its lowered distances back.
    EXPECT_EQ(grid.textMatrix(7, 5), "5");
    EXPECT_EQ(engine().solidValid, 0);
}

TEST_F(ApplyTest, TooManyFacesAreRefusedBeforeTheBuild) {
    apply(cubeRows(), 0);
    links::MemoryGrid big(6600, 6);
    // Row 0 is the header, so 6600 rows hold 6599 faces. They are all the same plane, which shows
    // that the limit counts rows and not distinct faces.
    for (int r = 1; r < 6600; ++r) big.setFace(r, "1", "0", "0", "1");
    auto cell = cubicCell();
    try {
        mBFDHQV4::applyEditorFaces(cell, big, 0);
        FAIL();
    } catch (const HabError& e) {
        EXPECT_EQ(e.number, err::Overflow);
        EXPECT_EQ(e.description,
                  "Too many faces: a crystal holds at most 6553 faces, the table has 6599");
    }
    EXPECT_EQ(engine().faceCount, 6);
    EXPECT_EQ(engine().solidValid, 1);
    EXPECT_EQ(links::editorState().busy, 0);
    EXPECT_FALSE(s.desktop.busy);
}

}  // namespace
