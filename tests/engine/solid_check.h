// SurfaceCheck, ReferenceSolid: what a built solid must be, checked from outside.
#pragma once
// What a built solid must be, checked from outside the engine: a closed surface (every edge
// of the present faces shared by exactly two of them, once each way; every vertex on a face;
// Euler's V - E + F = 2; every corner on its face's plane), and the same counts as an
// independent intersection of the half-spaces: each face cut out of its own plane by every
// other half-space in 64 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model.h"

namespace enginetest {

struct SurfaceCheck {
    int vertices = 0;     // vertexCount
    int faces = 0;        // present faces
    int edges = 0;        // half the corners of the present faces
    int unpaired = 0;     // edges not shared by exactly two faces in opposite directions
    int unused = 0;       // vertices on no present face
    double offPlane = 0;  // largest distance of a corner from its face's plane
    std::string problem;  // the first fault found, empty when closed
    bool closed() const { return problem.empty(); }
};

// The present faces of the engine's last build as a surface.
inline SurfaceCheck checkSurface() {
    const auto& e = mBFDHQV4::engine();
    SurfaceCheck c;
    c.vertices = e.vertexCount;
    std::map<std::pair<int, int>, int> directed;
    std::vector<char> used(static_cast<size_t>(std::max<int>(e.vertexCount, 0)), 0);
    int corners = 0;
    for (int f = 0; f < e.faceCount; ++f) {
        const auto& face = e.faceList[f];
        if (face.present == 0) continue;
        ++c.faces;
        const int n = face.cornerCount;
        corners += n;
        const double len = std::sqrt(double(face.normal[0]) * face.normal[0] +
                                     double(face.normal[1]) * face.normal[1] +
                                     double(face.normal[2]) * face.normal[2]);
        for (int q = 0; q < n; ++q) {
            const auto& p = face.polygon[q];
            if (p.vertex >= 0 && p.vertex < e.vertexCount) used[p.vertex] = 1;
            ++directed[{p.vertex, face.polygon[(q + 1) % n].vertex}];
            // The corner back in the crystal's frame, against D.
            const double x = p.x + e.solidCentre[0], y = p.y + e.solidCentre[1],
                         z = p.z + e.solidCentre[2];
            const double s = (face.normal[0] * x + face.normal[1] * y + face.normal[2] * z) / len -
                             face.distance / len;
            c.offPlane = std::max(c.offPlane, std::fabs(s));
        }
    }
    c.edges = corners / 2;
    for (const auto& [edge, count] : directed) {
        const auto back = directed.find({edge.second, edge.first});
        if (count != 1 || back == directed.end() || back->second != 1) ++c.unpaired;
    }
    for (char u : used) c.unused += u == 0;
    std::ostringstream why;
    if (corners % 2 != 0)
        why << "odd corner count " << corners;
    else if (c.unpaired != 0)
        why << c.unpaired << " edges not shared by two faces";
    else if (c.unused != 0)
        why << c.unused << " vertices on no face";
    else if (c.vertices - c.edges + c.faces != 2)
        why << "V - E + F = " << c.vertices - c.edges + c.faces;
    c.problem = why.str();
    return c;
}

// The half-space intersection computed face by face: each plane's face is a large square on
// it clipped by every other half-space in 64 bits; corners within `merge` of each other are
// one vertex. Planes as the engine holds them (normals need not be unit).
struct ReferenceSolid {
    int vertices = 0;
    int faces = 0;
    int edges = 0;
    std::vector<char> present;                  // per plane
    std::vector<std::array<double, 3>> points;  // the vertices, crystal frame
};

inline ReferenceSolid referenceSolid(double merge, std::vector<char> use = {}) {
    const auto& e = mBFDHQV4::engine();
    const int n = e.planeCount;
    if (use.empty()) use.assign(static_cast<size_t>(n), 1);
    struct Plane {
        double x, y, z, d;
    };
    std::vector<Plane> planes(static_cast<size_t>(n));
    double reach = 0;
    for (int f = 0; f < n; ++f) {
        const double x = e.planeNormalX[f], y = e.planeNormalY[f], z = e.planeNormalZ[f];
        const double len = std::sqrt(x * x + y * y + z * z);
        planes[f] = len > 0 ? Plane{x / len, y / len, z / len, e.planeWorkDistance[f] / len}
                            : Plane{0, 0, 0, double(e.planeWorkDistance[f])};
        if (use[f]) reach = std::max(reach, std::fabs(planes[f].d));
    }
    ReferenceSolid r;
    r.present.assign(static_cast<size_t>(n), 0);
    using P3 = std::array<double, 3>;
    std::vector<std::vector<P3>> polygons(static_cast<size_t>(n));
    const double big = 1e3 * std::max(reach, 1e-30);
    const double eps = 1e-13 * big;
    for (int f = 0; f < n; ++f) {
        const Plane& p = planes[f];
        if (!use[f] || (p.x == 0 && p.y == 0 && p.z == 0)) continue;
        // A square of half side `big` about the plane's point nearest the origin.
        const double ax = std::fabs(p.x), ay = std::fabs(p.y), az = std::fabs(p.z);
        P3 axis{0, 0, 0};
        (ax <= ay && ax <= az ? axis[0] : ay <= az ? axis[1] : axis[2]) = 1;
        P3 u{p.y * axis[2] - p.z * axis[1], p.z * axis[0] - p.x * axis[2],
             p.x * axis[1] - p.y * axis[0]};
        const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        for (double& c : u) c /= ul;
        const P3 v{p.y * u[2] - p.z * u[1], p.z * u[0] - p.x * u[2], p.x * u[1] - p.y * u[0]};
        std::vector<P3> poly;
        for (auto [a, b] : {std::pair{1, 1}, {-1, 1}, {-1, -1}, {1, -1}})
            poly.push_back({p.d * p.x + big * (a * u[0] + b * v[0]),
                            p.d * p.y + big * (a * u[1] + b * v[1]),
                            p.d * p.z + big * (a * u[2] + b * v[2])});
        std::vector<P3> next;
        for (int g = 0; g < n && !poly.empty(); ++g) {
            if (g == f || !use[g]) continue;
            const Plane& q = planes[g];
            // Coinciding planes: the earlier one has the face.
            if (q.x == p.x && q.y == p.y && q.z == p.z && q.d == p.d) {
                if (g < f) poly.clear();
                continue;
            }
            next.clear();
            const size_t m = poly.size();
            for (size_t i = 0; i < m; ++i) {
                const P3& a = poly[i];
                const P3& b = poly[(i + 1) % m];
                const double sa = q.x * a[0] + q.y * a[1] + q.z * a[2] - q.d;
                const double sb = q.x * b[0] + q.y * b[1] + q.z * b[2] - q.d;
                // Corners within the rounding of the plane count as on it, so a plane that
                // repeats another (or meets a corner exactly) cuts nothing new.
                if (sa <= eps) next.push_back(a);
                if ((sa < -eps && sb > eps) || (sa > eps && sb < -eps)) {
                    const double t = sa / (sa - sb);
                    next.push_back({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]),
                                    a[2] + t * (b[2] - a[2])});
                }
            }
            poly.swap(next);
        }
        // Corners closer than `merge` are one.
        std::vector<P3> kept;
        for (const P3& a : poly) {
            const bool same =
                !kept.empty() && std::hypot(a[0] - kept.back()[0], a[1] - kept.back()[1],
                                            a[2] - kept.back()[2]) <= merge;
            if (!same) kept.push_back(a);
        }
        while (kept.size() > 1 &&
               std::hypot(kept[0][0] - kept.back()[0], kept[0][1] - kept.back()[1],
                          kept[0][2] - kept.back()[2]) <= merge)
            kept.pop_back();
        if (kept.size() < 3) continue;
        // Too close to the starting square: the face is open.
        bool open = false;
        for (const P3& a : kept)
            open = open || std::max({std::fabs(a[0]), std::fabs(a[1]), std::fabs(a[2])}) > big / 4;
        if (open) continue;
        r.present[f] = 1;
        ++r.faces;
        r.edges += static_cast<int>(kept.size());
        polygons[f] = kept;
    }
    r.edges /= 2;
    // The vertices: corners of the faces within `merge` of each other are one, swept in x.
    std::vector<P3> corners;
    for (const auto& poly : polygons) corners.insert(corners.end(), poly.begin(), poly.end());
    std::sort(corners.begin(), corners.end());
    std::vector<int> group(corners.size());
    for (size_t a = 0; a < corners.size(); ++a) {
        group[a] = static_cast<int>(a);
        for (size_t b = a; b-- > 0 && corners[a][0] - corners[b][0] <= merge;)
            if (std::hypot(corners[a][0] - corners[b][0], corners[a][1] - corners[b][1],
                           corners[a][2] - corners[b][2]) <= merge)
                group[a] = group[b];
        if (group[a] == static_cast<int>(a)) r.points.push_back(corners[a]);
    }
    r.vertices = static_cast<int>(r.points.size());
    return r;
}

// The planes of the engine now, less the later copies of planes that coincide with an earlier
// one within `within` (normals and distances): what the solid should be made of.
inline std::vector<char> firstOfCoinciding(double within) {
    const auto& e = mBFDHQV4::engine();
    const int n = e.planeCount;
    std::vector<char> first(static_cast<size_t>(n), 1);
    for (int g = 0; g < n; ++g)
        for (int f = 0; f < g && first[g]; ++f)
            if (first[f] && std::fabs(e.planeNormalX[f] - e.planeNormalX[g]) <= within &&
                std::fabs(e.planeNormalY[f] - e.planeNormalY[g]) <= within &&
                std::fabs(e.planeNormalZ[f] - e.planeNormalZ[g]) <= within &&
                std::fabs(e.planeWorkDistance[f] - e.planeWorkDistance[g]) <= within)
                first[g] = 0;
    return first;
}

// The engine's solid against the reference: closed, the same numbers of vertices, edges and
// faces, the same faces present, every vertex where the reference has one and every corner
// on its face's plane. The reference is made of the planes marked in `use` (all when empty),
// as the engine holds them; merge is relative to the largest distance.
inline void expectAsReference(const std::string& what, double merge, std::vector<char> use = {}) {
    auto& e = mBFDHQV4::engine();
    const int n = e.planeCount;
    if (use.empty()) use.assign(static_cast<size_t>(n), 1);
    double scale = 0;
    for (int f = 0; f < n; ++f)
        if (use[f]) scale = std::max(scale, double(std::fabs(e.planeWorkDistance[f])));
    const ReferenceSolid r = referenceSolid(merge * std::max(scale, 1e-30), use);

    const SurfaceCheck c = checkSurface();
    EXPECT_TRUE(c.closed()) << what << ": " << c.problem;
    EXPECT_EQ(c.vertices, r.vertices) << what;
    EXPECT_EQ(c.faces, r.faces) << what;
    EXPECT_EQ(c.edges, r.edges) << what;
    for (int f = 0; f < n; ++f)
        EXPECT_EQ(e.faceList[f].present != 0, r.present[f] != 0) << what << " face " << f;
    double worst = 0;
    for (int v = 0; v < e.vertexCount; ++v) {
        double best = std::numeric_limits<double>::infinity();
        for (const auto& p : r.points)
            best = std::min(best, std::hypot(e.solidVertices[v][0] + e.solidCentre[0] - p[0],
                                             e.solidVertices[v][1] + e.solidCentre[1] - p[1],
                                             e.solidVertices[v][2] + e.solidCentre[2] - p[2]));
        worst = std::max(worst, best);
    }
    EXPECT_LE(worst, 1e-4 * std::max(scale, 1e-30)) << what;
    EXPECT_LE(c.offPlane, 1e-4 * std::max(scale, 1e-30)) << what;
}

}  // namespace enginetest
