/*
 * Runs the text export commands for POV-Ray, VRML and the applet page as a user would, with a
 * scripted platform in place of the dialogs and the desktop. A case queues its answers in
 * s.dialogs, calls a command and then checks the files, the messages and the programs asked for. A
 * command asks for the file name first, then looks at the target and asks about overwriting, and
 * goes on to its own input and the writing after that, so the order of the recorded messages
 * matters. The ExportCommands fixture prepares the global state they read: folders, hooks, current
 * document, PATH and engine.
 */
#include "exports/qt/export_commands_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/links.h"
#include "engine/model.h"
#include "exports/applet_page.h"
#include "platform/folders.h"
#include "platform/testing/scripted.h"
#include "views/view_state.h"

using namespace mBFDHQV4;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the CRLF line ends as they were written. A file that cannot be opened gives an
// empty string and no error, so an empty result does not tell a missing file from an empty one.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One present square face at distance 1: enough for every writer.
void setSolid() {
    resetEngine();
    views::resetViewState();
    auto& e = engine();
    FaceRecord f;
    f.present = 1;
    f.colour = views::rgb(255, 0, 0);
    // Turned towards the view's depth, so the camera has a distance to keep.
    f.normal = {0, 1, 0};
    f.distance = f.distance0 = 1;
    f.cornerCount = 4;
    f.polygon = {{-1, -1, 1, 0}, {1, -1, 1, 1}, {1, 1, 1, 2}, {-1, 1, 1, 3}};
    e.faceList = {f, FaceRecord{}};
    e.faceCount = 1;
}

// gtest builds a new fixture object for each test, so the answer queues and records in s start
// empty every time. Members are initialised in the order they are declared, so dir has to stay
// ahead of bin, which is built from it.
struct ExportCommands : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("export_cmd_test_" + std::to_string(::getpid()));
    fs::path bin = dir / "bin";
    // Read while the object is built, before SetUp() replaces PATH, so that TearDown() can put it
    // back. getenv() may return null, from which no std::string may be made, hence the check.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    platform::testing::Scripted s;

    void SetUp() override {
        fs::create_directories(bin);
        auto& f = platform::folders();
        // Folders with blanks in their names, as users' folders have.
        f.DIR_POVRAY = (dir / "My Scenes").string() + "/";
        f.DIR_VRML = (dir / "vrml").string() + "/";
        f.DIR_HTML = (dir / "html").string() + "/";
        f.previewPageFile = f.DIR_HTML + "tmp.htm";
        for (auto* d : {&f.DIR_POVRAY, &f.DIR_VRML, &f.DIR_HTML}) fs::create_directories(*d);
        // The commands take just the name from this path and propose quartz.pov, quartz.wrl and
        // quartz.htm. The document itself need not exist.
        links::documentState().currentFile = "/data/crystals/quartz.hbr";
        exports::textExportHooks() = {};
        // PATH is reduced to the empty bin folder, so a POV-Ray installed on the machine is not
        // found. A case that wants one calls fakePovray() before it exports.
        setenv("PATH", bin.c_str(), 1);
        setSolid();
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        // The hooks are global and may hold a lambda that refers to a test's local variables, so
        // they are emptied before another test could call them.
        exports::textExportHooks() = {};
        links::resetLinks();
        fs::remove_all(dir);
    }
    // The command looks for an executable called povray on the PATH, so a small script with the
    // right mode is enough. The desktop records the launch, and the tests call the recorded
    // watcher themselves to play the end of the render.
    void fakePovray() {
        const fs::path p = bin / "povray";
        std::ofstream(p) << "#!/bin/sh\nexit 0\n";
        ::chmod(p.c_str(), 0755);
    }
};

TEST_F(ExportCommands, PovrayDialogMaterialsAndLaunch) {
    fakePovray();
    const std::string f = platform::folders().DIR_POVRAY + "My Quartz.pov";
    s.dialogs.fileAnswers.push_back(f);
    exports::textExportHooks().canvasSize = [] { return std::make_pair(320, 200); };
    exports::exportPOVFile();

    ASSERT_EQ(s.dialogs.fileDialogs.size(), 1u);
    const auto& d = s.dialogs.fileDialogs[0];
    EXPECT_EQ(d.title, "Export File");
    EXPECT_EQ(d.filter, "POVRAY File (*.pov)|*.pov");
    EXPECT_EQ(d.initDir, platform::folders().DIR_POVRAY);
    EXPECT_EQ(d.fileName, "quartz.pov");
    ASSERT_EQ(s.dialogs.shown.size(), 1u);  // the material box only
    EXPECT_EQ(s.dialogs.shown[0].title, "POV-Ray [Material Properties]");
    EXPECT_EQ(s.dialogs.shown[0].prompt,
              "All values range from 0.0-1.0\r\ndiffuse light\r\nambient light\r\nspecular "
              "light\r\nreflection\r\n"
              "glassfilter (should be >0.9)");

    const std::string scene = readFile(f);
    // No answer was queued for the material box, so these are the values it offers by itself. Its
    // filter value does not bring in glass.inc either.
    EXPECT_NE(
        scene.find(
            "     diffuse 0.5\r\n     ambient 0.25\r\n     specular 0.5\r\n     reflection 0.0\r\n"
            "     roughness 0.005\r\n"),
        std::string::npos);
    EXPECT_EQ(scene.find("glass.inc"), std::string::npos);
    ASSERT_EQ(s.desktop.opened.size(), 1u);
    EXPECT_EQ(s.desktop.opened[0], f);
    // POV-Ray runs in the scene's folder and reads the names whole, blanks and all; it
    // renders at the canvas's size.
    ASSERT_EQ(s.desktop.started.size(), 1u);
    // The quotes belong to the arguments themselves, since these go over as a list and not as a
    // shell line. The names carry no folder because the program is started in the scene's folder,
    // and the picture takes the scene's name with .png.
    EXPECT_EQ(s.desktop.started[0],
              (std::vector<std::string>{(bin / "povray").string(), "+I\"My Quartz.pov\"",
                                        "+O\"My Quartz.png\"", "+W320", "+H200", "+FN"}));
    ASSERT_EQ(s.desktop.startedIn.size(), 1u);
    EXPECT_EQ(s.desktop.startedIn[0], platform::folders().DIR_POVRAY);
    EXPECT_EQ(s.desktop.busyOn, 1);
    EXPECT_EQ(s.desktop.busyOff, 1);
    EXPECT_FALSE(s.desktop.busy);

    // A render that succeeds says nothing; one that fails says so, with POV-Ray's last words.
    ASSERT_EQ(s.desktop.watchers.size(), 1u);
    // The watcher is given the exit code and the output. With code 0 the count stays at 1, which
    // is the material box from before.
    s.desktop.watchers[0](0, "POV-Ray finished\n");
    EXPECT_EQ(s.dialogs.shown.size(), 1u);
    s.desktop.watchers[0](1,
                          "Problem with option setting\r\npovray +I...\r\n\r\nFailed to parse "
                          "command-line option\r\n");
    ASSERT_EQ(s.dialogs.shown.size(), 2u);
    // The CRLF ends of the output become plain line feeds and its blank line is dropped, so three
    // lines remain below the headline.
    EXPECT_EQ(s.dialogs.shown[1].prompt,
              "POV-Ray could not render My Quartz.pov\nProblem with option setting\npovray +I...\n"
              "Failed to parse command-line option");
    EXPECT_EQ(s.dialogs.shown[1].style, platform::vbOKOnly | platform::vbExclamation);
}

// POV-Ray drops letters outside ASCII from the names it is given: such a scene renders through
// scratch names, and the picture takes the scene's name whether or not there was one before.
// Either way the scratch names are gone once POV-Ray has ended.
TEST_F(ExportCommands, PovraySceneWithLettersOutsideAsciiRendersThroughScratchNames) {
    fakePovray();
    const fs::path folder = platform::folders().DIR_POVRAY;
    std::ofstream(folder / "Größe.png") << "an older picture";
    // The order counts: the run that succeeds leaves the new picture behind, and the run that
    // fails must then leave that one in place.
    for (const bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds ? "rendered" : "failed");
        s.dialogs.fileAnswers.push_back((folder / "Größe.pov").string());
        exports::exportPOVFile();
        ASSERT_FALSE(s.desktop.started.empty());
        const auto& args = s.desktop.started.back();
        ASSERT_GE(args.size(), 3u);
        // Takes off three characters in front (the plus, the letter and a quote) and one quote
        // behind. An argument of 9 characters holding a.pov thus gives 5 characters from position
        // 3, which is a.pov again.
        const std::string in = args[1].substr(3, args[1].size() - 4),
                          out = args[2].substr(3, args[2].size() - 4);
        for (const std::string& name : {in, out}) {
            // The type has to be unsigned: a plain char may be signed, and a byte from 0x80 up
            // would then be negative and pass the check.
            for (unsigned char ch : name) EXPECT_LT(ch, 0x80) << name;
            // Both names exist before the render ends: the input as a copy of the scene, the
            // output as a file held ready for the picture.
            EXPECT_TRUE(fs::exists(folder / name)) << name;
        }
        EXPECT_EQ(readFile(folder / in), readFile(folder / "Größe.pov"));
        // The test writes the picture in POV-Ray's place and then reports the end. With code 0
        // this file replaces Größe.png, with code 1 it is thrown away.
        std::ofstream(folder / out) << (succeeds ? "the new picture" : "half a picture");
        s.desktop.watchers.back()(succeeds ? 0 : 1, "POV-Ray finished\n");
        EXPECT_FALSE(fs::exists(folder / in));
        EXPECT_FALSE(fs::exists(folder / out));
        EXPECT_EQ(readFile(folder / "Größe.png"), "the new picture");
    }
    // What is left after both runs is Größe.pov and Größe.png.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// A scene that cannot be written is reported, and nothing is started on it.
TEST_F(ExportCommands, PovraySceneThatCannotBeWrittenIsReported) {
    fakePovray();
    // The folder gone is never made, so the writing fails. The material box has already been shown
    // by then, as the values are asked for before the scene is written.
    const std::string f = platform::folders().DIR_POVRAY + "gone/lost.pov";
    s.dialogs.fileAnswers.push_back(f);
    exports::exportPOVFile();
    ASSERT_EQ(s.dialogs.shown.size(), 2u);  // materials, failure
    EXPECT_EQ(s.dialogs.shown[1].prompt, "Unable to export lost.pov\nThe folder " +
                                             platform::folders().DIR_POVRAY +
                                             "gone/ does not exist");
    EXPECT_EQ(s.dialogs.shown[1].style, platform::vbOKOnly | platform::vbCritical);
    EXPECT_TRUE(s.desktop.started.empty());
    EXPECT_TRUE(s.desktop.opened.empty());
    // Equal counts mean that every switch to the busy state was undone, on this failing path too.
    EXPECT_EQ(s.desktop.busyOn, s.desktop.busyOff);
}

// written and refused tell three outcomes apart: a scene, the message about the range, or neither
// of them when the box is cancelled. The name becomes part of the test's name, where gtest takes
// letters, digits and underscores but no blanks.
struct MaterialCase {
    const char* name;
    const char* answer;
    bool written;
    const char* expect;    // a piece of the scene, when written
    bool refused = false;  // the field's message is shown
};

class PovrayMaterials : public ExportCommands,
                        public ::testing::WithParamInterface<MaterialCase> {};

// fakePovray() is not called here, so a scene that was written still ends with a second message,
// and nothing is started whatever the answer. The asserts on the count come first because shown[1]
// is read after them.
TEST_P(PovrayMaterials, InputDecidesWhatIsWritten) {
    const std::string f = platform::folders().DIR_POVRAY + "x.pov";
    s.dialogs.fileAnswers.push_back(f);
    s.dialogs.inputAnswers.push_back(std::string(GetParam().answer));
    exports::exportPOVFile();
    EXPECT_EQ(fs::exists(f), GetParam().written);
    if (GetParam().written) {
        EXPECT_NE(readFile(f).find(GetParam().expect), std::string::npos);
        // POV-Ray is not on the path: the user is told where to get it.
        ASSERT_EQ(s.dialogs.shown.size(), 2u);
        EXPECT_EQ(
            s.dialogs.shown[1].prompt,
            "POV-Ray path not found! If POV-Ray is not installed yet\r\nyou may download it from "
            "https://www.povray.org/download/");
    } else if (GetParam().refused) {
        ASSERT_EQ(s.dialogs.shown.size(), 2u);
        EXPECT_EQ(s.dialogs.shown[1].prompt, "Material Properties: 5 numbers from 0 to 1");
        EXPECT_EQ(s.dialogs.shown[1].title, "POV-Ray [Material Properties]");
    } else {
        EXPECT_EQ(s.dialogs.shown.size(), 1u);
    }
    EXPECT_TRUE(s.desktop.started.empty());
}

// Five numbers from 0 to 1 are needed, both ends included, split at blanks. A piece is read up to
// its comma, so 0,5 counts as 0 and gives a diffuse of 0.0, while a piece such as x that starts
// with no number is refused. What follows the fifth number is ignored, even a 9 that would be out
// of range. 1e999 does not fit a float and is refused like any value outside the range. A fifth
// value of 0.95 or 1 brings in glass.inc.
INSTANTIATE_TEST_SUITE_P(
    Answers, PovrayMaterials,
    ::testing::Values(
        MaterialCase{"glass", "0.6 0.1 0.4 0.2 0.95", true, "#include \"glass.inc\"\r\n"},
        MaterialCase{"decimalCommas", "0,5 0,5 0,5 0,5 0,5", true,
                     "     diffuse 0.0\r\n     ambient 0.0\r\n"},
        MaterialCase{"blanksAndExtraNumbers", "  0.7   0.1 0.2 0.3 0 9 9", true,
                     "     diffuse 0.7\r\n"},
        MaterialCase{"fourNumbers", "0.5 0.25 0.5 0", false, "", true},
        MaterialCase{"letters", "abc", false, "", true},
        MaterialCase{"aPieceOfLetters", "0.5 0.25 x 0 0", false, "", true},
        MaterialCase{"beyondAFloat", "0.5 0.25 0.5 0 1e999", false, "", true},
        MaterialCase{"outsideZeroToOne", "2 -1 5 9 1e30", false, "", true},
        MaterialCase{"oneBelowZero", "0.5 0.25 0.5 -0.01 0", false, "", true},
        MaterialCase{"oneAboveOne", "0.5 0.25 0.5 0 1.01", false, "", true},
        MaterialCase{"theEnds", "0 1 0 1 0", true, "     diffuse 0.0\r\n     ambient 1.0\r\n"},
        MaterialCase{"aWholeFilter", "0.6 0.1 0.4 0.2 1", true, "#include \"glass.inc\"\r\n"},
        MaterialCase{"cancelled", "", false, ""}),
    [](const auto& i) { return std::string(i.param.name); });

// The overwrite question comes ahead of the material box, so a No leaves a single message. nullopt
// is a file dialog that was cancelled, which adds none. The third run answers Yes, and the header
// then names the new scene.
TEST_F(ExportCommands, DeclinedOverwriteAndCancelledDialogWriteNothing) {
    const std::string f = platform::folders().DIR_POVRAY + "old.pov";
    std::ofstream(f) << "old scene";
    s.dialogs.fileAnswers.push_back(f);
    s.dialogs.msgAnswers.push_back(platform::vbNo);
    exports::exportPOVFile();
    ASSERT_EQ(s.dialogs.shown.size(), 1u);
    EXPECT_EQ(s.dialogs.shown[0].prompt, "File already exists. Do you want to overwrite it?\n" + f);
    EXPECT_EQ(s.dialogs.shown[0].style, platform::vbYesNo | platform::vbQuestion);
    EXPECT_EQ(readFile(f), "old scene");

    s.dialogs.fileAnswers.push_back(std::nullopt);
    exports::exportPOVFile();
    EXPECT_EQ(s.dialogs.shown.size(), 1u);

    s.dialogs.fileAnswers.push_back(f);
    s.dialogs.msgAnswers.push_back(platform::vbYes);
    exports::exportPOVFile();
    EXPECT_NE(readFile(f).find("// File: old.pov\r\n"), std::string::npos);
    EXPECT_EQ(s.desktop.busyOn, s.desktop.busyOff);
}

// A read-only target is refused before the question and before anything is written: the
// file keeps its content and its mode. A writable one replaced after "Yes" keeps its mode.
TEST_F(ExportCommands, ReadOnlyTargetIsRefusedAndReplacedFileKeepsItsMode) {
    // A plain function pointer is enough for run, since the commands take no arguments and find
    // their state in the globals.
    struct Command {
        const char* name;
        std::string file;
        void (*run)();
    };
    const auto& f = platform::folders();
    for (const Command& c :
         {Command{"POV-Ray", f.DIR_POVRAY + "kept.pov", exports::exportPOVFile},
          Command{"VRML", f.DIR_VRML + "kept.wrl", exports::exportVRMLFile},
          Command{"applet page", f.DIR_HTML + "kept.htm", exports::exportAppletFile}}) {
        SCOPED_TRACE(c.name);
        std::ofstream(c.file) << "old";
        ::chmod(c.file.c_str(), 0444);
        // Cleared for each command, so that a count of one proves the refusal came alone, without
        // the overwrite question ahead of it.
        s.dialogs.shown.clear();
        s.dialogs.fileAnswers.push_back(c.file);
        c.run();
        ASSERT_EQ(s.dialogs.shown.size(), 1u);
        EXPECT_EQ(s.dialogs.shown[0].prompt, "Permission denied\n" + c.file);
        EXPECT_EQ(s.dialogs.shown[0].style, platform::vbOKOnly | platform::vbCritical);
        EXPECT_EQ(readFile(c.file), "old");
        struct stat st {};
        ASSERT_EQ(::stat(c.file.c_str(), &st), 0);
        // The mask removes the file type from st_mode and leaves the permission bits.
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_TRUE(s.desktop.opened.empty());
    }

    // Mode 0640 differs from the 0644 that a new file gets under the common umask of 022, so a
    // replacement that did not carry the mode over would show.
    const std::string wrl = f.DIR_VRML + "shared.wrl";
    std::ofstream(wrl) << "old";
    ::chmod(wrl.c_str(), 0640);
    s.dialogs.fileAnswers.push_back(wrl);
    s.dialogs.msgAnswers.push_back(platform::vbYes);
    exports::exportVRMLFile();
    // With position 0 rfind() can match at the very start alone, so this asks whether the file
    // begins with the header.
    EXPECT_EQ(readFile(wrl).rfind("#VRML V2.0 utf8\r\n", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(wrl.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ExportCommands, VrmlWritesTheChosenFileAndOpensIt) {
    const std::string f = platform::folders().DIR_VRML + "chosen.wrl";
    s.dialogs.fileAnswers.push_back(f);
    exports::exportVRMLFile();
    ASSERT_EQ(s.dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(s.dialogs.fileDialogs[0].filter, "VRML2 File (*.wrl)|*.wrl");
    EXPECT_EQ(s.dialogs.fileDialogs[0].initDir, platform::folders().DIR_VRML);
    EXPECT_EQ(s.dialogs.fileDialogs[0].fileName, "quartz.wrl");
    EXPECT_EQ(readFile(f).rfind("#VRML V2.0 utf8\r\n", 0), 0u);
    // The square's four corners in order, followed by the -1 that ends a face in VRML.
    EXPECT_NE(readFile(f).find("coordIndex[ 0,1,2,3, -1]"), std::string::npos);
    ASSERT_EQ(s.desktop.opened.size(), 1u);
    EXPECT_EQ(s.desktop.opened[0], f);

    // Declined: the old world stays.
    std::ofstream(f) << "old";
    s.dialogs.fileAnswers.push_back(f);
    s.dialogs.msgAnswers.push_back(platform::vbNo);
    exports::exportVRMLFile();
    EXPECT_EQ(readFile(f), "old");

    // A world that cannot be written is reported, and no viewer is started on a missing file.
    s.dialogs.fileAnswers.push_back(platform::folders().DIR_VRML + "gone/lost.wrl");
    exports::exportVRMLFile();
    // back() picks the newest message, as the overwrite question of the declined run is in the
    // list too.
    EXPECT_EQ(s.dialogs.shown.back().prompt, "Unable to export lost.wrl\nThe folder " +
                                                 platform::folders().DIR_VRML +
                                                 "gone/ does not exist");
    // Still the one from the first run: neither the declined export nor the failed one opened a
    // viewer.
    EXPECT_EQ(s.desktop.opened.size(), 1u);
}

// The Apply action as the main window wires it: the real page writer on the preview file.
bool applyWithTheRealWriter() {
    exports::AppletOptions o;
    // The result decides what the command does next: it copies the preview to the chosen name on
    // true and leaves that file alone on false.
    return exports::writeAppletPage(platform::folders().previewPageFile, true, o, "Quartz");
}

// A page that cannot be built writes nothing under the chosen name: the preview left from an
// earlier crystal is not passed off as this one.
TEST_F(ExportCommands, AppletExportOfAFailedPageWritesNothing) {
    const std::string& preview = platform::folders().previewPageFile;
    std::ofstream(preview) << "<HTML>an earlier, unrelated crystal</HTML>";
    const std::string f = platform::folders().DIR_HTML + "quartz.htm";
    std::ofstream(f) << "kept";
    // This refers into faceList, which setSolid() assigns anew further down, so it must not be
    // used after that call.
    auto& face = engine().faceList[0];
    face.polygon.clear();
    // 1001 distinct corners are more than the page writer has room for while vertexCount is not
    // raised, so it shows its message and returns false.
    for (int i = 0; i < 1001; ++i) face.polygon.push_back({double(i), 0, 0, 0});
    face.cornerCount = 1001;
    exports::textExportHooks().applyAppletPanel = applyWithTheRealWriter;
    s.dialogs.fileAnswers.push_back(f);
    s.dialogs.msgAnswers.push_back(platform::vbYes);
    exports::exportAppletFile();
    // The first message is the overwrite question, answered with Yes. Even with that consent the
    // failed page must not replace the file.
    ASSERT_EQ(s.dialogs.shown.size(), 2u);
    EXPECT_EQ(s.dialogs.shown[1].prompt, "Subscript out of range");
    EXPECT_EQ(readFile(f), "kept");
    EXPECT_EQ(readFile(preview), "<HTML>an earlier, unrelated crystal</HTML>");
    EXPECT_EQ(s.desktop.busyOn, s.desktop.busyOff);

    // The same command on a sound crystal writes this crystal's page.
    setSolid();
    // With the file gone there is no overwrite question, so the message count stays at 2 below.
    fs::remove(f);
    s.dialogs.fileAnswers.push_back(f);
    exports::exportAppletFile();
    EXPECT_EQ(s.dialogs.shown.size(), 2u);
    EXPECT_NE(readFile(f).find("<H2><font color=#000000>Quartz</font></H2>"), std::string::npos);
    EXPECT_EQ(readFile(f), readFile(preview));
}

TEST_F(ExportCommands, AppletExportCopiesThePreviewPage) {
    const std::string f = platform::folders().DIR_HTML + "quartz.htm";
    int applied = 0;
    // The command calls this hook to bring the preview up to date before it copies, so the text
    // written here is what must turn up in the chosen file. The counter is captured by reference,
    // which holds because the command runs within this test.
    exports::textExportHooks().applyAppletPanel = [&] {
        ++applied;
        std::ofstream(platform::folders().previewPageFile) << "<HTML>preview</HTML>";
        return true;
    };
    s.dialogs.fileAnswers.push_back(f);
    exports::exportAppletFile();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(s.dialogs.fileDialogs.at(0).filter, "Webpage Applet File (*.htm)|*.htm");
    EXPECT_EQ(s.dialogs.fileDialogs.at(0).fileName, "quartz.htm");
    EXPECT_EQ(readFile(f), "<HTML>preview</HTML>");
    EXPECT_EQ(s.desktop.busyOn, 1);
    EXPECT_EQ(s.desktop.busyOff, 1);
}

}  // namespace
