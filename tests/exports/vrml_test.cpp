/*
 * Exports a known cube as a VRML world and compares the result byte for byte with a fixed text,
 * then checks which path was handed to the desktop viewer. The fixture puts the cube in the global
 * engine model and makes a temporary folder; the exporter reads that model, and the file is read
 * back raw. The last test takes the longer path, where building a solid calls an installed writer.
 * Engine, view state, locale, decimal separator and the installed writer are process-wide, so
 * whatever a test changes must be put back.
 */
#include "exports/vrml.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/model.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/testing/scripted.h"
#include "views/view_state.h"

using namespace mBFDHQV4;

namespace {

// Red sits in the lowest byte and blue in the third: rgb(0, 155, 155) is 155 * 256 + 155 * 65536 =
// 10197760.
constexpr int32_t rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

// A cube of edge 2 about the origin, one face per axis direction, corners counter-clockwise.
void setCube() {
    resetEngine();
    auto& e = engine();
    const double s[6][4][3] = {
        {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
        {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
        {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
    };
    // The colours exercise the three-decimal rounding of channel / 255: 1 gives 0.004, 64 gives
    // 0.251, 128 gives 0.502 and 155 gives 0.608, while 0 and 255 print as 0.0 and 1.0.
    const int32_t colours[6] = {rgb(255, 255, 0), rgb(0, 255, 255), rgb(1, 2, 3),
                                rgb(128, 64, 0),  rgb(0, 155, 155), rgb(255, 0, 0)};
    // One record more than faceCount; the seventh keeps its default values.
    e.faceList.assign(7, FaceRecord{});
    e.faceCount = 6;
    for (int f = 0; f < 6; ++f) {
        FaceRecord& face = e.faceList[f];
        // Faces 0 to 3 get 1, face 4 gets -1 and face 5 gets 0. The expected world has five
        // blocks, so any non-zero value used here counts as present.
        face.present = f == 5 ? 0 : (f == 4 ? -1 : 1);
        face.colour = colours[f];
        face.cornerCount = 4;
        for (int q = 0; q < 4; ++q)
            face.polygon.push_back(
                {s[f][q][0], s[f][q][1], s[f][q][2], static_cast<int16_t>(f * 4 + q)});
    }
    // One uneven corner checks the rounding of points to four decimals: 1.23456 becomes 1.2346,
    // while 2 and -0.5 keep one decimal.
    e.faceList[0].polygon[2] = {1.23456, 2, -0.5, 2};
}

// The world for setCube() on background rgb(0, 155, 155). The blank line belongs to the block
// after it, and the spaces before each line end are part of the comparison.
const char* const kCubeWorld =
    "#VRML V2.0 utf8\r\n"
    "WorldInfo { title \"created By Habitor\"}\r\n"
    "NavigationInfo { type \"EXAMINE\"}\r\n"
    "DEF BKG Background { skyColor [ 0.0 0.608 0.608 ] }\r\n"
    "\r\n"
    "Transform { children [ Shape{ \r\n"
    "appearance Appearance{material Material{diffuseColor 1.0 1.0 0.0  }}\r\n"
    "geometry IndexedFaceSet{ coord Coordinate{ point[\r\n"
    "1.0 -1.0 -1.0 , \r\n"
    "1.0 1.0 -1.0 , \r\n"
    "1.2346 2.0 -0.5 , \r\n"
    "1.0 -1.0 1.0 , \r\n"
    "]} coordIndex[ 0,1,2,3, -1] }}]}\r\n"
    "\r\n"
    "Transform { children [ Shape{ \r\n"
    "appearance Appearance{material Material{diffuseColor 0.0 1.0 1.0  }}\r\n"
    "geometry IndexedFaceSet{ coord Coordinate{ point[\r\n"
    "-1.0 -1.0 -1.0 , \r\n"
    "-1.0 -1.0 1.0 , \r\n"
    "-1.0 1.0 1.0 , \r\n"
    "-1.0 1.0 -1.0 , \r\n"
    "]} coordIndex[ 0,1,2,3, -1] }}]}\r\n"
    "\r\n"
    "Transform { children [ Shape{ \r\n"
    "appearance Appearance{material Material{diffuseColor 0.004 0.008 0.012  }}\r\n"
    "geometry IndexedFaceSet{ coord Coordinate{ point[\r\n"
    "-1.0 1.0 -1.0 , \r\n"
    "-1.0 1.0 1.0 , \r\n"
    "1.0 1.0 1.0 , \r\n"
    "1.0 1.0 -1.0 , \r\n"
    "]} coordIndex[ 0,1,2,3, -1] }}]}\r\n"
    "\r\n"
    "Transform { children [ Shape{ \r\n"
    "appearance Appearance{material Material{diffuseColor 0.502 0.251 0.0  }}\r\n"
    "geometry IndexedFaceSet{ coord Coordinate{ point[\r\n"
    "-1.0 -1.0 -1.0 , \r\n"
    "1.0 -1.0 -1.0 , \r\n"
    "1.0 -1.0 1.0 , \r\n"
    "-1.0 -1.0 1.0 , \r\n"
    "]} coordIndex[ 0,1,2,3, -1] }}]}\r\n"
    "\r\n"
    "Transform { children [ Shape{ \r\n"
    "appearance Appearance{material Material{diffuseColor 0.0 0.608 0.608  }}\r\n"
    "geometry IndexedFaceSet{ coord Coordinate{ point[\r\n"
    "-1.0 -1.0 1.0 , \r\n"
    "1.0 -1.0 1.0 , \r\n"
    "1.0 1.0 1.0 , \r\n"
    "-1.0 1.0 1.0 , \r\n"
    "]} coordIndex[ 0,1,2,3, -1] }}]}\r\n";

// Binary mode keeps the carriage returns, which the comparisons depend on. A file that can't be
// opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class VrmlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp() writes the final name into its argument, so this must be a writable array and
        // not a string literal.
        char dirTemplate[] = "/tmp/habvrmlXXXXXX";
        dir = std::string(mkdtemp(dirTemplate)) + "/";
        setCube();
    }
    void TearDown() override {
        conv::setDecimalSeparator('.');
        std::setlocale(LC_ALL, "C");
        // Deleting needs write permission on the folder, not on the file, so this also removes a
        // world that a test made read-only.
        std::system(("rm -rf '" + dir + "'").c_str());
        resetEngine();
    }
    platform::testing::Scripted s;
    std::string dir;
};

TEST_F(VrmlTest, CubeWorldByteExactAndOpened) {
    const std::string path = dir + "cube.wrl";
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before the export starts.
    std::ofstream(path) << "an older, longer file that must not survive";
    exports::writeVRML(path, rgb(0, 155, 155));
    EXPECT_EQ(readFile(path), kCubeWorld);
    ASSERT_EQ(s.desktop.opened.size(), 1u);
    EXPECT_EQ(s.desktop.opened[0], path);
}

TEST_F(VrmlTest, DecimalCommaLocaleStillWritesPoints) {
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // may be missing; the separator below is what counts
    conv::setDecimalSeparator(',');
    // Proves that the comma is in force; without this check the comparison below could pass with
    // the point still set.
    EXPECT_EQ(conv::format(0.5, "0.0"), "0,5");
    const std::string path = dir + "comma.wrl";
    exports::writeVRML(path, rgb(0, 155, 155));
    EXPECT_EQ(readFile(path), kCubeWorld);
}

// Without a colour argument the background comes from sceneColors[1]; the same colour must
// therefore give the same text.
TEST_F(VrmlTest, SceneBackgroundByDefault) {
    views::resetViewState();
    views::viewState().sceneColors[1] = rgb(0, 155, 155);
    const std::string path = dir + "scene.wrl";
    exports::writeVRML(path);
    EXPECT_EQ(readFile(path), kCubeWorld);
    views::resetViewState();
}

// Two ways to have nothing to draw: records whose present flag is 0, and an engine just reset.
// Both end after the Background line, without the blank line that opens a block.
TEST_F(VrmlTest, NoPresentFacesGivesTheHeaderOnly) {
    for (auto& f : engine().faceList) f.present = 0;
    EXPECT_EQ(exports::vrmlWorldText(0xFFFFFF),
              "#VRML V2.0 utf8\r\n"
              "WorldInfo { title \"created By Habitor\"}\r\n"
              "NavigationInfo { type \"EXAMINE\"}\r\n"
              "DEF BKG Background { skyColor [ 1.0 1.0 1.0 ] }\r\n");
    resetEngine();
    EXPECT_EQ(exports::vrmlWorldText(0),
              "#VRML V2.0 utf8\r\n"
              "WorldInfo { title \"created By Habitor\"}\r\n"
              "NavigationInfo { type \"EXAMINE\"}\r\n"
              "DEF BKG Background { skyColor [ 0.0 0.0 0.0 ] }\r\n");
}

// A world that cannot be written raises, leaves an older world whole, and no viewer is
// started on what is there.
TEST_F(VrmlTest, UnwritableWorldIsNeitherWrittenNorOpened) {
    EXPECT_THROW(exports::writeVRML(dir + "no/such/folder/x.wrl", 0), HabError);
    const std::string path = dir + "locked.wrl";
    std::ofstream(path) << "old world";
    ::chmod(path.c_str(), 0444);
    EXPECT_THROW(exports::writeVRML(path, 0), HabError);
    EXPECT_EQ(readFile(path), "old world");
    // Covers both failed exports above, since the scripted desktop collects openings for the whole
    // test.
    EXPECT_TRUE(s.desktop.opened.empty());
}

TEST_F(VrmlTest, SolidBuildWritesTheBFDHWorldThroughTheInstalledWriter) {
    // The background is supplied as a callback, here a fixed colour that needs no view state.
    exports::installBFDHWorldWriter([] { return rgb(0, 155, 155); });
    // A built cube of D = 1 with the viewer option set.
    resetEngine();
    auto& e = engine();
    allocatePlanes(7);
    e.planeCount = 6;
    e.faceList.assign(7, FaceRecord{});
    e.faceCount = 6;
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; ++i) {
        e.planeNormalX[i] = n[i][0];
        e.planeNormalY[i] = n[i][1];
        e.planeNormalZ[i] = n[i][2];
        // Unit normals at distance 1 along both directions of each axis bound a cube of edge 2, so
        // each face has four corners and its index list reads 0,1,2,3.
        e.planeWorkDistance[i] = 1;
    }
    e.bfdhOptions.launchViewer = 1;
    buildSolid();
    const std::string path = bfdhWorldPath();
    ASSERT_EQ(s.desktop.opened.size(), 1u);
    EXPECT_EQ(s.desktop.opened[0], path);
    const std::string world = readFile(path);
    // rfind() with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(world.rfind("#VRML V2.0 utf8\r\n", 0), 0u);
    size_t blocks = 0;
    for (size_t pos = world.find("coordIndex[ 0,1,2,3, -1]"); pos != std::string::npos;
         pos = world.find("coordIndex[ 0,1,2,3, -1]", pos + 1))
        ++blocks;
    EXPECT_EQ(blocks, 6u);

    // A world that cannot be written is told on the status line, and the viewer stays shut.
    ::chmod(path.c_str(), 0444);
    // The second build must not throw. The count stays at 1, which is the opening from the first
    // build.
    buildSolid();
    EXPECT_EQ(s.desktop.opened.size(), 1u);
    ASSERT_FALSE(s.frame.messages.empty());
    EXPECT_EQ(s.frame.messages.back().first, "Unable to write BFDH.wrl: Permission denied");
    ::unlink(path.c_str());
    // The writer would otherwise stay installed for later builds in this process.
    setVRMLWriter(nullptr);
}

}  // namespace
