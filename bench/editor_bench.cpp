// One step of the distance slider on a crystal of 150 faces: the ticked faces' distances
// are rewritten in the table and the solid is rebuilt from the whole table (no GL scene).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSlider>
#include <QTest>
#include <cmath>
#include <memory>

#include "editor/qt/face_editor.h"
#include "engine/model.h"
#include "platform/conv.h"
#include "views/qt/gl_canvas.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "views/view_state.h"

namespace {

// QApplication keeps references to argc and argv, so they are static and outlive it. Both
// benchmarks call this before making a widget, and the platform has to be chosen before the
// constructor runs.
QApplication& app() {
    static int argc = 1;
    static char name[] = "editor_bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> a = [] {
        // With a display the redraw benchmark renders for real; without one only the table
        // to solid part runs.
        if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *a;
}

// Fills table rows 1 to 150 and leaves row 0 alone. Each h below zero gives 49 rows, so h = -1
// ends at row 147 and the last three are (0 -3 -3), (0 -3 -2) and (0 -3 -1). Indices are not
// reduced: (-1 -1 -1) and (-2 -2 -2) are separate rows with parallel planes.
void fillCrystal(mQV4EDITOR::EditorControls& c) {
    int r = 0;
    for (int h = -3; h <= 3 && r < 150; ++h)
        for (int k = -3; k <= 3 && r < 150; ++k)
            for (int l = -3; l <= 3 && r < 150; ++l) {
                if (h == 0 && k == 0 && l == 0) continue;
                ++r;
                const double n = std::sqrt(double(h * h + k * k + l * l));
                c.grid1->setTextMatrix(r, 2, conv::str(h));
                c.grid1->setTextMatrix(r, 3, conv::str(k));
                c.grid1->setTextMatrix(r, 4, conv::str(l));
                // The distance grows with the length of the index vector: (-3 -3 -3) gets 1 + 0.05
                // * 5.196, about 1.26, and (0 -3 -1) about 1.16.
                c.grid1->setTextMatrix(r, 5, conv::str(static_cast<float>(1 + 0.05 * n)));
                c.grid1->setBackColor(r, 1, 0x3366CC);
            }
}

void BM_SliderStep150Faces(benchmark::State& state) {
    app();
    QWidget page;
    auto c = mQV4EDITOR::createEditorControls(&page);
    mQV4EDITOR::FaceEditor ed(c, {});
    ed.initEditor();
    ed.initPointGroupList();
    fillCrystal(c);
    ed.applyEditor(0);
    // Ticks 15 rows: 1, 11, 21 and so on up to 141.
    for (int i = 1; i <= 150; i += 10) c.grid1->setTextMatrix(i, 0, "[x]");
    ed.shiftDistances(0);  // captures the base distances
    int v = 0;
    for (auto _ : state) {
        // Goes 10, -10, 10 and so on, so every call changes the value. QSlider emits valueChanged
        // only on a change, and a repeated value would time nothing.
        v = v == 10 ? -10 : 10;
        c.slD->setValue(v);
    }
    state.counters["faces"] = mBFDHQV4::engine().faceCount;
    state.counters["vertices"] = mBFDHQV4::engine().vertexCount;
}
BENCHMARK(BM_SliderStep150Faces)->Unit(benchmark::kMillisecond);

// The same step through to a rendered frame of the 3D view (needs a display).
void BM_SliderStep150FacesRedrawn(benchmark::State& state) {
    app();
    if (QGuiApplication::platformName() == "offscreen") {
        state.SkipWithError("no display for the 3D view");
        return;
    }
    views::resetViewState();
    views::applyStartDefaults();
    QWidget win;
    win.resize(900, 600);
    auto* canvas = new views::glxCtl(&win);
    canvas->setGeometry(340, 0, 560, 600);
    views::glCanvas = canvas;
    views::glScene = new views::CXXX;
    canvas->start();
    QWidget* panel = new QWidget(&win);
    panel->setGeometry(0, 0, 340, 600);
    auto c = mQV4EDITOR::createEditorControls(panel);
    c.grid1->setGeometry(0, 0, 340, 600);
    mQV4EDITOR::EditorHooks h;
    // The hooks look up glScene when they are called, so the scene must stay alive until the last
    // slider step.
    h.setBFDHData = [] { views::glScene->setBFDHData(); };
    h.setCellFrameData = [] { views::glScene->setCellFrameData(); };
    h.zoomOrtho = [] { views::glScene->zoomOrtho(); };
    h.Refresh = [] { views::glScene->Refresh(); };
    mQV4EDITOR::FaceEditor ed(c, h);
    ed.initEditor();
    ed.initPointGroupList();
    win.show();
    // Waits at most 50 * 20 ms = 1 s for the canvas to become valid. qWait keeps processing
    // events, which the window needs in order to appear.
    for (int i = 0; i < 50 && !canvas->isValid(); ++i) QTest::qWait(20);
    fillCrystal(c);
    ed.applyEditor(0);
    for (int i = 1; i <= 150; i += 10) c.grid1->setTextMatrix(i, 0, "[x]");
    ed.shiftDistances(0);
    // Taken after the setup, so frames drawn while the crystal was being prepared are not counted.
    const long before = canvas->framesRendered();
    int v = 0;
    for (auto _ : state) {
        v = v == 10 ? -10 : 10;
        c.slD->setValue(v);
    }
    // Frames per slider step: 60 new frames over 60 steps give 1, and a lower figure means some
    // steps did not get a frame of their own.
    state.counters["frames"] =
        double(canvas->framesRendered() - before) / double(state.iterations());
    // The scene has no parent widget to delete it, unlike the canvas and the panel, which go with
    // win.
    delete views::glScene;
    views::glScene = nullptr;
}
BENCHMARK(BM_SliderStep150FacesRedrawn)->Unit(benchmark::kMillisecond);

}  // namespace
