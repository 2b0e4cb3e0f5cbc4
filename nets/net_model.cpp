// Unfolding the solid: each present face is flattened on its own, then the faces are turned
// and moved one by one onto a shared edge of a face already placed, from the starting face
// outwards, until every face has its place.
#include "nets/net_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "platform/conv.h"
#include "platform/errors.h"

namespace nets {

namespace {

template <class V>
auto& at(V& v, long i) {
    if (i < 0 || i >= static_cast<long>(v.size())) err::raise(err::Subscript);
    return v[static_cast<size_t>(i)];
}

void rotateFace(NetFace& f, float a) {
    const float c = static_cast<float>(std::cos(a));
    const float s = static_cast<float>(std::sin(a));
    for (auto& p : f.points) {
        const float x = p[0], y = p[1];
        p[0] = c * x - s * y;
        p[1] = s * x + c * y;
    }
}

// A box starts empty: a start at any finite bound would stretch the box of points that all
// lie beyond it back to that bound, and faces of a net reaching that far would be too big for
// the overlap test's grid.
struct Box {
    static constexpr float kNone = std::numeric_limits<float>::infinity();
    float minX = kNone, minY = kNone, maxX = -kNone, maxY = -kNone;
    void add(float x, float y) {
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
    }
    bool empty() const { return !(minX <= maxX && minY <= maxY); }
    float width() const { return empty() ? 0 : maxX - minX; }
    float height() const { return empty() ? 0 : maxY - minY; }
};

// Face j turned and moved so that its copy of the edge that ends at row m of face i lies on
// face i's copy.
void attachFace(NetState& net, int i, int m, int j) {
    NetFace& fi = at(net.netFaces, i);
    NetFace& fj = at(net.netFaces, j);
    const auto& pm1 = at(fi.points, m - 1);
    const auto& pm = at(fi.points, m);
    int qa = 0, qb = 0;
    for (int q = 0; q < fj.vertexCount; ++q) {
        const float id = at(fj.points, q)[2];
        if (id == pm1[2]) qa = q;
        if (id == pm[2]) qb = q;
    }
    float a[2] = {pm[0] - pm1[0], pm[1] - pm1[1]};
    float b[2] = {at(fj.points, qb)[0] - at(fj.points, qa)[0], fj.points[qb][1] - fj.points[qa][1]};
    const float theta = edgeAngle(a, b);
    rotateFace(fj, theta);
    float a2[2] = {pm[0] - pm1[0], pm[1] - pm1[1]};
    float b2[2] = {fj.points[qb][0] - fj.points[qa][0], fj.points[qb][1] - fj.points[qa][1]};
    const float theta2 = edgeAngle(a2, b2);
    if (std::fabs(theta2 / 0.0174532925f) > 0.1f) rotateFace(fj, -2 * theta);
    const float tx = pm[0] - fj.points[qb][0];
    const float ty = pm[1] - fj.points[qb][1];
    for (auto& p : fj.points) {
        p[0] += tx;
        p[1] += ty;
    }
    at(net.placedFlags, j) = 1;
}

// Whether two convex faces of the net cover a common area deeper than tol: no edge of either
// has the other wholly on its outer side. Faces that only touch along an edge or at a corner
// do not overlap.
bool facesOverlap(const NetFace& a, const NetFace& b, float tol) {
    auto area2 = [](const NetFace& f) {
        double s = 0;
        for (int k = 0; k < f.vertexCount; ++k)
            s += double(f.points[k][0]) * f.points[k + 1][1] -
                 double(f.points[k + 1][0]) * f.points[k][1];
        return s;
    };
    for (const NetFace* p : {&a, &b}) {
        const NetFace* q = p == &a ? &b : &a;
        const double sign = area2(*p) > 0 ? 1 : -1;
        for (int k = 0; k < p->vertexCount; ++k) {
            const auto& s = p->points[k];
            const auto& e = p->points[k + 1];
            const double nx = (double(e[1]) - s[1]) * sign, ny = -(double(e[0]) - s[0]) * sign;
            const double len = std::hypot(nx, ny);
            if (len == 0) continue;
            bool outside = true;
            for (int m = 0; m < q->vertexCount && outside; ++m)
                outside =
                    (nx * (q->points[m][0] - s[0]) + ny * (q->points[m][1] - s[1])) / len >= -tol;
            if (outside) return false;
        }
    }
    return a.vertexCount > 0 && b.vertexCount > 0;
}

// A thousandth of the mean edge of the net: what rounding may leave between two faces that
// only touch.
float overlapTolerance(const NetState& net) {
    double total = 0;
    int edges = 0;
    for (int i = 0; i < net.unfoldedCount; ++i) {
        const NetFace& f = net.netFaces[i];
        for (int k = 1; k <= f.vertexCount; ++k, ++edges)
            total += std::hypot(double(f.points[k][0]) - f.points[k - 1][0],
                                double(f.points[k][1]) - f.points[k - 1][1]);
    }
    return edges > 0 ? static_cast<float>(1e-3 * total / edges) : 0.0f;
}

// The box of a face over all its rows, closing row included; a box of no numbers when a
// point is not a finite number, which no test below takes for apart from anything.
Box boxOf(const NetFace& f) {
    Box b;
    for (const auto& p : f.points) {
        if (!std::isfinite(p[0]) || !std::isfinite(p[1])) {
            const float nan = std::numeric_limits<float>::quiet_NaN();
            return {nan, nan, nan, nan};
        }
        b.add(p[0], p[1]);
    }
    return b;
}

bool finite(const Box& b) {
    return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) &&
           std::isfinite(b.maxY);
}

// Faces whose boxes lie further apart than the tolerance do not overlap: of two convex
// polygons that do not meet, one has an edge with the other wholly on its outer side.
bool boxesApart(const Box& a, const Box& b, float tol) {
    return a.maxX + tol < b.minX || b.maxX + tol < a.minX || a.maxY + tol < b.minY ||
           b.maxY + tol < a.minY;
}

// The faces placed so far, filed by the squares of a grid their boxes cover, so that a face
// just attached is tested against its neighbourhood and not against the whole net. A face
// too big for a handful of squares, or with a point that is not a number, is tested always.
class PlacedFaces {
  public:
    PlacedFaces(const NetState& net, float tol)
        : net_(net), tol_(tol), boxes_(net.netFaces.size()), seen_(net.netFaces.size(), 0) {
        double extent = 0;
        int counted = 0;
        for (int i = 0; i < net.unfoldedCount; ++i) {
            const Box b = boxOf(net.netFaces[i]);
            if (!finite(b)) continue;
            extent += std::max(b.maxX - b.minX, b.maxY - b.minY);
            ++counted;
        }
        cell_ = counted > 0 && extent > 0 ? extent / counted : 1;
    }

    void add(int k) {
        const Box b = boxOf(net_.netFaces[k]);
        boxes_[k] = b;
        long x0, y0, x1, y1;
        if (!squares(b, x0, y0, x1, y1) || (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxSquares) {
            always_.push_back(k);
            return;
        }
        for (long x = x0; x <= x1; ++x)
            for (long y = y0; y <= y1; ++y) grid_[key(x, y)].push_back(k);
    }

    long long looked() const { return looked_; }

    // Whether face j, where it lies now, overlaps a face placed in piece p.
    bool overlaps(int j, const std::vector<int>& piece, int p) {
        const NetFace& fj = net_.netFaces[j];
        const Box b = boxOf(fj);
        ++stamp_;
        auto hit = [&](int k) {
            if (k == j || seen_[k] == stamp_) return false;
            seen_[k] = stamp_;
            ++looked_;
            return piece[k] == p && !boxesApart(b, boxes_[k], tol_) &&
                   facesOverlap(fj, net_.netFaces[k], tol_);
        };
        for (int k : always_)
            if (hit(k)) return true;
        long x0, y0, x1, y1;
        if (!squares(b, x0, y0, x1, y1) || (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxSquares) {
            for (const auto& [square, faces] : grid_)
                for (int k : faces)
                    if (hit(k)) return true;
            return false;
        }
        for (long x = x0; x <= x1; ++x)
            for (long y = y0; y <= y1; ++y) {
                const auto it = grid_.find(key(x, y));
                if (it == grid_.end()) continue;
                for (int k : it->second)
                    if (hit(k)) return true;
            }
        return false;
    }

  private:
    static constexpr long kMaxSquares = 64;
    static constexpr double kFarthest = 1e9;  // squares from the origin a grid index may count

    // The squares the box covers, widened by the tolerance; false when they cannot be counted.
    bool squares(const Box& b, long& x0, long& y0, long& x1, long& y1) const {
        const double lo[2] = {(double(b.minX) - tol_) / cell_, (double(b.minY) - tol_) / cell_};
        const double hi[2] = {(double(b.maxX) + tol_) / cell_, (double(b.maxY) + tol_) / cell_};
        for (int a = 0; a < 2; ++a)
            if (!(std::fabs(lo[a]) < kFarthest && std::fabs(hi[a]) < kFarthest && lo[a] <= hi[a]))
                return false;
        x0 = static_cast<long>(std::floor(lo[0]));
        y0 = static_cast<long>(std::floor(lo[1]));
        x1 = static_cast<long>(std::floor(hi[0]));
        y1 = static_cast<long>(std::floor(hi[1]));
        return true;
    }
    static uint64_t key(long x, long y) {
        return static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(y);
    }

    const NetState& net_;
    float tol_;
    double cell_ = 1;
    std::vector<Box> boxes_;
    std::vector<int> always_;
    std::unordered_map<uint64_t, std::vector<int>> grid_;
    std::vector<unsigned> seen_;
    unsigned stamp_ = 0;
    long long looked_ = 0;
};

// Every edge of every face of the net under the key of its two corner ids, sorted once: the
// faces across an edge are looked up, not searched for among all the others.
class EdgeFaces {
  public:
    explicit EdgeFaces(const NetState& net)
        : firstEdge_(static_cast<size_t>(std::max<int>(net.netFaceCount, 0)) + 1, 0) {
        struct Entry {
            uint32_t key;
            int16_t face;
            uint32_t edge;  // the face's edge, counted over all faces
        };
        std::vector<Entry> entries;
        for (int j = 0; j < net.netFaceCount; ++j) {
            const NetFace& fj = at(net.netFaces, j);
            for (int m = 1; m <= fj.vertexCount; ++m)
                entries.push_back({key(at(fj.points, m - 1)[2], at(fj.points, m)[2]),
                                   static_cast<int16_t>(j), static_cast<uint32_t>(entries.size())});
            firstEdge_[j + 1] = entries.size();
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.key < b.key || (a.key == b.key && a.face < b.face);
        });
        // The faces along each edge in index order, each once however often its polygon runs
        // along the edge; every edge of every face points at the faces along it.
        run_.resize(entries.size());
        for (size_t e = 0; e < entries.size();) {
            const auto start = static_cast<uint32_t>(faces_.size());
            size_t end = e;
            for (; end < entries.size() && entries[end].key == entries[e].key; ++end)
                if (end == e || entries[end].face != entries[end - 1].face)
                    faces_.push_back(entries[end].face);
            for (size_t r = e; r < end; ++r)
                run_[entries[r].edge] = {start, static_cast<uint32_t>(faces_.size())};
            e = end;
        }
    }

    // The faces other than i that share an edge with face i: edge by edge, and within an
    // edge in index order.
    std::vector<int16_t> neighbours(int16_t i) const {
        std::vector<int16_t> list;
        if (i < 0 || static_cast<size_t>(i) + 1 >= firstEdge_.size()) err::raise(err::Subscript);
        for (size_t e = firstEdge_[i]; e < firstEdge_[i + 1]; ++e)
            for (uint32_t f = run_[e].first; f < run_[e].second; ++f)
                if (faces_[f] != i) list.push_back(faces_[f]);
        return list;
    }

  private:
    static uint32_t key(float idA, float idB) {
        const int a = conv::cint(idA), b = conv::cint(idB);
        return static_cast<uint32_t>(static_cast<uint16_t>(std::min(a, b))) << 16 |
               static_cast<uint16_t>(std::max(a, b));
    }
    std::vector<size_t> firstEdge_;  // face j's edges: firstEdge_[j] .. firstEdge_[j+1]-1
    std::vector<std::pair<uint32_t, uint32_t>> run_;  // per edge: the faces along it in faces_
    std::vector<int16_t> faces_;
};

// The normals of the faces kept so far, filed by direction. Two normals of about unit length
// whose dot product exceeds 0.999 lie less than 0.064 apart, so a face need only be compared
// with the normals in its own square of a 0.07 grid over x and y and the squares around it;
// a normal of another length is compared with every other.
class KeptNormals {
  public:
    KeptNormals() : squares_(kSide * kSide) {}

    void add(int j, const std::array<float, 3>& n) {
        normals_.push_back(n);
        const int sq = square(n);
        (sq < 0 ? odd_ : squares_[sq]).push_back(j);
    }

    // Calls test(j) for every kept face j whose normal may make a dot product above 0.999
    // with n, until test returns true; true when it did.
    template <class Test>
    bool any(const std::array<float, 3>& n, Test test) const {
        for (int j : odd_)
            if (test(j, normals_[j])) return true;
        const int sq = square(n);
        if (sq < 0) {
            for (int j = 0; j < static_cast<int>(normals_.size()); ++j)
                if (test(j, normals_[j])) return true;
            return false;
        }
        const int x = sq / kSide, y = sq % kSide;
        for (int a = std::max(x - 1, 0); a <= std::min(x + 1, kSide - 1); ++a)
            for (int b = std::max(y - 1, 0); b <= std::min(y + 1, kSide - 1); ++b)
                for (int j : squares_[a * kSide + b])
                    if (test(j, normals_[j])) return true;
        return false;
    }

  private:
    static constexpr double kCell = 0.07;
    static constexpr int kSide = 29;  // squares over -1.001 .. 1.001

    // The square of a normal of about unit length, -1 for any other.
    static int square(const std::array<float, 3>& n) {
        const double len2 = double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2];
        if (!(len2 >= 0.999 && len2 <= 1.001)) return -1;
        const int x = static_cast<int>((n[0] + 1.001) / kCell),
                  y = static_cast<int>((n[1] + 1.001) / kCell);
        return std::clamp(x, 0, kSide - 1) * kSide + std::clamp(y, 0, kSide - 1);
    }

    std::vector<std::array<float, 3>> normals_;
    std::vector<std::vector<int>> squares_;
    std::vector<int> odd_;
};

// The neighbour list of face i as the unfolding uses it: a face with no neighbour at all
// cannot be joined to the net.
std::vector<int16_t> neighbourList(int16_t i, const EdgeFaces& edges) {
    std::vector<int16_t> list = edges.neighbours(i);
    if (list.empty())
        err::raise(err::Subscript,
                   "Face " + conv::str(int(i)) + " shares no edge with another face");
    return list;
}

// One line of the log for every visit of a face, while the log is shown.
void logNeighbours(NetState& net, int16_t i, const std::vector<int16_t>& list) {
    if (!net.logShown) return;
    auto label = [&](int n) {
        return n < static_cast<int>(net.netWorkFaces.size()) ? net.netWorkFaces[n].label
                                                             : std::string();
    };
    net.log += conv::str(int(i)) + " (" + label(i) +
               ") Neighbors = " + conv::str(int(list.size())) + net.logTab;
    for (int16_t n : list) net.log += conv::str(int(n)) + " (" + label(n) + ")" + net.logTab;
    net.log += "\r\n";
}

// How far the turning construction may stray from the projection, as a share of the face's
// size, before the projection stands instead: a ten-thousandth, far below anything a printed
// net shows. Within it a face keeps the construction's points, so nets come out as they
// always have, to the bit.
constexpr double kStray = 1e-4;

// The face laid flat by projection onto its own plane: corner 0 at the origin, corner 1 on
// the +x axis and the face above it, as the turning construction lays it. The plane is the
// one the corners span (Newell's normal), so the corners come out counter-clockwise whichever
// way the polygon runs round. False when the corners span no plane.
bool projectFace(const std::vector<mBFDHQV4::PolygonVertex>& c, int n,
                 std::vector<std::array<double, 2>>& flat) {
    if (n < 3 || static_cast<int>(c.size()) < n) return false;
    double nx = 0, ny = 0, nz = 0;
    for (int k = 0; k < n; ++k) {
        const auto& p = c[k];
        const auto& q = c[(k + 1) % n];
        nx += (p.y - q.y) * (p.z + q.z);
        ny += (p.z - q.z) * (p.x + q.x);
        nz += (p.x - q.x) * (p.y + q.y);
    }
    const double nn = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(nn > 0)) return false;
    nx /= nn, ny /= nn, nz /= nn;
    // The first edge, as the face's plane holds it: a short edge between two corners a
    // rounding off that plane may point out of it, and a frame tilted with it would shorten
    // every other edge of the face.
    const double e[3] = {c[1].x - c[0].x, c[1].y - c[0].y, c[1].z - c[0].z};
    const double en = e[0] * nx + e[1] * ny + e[2] * nz;
    double ux = e[0] - en * nx, uy = e[1] - en * ny, uz = e[2] - en * nz;
    const double un = std::sqrt(ux * ux + uy * uy + uz * uz);
    if (!(un > 0)) return false;
    ux /= un, uy /= un, uz /= un;
    const double vx = ny * uz - nz * uy, vy = nz * ux - nx * uz, vz = nx * uy - ny * ux;
    flat.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double d[3] = {c[k].x - c[0].x, c[k].y - c[0].y, c[k].z - c[0].z};
        flat[k] = {d[0] * ux + d[1] * uy + d[2] * uz, d[0] * vx + d[1] * vy + d[2] * vz};
    }
    return true;
}

// The turning construction takes each turn from the corners on both sides of it, narrowed to
// 32 bits, and always turns left. Next to an edge a few millionths of the face long those
// corners give the edge's direction only roughly, so the turns on both sides of it are off;
// a corner the solid's rounding left turning the other way is turned left all the same. The
// corners after it then land away from their places: on crystals of thousands of faces one
// edge came out at half its length. Where the construction strays from the face laid flat by
// projection, the projection stands instead. flat is room for the projection, kept from face
// to face.
void keepCongruent(NetFace& nf, const mBFDHQV4::FaceRecord& rec,
                   std::vector<std::array<double, 2>>& flat) {
    const int U = nf.vertexCount;
    if (!projectFace(rec.polygon, U, flat)) return;
    double size = 0, stray = 0;
    for (int k = 1; k <= U; ++k) {
        const auto& p = flat[k % U];
        size = std::max(size, std::hypot(p[0], p[1]));
        // A point that is no number strays without limit.
        const double d = std::hypot(nf.points[k][0] - p[0], nf.points[k][1] - p[1]);
        if (!(d <= stray)) stray = d;
    }
    if (stray <= kStray * size) return;
    for (int k = 1; k <= U; ++k)
        nf.points[k] = {static_cast<float>(flat[k % U][0]), static_cast<float>(flat[k % U][1]),
                        nf.points[k][2]};
}

// Pieces after the first are set side by side to the right of everything placed before them.
void setPiecesApart(NetState& net, const std::vector<int>& piece, int pieces) {
    const int F = net.unfoldedCount;
    Box done;
    for (int p = 0; p < pieces; ++p) {
        Box mine;
        for (int i = 0; i < F; ++i)
            if (piece[i] == p)
                for (auto& q : net.netFaces[i].points) mine.add(q[0], q[1]);
        // A piece with no point that is a number has no place of its own to take or give.
        if (mine.empty()) continue;
        if (p > 0 && !done.empty()) {
            const float gap = 0.1f * std::max(done.width(), mine.width());
            const float dx = done.maxX + gap - mine.minX;
            const float dy = done.minY - mine.minY;
            for (int i = 0; i < F; ++i)
                if (piece[i] == p)
                    for (auto& q : net.netFaces[i].points) {
                        q[0] += dx;
                        q[1] += dy;
                    }
            mine.minX += dx;
            mine.maxX += dx;
            mine.minY += dy;
            mine.maxY += dy;
        }
        done.add(mine.minX, mine.minY);
        done.add(mine.maxX, mine.maxY);
    }
}

}  // namespace

double netArcCos(double x) {
    if (x >= 1) return 0;
    if (x <= -1) return kNetPi;
    return std::atan(-x / std::sqrt(1 - x * x)) + 2 * std::atan(1.0);
}

float length2D(const float* v) {
    return static_cast<float>(std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1]));
}

float length3D(const float* v) {
    return static_cast<float>(
        std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]));
}

void normalize2D(float* v) {
    const float len = length2D(v);
    if (len != 0) {
        v[0] = v[0] / len;
        v[1] = v[1] / len;
    }
}

float netAngle2(const float* u, const float* v) {
    const float p = length3D(u) * length3D(v);
    if (p == 0) return 0;
    const double dot = double(u[0]) * v[0] + double(u[1]) * v[1] + double(u[2]) * v[2];
    return static_cast<float>(netArcCos(dot / p));
}

float edgeAngle(float* u, float* v) {
    normalize2D(u);
    normalize2D(v);
    return static_cast<float>(netArcCos(double(u[0]) * v[0] + double(u[1]) * v[1]));
}

float vertexDistance(const NetState& net, int16_t f, int16_t a, int16_t b) {
    const auto& face = at(net.netWorkFaces, f);
    const NetVertex& p = at(face.vertices, a);
    const NetVertex& q = at(face.vertices, b);
    const double dx = double(p.x) - q.x, dy = double(p.y) - q.y, dz = double(p.z) - q.z;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

std::vector<int16_t> getNeighbors(NetState& net, int16_t i) {
    std::vector<int16_t> list = neighbourList(i, EdgeFaces(net));
    logNeighbours(net, i, list);
    return list;
}

int countOverlaps(const NetState& net) {
    const int n = std::min<int>(net.unfoldedCount, static_cast<int>(net.netFaces.size()));
    const float tol = overlapTolerance(net);
    std::vector<Box> boxes;
    for (int i = 0; i < n; ++i) boxes.push_back(boxOf(net.netFaces[i]));
    // Faces in order of their left sides: each is tested only against those that begin
    // before its right side ends. A face with a point that is not a number, or every face
    // when the tolerance is none, is tested against every other.
    auto swept = [&](int i) { return finite(boxes[i]) && !std::isnan(tol); };
    std::vector<int> order, odd;
    for (int i = 0; i < n; ++i) (swept(i) ? order : odd).push_back(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return boxes[a].minX < boxes[b].minX || (boxes[a].minX == boxes[b].minX && a < b);
    });
    int pairs = 0;
    for (size_t u = 0; u < order.size(); ++u) {
        const Box& a = boxes[order[u]];
        for (size_t v = u + 1; v < order.size() && boxes[order[v]].minX <= a.maxX + tol; ++v) {
            const int i = order[u], j = order[v];
            if (!boxesApart(a, boxes[j], tol))
                pairs += facesOverlap(net.netFaces[i], net.netFaces[j], tol) ? 1 : 0;
        }
    }
    for (int i : odd)
        for (int j = 0; j < n; ++j)
            if (j != i && (swept(j) || j > i))
                pairs += facesOverlap(net.netFaces[i], net.netFaces[j], tol) ? 1 : 0;
    return pairs;
}

void rotateNet(NetState& net, float angle) {
    const int n = std::min<int>(net.netFaceCount, static_cast<int>(net.netFaces.size()));
    for (int i = 0; i < n; ++i) rotateFace(net.netFaces[i], angle);
}

std::string detailsText(int faces, int edges, int largestId) {
    const int vertices = faces > 0 ? largestId + 1 : 0;
    return conv::str(faces) + " Faces, " + conv::str(edges) + " Edges, " + conv::str(vertices) +
           " Vertices";
}

void PolyNet(NetState& net, const std::vector<mBFDHQV4::FaceRecord>& faceList, int16_t faceCount,
             float previewWidth, float previewHeight, NetTexts& texts) {
    net.log = "P O L Y N E T\r\n";
    try {
        const float cx = previewWidth / 2, cy = previewHeight / 2;
        net.unfoldedCount = 0;
        net.overlapLooks = 0;
        texts.titlePanel = std::string();
        float s = 0;

        if (faceCount > 0 && faceList.empty()) err::raise(err::Subscript);
        const int last = std::min<int>(faceCount, static_cast<int>(faceList.size()) - 1);
        int P = 0;
        for (int i = 0; i <= last; ++i)
            if (faceList[i].present != 0) ++P;
        net.netWorkFaces.assign(P + 1, NetWorkFace{});
        net.placedFlags.assign(P + 1, 0);
        net.netFaces.assign(P + 1, NetFace{});

        // The edge total outgrows 16 bits long before the face table's limit on faces does.
        long long E = 0;
        int maxId = 0;
        std::vector<const mBFDHQV4::FaceRecord*> source(static_cast<size_t>(P));
        KeptNormals keptNormals;
        for (int i = 0; i <= last; ++i) {
            const auto& rec = faceList[i];
            if (rec.present == 0) continue;
            const int F = net.unfoldedCount;
            NetWorkFace& w = net.netWorkFaces[F];
            w.color = rec.colour;
            w.vertexCount = rec.cornerCount;
            w.normal = rec.normal;
            w.label = conv::trim(rec.label);
            // A duplicate lies in the plane of an earlier face and covers the same corners. Faces
            // of two individuals of a twin may be parallel, or meet along an edge in one plane
            // (the halves of a contact twin), and are faces of their own.
            auto sharesArea = [&rec](const NetWorkFace& earlier) {
                int common = 0;
                for (int k = 0; k < earlier.vertexCount; ++k)
                    for (int q = 0; q < rec.cornerCount && q < static_cast<int>(rec.polygon.size());
                         ++q)
                        if (rec.polygon[q].vertex == earlier.vertices[k].id) {
                            ++common;
                            break;
                        }
                return common >= 3;
            };
            const bool duplicate =
                keptNormals.any(w.normal, [&](int j, const std::array<float, 3>& n) {
                    const double dot = double(n[0]) * w.normal[0] + double(n[1]) * w.normal[1] +
                                       double(n[2]) * w.normal[2];
                    // Normals more than 2.5 degrees apart are no duplicates; only nearly parallel
                    // ones are worth the arc cosine.
                    if (!(dot > 0.999)) return false;
                    const float angle = static_cast<float>(std::fabs(netArcCos(dot)));
                    return angle < 0.001f && sharesArea(net.netWorkFaces[j]);
                });
            if (duplicate) texts.titlePanel = "Duplicate faces found! (" + w.label + ")";
            if (duplicate) continue;
            if (w.vertexCount < 0) err::raise(err::Subscript);
            w.vertices.assign(static_cast<size_t>(w.vertexCount) + 1, NetVertex{});
            for (int k = 0; k < w.vertexCount; ++k) {
                const auto& pv = at(rec.polygon, k);
                w.vertices[k] = {static_cast<float>(pv.x), static_cast<float>(pv.y),
                                 static_cast<float>(pv.z), pv.vertex};
                if (pv.vertex > maxId) maxId = pv.vertex;
            }
            w.vertices[w.vertexCount] = w.vertices[0];
            source[F] = &rec;
            keptNormals.add(F, w.normal);
            net.placedFlags[F] = 0;
            NetFace& nf = net.netFaces[F];
            nf.points.assign(static_cast<size_t>(w.vertexCount) + 1, {0, 0, 0});
            nf.color = w.color;
            nf.vertexCount = w.vertexCount;
            nf.label = w.label;
            net.unfoldedCount = conv::toInt16(F + 1);
            E += w.vertexCount;
        }
        const int F = net.unfoldedCount;
        net.netFaceCount = net.unfoldedCount;
        texts.details = detailsText(F, conv::clng(static_cast<double>(E)), maxId);

        std::vector<std::array<double, 2>> flat;
        for (int i = 0; i < F; ++i) {
            const NetWorkFace& w = net.netWorkFaces[i];
            NetFace& nf = net.netFaces[i];
            const int U = w.vertexCount;
            Box box;
            at(nf.points, 0) = {0, 0, float(at(w.vertices, 0).id)};
            at(nf.points, 1) = {vertexDistance(net, i, 1, 0), 0, float(at(w.vertices, 1).id)};
            for (int k = 2; k <= U; ++k) {
                const NetVertex &w2 = w.vertices[k - 2], &w1 = w.vertices[k - 1],
                                &w0 = w.vertices[k];
                const float a[3] = {w1.x - w2.x, w1.y - w2.y, w1.z - w2.z};
                const float b[3] = {w0.x - w1.x, w0.y - w1.y, w0.z - w1.z};
                const float theta = netAngle2(a, b);
                const float L = length3D(b);
                float c[2] = {nf.points[k - 1][0] - nf.points[k - 2][0],
                              nf.points[k - 1][1] - nf.points[k - 2][1]};
                normalize2D(c);
                const float ct = static_cast<float>(std::cos(theta)),
                            st = static_cast<float>(std::sin(theta));
                const float d[2] = {ct * c[0] - st * c[1], st * c[0] + ct * c[1]};
                nf.points[k] = {nf.points[k - 1][0] + L * d[0], nf.points[k - 1][1] + L * d[1],
                                float(w0.id)};
            }
            keepCongruent(nf, *source[i], flat);
            for (int k = 2; k <= U; ++k) box.add(nf.points[k][0], nf.points[k][1]);
            if (s == 0) {
                if (box.width() != 0) s = cx / box.width();
                if (box.height() != 0) s = static_cast<float>(netMin(s, cy / box.height()));
                s = s / 2;
            }
            const float ox = -box.width() / 2 * s;
            const float oy = box.height() / 2 * s;
            for (auto& p : nf.points) {
                p[0] = s * p[0] + (cx + ox);
                p[1] = (cy + oy) - s * p[1];
            }
        }
        net.log += "\r\nScalefactor = " + conv::str(s) + "\r\n\r\n";

        // A starting face the new net does not have (the crystal changed since it was chosen)
        // starts the unfolding from the first face.
        int S = net.startFace;
        if (S < 0 || S >= F) S = 0;
        net.startFace = static_cast<int16_t>(S);
        texts.caption = "Starting Face #" + conv::str(S) + "   (" + at(net.netFaces, S).label + ")";

        // A face is attached along the first shared edge where it lies clear of the faces of
        // its piece. When every face still to place would overlap there, the first one that
        // can be reached is attached all the same, and the search goes on from the net so
        // grown.
        const float tol = overlapTolerance(net);
        const EdgeFaces edges(net);
        std::vector<std::vector<int16_t>> neighbours(static_cast<size_t>(F));
        // An edge along which a face was refused because it overlapped stays refused: the
        // faces it overlapped keep their places, and the face would come to lie there again.
        std::vector<size_t> firstEdge(static_cast<size_t>(F) + 1, 0);
        for (int i = 0; i < F; ++i)
            firstEdge[i + 1] =
                firstEdge[i] + static_cast<size_t>(std::max<int>(net.netFaces[i].vertexCount, 0));
        std::vector<char> refused(firstEdge[F], 0);
        PlacedFaces placedFaces(net, tol);
        std::vector<int> piece(static_cast<size_t>(F) + 1, -1);
        int pieces = 1;
        at(net.placedFlags, S) = 1;
        piece[S] = 0;
        if (S < F) placedFaces.add(S);
        bool allowOverlap = false;
        std::vector<std::array<float, 3>> before;
        for (;;) {
            int placedNow = 0;
            bool reachable = false;
            for (int i = 0; i < F; ++i) {
                if (net.placedFlags[i] != 1) continue;
                if (neighbours[i].empty())
                    neighbours[i] = neighbourList(static_cast<int16_t>(i), edges);
                const std::vector<int16_t>& N = neighbours[i];
                logNeighbours(net, static_cast<int16_t>(i), N);
                const int U = net.netFaces[i].vertexCount;
                for (int m = 1; m <= U; ++m) {
                    const int j = at(N, m - 1);
                    if (at(net.placedFlags, j) != 0) continue;
                    reachable = true;
                    char& refusedHere = refused[firstEdge[i] + static_cast<size_t>(m - 1)];
                    if (!allowOverlap && refusedHere) continue;
                    before = net.netFaces[j].points;
                    attachFace(net, i, m, j);
                    if (!allowOverlap && placedFaces.overlaps(j, piece, piece[i])) {
                        net.netFaces[j].points = before;
                        net.placedFlags[j] = 0;
                        refusedHere = 1;
                        continue;
                    }
                    allowOverlap = false;
                    piece[j] = piece[i];
                    placedFaces.add(j);
                    ++placedNow;
                }
            }
            int placed = 0;
            for (int i = 0; i < F; ++i)
                if (net.placedFlags[i] == 1) ++placed;
            if (placed >= F) break;
            if (placedNow > 0) continue;
            if (reachable) {
                allowOverlap = true;
                continue;
            }
            // Nothing joins the remaining faces to the pieces so far: the first of them starts
            // a piece of its own.
            int seed = 0;
            while (net.placedFlags[seed] == 1) ++seed;
            net.placedFlags[seed] = 1;
            piece[seed] = pieces++;
            placedFaces.add(seed);
        }
        net.overlapLooks = placedFaces.looked();
        if (pieces > 1) {
            setPiecesApart(net, piece, pieces);
            net.log += conv::str(pieces) + " pieces\r\n";
        }
        net.overlapPairs = countOverlaps(net);
        net.netReady = true;
        if (net.overlapPairs > 0) {
            net.log += conv::str(net.overlapPairs) + " overlapping pairs of faces\r\n";
            texts.titlePanel = (texts.titlePanel->empty() ? net.netTitle : *texts.titlePanel) +
                               "  (faces overlap: try another starting face)";
        }
        if (texts.titlePanel->empty()) texts.titlePanel = net.netTitle + "  (rotate with mouse)";
    } catch (...) {
        net.netReady = false;
        throw;
    }
}

}  // namespace nets
