// PlaneSpec: working planes set directly, without a face table.
#pragma once
// Working planes set directly (normal and D), so a solid test needs no face table.
#include <array>
#include <cmath>
#include <vector>

#include "engine/model.h"

namespace enginetest {

struct PlaneSpec {
    float nx, ny, nz, d;
};

inline void setPlanes(const std::vector<PlaneSpec>& planes) {
    auto& e = mBFDHQV4::engine();
    const int n = static_cast<int>(planes.size());
    mBFDHQV4::allocatePlanes(n + 1);
    e.planeCount = static_cast<int16_t>(n);
    e.faceList.assign(static_cast<size_t>(n) + 1, mBFDHQV4::FaceRecord{});
    e.faceCount = static_cast<int16_t>(n);
    for (int i = 0; i < n; ++i) {
        const PlaneSpec& p = planes[i];
        const double len =
            std::sqrt(double(p.nx) * p.nx + double(p.ny) * p.ny + double(p.nz) * p.nz);
        const float k = len > 0 ? static_cast<float>(1 / len) : 0.0f;
        e.planeNormalX[i] = p.nx * k;
        e.planeNormalY[i] = p.ny * k;
        e.planeNormalZ[i] = p.nz * k;
        e.planeWorkDistance[i] = p.d;
        e.planeDistance[i] = p.d;
        e.faceList[i].normal = {e.planeNormalX[i], e.planeNormalY[i], e.planeNormalZ[i]};
        e.faceList[i].distance = p.d;
        e.faceList[i].distance0 = p.d;
    }
}

inline std::vector<PlaneSpec> cube(float d = 1) {
    return {{1, 0, 0, d}, {-1, 0, 0, d}, {0, 1, 0, d}, {0, -1, 0, d}, {0, 0, 1, d}, {0, 0, -1, d}};
}

inline std::vector<PlaneSpec> octahedron(float d = 1) {
    std::vector<PlaneSpec> v;
    for (int sx : {1, -1})
        for (int sy : {1, -1})
            for (int sz : {1, -1}) v.push_back({float(sx), float(sy), float(sz), d});
    return v;
}

// Each consecutive corner triple turns the same way about the outward normal: the polygon
// is convex, simple and counter-clockwise seen from outside.
inline bool isConvexCCW(const mBFDHQV4::FaceRecord& f) {
    const int n = f.cornerCount;
    if (n < 3 || static_cast<int>(f.polygon.size()) != n) return false;
    for (int q = 0; q < n; ++q) {
        const auto& a = f.polygon[q];
        const auto& b = f.polygon[(q + 1) % n];
        const auto& c = f.polygon[(q + 2) % n];
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
        const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
        if (cx * f.normal[0] + cy * f.normal[1] + cz * f.normal[2] <= 0) return false;
    }
    return true;
}

}  // namespace enginetest
