// Finding the desktop's program for a file's type, on a desktop of a few hundred installed
// applications: our reading of the MIME applications lists and .desktop entries against the
// desktop's own tool for the same question (`xdg-mime query default`), in the same run. The
// lookup runs before the user is told anything, so it must stay far below a second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/desktop_apps.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kApplications = 400;

// A scratch desktop: kApplications entries, a fifth of them for pages, and (when withDefault)
// a default for pages in the user's list. Every XDG folder points into it.
class Desktop {
  public:
    explicit Desktop(bool withDefault) {
        std::string templ = (fs::temp_directory_path() / "habitor-desktop-bench-XXXXXX").string();
        root_ = ::mkdtemp(templ.data());
        const fs::path apps = root_ / "data" / "applications";
        fs::create_directories(apps);
        fs::create_directories(root_ / "config");
        for (int i = 0; i < kApplications; ++i) {
            const std::string types = i % 5 == 0 ? "text/html;application/xhtml+xml;"
                                                 : "image/x-kind" + std::to_string(i) + ";";
            std::ofstream(apps / ("org.example.App" + std::to_string(i) + ".desktop"))
                << "[Desktop Entry]\nType=Application\nName=App " << i << "\nName[de]=Programm "
                << i
                << "\nComment=An application of the benchmark\nExec=/bin/true --open %U\nMimeType="
                << types << "\nCategories=Utility;\n";
        }
        if (withDefault)
            std::ofstream(root_ / "config" / "mimeapps.list")
                << "[Default Applications]\ntext/html=org.example.App200.desktop\n";
        where_.configHome = (root_ / "config").string();
        where_.configDirs = {(root_ / "etc").string()};
        where_.dataHome = (root_ / "data").string();
        where_.dataDirs = {(root_ / "share").string()};
        ::setenv("XDG_CONFIG_HOME", where_.configHome.c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", where_.configDirs[0].c_str(), 1);
        ::setenv("XDG_DATA_HOME", where_.dataHome.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", where_.dataDirs[0].c_str(), 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
    }
    ~Desktop() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const platform::XdgFolders& where() const { return where_; }

  private:
    fs::path root_;
    platform::XdgFolders where_;
};

void BM_DesktopOpenCommand(benchmark::State& state) {
    const Desktop desktop(state.range(0) != 0);
    for (auto _ : state) {
        auto command =
            platform::desktopOpenCommand({"text/html"}, "/tmp/page.html", desktop.where());
        if (!command) state.SkipWithError("no program found");
        benchmark::DoNotOptimize(command);
    }
}
BENCHMARK(BM_DesktopOpenCommand)->ArgName("default")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The desktop's own answer to the same question, a program started per question.
void BM_XdgMimeQueryDefault(benchmark::State& state) {
    const Desktop desktop(true);
    const std::string program = platform::findProgram("xdg-mime");
    if (program.empty()) {
        state.SkipWithError("xdg-mime is not installed");
        return;
    }
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("query"),
                    const_cast<char*>("default"), const_cast<char*>("text/html"), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv, environ) != 0 ||
            ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("xdg-mime failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
}
BENCHMARK(BM_XdgMimeQueryDefault)->Unit(benchmark::kMillisecond);

}  // namespace
