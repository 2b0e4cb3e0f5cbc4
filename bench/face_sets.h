// Plane, FaceSet: the crystals the engine benchmarks build.
#pragma once
// The crystals the engine benchmarks build: random Miller planes tangent to the unit sphere,
// whole shells of lattice planes (every plane a face), and the BFDH habit of a platy
// triclinic cell.
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "engine/bfdh.h"
#include "engine/model.h"

namespace benchsets {

struct Plane {
    float h, k, l;     // Miller indices
    float nx, ny, nz;  // unit normal
    float d;           // central distance
};

struct FaceSet {
    mBFDHQV4::CellArray cell{};  // degrees
    std::vector<Plane> planes;
    std::array<double, 3> inside{0, 0, 0};  // a point inside every plane (qhull's feasible point)
};

// Loads the planes as the engine's working planes (the cell's matrices must be set).
inline void load(const FaceSet& set) {
    auto& e = mBFDHQV4::engine();
    const int n = static_cast<int>(set.planes.size());
    mBFDHQV4::allocatePlanes(n + 1);
    e.planeCount = static_cast<int16_t>(n);
    e.faceCount = static_cast<int16_t>(n);
    e.faceList.assign(static_cast<size_t>(n) + 1, mBFDHQV4::FaceRecord{});
    for (int i = 0; i < n; ++i) {
        const Plane& p = set.planes[i];
        e.planeH[i] = p.h, e.planeK[i] = p.k, e.planeL[i] = p.l;
        e.planeNormalX[i] = p.nx, e.planeNormalY[i] = p.ny, e.planeNormalZ[i] = p.nz;
        e.planeWorkDistance[i] = e.planeDistance[i] = p.d;
        e.faceList[i].normal = {p.nx, p.ny, p.nz};
    }
}

inline Plane millerPlane(int h, int k, int l, float d) {
    mBFDHQV4::Vec3f v{float(h), float(k), float(l)};
    mBFDHQV4::hklToNormal(v);
    return {float(h), float(k), float(l), v[0], v[1], v[2], d};
}

// Random cell, random reduced Miller indices up to 7 (up to 10 where more planes are asked
// for than that range holds), D = 1: every plane touches the unit sphere, so every plane is a
// face.
inline FaceSet randomTangent(int faces, unsigned seed) {
    FaceSet set;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> length(3, 15), angle(65, 115);
    do {
        set.cell = {length(rng), length(rng), length(rng), angle(rng), angle(rng), angle(rng)};
    } while (!mBFDHQV4::setCellParameters(set.cell));
    const int top = faces > 1600 ? 10 : 7;
    std::uniform_int_distribution<int> index(-top, top);
    std::set<std::array<int, 3>> used;
    while (static_cast<int>(set.planes.size()) < faces) {
        int h = index(rng), k = index(rng), l = index(rng);
        const int g = std::gcd(std::gcd(std::abs(h), std::abs(k)), std::abs(l));
        if (g == 0) continue;
        h /= g, k /= g, l /= g;
        if (!used.insert({h, k, l}).second) continue;
        set.planes.push_back(millerPlane(h, k, l, 1));
    }
    return set;
}

// Every reduced (h k l) of a cubic cell up to the shell that brings the count to at least
// faces, D = 1: whole forms of lattice planes, each a face, with many zones.
inline FaceSet wholeShells(int faces) {
    FaceSet set;
    set.cell = {10, 10, 10, 90, 90, 90};
    mBFDHQV4::setCellParameters(set.cell);
    std::vector<std::array<int, 3>> all;
    for (int h = -10; h <= 10; ++h)
        for (int k = -10; k <= 10; ++k)
            for (int l = -10; l <= 10; ++l)
                if (std::gcd(std::gcd(std::abs(h), std::abs(k)), std::abs(l)) == 1)
                    all.push_back({h, k, l});
    auto norm2 = [](const std::array<int, 3>& a) {
        return a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
    };
    std::stable_sort(all.begin(), all.end(),
                     [&](const auto& a, const auto& b) { return norm2(a) < norm2(b); });
    for (size_t i = 0; i < all.size(); ++i) {
        if (static_cast<int>(i) >= faces && norm2(all[i]) != norm2(all[i - 1])) break;
        set.planes.push_back(millerPlane(all[i][0], all[i][1], all[i][2], 1));
    }
    return set;
}

// The BFDH faces of a cell (degrees) with the D = 1/d law, as a BFDH run makes them; an index
// limit of 0 lets the run choose it.
inline FaceSet bfdhFaces(const mBFDHQV4::CellArray& cell, int16_t maxIndex) {
    FaceSet set;
    set.cell = cell;
    mBFDHQV4::resetEngine();
    mBFDHQV4::engine().bfdhOptions.maxIndex = maxIndex;
    mBFDHQV4::CellArray scratch = set.cell;
    mBFDHQV4::runBFDH(scratch, nullptr, 1);
    const auto& e = mBFDHQV4::engine();
    for (int i = 0; i < e.planeCount; ++i)
        set.planes.push_back({e.planeH[i], e.planeK[i], e.planeL[i], e.planeNormalX[i],
                              e.planeNormalY[i], e.planeNormalZ[i], e.planeWorkDistance[i]});
    return set;
}

// The BFDH faces of the platy triclinic cell 4 x 14 x 24 <86 93 99> with the D = 1/d law, many
// of them absent: maximum index 6 gives about 425 faces.
inline FaceSet platyBFDH(int16_t maxIndex = 6) {
    return bfdhFaces({4, 14, 24, 86, 93, 99}, maxIndex);
}

// A crystal moved away from its origin by distance times its size (the radius of the sphere
// its planes touch): each D grows by n . shift, rounded to 32 bits as a typed table would be.
inline FaceSet movedAway(FaceSet set, double distance) {
    const double s[3] = {0.6 * distance, -0.48 * distance, 0.64 * distance};
    for (Plane& p : set.planes)
        p.d = static_cast<float>(p.d + double(p.nx) * s[0] + double(p.ny) * s[1] +
                                 double(p.nz) * s[2]);
    set.inside = {s[0], s[1], s[2]};
    return set;
}

// Planes touching a needle, a box of 2e-3 x 2e-3 x 2000 about the origin, each at the corner its
// normal points to: D = 1e-3 (|x| + |y|) + 1000 |z| for random unit normals flattened along z
// (their z part a ten-thousandth of a random normal's). Each end is a cluster of thousands of
// planes through its four corners within the rounding of their distances.
inline FaceSet needle(int faces, unsigned seed) {
    FaceSet set;
    set.cell = {10, 10, 10, 90, 90, 90};
    std::mt19937 rng(seed);
    std::normal_distribution<double> g(0, 1);
    while (static_cast<int>(set.planes.size()) < faces) {
        const double x = g(rng), y = g(rng), z = 1e-4 * g(rng);
        const double len = std::sqrt(x * x + y * y + z * z);
        if (!(len > 0)) continue;
        const float nx = float(x / len), ny = float(y / len), nz = float(z / len);
        const float d = float(1e-3 * (std::fabs(double(nx)) + std::fabs(double(ny))) +
                              1000 * std::fabs(double(nz)));
        set.planes.push_back({0, 0, 0, nx, ny, nz, d});
    }
    return set;
}

}  // namespace benchsets
