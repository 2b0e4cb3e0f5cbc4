/*
 * Checks reading the engine's state, resetting it and padding face labels. The state behind
 * engine() outlives a test, so the fixture resets it before each one. Most tests write fields
 * directly and read them back through the free functions, with errorNumber turning a thrown
 * HabError into a comparable number.
 */
#include "engine/model.h"

#include <gtest/gtest.h>

#include "platform/errors.h"

using namespace mBFDHQV4;

namespace {

class ModelTest : public ::testing::Test {
  protected:
    void SetUp() override { resetEngine(); }
};

// 0 means f returned normally; an exception of another type is not caught here and fails the test.
int errorNumber(const std::function<void()>& f) {
    try {
        f();
    } catch (const HabError& e) {
        return e.number;
    }
    return 0;
}

TEST_F(ModelTest, GettersBeforeAnyCrystal) {
    EXPECT_EQ(getMaxDistance(), 0.0f);
    EXPECT_EQ(getMaxRadius(), 0.0f);
    EXPECT_EQ(getMinRadius(), 0.0f);
    EXPECT_EQ(getVertexCount(), 0);
    EXPECT_EQ(getCellText(), "");
    EXPECT_EQ(getCellValue(0), 0.0f);
    EXPECT_EQ(errorNumber([] { getPlaneValue(0, 0); }), err::Subscript);
}

TEST_F(ModelTest, CellValueBounds) {
    engine().unitCell = {5, 6, 7, 90, 91, 92, 0};
    EXPECT_EQ(getCellValue(1), 6.0f);
    // Index 6 is the last of the seven cell entries, so 7 and -1 are the nearest indices outside.
    EXPECT_EQ(getCellValue(6), 0.0f);
    EXPECT_EQ(errorNumber([] { getCellValue(7); }), err::Subscript);
    EXPECT_EQ(errorNumber([] { getCellValue(-1); }), err::Subscript);
}

TEST_F(ModelTest, PlaneValuesByColumn) {
    allocatePlanes(3);
    auto& e = engine();
    e.planeCount = 2;
    e.planeH[1] = 1;
    e.planeK[1] = -1;
    e.planeL[1] = 2;
    e.planeDistance[1] = 1.5f;
    e.planeWorkDistance[1] = 1.25f;
    EXPECT_EQ(getPlaneValue(1, 0), 1.0f);
    EXPECT_EQ(getPlaneValue(1, 1), -1.0f);
    EXPECT_EQ(getPlaneValue(1, 2), 2.0f);
    EXPECT_EQ(getPlaneValue(1, 3), 1.5f);
    // Column 4 reads 0 without an error, and the work distance of 1.25 does not show through it.
    EXPECT_EQ(getPlaneValue(1, 4), 0.0f);
    EXPECT_EQ(getBFDHDistance(1), getPlaneValue(1, 3));
    EXPECT_EQ(errorNumber([] { getPlaneValue(3, 0); }), err::Subscript);
    EXPECT_EQ(errorNumber([] { getBFDHDistance(-1); }), err::Subscript);
}

TEST_F(ModelTest, ResetClearsEverything) {
    auto& e = engine();
    e.faceList.resize(3);
    e.faceCount = 2;
    e.cellText = "x";
    e.bfdhOptions.launchViewer = 1;
    e.twinSettings.twinAngle = 60;
    setPointGroup(7);
    // Proves the setter took effect, so the 0 after the reset means something.
    EXPECT_EQ(e.pointGroup, 7);
    resetEngine();
    EXPECT_TRUE(engine().faceList.empty());
    EXPECT_EQ(engine().faceCount, 0);
    EXPECT_EQ(engine().cellText, "");
    EXPECT_EQ(engine().bfdhOptions.launchViewer, 0);
    EXPECT_EQ(engine().twinSettings.twinAngle, 0.0f);
    EXPECT_EQ(engine().pointGroup, 0);
}

TEST_F(ModelTest, Labels) {
    EXPECT_EQ(makeLabel(1, -1, 0), "1-10      ");
    EXPECT_EQ(makeLabel(10, -12, 14), "10-1214   ");
    // The indices join without separators into twelve characters, "-100-200-300", and the label
    // keeps the first ten.
    EXPECT_EQ(makeLabel(-100, -200, -300), "-100-200-3");
    // This is "0.5" followed by the two zero indices, then five spaces of padding.
    EXPECT_EQ(makeLabel(0.5f, 0, 0), "0.500     ");
    FaceRecord f;
    f.setLabel("12345678901234");
    EXPECT_EQ(f.label, "1234567890");
    f.setLabel("");
    EXPECT_EQ(f.label, std::string(10, ' '));
}

}  // namespace
