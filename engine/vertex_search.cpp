// The plane triples that can make a vertex, found at the corners of the solid.
//
// The straightforward search tries every triple of planes: it computes the triple's point and
// keeps it when the inside test accepts it. Here a short list of triples is made that holds
// every triple the inside test would accept; the caller runs each through that same
// arithmetic in ascending order, so nothing about the result changes, only the time.
//
// Why the list is complete. Let P be the solid of the half-spaces n . x <= D + delta, delta
// being the most the inside test lets a point stick out (its 0.0001, the rounding of the limit
// to 32 bits and that of the dot product), cut by a box B that holds every point a triple with
// |det| >= kWellConditioned can produce. Such a triple's point p passes the test only inside P,
// and it lies on its three planes a, b, c up to the rounding of its computation, rho (bounded
// from the determinant and the cofactors). Let v be a corner of P at which c = na + nb + nc is
// largest. Then c . v >= c . p >= Da + Db + Dc - 3 rho, while nb . v <= Db + delta and
// nc . v <= Dc + delta, so Da - na . v <= 3 rho + 2 delta: all three planes pass within a small,
// computable gap of one corner of P. (The triple's own conditioning does not enter.)
//
// The corners come face by face: each plane's face polygon is clipped out of a square on its
// plane by every other half-space, in 64 bits, with every half-space widened by more than the
// rounding the clipping can gather (kappa), so a computed polygon always covers the true face
// and its corners lie in P widened by kappa. At each corner the planes that pass within the
// largest gap are listed; the triples among them whose own gap bound holds are candidates.
// The order in which the half-spaces are applied only decides the speed: the planes that met
// this face at corners found earlier come first, then the others by nearness of their normals,
// and a half-space that stays clear of the polygon's bounding sphere costs one dot product. A
// half-space left out this way stays clear of every later polygon too (each lies inside the
// one before), so the others are taken in blocks of nearby normals, and a block whose cone of
// normals keeps every one of them clear of that sphere costs one test.
//
// A triple with a smaller |det| rounds its point too coarsely for that bound (its point can
// land anywhere near its planes' common line), so those triples are listed by their normals
// instead: for each plane i, the later normals are projected onto i's plane and sorted into
// buckets by direction; a small determinant means two nearly parallel projections, or one
// normal nearly parallel to i's, which is paired with every plane.
#include "engine/vertex_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "engine/linear.h"
#include "engine/model.h"

namespace mBFDHQV4::detail {

namespace {

constexpr double kFloatRound = 1.0 / (1 << 24);     // relative rounding of a 32-bit float
constexpr double kDoubleRound = 1.0 / (1LL << 52);  // twice that of a 64-bit float
constexpr double kSingular = 0.000001;              // invert3x3 refuses |det| below this
// From this |det| on, a triple is looked for at the corners; below it by its normals.
constexpr double kWellConditioned = 4e-4;
// A normal whose projection onto the pivot's plane is shorter than this is paired with all.
constexpr double kNearParallel = 0.2;
// Two projections closer in direction than this make a determinant below kSingular: it is
// at most |ni| r_j r_k times twice the difference, with each factor at most 2.
constexpr double kSameDirection = kSingular / 20;
constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x, y, z;
};

inline double dot3(double ax, double ay, double az, const Point& p) {
    return ax * p.x + ay * p.y + az * p.z;
}

// Two unit vectors that with the unit vector n make a right-handed orthonormal frame.
void planeBasis(const Point& n, Point& e1, Point& e2) {
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    Point axis{0, 0, 0};
    (ax <= ay && ax <= az ? axis.x : ay <= az ? axis.y : axis.z) = 1;
    e1 = {n.y * axis.z - n.z * axis.y, n.z * axis.x - n.x * axis.z, n.x * axis.y - n.y * axis.x};
    const double l1 = std::sqrt(e1.x * e1.x + e1.y * e1.y + e1.z * e1.z);
    e1 = {e1.x / l1, e1.y / l1, e1.z / l1};
    e2 = {n.y * e1.z - n.z * e1.y, n.z * e1.x - n.x * e1.z, n.x * e1.y - n.y * e1.x};
}

// The direction of (u, v), up to sign, as a number in [0, 2) that grows with its angle, at
// half to full the angle's rate.
double directionKey(double u, double v) {
    if (v < 0 || (v == 0 && u < 0)) u = -u, v = -v;
    return 1 - u / (std::fabs(u) + v);
}

// Interleaves the low 10 bits of a and b.
uint32_t interleave(uint32_t a, uint32_t b) {
    uint32_t r = 0;
    for (int bit = 0; bit < 10; ++bit)
        r |= (a >> bit & 1u) << (2 * bit) | (b >> bit & 1u) << (2 * bit + 1);
    return r;
}

// A position along a curve over the cube around the unit sphere: nearby normals mostly get
// nearby keys.
uint32_t sphereKey(double x, double y, double z) {
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    int face;
    double u, w, m;
    if (ax >= ay && ax >= az) {
        face = x < 0 ? 1 : 0, u = y, w = z, m = ax;
    } else if (ay >= az) {
        face = y < 0 ? 3 : 2, u = z, w = x, m = ay;
    } else {
        face = z < 0 ? 5 : 4, u = x, w = y, m = az;
    }
    auto q = [m](double t) {
        return static_cast<uint32_t>(std::clamp((t / m + 1) * 511.5, 0.0, 1023.0));
    };
    return static_cast<uint32_t>(face) << 20 | interleave(q(u), q(w));
}

class CornerSearch {
  public:
    CornerSearch(const std::vector<SearchPlane>& planes, const std::function<bool()>& stop)
        : planes_(planes), stop_(stop), n_(static_cast<int>(planes.size())) {}

    CornerSearchResult run(std::vector<TripleKey>& out) {
        out.clear();
        if (!prepare()) return CornerSearchResult::TryEveryTriple;
        if (rejectsAll_ || n_ < 3) return CornerSearchResult::Done;
        if (!buildCorners()) return CornerSearchResult::Stopped;
        markParticipants();
        std::vector<TripleKey> zone;
        switch (zoneTriples(zone)) {
            case CornerSearchResult::Done:
                break;
            case CornerSearchResult::TryEveryTriple:
                return CornerSearchResult::TryEveryTriple;
            case CornerSearchResult::Stopped:
                return CornerSearchResult::Stopped;
        }
        std::vector<TripleKey> corner;
        cornerTriples(corner);
        std::sort(corner.begin(), corner.end());
        corner.erase(std::unique(corner.begin(), corner.end()), corner.end());
        out.reserve(corner.size() + zone.size());
        std::set_union(corner.begin(), corner.end(), zone.begin(), zone.end(),
                       std::back_inserter(out));
        return CornerSearchResult::Done;
    }

  private:
    // ---- bounds ------------------------------------------------------------------------------
    bool prepare() {
        const int total = n_ + 6;
        cx_.assign(total, 0), cy_.assign(total, 0), cz_.assign(total, 0);
        bound_.assign(total, 0), level_.assign(total, 0), norm_.assign(total, 0);
        skipBelow_.assign(total, 0), delta_.assign(n_, 0);
        active_.assign(total, 0);
        double m2 = 0, dmax = 0;
        for (int f = 0; f < n_; ++f) {
            const SearchPlane& q = planes_[f];
            if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
                !std::isfinite(q.d) || !std::isfinite(q.limit))
                return false;
            const double len2 = double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z;
            if (len2 == 0) {
                // n . p is 0 for every point: such a plane rejects all or restricts nothing.
                if (q.limit < 0) rejectsAll_ = true;
                continue;
            }
            if (len2 < 0.25 || len2 > 4) return false;
            active_[f] = 1;
            m2 = std::max(m2, len2);
            dmax = std::max(dmax, std::fabs(double(q.d)));
        }
        if (dmax > 1e7) return false;
        m2_ = m2, dmax_ = dmax;
        // |p| of a triple with |det| >= kWellConditioned: each cofactor is at most m2.
        box_ = 3.0001 * m2 * std::max(dmax, 1e-3) / kWellConditioned;
        const double norm1Max = std::sqrt(3 * m2);
        norm1Max_ = norm1Max;
        const double coordinates = 5 * box_;  // the starting squares reach no farther
        kappa_ = (n_ + 8) * 32 * kDoubleRound * (norm1Max * coordinates + dmax + 1 + box_);
        double deltaMax = 0;
        for (int f = 0; f < n_; ++f) {
            if (!active_[f]) continue;
            const SearchPlane& q = planes_[f];
            const double up = std::nextafter(q.limit, std::numeric_limits<float>::infinity());
            const double norm1 =
                std::fabs(double(q.x)) + std::fabs(double(q.y)) + std::fabs(double(q.z));
            // The limit as stored, half a step of it (a dot product rounded down onto it), and
            // the 64-bit rounding of the dot product.
            delta_[f] =
                (double(q.limit) - q.d) + (up - q.limit) / 2 + 2 * kDoubleRound * norm1 * box_;
            deltaMax = std::max(deltaMax, delta_[f]);
        }
        const double residual = 1.01 * kFloatRound * (3 * m2 * dmax / kWellConditioned + box_);
        gapMax_ = 3 * norm1Max * residual + 3 * deltaMax + 20 * kappa_;
        hintGap_ = 3 * deltaMax + 20 * kappa_;
        for (int f = 0; f < n_; ++f) {
            if (!active_[f]) continue;
            const SearchPlane& q = planes_[f];
            cx_[f] = q.x, cy_[f] = q.y, cz_[f] = q.z;
            norm_[f] = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
            level_[f] = q.d + delta_[f];
            bound_[f] = level_[f] + kappa_;
            skipBelow_[f] = gapMax_ + delta_[f] + 4 * kappa_;
        }
        for (int b = 0; b < 6; ++b) {
            const int f = n_ + b;
            const double sign = b % 2 == 0 ? 1 : -1;
            (b / 2 == 0 ? cx_ : b / 2 == 1 ? cy_ : cz_)[f] = sign;
            norm_[f] = 1;
            level_[f] = box_;
            bound_[f] = box_ + kappa_;
            skipBelow_[f] = 0;  // never listed at a corner: only its cut matters
            active_[f] = 1;
        }
        return true;
    }

    // ---- face polygons and their corners ------------------------------------------------------
    bool buildCorners() {
        const int total = n_ + 6;
        stamp_.assign(total, 0);
        hints_.assign(total, {});
        processed_.assign(total, 0);
        queued_.assign(total, 0);
        hasFace_.assign(n_, 0);
        for (int f = 0; f < n_; ++f)
            if (active_[f]) curve_.push_back(f);
        std::vector<uint32_t> key(n_, 0);
        for (int f : curve_) key[f] = sphereKey(cx_[f], cy_[f], cz_[f]);
        std::sort(curve_.begin(), curve_.end(), [&](int a, int b) { return key[a] < key[b]; });
        curvePos_.assign(n_, 0);
        for (size_t p = 0; p < curve_.size(); ++p) {
            const int g = curve_[p];
            curvePos_[g] = static_cast<int>(p);
            curveX_.push_back(cx_[g]), curveY_.push_back(cy_[g]), curveZ_.push_back(cz_[g]);
            curveNorm_.push_back(norm_[g]);
            curveSkip_.push_back(bound_[g] - skipBelow_[g]);
        }
        tightStart_.assign(1, 0);
        makeWalkBlocks();

        // Start from the plane nearest the origin: when the origin is inside, it is a face.
        int seed = -1;
        for (int f : curve_)
            if (seed < 0 || level_[f] / norm_[f] < level_[seed] / norm_[seed]) seed = f;
        if (seed >= 0) queue_.push_back(seed), queued_[seed] = 1;
        size_t head = 0;
        int cursor = 0;
        for (;;) {
            while (head < queue_.size()) {
                const int f = queue_[head++];
                if (processed_[f]) continue;
                processFacet(f);
                if (stop_()) return false;
            }
            while (cursor < total && (processed_[cursor] || !active_[cursor])) ++cursor;
            if (cursor == total) break;
            // A face no corner led to is most likely absent: the planes at the corner farthest
            // out along its normal cut its polygon away first.
            const int f = cursor;
            if (!corners_.empty()) {
                size_t best = 0;
                double top = -std::numeric_limits<double>::infinity();
                for (size_t c = 0; c < corners_.size(); ++c) {
                    const double s = dot3(cx_[f], cy_[f], cz_[f], corners_[c]);
                    if (s > top) top = s, best = c;
                }
                for (int t = tightStart_[best]; t < tightStart_[best + 1]; ++t)
                    hints_[f].push_back(tightPlane_[t]);
            }
            processFacet(f);
            if (stop_()) return false;
        }
        return true;
    }

    void sphere() {
        Point c{0, 0, 0};
        for (const Point& p : poly_) c.x += p.x, c.y += p.y, c.z += p.z;
        const double m = static_cast<double>(poly_.size());
        c.x /= m, c.y /= m, c.z /= m;
        double r2 = 0;
        for (const Point& p : poly_) {
            const double dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
            r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
        }
        centre_ = c;
        radius_ = std::sqrt(r2) * (1 + 1e-12) + kappa_;
    }

    // Most that constraint g's s = n . x - bound reaches on the polygon: first from the
    // bounding sphere, then, where that does not settle it, from the circle the sphere makes
    // in the face's plane, which only the part of n across the face's normal can see (the
    // corners stray from the plane by less than kappa).
    double top(int g, double settled) const {
        const double atCentre = dot3(cx_[g], cy_[g], cz_[g], centre_) - bound_[g];
        const double loose = atCentre + norm_[g] * radius_;
        if (loose < settled) return loose;
        const double along = cx_[g] * face_.x + cy_[g] * face_.y + cz_[g] * face_.z;
        const double n2 = norm_[g] * norm_[g];
        const double across = std::sqrt(std::max(0.0, n2 - along * along) + 1e-15 * n2);
        return std::min(loose, atCentre + across * radius_ + 2 * norm_[g] * kappa_);
    }

    bool startSquare(int f) {
        const double ux = cx_[f], uy = cy_[f], uz = cz_[f];
        const double len = norm_[f];
        const double k = level_[f] / (len * len);
        const Point o{ux * k, uy * k, uz * k};
        // The box lies within sqrt(3) box of the origin, so a square of half side 1.75 box
        // about the plane's point nearest the origin covers the plane's part of it.
        if (std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z) > 1.7321 * box_) return false;
        face_ = {ux / len, uy / len, uz / len};
        Point e1, e2;
        planeBasis(face_, e1, e2);
        const double h = 1.75 * box_;
        poly_.clear();
        for (auto [a, b] : {std::pair{1, 1}, {-1, 1}, {-1, -1}, {1, -1}})
            poly_.push_back({o.x + h * (a * e1.x + b * e2.x), o.y + h * (a * e1.y + b * e2.y),
                             o.z + h * (a * e1.z + b * e2.z)});
        sphere();
        return true;
    }

    // Sutherland-Hodgman against n . x <= bound. Points exactly on the line are kept as they
    // are; a crossing is made only where the sign truly changes.
    void clip(int g) {
        const size_t m = poly_.size();
        side_.resize(m);
        bool anyOut = false, anyIn = false;
        for (size_t q = 0; q < m; ++q) {
            side_[q] = dot3(cx_[g], cy_[g], cz_[g], poly_[q]) - bound_[g];
            (side_[q] > 0 ? anyOut : anyIn) = true;
        }
        if (!anyOut) return;
        if (!anyIn) {
            poly_.clear();
            return;
        }
        scratch_.clear();
        for (size_t q = 0; q < m; ++q) {
            const size_t r = q + 1 == m ? 0 : q + 1;
            const double sa = side_[q], sb = side_[r];
            const Point& a = poly_[q];
            const Point& b = poly_[r];
            if (sa <= 0) scratch_.push_back(a);
            if ((sa < 0 && sb > 0) || (sa > 0 && sb < 0)) {
                const double t = sa / (sa - sb);
                scratch_.push_back(
                    {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)});
            }
        }
        poly_.swap(scratch_);
        sphere();
    }

    void apply(int g) {
        if (poly_.empty() || stamp_[g] == now_ || !active_[g]) return;
        stamp_[g] = now_;
        const double t = top(g, -skipBelow_[g]);
        if (t < -skipBelow_[g]) return;
        if (g < n_) touched_.push_back(g);
        if (t > 0) clip(g);
    }

    // The planes in curve order in blocks of kWalkBlock, each with a cone round its unit
    // normals (axis a, half angle beta, padded), the range of their lengths and the lowest
    // level their sphere test asks for.
    static constexpr int kWalkBlock = 16;
    struct WalkBlock {
        double ax, ay, az, cosBeta, sinBeta, maxNorm, minNorm, minSkip;
    };

    void makeWalkBlocks() {
        const int count = static_cast<int>(curve_.size());
        blocks_.clear();
        for (int first = 0; first < count; first += kWalkBlock) {
            const int end = std::min(count, first + kWalkBlock);
            WalkBlock b{0, 0, 0, 1, 0, 0, std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::infinity()};
            for (int q = first; q < end; ++q) {
                b.ax += curveX_[q] / curveNorm_[q], b.ay += curveY_[q] / curveNorm_[q];
                b.az += curveZ_[q] / curveNorm_[q];
                b.maxNorm = std::max(b.maxNorm, curveNorm_[q]);
                b.minNorm = std::min(b.minNorm, curveNorm_[q]);
                b.minSkip = std::min(b.minSkip, curveSkip_[q]);
            }
            const double len = std::sqrt(b.ax * b.ax + b.ay * b.ay + b.az * b.az);
            double cosBeta = -1;
            if (len > 1e-3) {
                b.ax /= len, b.ay /= len, b.az /= len;
                cosBeta = 1;
                for (int q = first; q < end; ++q)
                    cosBeta = std::min(cosBeta, (b.ax * curveX_[q] + b.ay * curveY_[q] +
                                                 b.az * curveZ_[q]) / curveNorm_[q]);
                cosBeta = std::max(-1.0, cosBeta - 1e-9);
            }
            b.cosBeta = cosBeta;
            b.sinBeta = std::sqrt(std::max(0.0, 1 - cosBeta * cosBeta)) + 1e-9;
            blocks_.push_back(b);
        }
    }

    // False when no plane of block b can pass the sphere test: a unit normal within beta of
    // the axis makes an angle of at least theta - beta with the centre's direction, theta
    // being the axis's own angle with it.
    bool blockMayReach(int index) const {
        const WalkBlock& b = blocks_[index];
        const double cl = std::sqrt(centre_.x * centre_.x + centre_.y * centre_.y +
                                    centre_.z * centre_.z);
        double most = 1;  // of g . centre / |centre| over the cone
        if (cl > 0) {
            const double cosTheta = (b.ax * centre_.x + b.ay * centre_.y + b.az * centre_.z) / cl;
            if (cosTheta < b.cosBeta)
                most = cosTheta * b.cosBeta +
                       std::sqrt(std::max(0.0, 1 - cosTheta * cosTheta)) * b.sinBeta;
        }
        const double top = (most >= 0 ? b.maxNorm : b.minNorm) * cl * most + b.maxNorm * radius_;
        return top + 1e-9 * b.maxNorm * (cl + radius_) >= b.minSkip;
    }

    void processFacet(int f) {
        processed_[f] = 1;
        ++now_;
        stamp_[f] = now_;
        touched_.clear();
        if (!startSquare(f)) return;
        for (int b = n_; b < n_ + 6; ++b) apply(b);
        for (size_t h = 0; h < hints_[f].size(); ++h) apply(hints_[f][h]);
        const int count = static_cast<int>(curve_.size());
        // The sphere test of apply, inline on arrays in curve order: most planes end here, and
        // most blocks of them end at their cone's test.
        auto walk = [this, count](int b) {
            if (!blockMayReach(b)) return;
            const int end = std::min(count, (b + 1) * kWalkBlock);
            for (int q = b * kWalkBlock; q < end && !poly_.empty(); ++q) {
                const double s = curveX_[q] * centre_.x + curveY_[q] * centre_.y +
                                 curveZ_[q] * centre_.z + curveNorm_[q] * radius_;
                if (s >= curveSkip_[q]) apply(curve_[q]);
            }
        };
        const int blocks = static_cast<int>(blocks_.size());
        if (f < n_) {
            const int p = curvePos_[f] / kWalkBlock;
            walk(p);
            for (int d = 1; (p - d >= 0 || p + d < blocks) && !poly_.empty(); ++d) {
                if (p - d >= 0) walk(p - d);
                if (p + d < blocks) walk(p + d);
            }
        } else {
            for (int b = 0; b < blocks && !poly_.empty(); ++b) walk(b);
        }
        if (poly_.empty()) return;
        if (f < n_)
            hasFace_[f] = 1;
        else
            boxReached_ = true;

        // The planes that pass within the largest gap of a corner of the finished polygon.
        sphere();
        listed_.clear();
        if (f < n_) listed_.push_back(f);
        for (int g : touched_)
            if (top(g, -skipBelow_[g]) >= -skipBelow_[g]) listed_.push_back(g);
        std::sort(listed_.begin(), listed_.end());
        for (const Point& p : poly_) {
            const int first = static_cast<int>(tightPlane_.size());
            for (int g : listed_) {
                const double gap = planes_[g].d - dot3(cx_[g], cy_[g], cz_[g], p);
                if (gap <= gapMax_) tightPlane_.push_back(g), tightGap_.push_back(gap);
            }
            const int last = static_cast<int>(tightPlane_.size());
            corners_.push_back(p);
            tightStart_.push_back(last);
            // The planes through this corner are likely neighbours of each other's faces.
            for (int a = first; a < last; ++a) {
                const int pa = tightPlane_[a];
                if (processed_[pa]) continue;
                for (int b = first; b < last; ++b)
                    if (b != a && tightGap_[b] <= hintGap_) hints_[pa].push_back(tightPlane_[b]);
                if (!queued_[pa]) queued_[pa] = 1, queue_.push_back(pa);
            }
        }
    }

    // ---- triples at the corners -----------------------------------------------------------------
    void cornerTriples(std::vector<TripleKey>& out) {
        double reach = 0;  // the largest coordinate of a point in P
        for (const Point& p : corners_)
            reach = std::max({reach, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        reach += kappa_;
        // A corner of the solid turns up once on each of its faces' polygons. Corners with the
        // same planes are taken together, each plane with its smallest gap among them: a
        // triple that fits any of them fits that.
        std::vector<int> order(corners_.size());
        std::iota(order.begin(), order.end(), 0);
        auto planesOf = [this](int c) {
            return std::pair{tightPlane_.begin() + tightStart_[c],
                             tightPlane_.begin() + tightStart_[c + 1]};
        };
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const auto [a0, a1] = planesOf(a);
            const auto [b0, b1] = planesOf(b);
            return std::lexicographical_compare(a0, a1, b0, b1);
        });
        std::vector<double> gaps;
        for (size_t g = 0; g < order.size();) {
            const int c = order[g];
            const int first = tightStart_[c], count = tightStart_[c + 1] - first;
            gaps.assign(tightGap_.begin() + first, tightGap_.begin() + first + count);
            size_t h = g + 1;
            for (; h < order.size(); ++h) {
                const auto [a0, a1] = planesOf(c);
                const auto [b0, b1] = planesOf(order[h]);
                if (!std::equal(a0, a1, b0, b1)) break;
                for (int t = 0; t < count; ++t)
                    gaps[t] = std::min(gaps[t], tightGap_[tightStart_[order[h]] + t]);
            }
            g = h;
            for (int a = 0; a < count; ++a)
                for (int b = a + 1; b < count; ++b)
                    for (int t = b + 1; t < count; ++t) {
                        const int idx[3] = {tightPlane_[first + a], tightPlane_[first + b],
                                            tightPlane_[first + t]};
                        const double gap3[3] = {gaps[a], gaps[b], gaps[t]};
                        if (fitsCorner(idx, gap3, reach))
                            out.push_back(tripleKey(idx[0], idx[1], idx[2]));
                    }
        }
    }

    bool fitsCorner(const int idx[3], const double gaps[3], double reach) const {
        Mat3f A;
        for (int r = 0; r < 3; ++r)
            A[r] = {planes_[idx[r]].x, planes_[idx[r]].y, planes_[idx[r]].z};
        const double det = std::fabs(det3(A));
        if (det < kWellConditioned) return false;  // the zone pass lists it
        const double base = delta_[idx[0]] + delta_[idx[1]] + delta_[idx[2]] + 16 * kappa_;
        const double widest = std::max({gaps[0], gaps[1], gaps[2]});
        if (widest <= base) return true;
        // Most triples are well conditioned, so far from this bound's reach.
        const double ceiling =
            3 * norm1Max_ * 1.01 * kFloatRound * (3.0001 * m2_ * dmax_ / det + reach);
        if (widest > base + ceiling) return false;
        // How far the computed point can lie from the exact one, per coordinate.
        double e[3];
        for (int r = 0; r < 3; ++r) {
            double sum = 0;
            for (int col = 0; col < 3; ++col)
                sum +=
                    std::fabs(inverseNumerator(A, r, col)) * std::fabs(double(planes_[idx[col]].d));
            e[r] = 1.01 * kFloatRound * (sum / det + reach);
        }
        double rho = 0;
        for (int g = 0; g < 3; ++g)
            rho += std::fabs(double(A[g][0])) * e[0] + std::fabs(double(A[g][1])) * e[1] +
                   std::fabs(double(A[g][2])) * e[2];
        return widest <= base + rho;
    }

    // ---- planes that can be part of a vertex at all ---------------------------------------------
    // A plane g of an accepted triple comes within its point's rounding, rho_g, of P: its gap
    // D_g - max over P of n_g . x is at most rho_g. With |det| >= kSingular, rho_g is bounded by
    // the distances of g and of two other such planes and by the size of P, which the corners
    // bound when P lies inside the box (the origin inside P, no corner on the box). Planes
    // beyond that reach take part in no triple, so the zone pass leaves them out; dropping
    // them can lower the largest distance, so the bound is applied until nothing changes.
    void markParticipants() {
        participant_.assign(n_, 0);
        bool originInside = true;
        for (int f = 0; f < n_; ++f)
            if (active_[f] && level_[f] < 0) originInside = false;
        if (!originInside || boxReached_ || corners_.empty()) {
            for (int f = 0; f < n_; ++f) participant_[f] = active_[f];
            return;
        }
        double reach = 0;
        for (const Point& p : corners_)
            reach = std::max({reach, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        reach += 4 * kappa_;
        std::vector<double> gap(n_, 0);
        for (int f = 0; f < n_; ++f) {
            if (!active_[f] || hasFace_[f]) continue;
            double top = -std::numeric_limits<double>::infinity();
            for (const Point& p : corners_) top = std::max(top, dot3(cx_[f], cy_[f], cz_[f], p));
            gap[f] = planes_[f].d - top - 8 * kappa_;
        }
        double largest = dmax_;
        for (;;) {
            double next = 0;
            for (int f = 0; f < n_; ++f) {
                if (!active_[f]) continue;
                const double d = std::fabs(double(planes_[f].d));
                const double norm1 = std::fabs(cx_[f]) + std::fabs(cy_[f]) + std::fabs(cz_[f]);
                const double rho =
                    norm1 * 1.01 * kFloatRound *
                    (1.0001 * m2_ * (d + 2 * largest) / (kSingular * (1 - 1e-6)) + reach);
                participant_[f] = gap[f] <= rho;
                if (participant_[f]) next = std::max(next, d);
            }
            if (next >= largest) break;
            largest = next;
        }
    }

    // ---- triples of small determinant ---------------------------------------------------------
    CornerSearchResult zoneTriples(std::vector<TripleKey>& out) {
        // Where most triples are nearly singular (planes nearly of one zone that nearly share
        // lines), listing them is slower than trying every triple.
        const double most = double(n_) * (n_ - 1) * (n_ - 2) / 6 / 8;
        const double upper = kWellConditioned * (1 + 1e-6) + 1e-12;
        const double lower = kSingular * (1 - 1e-6) - 1e-12;
        // The participants, ascending, with their normals side by side; positions t below
        // index these.
        std::vector<int> live;
        std::vector<double> lx, ly, lz;
        for (int f = 0; f < n_; ++f)
            if (participant_[f]) live.push_back(f), lx.push_back(cx_[f]), ly.push_back(cy_[f]),
                    lz.push_back(cz_[f]);
        const int count = static_cast<int>(live.size());
        // For the later planes j of a pivot i: w = ni x nj, so det(ni, nj, nk) = w . nk; the
        // projection (u, v) of nj onto i's plane, its squared length and its direction psi.
        std::vector<double> pu(count), pv(count), len2(count), psi(count);
        std::vector<int> bucketOf(count), bucketStart, farList, nearList, runEnd;
        // The far planes in direction order: psi, how far ahead each looks, normal, position.
        std::vector<double> sPsi, sReach, sx, sy, sz;
        std::vector<int> order;
        std::vector<TripleKey> pairs;
        const double near2 = kNearParallel * kNearParallel;
        for (int pos = 0; pos + 2 < count; ++pos) {
            const int i = live[pos];
            if (stop_()) return CornerSearchResult::Stopped;
            if (static_cast<double>(out.size()) > most) return CornerSearchResult::TryEveryTriple;
            const double ix = cx_[i], iy = cy_[i], iz = cz_[i], len = norm_[i];
            Point e1, e2;
            planeBasis({ix / len, iy / len, iz / len}, e1, e2);
            const int first = pos + 1;
            const int nb = count - first;
            for (int t = first; t < count; ++t) {
                const double u = lx[t] * e1.x + ly[t] * e1.y + lz[t] * e1.z;
                const double v = lx[t] * e2.x + ly[t] * e2.y + lz[t] * e2.z;
                pu[t] = u, pv[t] = v, len2[t] = u * u + v * v;
            }
            bucketStart.assign(nb + 1, 0);
            nearList.clear(), farList.clear(), pairs.clear();
            for (int t = first; t < count; ++t) {
                if (len2[t] < near2) {
                    nearList.push_back(t);
                    continue;
                }
                psi[t] = directionKey(pu[t], pv[t]);
                const int b = std::min(nb - 1, static_cast<int>(psi[t] * nb / 2));
                bucketOf[t] = b;
                ++bucketStart[b + 1];
                farList.push_back(t);
            }
            // w = ni x nj of the plane j at position t.
            auto cross = [&](int t, double& x, double& y, double& z) {
                x = iy * lz[t] - iz * ly[t], y = iz * lx[t] - ix * lz[t], z = ix * ly[t] - iy * lx[t];
            };
            auto keep = [&](int ta, int tb) {
                const int j = live[ta], k = live[tb];
                pairs.push_back(tripleKey(i, std::min(j, k), std::max(j, k)));
            };

            // The far planes sorted by direction (buckets, then within each); each looks ahead
            // round the circle as far as a small determinant can reach, so of any such pair
            // the one behind finds the one ahead. Directions closer than kSameDirection
            // belong to one zone with the pivot (their determinant is below the singular
            // limit), so each skips the rest of its run.
            const int m = static_cast<int>(farList.size());
            for (int b = 0; b < nb; ++b) bucketStart[b + 1] += bucketStart[b];
            sPsi.resize(m), order.resize(m);
            for (int t : farList) {
                const int at = bucketStart[bucketOf[t]]++;
                sPsi[at] = psi[t], order[at] = t;
            }
            // Within a bucket by insertion: the buckets are in order already.
            for (int p = 1; p < m; ++p) {
                const double key = sPsi[p];
                const int t = order[p];
                int q = p;
                for (; q > 0 && sPsi[q - 1] > key; --q) sPsi[q] = sPsi[q - 1], order[q] = order[q - 1];
                sPsi[q] = key, order[q] = t;
            }
            runEnd.resize(m);
            for (int p = 0; p < m;) {
                int q = p + 1;
                while (q < m && sPsi[q] - sPsi[p] < kSameDirection) ++q;
                for (int t = p; t < q; ++t) runEnd[t] = q;
                p = q;
            }
            // |det| >= len r_j r_k |sin| with r_k >= kNearParallel, and the angle between two
            // lines is at most pi/2 times its sine; psi moves no faster than the angle.
            const double reach = kPi / 2 * upper / (len * kNearParallel * (1 - 1e-12)) * (1 + 1e-9);
            sReach.resize(m), sx.resize(m), sy.resize(m), sz.resize(m);
            for (int p = 0; p < m; ++p) {
                const int t = order[p];
                sReach[p] = reach / std::sqrt(len2[t]) + 1e-9;
                sx[p] = lx[t], sy[p] = ly[t], sz[p] = lz[t];
            }
            for (int p = 0; p < m; ++p) {
                const double last = sPsi[p] + sReach[p];
                // Settled before w is formed where the next run lies beyond reach.
                const int ahead = runEnd[p] == m ? 0 : runEnd[p];
                if (ahead == p || sPsi[ahead] + (ahead < p ? 2 : 0) > last) continue;
                double jx, jy, jz;
                cross(order[p], jx, jy, jz);
                double wrapped = 0;
                for (int q = runEnd[p], seen = runEnd[p] - p; seen < m; ++seen, ++q) {
                    if (q == m) q = 0, wrapped = 2;
                    if (q == p || sPsi[q] + wrapped > last) break;
                    const double det = std::fabs(jx * sx[q] + jy * sy[q] + jz * sz[q]);
                    if (det >= lower && det < upper) keep(order[p], order[q]);
                }
            }
            // A normal nearly parallel to the pivot's: det = w_j . nk is small only where nk's
            // projection runs nearly along nj's, by the same reach as above (wider, r_j being
            // short), so it looks both ways along the far planes' directions.
            for (size_t a = 0; a < nearList.size(); ++a) {
                const int t = nearList[a];
                double jx, jy, jz;
                cross(t, jx, jy, jz);
                auto check = [&](int tk) {
                    const double det = std::fabs(jx * lx[tk] + jy * ly[tk] + jz * lz[tk]);
                    if (det >= lower && det < upper) keep(t, tk);
                };
                // Nearly opposite or equal to the pivot: every determinant is below the limit.
                if (std::sqrt(jx * jx + jy * jy + jz * jz) * 2.01 < lower) continue;
                for (size_t b = a + 1; b < nearList.size(); ++b) check(nearList[b]);
                const double r = std::sqrt(len2[t]);
                const double half = reach / r + 1e-9;
                if (half >= 1 || m == 0) {
                    for (int tk : order) check(tk);
                    continue;
                }
                const double centre = directionKey(pu[t], pv[t]);
                double from = centre - half, wrapped = 0;
                if (from < 0) from += 2, wrapped = -2;
                int q = static_cast<int>(std::lower_bound(sPsi.begin(), sPsi.end(), from) -
                                         sPsi.begin());
                for (int seen = 0; seen < m; ++seen, ++q) {
                    if (q == m) {
                        q = 0;
                        wrapped += 2;
                    }
                    if (sPsi[q] + wrapped > centre + half) break;
                    check(order[q]);
                }
            }
            std::sort(pairs.begin(), pairs.end());
            pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
            out.insert(out.end(), pairs.begin(), pairs.end());
        }
        return CornerSearchResult::Done;
    }

    const std::vector<SearchPlane>& planes_;
    const std::function<bool()>& stop_;
    const int n_;
    bool rejectsAll_ = false;

    // Half-spaces 0 .. n-1 are the planes, n .. n+5 the faces of the box: n . x <= bound.
    std::vector<double> cx_, cy_, cz_, bound_, norm_;
    std::vector<double> level_;      // a face's own plane: n . x = level
    std::vector<double> skipBelow_;  // no corner lists g when s stays below -skipBelow
    std::vector<double> delta_;
    std::vector<char> active_;
    double box_ = 0, kappa_ = 0, gapMax_ = 0;
    double m2_ = 0, dmax_ = 0, norm1Max_ = 0;  // largest |n|^2, |D| and |n|_1

    // The face being clipped.
    std::vector<Point> poly_, scratch_;
    std::vector<double> side_;
    Point centre_{0, 0, 0};
    double radius_ = 0;
    Point face_{0, 0, 0};  // its unit normal
    std::vector<int> stamp_;
    int now_ = 0;
    std::vector<int> touched_, listed_;

    std::vector<std::vector<int>> hints_;
    std::vector<char> processed_, queued_;
    std::vector<char> hasFace_;      // the plane's polygon was not empty
    bool boxReached_ = false;        // a face of the box had a polygon: P may reach beyond it
    std::vector<char> participant_;  // may be part of an accepted triple
    std::vector<int> queue_;
    std::vector<int> curve_, curvePos_;
    std::vector<double> curveX_, curveY_, curveZ_, curveNorm_, curveSkip_;  // in curve order
    std::vector<WalkBlock> blocks_;
    double hintGap_ = 0;  // planes this close pass through a corner

    // Corners found and, for each, the planes that pass near it with their gaps D - n . v.
    std::vector<Point> corners_;
    std::vector<int> tightStart_;
    std::vector<int> tightPlane_;
    std::vector<double> tightGap_;
};

}  // namespace

CornerSearchResult cornerTriples(const std::vector<SearchPlane>& planes,
                                 std::vector<TripleKey>& out, const std::function<bool()>& stop) {
    CornerSearch search(planes, stop);
    return search.run(out);
}

}  // namespace mBFDHQV4::detail
