// The solid construction (vertex search and face polygons) for crystals of 26, 100 and 400
// faces: random cells, random Miller indices, every plane tangent to the unit sphere. Before
// timing, each crystal's vertices are checked against the plain triple loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numeric>
#include <random>
#include <set>
#include <string>

#include "engine/model.h"

using namespace mBFDHQV4;

namespace {

void randomCrystal(int faces, unsigned seed) {
    resetEngine();
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> length(3, 15), angle(65, 115);
    while (!setCellParameters(
        {length(rng), length(rng), length(rng), angle(rng), angle(rng), angle(rng)})) {
    }
    std::uniform_int_distribution<int> index(-7, 7);
    std::set<std::array<int, 3>> used;
    auto& e = engine();
    allocatePlanes(faces + 1);
    e.planeCount = static_cast<int16_t>(faces);
    e.faceList.assign(static_cast<size_t>(faces) + 1, FaceRecord{});
    e.faceCount = static_cast<int16_t>(faces);
    int n = 0;
    while (n < faces) {
        int h = index(rng), k = index(rng), l = index(rng);
        const int g = std::gcd(std::gcd(std::abs(h), std::abs(k)), std::abs(l));
        if (g == 0) continue;
        h /= g, k /= g, l /= g;
        if (!used.insert({h, k, l}).second) continue;
        Vec3f v{float(h), float(k), float(l)};
        hklToNormal(v);
        e.planeH[n] = float(h), e.planeK[n] = float(k), e.planeL[n] = float(l);
        e.planeNormalX[n] = v[0], e.planeNormalY[n] = v[1], e.planeNormalZ[n] = v[2];
        e.planeWorkDistance[n] = e.planeDistance[n] = 1;
        e.faceList[n].normal = v;
        ++n;
    }
}

// The straightforward loop, planes tried in index order; true when it agrees bit for bit.
bool matchesPlainLoop() {
    const auto& e = engine();
    const int n = e.planeCount;
    std::vector<Vec3d> vertices;
    std::vector<std::string> faces;
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (int i = 0; i < n - 2; ++i)
        for (int j = i + 1; j < n - 1; ++j)
            for (int k = j + 1; k < n; ++k) {
                Mat3f A{{{e.planeNormalX[i], e.planeNormalY[i], e.planeNormalZ[i]},
                         {e.planeNormalX[j], e.planeNormalY[j], e.planeNormalZ[j]},
                         {e.planeNormalX[k], e.planeNormalY[k], e.planeNormalZ[k]}}};
                Mat3f inv;
                if (!solve3x3(A, inv)) continue;
                const double D[3] = {e.planeWorkDistance[i], e.planeWorkDistance[j],
                                     e.planeWorkDistance[k]};
                Vec3f p;
                for (int c = 0; c < 3; ++c)
                    p[c] =
                        static_cast<float>(inv[c][0] * D[0] + inv[c][1] * D[1] + inv[c][2] * D[2]);
                bool keep = true;
                for (int f = 0; f < n && keep; ++f) {
                    const float limit = static_cast<float>(double(e.planeWorkDistance[f]) + 0.0001);
                    const float s = static_cast<float>(double(e.planeNormalX[f]) * p[0] +
                                                       double(e.planeNormalY[f]) * p[1] +
                                                       double(e.planeNormalZ[f]) * p[2]);
                    keep = !(s > limit);
                }
                if (keep) {
                    for (size_t m = 0; m < vertices.size(); ++m) {
                        const auto& v = vertices[m];
                        const float d = static_cast<float>(std::sqrt(
                            square(p[0] - v[0]) + square(p[1] - v[1]) + square(p[2] - v[2])));
                        if (d < 0.001f) {
                            for (int idx : {i, j, k}) {
                                const std::string t = "." + std::to_string(idx) + ".";
                                if (faces[m].find(t) == std::string::npos)
                                    faces[m] += std::to_string(idx) + ".";
                            }
                            keep = false;
                        }
                    }
                }
                if (keep && (std::fabs(p[0]) > 0.001f || std::fabs(p[1]) > 0.001f ||
                             std::fabs(p[2]) > 0.001f)) {
                    vertices.push_back({p[0], p[1], p[2]});
                    faces.push_back("." + std::to_string(i) + "." + std::to_string(j) + "." +
                                    std::to_string(k) + ".");
                    for (int c = 0; c < 3; ++c) {
                        if (p[c] < lo[c]) lo[c] = p[c];
                        if (p[c] > hi[c]) hi[c] = p[c];
                    }
                }
            }
    Vec3f centre;
    for (int c = 0; c < 3; ++c) centre[c] = static_cast<float>((double(lo[c]) + hi[c]) / 2);
    findVertices();
    if (e.vertexCount != static_cast<int>(vertices.size()) || e.solidCentre != centre) return false;
    for (int v = 0; v < e.vertexCount; ++v) {
        for (int c = 0; c < 3; ++c)
            if (e.solidVertices[v][c] != vertices[v][c] - centre[c]) return false;
        if (e.vertexFaces[v] != faces[v]) return false;
    }
    return true;
}

void BM_SolidConstruction(benchmark::State& state) {
    const int faces = static_cast<int>(state.range(0));
    randomCrystal(faces, 2026u + static_cast<unsigned>(faces));
    if (!matchesPlainLoop()) {
        state.SkipWithError("vertex search differs from the plain loop");
        return;
    }
    for (auto _ : state) {
        findVertices();
        buildFacePolygons();
        benchmark::DoNotOptimize(engine().vertexCount);
    }
    int present = 0;
    for (int f = 0; f < engine().faceCount; ++f) present += engine().faceList[f].present != 0;
    state.counters["vertices"] = engine().vertexCount;
    state.counters["present"] = present;
}

BENCHMARK(BM_SolidConstruction)->Arg(26)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
