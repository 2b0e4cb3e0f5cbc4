#include "engine/loaded.h"

#include <algorithm>
#include <cmath>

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
    e.solidValid = 1;
}

}  // namespace mBFDHQV4
