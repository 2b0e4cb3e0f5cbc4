// The polytope of the half-spaces by duality: about a point p strictly inside all of them, a
// plane n . x <= D (unit n, h = D - n . p > 0) becomes the point n / h, the polytope's faces
// become the vertices of the convex hull of those points and its corners the hull's facets: a
// facet a . y = 1 is the corner p + a. Planes that make no face (beyond the solid, or through
// a corner without a face of their own) fall inside the hull. Planes through one corner are
// points on one facet; where the 64-bit arithmetic cannot tell them apart, qhull merges them
// into that facet instead of failing, which is what keeps the topology sound.
//
// The point inside is the deepest point of the half-spaces (deepest_point.h), so the dual
// points lie in a ball of radius 1 once scaled by its depth and no face dominates the hull's
// rounding. qhull runs on its reentrant API with its messages in memory, never on a terminal.
#include "engine/half_spaces.h"

#include <libqhull_r/qhull_ra.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "engine/deepest_point.h"

namespace mBFDHQV4::detail {

namespace {

// The box reaches this many times the largest distance from the crystal's origin.
constexpr double kBoxReach = 1e4;
// A depth below this share of the box is no volume at 64 bits.
constexpr double kFlat = 1e-13;

// qhull's messages, caught in memory so that a failure can say what went wrong.
class MessageBuffer {
  public:
    MessageBuffer() : file_(open_memstream(&text_, &size_)) {}
    ~MessageBuffer() {
        if (file_) std::fclose(file_);
        std::free(text_);
    }
    MessageBuffer(const MessageBuffer&) = delete;
    MessageBuffer& operator=(const MessageBuffer&) = delete;
    FILE* file() const { return file_; }
    std::string text() {
        if (!file_) return {};
        std::fflush(file_);
        std::string t(text_ ? text_ : "", size_);
        // The first line names the error; the rest is qhull's advice on its options.
        const size_t end = t.find('\n', t.find("QH"));
        return t.substr(0, end);
    }

  private:
    char* text_ = nullptr;
    size_t size_ = 0;
    FILE* file_;
};

// One qhull run on dual points; the hull is freed with it.
class Hull {
  public:
    explicit Hull(FILE* messages) : qh_(&storage_) {
        QHULL_LIB_CHECK
        qh_zero(qh_, messages);
    }
    ~Hull() {
        qh_freeqhull(qh_, !qh_ALL);
        int curlong = 0, totlong = 0;
        qh_memfreeshort(qh_, &curlong, &totlong);
    }
    Hull(const Hull&) = delete;
    Hull& operator=(const Hull&) = delete;

    bool build(std::vector<coordT>& points, bool joggle, FILE* messages) {
        // Merged facets for corners where many planes meet; a joggle with a fixed seed, so
        // that every run gives the same hull.
        char plain[] = "qhull";
        char joggled[] = "qhull QJ QR-2";
        return qh_new_qhull(qh_, 3, static_cast<int>(points.size() / 3), points.data(), False,
                            joggle ? joggled : plain, nullptr, messages) == 0;
    }
    qhT* operator->() { return qh_; }
    qhT* get() { return qh_; }

  private:
    qhT storage_;
    qhT* qh_;
};

uint64_t edgeKey(int a, int b) {
    return static_cast<uint64_t>(std::min(a, b)) << 32 | static_cast<uint32_t>(std::max(a, b));
}

}  // namespace

PolytopeResult intersectHalfSpaces(const std::vector<ShapePlane>& planes,
                                   const std::vector<char>& use, bool joggle, Polytope& out,
                                   std::string& failure) {
    out = Polytope{};
    const int n = static_cast<int>(planes.size());
    out.planes = n;
    out.rings.assign(static_cast<size_t>(n) + 6, {});

    // Unit normals; the box about the crystal's origin.
    std::vector<int> plane;  // the plane of each dual point
    std::vector<Bound> bounds;
    double farthest = 0;
    for (int f = 0; f < n; ++f) {
        const ShapePlane& p = planes[f];
        const double len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (!use[f] || !(len > 0)) continue;
        plane.push_back(f);
        bounds.push_back({p.x / len, p.y / len, p.z / len, p.d / len, 1});
        farthest = std::max(farthest, std::fabs(p.d / len));
    }
    const double reach = kBoxReach * (farthest > 0 ? farthest : 1);
    out.reach = reach;
    for (int side = 0; side < 6; ++side) {
        Bound b{0, 0, 0, reach, 1};
        (side / 2 == 0 ? b.x : side / 2 == 1 ? b.y : b.z) = side % 2 == 0 ? 1 : -1;
        plane.push_back(n + side);
        bounds.push_back(b);
    }

    const Deepest inner = deepestPoint(bounds, Vec3d{0, 0, 0}, reach);
    if (!inner.found) {
        failure = "no point inside the planes was found";
        return PolytopeResult::Failed;
    }
    out.inner = inner.point;
    out.depth = inner.depth;
    if (!(inner.depth > kFlat * reach)) return PolytopeResult::Empty;

    // The dual points, scaled by the depth so that the nearest planes lie at distance 1.
    const Vec3d& p = inner.point;
    std::vector<coordT> points;
    points.reserve(3 * bounds.size());
    for (const Bound& b : bounds) {
        const double h = b.b - (b.x * p[0] + b.y * p[1] + b.z * p[2]);
        if (!(h > 0)) {
            failure = "the point inside lies on a plane";
            return PolytopeResult::Failed;
        }
        const double k = inner.depth / h;
        points.insert(points.end(), {b.x * k, b.y * k, b.z * k});
    }

    MessageBuffer messages;
    Hull hull(messages.file());
    if (!hull.build(points, joggle, messages.file())) {
        failure = messages.text();
        if (failure.empty()) failure = "qhull failed";
        return PolytopeResult::Failed;
    }

    // Corners from the facets, each with its planes counter-clockwise seen from outside
    // (qhull lists a facet's vertices clockwise about its outward normal, which points the way
    // the corner lies from the point inside).
    facetT* facet;
    vertexT *vertex, **vertexp;
    FORALLfacet_(hull->facet_list) {
        if (!(facet->offset < 0)) {
            failure = "a facet of the dual hull passes the point inside";
            return PolytopeResult::Failed;
        }
        const double k = inner.depth / -facet->offset;
        out.corners.push_back({p[0] + facet->normal[0] * k, p[1] + facet->normal[1] * k,
                               p[2] + facet->normal[2] * k});
        setT* ordered = qh_facet3vertex(hull.get(), facet);
        std::vector<int> around;
        FOREACHvertex_(ordered) around.push_back(plane[qh_pointid(hull.get(), vertex->point)]);
        qh_settempfree(hull.get(), &ordered);
        std::reverse(around.begin(), around.end());
        out.cornerPlanes.push_back(std::move(around));
    }

    // Each edge joins the two corners at which its two faces are neighbours. Seen from
    // outside, a face's ring leaves a corner along its edge with the face before it there.
    const int count = static_cast<int>(out.corners.size());
    std::unordered_map<uint64_t, std::pair<int, int>> edges;
    edges.reserve(static_cast<size_t>(count) * 2);
    for (int c = 0; c < count; ++c) {
        const auto& around = out.cornerPlanes[c];
        const int m = static_cast<int>(around.size());
        for (int i = 0; i < m; ++i) {
            auto [it, fresh] = edges.try_emplace(edgeKey(around[i], around[(i + 1) % m]), c, -1);
            if (!fresh) it->second.second = c;
        }
    }
    std::vector<std::unordered_map<int, int>> next(static_cast<size_t>(n) + 6);
    for (int c = 0; c < count; ++c) {
        const auto& around = out.cornerPlanes[c];
        const int m = static_cast<int>(around.size());
        for (int i = 0; i < m; ++i) {
            const int before = around[(i + m - 1) % m], face = around[i];
            const auto& ends = edges[edgeKey(before, face)];
            const int other = ends.first == c ? ends.second : ends.first;
            if (other < 0 || !next[face].emplace(c, other).second) {
                failure = "the dual hull is not closed";
                return PolytopeResult::Failed;
            }
        }
    }
    for (int f = 0; f < n + 6; ++f) {
        if (next[f].empty()) continue;
        int start = count;
        for (const auto& [from, to] : next[f]) start = std::min(start, from);
        std::vector<int>& ring = out.rings[f];
        int c = start;
        do {
            ring.push_back(c);
            const auto it = next[f].find(c);
            if (it == next[f].end() || ring.size() > next[f].size()) {
                failure = "a face of the dual hull is not one ring";
                return PolytopeResult::Failed;
            }
            c = it->second;
        } while (c != start);
        if (ring.size() != next[f].size()) {
            failure = "a face of the dual hull is not one ring";
            return PolytopeResult::Failed;
        }
    }
    return PolytopeResult::Done;
}

}  // namespace mBFDHQV4::detail
