// Start-up as the user meets it: the program started as a new process until its main window
// is on the screen, and its peak memory once the start has settled (the start document open,
// the first frames drawn), beside a minimal Qt 6 OpenGL program (start_peer_gl, built beside
// this benchmark) started the same way in the same run. "ratio" and "memory_ratio" are the
// program's over the peer's; goals: at most 1.35 in time and 1.25 in memory, printed beside
// them ("ratio_goal", "memory_goal"), with OpenGL contexts shared from the start as the web
// engine needs them. "image_plugins" counts the image format plugins the settled program has
// loaded (each a library of its own, asked by Qt when the first image file of a style is
// read). Every run starts on a user folder prepared by a first start, as any later start of the
// program does. Needs a display (Xvfb); llvmpipe draws on one core unless LP_NUM_THREADS says
// otherwise.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

fs::path programFolder() {
    return fs::canonical("/proc/self/exe").parent_path();
}

// The X server's top-level windows, asked directly (no window manager runs on Xvfb).
class Display {
  public:
    Display() : c_(xcb_connect(nullptr, nullptr)) {
        // A display that has only just started may refuse the first connections.
        for (int i = 0; i < 50 && xcb_connection_has_error(c_); ++i) {
            xcb_disconnect(c_);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            c_ = xcb_connect(nullptr, nullptr);
        }
        if (xcb_connection_has_error(c_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        pid_ = atom("_NET_WM_PID");
        ok_ = true;
    }
    ~Display() { xcb_disconnect(c_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    bool ok() const { return ok_; }

    // True when process pid shows a window of that title.
    bool shows(pid_t pid, const std::string& title) {
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
        if (!tree) return false;
        const xcb_window_t* w = xcb_query_tree_children(tree);
        const int n = xcb_query_tree_children_length(tree);
        bool found = false;
        for (int i = 0; i < n && !found; ++i) {
            auto* a =
                xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w[i]), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            free(a);
            if (!viewable) continue;
            found = property(w[i], pid_, XCB_ATOM_CARDINAL) == std::to_string(pid) &&
                    property(w[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY) == title;
        }
        free(tree);
        return found;
    }

  private:
    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(r);
        return a;
    }
    // A text property as text; a number property as its decimal digits.
    std::string property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
        auto* r =
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, name, type, 0, 256), nullptr);
        std::string out;
        if (r && xcb_get_property_value_length(r) > 0) {
            const auto* v = static_cast<const char*>(xcb_get_property_value(r));
            if (type == XCB_ATOM_CARDINAL)
                out = std::to_string(*reinterpret_cast<const uint32_t*>(v));
            else
                out.assign(v, static_cast<size_t>(xcb_get_property_value_length(r)));
        }
        free(r);
        return out;
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_atom_t pid_ = XCB_ATOM_NONE;
    bool ok_ = false;
};

// A few lines of /proc/<pid>/...: the CPU time used so far (clock ticks) and the peak
// resident memory (kB).
long cpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

// The distinct image format plugins mapped into the process.
int imagePlugins(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::vector<std::string> seen;
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find("/imageformats/");
        if (at == std::string::npos) continue;
        const std::string file = line.substr(at);
        if (std::find(seen.begin(), seen.end(), file) == seen.end()) seen.push_back(file);
    }
    return static_cast<int>(seen.size());
}

long peakKilobytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

struct Start {
    double visibleMs = -1;  // from the start until the window was on the screen
    double peakMb = -1;     // once the start settled
    int imagePlugins = 0;   // then
};

// Starts program in home, waits for its window and for the start to settle, then ends it as
// a logout does.
Start startOnce(Display& display, const fs::path& program, const std::string& title,
                const fs::path& home) {
    Start s;
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) return s;
    const auto deadline = t0 + std::chrono::seconds(60);
    while (Clock::now() < deadline && waitpid(pid, nullptr, WNOHANG) == 0) {
        if (display.shows(pid, title)) {
            s.visibleMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (s.visibleMs >= 0) {
        // Settled: less than a hundredth of a second of work in a quarter of a second.
        long before = cpuTicks(pid);
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const long now = cpuTicks(pid);
            const bool idle = now - before < std::max(1L, sysconf(_SC_CLK_TCK) / 100);
            before = now;
            if (idle) break;
        }
        s.peakMb = peakKilobytes(pid) / 1024.0;
        s.imagePlugins = imagePlugins(pid);
    }
    kill(pid, SIGTERM);
    for (int i = 0; i < 200 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return s;
}

// A home whose user folder a first start has prepared (the samples copied, the settings
// written, the start document chosen); removed when the benchmark ends.
std::optional<fs::path> g_home;

std::optional<fs::path> preparedHome(Display& display, const fs::path& habitor) {
    auto& home = g_home;
    if (home) return home;
    char pattern[] = "/tmp/habitor-start-XXXXXX";
    if (!mkdtemp(pattern)) return std::nullopt;
    const fs::path h = pattern;
    fs::create_directories(h / "run");
    fs::permissions(h / "run", fs::perms::owner_all, fs::perm_options::replace);
    // The user folder is there, so no first-start box waits for an answer.
    fs::create_directories(h / "data" / "Habitor");
    home = h;
    if (startOnce(display, habitor, "Habitor - Crystal Morphology", h).visibleMs < 0)
        return std::nullopt;
    return home;
}

void BM_StartToVisibleWindow(benchmark::State& state) {
    Display display;
    const fs::path habitor = programFolder() / "Habitor";
    const fs::path peer = programFolder() / "start_peer_gl";
    if (!std::getenv("DISPLAY") || !display.ok()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    if (!fs::exists(habitor) || !fs::exists(peer)) {
        state.SkipWithError("Habitor and start_peer_gl are built beside this benchmark");
        return;
    }
    const auto home = preparedHome(display, habitor);
    if (!home) {
        state.SkipWithError("the first start did not show the window");
        return;
    }
    double ms = 0, peerMs = 0, mb = 0, peerMb = 0;
    int plugins = 0;
    for (auto _ : state) {
        const Start p = startOnce(display, peer, "Minimal OpenGL window", *home);
        const Start h = startOnce(display, habitor, "Habitor - Crystal Morphology", *home);
        if (p.visibleMs < 0 || h.visibleMs < 0 || p.peakMb < 0 || h.peakMb < 0) {
            state.SkipWithError("a window did not show");
            return;
        }
        state.SetIterationTime(h.visibleMs / 1000);
        ms += h.visibleMs, peerMs += p.visibleMs, mb += h.peakMb, peerMb += p.peakMb;
        plugins = std::max(plugins, h.imagePlugins);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["habitor_ms"] = ms / n;
    state.counters["peer_ms"] = peerMs / n;
    state.counters["ratio"] = ms / peerMs;
    state.counters["habitor_MB"] = mb / n;
    state.counters["peer_MB"] = peerMb / n;
    state.counters["memory_ratio"] = mb / peerMb;
    state.counters["ratio_goal"] = 1.35;
    state.counters["memory_goal"] = 1.25;
    state.counters["image_plugins"] = plugins;
}
BENCHMARK(BM_StartToVisibleWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The figures are taken with llvmpipe drawing on one core; the started programs inherit it.
    setenv("LP_NUM_THREADS", "1", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    if (g_home) fs::remove_all(*g_home, ec);
    return 0;
}
