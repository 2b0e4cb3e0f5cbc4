// tripleLoopVertices: the vertex search as first defined, the tests' reference.
#pragma once
// The vertex search as first defined: every plane triple in (i, j, k) order, its point from
// the inverted 32-bit normals, kept when it passes the inside test of every plane (within
// 0.0001), merged into an earlier vertex within 0.001, the origin left out. The program no
// longer runs it; the tests hold the engine's vertices to it where it is right (ordinary
// crystals about their origin), bit for bit. It runs in its own time on sets of hundreds of
// planes because a triple is mostly rejected before its point is computed exactly, with the
// very result the plain loop gives.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/apply.h"
#include "engine/linear.h"
#include "engine/model.h"
#include "platform/conv.h"
#include "platform/errors.h"

namespace enginetest {

namespace tripleloop {

using namespace mBFDHQV4;

inline bool containsPlane(const std::string& faces, const std::string& token) {
    return faces.find(token) != std::string::npos;
}

// One working plane as the loop over every triple reads it.
struct SearchPlane {
    float x, y, z;  // normal
    float d;        // central distance D
    float limit;    // insideLimit(d): the inside test accepts n . p <= limit
};

// The vertices found within the merge distance of a point, by a grid of cells of 2.5 times
// that distance: a vertex that can merge lies in one of the two cells nearest the point
// along each axis. Points far out (never closer than 1 to the others) are kept in a list.
class NearIndex {
  public:
    explicit NearIndex(int rows) {
        size_t size = 16;
        while (size < 2 * static_cast<size_t>(rows)) size *= 2;
        head_.assign(size, -1);
        next_.assign(static_cast<size_t>(rows), -1);
        cell_.assign(static_cast<size_t>(rows), {});
    }

    void add(int m, const Vec3f& p) {
        if (isFar(p, kFar)) {
            far_.push_back(m);
            return;
        }
        const Cell c{cellOf(p[0]), cellOf(p[1]), cellOf(p[2])};
        cell_[m] = c;
        int& h = head_[slot(c)];
        next_[m] = h;
        h = m;
    }

    // Rows below count that may lie within the merge distance of p, ascending.
    void near(const Vec3f& p, int count, std::vector<int>& out) const {
        out.clear();
        if (isFar(p, kFar - 2)) {
            for (int m = 0; m < count; ++m) out.push_back(m);
            return;
        }
        int64_t lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            const double t = p[a] / kCell;
            const int64_t c = static_cast<int64_t>(std::floor(t));
            lo[a] = t - static_cast<double>(c) < 0.5 ? c - 1 : c;
            hi[a] = lo[a] + 1;
        }
        for (int64_t x = lo[0]; x <= hi[0]; ++x)
            for (int64_t y = lo[1]; y <= hi[1]; ++y)
                for (int64_t z = lo[2]; z <= hi[2]; ++z) {
                    const Cell c{x, y, z};
                    for (int m = head_[slot(c)]; m >= 0; m = next_[m])
                        if (cell_[m] == c) out.push_back(m);
                }
        std::sort(out.begin(), out.end());
    }

  private:
    using Cell = std::array<int64_t, 3>;
    static constexpr double kCell = 0.0025;
    static constexpr double kFar = 1e6;

    static bool isFar(const Vec3f& p, double limit) {
        return !(std::fabs(p[0]) < limit && std::fabs(p[1]) < limit && std::fabs(p[2]) < limit);
    }
    static int64_t cellOf(float v) { return static_cast<int64_t>(std::floor(v / kCell)); }
    size_t slot(const Cell& c) const {
        const uint64_t h = static_cast<uint64_t>(c[0]) * 0x9E3779B97F4A7C15ull ^
                           static_cast<uint64_t>(c[1]) * 0xC2B2AE3D27D4EB4Full ^
                           static_cast<uint64_t>(c[2]) * 0x165667B19E3779F9ull;
        return static_cast<size_t>(h >> 20) & (head_.size() - 1);
    }

    std::vector<int> head_, next_;
    std::vector<Cell> cell_;
    std::vector<int> far_;
};

// What happens to one triple, the same whichever search offers it: its point from the
// inverted normals, the inside test, then merging into a coincident vertex or a new one.
class VertexCollector {
  public:
    static constexpr int kRecent = 4;

    VertexCollector(EngineState& e, int n, int rows)
        : e_(e), rows_(rows), planes_(static_cast<size_t>(n)), index_(rows) {
        for (int f = 0; f < n; ++f)
            planes_[f] = {e.planeNormalX[f], e.planeNormalY[f], e.planeNormalZ[f],
                          e.planeWorkDistance[f], detail::insideLimit(e.planeWorkDistance[f])};
        // The same planes widened to 64 bits for the test of a whole point, padded to whole
        // blocks with planes that hold every point (0 . p is never above infinity).
        const size_t padded = (static_cast<size_t>(n) + kBlock - 1) / kBlock * kBlock;
        wx_.assign(padded, 0), wy_.assign(padded, 0), wz_.assign(padded, 0);
        wlimit_.assign(padded, std::numeric_limits<double>::infinity());
        for (int f = 0; f < n; ++f)
            wx_[f] = planes_[f].x, wy_[f] = planes_[f].y, wz_[f] = planes_[f].z,
            wlimit_[f] = planes_[f].limit;
    }

    const std::vector<SearchPlane>& planes() const { return planes_; }

    // The inside test is a conjunction over all planes, so its answer does not depend on the
    // order in which they are tried. The planes that rejected the latest points are tried
    // first: points along one pair's line of intersection leave the solid through the same
    // few planes, so most outside points are rejected after one or two planes.
    bool inside(const Vec3f& p) {
        for (int r = 0; r < kRecent; ++r) {
            if (outsideOf(recent[r], p)) {
                const int f = recent[r];
                for (int s = r; s > 0; --s) recent[s] = recent[s - 1];
                recent[0] = f;
                return false;
            }
        }
        const int f = firstOutside(p);
        if (f < 0) return true;
        for (int s = kRecent - 1; s > 0; --s) recent[s] = recent[s - 1];
        recent[0] = f;
        return false;
    }

    void tryTriple(int i, int j, int k) {
        const auto& a = planes_[i];
        const auto& b = planes_[j];
        const auto& c = planes_[k];
        const Mat3f A{{{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}}};
        Mat3f inv;
        if (!detail::invert3x3(A, inv)) return;
        const double da = a.d, db = b.d, dc = c.d;
        Vec3f p;
        for (int r = 0; r < 3; ++r)
            p[r] = static_cast<float>(inv[r][0] * da + inv[r][1] * db + inv[r][2] * dc);
        if (!inside(p)) return;

        bool keep = true;
        index_.near(p, e_.vertexCount, near_);
        for (int m : near_) {
            const Vec3d& v = e_.solidVertices[m];
            const float d = static_cast<float>(
                std::sqrt(square(p[0] - v[0]) + square(p[1] - v[1]) + square(p[2] - v[2])));
            if (d < 0.001f) {
                std::string& faces = e_.vertexFaces[m];
                for (int idx : {i, j, k}) {
                    const std::string number = conv::str(idx);
                    if (!containsPlane(faces, "." + number + ".")) faces += number + ".";
                }
                keep = false;
            }
        }
        if (!keep) return;
        // A point at the origin is never a vertex.
        if (!(std::fabs(p[0]) > 0.001f || std::fabs(p[1]) > 0.001f || std::fabs(p[2]) > 0.001f))
            return;
        if (e_.vertexCount >= rows_) err::raise(err::Subscript);
        e_.solidVertices[e_.vertexCount] = {p[0], p[1], p[2]};
        e_.vertexFaces[e_.vertexCount] =
            "." + conv::str(i) + "." + conv::str(j) + "." + conv::str(k) + ".";
        index_.add(e_.vertexCount, p);
        for (int a = 0; a < 3; ++a) {
            if (p[a] < lo_[a]) lo_[a] = p[a];
            if (p[a] > hi_[a]) hi_[a] = p[a];
        }
        e_.vertexCount = conv::toInt16(e_.vertexCount + 1LL);
    }

    // The solid moves so that the centre of its bounding box (seeded with the origin) is the
    // origin of the polygon coordinates.
    void finish() {
        for (int c = 0; c < 3; ++c)
            e_.solidCentre[c] = static_cast<float>((static_cast<double>(lo_[c]) + hi_[c]) / 2);
        for (int m = 0; m < e_.vertexCount; ++m)
            for (int c = 0; c < 3; ++c) e_.solidVertices[m][c] -= e_.solidCentre[c];
    }

    int recent[kRecent] = {0, 0, 0, 0};

  private:
    static constexpr size_t kBlock = 4;

    bool outsideOf(int f, const Vec3f& p) const {
        const auto& q = planes_[f];
        return detail::planeDot(q.x, q.y, q.z, p) > q.limit;
    }

    // The first plane whose test p fails, or -1: outsideOf over all planes in their order, a
    // block of planes at a time. Each dot product is the one planeDot forms (the products and
    // sums in the same order in 64 bits, rounded to 32), and comparing its 32-bit value with
    // the limit in 64 bits changes no answer.
    int firstOutside(const Vec3f& p) const {
        const size_t padded = wx_.size();
#if defined(__SSE2__)
        const __m128d px = _mm_set1_pd(p[0]), py = _mm_set1_pd(p[1]), pz = _mm_set1_pd(p[2]);
        auto fails = [&](size_t f) {
            const __m128d dot = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_loadu_pd(&wx_[f]), px),
                                                      _mm_mul_pd(_mm_loadu_pd(&wy_[f]), py)),
                                           _mm_mul_pd(_mm_loadu_pd(&wz_[f]), pz));
            const __m128d rounded = _mm_cvtps_pd(_mm_cvtpd_ps(dot));
            return _mm_movemask_pd(_mm_cmpgt_pd(rounded, _mm_loadu_pd(&wlimit_[f])));
        };
        for (size_t f = 0; f < padded; f += kBlock) {
            const int low = fails(f), high = fails(f + 2);
            if ((low | high) == 0) continue;
            if (low) return static_cast<int>(f) + (low & 1 ? 0 : 1);
            return static_cast<int>(f) + (high & 1 ? 2 : 3);
        }
        return -1;
#else
        for (size_t f = 0; f < padded; ++f)
            if (static_cast<double>(
                    static_cast<float>(wx_[f] * p[0] + wy_[f] * p[1] + wz_[f] * p[2])) > wlimit_[f])
                return static_cast<int>(f);
        return -1;
#endif
    }

    EngineState& e_;
    const int rows_;
    std::vector<SearchPlane> planes_;
    std::vector<double> wx_, wy_, wz_, wlimit_;
    NearIndex index_;
    std::vector<int> near_;
    float lo_[3] = {0, 0, 0};
    float hi_[3] = {0, 0, 0};
};

// Before the exact point of a triple is computed, an estimate of it (Cramer's rule in 64-bit)
// is tried against the recent planes, together with a bound on how far the exact point
// (inverse rounded to 32 bits, product, point rounded to 32 bits) can lie from it: in each
// coordinate at most a 2^-21 share of the magnitudes its sums are made of, where the
// roundings stay below 2^-23. A plane rejects the triple here only when every point within
// that bound fails its exact test, so each triple ends as the exact computation would end
// it; the rest take the exact road.
class TripleEstimate {
  public:
    // What the triples of planes i, j and any k share.
    struct Pair {
        double w0, w1, w2, u0, u1, u2, abNorm, wSum, uScale;
    };

    explicit TripleEstimate(const std::vector<SearchPlane>& planes) : wide_(planes.size()) {
        for (size_t f = 0; f < planes.size(); ++f) {
            const double x = planes[f].x, y = planes[f].y, z = planes[f].z;
            wide_[f] = {x,
                        y,
                        z,
                        planes[f].d,
                        std::sqrt(x * x + y * y + z * z) * (1 + kRel),
                        std::max({std::fabs(x), std::fabs(y), std::fabs(z)}),
                        planes[f].limit + 2 * kRel * std::fabs(planes[f].limit) + kSlack};
        }
    }

    Pair pair(int i, int j) const {
        const Wide& a = wide_[i];
        const Wide& b = wide_[j];
        // q det = di (b x c) + dj (c x a) + dk (a x b) = (di b - dj a) x c + dk (a x b).
        Pair p;
        p.w0 = a.y * b.z - a.z * b.y, p.w1 = a.z * b.x - a.x * b.z, p.w2 = a.x * b.y - a.y * b.x;
        p.u0 = a.d * b.x - b.d * a.x, p.u1 = a.d * b.y - b.d * a.y, p.u2 = a.d * b.z - b.d * a.z;
        p.abNorm = a.norm * b.norm;
        p.wSum = std::fabs(p.w0) + std::fabs(p.w1) + std::fabs(p.w2);
        p.uScale = kRoot3 * (std::fabs(a.d) * b.norm + std::fabs(b.d) * a.norm);
        return p;
    }

    // True when the triple certainly has no vertex: singular, or rejected by a recent plane.
    bool surelyNone(const Pair& p, int k, const int (&recent)[VertexCollector::kRecent]) const {
        const Wide& c = wide_[k];
        const double det = c.x * p.w0 + c.y * p.w1 + c.z * p.w2;
        const double absDet = std::fabs(det);
        // The exact determinant differs from this one by a few roundings of terms of the size
        // of the three normals' lengths. Well below the singular limit both are below it; near
        // it, or where the determinant is too small for the bound, the exact computation
        // decides alone.
        const double detErr = kDetRound * p.abNorm * c.norm;
        if (absDet + detErr < 0.000001) return true;
        if (!(absDet - detErr > 0.000001 && detErr < absDet * (kRel / 8))) return false;
        const double sg = det < 0 ? -1.0 : 1.0;
        // The test multiplied through by |det|, so no division is needed: qn = q det sign(det).
        const double qn[3] = {sg * (p.u1 * c.z - p.u2 * c.y + c.d * p.w0),
                              sg * (p.u2 * c.x - p.u0 * c.z + c.d * p.w1),
                              sg * (p.u0 * c.y - p.u1 * c.x + c.d * p.w2)};
        const double qSumN = std::fabs(qn[0]) + std::fabs(qn[1]) + std::fabs(qn[2]);
        const double sSumN = p.uScale * c.norm + std::fabs(c.d) * p.wSum;
        const double boundN = kRel * (sSumN + qSumN) + 3 * kSlack * absDet;
        const double spreadN = boundN + 2 * kRel * (qSumN + boundN);
        for (int f : recent) {
            const Wide& pl = wide_[f];
            const double t = pl.x * qn[0] + pl.y * qn[1] + pl.z * qn[2];
            if (t - pl.largest * spreadN > pl.margin * absDet) return true;
        }
        return false;
    }

  private:
    static constexpr double kRel = 1.0 / (1 << 21);
    static constexpr double kSlack = 1e-30;
    static constexpr double kRoot3 = 1.7320508075688774;
    static constexpr double kDetRound = 1.0 / (1LL << 46);
    struct Wide {
        double x, y, z, d, norm, largest, margin;
    };
    std::vector<Wide> wide_;
};

// Every triple in (i, j, k) order.
inline void straightforwardSearch(VertexCollector& collector) {
    const int n = static_cast<int>(collector.planes().size());
    const TripleEstimate estimate(collector.planes());
    for (int i = 0; i + 2 < n; ++i) {
        for (int j = i + 1; j + 1 < n; ++j) {
            const TripleEstimate::Pair pair = estimate.pair(i, j);
            for (int k = j + 1; k < n; ++k)
                if (!estimate.surelyNone(pair, k, collector.recent)) collector.tryTriple(i, j, k);
        }
    }
}

}  // namespace tripleloop

// The loop over every plane triple on the engine's planes, into the engine's vertex rows
// (solidVertices, vertexFaces, vertexCount, solidCentre) as findVertices fills them; the face
// rings are left empty. HabError as findVertices raises it for too many planes or rows.
inline void tripleLoopVertices() {
    using namespace mBFDHQV4;
    EngineState& e = engine();
    const int n = e.planeCount;
    if (n > kMaxFaces) err::raise(err::Overflow);
    const int rows = conv::toInt16(5LL * n) + 1;
    for (const auto* a : {&e.planeWorkDistance, &e.planeNormalX, &e.planeNormalY, &e.planeNormalZ})
        if (static_cast<int>(a->size()) < n) err::raise(err::Subscript);
    e.solidVertices.assign(static_cast<size_t>(rows), Vec3d{});
    e.vertexFaces.assign(static_cast<size_t>(rows), std::string());
    e.faceRings.clear();
    e.vertexCount = 0;
    tripleloop::VertexCollector collector(e, n, rows);
    tripleloop::straightforwardSearch(collector);
    collector.finish();
}

}  // namespace enginetest
