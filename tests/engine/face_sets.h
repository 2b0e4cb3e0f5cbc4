// Face sets that stress the vertex search (functions).
#pragma once
// Face sets that stress the vertex search: random and lattice planes, corners where many
// planes meet, planes through the origin, nearly parallel planes and planes of one zone.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/model.h"
#include "solid_fixture.h"
#include "triple_loop.h"

namespace enginetest {

using Rng = std::mt19937;

inline float uniform(Rng& rng, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

inline PlaneSpec randomNormal(Rng& rng, float d) {
    std::normal_distribution<float> g(0, 1);
    for (;;) {
        const float x = g(rng), y = g(rng), z = g(rng);
        if (x * x + y * y + z * z > 1e-4f) return {x, y, z, d};
    }
}

// Random normals, distances between lo and hi: some planes stay off the solid.
inline std::vector<PlaneSpec> randomPlanes(Rng& rng, int n, float lo = 0.8f, float hi = 1.3f) {
    std::vector<PlaneSpec> v;
    for (int i = 0; i < n; ++i) v.push_back(randomNormal(rng, uniform(rng, lo, hi)));
    return v;
}

// Planes tangent to the unit sphere: every plane is a face.
inline std::vector<PlaneSpec> tangentPlanes(Rng& rng, int n) {
    return randomPlanes(rng, n, 1, 1);
}

// Whole cubic forms that all pass through the cube's corners (1, 1, 1): {100}, {110}, {111},
// {211}, {321}; each corner lies on 16 planes.
inline std::vector<PlaneSpec> formsThroughCorners() {
    std::vector<PlaneSpec> v;
    const int forms[5][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 1, 1}, {3, 2, 1}};
    for (const auto& f : forms) {
        int p[3] = {f[0], f[1], f[2]};
        std::sort(p, p + 3);
        std::vector<std::array<int, 3>> seen;
        do {
            for (int sx : {1, -1})
                for (int sy : {1, -1})
                    for (int sz : {1, -1}) {
                        const std::array<int, 3> h{sx * p[0], sy * p[1], sz * p[2]};
                        if (std::find(seen.begin(), seen.end(), h) != seen.end()) continue;
                        seen.push_back(h);
                        const float len = std::sqrt(float(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]));
                        // h . (1, 1, 1) with all signs made positive: the plane touches a corner.
                        const float d =
                            float(std::abs(h[0]) + std::abs(h[1]) + std::abs(h[2])) / len;
                        v.push_back({float(h[0]), float(h[1]), float(h[2]), d});
                    }
        } while (std::next_permutation(p, p + 3));
    }
    return v;
}

// Miller planes up to an index on a cell, D from the cell's metric (|hkl| scaled), as the
// BFDH rule makes them: many zones, normals of small integer combinations.
inline std::vector<PlaneSpec> millerPlanes(const mBFDHQV4::CellArray& cell, int maxIndex,
                                           float jitter, Rng& rng) {
    std::vector<PlaneSpec> v;
    if (!mBFDHQV4::setCellParameters(cell)) return v;
    for (int h = -maxIndex; h <= maxIndex; ++h)
        for (int k = -maxIndex; k <= maxIndex; ++k)
            for (int l = -maxIndex; l <= maxIndex; ++l) {
                if (std::gcd(std::gcd(std::abs(h), std::abs(k)), std::abs(l)) != 1) continue;
                mBFDHQV4::Vec3f g{float(h), float(k), float(l)};
                mBFDHQV4::vectorToCartesian(g, 0);
                const float len = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
                mBFDHQV4::Vec3f n{float(h), float(k), float(l)};
                mBFDHQV4::hklToNormal(n);
                const float d = len * (1 + (jitter > 0 ? uniform(rng, 0, jitter) : 0));
                v.push_back({n[0], n[1], n[2], d});
            }
    return v;
}

// Random planes plus planes through the origin.
inline std::vector<PlaneSpec> throughOrigin(Rng& rng, int n, int zeros) {
    auto v = randomPlanes(rng, n);
    for (int i = 0; i < zeros; ++i) v.push_back(randomNormal(rng, 0));
    std::shuffle(v.begin(), v.end(), rng);
    return v;
}

// Each plane has a twin tilted by a tiny angle with a slightly different distance, and some
// are repeated exactly.
inline std::vector<PlaneSpec> nearlyParallel(Rng& rng, int pairs, float tilt) {
    std::vector<PlaneSpec> v;
    for (int i = 0; i < pairs; ++i) {
        PlaneSpec p = randomNormal(rng, uniform(rng, 0.9f, 1.1f));
        const float len = std::sqrt(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz);
        p.nx /= len, p.ny /= len, p.nz /= len;
        v.push_back(p);
        PlaneSpec q = randomNormal(rng, 0);
        v.push_back({p.nx + tilt * q.nx, p.ny + tilt * q.ny, p.nz + tilt * q.nz,
                     p.d + uniform(rng, -1, 1) * tilt});
        if (i % 5 == 0) v.push_back(p);
    }
    std::shuffle(v.begin(), v.end(), rng);
    return v;
}

// Planes of nearly one zone that nearly share lines (prism faces tilted by about tilt), with
// caps and a few random planes: triples of small but non-zero determinant whose points are
// rounded coarsely.
inline std::vector<PlaneSpec> nearZones(Rng& rng, int n, float tilt) {
    std::vector<PlaneSpec> v{{0, 0, 1, 1.5f}, {0, 0, -1, 1.5f}};
    for (int i = 0; i < n; ++i) {
        const float t = uniform(rng, 0, 6.2831853f);
        const float e = tilt * uniform(rng, -1, 1);
        // Passes through (cos t, sin t, z0) and nearly through the whole vertical line there.
        const float z0 = uniform(rng, -1, 1);
        v.push_back({std::cos(t), std::sin(t), e, 1 + e * z0});
        if (i % 4 == 0) {
            // A second plane through the same line, turned about it.
            const float u = t + uniform(rng, -0.3f, 0.3f);
            const float e2 = tilt * uniform(rng, -1, 1);
            const float px = std::cos(t), py = std::sin(t);
            v.push_back(
                {std::cos(u), std::sin(u), e2, std::cos(u) * px + std::sin(u) * py + e2 * z0});
        }
    }
    for (int i = 0; i < n / 8; ++i) v.push_back(randomNormal(rng, uniform(rng, 1.2f, 1.6f)));
    std::shuffle(v.begin(), v.end(), rng);
    return v;
}

// Normals in one half-space: the solid is open on one side.
inline std::vector<PlaneSpec> openSolid(Rng& rng, int n) {
    auto v = randomPlanes(rng, n);
    for (auto& p : v) p.nz = -std::fabs(p.nz) - 0.05f;
    return v;
}

inline std::vector<PlaneSpec> scaled(std::vector<PlaneSpec> v, float k) {
    for (auto& p : v) p.d *= k;
    return v;
}

inline std::vector<PlaneSpec> shifted(std::vector<PlaneSpec> v, float sx, float sy, float sz) {
    // The solid moved by s: each D grows by n . s (normals taken as unit after setPlanes).
    for (auto& p : v) {
        const float len = std::sqrt(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz);
        if (len > 0) p.d += (p.nx * sx + p.ny * sy + p.nz * sz) / len;
    }
    return v;
}

// Planes that touch corners of a solid of random tangent planes within a few times the
// inside test's tolerance, some just inside, some just outside: their triples sit right on the
// edge of the inside test.
inline std::vector<PlaneSpec> grazingCorners(Rng& rng, int n, float scale, float reach = 3e-4f) {
    std::vector<PlaneSpec> base = scaled(tangentPlanes(rng, n / 2), scale);
    setPlanes(base);
    tripleLoopVertices();
    const auto& e = mBFDHQV4::engine();
    std::vector<PlaneSpec> v = base;
    for (int m = 0; m < e.vertexCount && static_cast<int>(v.size()) < n; ++m) {
        mBFDHQV4::Vec3d p = e.solidVertices[m];
        for (int a = 0; a < 3; ++a) p[a] += e.solidCentre[a];
        const double len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        PlaneSpec q = randomNormal(rng, 0);
        const float tilt = 0.2f;
        double nx = p[0] / len + tilt * q.nx, ny = p[1] / len + tilt * q.ny,
               nz = p[2] / len + tilt * q.nz;
        const double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
        nx /= nl, ny /= nl, nz /= nl;
        const float d = static_cast<float>(nx * p[0] + ny * p[1] + nz * p[2]) +
                        uniform(rng, -reach, reach) * std::max(1.0f, scale);
        v.push_back({float(nx), float(ny), float(nz), d});
    }
    std::shuffle(v.begin(), v.end(), rng);
    return v;
}

}  // namespace enginetest
