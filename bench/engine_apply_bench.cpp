// A BFDH run from enumeration to the built solid, and recomputations of the face table with
// the absent-face adjustment: a cube with a far corner face, and the BFDH habit of a platy
// triclinic cell (about 425 faces, most absent at first), end to end. The platy table's 50
// builds are set against 50 single builds of its solid in the same run.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/apply.h"
#include "engine/bfdh.h"
#include "engine/grid.h"
#include "engine/links.h"
#include "engine/model.h"
#include "face_sets.h"
#include "platform/conv.h"

namespace {

void BM_BFDHTriclinicMaxIndex6(benchmark::State& state) {
    mBFDHQV4::resetEngine();
    auto& o = mBFDHQV4::engine().bfdhOptions;
    o.maxIndex = 6;
    o.randomColors = 1;
    for (auto _ : state) {
        mBFDHQV4::CellArray cell{5.2f, 6.9f, 8.3f, 78, 84, 97};
        mBFDHQV4::runBFDH(cell, nullptr, 1);
        benchmark::DoNotOptimize(mBFDHQV4::engine().vertexCount);
    }
    state.counters["faces"] = mBFDHQV4::engine().faceCount;
}
BENCHMARK(BM_BFDHTriclinicMaxIndex6)->Unit(benchmark::kMillisecond);

void BM_ApplyCubePlusCornerAdjusted(benchmark::State& state) {
    mBFDHQV4::resetEngine();
    links::resetLinks();
    for (auto _ : state) {
        state.PauseTiming();
        links::MemoryGrid grid;
        const char* rows[7][3] = {{"1", "0", "0"},  {"-1", "0", "0"}, {"0", "1", "0"},
                                  {"0", "-1", "0"}, {"0", "0", "1"},  {"0", "0", "-1"},
                                  {"1", "1", "1"}};
        for (int r = 0; r < 7; ++r)
            grid.setFace(r + 1, rows[r][0], rows[r][1], rows[r][2], r < 6 ? "1" : "5");
        mBFDHQV4::CellArray cell{5, 5, 5, 90, 90, 90};
        state.ResumeTiming();
        mBFDHQV4::applyEditorFaces(cell, grid, 1);
    }
}
BENCHMARK(BM_ApplyCubePlusCornerAdjusted)->Unit(benchmark::kMillisecond);

// The platy table's 50 builds of the automatic adjustment, end to end; beside them, as their
// bound, 50 times one build of the solid of the table as given, and the ratio of the two.
void BM_ApplyPlatyBFDHAdjusted(benchmark::State& state) {
    const benchsets::FaceSet set = benchsets::platyBFDH();
    mBFDHQV4::resetEngine();
    links::resetLinks();
    auto fillTable = [&](links::MemoryGrid& grid) {
        for (size_t r = 0; r < set.planes.size(); ++r) {
            const auto& p = set.planes[r];
            grid.setFace(static_cast<int>(r) + 1, conv::str(p.h), conv::str(p.k), conv::str(p.l),
                         conv::str(p.d));
        }
    };
    using Clock = std::chrono::steady_clock;
    double adjusting = 0;  // seconds
    int moved = 0;
    for (auto _ : state) {
        links::MemoryGrid grid(static_cast<int>(set.planes.size()) + 2);
        fillTable(grid);
        mBFDHQV4::CellArray cell = set.cell;
        const auto t0 = Clock::now();
        mBFDHQV4::applyEditorFaces(cell, grid, 1);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(seconds);
        adjusting += seconds;
        moved = 0;
        for (size_t r = 0; r < set.planes.size(); ++r)
            moved += grid.textMatrix(static_cast<int>(r) + 1, 5) != conv::str(set.planes[r].d);
    }
    state.counters["faces"] = static_cast<double>(set.planes.size());
    state.counters["moved"] = moved;
    state.counters["absent"] = mBFDHQV4::engine().absentCount;

    // One build of the table as given, its planes from a recomputation without adjustment.
    links::MemoryGrid grid(static_cast<int>(set.planes.size()) + 2);
    fillTable(grid);
    mBFDHQV4::CellArray cell = set.cell;
    mBFDHQV4::applyEditorFaces(cell, grid, 0);
    constexpr int kBuilds = 50;
    const auto t0 = Clock::now();
    for (int b = 0; b < kBuilds; ++b) {
        mBFDHQV4::buildSolid();
        benchmark::DoNotOptimize(mBFDHQV4::engine().vertexCount);
    }
    const double bound = std::chrono::duration<double>(Clock::now() - t0).count();
    state.counters["bound_ms"] = 1e3 * bound;
    state.counters["ratio"] = adjusting / static_cast<double>(state.iterations()) / bound;
}
BENCHMARK(BM_ApplyPlatyBFDHAdjusted)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
