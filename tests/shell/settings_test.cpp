/*
 * Runs the shell's settings store, file type registration, start-up copying and start file choice
 * against real files in a temporary folder tree. The base fixture points the XDG variables into
 * that tree before each test body; platform::initFolders must come after that, and scripted
 * dialogs must be installed before shell::checkDataDir, which shows its boxes through them.
 * Results are then read back from disk, through the registry calls or from the recorded boxes. The
 * fixture with a made-up program folder and the table of malformed values both build on the same
 * base.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/folders.h"
#include "platform/testing/scripted.h"
#include "shell/filetype.h"
#include "shell/registry.h"
#include "shell/startup.h"

namespace fs = std::filesystem;
using shell::reg::kSettingsKey;

namespace {

struct Sandbox : ::testing::Test {
    fs::path root;
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char templ[] = "/tmp/hab-settings-XXXXXX";
        root = ::mkdtemp(templ);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        // Unset, not redirected, so a runtime folder inherited from the session cannot lead
        // outside root. The environment belongs to the whole process, and the next SetUp sets it
        // anew.
        unsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override { fs::remove_all(root); }
    // Makes missing parent folders and replaces an existing file. The temporary stream closes at
    // the end of its statement, so the text can be read back as soon as this returns.
    void put(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string. Comparing with non-empty text
    // therefore also proves that the file exists, while an empty result does not tell missing from
    // empty.
    std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(Sandbox, RegistryKeepsBlanksLineEndsAndMissingReadsEmpty) {
    shell::reg::saveSettingHKCU(kSettingsKey, "WNDO", " 120  240 ");
    // A raw line end would break a file kept in lines, and the literal %0A must come back as three
    // characters, not be decoded into a line feed.
    shell::reg::saveSettingHKCU(kSettingsKey, "X", "a\r\nb%0A");
    shell::reg::saveSettingHKCU("Other", "WNDO", "other");
    // Overwrites the first WNDO after the same name was stored under another key: the replacement
    // must hit this key only, and leading and trailing blanks must stay.
    shell::reg::saveSettingHKCU(kSettingsKey, "WNDO", " 1 ");
    EXPECT_EQ(shell::reg::queryValueHKCU(kSettingsKey, "WNDO"), " 1 ");
    EXPECT_EQ(shell::reg::queryValueHKCU(kSettingsKey, "X"), "a\r\nb%0A");
    EXPECT_EQ(shell::reg::queryValueHKCU("Other", "WNDO"), "other");
    EXPECT_EQ(shell::reg::queryValueHKCU(kSettingsKey, "none"), "");
    EXPECT_EQ(shell::reg::queryValueHKCU("Nokey", "WNDO"), "");
    EXPECT_EQ(shell::reg::registryFile(), (root / "config/Habitor/registry.ini").string());
}

TEST_F(Sandbox, SettingsSurviveARestart) {
    shell::StoredSettings s;
    s.placement = {-30, 90, 14000, 9500};
    s.placementStored = true;
    s.windowState = 0;
    s.path = "/opt/hab/Habitor";
    s.dataFolder = "/data/x y/";
    // Each slot gets its own value, such as 3007 at index 3, so swapped or shifted colours would
    // show. Index 0 keeps its default.
    for (int i = 1; i <= 20; ++i) s.sceneColors[i] = i * 1000 + 7;
    s.lights = {0x404040, 0xFFFFFF, 0x808080};
    s.history = {"/a/one.hbr", "/b/two words.hbr"};
    s.appletWidthText = "500";
    s.appletHeightText = "400";
    s.appletUseBgImage = 1;
    s.appletAnimate = 1;
    s.appletColors = {1, 2, 3, 4};
    s.appletBgImage = "sky.jpg";
    shell::writeStoredSettings(s);
    EXPECT_EQ(shell::reg::queryValueHKCU(kSettingsKey, "WNDO"), "-30  90  14000  9500");
    // The order is width, height, the background image flag, the animation flag, then the four
    // colours.
    EXPECT_EQ(shell::reg::queryValueHKCU(kSettingsKey, "HTM1"), "500 400 1 1 1 2 3 4");

    auto r = shell::readStoredSettings();
    EXPECT_TRUE(r.placementStored);
    EXPECT_EQ(r.placement, s.placement);
    EXPECT_EQ(r.path, s.path);
    EXPECT_EQ(r.dataFolder, s.dataFolder);
    EXPECT_EQ(r.sceneColors, s.sceneColors);
    EXPECT_EQ(r.lights, s.lights);
    EXPECT_EQ(r.history, s.history);
    EXPECT_EQ(r.appletWidthText, "500");
    EXPECT_EQ(r.appletUseBgImage, 1);
    EXPECT_EQ(r.appletColors, s.appletColors);
    EXPECT_EQ(r.appletBgImage, "sky.jpg");

    // maximized: the last normal placement stays, the state is 2
    r.placementStored = false;
    // Must not reach the file while placementStored is false; the placement read back below is
    // still the one from the first write.
    r.placement = {1, 1, 2000, 2000};
    r.windowState = 2;
    shell::writeStoredSettings(r);
    auto r2 = shell::readStoredSettings();
    EXPECT_EQ(r2.placement, s.placement);
    EXPECT_EQ(r2.windowState, 2);
}

// The first three texts after the name go into the registry as they stand; the remaining fields
// are what reading them must give. colour3 is the last of the eight HTM1 fields.
struct BrokenCase {
    const char* name;
    const char* wndo;
    const char* wnds;
    const char* htm1;
    std::array<float, 4> placement;
    int16_t state;
    int32_t colour3;
    const char* width;
};
class BrokenValues : public Sandbox, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenValues, ReadWhatIsThereAndDefaultTheRest) {
    auto c = GetParam();
    // Stored directly, because writeStoredSettings would format the values itself and could not
    // produce these malformed texts.
    shell::reg::saveSettingHKCU(kSettingsKey, "WNDO", c.wndo);
    shell::reg::saveSettingHKCU(kSettingsKey, "WNDS", c.wnds);
    shell::reg::saveSettingHKCU(kSettingsKey, "HTM1", c.htm1);
    shell::reg::saveSettingHKCU(kSettingsKey, "NLUF", "zz");
    auto r = shell::readStoredSettings();
    EXPECT_EQ(r.placement, c.placement);
    EXPECT_EQ(r.windowState, c.state);
    EXPECT_EQ(r.appletColors[3], c.colour3);
    EXPECT_EQ(r.appletWidthText, c.width);
    EXPECT_TRUE(r.history.empty());
}
// Taken from the defaults so the table follows a change to them. A bad field still uses up its
// position: "abc 20 x 7000" gives {dl, 20, dw, 7000}, with nothing shifted. 1e30 fits in a float
// yet is refused as a width, and a width of 0 or a height of -3 also falls back. With only seven
// HTM1 fields the last colour is 0xFFFF00.
constexpr float dl = shell::kDefaultPlacement[0], dt = shell::kDefaultPlacement[1],
                dw = shell::kDefaultPlacement[2], dh = shell::kDefaultPlacement[3];
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Values, BrokenValues,
    ::testing::Values(
        BrokenCase{"WellFormed", " 10  20  9000  7000", "2", "450 350 0 0 16777215 0 0 65535", {10, 20, 9000, 7000}, 2, 65535, "450"},
        BrokenCase{"Short", " 10  20", "7", "450 350 0 0 1 2 3", {10, 20, dw, dh}, 0, 0xFFFF00, "450"},
        BrokenCase{"Words", "abc 20 x 7000", "two", "wide 350", {dl, 20, dw, 7000}, 0, 0xFFFF00, "450"},
        BrokenCase{"Empty", "", "99999999", "", {dl, dt, dw, dh}, 0, 0xFFFF00, "450"},
        BrokenCase{"TooSmall", " 5  5  0  -3", "1", "300", {5, 5, dw, dh}, 1, 0xFFFF00, "300"},
        // numbers beyond any number or any window: each takes its default, the rest is read
        BrokenCase{"LeftOverflows", "1e999  450  13500  9600", "1e999", "1e999 350 0 0 1 2 3 4", {dl, 450, 13500, 9600}, 0, 4, "450"},
        BrokenCase{"WidthPastAnyScreen", "600  450  1e30  9600", "0", "1e300", {600, 450, dw, 9600}, 0, 0xFFFF00, "450"},
        BrokenCase{"NotANumberAtAll", "nan inf -1e999 9600", "2", "1e10 1e10 1e10 1e10 1e10 1e10 1e10 1e10",
                   {dl, dt, dw, 9600}, 2, 0xFFFF00, "450"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(Sandbox, FileTypeFilesUnderTheDataHome) {
    std::string data = (root / "data").string() + "/";
    ASSERT_TRUE(shell::registerFileType(data, "/opt/my \"hab\"/"));
    auto f = shell::fileTypeFiles(data);
    std::string mime = read(f.mimePackage);
    EXPECT_NE(mime.find("<glob pattern=\"*.hbr\"/>"), std::string::npos);
    EXPECT_NE(mime.find("type=\"application/x-winhbr\""), std::string::npos);
    std::string desk = read(f.desktopEntry);
    // Unescaped, each quote in the folder name is preceded by two backslashes: quoting the Exec
    // argument adds one, and the escaping of desktop entry strings doubles it.
    EXPECT_NE(desk.find("Exec=\"/opt/my \\\\\"hab\\\\\"/Habitor\" %f\n"), std::string::npos)
        << desk;
    EXPECT_NE(desk.find("MimeType=application/x-winhbr;\n"), std::string::npos);
    // The tool is optional on a system, so its generated files are checked only where it is
    // installed.
    if (fs::exists("/usr/bin/update-mime-database")) {
        EXPECT_TRUE(fs::exists(root / "data/mime/mime.cache"));
        EXPECT_NE(read(root / "data/mime/globs2").find("*.hbr"), std::string::npos);
    }
    // a broken data home is ignored quietly
    put(root / "file", "x");
    // The data home is a regular file here, so no folder can be made below it; the call must
    // report false.
    EXPECT_FALSE(shell::registerFileType((root / "file").string() + "/", "/opt/hab/"));
}

// The program as the build installs it: its own folder holds lib/bgimg.jpg, the applet page's
// default background, which the first start puts into the html folder.
TEST_F(Sandbox, FirstStartBringsTheInstalledBackgroundPicture) {
    const fs::path exe = fs::canonical("/proc/self/exe").parent_path();
    const std::string installed = read(exe / "lib/bgimg.jpg");
    // Without this check a missing picture would read as empty on both sides and the comparison
    // below would pass.
    ASSERT_GT(installed.size(), 200u) << "lib/bgimg.jpg beside the program";
    platform::testing::ScriptedDialogs dialogs;
    platform::installDialogs(&dialogs);
    platform::initFolders(exe.string());
    shell::checkDataDir();
    // Taken out before the assertions, since a failed ASSERT returns at once and the installed
    // pointer must not outlive the local object.
    platform::installDialogs(nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1u);  // the first start's "Folder Setup"
    const std::string copied = read(platform::folders().DIR_HTML + "bgimg.jpg");
    EXPECT_EQ(copied, installed);
    // A baseline JPEG of a small tile: start of image, then the frame's height and width.
    ASSERT_EQ(copied.substr(0, 2), "\xFF\xD8");
    const size_t frame = copied.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // JPEG stores words high byte first. The casts stop a negative char from spreading its sign:
    // bytes 00 80 give 128. From the marker, two bytes of marker, two of length and one of
    // precision put the height at 5 and the width at 7.
    auto word = [&](size_t at) { return (uint8_t(copied[at]) << 8) | uint8_t(copied[at + 1]); };
    EXPECT_EQ(word(frame + 5), 128);
    EXPECT_EQ(word(frame + 7), 128);
    EXPECT_EQ(uint8_t(copied[frame + 9]), 3);  // colour
}

struct Install : Sandbox {
    fs::path exe;
    platform::testing::ScriptedDialogs dialogs;
    void SetUp() override {
        // Has to run first: it creates root and sets the environment that initFolders below
        // depends on.
        Sandbox::SetUp();
        exe = root / "inst";
        put(exe / "Data/SampleSetA/alaun2.hbr", "A");
        put(exe / "Data/SampleSetB/b.hbr", "B");
        // The upper-case ending checks that samples are matched regardless of case; notes.txt
        // below must not be copied.
        put(exe / "Data/SampleSetC/c.HBR", "C");
        put(exe / "Data/loose.hbr", "L");
        put(exe / "Data/notes.txt", "no");
        put(exe / "lib/viewer.jar", "jar1");
        put(exe / "lib/bgimg.jpg", "jpg");
        put(exe / "url.txt", "urls");
        platform::initFolders(exe.string());
        platform::installDialogs(&dialogs);
    }
    void TearDown() override {
        platform::installDialogs(nullptr);
        Sandbox::TearDown();
    }
};

TEST_F(Install, FirstStartCreatesTheUserFolderOnceAndKeepsUserFiles) {
    const auto& f = platform::folders();
    shell::checkDataDir();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Folder Setup");
    EXPECT_EQ(dialogs.shown[0].prompt, "The following user folder will be created:\n" + f.DIR_APP +
                                           "\n\nDemo Files will be copied to:\n" + f.DIR_HKL);
    EXPECT_EQ(read(f.DIR_HKL + "SampleSetA/alaun2.hbr"), "A");
    EXPECT_EQ(read(f.DIR_HKL + "SampleSetC/c.HBR"), "C");
    EXPECT_EQ(read(f.DIR_HKL + "loose.hbr"), "L");
    EXPECT_FALSE(fs::exists(f.DIR_HKL + "notes.txt"));
    EXPECT_EQ(read(f.DIR_HTML + "viewer.jar"), "jar1");
    EXPECT_EQ(read(f.DIR_HTML + "bgimg.jpg"), "jpg");
    EXPECT_EQ(read(f.DIR_APP + "url.txt"), "urls");

    // second start: no box; a changed document stays, an empty one is replaced,
    // a newer archive replaces the user's copy
    put(f.DIR_HKL + "loose.hbr", "mine");
    put(f.DIR_HKL + "SampleSetB/b.hbr", "");
    // This marker asks for the samples to be copied again although the user folder exists, and it
    // is used up by the run.
    put(exe / "newinstall.txt", "x");
    put(exe / "lib/viewer.jar", "jar2");
    // Set explicitly, because two files written moments apart may carry times too close to compare
    // reliably.
    fs::last_write_time(exe / "lib/viewer.jar",
                        fs::last_write_time(f.DIR_HTML + "viewer.jar") + std::chrono::hours(1));
    shell::checkDataDir();
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(read(f.DIR_HKL + "loose.hbr"), "mine");
    EXPECT_EQ(read(f.DIR_HKL + "SampleSetB/b.hbr"), "B");
    EXPECT_FALSE(fs::exists(exe / "newinstall.txt"));
    EXPECT_EQ(read(f.DIR_HTML + "viewer.jar"), "jar2");
    // the user's own newer copy stays
    put(f.DIR_HTML + "viewer.jar", "own");
    fs::last_write_time(f.DIR_HTML + "viewer.jar",
                        fs::last_write_time(exe / "lib/viewer.jar") + std::chrono::hours(1));
    shell::checkDataDir();
    EXPECT_EQ(read(f.DIR_HTML + "viewer.jar"), "own");
}

TEST_F(Install, FailureShowsUserfolderErrorAndStops) {
    const auto& f = platform::folders();
    fs::create_directories(f.DIR_APP);
    // Blocks the html folder. As the user folder already exists, the only box is the error, and
    // the missing url.txt shows that copying stopped there.
    put(f.DIR_APP + "html", "a file where the folder belongs");
    shell::checkDataDir();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Userfolder Error");
    EXPECT_EQ(dialogs.shown[0].prompt.rfind("Error: ", 0), 0u);
    EXPECT_FALSE(fs::exists(f.DIR_APP + "url.txt"));
}

TEST_F(Sandbox, StartFileRules) {
    put(root / "my docs/Crystal One.HBR", "x");
    put(root / "a.qvr", "x");
    put(root / "recent.hbr", "x");
    std::string doc = (root / "my docs/Crystal One.HBR").string();
    std::vector<std::string> hist{(root / "recent.hbr").string()};
    auto quoted = shell::chooseStartFile({"\"" + doc + "\""}, hist);
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->path, doc);  // never upper-cased
    EXPECT_EQ(quoted->source, 0);
    // a path with blanks split by the shell into several arguments
    auto split = shell::chooseStartFile({(root / "my").string(), "docs/Crystal", "One.HBR"}, hist);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->path, doc);
    // An existing file of another type, a missing document and no argument at all each fall back
    // to the history, reported as source 1.
    for (auto args :
         {std::vector<std::string>{(root / "a.qvr").string()},
          std::vector<std::string>{(root / "missing.hbr").string()}, std::vector<std::string>{}}) {
        auto r = shell::chooseStartFile(args, hist);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->path, hist[0]);
        EXPECT_EQ(r->source, 1);
    }
    EXPECT_FALSE(shell::chooseStartFile({}, {}));
    // A history entry whose file is gone is not offered either, so the result is empty.
    EXPECT_FALSE(shell::chooseStartFile({}, {(root / "gone.hbr").string()}));
}

}  // namespace
