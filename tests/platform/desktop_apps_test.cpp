// Which program the desktop opens a file with, read from the lists and entries the
// freedesktop.org standards lay down, and the command line an entry's Exec key makes.
#include "platform/desktop_apps.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using platform::DesktopApp;
using platform::desktopOpenCommand;
using platform::execArguments;
using platform::XdgFolders;

namespace {

// ---- Exec ------------------------------------------------------------------------------------

struct ExecCase {
    // Becomes the last part of the generated test's name, so it has to be unique in the list and
    // made of letters and digits only.
    const char* name;
    const char* exec;
    std::vector<std::string> argv;  // empty: refused
};

class ExecKey : public ::testing::TestWithParam<ExecCase> {};

// The entry gets a name, an icon and a file of its own so that %c, %i and %k each have a distinct
// value to show up in the result.
TEST_P(ExecKey, SplitsQuotesAndFillsFieldCodes) {
    DesktopApp app;
    app.exec = GetParam().exec;
    app.name = "Viewer";
    app.icon = "viewer-icon";
    app.file = "/apps/viewer.desktop";
    const auto argv = execArguments(app, "/home/u/My Quartz.pov");
    // An empty expected list means execArguments must return no value; returning here keeps the
    // dereference below for the cases that have one.
    if (GetParam().argv.empty()) {
        EXPECT_FALSE(argv.has_value());
        return;
    }
    ASSERT_TRUE(argv.has_value());
    EXPECT_EQ(*argv, GetParam().argv);
}

// Has to stay equal to the path the test body passes in, as the expected lists are built from it.
// Its blank shows that the target remains one argument.
const std::string kTarget = "/home/u/My Quartz.pov";
// EscapesInsideQuotes passes two layers: the C++ literal yields the Exec text "echo \"\$1\" \\",
// and undoing the backslashes inside the quotes yields the single argument echo "$1" \. In
// IconNameEntryPercent, %i becomes two arguments, --icon and the icon's name, while 100%% becomes
// 100%. OnlyADeprecatedCode is refused because dropping %d leaves no program to run, and the
// target must not take its place.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExecKey,
    ::testing::Values(
        ExecCase{"File", "viewer %f", {"viewer", kTarget}},
        ExecCase{
            "UrlsAfterAnOption", "viewer --new-window %U", {"viewer", "--new-window", kTarget}},
        ExecCase{"NoFieldCodeAppendsTheTarget", "viewer", {"viewer", kTarget}},
        ExecCase{"QuotedProgramAndInlineCode",
                 "\"/opt/My App/run\" --file=%f",
                 {"/opt/My App/run", "--file=" + kTarget}},
        ExecCase{"EscapesInsideQuotes",
                 "sh -c \"echo \\\"\\$1\\\" \\\\\" sh %f",
                 {"sh", "-c", "echo \"$1\" \\", "sh", kTarget}},
        ExecCase{"IconNameEntryPercent",
                 "viewer %i --title %c --from %k 100%% %f",
                 {"viewer", "--icon", "viewer-icon", "--title", "Viewer", "--from",
                  "/apps/viewer.desktop", "100%", kTarget}},
        ExecCase{"DeprecatedCodesDropped", "viewer %d %D %n %m %f", {"viewer", kTarget}},
        ExecCase{"UnclosedQuote", "viewer \"%f", {}}, ExecCase{"Empty", "", {}},
        ExecCase{"OnlyADeprecatedCode", "%d", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- choosing the application ------------------------------------------------------------------

// A desktop of the test's own: configuration and data folders under a scratch root, programs
// that are scripts in it, nothing of the machine's.
class ScratchDesktop : public ::testing::Test {
  protected:
    fs::path root;
    // SetUp leaves desktops unset, so a test that wants a desktop's own list to count names that
    // desktop itself.
    XdgFolders where;
    std::string savedPath;

    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the folder's real name
        // over the X's.
        char templ[] = "/tmp/hab-desktop-XXXXXX";
        root = ::mkdtemp(templ);
        where.configHome = (root / "config").string();
        where.configDirs = {(root / "etc").string()};
        where.dataHome = (root / "data").string();
        where.dataDirs = {(root / "share").string()};
        // Copied into a string before setenv below, which may invalidate what getenv returned.
        const char* p = std::getenv("PATH");
        savedPath = p ? p : "";
        // Programs by bare name are looked up in the scratch folder alone.
        ::setenv("PATH", (root / "bin").c_str(), 1);
    }
    // PATH belongs to the whole process, so it is put back for the tests that run after this one.
    void TearDown() override {
        ::setenv("PATH", savedPath.c_str(), 1);
        fs::remove_all(root);
    }

    // A second call for the same file replaces its text. The unnamed stream closes at the end of
    // its statement, so the text is on disk before any lookup.
    void put(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // Returns the full path, which tests compare with the first argument of the command. The mode
    // is set because a newly written file is not executable.
    std::string program(const std::string& name) {
        const fs::path p = root / "bin" / name;
        put(p, "#!/bin/sh\nexit 0\n");
        ::chmod(p.c_str(), 0755);
        return p.string();
    }
    // An entry in the data folder dir ("data" or "share") that runs exec.
    void entry(const std::string& dir, const std::string& id, const std::string& exec,
               const std::string& types, const std::string& more = "") {
        // Name repeats the id, so the appName of a result tells which entry was chosen. Text in
        // more lands in the same group and must consist of whole lines, each with its line break.
        put(root / dir / "applications" / id, "[Desktop Entry]\nType=Application\nName=" + id +
                                                  "\nExec=" + exec + "\nMimeType=" + types + "\n" +
                                                  more);
    }
    // Turns a missing command into "none", so that one string comparison covers both outcomes.
    std::string chosen(const std::vector<std::string>& types) {
        const auto c = desktopOpenCommand(types, "/doc/a.html", where);
        return c ? c->appName : std::string("none");
    }
};

// Each step adds a list that outranks those already there and leaves them in place: share, then
// etc, then config, then the desktop's own list in config. The expected program changes every
// time, so a list that was ignored would show.
TEST_F(ScratchDesktop, DefaultsOfTheMostImportantListWin) {
    program("browser");
    program("editor");
    entry("share", "browser.desktop", "browser %u", "text/html;");
    entry("share", "editor.desktop", "editor %f", "text/html;text/plain;");
    // Only associations: the first installed entry naming the type.
    EXPECT_EQ(chosen({"text/html"}), "browser.desktop");
    put(root / "share/applications/mimeapps.list",
        "[Default Applications]\ntext/html=editor.desktop\n");
    EXPECT_EQ(chosen({"text/html"}), "editor.desktop");
    put(root / "etc/mimeapps.list", "[Default Applications]\ntext/html=browser.desktop;\n");
    EXPECT_EQ(chosen({"text/html"}), "browser.desktop");
    put(root / "config/mimeapps.list",
        "[Default Applications]\ntext/html=gone.desktop;editor.desktop\n");
    EXPECT_EQ(chosen({"text/html"}), "editor.desktop");  // the first default that is installed
    where.desktops = {"xfce"};
    put(root / "config/xfce-mimeapps.list", "[Default Applications]\ntext/html=browser.desktop\n");
    EXPECT_EQ(chosen({"text/html"}), "browser.desktop");
}

TEST_F(ScratchDesktop, CommandIsTheEntrysWithTheProgramFound) {
    const std::string viewer = program("viewer");
    // The entry lies in a subfolder, and the list below names it with a dash for the slash:
    // vendor/viewer.desktop is known as vendor-viewer.desktop.
    entry("data", "vendor/viewer.desktop", "viewer --open %f", "text/html;", "Path=/srv\n");
    put(root / "config/mimeapps.list", "[Default Applications]\ntext/html=vendor-viewer.desktop\n");
    const auto c = desktopOpenCommand({"text/html"}, "/doc/a.html", where);
    ASSERT_TRUE(c.has_value());
    // The bare name viewer comes back as the full path found through PATH, while the other
    // arguments stay as the entry gives them.
    EXPECT_EQ(c->argv, (std::vector<std::string>{viewer, "--open", "/doc/a.html"}));
    EXPECT_EQ(c->workingDir, "/srv");
    EXPECT_EQ(c->appName, "vendor/viewer.desktop");
}

// Entries that cannot run are passed over for the next candidate.
TEST_F(ScratchDesktop, EntriesThatCannotRunArePassedOver) {
    program("viewer");
    entry("share", "a-missing.desktop", "not-installed %f", "text/html;");
    entry("share", "b-tryexec.desktop", "viewer %f", "text/html;", "TryExec=not-installed\n");
    entry("share", "c-terminal.desktop", "viewer %f", "text/html;", "Terminal=true\n");
    entry("share", "d-hidden.desktop", "viewer %f", "text/html;");
    // Same id as the runnable entry in share: the one in the user's data folder takes precedence,
    // and its Hidden key removes both.
    entry("data", "d-hidden.desktop", "viewer %f", "text/html;", "Hidden=true\n");
    entry("share", "e-removed.desktop", "viewer %f", "text/html;");
    put(root / "data/applications/mimeapps.list",
        "[Removed Associations]\ntext/html=e-removed.desktop\n");
    // The viewer script exists, so only the first entry fails for want of its Exec program; the
    // others are ruled out by TryExec, Terminal, Hidden and the removed association.
    EXPECT_EQ(chosen({"text/html"}), "none");
    // A terminal makes the terminal entry usable, run inside it.
    const std::string terminal = program("x-terminal-emulator");
    const auto c = desktopOpenCommand({"text/html"}, "/doc/a.html", where);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->appName, "c-terminal.desktop");
    EXPECT_EQ(c->argv, (std::vector<std::string>{terminal, "-e", (root / "bin/viewer").string(),
                                                 "/doc/a.html"}));
}

TEST_F(ScratchDesktop, AddedAssociationsAndWiderTypes) {
    program("editor");
    program("imager");
    entry("share", "editor.desktop", "editor %f", "text/plain;");
    entry("share", "imager.desktop", "imager %f", "image/png;");
    // The file's own type has no program: the type it is a kind of has.
    EXPECT_EQ(chosen({"text/x-povray", "text/plain"}), "editor.desktop");
    // The imager's own MimeType names only image/png, so the association alone makes it a
    // candidate. It then beats the editor because text/x-povray comes before text/plain in the
    // types asked for.
    put(root / "config/mimeapps.list", "[Added Associations]\ntext/x-povray=imager.desktop;\n");
    EXPECT_EQ(chosen({"text/x-povray", "text/plain"}), "imager.desktop");
    EXPECT_EQ(chosen({"chemical/x-cif"}), "none");
}

TEST(XdgFolders, EnvironmentAndItsDefaults) {
    ::setenv("HOME", "/home/u", 1);
    ::setenv("XDG_CONFIG_HOME", "", 1);
    ::unsetenv("XDG_CONFIG_DIRS");
    ::setenv("XDG_DATA_HOME", "/d/home/", 1);
    ::setenv("XDG_DATA_DIRS", "/a/:/b", 1);
    ::setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME", 1);
    // An empty XDG_CONFIG_HOME counts as unset and falls back to .config under HOME. Trailing
    // slashes go, so /a/:/b gives /a and /b, and GNOME is lowered to gnome, the case used in list
    // names such as xfce-mimeapps.list.
    const XdgFolders f = XdgFolders::fromEnvironment();
    EXPECT_EQ(f.configHome, "/home/u/.config");
    EXPECT_EQ(f.configDirs, std::vector<std::string>{"/etc/xdg"});
    EXPECT_EQ(f.dataHome, "/d/home");
    EXPECT_EQ(f.dataDirs, (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(f.desktops, (std::vector<std::string>{"ubuntu", "gnome"}));
}

}  // namespace
