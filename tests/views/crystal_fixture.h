// FaceSpec: small crystals for the view tests, built without the engine's solid code.
#pragma once
// Small crystals for the view tests and the benchmark, built without the engine's solid code:
// each face polygon is a large square on its plane clipped by every other half-space. The
// engine state is filled the way a finished computation leaves it (polygons shifted by minus
// solidCentre, normals, centres, distance range, labels).
#include <array>
#include <cmath>
#include <vector>

#include "engine/model.h"

namespace viewtest {

struct FaceSpec {
    float h, k, l, d;
    int32_t colour;
};

using P3 = std::array<double, 3>;

inline double dot3(const P3& a, const P3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Corners closer than same (in sum of coordinate differences) are one.
inline std::vector<P3> clipPolygon(const std::vector<P3>& poly, const P3& n, double d,
                                   double same) {
    std::vector<P3> out;
    const size_t m = poly.size();
    for (size_t i = 0; i < m; ++i) {
        const P3& a = poly[i];
        const P3& b = poly[(i + 1) % m];
        const double da = dot3(n, a) - d, db = dot3(n, b) - d;
        if (da <= 0) out.push_back(a);
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
            const double t = da / (da - db);
            out.push_back(
                {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])});
        }
    }
    std::vector<P3> clean;
    for (const P3& p : out) {
        if (!clean.empty()) {
            const P3& q = clean.back();
            if (std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]) < same)
                continue;
        }
        clean.push_back(p);
    }
    while (clean.size() > 1) {
        const P3& p = clean.front();
        const P3& q = clean.back();
        if (std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]) >= same) break;
        clean.pop_back();
    }
    return clean;
}

// cell: a, b, c, alpha, beta, gamma in degrees.
inline void makeCrystal(const mBFDHQV4::CellArray& cell, const std::vector<FaceSpec>& faces) {
    using namespace mBFDHQV4;
    resetEngine();
    EngineState& e = engine();
    setCellParameters(cell);
    for (int i = 0; i < 6; ++i) e.unitCell[i] = cell[i];
    const int n = static_cast<int>(faces.size());
    std::vector<P3> normals(n);
    double maxD = 0;
    for (int i = 0; i < n; ++i) {
        Vec3f v{faces[i].h, faces[i].k, faces[i].l};
        hklToNormal(v);
        normals[i] = {v[0], v[1], v[2]};
        maxD = std::max(maxD, double(faces[i].d));
    }
    std::vector<std::vector<P3>> polys(n);
    const double big = 100 * (maxD > 0 ? maxD : 1);
    for (int i = 0; i < n; ++i) {
        const P3& nn = normals[i];
        P3 t = std::fabs(nn[0]) < 0.9 ? P3{1, 0, 0} : P3{0, 1, 0};
        P3 u{nn[1] * t[2] - nn[2] * t[1], nn[2] * t[0] - nn[0] * t[2], nn[0] * t[1] - nn[1] * t[0]};
        const double lu = std::sqrt(dot3(u, u));
        for (double& c : u) c /= lu;
        const P3 v{nn[1] * u[2] - nn[2] * u[1], nn[2] * u[0] - nn[0] * u[2],
                   nn[0] * u[1] - nn[1] * u[0]};
        const double d = faces[i].d;
        std::vector<P3> poly;
        for (auto [su, sv] : {std::pair{1, 1}, {-1, 1}, {-1, -1}, {1, -1}})
            poly.push_back({nn[0] * d + big * (su * u[0] + sv * v[0]),
                            nn[1] * d + big * (su * u[1] + sv * v[1]),
                            nn[2] * d + big * (su * u[2] + sv * v[2])});
        for (int j = 0; j < n && poly.size() >= 3; ++j)
            if (j != i) poly = clipPolygon(poly, normals[j], faces[j].d, 1e-11 * big);
        if (poly.size() >= 3) polys[i] = poly;
    }
    P3 mn{1e30, 1e30, 1e30}, mx{-1e30, -1e30, -1e30};
    for (const auto& p : polys)
        for (const P3& q : p)
            for (int k = 0; k < 3; ++k)
                mn[k] = std::min(mn[k], q[k]), mx[k] = std::max(mx[k], q[k]);
    Vec3f centre{};
    for (int k = 0; k < 3; ++k) centre[k] = static_cast<float>((mn[k] + mx[k]) / 2);
    e.solidCentre = centre;
    e.faceList.assign(n + 1, FaceRecord{});
    e.faceCount = static_cast<int16_t>(n);
    float maxDist = 0, maxR = 0, minR = 1e30f;
    int16_t vertexIndex = 0;
    for (int i = 0; i < n; ++i) {
        FaceRecord& f = e.faceList[i];
        f.colour = faces[i].colour;
        f.label = makeLabel(faces[i].h, faces[i].k, faces[i].l);
        f.normal = {float(normals[i][0]), float(normals[i][1]), float(normals[i][2])};
        f.distance = f.distance0 = faces[i].d;
        f.present = polys[i].empty() ? 0 : 1;
        f.cornerCount = static_cast<int16_t>(polys[i].size());
        P3 sum{0, 0, 0};
        for (const P3& q : polys[i]) {
            PolygonVertex pv{q[0] - centre[0], q[1] - centre[1], q[2] - centre[2], vertexIndex++};
            f.polygon.push_back(pv);
            for (int k = 0; k < 3; ++k) sum[k] += (k == 0 ? pv.x : k == 1 ? pv.y : pv.z);
            const float r = static_cast<float>(std::sqrt(pv.x * pv.x + pv.y * pv.y + pv.z * pv.z));
            maxR = std::max(maxR, r);
            minR = std::min(minR, r);
        }
        if (f.present) {
            for (int k = 0; k < 3; ++k) f.centre[k] = static_cast<float>(sum[k] / polys[i].size());
            maxDist = std::max(maxDist, f.distance);
        }
    }
    e.maxDistance = maxDist;
    e.maxRadius = maxR;
    e.minRadius = minR > 1e29f ? 0 : minR;
    e.solidValid = 1;
}

constexpr int32_t rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

// A cube of edge 2 in a cubic cell of edge 1.
inline void makeCube(int32_t colour = rgb(200, 40, 40)) {
    makeCrystal({1, 1, 1, 90, 90, 90}, {{1, 0, 0, 1, colour},
                                        {-1, 0, 0, 1, colour},
                                        {0, 1, 0, 1, colour},
                                        {0, -1, 0, 1, colour},
                                        {0, 0, 1, 1, colour},
                                        {0, 0, -1, 1, colour}});
}

// Quartz-like: hexagonal prism {10-10} capped by the two rhombohedra {10-11} and {01-11};
// every distance times scale.
inline void makeQuartz(double scale = 1) {
    std::vector<FaceSpec> f;
    const int32_t prism = rgb(210, 210, 230), rPos = rgb(180, 120, 220), rNeg = rgb(120, 170, 230);
    const int hk[6][2] = {{1, 0}, {0, 1}, {-1, 1}, {-1, 0}, {0, -1}, {1, -1}};
    for (auto& p : hk) f.push_back({float(p[0]), float(p[1]), 0, float(scale), prism});
    for (int s : {1, -1})
        for (int i = 0; i < 6; ++i)
            f.push_back({float(hk[i][0]), float(hk[i][1]), float(s),
                         float((i % 2 == 0 ? 2.4 : 2.65) * scale), i % 2 == 0 ? rPos : rNeg});
    makeCrystal({4.913f, 4.913f, 5.405f, 90, 90, 120}, f);
}

// A BFDH-like crystal of many small forms in an orthorhombic cell: every (hkl) with indices
// up to maxIndex, central distance growing with the index sum.
inline void makeManyFaces(int maxIndex, int32_t colourSeed = 7) {
    std::vector<FaceSpec> f;
    for (int h = -maxIndex; h <= maxIndex; ++h)
        for (int k = -maxIndex; k <= maxIndex; ++k)
            for (int l = -maxIndex; l <= maxIndex; ++l) {
                if (h == 0 && k == 0 && l == 0) continue;
                if (std::abs(h) + std::abs(k) + std::abs(l) > maxIndex + 1) continue;
                const float d = 1.0f + 0.08f * float(std::abs(h) + std::abs(k) + std::abs(l));
                const int32_t c = rgb((h * 53 + colourSeed * 11 + 300) % 200 + 40,
                                      (k * 71 + 400) % 200 + 40, (l * 37 + 500) % 200 + 40);
                f.push_back({float(h), float(k), float(l), d, c});
            }
    makeCrystal({5, 6, 7, 90, 90, 90}, f);
}

}  // namespace viewtest

namespace viewtest {

// About n faces spread evenly over the sphere (a Fibonacci spiral) at slightly varied
// distances in a cubic cell of edge 1, so the "indices" are the normal's components.
inline void makeSphereLike(int n) {
    std::vector<FaceSpec> f;
    const double golden = 3.141592653589793 * (3 - std::sqrt(5.0));
    for (int i = 0; i < n; ++i) {
        const double z = 1 - 2 * (i + 0.5) / n;
        const double r = std::sqrt(1 - z * z);
        const double phi = golden * i;
        const int32_t c = rgb(60 + (i * 37) % 180, 60 + (i * 91) % 180, 60 + (i * 53) % 180);
        f.push_back({float(r * std::cos(phi)), float(r * std::sin(phi)), float(z),
                     1.0f + 0.003f * float(i % 3), c});
    }
    makeCrystal({1, 1, 1, 90, 90, 90}, f);
}

}  // namespace viewtest

#include "engine/apply.h"
#include "engine/grid.h"
#include "platform/conv.h"

namespace viewtest {

// A crystal the engine itself computes from a face table: an orthorhombic cell with the
// forms {100}, {010}, {001}, {110}, {011}, {101} and {111} at BFDH-like distances (the larger
// the spacing, the closer the face). Returns the number of present faces.
inline int makeEngineCrystal() {
    mBFDHQV4::resetEngine();
    links::MemoryGrid grid;
    int row = 1;
    auto form = [&](std::initializer_list<std::array<int, 3>> hkls, const char* d, int32_t colour) {
        for (const auto& v : hkls)
            for (int s : {1, -1})
                grid.setFace(row++, conv::str(s * v[0]), conv::str(s * v[1]), conv::str(s * v[2]),
                             d, colour);
    };
    form({{1, 0, 0}}, "1.3", rgb(220, 80, 80));
    form({{0, 1, 0}}, "1.2", rgb(80, 200, 80));
    form({{0, 0, 1}}, "1.1", rgb(80, 80, 220));
    form({{1, 1, 0}, {1, -1, 0}}, "1.25", rgb(220, 200, 60));
    form({{0, 1, 1}, {0, 1, -1}}, "1.2", rgb(60, 200, 220));
    form({{1, 0, 1}, {1, 0, -1}}, "1.25", rgb(200, 60, 220));
    form({{1, 1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, -1}}, "1.3", rgb(240, 240, 240));
    mBFDHQV4::CellArray cell{5, 6, 7, 90, 90, 90};
    mBFDHQV4::applyEditorFaces(cell, grid, 0);
    int present = 0;
    const auto& e = mBFDHQV4::engine();
    for (int i = 0; i < e.faceCount; ++i)
        if (e.faceList[i].present != 0) ++present;
    return present;
}

}  // namespace viewtest
