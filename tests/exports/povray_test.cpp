/*
 * Checks the POV-Ray export in two ways: by comparing the text of the written scene, and by
 * letting the installed povray render it and measuring the picture. PovrayTest gives each test a
 * folder of its own and a red cube placed in the global engine and view state, which the tests
 * then alter before they export. Its write method exports and hands back the bytes of the file.
 * The two parameterised fixtures build on it, start povray through runPovray and skip themselves
 * when havePovray finds no program. The decimal separator and the numeric locale are global to the
 * process, so TearDown puts them back.
 */
#include "exports/povray.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/model.h"
#include "exports/qt/export_commands_text.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "tests/param_names.h"
#include "views/view_state.h"

// Handed to posix_spawnp, so that povray runs with the environment of the test process.
extern char** environ;

using namespace mBFDHQV4;
namespace fs = std::filesystem;

namespace {

// Packed colour with red in the low byte: 255 comes out as rgb <1.0,0.0,0.0> in the expected
// scene.
constexpr int32_t kRed = 255;

// A cube of edge 2 about the origin: faces +x -x +y -y +z -z at distance 1, all red.
void setCube() {
    // Engine and view state are global, so whatever the previous test switched on or moved has to
    // go before the cube is built.
    resetEngine();
    views::resetViewState();
    auto& e = engine();
    // Corners of each face in order round its rim, anticlockwise seen from outside. Neighbours in
    // a row differ in one coordinate, so each step from corner to corner, and from the last back
    // to the first, is a cube edge.
    const double s[6][4][3] = {
        {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
        {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
        {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
    };
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // One record more than faceCount: the loop fills indices 0 to 5 and the seventh keeps its
    // default values.
    e.faceList.assign(7, FaceRecord{});
    e.faceCount = 6;
    for (int f = 0; f < 6; ++f) {
        FaceRecord& face = e.faceList[f];
        face.present = 1;
        face.colour = kRed;
        face.cornerCount = 4;
        face.normal = {n[f][0], n[f][1], n[f][2]};
        face.distance = 1;
        // The export falls back on distance0 when distance is zero, which
        // FramesEdgesZoomAndZeroDistance relies on. Here the two agree.
        face.distance0 = 1;
        // The fourth value numbers the corners per face, so the last corner of face 2 gets 2 x 4 +
        // 3 = 11. A cube corner shared by three faces therefore appears under three numbers, 24 in
        // all.
        for (int q = 0; q < 4; ++q)
            face.polygon.push_back(
                {s[f][q][0], s[f][q][1], s[f][q][2], static_cast<int16_t>(f * 4 + q)});
    }
    // With the identity matrix the crystal axes fall on x, y and z, which gives the expected scene
    // its round axis coordinates.
    e.directMatrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    e.maxDistance = 2;
    // The axes are on by default in these tests; those that count or measure other parts switch
    // them off first.
    views::viewState().optionSwitch[views::swAxes] = 1;
}

// Reads in binary mode, so that the carriage returns of the scene reach the comparison unchanged.
// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Holds the scratch folder and the view that is passed to the export. A test may change the view,
// as with translateZ or the matrix, before it calls write.
struct PovrayTest : ::testing::Test {
    fs::path dir;
    exports::PovView view;
    void SetUp() override {
        // The scene header prints the time of view.when as local time. A fixed zone makes it read
        // midnight on whatever machine the test runs; tzset makes the C library take up the
        // changed variable.
        setenv("TZ", "UTC", 1);
        tzset();
        // The process number keeps test programs that run at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("povray_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The caption returns in the Desc line of the header, so the expected text depends on it.
        view.caption = "Habitor - cube";
        view.when = 1797465600;  // 2026-12-17 00:00:00 UTC
        setCube();
    }
    void TearDown() override {
        fs::remove_all(dir);
        // Undoes what DecimalCommaLocaleStillWritesPoints sets; a comma left behind would carry
        // over into later tests of the same process.
        conv::setDecimalSeparator('.');
        std::setlocale(LC_NUMERIC, "C");
    }
    // The defaults give the plain scene with its roughness line; a positive xgls asks for glass.
    // In the call to POVRAY_HBR the roughness comes before the glass value, the reverse of the
    // order here. If the export throws, the exception goes on to the test and nothing is read.
    std::string write(const std::string& name, float xgls = 0, float xrgh = 0.005f) {
        const std::string f = (dir / name).string();
        exports::POVRAY_HBR(f, 0.5f, 0.25f, 0.5f, 0, xrgh, xgls, view);
        return readFile(f);
    }
};

// The expected scene for setCube with the default arguments. The second and third coordinates
// change places on the way out: the face with normal (0, 1, 0) becomes the plane <0,0,1>, and the
// green second axis runs to <0.0, 0.0, 2.2>. The camera stands at ten times the tip of the axes,
// 10 x 2.376 = 23.76. A change to setCube, to the caption or to the time of the fixture has to be
// followed here.
const char* const kCubeScene =
    "// Persistence of Vision Ray Tracer Scene Description File\r\n"
    "// File: cube.pov\r\n"
    "// Vers: 3.5\r\n"
    "// Desc: Habitor - cube\r\n"
    "// Date: 2026-12-17 00:00:00\r\n"
    "// Auth: Created by Habitor, 2026\r\n"
    "\r\n"
    "\r\n"
    "//[Global]\r\n"
    " global_settings { \r\n"
    "  max_trace_level 5\r\n"
    " }\r\n"
    "\r\n"
    "//[Material Properties - UnitCellFrame]\r\n"
    "#declare TXbox = texture {\r\n"
    "   finish {\r\n"
    "     diffuse 0.5\r\n"
    "     ambient 0.25\r\n"
    "     specular 0.5\r\n"
    "     reflection 0.0\r\n"
    "     roughness 0.005\r\n"
    "     metallic }\r\n"
    "}\r\n"
    "\r\n"
    "//[Material Properties - Polygons]\r\n"
    "#declare TXpoly = texture {\r\n"
    "   finish {\r\n"
    "     diffuse 0.5\r\n"
    "     ambient 0.25\r\n"
    "     specular 0.5\r\n"
    "     reflection 0.0\r\n"
    "     roughness 0.005\r\n"
    "     metallic }\r\n"
    "}\r\n"
    "\r\n"
    "//[Axes ]\r\n"
    "union {cylinder { <0.0, 0.0, 0.0 >,  <2.2, 0.0, 0.0 >  0.01 }\r\n"
    "cone { <2.2, 0.0, 0.0 >, 0.03  <2.376, 0.0, 0.0 > 0 }\r\n"
    "texture { TXbox pigment { rgb  <1.0,0.0,0.0> }}\r\n"
    "}\r\n"
    "union {cylinder { <0.0, 0.0, 0.0 >,  <0.0, 0.0, 2.2 >  0.01 }\r\n"
    "cone { <0.0, 0.0, 2.2 >, 0.03  <0.0, 0.0, 2.376 > 0 }\r\n"
    "texture { TXbox pigment { rgb  <0.0,1.0,0.0> }}\r\n"
    "}\r\n"
    "union {cylinder { <0.0, 0.0, 0.0 >,  <0.0, 2.2, 0.0 >  0.01 }\r\n"
    "cone { <0.0, 2.2, 0.0 >, 0.03  <0.0, 2.376, 0.0 > 0 }\r\n"
    "texture { TXbox pigment { rgb  <0.0,0.0,1.0> }}\r\n"
    "}\r\n"
    "\r\n"
    "//[Polygons]\r\n"
    "intersection {\r\n"
    "object{plane{<1,0,0 >,1 }\r\n"
    "texture { TXpoly pigment { rgb  <1.0,0.0,0.0> }}}\r\n"
    "object{plane{<-1,0,0 >,1 }\r\n"
    "texture { TXpoly pigment { rgb  <1.0,0.0,0.0> }}}\r\n"
    "object{plane{<0,0,1 >,1 }\r\n"
    "texture { TXpoly pigment { rgb  <1.0,0.0,0.0> }}}\r\n"
    "object{plane{<0,0,-1 >,1 }\r\n"
    "texture { TXpoly pigment { rgb  <1.0,0.0,0.0> }}}\r\n"
    "object{plane{<0,1,0 >,1 }\r\n"
    "texture { TXpoly pigment { rgb  <1.0,0.0,0.0> }}}\r\n"
    "object{plane{<0,-1,0 >,1 }\r\n"
    "texture { TXpoly pigment { rgb  <1.0,0.0,0.0> }}}\r\n"
    "}\r\n"
    "\r\n"
    "//[Camera Position]\r\n"
    "//You may modify the camera distance to change zoom & perspective distortion\r\n"
    "//You may modify the camera angle to change zoom\r\n"
    "camera {\r\n"
    "//  orthographic   //(un)comment to toggle perspective/orthonormal projection\r\n"
    "  location <0,0,-23.76>   //modify this value for zooming & perspective\r\n"
    "  right x*image_width/image_height   //the picture keeps the proportions of its render "
    "size\r\n"
    "  look_at <0,0,0>\r\n"
    "  angle 20.217   //modify this value for zooming\r\n"
    "}\r\n"
    "\r\n"
    "//[Light Sources]\r\n"
    "light_source { <0,0,-23.76> rgb <1.0,1.0,1.0 > area_light <-20,0,0>, <0,-20,0>, 3, 3  "
    "adaptive 1 }\r\n"
    "light_source { <60,100,-10> rgb <0.5,0.5,0.5>}\r\n"
    "\r\n"
    "//[Scene Background]\r\n"
    "background { <0.0,0.0,0.0> }\r\n"
    "\r\n"
    "//[Background Gradient] uncomment the next line\r\n"
    "//plane { z, 10000 pigment { gradient y color_map { [0 rgb <1,1,1> ] [1 rgb <0,0.5,0.75> ] } "
    "scale "
    "2834.999 translate -1417.499}}\r\n"
    "\r\n";

// Compares the whole text, so spacing, line ends and the order of the sections are held fixed as
// well as the numbers.
TEST_F(PovrayTest, CubeSceneIsWrittenExactly) {
    EXPECT_EQ(write("cube.pov"), kCubeScene);
}

TEST_F(PovrayTest, DecimalCommaLocaleStillWritesPoints) {
    // Where the German locale is not installed, setlocale returns null and the test goes on in the
    // C locale. The comma set in the next statement is then what still puts the number formatting
    // to the test.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) std::setlocale(LC_NUMERIC, "C");
    conv::setDecimalSeparator(',');
    EXPECT_EQ(write("cube.pov"), kCubeScene);
}

TEST_F(PovrayTest, GlassFormAndRoughnessLeftOut) {
    const std::string glass = write("glass.pov", 0.95f);
    // The include has to come ahead of the global settings, since the finish F_Glass3 and the
    // interior I_Glass used further down are defined in it.
    EXPECT_NE(glass.find("\r\n\r\n#include \"glass.inc\"\r\n\r\n//[Global]\r\n"),
              std::string::npos);
    // Glass raises the trace level from 5 to 15, as rays pass through and bounce inside the solid.
    EXPECT_NE(glass.find("  max_trace_level 15\r\n"), std::string::npos);
    EXPECT_NE(glass.find("#declare TXbox = texture { finish { F_Glass3 } }\r\n\r\n"),
              std::string::npos);
    EXPECT_NE(glass.find("#declare TXpoly = texture { finish { F_Glass3 } }\r\n\r\n"),
              std::string::npos);
    // The axes turn to glass along with the polygons, each with the glass value as the filter of
    // its pigment.
    EXPECT_NE(glass.find("texture { TXbox pigment { rgb  <1.0,0.0,0.0>  filter 0.95 }} interior{ "
                         "I_Glass caustics 1 }\r\n"),
              std::string::npos);
    EXPECT_NE(glass.find("texture { TXpoly pigment { rgb  <1.0,0.0,0.0>  filter 0.95 }} interior{ "
                         "I_Glass caustics 1 }}\r\n"),
              std::string::npos);

    views::viewState().optionSwitch[views::swTransparent] = 1;
    // The fourth number of rgbt is the share of light let through, so an opacity-like 0.25 is
    // written as 1 - 0.25 = 0.75.
    views::viewState().faceTransparency = 0.25f;
    // Glass and roughness are both zero here: the roughness line is to be left out entirely, not
    // written as 0.
    const std::string plain = write("plain.pov", 0, 0);
    EXPECT_EQ(plain.find("roughness"), std::string::npos);
    EXPECT_EQ(plain.find("glass.inc"), std::string::npos);
    EXPECT_NE(plain.find("texture { TXpoly pigment { rgbt  <1.0,0.0,0.0,0.75> }}}\r\n"),
              std::string::npos);
}

TEST_F(PovrayTest, FramesEdgesZoomAndZeroDistance) {
    auto& vs = views::viewState();
    vs.optionSwitch[views::swAxes] = 0;
    // With faces and axes off, the scene consists of the cell frame and the edge cylinders, and
    // the cell corner decides the camera distance.
    vs.optionSwitch[views::swHideFaces] = 1;
    vs.optionSwitch[views::swUnitCell] = 1;
    vs.optionSwitch[views::swEdgeCylinders] = 1;
    vs.orthoProjection = true;
    vs.cylinderWidth = 0.05f;
    // Cell edge 0 joins corner 0, left at the origin, to corner 1. With y and z exchanged, (1, 2,
    // 3) is expected as <1.0, 3.0, 2.0>.
    vs.cellCorners.edge[0] = {0, 1};
    vs.cellCorners.corner[1] = {1, 2, 3};
    // The centre of the cell is subtracted and that of the solid added. Both are 0.5 in x, so they
    // cancel and the corners keep their coordinates.
    vs.cellCorners.centre = {0.5f, 0, 0};
    engine().solidCentre = {0.5f, 0, 0};
    // Face 2 (+y) gets no distance but a stored distance0 of 1.5. The first export must leave it
    // alone, the second must repair it.
    engine().faceList[2].distance = 0;
    engine().faceList[2].distance0 = 1.5f;
    engine().faceList[3].present = 0;
    view.translateZ = 1.5f;
    const std::string text = write("frame.pov");
    // corner - c + S: the cell frame and the edges keep the solid's own place.
    EXPECT_NE(text.find("//[Cell Frame]\r\nunion {\r\ncylinder { <0.0, 0.0, 0.0 >,  <1.0, 3.0, 2.0 "
                        ">  0.01 }\r\n"),
              std::string::npos);
    // First edge of the +x face, from (1, -1, -1) to (1, 1, -1) in the model, with y and z
    // exchanged.
    EXPECT_NE(text.find("cylinder { <1.0, -1.0, -1.0 >,  <1.0, -1.0, 1.0 >  0.05 }\r\n"),
              std::string::npos);
    // Five present faces of four corners: twenty edges, shared ones twice.
    size_t edges = 0;
    // Edge cylinders have the radius 0.05 and the cell frame 0.01, so the search for the radius
    // counts the edges alone.
    for (size_t at = text.find("0.05 }"); at != std::string::npos; at = text.find("0.05 }", at + 1))
        ++edges;
    EXPECT_EQ(edges, 20u);
    EXPECT_EQ(text.find("//[Polygons]"), std::string::npos);
    EXPECT_NE(text.find("\r\n  orthographic   //(un)comment"), std::string::npos);
    // Depth extent 2 from the cell corner (1, 2, 3): z = -20 + 2 x 1.5.
    EXPECT_NE(text.find("  location <0,0,-17.0>"), std::string::npos);
    EXPECT_EQ(engine().faceList[2].distance, 0.0f);  // faces hidden: nothing repaired

    // The same model again, now with its faces shown, which is when the missing distance matters.
    vs.optionSwitch[views::swHideFaces] = 0;
    const std::string faces = write("faces.pov");
    EXPECT_NE(faces.find("object{plane{<0,0,1 >,1.5 }"), std::string::npos);
    // The export writes the repaired distance back into the engine, so exporting a scene can
    // change the model.
    EXPECT_EQ(engine().faceList[2].distance, 1.5f);
}

// A scene that cannot be completed leaves no half-written file: an older scene stays whole.
TEST_F(PovrayTest, NothingToFitTheCameraToLeavesTheOldSceneWhole) {
    // The cell frame and the edge cylinders are off already after the reset. With axes and faces
    // gone too, nothing has an extent from which a camera distance could be taken.
    views::viewState().optionSwitch[views::swAxes] = 0;
    views::viewState().optionSwitch[views::swHideFaces] = 1;
    EXPECT_THROW(write("empty.pov"), HabError);
    EXPECT_FALSE(fs::exists(dir / "empty.pov"));
    std::ofstream(dir / "old.pov") << "an older scene";
    EXPECT_THROW(write("old.pov"), HabError);
    EXPECT_EQ(readFile((dir / "old.pov").string()), "an older scene");
    // One entry is left in the folder, old.pov: the failed exports leave no temporary file behind
    // either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(PovrayTest, UnwritableFileRaises) {
    // The parent folders do not exist, and the export is expected to raise an error, not to create
    // them.
    EXPECT_THROW(exports::POVRAY_HBR((dir / "no/such/x.pov").string(), 0, 0, 0, 0, 0, 0, view),
                 HabError);
    std::ofstream(dir / "locked.pov") << "kept";
    // Read-only is the file, while its folder still accepts new files. An export that writes
    // beside the target and renames would succeed, so the refusal has to come from looking at the
    // file itself.
    fs::permissions(dir / "locked.pov", fs::perms::owner_read);
    EXPECT_THROW(write("locked.pov"), HabError);
    EXPECT_EQ(readFile((dir / "locked.pov").string()), "kept");
}

// POV-Ray itself renders what was written.
int runPovray(const std::vector<std::string>& args, const std::string& workDir) {
    // The pointers lead into the strings of args, which outlive the call. The list must end with a
    // null pointer, as for exec.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The actions run in the child in the order they are added. The log is opened after the change
    // of folder, so workDir has to be an absolute path.
    posix_spawn_file_actions_addchdir_np(&fa, workDir.c_str());
    // Standard output is thrown away; standard error goes to povray.log, which the tests print
    // when the render fails.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, (workDir + "/povray.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0].c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // posix_spawnp returns its error number directly. No child exists then, so there is nothing to
    // wait for.
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and gives -1, the same as one that never started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Looks through PATH, as posix_spawnp does for a name without a slash. Empty entries are passed
// over, and an unset PATH finds nothing.
bool havePovray() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && ::access((d + "/povray").c_str(), X_OK) == 0) return true;
    return false;
}

// The parameter is the glass value passed to write: 0 for the plain scene, 0.95 for glass.
class PovrayRender : public PovrayTest, public ::testing::WithParamInterface<float> {};

TEST_P(PovrayRender, RendersToAPictureThatIsNotBlank) {
    if (!havePovray()) GTEST_SKIP() << "povray is not installed";
    auto& vs = views::viewState();
    vs.optionSwitch[views::swEdgeCylinders] = 1;
    vs.cylinderWidth = 0.03f;
    vs.sceneColors[4] = views::rgb(255, 255, 255);
    vs.sceneColors[1] = views::rgb(0, 0, 64);
    // A turned view, so that three faces face the camera.
    view.matrix = {0.7071068f,  -0.4082483f, 0.5773503f, 0, 0, 0.8164966f, 0.5773503f, 0,
                   -0.7071068f, -0.4082483f, 0.5773503f, 0, 0, 0,          0,          1};
    write("scene.pov", GetParam());
    // +FN asks for PNG and -D suppresses the preview window, so the render needs no display. The
    // names are relative because povray runs inside the folder.
    const int rc = runPovray(
        {"povray", "+Iscene.pov", "+Oscene.png", "+W80", "+H60", "-D", "-GA", "+FN"}, dir.string());
    ASSERT_EQ(rc, 0) << readFile((dir / "povray.log").string());
    QImage img((dir / "scene.png").string().c_str());
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 80);
    EXPECT_EQ(img.height(), 60);
    // A blank picture has a single colour. Lit faces, edges and smooth shading give far more than
    // the ten asked for.
    std::set<QRgb> colours;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) colours.insert(img.pixel(x, y));
    EXPECT_GT(colours.size(), 10u);
    // The crystal stands in the middle of the picture, over the background of the corner.
    EXPECT_NE(img.pixel(40, 30), img.pixel(0, 0));
    // Glass shows what lies behind it, so a strong red in the middle is asked of the plain scene
    // alone.
    if (GetParam() == 0) {
        EXPECT_GT(img.pixelColor(40, 30).red(), 128);
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndGlass, PovrayRender, ::testing::Values(0.0f, 0.95f),
                         [](const auto& i) {
                             // Test names may hold letters, digits and underscores, so 0.95 cannot
                             // be used as it stands and goes through the helper.
                             return i.param == 0 ? std::string("Plain")
                                                 : "Glass" + testnames::number(i.param);
                         });

// The export renders as the program starts POV-Ray: in the scene's folder, by the scene's
// name, at the canvas's size. A cube seen face-on is as wide as it is high in the picture,
// whatever the proportions of the canvas, and blanks or letters outside ASCII in the folder
// and the file name do not stop the render.
struct CanvasCase {
    // One render: the canvas size, the projection and the names of folder and file. The default
    // names contain blanks, so the cases that give none test those as well.
    int width, height;
    bool ortho;
    const char* folder = "My Crystals";
    const char* name = "My Quartz";
};

// GoogleTest prints the parameter with this operator when a case fails.
std::ostream& operator<<(std::ostream& out, const CanvasCase& c) {
    return out << c.width << "x" << c.height << (c.ortho ? " orthographic " : " perspective ")
               << c.folder << "/" << c.name;
}

class PovrayProportions : public PovrayTest, public ::testing::WithParamInterface<CanvasCase> {};

TEST_P(PovrayProportions, CubeSeenFaceOnIsSquare) {
    if (!havePovray()) GTEST_SKIP() << "povray is not installed";
    const CanvasCase c = GetParam();
    auto& vs = views::viewState();
    // The first axis is drawn in red too and would be measured along with the cube.
    vs.optionSwitch[views::swAxes] = 0;
    vs.orthoProjection = c.ortho;
    vs.sceneColors[1] = views::rgb(0, 0, 0);
    const fs::path folder = dir / c.folder;
    fs::create_directories(folder);
    const std::string scene = (folder / (std::string(c.name) + ".pov")).string();
    exports::POVRAY_HBR(scene, 0.5f, 0.25f, 0.5f, 0, 0.005f, 0, view);
    int rc = -1;
    {
        // PovRender supplies povray's arguments for the scene and the canvas size, and finish is
        // told whether the run succeeded. The block ends its life before the folder is listed.
        exports::PovRender render(scene, c.width, c.height);
        std::vector<std::string> args{"povray"};
        args.insert(args.end(), render.args().begin(), render.args().end());
        args.insert(args.end(), {"-D", "-GA"});
        rc = runPovray(args, folder.string());
        render.finish(rc == 0);
    }
    ASSERT_EQ(rc, 0) << readFile((folder / "povray.log").string());
    // The picture has the scene's name, and nothing else is left beside them.
    std::set<std::string> files;
    // povray.log is in the expected set because runPovray creates it, not the export.
    for (const auto& e : fs::directory_iterator(folder)) files.insert(e.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{std::string(c.name) + ".pov",
                                            std::string(c.name) + ".png", "povray.log"}));
    QImage img(QString::fromStdString((folder / (std::string(c.name) + ".png")).string()));
    ASSERT_FALSE(img.isNull());
    ASSERT_EQ(img.width(), c.width);
    ASSERT_EQ(img.height(), c.height);
    // The box starts inside out, so the first red pixel sets all four sides. If none is found,
    // right stays at -1 and the check after the loop fails.
    int left = img.width(), right = -1, top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).red() > 40) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left);
    // Both border pixels count, hence the + 1: columns 70 to 169 are 100 wide. A box of 100 x 103
    // gives 0.97 and passes, while 100 x 105 gives 0.95 and fails.
    const double w = right - left + 1, h = bottom - top + 1;
    EXPECT_NEAR(w / h, 1.0, 0.04) << w << " x " << h;
    // The whole cube is in the picture, about its middle.
    EXPECT_GT(left, 0);
    // Red on the outermost row or column would mean that the cube may be cut off, and a cut cube
    // could still measure as square.
    EXPECT_GT(top, 0);
    EXPECT_LT(right, img.width() - 1);
    EXPECT_LT(bottom, img.height() - 1);
}

// Wide, square and tall canvases in both projections; the last case adds letters outside ASCII and
// quotation marks to the path.
INSTANTIATE_TEST_SUITE_P(
    Canvases, PovrayProportions,
    ::testing::Values(CanvasCase{240, 120, false}, CanvasCase{200, 200, false},
                      CanvasCase{150, 210, true}, CanvasCase{320, 200, true},
                      CanvasCase{200, 150, false, "Kristalle Größe", "Größe \"Quarz\""}),
    [](const auto& info) {
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
               (info.param.ortho ? "Orthographic" : "Perspective") +
               (std::string(info.param.name) == "My Quartz" ? "" : "NonAsciiNames");
    });

}  // namespace
