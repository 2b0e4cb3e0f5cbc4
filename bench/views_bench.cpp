// The 3D view's costs: compiling every display list of a crystal of 200 or 800 faces (the
// builders alone, and into OpenGL) and a full redraw at 800 x 600, with the start's settings
// (edges as cylinders, translucent faces) and with edge lines as well. The OpenGL cases need
// a display (Xvfb with Mesa's llvmpipe will do) and are skipped without one.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>

#include "engine/model.h"
#include "gl_application.h"
#include "tests/views/crystal_fixture.h"
#include "views/list_sink.h"
#include "views/qt/canvas_handlers.h"
#include "views/qt/gl_canvas.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "views/scene_lists.h"
#include "views/view_state.h"

namespace {

using views::CountingSink;

// Makes the fixture's crystal in the shared engine and returns how many of its faces are flagged
// present. That can be fewer than the number asked for, so the cases report this count beside
// their times.
int sphereLike(int faces) {
    viewtest::makeSphereLike(faces);
    int present = 0;
    for (int i = 0; i < mBFDHQV4::engine().faceCount; ++i)
        if (mBFDHQV4::engine().faceList[i].present) ++present;
    return present;
}

// Runs the builders into a CountingSink, so no OpenGL call and no display is needed. The crystal
// is made before the loop and stays out of the timing.
void BM_ListBuilders(benchmark::State& state) {
    views::resetViewState();
    views::applyStartDefaults();
    const int present = sphereLike(static_cast<int>(state.range(0)));
    CountingSink s;
    for (auto _ : state) {
        views::ListBook book;
        // The book is made anew in each pass and sized from the engine's face count, which is why
        // sphereLike has to run first.
        book.reset(mBFDHQV4::engine().faceCount + 101);
        views::buildAxesList(s, book);
        views::buildCellFrameList(s, book);
        views::buildEdgeLinesList(s, book);
        views::buildCylinderList(s, book, 0.01f);
        views::buildNormalsList(s, book);
        views::buildFacesList(s, book, 0);
        benchmark::DoNotOptimize(s.count);
    }
    state.counters["faces"] = present;
}
BENCHMARK(BM_ListBuilders)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

// One 800 x 600 canvas for the OpenGL cases, made on first use.
struct GLHost {
    std::unique_ptr<QWidget> win;
    views::glxCtl* canvas = nullptr;
};

// Tries once to make the window and remembers the outcome: a failed first call leaves host null,
// and later calls return that null at once instead of waiting again.
GLHost* glHost() {
    static GLHost* host = nullptr;
    static bool tried = false;
    if (tried) return host;
    tried = true;
    if (!qApp || !std::getenv("DISPLAY")) return nullptr;
    host = new GLHost;
    host->win = std::make_unique<QWidget>();
    host->win->resize(800, 600);
    host->canvas = new views::glxCtl(host->win.get());
    host->canvas->setGeometry(0, 0, 800, 600);
    new views::CanvasHandlers(host->canvas, views::CanvasHandlerOptions{}, host->win.get());
    // Both globals are set before show(), since the event loop below can already run the canvas's
    // OpenGL callbacks.
    views::glCanvas = host->canvas;
    views::glScene = new views::CXXX;
    views::resetViewState();
    views::applyStartDefaults();
    host->win->show();
    // A QOpenGLWidget becomes valid only when its context is made, which takes events. 200 rounds
    // of up to 20 ms bound the wait to roughly 4 s.
    for (int i = 0; i < 200 && !host->canvas->isValid(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!host->canvas->isValid()) {
        delete host;
        host = nullptr;
    }
    return host;
}

void BM_SetBFDHDataGL(benchmark::State& state) {
    GLHost* h = glHost();
    if (!h) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    // The cases share one view state, and the redraw case changes the edge line switch, so the
    // start's settings are put back first.
    views::applyStartDefaults();
    state.counters["faces"] = sphereLike(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        views::glScene->setBFDHData();
        // Without glFinish the timing would end when the commands are queued, not when OpenGL has
        // carried them out.
        glFinish();
    }
}
BENCHMARK(BM_SetBFDHDataGL)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_FullRedraw800x600(benchmark::State& state) {
    GLHost* h = glHost();
    if (!h) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    views::applyStartDefaults();
    const int present = sphereLike(static_cast<int>(state.range(0)));
    views::viewState().optionSwitch[views::swEdgeLines] = state.range(1);
    // The lists are compiled here, after the switch is set and before the loop, so that the loop
    // times drawing alone.
    views::glScene->setBFDHData();
    views::glScene->zoomOrtho();
    views::glScene->clinoGraphic();
    for (auto _ : state) {
        views::glScene->keyRotate(1, 0.2f, true);
        views::glScene->Refresh();
        glFinish();
    }
    state.counters["faces"] = present;
    // kIsRate divides the count by the elapsed time: 50 frames in 2 s show as 25.
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Arguments: faces, edge lines on.
BENCHMARK(BM_FullRedraw800x600)
    ->Args({200, 0})
    ->Args({200, 1})
    ->Args({800, 0})
    ->Args({800, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Held until main returns, so the application outlives the cases that use its widgets.
    const auto app = benchgl::applicationIfDisplayed(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
