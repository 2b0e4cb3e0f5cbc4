// One step of the distance slider on a crystal of 150 faces: the ticked faces' distances
// are rewritten in the table and the solid is rebuilt from the whole table (no GL scene).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSlider>
#include <cmath>
#include <memory>

#include "editor/qt/face_editor.h"
#include "engine/model.h"
#include "platform/conv.h"

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "editor_bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *a;
}

void BM_SliderStep150Faces(benchmark::State& state) {
    app();
    QWidget page;
    auto c = mQV4EDITOR::createEditorControls(&page);
    mQV4EDITOR::FaceEditor ed(c, {});
    ed.initEditor();
    ed.initPointGroupList();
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
                c.grid1->setTextMatrix(r, 5, conv::str(static_cast<float>(1 + 0.05 * n)));
                c.grid1->setBackColor(r, 1, 0x3366CC);
            }
    ed.applyEditor(0);
    for (int i = 1; i <= 150; i += 10) c.grid1->setTextMatrix(i, 0, "[x]");
    ed.shiftDistances(0);  // captures the base distances
    int v = 0;
    for (auto _ : state) {
        v = v == 10 ? -10 : 10;
        c.slD->setValue(v);
    }
    state.counters["faces"] = mBFDHQV4::engine().faceCount;
    state.counters["vertices"] = mBFDHQV4::engine().vertexCount;
}
BENCHMARK(BM_SliderStep150Faces)->Unit(benchmark::kMillisecond);

}  // namespace
