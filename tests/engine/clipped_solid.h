// ClippedSolid: an intersection of half-spaces that owes nothing to the engine's.
#pragma once
// An intersection of the half-spaces that owes nothing to the engine's: each plane's face is a
// large square on it clipped by every other half-space, in long double (64-bit mantissa), from
// the very 32-bit numbers the engine holds. What the engine builds is held to it within a
// distance the test chooses: a closed surface, every corner within that distance of a corner
// of the clipped faces and back, every corner on its faces' planes, every face the clipping
// gives real area shown and no face shown that the clipping does not have.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "engine/model.h"
#include "solid_check.h"

namespace enginetest {

using L3 = std::array<long double, 3>;

struct ClippedSolid {
    std::vector<std::vector<L3>> faces;  // per plane: its face's corners in order, or none
    std::vector<long double> area;       // per plane
    std::vector<L3> corners;             // every corner of every face
    bool open = false;                   // a face reaches the clipping square's edge
    long double size = 0;                // half the diagonal of the corners' bounding box
};

inline long double dot(const L3& a, const L3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline L3 cross(const L3& a, const L3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline long double span(const L3& a, const L3& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// The planes of the engine now that use marks (all when empty). Of planes equal in every
// number the first has the face.
inline ClippedSolid clipSolid(std::vector<char> use = {}) {
    const auto& e = mBFDHQV4::engine();
    const int n = e.planeCount;
    if (use.empty()) use.assign(static_cast<size_t>(n), 1);
    struct Plane {
        L3 n;
        long double d;
        bool normal;
    };
    std::vector<Plane> planes(static_cast<size_t>(n));
    long double reach = 0;
    for (int f = 0; f < n; ++f) {
        const L3 v{e.planeNormalX[f], e.planeNormalY[f], e.planeNormalZ[f]};
        const long double len = std::sqrt(dot(v, v));
        const long double d = e.planeWorkDistance[f];
        planes[f] = len > 0 ? Plane{{v[0] / len, v[1] / len, v[2] / len}, d / len, true}
                            : Plane{{0, 0, 0}, d, false};
        if (use[f] && len > 0) reach = std::max(reach, std::fabs(d / len));
    }
    ClippedSolid r;
    r.faces.assign(static_cast<size_t>(n), {});
    r.area.assign(static_cast<size_t>(n), 0);
    const long double big = 1e3L * std::max(reach, 1e-30L);
    for (int f = 0; f < n; ++f) {
        const Plane& p = planes[f];
        if (!use[f] || !p.normal) continue;
        L3 axis{0, 0, 0};
        const L3 a{std::fabs(p.n[0]), std::fabs(p.n[1]), std::fabs(p.n[2])};
        axis[a[0] <= a[1] && a[0] <= a[2] ? 0 : a[1] <= a[2] ? 1 : 2] = 1;
        L3 u = cross(p.n, axis);
        const long double ul = std::sqrt(dot(u, u));
        for (auto& c : u) c /= ul;
        const L3 v = cross(p.n, u);
        std::vector<L3> poly, next;
        for (auto [s, t] : {std::pair{1, 1}, {-1, 1}, {-1, -1}, {1, -1}})
            poly.push_back({p.d * p.n[0] + big * (s * u[0] + t * v[0]),
                            p.d * p.n[1] + big * (s * u[1] + t * v[1]),
                            p.d * p.n[2] + big * (s * u[2] + t * v[2])});
        for (int g = 0; g < n && !poly.empty(); ++g) {
            if (g == f || !use[g]) continue;
            const Plane& q = planes[g];
            if (!q.normal) {
                if (q.d < 0) poly.clear();
                continue;
            }
            if (e.planeNormalX[g] == e.planeNormalX[f] && e.planeNormalY[g] == e.planeNormalY[f] &&
                e.planeNormalZ[g] == e.planeNormalZ[f] &&
                e.planeWorkDistance[g] == e.planeWorkDistance[f]) {
                if (g < f) poly.clear();
                continue;
            }
            next.clear();
            const size_t m = poly.size();
            for (size_t i = 0; i < m; ++i) {
                const L3& x = poly[i];
                const L3& y = poly[(i + 1) % m];
                const long double sx = dot(q.n, x) - q.d, sy = dot(q.n, y) - q.d;
                if (sx <= 0) next.push_back(x);
                if ((sx < 0 && sy > 0) || (sx > 0 && sy < 0)) {
                    const long double t = sx / (sx - sy);
                    next.push_back({x[0] + t * (y[0] - x[0]), x[1] + t * (y[1] - x[1]),
                                    x[2] + t * (y[2] - x[2])});
                }
            }
            poly.swap(next);
        }
        if (poly.size() < 3) continue;
        L3 sum{0, 0, 0};
        for (size_t i = 0; i < poly.size(); ++i) {
            const L3 c = cross(poly[i], poly[(i + 1) % poly.size()]);
            for (int k = 0; k < 3; ++k) sum[k] += c[k];
        }
        const long double area = std::fabs(dot(sum, p.n)) / 2;
        if (!(area > 0)) continue;
        for (const L3& c : poly)
            if (std::max({std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2])}) > big / 4)
                r.open = true;
        r.area[f] = area;
        r.faces[f] = poly;
        r.corners.insert(r.corners.end(), poly.begin(), poly.end());
    }
    if (!r.corners.empty()) {
        L3 lo = r.corners[0], hi = r.corners[0];
        for (const L3& c : r.corners)
            for (int k = 0; k < 3; ++k)
                lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
        r.size = span(lo, hi) / 2;
    }
    return r;
}

// The vertex of the engine's last build, back in the crystal's frame.
inline L3 engineVertex(int v) {
    const auto& e = mBFDHQV4::engine();
    return {static_cast<long double>(e.solidVertices[v][0]) + e.solidCentre[0],
            static_cast<long double>(e.solidVertices[v][1]) + e.solidCentre[1],
            static_cast<long double>(e.solidVertices[v][2]) + e.solidCentre[2]};
}

// Faces narrower than within along all their length are slivers: whether a solid shows them is
// within the tolerance.
inline bool realArea(const std::vector<L3>& face, long double area, long double within) {
    long double widest = 0;
    for (const L3& a : face)
        for (const L3& b : face) widest = std::max(widest, span(a, b));
    return area > 2 * within * widest;
}

// The planes' classes of faces that may be one face: planes whose 32-bit numbers place them
// within `roundings` roundings of each other at every corner of the clipping (and whose faces
// there touch), so that the solid may show either or one for both. Made from the planes as
// typed, never from what the engine built. Per plane its class, the lowest plane in it.
inline std::vector<int> coincidingClasses(const ClippedSolid& r, long double roundings) {
    const auto& e = mBFDHQV4::engine();
    const int n = e.planeCount;
    std::vector<int> root(static_cast<size_t>(n));
    std::iota(root.begin(), root.end(), 0);
    auto find = [&](int a) {
        while (root[a] != a) a = root[a] = root[root[a]];
        return a;
    };
    struct Unit {
        L3 n;
        long double d;
        bool ok;
    };
    std::vector<Unit> unit(static_cast<size_t>(n));
    for (int f = 0; f < n; ++f) {
        const L3 v{e.planeNormalX[f], e.planeNormalY[f], e.planeNormalZ[f]};
        const long double len = std::sqrt(dot(v, v));
        unit[f] =
            len > 0 ? Unit{{v[0] / len, v[1] / len, v[2] / len}, e.planeWorkDistance[f] / len, true}
                    : Unit{{0, 0, 0}, 0, false};
    }
    const long double round = roundings * 0x1p-24L;
    auto rounding = [&](int f, const L3& x) {
        const Unit& u = unit[f];
        return round * (std::fabs(u.n[0] * x[0]) + std::fabs(u.n[1] * x[1]) +
                        std::fabs(u.n[2] * x[2]) + std::fabs(u.d));
    };
    for (int f = 0; f < n; ++f) {
        if (r.faces[f].empty() || !unit[f].ok) continue;
        for (int g = 0; g < n; ++g) {
            if (g == f || !unit[g].ok) continue;
            const Unit &a = unit[f], &b = unit[g];
            const L3 dn{a.n[0] - b.n[0], a.n[1] - b.n[1], a.n[2] - b.n[2]};
            // Normals this far apart tilt the planes far apart across any crystal.
            if (dot(dn, dn) > 1e-6L) continue;
            bool close = true;
            for (const L3& x : r.corners) {
                close = std::fabs(dot(a.n, x) - a.d - dot(b.n, x) + b.d) <=
                        rounding(f, x) + rounding(g, x);
                if (!close) break;
            }
            if (close) root[find(std::max(f, g))] = find(std::min(f, g));
        }
    }
    for (int f = 0; f < n; ++f) root[f] = find(f);
    return root;
}

// The engine's last build against the clipped faces of its planes as typed: a closed surface,
// its corners within the given distance of the clipping's and on their faces' planes within
// onPlane (by default the same distance) and outside no plane by more than outside (by default
// the rounding of a 32-bit point of the solid's size); every face of real area shown and no
// face shown that the clipping does not have, where faces of planes that coincide within the
// rounding of their 32-bit numbers (roundings of them) count as one. A face narrower than the
// rounding of the 32-bit planes (a millionth of the solid's size) is no face of the solid.
inline void expectAsClipped(const std::string& what, long double within, long double onPlane = -1,
                            long double outside = -1, long double roundings = 8) {
    const auto& e = mBFDHQV4::engine();
    const ClippedSolid r = clipSolid();
    ASSERT_FALSE(r.open) << what << ": the planes do not close";
    ASSERT_GT(e.vertexCount, 3) << what;
    const SurfaceCheck c = checkSurface();
    EXPECT_TRUE(c.closed()) << what << ": " << c.problem;
    EXPECT_LE(c.offPlane, onPlane < 0 ? within : onPlane)
        << what << ": a corner off its face's plane";
    const std::vector<int> one = coincidingClasses(r, roundings);
    const long double sliver = 1e-6L * r.size;
    std::vector<char> shownClass(static_cast<size_t>(e.faceCount), 0),
        realClass(static_cast<size_t>(e.faceCount), 0);
    for (int f = 0; f < e.faceCount; ++f) {
        if (e.faceList[f].present != 0) shownClass[one[f]] = 1;
        if (!r.faces[f].empty() && realArea(r.faces[f], r.area[f], sliver)) realClass[one[f]] = 1;
    }
    // A face shown where the clipping has only a sliver: right when it is no wider than the
    // tolerance either (where planes meet at small angles their rounding moves corners along
    // the edges between them).
    auto wide = [&](int f) {
        std::vector<L3> face;
        for (const auto& q : e.faceList[f].polygon) face.push_back(engineVertex(q.vertex));
        L3 sum{0, 0, 0};
        for (size_t i = 0; i < face.size(); ++i) {
            const L3 c = cross(face[i], face[(i + 1) % face.size()]);
            for (int k = 0; k < 3; ++k) sum[k] += c[k];
        }
        return realArea(face, std::sqrt(dot(sum, sum)) / 2, within);
    };
    int missing = 0, extra = 0;
    for (int f = 0; f < e.faceCount; ++f) {
        const bool shown = e.faceList[f].present != 0;
        if (shown && !realClass[one[f]] && (r.faces[f].empty() || wide(f))) {
            ++extra;
            ADD_FAILURE() << what << ": face " << f << " shown, the clipping has "
                          << (r.faces[f].empty() ? "none" : "a sliver");
        }
        if (!shownClass[one[f]] && !r.faces[f].empty() && realArea(r.faces[f], r.area[f], within)) {
            ++missing;
            ADD_FAILURE() << what << ": face " << f << " of area " << double(r.area[f])
                          << " missing";
        }
        if (missing + extra > 5) break;
    }
    // No corner outside a plane as typed by more than the rounding of its numbers, or of a
    // 32-bit corner of the solid's size (the vertices of ordinary crystals are 32-bit points
    // of plane triples, within 64 roundings of their planes).
    const long double pointRounding = outside < 0 ? 64 * 0x1p-24L * r.size : outside;
    long double beyondAll = 0;
    int outsideOf = -1;
    for (int f = 0; f < e.planeCount; ++f) {
        const L3 v{e.planeNormalX[f], e.planeNormalY[f], e.planeNormalZ[f]};
        const long double len = std::sqrt(dot(v, v));
        if (!(len > 0)) continue;
        const L3 n{v[0] / len, v[1] / len, v[2] / len};
        const long double d = e.planeWorkDistance[f] / len;
        for (int k = 0; k < e.vertexCount; ++k) {
            const L3 x = engineVertex(k);
            const long double beyond =
                dot(n, x) - d -
                std::max(pointRounding, roundings * 0x1p-24L *
                                            (std::fabs(n[0] * x[0]) + std::fabs(n[1] * x[1]) +
                                             std::fabs(n[2] * x[2]) + std::fabs(d)));
            if (beyond > beyondAll) beyondAll = beyond, outsideOf = f;
        }
    }
    EXPECT_LE(double(beyondAll), 0.0) << what << ": a corner outside plane " << outsideOf;
    long double worst = 0;
    for (int v = 0; v < e.vertexCount; ++v) {
        long double best = std::numeric_limits<long double>::infinity();
        for (const L3& p : r.corners) best = std::min(best, span(engineVertex(v), p));
        worst = std::max(worst, best);
    }
    EXPECT_LE(double(worst), double(within)) << what << ": a corner the clipping does not have";
    // The clipping's corners where three faces of real area meet (slivers along an edge leave
    // corners in the middle of it, which are no corners of the solid; so do two faces that are
    // one).
    std::vector<int> real;
    for (int f = 0; f < e.faceCount; ++f)
        if (!r.faces[f].empty() && realArea(r.faces[f], r.area[f], within)) real.push_back(f);
    worst = 0;
    std::vector<int> classes;
    for (int f : real)
        for (const L3& p : r.faces[f]) {
            classes.clear();
            for (int g : real) {
                bool at = false;
                for (const L3& q : r.faces[g]) at = at || span(p, q) <= within;
                if (at) classes.push_back(one[g]);
            }
            std::sort(classes.begin(), classes.end());
            if (std::unique(classes.begin(), classes.end()) - classes.begin() < 3) continue;
            long double best = std::numeric_limits<long double>::infinity();
            for (int v = 0; v < e.vertexCount; ++v) best = std::min(best, span(engineVertex(v), p));
            worst = std::max(worst, best);
        }
    EXPECT_LE(double(worst), double(within)) << what << ": a corner of the clipping missing";
}

}  // namespace enginetest
