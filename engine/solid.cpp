// The convex solid: its corners come from the polytope of the working half-spaces read at the
// precision of the 32-bit planes (shape.cpp); each becomes a vertex at the point where the
// first three of its planes (in table order) meet, as the loop over every plane triple finds
// it. That loop, which merges points within an absolute distance, is the vertex search as
// first defined: the program no longer runs it; the tests keep it as the reference the shape
// is held to on ordinary crystals.
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>

#include "engine/apply.h"
#include "engine/linear.h"
#include "engine/model.h"
#include "engine/shape.h"
#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/services.h"

namespace mBFDHQV4 {

namespace {

VRMLWriter& vrmlWriter() {
    static VRMLWriter writer;
    return writer;
}

void checkPlaneArrays(const EngineState& e, int n) {
    for (const auto* a : {&e.planeWorkDistance, &e.planeNormalX, &e.planeNormalY, &e.planeNormalZ})
        if (static_cast<int>(a->size()) < n) err::raise(err::Subscript);
}

}  // namespace

void setVRMLWriter(VRMLWriter writer) {
    vrmlWriter() = std::move(writer);
}

std::string bfdhWorldPath() {
    const std::string exeFolder = mQV4UTIL::programFolder();
    if (!exeFolder.empty() && platform::folderWritable(exeFolder)) return exeFolder + "BFDH.wrl";
    const std::string userFolder = mQV4UTIL::userProgramFolder();
    // The per-user folder may not exist yet on a first start.
    platform::makeFolders(userFolder);
    return userFolder + "BFDH.wrl";
}

bool isInsideAllPlanes(const Vec3f& p) {
    const EngineState& e = engine();
    const int n = e.planeCount;
    checkPlaneArrays(e, n);
    for (int f = 0; f < n; ++f) {
        const float limit = detail::insideLimit(e.planeWorkDistance[f]);
        const float s =
            detail::planeDot(e.planeNormalX[f], e.planeNormalY[f], e.planeNormalZ[f], p);
        if (s > limit) return false;
    }
    return true;
}

namespace {

// A triple i < j < k packed so that ascending keys are ascending (i, j, k).
using TripleKey = uint64_t;
TripleKey tripleKey(int i, int j, int k) {
    return static_cast<TripleKey>(i) << 42 | static_cast<TripleKey>(j) << 21 |
           static_cast<TripleKey>(k);
}

// Esc is asked at the sixteenth check and then at most every 100 ms: a long search hears a
// press soon, and the poll (which lets the window handle its events) costs a short one next
// to nothing.
class EscPoll {
  public:
    bool pressed() {
        if (pressed_) return true;
        if (++checks_ % 16 != 0) return false;
        const auto now = std::chrono::steady_clock::now();
        if (checks_ > 16 && now < next_) return false;
        next_ = now + std::chrono::milliseconds(100);
        pressed_ = mQV4UTIL::escPressed() != 0;
        return pressed_;
    }

  private:
    bool pressed_ = false;
    unsigned checks_ = 0;
    std::chrono::steady_clock::time_point next_{};
};

// A corner's point is that of its first plane triple whose 32-bit point lies within this
// share of the solid's size (or these many roundings of its largest coordinate) of the
// polytope's corner, and on all the corner's planes within ten times that and within four
// roundings of each plane's 32-bit numbers. Without such a triple (its planes meet at small
// angles, so their 32-bit points stray along their common line) the corner keeps the
// polytope's point.
constexpr double kNearCorner = 1e-5;
constexpr double kNearCornerRoundings = 64;
constexpr double kOnPlanes = 10;
constexpr double kOnPlaneRoundings = 4;
// Where very many planes meet in one corner, the triples tried for its point are this many at
// most.
constexpr long kTriplesPerCorner = 20000;
// A corner of at most this many planes lists them in the order its triples bring them, as the
// loop over every triple does; one of more (a tip where hundreds of planes meet within their
// rounding) lists the first triple found and then the others in table order.
constexpr int kOrderedPlanes = 16;
// A solid farther than this many times its size from the crystal's origin has the polytope's
// corners as its vertices: 32-bit points there would be rounded by a visible share of it.
constexpr double kFarAway = 16;

// The vertices from the corners of the solid's polytope. Each corner's point is that of the
// first triple of its planes, in table order, whose 32-bit point (computed exactly as the loop
// over every triple computes it) lies at the corner as said above; its plane list starts with
// that triple and adds the others as the later triples bring them. The vertices come in the
// order of those first triples, as that loop creates them (for a corner with no such triple,
// the triple of its first three planes).
detail::ShapeResult cornersOfShape(EngineState& e, int n, int rows, EscPoll& esc,
                                   std::string& reason) {
    std::vector<detail::ShapePlane> planes(static_cast<size_t>(n));
    for (int f = 0; f < n; ++f)
        planes[f] = {e.planeNormalX[f], e.planeNormalY[f], e.planeNormalZ[f],
                     e.planeWorkDistance[f]};
    detail::Shape shape;
    const detail::ShapeResult result = detail::buildShape(
        planes, shape, [&] { return esc.pressed(); }, reason);
    if (result != detail::ShapeResult::Done) return result;
    e.solidOpen = shape.open ? 1 : 0;
    const int count = static_cast<int>(shape.corners.size());
    if (count > rows) err::raise(err::Subscript);

    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (int c = 0; c < count; ++c)
        for (int a = 0; a < 3; ++a) {
            const double x = shape.corners[c].point[a];
            lo[a] = c == 0 ? x : std::min(lo[a], x), hi[a] = c == 0 ? x : std::max(hi[a], x);
        }
    // Far from its origin, 32-bit points of plane triples say nothing the polytope's corners do
    // not say better: those are the vertices.
    const double mid[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    const bool far =
        std::sqrt(mid[0] * mid[0] + mid[1] * mid[1] + mid[2] * mid[2]) > kFarAway * shape.size;
    const double near =
        std::max(kNearCorner * shape.size, kNearCornerRoundings * 0x1p-24 * shape.magnitude);
    const double tolerance = kOnPlanes * near;
    // Where the planes' numbers have no rounding (through the crystal's origin), the 32-bit
    // corners still have theirs.
    const double floor = kNearCornerRoundings * 0x1p-24 * shape.size;

    struct Found {
        TripleKey key;
        Vec3d point;
        std::string planes;
    };
    std::vector<Found> found(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        if (c % 32 == 31 && esc.pressed()) return detail::ShapeResult::Stopped;
        const std::vector<int>& P = shape.corners[c].planes;
        const int m = static_cast<int>(P.size());
        std::vector<int> listed;
        bool located = false;
        Found& out = found[c];
        const Vec3d& exact = shape.corners[c].point;
        auto onAll = [&](const Vec3f& p) {
            for (int r = 0; r < 3; ++r)
                if (!(std::fabs(double(p[r]) - exact[r]) <= near)) return false;
            for (int q : P) {
                if (shape.duplicateOf[q] >= 0) continue;
                const double nx = e.planeNormalX[q], ny = e.planeNormalY[q], nz = e.planeNormalZ[q];
                const double d = e.planeWorkDistance[q];
                const double s = nx * p[0] + ny * p[1] + nz * p[2] - d;
                // No farther off a plane than its 32-bit numbers can tell.
                const double rounding = kOnPlaneRoundings * 0x1p-24 *
                                        (std::fabs(nx * p[0]) + std::fabs(ny * p[1]) +
                                         std::fabs(nz * p[2]) + std::fabs(d));
                if (!(std::fabs(s) <= std::min(tolerance, std::max(rounding, floor)))) return false;
            }
            return true;
        };
        long triples = far ? kTriplesPerCorner : 0;
        auto searching = [&] {
            return (m <= kOrderedPlanes ? static_cast<int>(listed.size()) < m : !located) &&
                   triples < kTriplesPerCorner;
        };
        for (int a = 0; a < m && searching(); ++a)
            for (int b = a + 1; b < m && searching(); ++b)
                for (int t = b + 1; t < m && searching(); ++t) {
                    ++triples;
                    const int i = P[a], j = P[b], k = P[t];
                    const Mat3f A{{{e.planeNormalX[i], e.planeNormalY[i], e.planeNormalZ[i]},
                                   {e.planeNormalX[j], e.planeNormalY[j], e.planeNormalZ[j]},
                                   {e.planeNormalX[k], e.planeNormalY[k], e.planeNormalZ[k]}}};
                    Mat3f inv;
                    if (!detail::invert3x3(A, inv)) continue;
                    const double di = e.planeWorkDistance[i], dj = e.planeWorkDistance[j],
                                 dk = e.planeWorkDistance[k];
                    Vec3f p;
                    for (int r = 0; r < 3; ++r)
                        p[r] = static_cast<float>(inv[r][0] * di + inv[r][1] * dj + inv[r][2] * dk);
                    if (!onAll(p)) continue;
                    if (!located) {
                        located = true;
                        out.key = tripleKey(i, j, k);
                        out.point = {p[0], p[1], p[2]};
                    }
                    for (int q : {i, j, k})
                        if (std::find(listed.begin(), listed.end(), q) == listed.end())
                            listed.push_back(q);
                }
        if (!located) {
            // No triple of its planes meets there within tolerance (they meet at small
            // angles), or the crystal is far from its origin: the corner keeps the polytope's
            // point, rounded to 32 bits where the triples' points would be.
            out.key = tripleKey(P[0], P[1], P[2]);
            for (int r = 0; r < 3; ++r)
                out.point[r] = far ? exact[r] : static_cast<float>(exact[r]);
        }
        for (int q : P)
            if (std::find(listed.begin(), listed.end(), q) == listed.end()) listed.push_back(q);
        out.planes = ".";
        for (int q : listed) out.planes += conv::str(q) + ".";
    }
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return found[a].key != found[b].key ? found[a].key < found[b].key : a < b;
    });

    std::vector<int16_t> rowOf(static_cast<size_t>(count));
    for (int v = 0; v < count; ++v) rowOf[order[v]] = static_cast<int16_t>(v);
    e.faceRings.assign(static_cast<size_t>(n), {});
    for (int f = 0; f < n && f < static_cast<int>(shape.rings.size()); ++f)
        for (int c : shape.rings[f]) e.faceRings[f].push_back(rowOf[c]);

    double blo[3] = {0, 0, 0}, bhi[3] = {0, 0, 0};
    for (int v = 0; v < count; ++v) {
        Found& f = found[order[v]];
        Vec3d& row = e.solidVertices[v];
        for (int a = 0; a < 3; ++a) {
            // A corner at -0 is stored at +0, as it always was.
            row[a] = f.point[a] + 0.0;
            blo[a] = std::min(blo[a], row[a]), bhi[a] = std::max(bhi[a], row[a]);
        }
        e.vertexFaces[v] = std::move(f.planes);
    }
    e.vertexCount = static_cast<int16_t>(count);
    // The solid moves so that the centre of its bounding box (seeded with the origin) is the
    // origin of the polygon coordinates.
    for (int a = 0; a < 3; ++a) e.solidCentre[a] = static_cast<float>((blo[a] + bhi[a]) / 2);
    for (int v = 0; v < count; ++v)
        for (int a = 0; a < 3; ++a) e.solidVertices[v][a] -= e.solidCentre[a];
    return detail::ShapeResult::Done;
}

}  // namespace

void findVertices() {
    EngineState& e = engine();
    const int n = e.planeCount;
    // 5N + 1 rows counted in 16 bits: the face table holds no more planes, but a BFDH run of a
    // large index limit can make more.
    if (n > kMaxFaces)
        err::raise(err::Overflow, "Too many faces: a crystal holds at most " +
                                      conv::str(kMaxFaces) + " faces, this one has " +
                                      conv::str(n));
    const int rows = conv::toInt16(5LL * n) + 1;
    checkPlaneArrays(e, n);

    e.solidVertices.assign(static_cast<size_t>(rows), Vec3d{});
    e.vertexFaces.assign(static_cast<size_t>(rows), std::string());
    e.faceRings.clear();
    e.vertexCount = 0;
    e.solidOpen = 0;

    EscPoll esc;
    std::string reason;
    if (cornersOfShape(e, n, rows, esc, reason) == detail::ShapeResult::Unbuildable) {
        e.vertexCount = 0;
        e.faceRings.clear();
        err::raise(err::Overflow, reason);
    }
}

void buildSolid() {
    // Esc stops the build that is running when it is pressed, not one started later.
    platform::Interruptible stoppable;
    findVertices();
    buildFacePolygons();
    if (engine().bfdhOptions.launchViewer != 0 && vrmlWriter()) vrmlWriter()(bfdhWorldPath());
}

}  // namespace mBFDHQV4
