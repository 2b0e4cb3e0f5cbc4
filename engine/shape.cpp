// Reading the polytope at the precision of its 32-bit planes.
//
// The planes come as 32-bit numbers, so planes meant to pass through one point (the faces of
// several forms at a tip, four planes of a form at a corner of the lattice) miss it by a few
// roundings, and the exact polytope has a cluster of corners there. Along a line where planes
// meet at small angles the cluster stretches as 1/sin of those angles, so how close corners lie
// says little: corners are one corner when one point lies within three roundings of every
// plane of their faces (the point nearest to all of them, deepest_point.h). Groups grow from
// the shortest edges, measured against how far the rounding can move each corner, and move no
// corner farther than 1e-4 of the solid's size; a group that would meet one face twice is not
// made. Four planes near one point by chance are common in large sets, so a group of four
// planes must also be short in plain distance; five and more are a tip.
//
// A face left with fewer than three corners, or with all its corners along one line within the
// rounding (a plane of a zone through an edge), is a sliver: its plane passes through those
// corners. A plane with no face that passes within three roundings of a corner goes through
// it. Two neighbouring faces whose planes lie within the sum of their roundings of each other at
// every corner of the solid are one face, the earlier plane's: the polytope is built again
// without the later one. Planes farther apart are faces of their own, however thin.
//
// No rounding counts for more than 1e-4 of the solid's size: far from its origin the planes'
// own rounding may be larger, and the solid is then the exact one of the planes as given.
#include "engine/shape.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "engine/deepest_point.h"
#include "platform/conv.h"

namespace mBFDHQV4::detail {

namespace {

constexpr double kRound = 1.0 / (1 << 24);  // relative rounding of a 32-bit float
// A point within this many roundings of a plane lies on it. Four planes of a form that meet in
// one point of the crystal's lattice miss it by up to about 1.2 roundings once their numbers
// are rounded to 32 bits.
constexpr double kOnPlane = 3;
// Corners this many roundings of their coordinates apart are one corner where four planes
// meet near them.
constexpr double kShortEdge = 12;
// A corner moves at most this share of the solid's size to join others.
constexpr double kSpread = 1e-4;
// Normals closer than this (the sine of their angle, about half a degree) are a vicinal pair.
constexpr double kVicinal = 0.01;
// The noise of the 64-bit polytope, as a share of the corners' distances from its origin.
constexpr double kNoise = 1e-12;
// A crystal smaller than this many roundings of its planes' distances cannot be placed by
// them: the user is told so instead of shown a shape made of rounding.
constexpr double kHold = 64;
// Each build drops every face that coincides with an earlier plane; a chain of planes each
// within tolerance of the next may need a few.
constexpr int kRebuilds = 8;

struct UnitPlane {
    double x = 0, y = 0, z = 0, d = 0;  // unit normal and central distance
    double h = 0;                       // distance from the polytope's origin
    bool normal = false;                // false for a plane with no normal
};

class UnionFind {
  public:
    explicit UnionFind(size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
    int find(int a) {
        while (parent_[a] != a) a = parent_[a] = parent_[parent_[a]];
        return a;
    }
    // The lower root stays the root.
    int join(int a, int b) {
        a = find(a), b = find(b);
        if (a == b) return a;
        if (b < a) std::swap(a, b);
        parent_[b] = a;
        return a;
    }

  private:
    std::vector<int> parent_;
};

bool contains(const std::vector<int>& sorted, int x) {
    return std::binary_search(sorted.begin(), sorted.end(), x);
}

void insertSorted(std::vector<int>& sorted, int x) {
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), x);
    if (at == sorted.end() || *at != x) sorted.insert(at, x);
}

std::vector<int> unite(const std::vector<int>& a, const std::vector<int>& b) {
    std::vector<int> u;
    u.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(u));
    return u;
}

double distance(const Vec3d& a, const Vec3d& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// 6 x 8 x 8 directions; the bin of a plane's normal holds a corner whose faces face that way.
constexpr int kBinSide = 8;
int directionBin(double x, double y, double z) {
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    int face;
    double u, w, m;
    if (ax >= ay && ax >= az)
        face = x < 0 ? 1 : 0, u = y, w = z, m = ax;
    else if (ay >= az)
        face = y < 0 ? 3 : 2, u = z, w = x, m = ay;
    else
        face = z < 0 ? 5 : 4, u = x, w = y, m = az;
    if (!(m > 0)) return 0;
    auto q = [m](double t) {
        return std::clamp(static_cast<int>((t / m + 1) * (kBinSide / 2.0)), 0, kBinSide - 1);
    };
    return (face * kBinSide + q(u)) * kBinSide + q(w);
}

class Reader {
  public:
    Reader(const Polytope& poly, const std::vector<UnitPlane>& planes, const std::vector<char>& use,
           double size, const std::function<bool()>& stop)
        : poly_(poly),
          planes_(planes),
          use_(use),
          n_(poly.planes),
          spread_(kSpread * size),
          origin_(poly.origin),
          stop_(stop) {}

    // Esc was pressed while reading: the shape read is not whole.
    bool stopped() const { return stopped_; }

    // Reads the polytope into out; false when faces coincide with earlier planes: dropped
    // names them (with the plane each coincides with in partner), and the polytope is best
    // built again without them (the shape read is still whole).
    bool read(Shape& out, std::vector<int>& dropped, std::vector<int>& partner) {
        const int count = static_cast<int>(poly_.corners.size());
        real_.assign(count, 1);
        bool any = false;
        for (int c = 0; c < count; ++c) {
            for (int p : poly_.cornerPlanes[c])
                if (poly_.isBox(p)) real_[c] = 0, out.open = true;
            any = any || real_[c];
        }
        if (!any) return true;
        // Where the planes' numbers have no rounding (a distance of 0 at the origin), 64-bit
        // noise still separates corners; far below the rounding of any 32-bit plane.
        double scale = poly_.depth;
        for (int c = 0; c < count; ++c)
            if (real_[c])
                for (double x : poly_.corners[c]) scale = std::max(scale, std::fabs(x));
        floor_ = kNoise * scale;
        planesOf_.assign(count, {});
        for (int c = 0; c < count; ++c) {
            planesOf_[c] = poly_.cornerPlanes[c];
            std::sort(planesOf_[c].begin(), planesOf_[c].end());
        }

        groups_.emplace(count);
        point_ = poly_.corners;
        mergeCorners();
        if (stopped_) return true;
        if (!settleRings(true)) {
            // Merging left no sound surface: the corners as the 64-bit polytope has them.
            groups_.emplace(count);
            point_ = poly_.corners;
            for (int c = 0; c < count; ++c) {
                planesOf_[c] = poly_.cornerPlanes[c];
                std::sort(planesOf_[c].begin(), planesOf_[c].end());
                members_[c] = {c};
            }
            settleRings(false);
        }
        touchingPlanes();
        if (stopped_) return true;
        const bool coincide = coincidentFaces(dropped, partner);
        write(out);
        return !coincide;
    }

  private:
    // Asks for Esc every 32 steps of a loop.
    bool interrupted(int step) {
        if (!stopped_ && step % 32 == 31) stopped_ = stop_();
        return stopped_;
    }

    // Points are measured from the polytope's origin, the roundings of the planes' numbers
    // where they lie in the crystal's frame.
    double value(const Vec3d& x, int p) const {
        const UnitPlane& q = planes_[p];
        return q.x * x[0] + q.y * x[1] + q.z * x[2] - q.h;
    }
    // The rounding of a 32-bit number of this size, kept below what moves a corner visibly:
    // far from the origin the planes' own rounding may exceed it, and a corner is then where
    // the planes as given put it.
    double rounding(double roundings, double size) const {
        return std::max(floor_, std::min(spread_, roundings * kRound * size));
    }
    // How far from plane p a point may lie and still be on it: the rounding of the plane's
    // 32-bit numbers there.
    double margin(const Vec3d& x, int p) const {
        const UnitPlane& q = planes_[p];
        return rounding(kOnPlane, std::fabs(q.x * (x[0] + origin_[0])) +
                                      std::fabs(q.y * (x[1] + origin_[1])) +
                                      std::fabs(q.z * (x[2] + origin_[2])) + std::fabs(q.d));
    }
    // How close two corners at x must lie to be told apart by nothing but rounding.
    double closeBy(const Vec3d& x) const {
        return rounding(kShortEdge, std::fabs(x[0] + origin_[0]) + std::fabs(x[1] + origin_[1]) +
                                        std::fabs(x[2] + origin_[2]));
    }
    // Whether a point off a corner at x by d is told from it by nothing but the rounding of
    // x's 32-bit coordinates, each by its own: a needle along z is as fine across as its x
    // and y allow, not as coarse as its z.
    bool roundedAway(const Vec3d& x, const Vec3d& d) const {
        for (int a = 0; a < 3; ++a)
            if (!(std::fabs(d[a]) <= rounding(kShortEdge, std::fabs(x[a] + origin_[a]))))
                return false;
        return true;
    }
    bool onAll(const Vec3d& x, const std::vector<int>& planes) const {
        for (int p : planes)
            if (!(std::fabs(value(x, p)) <= margin(x, p))) return false;
        return true;
    }

    // How far a point on all of corner c's planes within the margin may lie from it: the
    // margin times the inverse of its best-conditioned triple of normals. Only triples of
    // planes that are no vicinal pair count: faces that meet at a very small angle are real
    // faces, and their edge stays where the planes put it; where the planes of a tip meet at
    // small angles to a common line, their corners may wander far along it.
    double wander(int c) const {
        const auto& ps = poly_.cornerPlanes[c];
        const Vec3d& x = poly_.corners[c];
        double m = 0;
        for (int p : ps) m = std::max(m, margin(x, p));
        auto normal = [&](int p) { return Vec3d{planes_[p].x, planes_[p].y, planes_[p].z}; };
        auto cross = [](const Vec3d& a, const Vec3d& b) {
            return Vec3d{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                         a[0] * b[1] - a[1] * b[0]};
        };
        auto dot = [](const Vec3d& a, const Vec3d& b) {
            return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        };
        auto apart = [&](const Vec3d& a, const Vec3d& b) {
            const Vec3d w = cross(a, b);
            return dot(w, w) >= kVicinal * kVicinal;
        };
        const double plain = std::sqrt(3.0) * m;
        const Vec3d a = normal(ps[0]);
        Vec3d b = a, ab{0, 0, 0};
        for (int p : ps) {
            const Vec3d w = cross(a, normal(p));
            if (dot(w, w) > dot(ab, ab)) ab = w, b = normal(p);
        }
        if (!apart(a, b)) return plain;
        Vec3d c3 = a;
        double det = 0;
        for (int p : ps) {
            const Vec3d n = normal(p);
            const double t = dot(ab, n);
            if (std::fabs(t) > std::fabs(det) && apart(a, n) && apart(b, n)) det = t, c3 = n;
        }
        if (!(std::fabs(det) > 0)) return plain;
        // The inverse's columns are b x c, c x a, a x b over the determinant.
        const Vec3d bc = cross(b, c3), ca = cross(c3, a);
        const double frobenius =
            std::sqrt(dot(bc, bc) + dot(ca, ca) + dot(ab, ab)) / std::fabs(det);
        return plain * std::max(1.0, frobenius);
    }

    // Joins corners along the shortest edges (against how far they may wander) while one
    // point lies on all their planes and no face would pass the group twice.
    void mergeCorners() {
        const int count = static_cast<int>(poly_.corners.size());
        std::vector<double> reach(count, 0);
        for (int c = 0; c < count && !interrupted(c); ++c)
            if (real_[c]) reach[c] = wander(c);
        struct Candidate {
            double share;
            int u, v;
        };
        std::vector<Candidate> candidates;
        for (int f = 0; f < n_; ++f) {
            const auto& ring = poly_.rings[f];
            const int m = static_cast<int>(ring.size());
            for (int i = 0; i < m; ++i) {
                const int u = ring[i], v = ring[(i + 1) % m];
                if (u > v || !real_[u] || !real_[v]) continue;
                const double d = distance(poly_.corners[u], poly_.corners[v]);
                if (d <= reach[u] + reach[v] && d <= 2 * spread_)
                    candidates.push_back({d / (reach[u] + reach[v]), u, v});
            }
        }
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            if (a.share != b.share) return a.share < b.share;
            return a.u != b.u ? a.u < b.u : a.v < b.v;
        });
        std::vector<std::vector<int>>& members = members_;
        members.assign(count, {});
        for (int c = 0; c < count; ++c) members[c] = {c};
        for (const Candidate& k : candidates) {
            const int a = groups_->find(k.u), b = groups_->find(k.v);
            if (a == b) continue;
            std::vector<int> planes = unite(planesOf_[a], planesOf_[b]);
            Vec3d at{};
            if (onAll(point_[a], planesOf_[b]))
                at = point_[a];
            else if (onAll(point_[b], planesOf_[a]))
                at = point_[b];
            else {
                const Vec3d& pa = point_[a];
                const Vec3d& pb = point_[b];
                const Vec3d centre{(pa[0] + pb[0]) / 2, (pa[1] + pb[1]) / 2, (pa[2] + pb[2]) / 2};
                const double box = 2 * (distance(pa, pb) + distance(pa, poly_.corners[k.u]) +
                                        distance(pb, poly_.corners[k.v]) + reach[k.u] + reach[k.v]);
                if (!commonPoint(planes, centre, box, at)) continue;
            }
            bool near = true;
            for (int g : {a, b})
                for (int c : members[g]) near = near && distance(poly_.corners[c], at) <= spread_;
            if (!near || pinches(a, b, members)) continue;
            const int root = groups_->join(a, b);
            const int other = root == a ? b : a;
            point_[root] = at;
            planesOf_[root] = std::move(planes);
            members[root].insert(members[root].end(), members[other].begin(), members[other].end());
            members[other].clear();
        }
        // Four planes near one point by chance are common in large sets, and the short edge
        // between their two corners is real: they stay apart unless their corners lie within
        // the rounding of each other. Five planes and more near one point are a tip.
        std::vector<char> split(count, 0);
        bool any = false;
        for (int g = 0; g < count; ++g) {
            if (members[g].size() < 2 || planesOf_[g].size() > 4) continue;
            const double close = closeBy(point_[g]);
            for (int c : members[g])
                for (int d : members[g])
                    split[g] |= distance(poly_.corners[c], poly_.corners[d]) > close;
            any = any || split[g];
        }
        if (!any) return;
        UnionFind kept(count);
        for (int g = 0; g < count; ++g) {
            if (!split[g]) {
                for (int c : members[g]) kept.join(g, c);
                continue;
            }
            for (int c : members[g]) {
                point_[c] = poly_.corners[c];
                planesOf_[c] = poly_.cornerPlanes[c];
                std::sort(planesOf_[c].begin(), planesOf_[c].end());
            }
            const std::vector<int> apart = std::move(members[g]);
            for (int c : apart) members[c] = {c};
        }
        groups_ = std::move(kept);
    }

    // The point nearest to all the planes (in margins) in a box about centre, when it lies
    // within them.
    bool commonPoint(const std::vector<int>& planes, const Vec3d& centre, double box,
                     Vec3d& at) const {
        std::vector<Bound> bounds;
        bounds.reserve(2 * planes.size());
        for (int p : planes) {
            const UnitPlane& q = planes_[p];
            const double m = margin(centre, p);
            if (!(m > 0)) return false;
            bounds.push_back({q.x, q.y, q.z, q.h + m, m});
            bounds.push_back({-q.x, -q.y, -q.z, -q.h + m, m});
        }
        const Deepest d = deepestPoint(bounds, centre, box > 0 ? box : 1);
        if (!d.found || !(d.depth >= 0)) return false;
        at = d.point;
        return onAll(at, planes);
    }

    // Whether a face with corners of both groups would meet the joined group in two places.
    bool pinches(int a, int b, const std::vector<std::vector<int>>& members) {
        std::vector<int> faces;
        for (int c : members[a])
            for (int p : poly_.cornerPlanes[c]) faces.push_back(p);
        std::sort(faces.begin(), faces.end());
        faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
        std::vector<int> both;
        for (int c : members[b])
            for (int p : poly_.cornerPlanes[c])
                if (contains(faces, p)) both.push_back(p);
        std::sort(both.begin(), both.end());
        both.erase(std::unique(both.begin(), both.end()), both.end());
        for (int f : both) {
            const auto& ring = poly_.rings[f];
            const int m = static_cast<int>(ring.size());
            int runs = 0;
            for (int i = 0; i < m; ++i) {
                const int g = groups_->find(ring[i]), h = groups_->find(ring[(i + m - 1) % m]);
                const bool in = g == a || g == b, before = h == a || h == b;
                if (in && !before) ++runs;
            }
            if (runs > 1) return true;
        }
        return false;
    }

    // The faces as rings of groups (the box's sides and corners too, so that the surface is
    // closed whether the solid is or not). A face with fewer than three groups left makes no
    // face; a group on fewer than three faces lies on an edge and is no corner. False when the
    // rings do not make a closed surface (each edge once each way, V - E + F = 2).
    bool settleRings(bool slivers) {
        const int count = static_cast<int>(poly_.corners.size());
        const int faces = n_ + 6;
        ring_.assign(faces, {});
        for (int f = 0; f < faces; ++f) {
            auto& r = ring_[f];
            for (int c : poly_.rings[f]) {
                const int g = groups_->find(c);
                if (r.empty() || r.back() != g) r.push_back(g);
            }
            while (r.size() > 1 && r.front() == r.back()) r.pop_back();
            if (slivers && f < n_ && sliver(r)) r.clear();
        }
        std::vector<char> gone(count, 0);
        for (bool changed = true; changed;) {
            changed = false;
            facesAt_.assign(count, 0);
            for (auto& r : ring_) {
                if (r.size() < 3) r.clear();
                for (int g : r) ++facesAt_[g];
            }
            for (int g = 0; g < count; ++g)
                if (facesAt_[g] > 0 && facesAt_[g] < 3 && !gone[g]) gone[g] = 1, changed = true;
            if (!changed) break;
            for (auto& r : ring_) {
                std::vector<int> kept;
                for (int g : r)
                    if (!gone[g] && (kept.empty() || kept.back() != g)) kept.push_back(g);
                while (kept.size() > 1 && kept.front() == kept.back()) kept.pop_back();
                r = std::move(kept);
            }
        }
        std::vector<std::pair<int, int>> edges;
        int corners = 0, sides = 0;
        for (int g = 0; g < count; ++g) corners += facesAt_[g] >= 3;
        for (const auto& r : ring_) {
            if (r.empty()) continue;
            ++sides;
            const int m = static_cast<int>(r.size());
            for (int i = 0; i < m; ++i) edges.emplace_back(r[i], r[(i + 1) % m]);
        }
        std::sort(edges.begin(), edges.end());
        if (std::adjacent_find(edges.begin(), edges.end()) != edges.end()) return false;
        for (const auto& [a, b] : edges)
            if (!std::binary_search(edges.begin(), edges.end(), std::pair{b, a})) return false;
        return corners - static_cast<int>(edges.size()) / 2 + sides == 2;
    }

    // A face whose corners all lie along one line within the rounding of their coordinates: a
    // plane that passes through an edge (planes of one zone meeting in it) cuts the solid only
    // by its rounding there.
    bool sliver(const std::vector<int>& ring) const {
        const int m = static_cast<int>(ring.size());
        if (m < 3) return false;
        int a = 0, b = 1;
        double longest = -1;
        for (int i = 0; i < m; ++i)
            for (int j = i + 1; j < m; ++j) {
                const double d = distance(point_[ring[i]], point_[ring[j]]);
                if (d > longest) longest = d, a = i, b = j;
            }
        if (!(longest > 0)) return true;
        const Vec3d& pa = point_[ring[a]];
        const Vec3d& pb = point_[ring[b]];
        const Vec3d u{(pb[0] - pa[0]) / longest, (pb[1] - pa[1]) / longest,
                      (pb[2] - pa[2]) / longest};
        for (int g : ring) {
            const Vec3d& x = point_[g];
            const Vec3d w{x[0] - pa[0], x[1] - pa[1], x[2] - pa[2]};
            const double along = w[0] * u[0] + w[1] * u[1] + w[2] * u[2];
            if (!roundedAway(x, {w[0] - along * u[0], w[1] - along * u[1], w[2] - along * u[2]}))
                return false;
        }
        return true;
    }

    Vec3d normalOf(int f) const {
        if (f < n_) return {planes_[f].x, planes_[f].y, planes_[f].z};
        Vec3d v{0, 0, 0};
        v[poly_.boxSide(f) / 2] = poly_.boxSide(f) % 2 == 0 ? 1 : -1;
        return v;
    }

    // The neighbours of each corner along the faces' edges, and a corner that faces each way.
    void buildGraph() {
        const int count = static_cast<int>(poly_.corners.size());
        next_.assign(count, {});
        for (const auto& r : ring_) {
            const int m = static_cast<int>(r.size());
            for (int i = 0; i < m; ++i) next_[r[i]].push_back(r[(i + 1) % m]);
        }
        bins_.assign(6 * kBinSide * kBinSide, -1);
        std::vector<Vec3d> facing(count, Vec3d{0, 0, 0});
        for (int f = 0; f < n_ + 6; ++f)
            for (int g : ring_[f]) {
                const Vec3d v = normalOf(f);
                for (int a = 0; a < 3; ++a) facing[g][a] += v[a];
            }
        for (int g = 0; g < count; ++g)
            if (facesAt_[g] >= 3) {
                bins_[directionBin(facing[g][0], facing[g][1], facing[g][2])] = g;
                if (anyCorner_ < 0) anyCorner_ = g;
            }
    }

    // The corner where plane p goes farthest out, climbing from a corner that faces its way.
    int highest(int p) const {
        int cur = bins_[directionBin(planes_[p].x, planes_[p].y, planes_[p].z)];
        if (cur < 0) cur = anyCorner_;
        if (cur < 0) return -1;
        double best = value(point_[cur], p);
        for (;;) {
            int up = cur;
            for (int w : next_[cur]) {
                const double s = value(point_[w], p);
                if (s > best) best = s, up = w;
            }
            if (up == cur) return cur;
            cur = up;
        }
    }

    // Planes without a face go through the corners they pass within the margin. Only the
    // corners near a plane are asked: those reached from its highest corner along edges that
    // stay within reach of it.
    void touchingPlanes() {
        buildGraph();
        std::vector<char> hasFace(n_, 0);
        for (int f = 0; f < n_; ++f) hasFace[f] = !ring_[f].empty();
        std::vector<int> seen(poly_.corners.size(), -1), near;
        auto reach = [&](int g, int p) { return 4 * margin(point_[g], p); };
        for (int p = 0; p < n_ && !interrupted(p); ++p) {
            if (!use_[p] || hasFace[p] || !planes_[p].normal) continue;
            const int top = highest(p);
            if (top < 0 || value(point_[top], p) < -reach(top, p)) continue;
            near.assign(1, top);
            seen[top] = p;
            for (size_t q = 0; q < near.size(); ++q)
                for (int w : next_[near[q]]) {
                    if (seen[w] == p) continue;
                    seen[w] = p;
                    if (value(point_[w], p) >= -reach(w, p)) near.push_back(w);
                }
            for (int g : near)
                if (real_[g] && std::fabs(value(point_[g], p)) <= margin(point_[g], p))
                    insertSorted(planesOf_[g], p);
        }
    }

    // Planes whose faces neighbour each other, and a plane without a face and the faces at its
    // highest corner, that lie within the sum of their roundings of each other at every corner
    // of the solid coincide. Of planes that all coincide with one another only the
    // earliest stays; planes that coincide only in a chain, each with the next, stay as they
    // are (the ends are farther apart than the rounding, and where they meet at such small
    // angles any of them dropped would move corners far along their edges). So what stays does
    // not depend on the table's order, except for which of planes that all coincide names
    // their face. False when planes go: dropped names them, partner the plane each passes
    // through instead.
    bool coincidentFaces(std::vector<int>& dropped, std::vector<int>& partner) {
        const int count = static_cast<int>(poly_.corners.size());
        std::vector<int> corners;
        double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        for (int g = 0; g < count; ++g) {
            if (facesAt_[g] < 3 || !real_[g]) continue;
            for (int a = 0; a < 3; ++a) {
                lo[a] = corners.empty() ? point_[g][a] : std::min(lo[a], point_[g][a]);
                hi[a] = corners.empty() ? point_[g][a] : std::max(hi[a], point_[g][a]);
            }
            corners.push_back(g);
        }
        if (corners.empty()) return false;
        const double size = std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]) / 2;
        auto coincide = [&](int p, int q) {
            const UnitPlane &a = planes_[p], &b = planes_[q];
            // Normals apart by more than this tilt the planes apart by more than any rounding
            // across the solid.
            if (std::hypot(a.x - b.x, a.y - b.y, a.z - b.z) * size > 4 * spread_) return false;
            for (int g : corners)
                if (std::fabs(value(point_[g], p) - value(point_[g], q)) >
                    margin(point_[g], p) + margin(point_[g], q))
                    return false;
            return true;
        };
        UnionFind together(static_cast<size_t>(n_));
        bool any = false;
        for (int p = 0; p < n_; ++p) {
            const auto& r = ring_[p];
            const int m = static_cast<int>(r.size());
            for (int i = 0; i < m; ++i) {
                const int u = r[i], v = r[(i + 1) % m];
                for (int q : planesOf_[u])
                    if (q > p && q < n_ && !ring_[q].empty() && contains(planesOf_[v], q) &&
                        together.find(p) != together.find(q) && coincide(p, q))
                        together.join(p, q), any = true;
            }
        }
        std::vector<std::vector<int>> facesAt(static_cast<size_t>(count));
        for (int q = 0; q < n_; ++q)
            for (int g : ring_[q]) facesAt[g].push_back(q);
        for (int p = 0; p < n_; ++p) {
            if (!use_[p] || !ring_[p].empty() || !planes_[p].normal) continue;
            const int top = highest(p);
            if (top < 0) continue;
            for (int q : facesAt[top])
                if (together.find(p) != together.find(q) && coincide(p, q))
                    together.join(p, q), any = true;
        }
        if (!any) return false;
        std::vector<std::vector<int>> members(static_cast<size_t>(n_));
        for (int p = 0; p < n_; ++p) members[together.find(p)].push_back(p);
        for (const auto& c : members) {
            if (c.size() < 2) continue;
            bool all = true;
            for (size_t i = 0; i < c.size() && all; ++i)
                for (size_t j = i + 1; j < c.size() && all; ++j) all = coincide(c[i], c[j]);
            if (!all) continue;
            for (size_t k = 1; k < c.size(); ++k) dropped.push_back(c[k]), partner[c[k]] = c[0];
        }
        std::sort(dropped.begin(), dropped.end());
        return !dropped.empty();
    }

    void write(Shape& out) const {
        const int count = static_cast<int>(poly_.corners.size());
        std::vector<int> index(count, -1);
        double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        for (int g = 0; g < count; ++g) {
            if (facesAt_[g] < 3 || !real_[g]) continue;
            index[g] = static_cast<int>(out.corners.size());
            const Vec3d at{point_[g][0] + origin_[0], point_[g][1] + origin_[1],
                           point_[g][2] + origin_[2]};
            out.corners.push_back({at, planesOf_[g]});
            for (int a = 0; a < 3; ++a) {
                const double x = at[a];
                out.magnitude = std::max(out.magnitude, std::fabs(x));
                lo[a] = index[g] == 0 ? x : std::min(lo[a], x);
                hi[a] = index[g] == 0 ? x : std::max(hi[a], x);
            }
        }
        out.size = std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]) / 2;
        // A face the solid leaves open keeps the corners it has, when it has three.
        out.rings.assign(n_, {});
        for (int f = 0; f < n_; ++f) {
            for (int g : ring_[f])
                if (index[g] >= 0) out.rings[f].push_back(index[g]);
            if (out.rings[f].size() < 3) out.rings[f].clear();
        }
    }

    const Polytope& poly_;
    const std::vector<UnitPlane>& planes_;
    const std::vector<char>& use_;
    const int n_;
    const double spread_;
    const Vec3d origin_;
    const std::function<bool()>& stop_;
    bool stopped_ = false;
    double floor_ = 0;
    std::vector<char> real_;
    std::optional<UnionFind> groups_;
    std::vector<Vec3d> point_;                // per group root: its point
    std::vector<std::vector<int>> planesOf_;  // per group root: its planes, ascending
    std::vector<std::vector<int>> members_;   // per group root: its corners
    std::vector<std::vector<int>> ring_;      // per plane: its face's groups in order
    std::vector<int> facesAt_;                // per group: the faces it is a corner of
    std::vector<std::vector<int>> next_;
    std::vector<int> bins_;
    int anyCorner_ = -1;
};

// The size of the real corners of the 64-bit polytope and how far out, in the crystal's frame,
// they and its faces lie.
void measure(const Polytope& poly, const std::vector<UnitPlane>& planes, double& size,
             double& farthest) {
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool any = false;
    for (size_t c = 0; c < poly.corners.size(); ++c) {
        bool real = true;
        for (int p : poly.cornerPlanes[c]) real = real && !poly.isBox(p);
        if (!real) continue;
        for (int a = 0; a < 3; ++a) {
            const double x = poly.corners[c][a];
            lo[a] = any ? std::min(lo[a], x) : x;
            hi[a] = any ? std::max(hi[a], x) : x;
            farthest = std::max(farthest, std::fabs(x + poly.origin[a]));
        }
        any = true;
    }
    size = std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]) / 2;
    for (int f = 0; f < poly.planes; ++f)
        if (!poly.rings[f].empty()) farthest = std::max(farthest, std::fabs(planes[f].d));
}

// Where the half-spaces hold no volume: the rounding of the 32-bit numbers of the planes that
// miss the point nearest to all of them by the most.
double missRounding(const Polytope& poly, const std::vector<UnitPlane>& planes,
                    const std::vector<char>& use) {
    const Vec3d& c = poly.origin;
    double most = 0;
    for (int f = 0; f < poly.planes; ++f) {
        const UnitPlane& p = planes[f];
        if (!use[f] || !p.normal) continue;
        const double r = kRound * (std::fabs(p.x * c[0]) + std::fabs(p.y * c[1]) +
                                   std::fabs(p.z * c[2]) + std::fabs(p.d));
        if (poly.local[f] <= poly.depth + kHold * r) most = std::max(most, r);
    }
    return most;
}

std::string tooSmall(double rounding, const std::string& measure) {
    return "The crystal is too small for its distance from the origin: its distances, stored as "
           "32-bit numbers, place its faces only to within " +
           conv::str(static_cast<float>(rounding)) + ", and " + measure +
           ". Move the origin into the crystal or make the crystal larger.";
}

std::string tooThin(double thickness, double across) {
    return "The crystal is too thin for its width to be built: it is " +
           conv::str(static_cast<float>(thickness)) + " thick and " +
           conv::str(static_cast<float>(across)) +
           " across, and the solid is computed in 64-bit numbers, which hold shapes up to " +
           conv::str(static_cast<float>(1 / kThinnest)) +
           " times as wide as they are thick. Make its thinnest faces farther apart.";
}

}  // namespace

ShapeResult buildShape(const std::vector<ShapePlane>& planes, Shape& out,
                       const std::function<bool()>& stop, std::string& reason, HullFault fault) {
    out = Shape{};
    const int n = static_cast<int>(planes.size());
    out.duplicateOf.assign(n, -1);
    std::vector<UnitPlane> unit(n);
    std::vector<char> use(n, 1);
    for (int f = 0; f < n; ++f) {
        const ShapePlane& p = planes[f];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) ||
            !std::isfinite(p.d)) {
            reason = "Face " + conv::str(f + 1) + " has a normal or distance that is no number.";
            return ShapeResult::Unbuildable;
        }
        const long double x = p.x, y = p.y, z = p.z;
        const long double len = std::sqrt(x * x + y * y + z * z);
        if (len > 0)
            unit[f] = {static_cast<double>(x / len),
                       static_cast<double>(y / len),
                       static_cast<double>(z / len),
                       static_cast<double>(p.d / len),
                       0,
                       true};
        else
            unit[f] = {0, 0, 0, p.d, 0, false};
    }
    // A plane with no normal holds every point or none.
    for (int f = 0; f < n; ++f)
        if (!unit[f].normal && unit[f].d < 0) return ShapeResult::Done;

    std::vector<int> partner(n, -1);
    for (int round = 0;; ++round) {
        if (stop()) return ShapeResult::Stopped;
        Polytope poly;
        std::string failure;
        const PolytopeResult result = intersectHalfSpaces(planes, use, poly, failure, fault);
        if (result == PolytopeResult::Failed) {
            reason = "The solid could not be built from these faces: " + failure + ".";
            return ShapeResult::Unbuildable;
        }
        for (int f = 0; f < n; ++f) unit[f].h = poly.local[f];
        if (result == PolytopeResult::Empty) {
            // Planes that miss a common volume by no more than the rounding of their distances
            // did not mean to: they are too far from the origin for their 32-bit numbers.
            const double rounding = missRounding(poly, unit, use);
            if (-poly.depth < kHold * rounding) {
                reason = tooSmall(rounding, "that leaves nothing of it");
                return ShapeResult::Unbuildable;
            }
            return ShapeResult::Done;
        }
        double size = 0, farthest = 0;
        measure(poly, unit, size, farthest);
        if (result == PolytopeResult::Thin) {
            reason = tooThin(2 * poly.depth, 2 * poly.far);
            return ShapeResult::Unbuildable;
        }
        if (size > 0 && size < kHold * kRound * farthest) {
            reason = tooSmall(kRound * farthest,
                              "it is " + conv::str(static_cast<float>(2 * size)) + " across");
            return ShapeResult::Unbuildable;
        }
        if (stop()) return ShapeResult::Stopped;
        Shape shape;
        shape.duplicateOf = out.duplicateOf;
        std::vector<int> dropped;
        Reader reader(poly, unit, use, size, stop);
        const bool whole = reader.read(shape, dropped, partner);
        if (reader.stopped()) return ShapeResult::Stopped;
        if (!whole && round < kRebuilds) {
            // The later of two coinciding planes makes no face: build again without it and
            // let it pass through the earlier plane's corners.
            for (int q : dropped) {
                use[q] = 0;
                out.duplicateOf[q] = partner[q];
            }
            continue;
        }
        out = std::move(shape);
        break;
    }
    // A dropped plane passes through every corner of the plane it coincides with.
    for (int q = 0; q < n; ++q) {
        int root = out.duplicateOf[q];
        if (root < 0) continue;
        while (out.duplicateOf[root] >= 0) root = out.duplicateOf[root];
        for (ShapeCorner& c : out.corners)
            if (contains(c.planes, root)) insertSorted(c.planes, q);
    }
    return ShapeResult::Done;
}

}  // namespace mBFDHQV4::detail
