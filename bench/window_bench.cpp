// What a user waits for in the real main window, each beside its bound timed in the same run:
// - Recalculate (Ctrl+Z) of a crystal of 150, 425 and 800 faces to the first frame that shows
//   it on the screen, against the engine's build of the same table plus one frame of that
//   crystal in the same window ("ratio", beside its "goal" of 1.5: the window adds at most
//   half the bound, so the frame hold must cost no repaint of the whole window);
// - "Auto-Adjust Distances" on the platy BFDH table (about 425 faces, most absent at first):
//   the command in the window against the engine's own run of the same 50 builds
//   ("adjust_ratio"), and to its first frame against that run plus one frame ("ratio").
// "frames" counts the frames the 3D view rendered for one command. Needs a display (Xvfb with
// Mesa's llvmpipe); llvmpipe draws on one core unless LP_NUM_THREADS says otherwise.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "engine/apply.h"
#include "engine/grid.h"
#include "face_sets.h"
#include "gl_application.h"
#include "platform/conv.h"
#include "tests/shell/window_fixture.h"
#include "views/qt/gl_canvas.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The real main window, made once for every case; it goes before the application does.
std::unique_ptr<windowtest::Window> g_window;

windowtest::Window* window() {
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (qApp && std::getenv("DISPLAY")) g_window = std::make_unique<windowtest::Window>();
    }
    return g_window.get();
}

// Lets the window finish what it has to do (layout, paints) before a timed step.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Runs the event loop until the canvas's window has put a frame on the screen.
bool waitForFrame(views::glxCtl* canvas) {
    QEventLoop loop;
    bool swapped = false;
    auto c = QObject::connect(canvas, &QOpenGLWidget::frameSwapped, &loop, [&] {
        swapped = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return swapped;
}

int32_t faceColour(size_t i) {
    return static_cast<int32_t>(0x203040 + (i * 0x2F1B37) % 0xC0C0C0);
}

// Types the crystal into the window's face table and cell fields.
void typeIntoWindow(windowtest::Window& win, const benchsets::FaceSet& set) {
    auto* g = win.grid();
    win.ed->clearTable();
    win.ed->setGridRows(static_cast<int16_t>(set.planes.size() + 10));
    for (size_t i = 0; i < set.planes.size(); ++i) {
        const auto& p = set.planes[i];
        const int r = static_cast<int>(i) + 1;
        g->setBackColor(r, 1, faceColour(i));
        g->setTextMatrix(r, 2, conv::str(p.h));
        g->setTextMatrix(r, 3, conv::str(p.k));
        g->setTextMatrix(r, 4, conv::str(p.l));
        g->setTextMatrix(r, 5, conv::str(p.d));
    }
    for (int i = 0; i < 6; ++i)
        win.cellField(i)->setText(
            QString::fromStdString(conv::str(set.cell[static_cast<size_t>(i)])));
}

void resetDistances(windowtest::Window& win, const benchsets::FaceSet& set) {
    for (size_t i = 0; i < set.planes.size(); ++i)
        win.grid()->setTextMatrix(static_cast<int>(i) + 1, 5, conv::str(set.planes[i].d));
}

// The same table for the engine alone.
std::unique_ptr<links::MemoryGrid> memoryTable(const benchsets::FaceSet& set) {
    auto grid = std::make_unique<links::MemoryGrid>(static_cast<int>(set.planes.size()) + 11);
    for (size_t i = 0; i < set.planes.size(); ++i) {
        const auto& p = set.planes[i];
        grid->setFace(static_cast<int>(i) + 1, conv::str(p.h), conv::str(p.k), conv::str(p.l),
                      conv::str(p.d), faceColour(i));
    }
    return grid;
}

double engineRun(const benchsets::FaceSet& set, int16_t autoAdjust) {
    auto grid = memoryTable(set);
    mBFDHQV4::CellArray cell = set.cell;
    const auto t0 = Clock::now();
    mBFDHQV4::applyEditorFaces(cell, *grid, autoAdjust);
    return msSince(t0);
}

// What the window's runs of a command add up to.
struct WindowRuns {
    double command = 0;  // from the choice until the command returns
    double toFrame = 0;  // from the choice until its frame is on the screen
    long frames = 0;     // frames the canvas rendered on the way
};

// A command of the Edit menu, as the user chooses it, to the first frame after it.
bool runCommand(windowtest::Window& win, const char* id, WindowRuns& runs) {
    QAction* a = win.w->menuAction(id);
    const long before = views::glCanvas->framesRendered();
    const auto t0 = Clock::now();
    a->trigger();
    const double command = msSince(t0);
    if (!waitForFrame(views::glCanvas)) return false;
    runs.toFrame += msSince(t0);
    runs.command += command;
    runs.frames += views::glCanvas->framesRendered() - before;
    return true;
}

// One more frame of the crystal on view, turned a little as a drag turns it.
double oneFrame() {
    const auto t0 = Clock::now();
    views::glScene->keyRotate(1, 0.2f, true);
    views::glScene->Refresh();
    if (!waitForFrame(views::glCanvas)) return -1;
    return msSince(t0);
}

// Per run: the window's times, the engine's and the one frame's; ratio is the window to its
// frame against the engine plus one frame.
void report(benchmark::State& state, const WindowRuns& w, double engine, double frame) {
    const double n = static_cast<double>(state.iterations());
    state.counters["window_ms"] = w.toFrame / n;
    state.counters["command_ms"] = w.command / n;
    state.counters["frames"] = static_cast<double>(w.frames) / n;
    state.counters["engine_ms"] = engine / n;
    state.counters["frame_ms"] = frame / n;
    state.counters["bound_ms"] = (engine + frame) / n;
    state.counters["ratio"] = w.toFrame / (engine + frame);
    state.counters["faces"] = mBFDHQV4::engine().faceCount;
}

// The timed loop of both cases: per run the engine alone on the table, the command in the
// window to its frame, and one more frame. adjust is the engine's and the command's switch.
// Returns the command's time against the engine's.
double timeCommand(benchmark::State& state, windowtest::Window& win, const benchsets::FaceSet& set,
                   int16_t adjust) {
    const char* command = adjust != 0 ? "mnu2(10)" : "mnu2(0)";
    WindowRuns runs;
    double engine = 0, frame = 0;
    for (auto _ : state) {
        engine += engineRun(set, adjust);
        if (adjust != 0) resetDistances(win, set);
        settle();
        const double before = runs.toFrame;
        const bool shown = runCommand(win, command, runs);
        settle();
        const double f = oneFrame();
        settle();
        if (!shown || f < 0) {
            state.SkipWithError("no frame came");
            return 0;
        }
        state.SetIterationTime((runs.toFrame - before) / 1000);
        frame += f;
    }
    report(state, runs, engine, frame);
    return runs.command / engine;
}

void BM_RecalculateToFrame(benchmark::State& state) {
    windowtest::Window* win = window();
    if (!win) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const benchsets::FaceSet set = benchsets::randomTangent(static_cast<int>(state.range(0)), 7);
    typeIntoWindow(*win, set);
    win->choose("mnu2(0)");
    settle();
    timeCommand(state, *win, set, 0);
    state.counters["goal"] = 1.5;
}
BENCHMARK(BM_RecalculateToFrame)
    ->Arg(150)
    ->Arg(425)
    ->Arg(800)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The adjustment itself is the command: adjust_ratio is its time against the engine's.
void BM_AutoAdjustPlatyBFDH(benchmark::State& state) {
    windowtest::Window* win = window();
    if (!win) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const benchsets::FaceSet set = benchsets::platyBFDH();
    typeIntoWindow(*win, set);
    settle();
    state.counters["adjust_ratio"] = timeCommand(state, *win, set, -1);
    state.counters["absent"] = mBFDHQV4::engine().absentCount;
}
BENCHMARK(BM_AutoAdjustPlatyBFDH)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The figures are taken with llvmpipe drawing on one core.
    setenv("LP_NUM_THREADS", "1", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const auto app = benchgl::applicationIfDisplayed(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_window.reset();
    return 0;
}
