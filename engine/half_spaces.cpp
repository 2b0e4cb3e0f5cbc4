// The convex polytope of the working half-spaces, cut plane by plane out of a box.
//
// Each plane cuts the polytope built so far: the corners beyond it go, the edges it crosses
// get a new corner, and the corners it passes through join its face. Which side a corner is
// on is decided in 64 bits with a margin far above their rounding; whatever those decisions,
// the polytope stays a closed surface (each face a cycle of corners, each edge in two faces),
// so the solid the user sees cannot open up. A cut whose corners contradict convexity (only
// possible with numbers too large to compare) is refused and the caller builds the solid the
// plain way instead.
//
// The planes are cut in order of their distance from the crystal's origin, a fixed shuffle
// among equal distances: near planes first make the polytope small early, so far planes
// (most BFDH planes) end at their first test. The corner where a plane goes farthest out is
// found by climbing the corners' graph from a corner whose faces face the same way.
//
// Read at 32-bit precision: the planes come as 32-bit numbers, so corners that lie within
// their rounding of each other's planes (four planes of a form that miss a common point by a
// few steps of the last digit) are one corner; a plane within that distance of a corner
// passes through it; and two planes that coincide within 1e-4 of the solid's size all over
// it make one face, the earlier plane's.
#include "engine/half_spaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>

namespace mBFDHQV4::detail {

namespace {

constexpr double kFloatRound = 1.0 / (1 << 24);  // relative rounding of a 32-bit float
// Planes that coincide within this share of the solid's size all over it are one face.
constexpr double kCoincide = 1e-4;
// The margin of the side test: three roundings of the 32-bit numbers in it (the plane's
// distance and its normal's terms at the corner). A corner within it of a plane lies on the
// plane. Four planes of a form that meet in one point in the crystal's lattice miss it by up
// to about 1.2 roundings once their numbers are rounded to 32 bits.
constexpr double kSideMargin = 3 * kFloatRound;
// Corners within this many margins of a cutting plane may go or stay as the face needs.
constexpr double kAmbiguous = 4;
// A corner within the margin lies on the plane only where the plane, cut exactly, would make
// no edge at it longer than this many roundings of its coordinates: the corners of a form
// that miss by rounding lie closer than a tenth of that, while a plane of a random set that
// passes that near a corner by chance is mostly turned against its edges and cuts a real,
// if small, face.
constexpr double kShortEdge = 12 * kFloatRound;
// Far below the 32-bit rounding: the sides of corners closer than this are not weighed.
constexpr double kExact = 1e-12;
// The box the cutting starts from reaches this many times the largest distance.
constexpr double kBoxReach = 1e4;
// Margins grow with a corner's coordinates only up to this many times the largest distance.
constexpr double kFarMargin = 4;
constexpr int kNoVertex = -1;

struct Vertex {
    double x = 0, y = 0, z = 0;
    std::vector<int> faces;     // faces of the polytope with this corner
    std::vector<int> touching;  // planes through it that have no face here
    bool alive = true;
};

struct Face {
    int plane = 0;
    std::vector<int> cycle;  // corners counter-clockwise seen from outside
    bool alive = true;
};

enum Side : char { kIn = 0, kOn = 1, kOut = 2 };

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

// A fixed shuffle that every build and compiler agrees on.
uint32_t mix(uint32_t x) {
    x ^= x >> 16, x *= 0x7FEB352Du, x ^= x >> 15, x *= 0x846CA68Bu, x ^= x >> 16;
    return x;
}

class Polytope {
  public:
    enum class Result { Done, Empty, Failed, Stopped };

    Polytope(const std::vector<ShapePlane>& planes, const std::vector<char>& use,
             const std::function<bool()>& stop)
        : n_(static_cast<int>(planes.size())), use_(use), stop_(stop) {
        const int total = n_ + 6;
        px_.assign(total, 0), py_.assign(total, 0), pz_.assign(total, 0), pd_.assign(total, 0);
        pnorm_.assign(total, 0);
        for (int f = 0; f < n_; ++f) {
            px_[f] = planes[f].x, py_[f] = planes[f].y, pz_[f] = planes[f].z, pd_[f] = planes[f].d;
            pnorm_[f] = std::sqrt(px_[f] * px_[f] + py_[f] * py_[f] + pz_[f] * pz_[f]);
        }
    }

    Result build() {
        double reach = 0;
        std::vector<int> order;
        for (int f = 0; f < n_; ++f) {
            if (!use_[f] || pnorm_[f] == 0) continue;
            order.push_back(f);
            reach = std::max(reach, std::fabs(pd_[f]) / pnorm_[f]);
        }
        makeBox(reach > 0 ? kBoxReach * reach : 1);
        // Corners far beyond every plane (the box's) get no wider margin than those near them:
        // there the rounding of the planes decides nothing about the solid.
        farthest_ = kFarMargin * (reach > 0 ? reach : 1);
        std::vector<double> key(n_, 0);
        for (int f : order) key[f] = pd_[f] / pnorm_[f];
        // Equal distances in a fixed shuffle by the planes' numbers, so that a plane repeated
        // in the table comes right after its first copy, which keeps the face.
        std::vector<uint32_t> shuffle(n_, 0);
        for (int f : order) {
            uint32_t h = 0;
            for (double x : {px_[f], py_[f], pz_[f]}) {
                const float v = static_cast<float>(x);
                uint32_t bits;
                std::memcpy(&bits, &v, sizeof bits);
                h = mix(h ^ bits);
            }
            shuffle[f] = h;
        }
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            if (key[a] != key[b]) return key[a] < key[b];
            return shuffle[a] != shuffle[b] ? shuffle[a] < shuffle[b] : a < b;
        });
        int done = 0;
        for (int f : order) {
            if (++done % 8 == 0 && stop_()) return Result::Stopped;
            const Result r = cut(f);
            if (r != Result::Done) return r;
        }
        return Result::Done;
    }

    // ---- what the shape reads ----------------------------------------------------------------
    int planeCount() const { return n_; }
    bool isBox(int plane) const { return plane >= n_; }
    const std::vector<Vertex>& vertices() const { return v_; }
    const std::vector<Face>& faces() const { return f_; }
    double value(int v, int h) const {
        const Vertex& p = v_[v];
        return px_[h] * p.x + py_[h] * p.y + pz_[h] * p.z - pd_[h];
    }
    double norm(int h) const { return pnorm_[h]; }
    // How far from plane h corner v may lie and still be on it (in units of value).
    double margin(int v, int h) const {
        const Vertex& p = v_[v];
        return kSideMargin * (std::min(std::fabs(px_[h] * p.x) + std::fabs(py_[h] * p.y) +
                                           std::fabs(pz_[h] * p.z),
                                       farthest_ * pnorm_[h]) +
                              std::fabs(pd_[h]));
    }
    // The size of corner v's coordinates, as far as the rounding of the planes goes.
    double magnitude(int v) const {
        const Vertex& p = v_[v];
        return std::min(std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z), farthest_);
    }
    double normalX(int h) const { return px_[h]; }
    double normalY(int h) const { return py_[h]; }
    double normalZ(int h) const { return pz_[h]; }

    // The neighbours of corner u along the edges of its faces.
    template <class Visit>
    void forNeighbours(int u, Visit visit) const {
        for (int face : v_[u].faces) {
            const std::vector<int>& c = f_[face].cycle;
            const int m = static_cast<int>(c.size());
            for (int i = 0; i < m; ++i)
                if (c[i] == u) {
                    visit(c[i + 1 == m ? 0 : i + 1]);
                    visit(c[i == 0 ? m - 1 : i - 1]);
                    break;
                }
        }
    }

    // The corner where plane h goes farthest out, climbing from a corner that faces its way.
    int highest(int h) const {
        int cur = startFor(h);
        if (cur == kNoVertex) return kNoVertex;
        double best = value(cur, h);
        for (;;) {
            int next = cur;
            forNeighbours(cur, [&](int w) {
                const double s = value(w, h);
                if (s > best) best = s, next = w;
            });
            if (next == cur) return cur;
            cur = next;
        }
    }

    // The corners that lie on plane h (within the margin), found from its highest corner.
    void nearCorners(int h, std::vector<int>& out) {
        out.clear();
        const int top = highest(h);
        if (top == kNoVertex || value(top, h) < -margin(top, h)) return;
        seen_.resize(v_.size(), 0);
        out.push_back(top);
        seen_[top] = ++seenStamp_;
        for (size_t q = 0; q < out.size(); ++q)
            forNeighbours(out[q], [&](int w) {
                if (seen_[w] == seenStamp_) return;
                seen_[w] = seenStamp_;
                if (value(w, h) >= -margin(w, h)) out.push_back(w);
            });
    }

  private:
    void makeBox(double b) {
        for (int i = 0; i < 6; ++i) {
            const int p = n_ + i;
            const double sign = i % 2 == 0 ? 1 : -1;
            (i / 2 == 0 ? px_ : i / 2 == 1 ? py_ : pz_)[p] = sign;
            pd_[p] = b;
            pnorm_[p] = 1;
        }
        for (int c = 0; c < 8; ++c) {
            Vertex v;
            v.x = c & 4 ? b : -b, v.y = c & 2 ? b : -b, v.z = c & 1 ? b : -b;
            v_.push_back(v);
        }
        // +x, -x, +y, -y, +z, -z, each counter-clockwise seen from outside.
        const int cycles[6][4] = {{4, 6, 7, 5}, {0, 1, 3, 2}, {2, 3, 7, 6},
                                  {0, 4, 5, 1}, {1, 5, 7, 3}, {0, 2, 6, 4}};
        for (int i = 0; i < 6; ++i) {
            Face face;
            face.plane = n_ + i;
            face.cycle.assign(cycles[i], cycles[i] + 4);
            for (int c : face.cycle) v_[c].faces.push_back(i);
            f_.push_back(face);
        }
        bins_.assign(6 * kBinSide * kBinSide, kNoVertex);
        for (int c = 0; c < 8; ++c) remember(c);
        alive_ = 8;
    }

    // A corner's bin is that of the sum of its faces' unit normals.
    void remember(int v) {
        double x = 0, y = 0, z = 0;
        for (int face : v_[v].faces) {
            const int p = f_[face].plane;
            x += px_[p] / pnorm_[p], y += py_[p] / pnorm_[p], z += pz_[p] / pnorm_[p];
        }
        bins_[directionBin(x, y, z)] = v;
        last_ = v;
    }

    int startFor(int h) const {
        int v = bins_[directionBin(px_[h], py_[h], pz_[h])];
        if (v != kNoVertex && v_[v].alive) return v;
        if (last_ != kNoVertex && v_[last_].alive) return last_;
        for (int w = static_cast<int>(v_.size()) - 1; w >= 0; --w)
            if (v_[w].alive) return w;
        return kNoVertex;
    }

    // Which side of h corner v is on. Within the margin it lies on h, unless h, cut exactly,
    // would cross one of its edges (to a corner clearly on the other side) farther from it than
    // the rounding can move a corner: then h is not through v, only nearly along that edge,
    // and v is on the side its value says.
    Side side(int v, int h) {
        if (sideStamp_[v] == stamp_) return sideOf_[v];
        sideStamp_[v] = stamp_;
        const double s = value(v, h), m = margin(v, h);
        Side result = s > m ? kOut : s >= -m ? kOn : kIn;
        if (result == kOn && std::fabs(s) > kExact / kSideMargin * m) {
            const Vertex& a = v_[v];
            const double reach = kShortEdge * magnitude(v);
            bool along = false;
            forNeighbours(v, [&](int w) {
                const double t = value(w, h);
                if (along || (s > 0 ? t >= -margin(w, h) : t <= margin(w, h))) return;
                const Vertex& b = v_[w];
                const double share = s / (s - t);
                along = share * std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                                          (b.z - a.z) * (b.z - a.z)) >
                        reach;
            });
            if (along) result = s > 0 ? kOut : kIn;
        }
        sideOf_[v] = result;
        sideValue_[v] = s;
        return result;
    }

    void growMarks() {
        const size_t size = v_.size();
        sideStamp_.resize(size, 0), sideOf_.resize(size, kIn), sideValue_.resize(size, 0);
        removed_.resize(size, 0), seen_.resize(size, 0);
    }

    // The corner on edge (u, v), where u is kept and v goes: solved from the edge's two faces
    // and the cutting plane, or, where that is ill-conditioned or lands off the edge, taken
    // along the edge by the sides' ratio. The edge runs u -> v in face when forward is set.
    int crossing(int u, int v, int face, int h, bool forward) {
        const uint64_t key =
            static_cast<uint64_t>(std::min(u, v)) << 32 | static_cast<uint64_t>(std::max(u, v));
        for (const auto& [k, w] : made_)
            if (k == key) return w;
        // The face on the other side runs the edge the other way.
        const int from = forward ? v : u, to = forward ? u : v;
        int other = -1;
        for (int g : v_[u].faces) {
            if (g == face) continue;
            const auto& c = f_[g].cycle;
            const int m = static_cast<int>(c.size());
            for (int i = 0; i < m && other < 0; ++i)
                if (c[i] == from && c[i + 1 == m ? 0 : i + 1] == to) other = g;
            if (other >= 0) break;
        }
        const Vertex& a = v_[u];
        const Vertex& b = v_[v];
        const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        Vertex w;
        bool solved = false;
        if (other >= 0) {
            const int p = f_[face].plane, q = f_[other].plane;
            // Cramer's rule: x = (dp (nq x nh) + dq (nh x np) + dh (np x nq)) / det.
            const double qh[3] = {py_[q] * pz_[h] - pz_[q] * py_[h],
                                  pz_[q] * px_[h] - px_[q] * pz_[h],
                                  px_[q] * py_[h] - py_[q] * px_[h]};
            const double hp[3] = {py_[h] * pz_[p] - pz_[h] * py_[p],
                                  pz_[h] * px_[p] - px_[h] * pz_[p],
                                  px_[h] * py_[p] - py_[h] * px_[p]};
            const double pq[3] = {py_[p] * pz_[q] - pz_[p] * py_[q],
                                  pz_[p] * px_[q] - px_[p] * pz_[q],
                                  px_[p] * py_[q] - py_[p] * px_[q]};
            const double det = px_[p] * qh[0] + py_[p] * qh[1] + pz_[p] * qh[2];
            if (std::fabs(det) > 1e-6 * pnorm_[p] * pnorm_[q] * pnorm_[h]) {
                w.x = (pd_[p] * qh[0] + pd_[q] * hp[0] + pd_[h] * pq[0]) / det;
                w.y = (pd_[p] * qh[1] + pd_[q] * hp[1] + pd_[h] * pq[1]) / det;
                w.z = (pd_[p] * qh[2] + pd_[q] * hp[2] + pd_[h] * pq[2]) / det;
                // On both faces' planes exactly; the ends may stray from them by their margins.
                const double len2 = dx * dx + dy * dy + dz * dz;
                const double t = ((w.x - a.x) * dx + (w.y - a.y) * dy + (w.z - a.z) * dz) / len2;
                solved = t >= 0 && t <= 1;
            }
        }
        if (!solved) {
            // A corner that goes only as the face needs (close to h, maybe just inside) has
            // no crossing beyond it: the new corner takes its place.
            const double su = sideValue_[u], sv = sideValue_[v];
            const double t = su < sv ? std::clamp(su / (su - sv), 0.0, 1.0) : 1.0;
            w.x = a.x + t * dx, w.y = a.y + t * dy, w.z = a.z + t * dz;
        }
        w.faces = {face};
        if (other >= 0) w.faces.push_back(other);
        for (int p : a.touching)
            if (std::find(b.touching.begin(), b.touching.end(), p) != b.touching.end())
                w.touching.push_back(p);
        const int id = static_cast<int>(v_.size());
        v_.push_back(std::move(w));
        growMarks();
        made_.emplace_back(key, id);
        ++alive_;
        return id;
    }

    // Joins plane h to the corners it passes through when it cuts nothing away.
    void touch(int top, int h) {
        std::vector<int> band{top};
        seen_[top] = ++seenStamp_;
        for (size_t q = 0; q < band.size(); ++q)
            forNeighbours(band[q], [&](int w) {
                if (seen_[w] == seenStamp_) return;
                seen_[w] = seenStamp_;
                if (side(w, h) != kIn) band.push_back(w);
            });
        for (int w : band) v_[w].touching.push_back(h);
    }

    Result cut(int h) {
        ++stamp_;
        growMarks();
        const int top = highest(h);
        if (top == kNoVertex) return Result::Empty;
        const Side topSide = side(top, h);
        if (topSide != kOut) {
            if (topSide == kOn) touch(top, h);
            return Result::Done;
        }
        // The corners that go: those beyond h connected to the highest one.
        std::vector<int>& region = region_;
        region.assign(1, top);
        removed_[top] = stamp_;
        for (size_t q = 0; q < region.size(); ++q)
            forNeighbours(region[q], [&](int w) {
                if (side(w, h) == kOut && removed_[w] != stamp_)
                    removed_[w] = stamp_, region.push_back(w);
            });
        auto goes = [&](int w) { return removed_[w] == stamp_; };
        auto remove = [&](int w) {
            if (!goes(w)) removed_[w] = stamp_, region.push_back(w);
        };
        // Where corners lie within a few margins of h, the sides found need not be those of
        // a convex polygon: a face may show two runs beyond h, or a corner may be left alone
        // among corners that go. Such corners, close to h, go too; a corner found beyond h but
        // left (not reached from the others) lies on h. Anything farther off is refused.
        std::vector<int>& affected = affected_;
        affected.clear();
        faceStamp_.resize(f_.size(), 0);
        for (size_t done = 0, changed = 1; changed;) {
            changed = 0;
            for (; done < region.size(); ++done)
                for (int face : v_[region[done]].faces)
                    if (faceStamp_[face] != stamp_)
                        faceStamp_[face] = stamp_, affected.push_back(face);
            for (int face : affected) {
                const std::vector<int>& c = f_[face].cycle;
                const int m = static_cast<int>(c.size());
                int entries = 0;
                for (int i = 0; i < m; ++i)
                    if (!goes(c[i]) && goes(c[i + 1 == m ? 0 : i + 1])) ++entries;
                if (entries <= 1) continue;
                // The runs that stay; all but one must be close to h.
                std::vector<std::pair<int, int>> runs;  // first index, length
                int start = 0;
                while (!goes(c[start])) ++start;  // a run that goes
                for (int k = 0; k < m; ++k) {
                    const int i = (start + k) % m;
                    if (goes(c[i])) continue;
                    if (k > 0 && !goes(c[(i + m - 1) % m]))
                        ++runs.back().second;
                    else
                        runs.push_back({i, 1});
                }
                int deep = -1;
                double deepest = std::numeric_limits<double>::infinity();
                for (size_t r = 0; r < runs.size(); ++r)
                    for (int k = 0; k < runs[r].second; ++k) {
                        const int w = c[(runs[r].first + k) % m];
                        side(w, h);
                        const double depth = sideValue_[w] / (kAmbiguous * margin(w, h));
                        if (depth < deepest) deepest = depth, deep = static_cast<int>(r);
                    }
                for (size_t r = 0; r < runs.size(); ++r) {
                    if (static_cast<int>(r) == deep) continue;
                    for (int k = 0; k < runs[r].second; ++k) {
                        const int w = c[(runs[r].first + k) % m];
                        if (sideValue_[w] < -kAmbiguous * margin(w, h)) return Result::Failed;
                        remove(w);
                    }
                }
                changed = 1;
            }
            // A corner left with every neighbour gone is the lowest of a small solid, or,
            // close to h, a corner the rounding left behind.
            for (int face : affected)
                for (int w : f_[face].cycle) {
                    if (goes(w)) continue;
                    bool keeps = false;
                    forNeighbours(w, [&](int x) { keeps = keeps || !goes(x); });
                    side(w, h);
                    if (keeps || sideValue_[w] < -kAmbiguous * margin(w, h)) continue;
                    remove(w);
                    changed = 1;
                }
        }
        if (static_cast<int>(region.size()) >= alive_) return Result::Empty;
        bool anyIn = false;
        for (int face : affected)
            for (int w : f_[face].cycle) {
                if (goes(w)) continue;
                const Side sd = side(w, h);
                if (sd == kIn) anyIn = true;
                if (sd == kOut) {
                    if (sideValue_[w] > kAmbiguous * margin(w, h)) return Result::Failed;
                    sideOf_[w] = kOn;
                }
            }

        made_.clear();
        const int newFace = static_cast<int>(f_.size());
        std::vector<Cut>& cuts = cuts_;
        std::vector<int>& dying = dying_;
        cuts.clear(), dying.clear();
        // The faces' new cycles, one after the other.
        rebuilt_.clear(), rebuiltStart_.assign(1, 0), rebuiltCorners_.clear();
        for (int face : affected) {
            const std::vector<int>& c = f_[face].cycle;
            const int m = static_cast<int>(c.size());
            int kept = 0, entries = 0, i0 = -1;
            for (int i = 0; i < m; ++i) {
                const int a = c[i], b = c[i + 1 == m ? 0 : i + 1];
                if (!goes(a)) {
                    ++kept;
                    if (goes(b)) ++entries, i0 = i;
                }
            }
            if (kept == 0) {
                dying.push_back(face);
                continue;
            }
            if (entries != 1) return Result::Failed;  // the part beyond h is not one run
            int j = i0 + 1;
            while (goes(c[j % m])) ++j;
            const int a = c[i0], first = c[(i0 + 1) % m], last = c[(j - 1) % m], b = c[j % m];
            const int from = side(a, h) == kOn ? a : crossing(a, first, face, h, true);
            const int to = side(b, h) == kOn ? b : crossing(b, last, face, h, false);
            const size_t start = rebuiltCorners_.size();
            for (int k = 0; k < kept; ++k) rebuiltCorners_.push_back(c[(j + k) % m]);
            if (from != a) rebuiltCorners_.push_back(from);
            if (to != b) rebuiltCorners_.push_back(to);
            if (from != to) cuts.push_back({from, to});
            if (rebuiltCorners_.size() - start < 3) {
                rebuiltCorners_.resize(start);
                dying.push_back(face);
            } else {
                rebuilt_.push_back(face);
                rebuiltStart_.push_back(static_cast<int>(rebuiltCorners_.size()));
            }
        }
        if (cuts.size() < 3) return Result::Failed;
        // The new face: the cuts joined end to start, run backwards.
        std::vector<int>& cycle = newCycle_;
        std::vector<char>& used = used_;
        cycle.clear(), used.assign(cuts.size(), 0);
        int at = 0;
        cycle.push_back(cuts[0].to);
        used[0] = 1;
        for (size_t k = 1; k < cuts.size(); ++k) {
            const int want = cuts[at].from;
            int next = -1;
            for (size_t r = 0; r < cuts.size(); ++r)
                if (!used[r] && cuts[r].to == want) {
                    if (next >= 0) return Result::Failed;
                    next = static_cast<int>(r);
                }
            if (next < 0) return Result::Failed;
            used[next] = 1;
            cycle.push_back(want);
            at = next;
        }
        if (cuts[at].from != cuts[0].to) return Result::Failed;
        ++seenStamp_;
        for (int w : cycle) {
            if (seen_[w] == seenStamp_) return Result::Failed;  // the cut passes a corner twice
            seen_[w] = seenStamp_;
        }
        if (!anyIn) {
            // Every corner left lies on h: nothing of volume remains.
            for (size_t v = 0; v < v_.size() && !anyIn; ++v)
                if (v_[v].alive && !goes(static_cast<int>(v)) &&
                    value(static_cast<int>(v), h) < -margin(static_cast<int>(v), h))
                    anyIn = true;
            if (!anyIn) return Result::Empty;
        }

        // Commit.
        for (int u : region) {
            v_[u].alive = false;
            --alive_;
        }
        for (size_t r = 0; r < rebuilt_.size(); ++r)
            f_[rebuilt_[r]].cycle.assign(rebuiltCorners_.begin() + rebuiltStart_[r],
                                         rebuiltCorners_.begin() + rebuiltStart_[r + 1]);
        for (int face : dying) {
            f_[face].alive = false;
            for (int w : f_[face].cycle) {
                if (goes(w)) continue;
                auto& fs = v_[w].faces;
                fs.erase(std::remove(fs.begin(), fs.end(), face), fs.end());
                v_[w].touching.push_back(f_[face].plane);
            }
        }
        Face created;
        created.plane = h;
        created.cycle = cycle;
        f_.push_back(std::move(created));
        for (int w : cycle) {
            v_[w].faces.push_back(newFace);
            remember(w);
        }
        return Result::Done;
    }

    const int n_;
    const std::vector<char>& use_;
    const std::function<bool()>& stop_;
    std::vector<double> px_, py_, pz_, pd_, pnorm_;
    double farthest_ = 0;
    std::vector<Vertex> v_;
    std::vector<Face> f_;
    int alive_ = 0;
    std::vector<int> bins_;
    int last_ = kNoVertex;
    int stamp_ = 0, seenStamp_ = 0;
    std::vector<int> sideStamp_, removed_, seen_, faceStamp_;
    std::vector<Side> sideOf_;
    std::vector<double> sideValue_;
    std::vector<std::pair<uint64_t, int>> made_;
    // Scratch of a cut, kept between cuts.
    struct Cut {
        int from, to;  // along h on the old face; the new face runs to -> from
    };
    std::vector<int> region_, affected_, dying_, newCycle_, rebuilt_, rebuiltStart_,
        rebuiltCorners_;
    std::vector<Cut> cuts_;
    std::vector<char> used_;
};

class UnionFind {
  public:
    explicit UnionFind(size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
    int find(int a) {
        while (parent_[a] != a) a = parent_[a] = parent_[parent_[a]];
        return a;
    }
    void join(int a, int b) {
        a = find(a), b = find(b);
        if (a != b) parent_[std::max(a, b)] = std::min(a, b);
    }

  private:
    std::vector<int> parent_;
};

bool contains(const std::vector<int>& sorted, int x) {
    return std::binary_search(sorted.begin(), sorted.end(), x);
}

// Reads the finished polytope at the precision of its 32-bit planes. Returns false when a face
// coincides with an earlier plane: its plane goes into dropped and the polytope is best built
// again without it (the shape read is still whole).
class ShapeReader {
  public:
    ShapeReader(Polytope& poly, const std::vector<char>& use)
        : poly_(poly), use_(use), n_(poly.planeCount()), partner_(n_, -1) {}

    // The earlier plane a dropped plane coincides with.
    int partnerOf(int plane) const { return partner_[plane]; }

    bool read(Shape& out, std::vector<int>& dropped) {
        const auto& vs = poly_.vertices();
        const auto& fs = poly_.faces();
        const int count = static_cast<int>(vs.size());
        // The planes at each corner (faces and planes through it); corners on the box stand
        // for directions in which the solid is open.
        planesAt_.assign(count, {});
        std::vector<char> real(count, 0);
        double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        bool any = false;
        for (int v = 0; v < count; ++v) {
            if (!vs[v].alive) continue;
            bool onBox = false;
            auto& p = planesAt_[v];
            for (int face : vs[v].faces) {
                const int plane = fs[face].plane;
                if (poly_.isBox(plane))
                    onBox = true;
                else
                    p.push_back(plane);
            }
            for (int plane : vs[v].touching)
                if (!poly_.isBox(plane)) p.push_back(plane);
            std::sort(p.begin(), p.end());
            p.erase(std::unique(p.begin(), p.end()), p.end());
            if (onBox) {
                out.open = true;
                continue;
            }
            real[v] = 1;
            const double c[3] = {vs[v].x, vs[v].y, vs[v].z};
            for (int a = 0; a < 3; ++a) {
                out.magnitude = std::max(out.magnitude, std::fabs(c[a]));
                lo[a] = any ? std::min(lo[a], c[a]) : c[a];
                hi[a] = any ? std::max(hi[a], c[a]) : c[a];
            }
            any = true;
        }
        for (const auto& face : fs)
            if (face.alive && poly_.isBox(face.plane)) out.open = true;
        if (!any) return true;
        out.size = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                             (hi[2] - lo[2]) * (hi[2] - lo[2])) /
                   2;
        out.merge = 2 * kSideMargin * out.magnitude;

        if (!merge(true, real)) merge(false, real);  // a merge that would pinch a face is left out

        // A face left with fewer than three corners is a sliver of its plane along an edge (a
        // plane that nearly holds the edge) or a corner cut within the rounding: its plane
        // passes through those corners and makes no face. A corner left on fewer than three
        // faces lies on an edge and is no corner.
        std::vector<char> hasFace(n_, 0);
        std::vector<int> facesAt(count, 0);
        for (size_t f = 0; f < fs.size(); ++f) {
            if (!fs[f].alive || ring_[f].size() < 3) continue;
            if (!poly_.isBox(fs[f].plane)) hasFace[fs[f].plane] = 1;
            for (int g : ring_[f]) ++facesAt[g];
        }
        // Planes of no face that pass within the margin of corners go through them.
        std::vector<int> near;
        for (int p = 0; p < n_; ++p) {
            if (!use_[p] || hasFace[p] || poly_.norm(p) == 0) continue;
            poly_.nearCorners(p, near);
            for (int v : near)
                if (!contains(planesAt_[v], p))
                    planesAt_[v].insert(
                        std::upper_bound(planesAt_[v].begin(), planesAt_[v].end(), p), p);
        }
        hasFace_ = std::move(hasFace);

        const bool coincide = coincidentFaces(out.size, real, dropped);

        // One corner per group, with every plane of its members.
        std::vector<int> corner(count, -1);
        for (int v = 0; v < count; ++v) {
            if (!real[v]) continue;
            const int root = groups_->find(v);
            if (facesAt[root] < 3) continue;
            if (corner[root] < 0) {
                corner[root] = static_cast<int>(out.corners.size());
                out.corners.push_back({});
                members_.push_back(0);
            }
            const int c = corner[root];
            ShapeCorner& sc = out.corners[c];
            sc.point[0] += vs[v].x, sc.point[1] += vs[v].y, sc.point[2] += vs[v].z;
            ++members_[c];
            sc.planes.insert(sc.planes.end(), planesAt_[v].begin(), planesAt_[v].end());
        }
        for (size_t c = 0; c < out.corners.size(); ++c) {
            ShapeCorner& sc = out.corners[c];
            for (double& x : sc.point) x /= members_[c];
            std::sort(sc.planes.begin(), sc.planes.end());
            sc.planes.erase(std::unique(sc.planes.begin(), sc.planes.end()), sc.planes.end());
        }
        // Corners of fewer than three planes are left out, and the faces' rings renumbered.
        std::vector<int> renumber(out.corners.size(), -1);
        int kept = 0;
        for (size_t c = 0; c < out.corners.size(); ++c)
            if (out.corners[c].planes.size() >= 3) {
                renumber[c] = kept;
                if (static_cast<int>(c) != kept) out.corners[kept] = std::move(out.corners[c]);
                ++kept;
            }
        out.corners.resize(static_cast<size_t>(kept));
        out.rings.assign(static_cast<size_t>(n_), {});
        for (size_t f = 0; f < fs.size(); ++f) {
            if (!fs[f].alive || poly_.isBox(fs[f].plane) || ring_[f].size() < 3) continue;
            std::vector<int> ring;
            for (int g : ring_[f]) {
                // Groups that are no corners (on an edge, or on the box where the solid is
                // open) are passed over.
                const int c = corner[g] < 0 ? -1 : renumber[corner[g]];
                if (c >= 0) ring.push_back(c);
            }
            if (ring.size() >= 3) out.rings[fs[f].plane] = std::move(ring);
        }
        return !coincide;
    }

  private:
    double distance(int v, int plane) const {
        return std::fabs(poly_.value(v, plane)) / poly_.norm(plane);
    }

    // Joins the two ends of every edge that lie on each other's planes (within the margin),
    // so the planes meet in one corner there. False when a face would then pass through one
    // corner twice.
    bool merge(bool within, const std::vector<char>& real) {
        const auto& fs = poly_.faces();
        groups_.emplace(poly_.vertices().size());
        if (within)
            for (const auto& face : fs) {
                if (!face.alive || poly_.isBox(face.plane)) continue;
                const auto& c = face.cycle;
                for (size_t i = 0; i < c.size(); ++i) {
                    const int u = c[i], v = c[i + 1 == c.size() ? 0 : i + 1];
                    if (u > v || !real[u] || !real[v]) continue;
                    if (short_(u, v) && meetsWithin(u, v) && meetsWithin(v, u)) groups_->join(u, v);
                }
            }
        ring_.assign(fs.size(), {});
        for (size_t f = 0; f < fs.size(); ++f) {
            if (!fs[f].alive) continue;
            std::vector<int>& ring = ring_[f];
            for (int v : fs[f].cycle) {
                const int g = groups_->find(v);
                if (ring.empty() || ring.back() != g) ring.push_back(g);
            }
            while (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
            std::vector<int> sorted = ring;
            std::sort(sorted.begin(), sorted.end());
            if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return false;
        }
        return true;
    }

    // An edge no longer than the rounding can move its ends (as the side test measures).
    bool short_(int u, int v) const {
        const auto& a = poly_.vertices()[u];
        const auto& b = poly_.vertices()[v];
        const double reach = kShortEdge * std::min(poly_.magnitude(u), poly_.magnitude(v));
        return std::hypot(b.x - a.x, b.y - a.y, b.z - a.z) <= reach;
    }

    bool meetsWithin(int u, int v) const {
        for (int p : planesAt_[u])
            if (!contains(planesAt_[v], p) && std::fabs(poly_.value(v, p)) > poly_.margin(v, p))
                return false;
        return true;
    }

    // Two neighbouring faces whose planes lie within kCoincide of the solid's size of each
    // other all over the solid are one face: the later plane is dropped.
    bool coincidentFaces(double size, const std::vector<char>& real, std::vector<int>& dropped) {
        const auto& fs = poly_.faces();
        const int count = static_cast<int>(poly_.vertices().size());
        const double limit = kCoincide * size;
        double reach = 0;  // farthest corner from the crystal's origin
        for (int v = 0; v < count; ++v)
            if (real[v]) {
                const auto& p = poly_.vertices()[v];
                reach = std::max(reach, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
            }
        std::vector<int> faceOf(n_, -1);
        for (size_t f = 0; f < fs.size(); ++f)
            if (fs[f].alive && ring_[f].size() >= 3 && !poly_.isBox(fs[f].plane))
                faceOf[fs[f].plane] = static_cast<int>(f);
        // Plane q (a face) coincides with the earlier plane p: q goes.
        auto coincide = [&](int p, int q) {
            const double np = poly_.norm(p), nq = poly_.norm(q);
            // The normals differ by at most limit / reach.
            const double dx = poly_.normalX(p) / np - poly_.normalX(q) / nq,
                         dy = poly_.normalY(p) / np - poly_.normalY(q) / nq,
                         dz = poly_.normalZ(p) / np - poly_.normalZ(q) / nq;
            if (std::sqrt(dx * dx + dy * dy + dz * dz) * reach > 2 * limit) return;
            for (int w = 0; w < count; ++w)
                if (real[w] && std::fabs(poly_.value(w, p) / np - poly_.value(w, q) / nq) > limit)
                    return;
            dropped.push_back(q);
            if (partner_[q] < 0 || p < partner_[q]) partner_[q] = p;
        };
        // Faces that meet at an edge.
        for (size_t f = 0; f < fs.size(); ++f) {
            if (!fs[f].alive || ring_[f].size() < 3 || poly_.isBox(fs[f].plane)) continue;
            const int p = fs[f].plane;
            const auto& c = fs[f].cycle;
            for (size_t i = 0; i < c.size(); ++i) {
                const int u = c[i], v = c[i + 1 == c.size() ? 0 : i + 1];
                for (int q : planesAt_[u])
                    if (q > p && faceOf[q] >= 0 && contains(planesAt_[v], q)) coincide(p, q);
            }
        }
        // A plane with no face of its own, left just inside a later plane's face: the later
        // plane has its highest corner.
        for (int p = 0; p < n_; ++p) {
            if (!use_[p] || faceOf[p] >= 0 || poly_.norm(p) == 0) continue;
            const int top = poly_.highest(p);
            if (top < 0) continue;
            for (int face : poly_.vertices()[top].faces)
                if (!poly_.isBox(fs[face].plane) && fs[face].plane > p) coincide(p, fs[face].plane);
        }
        std::sort(dropped.begin(), dropped.end());
        dropped.erase(std::unique(dropped.begin(), dropped.end()), dropped.end());
        return !dropped.empty();
    }

    Polytope& poly_;
    const std::vector<char>& use_;
    const int n_;
    std::vector<int> partner_;
    std::vector<std::vector<int>> planesAt_;
    std::optional<UnionFind> groups_;
    std::vector<std::vector<int>> ring_;  // per face: its corners' groups in order
    std::vector<char> hasFace_;           // per plane: a face of three corners or more
    std::vector<int> members_;
};

}  // namespace

ShapeResult buildShape(const std::vector<ShapePlane>& planes, Shape& out,
                       const std::function<bool()>& stop) {
    out = Shape{};
    const int n = static_cast<int>(planes.size());
    out.duplicateOf.assign(n, -1);
    constexpr double kLargest = 1e18;
    for (const ShapePlane& p : planes)
        for (double x : {p.x, p.y, p.z, p.d})
            if (!(std::fabs(x) <= kLargest)) return ShapeResult::Unsupported;
    std::vector<char> use(n, 1);
    // Each build drops every face that coincides with an earlier plane; a chain of planes each
    // within tolerance of the next may need a few.
    constexpr int kRebuilds = 8;
    for (int round = 0;; ++round) {
        Polytope poly(planes, use, stop);
        switch (poly.build()) {
            case Polytope::Result::Stopped:
                return ShapeResult::Stopped;
            case Polytope::Result::Failed:
                return ShapeResult::Unsupported;
            case Polytope::Result::Empty: {
                const std::vector<int> kept = std::move(out.duplicateOf);
                out = Shape{};
                out.duplicateOf = kept;
                return ShapeResult::Done;
            }
            case Polytope::Result::Done:
                break;
        }
        Shape shape;
        shape.duplicateOf = out.duplicateOf;
        std::vector<int> dropped;
        ShapeReader reader(poly, use);
        if (!reader.read(shape, dropped) && round < kRebuilds) {
            // The later of two coinciding planes makes no face: build again without it and
            // let it pass through the earlier plane's corners.
            for (int q : dropped) {
                use[q] = 0;
                out.duplicateOf[q] = reader.partnerOf(q);
            }
            continue;
        }
        out = std::move(shape);
        break;
    }
    // A plane with no normal holds every point or none.
    for (const ShapePlane& p : planes)
        if (p.x == 0 && p.y == 0 && p.z == 0 && p.d < -out.merge) {
            const std::vector<int> kept = std::move(out.duplicateOf);
            out = Shape{};
            out.duplicateOf = kept;
            return ShapeResult::Done;
        }
    // A dropped plane passes through every corner of the plane it coincides with.
    for (int q = 0; q < n; ++q) {
        int root = out.duplicateOf[q];
        if (root < 0) continue;
        while (out.duplicateOf[root] >= 0) root = out.duplicateOf[root];
        for (ShapeCorner& c : out.corners)
            if (contains(c.planes, root) && !contains(c.planes, q))
                c.planes.insert(std::upper_bound(c.planes.begin(), c.planes.end(), q), q);
    }
    return ShapeResult::Done;
}

}  // namespace mBFDHQV4::detail
