// The vertex search and the whole solid build, with qhull's half-space intersection of the
// same planes in the same run as the floor to compare with. Face sets: random Miller planes
// tangent to the unit sphere and whole shells of lattice planes of a cubic cell (every plane a
// face in both) from 100 to 6,400 planes, 6,553 tangent planes 1e5 times the crystal's size from
// its origin, 6,553 planes touching a needle of aspect 1e6 at its corners, and the BFDH faces
// of real cells (most of them absent). SolidVsQhull times the engine's build and qhull's whole
// library call on the same input in each iteration, both in the thread's CPU time (what other
// programs on the machine do costs neither), and prints the ratio; qhull's hull alone, with its
// input already read, is timed apart.
#include <benchmark/benchmark.h>
#include <libqhull_r/qhull_ra.h>
#include <time.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "engine/model.h"
#include "face_sets.h"

using namespace mBFDHQV4;

namespace {

struct NamedSet {
    std::string name;
    std::function<benchsets::FaceSet()> make;
};

// The ratio to qhull each build should stay under: 10 for crystals of every plane a face (also
// far from their origin, and the needle whose ends are clusters of thousands of planes), 4 for
// the BFDH sets of real cells, whose planes are mostly absent.
double goalOf(const std::string& name) {
    return name.rfind("BFDH", 0) == 0 ? 4 : 10;
}

const std::vector<NamedSet>& namedSets() {
    static const std::vector<NamedSet> sets = [] {
        std::vector<NamedSet> v;
        for (int n : {100, 400, 800, 1600, 3200, 6400}) {
            const unsigned seed = 2026u + 100u * static_cast<unsigned>(n);
            v.push_back({"Tangent" + std::to_string(n),
                         [n, seed] { return benchsets::randomTangent(n, seed); }});
        }
        for (int n : {100, 400, 800, 1600, 3200, 6400})
            v.push_back({"Shells" + std::to_string(n), [n] { return benchsets::wholeShells(n); }});
        v.push_back({"Tangent6553Away1e5", [] {
                         return benchsets::movedAway(benchsets::randomTangent(6553, 2027), 1e5);
                     }});
        v.push_back({"Needle6553", [] { return benchsets::needle(6553, 2028); }});
        using benchsets::bfdhFaces;
        v.push_back({"BFDHOlivine", [] {
                         return bfdhFaces({4.756f, 10.207f, 5.98f, 90, 90, 90}, 0);
                     }});
        v.push_back({"BFDHMuscovite", [] {
                         return bfdhFaces({5.19f, 9.03f, 20.11f, 90, 95.78f, 90}, 0);
                     }});
        v.push_back({"BFDHStibnite", [] {
                         return bfdhFaces({11.23f, 11.31f, 3.84f, 90, 90, 90}, 0);
                     }});
        v.push_back({"BFDHAnthophyllite", [] {
                         return bfdhFaces({18.56f, 18.08f, 5.28f, 90, 90, 90}, 0);
                     }});
        v.push_back({"BFDHPlatyTriclinic", [] { return benchsets::platyBFDH(); }});
        v.push_back({"BFDHPlatyTriclinicIndex8", [] { return benchsets::platyBFDH(8); }});
        v.push_back({"BFDHMuscoviteIndex10", [] {
                         return bfdhFaces({5.19f, 9.03f, 20.11f, 90, 95.78f, 90}, 10);
                     }});
        return v;
    }();
    return sets;
}

const benchsets::FaceSet& faceSet(int which) {
    static std::map<int, benchsets::FaceSet> made;
    auto it = made.find(which);
    if (it != made.end()) return it->second;
    return made.emplace(which, namedSets()[which].make()).first->second;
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

void freeQhull(qhT* qh) {
    qh_freeqhull(qh, !qh_ALL);
    int curlong = 0, totlong = 0;
    qh_memfreeshort(qh, &curlong, &totlong);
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

// qhull's options for the half-spaces of a set: its point inside them as the feasible point.
std::vector<char> qhullFlags(const benchsets::FaceSet& set) {
    char text[128];
    std::snprintf(text, sizeof text, "qhull H%.17g,%.17g,%.17g", set.inside[0], set.inside[1],
                  set.inside[2]);
    return std::vector<char>(text, text + std::strlen(text) + 1);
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
    std::vector<char> flags = qhullFlags(faceSet(which));
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        halfspaces = input;
        qhT qhT_storage;
        qhT* qh = &qhT_storage;
        QHULL_LIB_CHECK
        const bool read =
            qhullRead(qh, halfspaces.data(), static_cast<int>(planes.size()), flags.data());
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

// qhull's whole half-space call on a copy of the input (it transforms its input in place);
// false when it fails. Returns the number of corners it found.
int qhullSolid(const std::vector<coordT>& input, std::vector<coordT>& scratch, int count,
               std::vector<char>& flags) {
    scratch = input;
    qhT qhT_storage;
    qhT* qh = &qhT_storage;
    QHULL_LIB_CHECK
    qh_zero(qh, stderr);
    const int code =
        qh_new_qhull(qh, 4, count, scratch.data(), False, flags.data(), nullptr, stderr);
    const int facets = code == 0 ? qh->num_facets : -1;
    freeQhull(qh);
    return facets;
}

// The CPU time of this thread so far.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The engine's build and qhull's on the same planes, one after the other in every iteration:
// the time shown is the engine's, beside it qhull's and their ratio.
void BM_SolidVsQhull(benchmark::State& state, int which) {
    prepare(state, which);
    const auto& planes = faceSet(which).planes;
    std::vector<coordT> input, scratch;
    for (const auto& p : planes) input.insert(input.end(), {p.nx, p.ny, p.nz, -p.d});
    std::vector<char> flags = qhullFlags(faceSet(which));
    double engineSeconds = 0, qhullSeconds = 0;
    int corners = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        findVertices();
        buildFacePolygons();
        benchmark::DoNotOptimize(engine().vertexCount);
        const double t1 = threadSeconds();
        corners = qhullSolid(input, scratch, static_cast<int>(planes.size()), flags);
        const double t2 = threadSeconds();
        if (corners < 0) state.SkipWithError("qhull failed");
        engineSeconds += t1 - t0;
        qhullSeconds += t2 - t1;
        state.SetIterationTime(t1 - t0);
    }
    countResult(state);
    state.counters["qhull_vertices"] = corners;
    const double n = static_cast<double>(state.iterations());
    state.counters["qhull_ms"] = 1e3 * qhullSeconds / n;
    state.counters["ratio"] = qhullSeconds > 0 ? engineSeconds / qhullSeconds : 0;
    state.counters["goal"] = goalOf(namedSets()[which].name);
}

const bool registered = [] {
    const auto& sets = namedSets();
    for (int which = 0; which < static_cast<int>(sets.size()); ++which) {
        const std::string& s = sets[which].name;
        benchmark::RegisterBenchmark(("SolidVsQhull/" + s).c_str(), BM_SolidVsQhull, which)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("VertexSearch/" + s).c_str(), BM_VertexSearch, which)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("QhullHalfspacesHullOnly/" + s).c_str(),
                                     BM_QhullHalfspacesHullOnly, which)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
