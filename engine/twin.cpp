#include "engine/twin.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/links.h"
#include "platform/conv.h"

namespace mBFDHQV4 {

namespace {

constexpr float kCutDistance = 0.00001f;

// The copy's corners are corners of their own: the net and the native file pair corners by
// their numbers, and a copy sharing the original's numbers would be glued onto it. Copies
// are numbered after every corner number in use (normally vertexCount of them). A corner the
// operation leaves in its place (on the mirror plane or the rotation axis) is the same point
// of both individuals and keeps its number: a contact twin's halves stay joined where they
// meet.
int16_t firstCopyVertex(int16_t faces) {
    const auto& e = engine();
    int next = std::max<int>(e.vertexCount, 0);
    for (int16_t i = 0; i < faces; ++i)
        for (const auto& corner : e.faceList[static_cast<std::size_t>(i)].polygon)
            next = std::max(next, corner.vertex + 1);
    return static_cast<int16_t>(next);
}

// Both counts double; refuse before anything changes when either would leave 16 bits.
// Returns the number the copies' corner numbers are shifted by.
int16_t checkDoubling(int16_t faces) {
    conv::toInt16(2LL * faces);
    const int16_t offset = firstCopyVertex(faces);
    conv::toInt16(2LL * offset);
    return offset;
}

// How far a corner may move and still count as left in its place: the rounding of the
// transforms, which pass through 32-bit floats, and the cut of a composition plane, which
// lies kCutDistance beside the mirror plane.
double fixedPointTolerance(int16_t faces) {
    const auto& e = engine();
    double radius = 0;
    for (int16_t i = 0; i < faces; ++i)
        for (const auto& c : e.faceList[static_cast<std::size_t>(i)].polygon)
            radius = std::max({radius, std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)});
    return std::max(1e-5 * (1 + radius), 4.0 * kCutDistance);
}

// The copy of corner `from`, moved to p: its own number, or the source's number and place
// when it did not move.
void placeCopyCorner(PolygonVertex& to, const PolygonVertex& from, const Vec3d& p, int16_t offset,
                     double tol) {
    if (std::fabs(p[0] - from.x) <= tol && std::fabs(p[1] - from.y) <= tol &&
        std::fabs(p[2] - from.z) <= tol) {
        to = from;
        return;
    }
    to.x = p[0];
    to.y = p[1];
    to.z = p[2];
    to.vertex = static_cast<int16_t>(from.vertex + offset);
}

// Grows faceList to 2n records for the copies; the first n keep their contents. The copies'
// corners take the numbers offset and up.
void growForCopies(int16_t n, int16_t offset) {
    auto& e = engine();
    e.vertexCount = static_cast<int16_t>(2 * offset);
    e.faceList.resize(static_cast<std::size_t>(2 * n));
}

int32_t copyColour(const FaceRecord& source) {
    const auto& t = engine().twinSettings;
    return t.useTwinColor != 0 ? t.twinColor : source.colour;
}

// Translation and rotation copy every record: p maps points, dir maps directions.
template <typename PointMap, typename DirMap>
void copyAll(PointMap point, DirMap dir) {
    auto& e = engine();
    const int16_t n = e.faceCount;
    const int16_t offset = checkDoubling(n);
    e.faceCount = static_cast<int16_t>(2 * n);
    growForCopies(n, offset);
    const double tol = fixedPointTolerance(n);
    for (int16_t i = 0; i < n; ++i) {
        auto& source = e.faceList[static_cast<std::size_t>(i)];
        source.individual = 1;
        FaceRecord copy;
        copy.individual = 2;
        copy.cornerCount = source.cornerCount;
        copy.colour = copyColour(source);
        copy.present = source.present;
        copy.label = source.label;
        copy.normal = dir(source.normal);
        copy.centre = point(source.centre);
        copy.distance = source.distance;
        copy.polygon = source.polygon;
        for (std::size_t k = 0; k < copy.polygon.size(); ++k) {
            const auto& from = source.polygon[k];
            placeCopyCorner(copy.polygon[k], from, point(Vec3d{from.x, from.y, from.z}), offset,
                            tol);
        }
        e.faceList[static_cast<std::size_t>(n + i)] = std::move(copy);
    }
    e.twinApplied = -1;
}

Vec3f toFloat(const Vec3d& p) {
    return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

Vec3d toDouble(const Vec3f& p) {
    return {p[0], p[1], p[2]};
}

// The face table's composition plane took part in the recomputation as the last face; it is
// the cut surface, inside the twin, and no face of either individual.
void dropCutFace(const std::array<int16_t, 3>& hkl) {
    auto& e = engine();
    if (e.faceCount < 1) return;
    FaceRecord cut;
    cut.setLabel(makeLabel(-hkl[0], -hkl[1], -hkl[2]));
    const auto& last = e.faceList[static_cast<std::size_t>(e.faceCount - 1)];
    // When the table took no new row (no free row, or the plane already listed) the last
    // face is one of the crystal's own and must stay.
    if (last.label == cut.label && last.distance == kCutDistance) --e.faceCount;
}

}  // namespace

Vec3f axisRotationMatrix(const Vec3f& v, const Vec3f& axis, float angle) {
    const float phi = static_cast<float>(angle * kDegToRad);
    const float c = std::cos(phi / 2);
    const float s = std::sin(phi / 2);
    const float s2 = s * s;
    const float x = axis[0], y = axis[1], z = axis[2];
    float m[3][3];
    m[0][0] = 1 - 2 * y * y * s2 - 2 * z * z * s2;
    m[0][1] = 2 * x * y * s2 - 2 * z * s * c;
    m[0][2] = 2 * y * s * c + 2 * x * z * s2;
    m[1][0] = 2 * z * s * c + 2 * x * y * s2;
    m[1][1] = 1 - 2 * x * x * s2 - 2 * z * z * s2;
    m[1][2] = 2 * y * z * s2 - 2 * x * s * c;
    m[2][0] = 2 * x * z * s2 - 2 * y * s * c;
    m[2][1] = 2 * x * s * c + 2 * y * z * s2;
    m[2][2] = 1 - 2 * x * x * s2 - 2 * y * y * s2;
    Vec3f r{};
    for (int i = 0; i < 3; ++i)
        for (int q = 0; q < 3; ++q)
            r[static_cast<std::size_t>(i)] += m[q][i] * v[static_cast<std::size_t>(q)];
    return r;
}

TwinCopies lastTwinCopies(int count) {
    const auto& faces = engine().faceList;
    count = std::min(count, static_cast<int>(faces.size()));
    TwinCopies found;
    // Fewer copies than sources, so the copies begin at the middle or later. Parallel growth
    // and rotation give exactly the middle, and the walk below accepts it first.
    for (int begin = (count + 1) / 2; begin < count; ++begin) {
        found.source.clear();
        int copy = begin;
        bool fits = true;
        for (int s = 0; s < begin && fits; ++s) {
            const auto& source = faces[static_cast<std::size_t>(s)];
            if (copy < count && faces[static_cast<std::size_t>(copy)].label == source.label) {
                found.source.push_back(s);
                ++copy;
            } else if (source.cornerCount != 0) {
                fits = false;  // every twin copies each face with corners
            }
        }
        if (fits && copy == count) {
            found.begin = begin;
            return found;
        }
    }
    found.source.clear();
    return found;
}

std::vector<int> facePlanes() {
    const auto& e = engine();
    const int faces = std::max<int>(e.faceCount, 0);
    const int planes = e.planeCount;
    if (planes <= 0) return {};
    std::vector<int> plane(static_cast<std::size_t>(faces));
    for (int i = 0; i < faces; ++i) plane[static_cast<std::size_t>(i)] = i;
    // Each twin copied the faces before its copies; the earliest twin is reached last.
    for (int count = faces; count > planes;) {
        const TwinCopies copies = lastTwinCopies(count);
        if (copies.begin < 0) break;
        for (std::size_t k = 0; k < copies.source.size(); ++k)
            plane[static_cast<std::size_t>(copies.begin) + k] = copies.source[k];
        count = copies.begin;
    }
    // Sources come first, so their planes are settled by the time their copies are reached.
    for (int i = 0; i < faces; ++i) {
        int& p = plane[static_cast<std::size_t>(i)];
        p = p != i ? plane[static_cast<std::size_t>(p)] : i % planes;
    }
    return plane;
}

void twinByTranslation(const Vec3f& shift) {
    copyAll(
        [&](const auto& p) {
            auto r = p;
            for (std::size_t i = 0; i < 3; ++i) r[i] = p[i] + shift[i];
            return r;
        },
        [](const Vec3f& v) { return v; });
}

void twinByRotation(const Vec3f& axis, float angle) {
    auto rot = [&](const Vec3f& p) { return axisRotationMatrix(p, axis, angle); };
    copyAll(
        [&](const auto& p) {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, Vec3f>)
                return rot(p);
            else
                return toDouble(rot(toFloat(p)));
        },
        rot);
}

void twinByHalfTurn(int16_t compositionPlane) {
    auto& e = engine();
    const TwinSettings& t = e.twinSettings;
    if (compositionPlane != 0) {
        links::mainWindow().AddHKL(static_cast<int16_t>(-t.twinHKL[0]),
                                   static_cast<int16_t>(-t.twinHKL[1]),
                                   static_cast<int16_t>(-t.twinHKL[2]), kCutDistance, 999);
        dropCutFace(t.twinHKL);
    }
    const Vec3f axis = t.twinVector;
    // The mirror plane passes through the polygon origin, the centre of the solid's box; a
    // composition plane passes through the crystal's own origin, which lies at minus
    // solidCentre, so the copy is mirrored there and the two halves meet at the cut.
    const Vec3f shift = compositionPlane != 0 ? e.solidCentre : Vec3f{};
    auto mirrorDir = [&](const Vec3f& v) {
        const Vec3f r = axisRotationMatrix(v, axis, 180);
        return Vec3f{-r[0], -r[1], -r[2]};
    };
    auto mirrorPoint = [&](const Vec3f& p) {
        Vec3f q = mirrorDir(Vec3f{p[0] + shift[0], p[1] + shift[1], p[2] + shift[2]});
        for (std::size_t i = 0; i < 3; ++i) q[i] -= shift[i];
        return q;
    };

    const int16_t n = e.faceCount;
    const int16_t offset = checkDoubling(n);
    growForCopies(n, offset);
    const double tol = fixedPointTolerance(n);
    std::size_t j = static_cast<std::size_t>(n);
    for (int16_t i = 0; i < n; ++i) {
        auto& source = e.faceList[static_cast<std::size_t>(i)];
        source.individual = 1;
        if (source.cornerCount == 0) continue;
        FaceRecord copy;
        copy.individual = 2;
        copy.present = source.present;
        copy.colour = copyColour(source);
        copy.distance = source.distance;
        copy.centre = mirrorPoint(source.centre);
        const std::size_t corners =
            std::min(static_cast<std::size_t>(std::max<int16_t>(source.cornerCount, 0)),
                     source.polygon.size());
        copy.cornerCount = static_cast<int16_t>(corners);
        copy.label = source.label;
        copy.normal = mirrorDir(source.normal);
        copy.polygon.resize(corners);
        for (std::size_t k = 0; k < corners; ++k) {
            const auto& from = source.polygon[k];
            const Vec3f m = mirrorPoint(toFloat(Vec3d{from.x, from.y, from.z}));
            placeCopyCorner(copy.polygon[corners - 1 - k], from, toDouble(m), offset, tol);
        }
        e.faceList[j++] = std::move(copy);
        ++e.faceCount;
    }
    if (e.faceList.size() > static_cast<std::size_t>(e.faceCount))
        e.faceList.resize(static_cast<std::size_t>(e.faceCount));
    e.twinApplied = -1;
}

}  // namespace mBFDHQV4
