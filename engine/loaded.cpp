#include "engine/loaded.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/util.h"
#include "platform/conv.h"

namespace mBFDHQV4 {

namespace {

std::string loadedCellText(const CellArray& c) {
    using conv::str;
    return str(c[0]) + " x " + str(c[1]) + " x " + str(c[2]) + " < " + str(c[3]) + " " + str(c[4]) +
           " " + str(c[5]) + " >";
}

std::size_t cornersOf(const FaceRecord& face) {
    return std::min(static_cast<std::size_t>(std::max<int16_t>(face.cornerCount, 0)),
                    face.polygon.size());
}

// One face plane of the opened solid in polygon coordinates, n . p = offset, n outwards.
struct LoadedPlane {
    Vec3d n;
    double offset;
    double distance;  // D, measured from the crystal's own origin
};

// The planes of the present faces of the first individual (a twin's copies were moved, so
// their D no longer counts from the crystal's origin). Each normal comes from all corners
// (Newell's sum), oriented away from the middle of the faces.
std::vector<LoadedPlane> firstIndividualPlanes(std::size_t count) {
    const auto& e = engine();
    std::vector<LoadedPlane> planes;
    std::vector<Vec3d> middles;
    Vec3d inside{0, 0, 0};
    for (std::size_t j = 0; j < count && j < e.faceList.size(); ++j) {
        const auto& face = e.faceList[j];
        const std::size_t corners = cornersOf(face);
        if (face.present == 0 || corners < 3 || face.individual > 1) continue;
        Vec3d n{0, 0, 0}, m{0, 0, 0};
        for (std::size_t q = 0; q < corners; ++q) {
            const auto& a = face.polygon[q];
            const auto& b = face.polygon[(q + 1) % corners];
            n[0] += (a.y - b.y) * (a.z + b.z);
            n[1] += (a.z - b.z) * (a.x + b.x);
            n[2] += (a.x - b.x) * (a.y + b.y);
            m[0] += a.x / corners, m[1] += a.y / corners, m[2] += a.z / corners;
        }
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(len > 0)) continue;
        for (double& x : n) x /= len;
        planes.push_back({n, 0, face.distance});
        middles.push_back(m);
        for (int k = 0; k < 3; ++k) inside[k] += m[k];
    }
    for (double& x : inside) x /= std::max<std::size_t>(planes.size(), 1);
    for (std::size_t f = 0; f < planes.size(); ++f) {
        auto& n = planes[f].n;
        const auto& m = middles[f];
        if (n[0] * (m[0] - inside[0]) + n[1] * (m[1] - inside[1]) + n[2] * (m[2] - inside[2]) < 0)
            for (double& x : n) x = -x;
        planes[f].offset = n[0] * m[0] + n[1] * m[1] + n[2] * m[2];
    }
    return planes;
}

// C with n . C = D - offset for every plane, in the least-squares sense; false when the
// normals do not span space.
bool solveCentre(const std::vector<LoadedPlane>& planes, const std::vector<char>& use, Vec3d& c) {
    double a[3][3] = {}, b[3] = {};
    for (std::size_t f = 0; f < planes.size(); ++f) {
        if (!use[f]) continue;
        const auto& n = planes[f].n;
        const double rhs = planes[f].distance - planes[f].offset;
        for (int r = 0; r < 3; ++r) {
            b[r] += n[r] * rhs;
            for (int q = 0; q < 3; ++q) a[r][q] += n[r] * n[q];
        }
    }
    auto det = [](const double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double d = det(a);
    const double scale = (a[0][0] + a[1][1] + a[2][2]) / 3;
    if (!(std::fabs(d) > 1e-9 * scale * scale * scale)) return false;
    for (int col = 0; col < 3; ++col) {
        double m[3][3];
        for (int r = 0; r < 3; ++r)
            for (int q = 0; q < 3; ++q) m[r][q] = q == col ? b[r] : a[r][q];
        c[static_cast<std::size_t>(col)] = det(m) / d;
    }
    return true;
}

// The document keeps its polygons shifted by minus the centre its solid had (the middle of
// the box around the vertices and the crystal's origin), not that centre. Every face plane
// holds it: n . (p + centre) = D for the corners p. The planes that do not fit (a document
// made elsewhere) are left out, the worst first, while at least four remain.
Vec3f loadedSolidCentre(std::size_t count) {
    const std::vector<LoadedPlane> planes = firstIndividualPlanes(count);
    const auto& e = engine();
    double size = 1;
    for (const auto& p : planes)
        size = std::max({size, std::fabs(p.distance), std::fabs(p.offset)});
    size = std::max(size, static_cast<double>(e.maxRadius));
    const double tolerance = 1e-4 * size;
    std::vector<char> use(planes.size(), 1);
    std::size_t used = planes.size();
    Vec3d c{};
    while (used >= 4 && solveCentre(planes, use, c)) {
        std::size_t worst = 0;
        double worstMiss = -1;
        for (std::size_t f = 0; f < planes.size(); ++f) {
            if (!use[f]) continue;
            const auto& n = planes[f].n;
            const double miss = std::fabs(planes[f].distance - planes[f].offset -
                                          (n[0] * c[0] + n[1] * c[1] + n[2] * c[2]));
            if (miss > worstMiss) worstMiss = miss, worst = f;
        }
        if (worstMiss <= tolerance)
            return {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
        use[worst] = 0;
        --used;
    }
    // No plane tells: the crystal's origin is taken to lie at the middle of the polygons.
    return {0, 0, 0};
}

}  // namespace

void rebuildFromFileRecord(CellArray& cell) {
    auto& e = engine();
    for (std::size_t i = 0; i < 6; ++i) e.unitCell[i] = cell[i];
    e.cellText = loadedCellText(cell);
    for (std::size_t i = 3; i < 6; ++i) cell[i] = static_cast<float>(cell[i] * kDegToRad);
    e.maxCellEdge = static_cast<float>(mQV4UTIL::max3(cell[0], cell[1], cell[2]));
    buildCellMatrices(cell);

    const auto count = static_cast<std::size_t>(std::max<int16_t>(e.faceCount, 0));
    for (std::size_t j = 0; j < count && j < e.faceList.size(); ++j) {
        auto& face = e.faceList[j];
        if (face.present == 0) continue;
        const std::size_t corners = cornersOf(face);
        if (corners < 3) {
            face.present = 0;
            continue;
        }
        const auto& p = face.polygon;
        Vec3f u{static_cast<float>(p[1].x - p[0].x), static_cast<float>(p[1].y - p[0].y),
                static_cast<float>(p[1].z - p[0].z)};
        Vec3f w{static_cast<float>(p[2].x - p[0].x), static_cast<float>(p[2].y - p[0].y),
                static_cast<float>(p[2].z - p[0].z)};
        Vec3f n{};
        mQV4UTIL::unitCrossProduct(u, w, n);
        face.normal = n;
        Vec3f sum{};
        for (std::size_t q = 0; q < corners; ++q) {
            sum[0] += static_cast<float>(p[q].x);
            sum[1] += static_cast<float>(p[q].y);
            sum[2] += static_cast<float>(p[q].z);
        }
        const float c = static_cast<float>(corners);
        face.centre = {sum[0] / c, sum[1] / c, sum[2] / c};
    }

    e.maxDistance = 0;
    e.maxRadius = 0;
    e.minRadius = 9999;
    for (std::size_t j = 0; j < count && j < e.faceList.size(); ++j) {
        const auto& face = e.faceList[j];
        if (face.present == 0) continue;
        if (face.distance > e.maxDistance) e.maxDistance = face.distance;
        for (std::size_t q = 0; q < cornersOf(face); ++q) {
            const auto& v = face.polygon[q];
            const float r = static_cast<float>(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
            if (r >= e.maxRadius) e.maxRadius = r;
            if (r < e.minRadius) e.minRadius = r;
        }
    }
    e.solidCentre = loadedSolidCentre(count);
    e.solidValid = 1;
}

}  // namespace mBFDHQV4
