// Unfolding a solid into its paper net, at 36, 150, 425, 800, 1,600 and 6,400 faces (nearly
// all the face table holds): planes tangent to a sphere, spread evenly over it, every plane a
// face, built by the engine; and the BFDH habit of a platy triclinic cell by D = Exp(-0.01 d)
// (380 faces), whose net has many faces that would overlap where they first fit. Beside each
// unfolding, in the same run, the floor any unfolding stands on: one pass over every edge of
// every face, sorted into an edge -> face map. The row of an unfolding gives that floor
// ("floor_ms") and the unfolding's time over it ("ratio"). The nets of 1,600 and 6,400 faces
// are unfolded once more in a preview 1,024 times as large ("UnfoldFar"), where every
// coordinate of the net is 1,024 times as large: the same net, found with the same work
// ("looks", the placed faces the overlap test looked at), in about the same time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/bfdh.h"
#include "engine/model.h"
#include "face_sets.h"
#include "nets/net_model.h"

namespace {

constexpr float kPreviewWidth = 900, kPreviewHeight = 600;
constexpr int kSizes[] = {36, 150, 425, 800, 1600, 6400};

struct Solid {
    std::vector<mBFDHQV4::FaceRecord> faceList;
    int16_t faceCount = 0;
    int present = 0;
};

// Planes tangent to a sphere at n points spread evenly over it along a Fibonacci spiral:
// every plane a face, of five to seven corners and of about one size. The sphere's radius
// of 100 keeps the corners of 1,600 faces, which lie very near the planes around them,
// clear of the lengths the engine takes for nothing.
benchsets::FaceSet sphereOfFaces(int n) {
    benchsets::FaceSet set;
    set.cell = {10, 10, 10, 90, 90, 90};
    const double golden = 3.14159265358979 * (3 - std::sqrt(5.0));
    for (int i = 0; i < n; ++i) {
        const double z = 1 - (2.0 * i + 1) / n, r = std::sqrt(1 - z * z), phi = golden * i;
        set.planes.push_back({static_cast<float>(i), 0, 0, static_cast<float>(r * std::cos(phi)),
                              static_cast<float>(r * std::sin(phi)), static_cast<float>(z), 100});
    }
    return set;
}

Solid takeSolid() {
    const auto& e = mBFDHQV4::engine();
    Solid s{e.faceList, e.faceCount, 0};
    for (int i = 0; i <= s.faceCount && i < static_cast<int>(s.faceList.size()); ++i)
        s.present += s.faceList[i].present != 0;
    return s;
}

constexpr int kPlatyBFDH = 0;

// The solid of n faces, or with kPlatyBFDH the BFDH habit.
const Solid& solid(int faces) {
    static std::map<int, Solid> made;
    auto it = made.find(faces);
    if (it != made.end()) return it->second;
    mBFDHQV4::resetEngine();
    if (faces == kPlatyBFDH) {
        auto& o = mBFDHQV4::engine().bfdhOptions;
        o.maxIndex = 10;
        o.law = 1;
        o.k = 0.01f;
        mBFDHQV4::CellArray cell{4, 14, 24, 86, 93, 99};
        mBFDHQV4::runBFDH(cell, nullptr, 1);
    } else {
        const benchsets::FaceSet set = sphereOfFaces(faces);
        mBFDHQV4::setCellParameters(set.cell);
        benchsets::load(set);
        mBFDHQV4::findVertices();
        mBFDHQV4::buildFacePolygons();
    }
    return made.emplace(faces, takeSolid()).first->second;
}

// Every edge of every present face under the key of its two corner ids, sorted: who shares
// which edge, the least an unfolding has to know.
size_t edgeMap(const Solid& s, std::vector<std::pair<uint32_t, int32_t>>& edges) {
    edges.clear();
    int face = 0;
    for (int i = 0; i <= s.faceCount && i < static_cast<int>(s.faceList.size()); ++i) {
        const auto& f = s.faceList[i];
        if (f.present == 0) continue;
        for (int k = 0; k < f.cornerCount; ++k) {
            const int a = f.polygon[k].vertex, b = f.polygon[(k + 1) % f.cornerCount].vertex;
            edges.emplace_back(
                static_cast<uint32_t>(std::min(a, b)) << 16 | static_cast<uint32_t>(std::max(a, b)),
                face);
        }
        ++face;
    }
    std::sort(edges.begin(), edges.end());
    return edges.size();
}

// The floor in seconds: the best of repeated runs, so that the ratio is not the noise's.
double floorSeconds(const Solid& s) {
    std::vector<std::pair<uint32_t, int32_t>> edges;
    double best = 1e9;
    for (int r = 0; r < 200; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(edgeMap(s, edges));
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

void BM_Unfold(benchmark::State& state, int faces, float previewScale) {
    const Solid& s = solid(faces);
    const double floor = floorSeconds(s);
    nets::NetState net;
    nets::NetTexts texts;
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        try {
            nets::PolyNet(net, s.faceList, s.faceCount, kPreviewWidth * previewScale,
                          kPreviewHeight * previewScale, texts);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(net.netFaces.data());
    }
    state.counters["faces"] = s.present;
    state.counters["overlaps"] = net.overlapPairs;
    state.counters["looks"] = static_cast<double>(net.overlapLooks);
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["ratio"] = total / static_cast<double>(state.iterations()) / floor;
}

void BM_EdgeMapFloor(benchmark::State& state, int faces) {
    const Solid& s = solid(faces);
    std::vector<std::pair<uint32_t, int32_t>> edges;
    for (auto _ : state) benchmark::DoNotOptimize(edgeMap(s, edges));
    state.counters["faces"] = s.present;
    state.counters["edges"] = static_cast<double>(edges.size());
}

const bool registered = [] {
    std::vector<std::pair<std::string, int>> all;
    for (int n : kSizes) all.emplace_back(std::to_string(n), n);
    all.emplace_back("PlatyBFDH380", kPlatyBFDH);
    for (const auto& [name, faces] : all) {
        benchmark::RegisterBenchmark(("Unfold/" + name).c_str(), BM_Unfold, faces, 1.0f)
            ->Unit(benchmark::kMillisecond);
        if (faces == 1600 || faces == 6400)
            benchmark::RegisterBenchmark(("UnfoldFar/" + name).c_str(), BM_Unfold, faces, 1024.0f)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("EdgeMapFloor/" + name).c_str(), BM_EdgeMapFloor, faces)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
