// The vertex search and the whole solid build, with qhull's half-space intersection of the
// same planes in the same run as the floor to compare with, timed two ways: the whole library
// call, and the hull alone with its input already read. Face sets: random Miller planes
// tangent to the unit sphere (100, 400, 800), whole shells of lattice planes where every
// plane is a face (400), and the BFDH habit of a platy triclinic cell (about 425 planes).
// The straightforward search over every triple is timed where it takes well under a second.
#include <benchmark/benchmark.h>
#include <libqhull_r/qhull_ra.h>

#include <csetjmp>
#include <cstdio>
#include <map>
#include <string>

#include "engine/model.h"
#include "face_sets.h"

using namespace mBFDHQV4;

namespace {

enum Set { Random100, Random400, Random800, Shells400, PlatyBFDH };

const benchsets::FaceSet& faceSet(int which) {
    static std::map<int, benchsets::FaceSet> made;
    auto it = made.find(which);
    if (it != made.end()) return it->second;
    benchsets::FaceSet set;
    switch (which) {
        case Random100:
            set = benchsets::randomTangent(100, 2126);
            break;
        case Random400:
            set = benchsets::randomTangent(400, 2426);
            break;
        case Random800:
            set = benchsets::randomTangent(800, 2826);
            break;
        case Shells400:
            set = benchsets::wholeShells(400);
            break;
        default:
            set = benchsets::platyBFDH();
            break;
    }
    return made.emplace(which, std::move(set)).first->second;
}

void prepare(benchmark::State& state, int which) {
    resetEngine();
    const auto& set = faceSet(which);
    setCellParameters(set.cell);
    benchsets::load(set);
    state.counters["planes"] = static_cast<double>(set.planes.size());
}

void countResult(benchmark::State& state) {
    const auto& e = engine();
    state.counters["vertices"] = e.vertexCount;
    int present = 0;
    for (int f = 0; f < e.faceCount; ++f) present += e.faceList[f].present != 0;
    state.counters["present"] = present;
}

void BM_VertexSearch(benchmark::State& state, int which) {
    prepare(state, which);
    for (auto _ : state) {
        findVertices();
        benchmark::DoNotOptimize(engine().vertexCount);
    }
    buildFacePolygons();
    countResult(state);
}

void BM_VertexSearchStraightforward(benchmark::State& state, int which) {
    prepare(state, which);
    for (auto _ : state) {
        findVertices(VertexSearch::Straightforward);
        benchmark::DoNotOptimize(engine().vertexCount);
    }
    buildFacePolygons();
    countResult(state);
}

void BM_SolidBuild(benchmark::State& state, int which) {
    prepare(state, which);
    for (auto _ : state) {
        findVertices();
        buildFacePolygons();
        benchmark::DoNotOptimize(engine().vertexCount);
    }
    countResult(state);
}

void freeQhull(qhT* qh) {
    qh_freeqhull(qh, !qh_ALL);
    int curlong = 0, totlong = 0;
    qh_memfreeshort(qh, &curlong, &totlong);
}

// qhull's intersection of the half-spaces n . x <= D about the origin (inside every one of
// these solids), as the dual convex hull: the floor for the vertex search.
void BM_QhullHalfspaces(benchmark::State& state, int which) {
    prepare(state, which);
    const auto& planes = faceSet(which).planes;
    std::vector<coordT> input;
    for (const auto& p : planes) input.insert(input.end(), {p.nx, p.ny, p.nz, -p.d});
    std::vector<coordT> points(input.size());
    char flags[] = "qhull H0";
    int facets = 0;
    for (auto _ : state) {
        points = input;  // qhull transforms its input in place
        qhT qhT_storage;
        qhT* qh = &qhT_storage;
        QHULL_LIB_CHECK
        qh_zero(qh, stderr);
        const int code = qh_new_qhull(qh, 4, static_cast<int>(planes.size()), points.data(), False,
                                      flags, nullptr, stderr);
        if (code != 0) state.SkipWithError("qhull failed");
        facets = qh->num_facets;
        freeQhull(qh);
    }
    state.counters["vertices"] = facets;  // a facet of the dual hull is a vertex
}

// What qh_new_qhull does before it builds the hull: reads the options, turns the half-spaces
// into the dual points about the feasible point and stores them. qhull reports its errors by
// a long jump back here, so nothing with a destructor lives in this frame.
bool qhullRead(qhT* qh, coordT* halfspaces, int count, char* flags) {
    qh_zero(qh, stderr);
    qh_meminit(qh, stderr);
    qh_initqhull_start(qh, nullptr, nullptr, stderr);
    if (setjmp(qh->errexit)) return false;
    qh->NOerrexit = False;
    qh_initflags(qh, flags);
    qh_setfeasible(qh, 3);
    coordT* dual = qh_sethalfspace_all(qh, 4, count, halfspaces, qh->feasible_point);
    qh_init_B(qh, dual, count, 3, True);
    qh->NOerrexit = True;
    return true;
}

// The rest of qh_new_qhull, then the corner of the solid each facet of the dual hull stands
// for (as qhull's own "Fp" output computes it): the part that compares with the vertex search.
bool qhullHull(qhT* qh, coordT* corners, int& count) {
    if (setjmp(qh->errexit)) return false;
    qh->NOerrexit = False;
    qh_qhull(qh);
    qh_check_output(qh);
    qh_prepare_output(qh);
    count = 0;
    for (facetT* f = qh->facet_list; f && f->next; f = f->next) {
        if (f->offset >= 0) continue;  // a direction in which the solid is open
        for (int k = 0; k < 3; ++k)
            corners[3 * count + k] = -f->normal[k] / f->offset + qh->feasible_point[k];
        ++count;
    }
    qh->NOerrexit = True;
    return true;
}

// qhull's hull alone: options, the dual transformation and the freeing afterwards are left
// out of the time.
void BM_QhullHalfspacesHullOnly(benchmark::State& state, int which) {
    prepare(state, which);
    const auto& planes = faceSet(which).planes;
    std::vector<coordT> input;
    for (const auto& p : planes) input.insert(input.end(), {p.nx, p.ny, p.nz, -p.d});
    std::vector<coordT> halfspaces;
    // At most 2N - 4 corners for N planes.
    std::vector<coordT> corners(6 * planes.size() + 6);
    char flags[] = "qhull H0";
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        halfspaces = input;
        qhT qhT_storage;
        qhT* qh = &qhT_storage;
        QHULL_LIB_CHECK
        const bool read = qhullRead(qh, halfspaces.data(), static_cast<int>(planes.size()), flags);
        state.ResumeTiming();
        const bool built = read && qhullHull(qh, corners.data(), count);
        benchmark::DoNotOptimize(corners.data());
        state.PauseTiming();
        if (!built) state.SkipWithError("qhull failed");
        freeQhull(qh);
        state.ResumeTiming();
    }
    state.counters["vertices"] = count;
}

const bool registered = [] {
    const std::pair<const char*, int> all[] = {{"Random100", Random100},
                                               {"Random400", Random400},
                                               {"Random800", Random800},
                                               {"Shells400", Shells400},
                                               {"PlatyBFDH425", PlatyBFDH}};
    for (const auto& [name, which] : all) {
        const std::string s = name;
        benchmark::RegisterBenchmark(("VertexSearch/" + s).c_str(), BM_VertexSearch, which)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("SolidBuild/" + s).c_str(), BM_SolidBuild, which)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("QhullHalfspaces/" + s).c_str(), BM_QhullHalfspaces, which)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("QhullHalfspacesHullOnly/" + s).c_str(),
                                     BM_QhullHalfspacesHullOnly, which)
            ->Unit(benchmark::kMillisecond);
        if (which != Random800 && which != Shells400)
            benchmark::RegisterBenchmark(("VertexSearchStraightforward/" + s).c_str(),
                                         BM_VertexSearchStraightforward, which)
                ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
