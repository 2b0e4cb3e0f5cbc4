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
// rounding. The planes' distances from it are taken in long double from the numbers as given:
// 64 bits of mantissa keep a crystal 1e9 times its size from its origin to a hundred-millionth
// of its size, so everything after sees a crystal about its own origin. A plane far beyond the
// solid becomes a point near the centre of the hull, deep inside it, and changes nothing.
//
// qhull runs on its reentrant API with its messages in memory, never on a terminal; every call
// runs under its error trap (setjmp on qh->errexit with qh->NOerrexit cleared, as the library
// documents), so an error it raises, while it builds the hull or while the hull is read, ends
// this build with a reason instead of the program.
#include "engine/half_spaces.h"

#include <libqhull_r/qhull_ra.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <unordered_map>

#include "engine/deepest_point.h"

namespace mBFDHQV4::detail {

namespace {

// Where the planes do not close, the box's sides lie this many times the farthest face's
// distance from the point inside; the deepest point is sought in a box this many times the
// farthest plane's distance from the crystal's origin.
constexpr double kBoxReach = 1e4;
// A facet of the dual hull this close to its centre (the nearest planes' points lie at 1)
// stands for a corner at infinity: the half-spaces do not close. Closer than kThinnest, the
// corner is too far out to be placed.
constexpr double kOpen = 1e-13;

// qhull's messages go to memory: it is never to write on a terminal.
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

  private:
    char* text_ = nullptr;
    size_t size_ = 0;
    FILE* file_;
};

// Runs body under qhull's error trap and returns qhull's exit code (qh_ERRnone when body ran to
// its end). An error qhull raises inside body jumps back here past body's frames, so nothing
// in them may need a destructor: body keeps its results in data, which lives in the caller.
using TrapBody = void (*)(qhT* qh, void* data);
int trapped(qhT* qh, TrapBody body, void* data) {
    int code = qh_ERRqhull;
    // setjmp as the whole controlling expression, the form the language allows.
    switch (setjmp(qh->errexit)) {
        case 0:
            qh->NOerrexit = False;
            body(qh, data);
            qh->NOerrexit = True;
            return qh_ERRnone;
        case qh_ERRinput:
            code = qh_ERRinput;
            break;
        case qh_ERRsingular:
            code = qh_ERRsingular;
            break;
        case qh_ERRprec:
        case qh_ERRtopology:
        case qh_ERRwide:
            code = qh_ERRprec;
            break;
        case qh_ERRmem:
            code = qh_ERRmem;
            break;
        default:
            break;
    }
    qh->NOerrexit = True;
    return code;
}

// What a failed qhull call means for the solid, in the program's words.
std::string failureText(int code) {
    switch (code) {
        case qh_ERRinput:
            return "the hull of their planes refused its input";
        case qh_ERRsingular:
            return "their planes leave no volume that 64-bit numbers can hold";
        case qh_ERRprec:
            return "their planes meet too closely for 64-bit numbers";
        case qh_ERRmem:
            return "there is not enough memory";
        default:
            return "the hull of their planes broke down";
    }
}

struct BuildJob {
    char* command;
    coordT* points;
    int count;
};

// What qh_new_qhull does after its own start, here under our trap.
void buildHull(qhT* qh, void* data) {
    const BuildJob& job = *static_cast<BuildJob*>(data);
    qh_initflags(qh, job.command);
    qh_init_B(qh, job.points, job.count, 3, False);
    qh_qhull(qh);
    qh_check_output(qh);
    qh_prepare_output(qh);
}

// The facets as read from the hull: per facet its normal and offset, and its vertices' point
// ids clockwise about the normal (from start[f] to start[f + 1]).
struct ReadJob {
    int count = 0;  // points given to qhull
    HullFault fault = HullFault::None;
    std::vector<double> facets;  // 4 per facet
    std::vector<int> ids;
    std::vector<size_t> start;
    bool unknown = false;  // an id outside 0 .. count - 1
};

void readHull(qhT* qh, void* data) {
    ReadJob& job = *static_cast<ReadJob*>(data);
    job.facets.reserve(4 * static_cast<size_t>(qh->num_facets));
    job.start.reserve(static_cast<size_t>(qh->num_facets) + 1);
    job.ids.reserve(4 * static_cast<size_t>(qh->num_facets));
    if (job.fault == HullFault::ErrorWhileReading) qh_errexit(qh, qh_ERRqhull, nullptr, nullptr);
    facetT* facet;
    vertexT *vertex, **vertexp;
    FORALLfacet_(qh->facet_list) {
        job.facets.insert(job.facets.end(),
                          {facet->normal[0], facet->normal[1], facet->normal[2], facet->offset});
        job.start.push_back(job.ids.size());
        setT* ordered = qh_facet3vertex(qh, facet);
        FOREACHvertex_(ordered) {
            pointT* point =
                job.fault == HullFault::UnknownPoint ? qh->interior_point : vertex->point;
            const int id = qh_pointid(qh, point);
            if (id < 0 || id >= job.count) job.unknown = true;
            job.ids.push_back(id);
        }
        qh_settempfree(qh, &ordered);
    }
    job.start.push_back(job.ids.size());
}

void freeHull(qhT* qh, void*) {
    qh_freeqhull(qh, !qh_ALL);
    int curlong = 0, totlong = 0;
    qh_memfreeshort(qh, &curlong, &totlong);
}

// One qhull run on dual points; the hull is freed with it.
class Hull {
  public:
    Hull() : qh_(&storage_) {
        QHULL_LIB_CHECK
        qh_zero(qh_, messages_.file());
        qh_meminit(qh_, messages_.file());
        qh_initqhull_start(qh_, nullptr, nullptr, messages_.file());
    }
    ~Hull() {
        // An error while freeing leaves the memory to the end of the program; nothing else
        // can be done about it.
        trapped(qh_, freeHull, nullptr);
    }
    Hull(const Hull&) = delete;
    Hull& operator=(const Hull&) = delete;

    // qh_ERRnone or qhull's exit code.
    int build(std::vector<coordT>& points, bool refuse) {
        // Merged facets for corners where many planes meet.
        char command[] = "qhull";
        // Fewer points than the first simplex needs, which qhull refuses.
        const int count = refuse ? 3 : static_cast<int>(points.size() / 3);
        BuildJob job{command, points.data(), count};
        return trapped(qh_, buildHull, &job);
    }
    int read(ReadJob& job) { return trapped(qh_, readHull, &job); }

  private:
    MessageBuffer messages_;
    qhT storage_;
    qhT* qh_;
};

uint64_t edgeKey(int a, int b) {
    return static_cast<uint64_t>(std::min(a, b)) << 32 | static_cast<uint32_t>(std::max(a, b));
}

// The corners from the facets read, each with its planes counter-clockwise seen from outside
// (qhull lists a facet's vertices clockwise about its outward normal, which points the way
// the corner lies from the point inside), and the faces' rings from them.
bool assemble(const ReadJob& job, const std::vector<int>& plane, Polytope& out,
              std::string& failure) {
    const size_t facets = job.start.size() - 1;
    const int faces = out.planes + 6;
    for (size_t k = 0; k < facets; ++k) {
        const double* f = &job.facets[4 * k];
        if (!(f[3] < 0)) {
            failure = "their corners cannot be told from the point inside";
            return false;
        }
        const double s = out.depth / -f[3];
        out.corners.push_back({f[0] * s, f[1] * s, f[2] * s});
        std::vector<int> around;
        for (size_t i = job.start[k + 1]; i-- > job.start[k];) around.push_back(plane[job.ids[i]]);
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
    std::vector<std::unordered_map<int, int>> next(static_cast<size_t>(faces));
    for (int c = 0; c < count; ++c) {
        const auto& around = out.cornerPlanes[c];
        const int m = static_cast<int>(around.size());
        for (int i = 0; i < m; ++i) {
            const int before = around[(i + m - 1) % m], face = around[i];
            const auto& ends = edges[edgeKey(before, face)];
            const int other = ends.first == c ? ends.second : ends.first;
            if (other < 0 || !next[face].emplace(c, other).second) {
                failure = "the hull of their planes is not closed";
                return false;
            }
        }
    }
    out.rings.assign(static_cast<size_t>(faces), {});
    for (int f = 0; f < faces; ++f) {
        if (next[f].empty()) continue;
        int start = count;
        for (const auto& [from, to] : next[f]) start = std::min(start, from);
        std::vector<int>& ring = out.rings[f];
        int c = start;
        do {
            ring.push_back(c);
            const auto it = next[f].find(c);
            if (it == next[f].end() || ring.size() > next[f].size()) {
                failure = "a face of the hull of their planes is not one ring";
                return false;
            }
            c = it->second;
        } while (c != start);
        if (ring.size() != next[f].size()) {
            failure = "a face of the hull of their planes is not one ring";
            return false;
        }
    }
    return true;
}

}  // namespace

PolytopeResult intersectHalfSpaces(const std::vector<ShapePlane>& planes,
                                   const std::vector<char>& use, Polytope& out,
                                   std::string& failure, HullFault fault) {
    out = Polytope{};
    const int n = static_cast<int>(planes.size());
    out.planes = n;
    out.normal.assign(static_cast<size_t>(n), Vec3d{0, 0, 0});
    out.local.assign(static_cast<size_t>(n), 0);
    out.rings.assign(static_cast<size_t>(n) + 6, {});

    // The planes in use with a normal; the deepest point inside them, in a box about the
    // crystal's origin that only counts where they do not close.
    std::vector<int> used;
    std::vector<Bound> bounds;
    double farthest = 0;
    for (int f = 0; f < n; ++f) {
        const ShapePlane& p = planes[f];
        const double len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (!use[f] || !(len > 0)) continue;
        used.push_back(f);
        bounds.push_back({p.x / len, p.y / len, p.z / len, p.d / len, 1});
        farthest = std::max(farthest, std::fabs(p.d / len));
    }
    const double box = kBoxReach * (farthest > 0 ? farthest : 1);
    for (int side = 0; side < 6; ++side) {
        Bound b{0, 0, 0, box, 1};
        (side / 2 == 0 ? b.x : side / 2 == 1 ? b.y : b.z) = side % 2 == 0 ? 1 : -1;
        bounds.push_back(b);
    }
    const Deepest inner = deepestPoint(bounds, Vec3d{0, 0, 0}, box);
    if (!inner.found) {
        failure = "no point inside their planes can be found";
        return PolytopeResult::Failed;
    }
    const Vec3d& c = inner.point;
    out.origin = c;

    // Each plane's unit normal and distance from the point inside, from its numbers as given.
    double depth = std::numeric_limits<double>::infinity();
    for (int f : used) {
        const ShapePlane& p = planes[f];
        const long double x = p.x, y = p.y, z = p.z;
        const long double len = std::sqrt(x * x + y * y + z * z);
        const long double h = (p.d - x * c[0] - y * c[1] - z * c[2]) / len;
        out.normal[f] = {static_cast<double>(x / len), static_cast<double>(y / len),
                         static_cast<double>(z / len)};
        out.local[f] = static_cast<double>(h);
        depth = std::min(depth, out.local[f]);
    }
    if (used.empty()) depth = 1;
    out.depth = depth;
    if (!(depth > 0)) return PolytopeResult::Empty;

    // The dual points, scaled by the depth so that the nearest planes lie at distance 1.
    std::vector<int> plane;  // the plane of each dual point
    std::vector<coordT> points;
    points.reserve(3 * used.size() + 18);
    for (int f : used) {
        const Vec3d& u = out.normal[f];
        const double k = depth / out.local[f];
        plane.push_back(f);
        points.insert(points.end(), {u[0] * k, u[1] * k, u[2] * k});
    }

    ReadJob job;
    std::vector<coordT> input;
    int code = qh_ERRnone;
    bool closed = false;
    double reach = 0;  // of the box, when it is needed
    // The facet nearest the centre of the dual hull: the nearest planes' points lie at 1, so
    // its corner lies 1 / nearest times the depth from origin.
    double nearest = 0;
    if (used.size() >= 4) {
        input = points;
        Hull hull;
        code = hull.build(input, fault == HullFault::RefusedInput);
        if (code == qh_ERRnone) {
            job.count = static_cast<int>(used.size());
            job.fault = fault;
            code = hull.read(job);
        }
        if (code == qh_ERRnone && !job.unknown) {
            nearest = std::numeric_limits<double>::infinity();
            for (size_t k = 0; k + 1 < job.start.size(); ++k) {
                nearest = std::min(nearest, -job.facets[4 * k + 3]);
                // The box, should it be needed, lies far beyond the faces found.
                for (size_t i = job.start[k]; i < job.start[k + 1]; ++i)
                    reach = std::max(reach, out.local[plane[job.ids[i]]]);
            }
            closed = nearest > kOpen;
            if (closed && nearest < kThinnest) {
                out.far = depth / nearest;
                return PolytopeResult::Thin;
            }
        }
        // Normals all in one plane (qhull finds the hull flat) leave the solid open; any other
        // failure is the answer.
        if (job.unknown || (code != qh_ERRnone && code != qh_ERRsingular)) {
            failure = job.unknown ? "the hull of their planes names a point it was not given"
                                  : failureText(code);
            return PolytopeResult::Failed;
        }
    }
    if (!closed) {
        // Open, or too few planes or directions for a hull of their own: the box closes them.
        if (reach == 0)
            for (int f : used) reach = std::max(reach, out.local[f]);
        reach = kBoxReach * std::max(reach, depth);
        out.open = true;
        out.reach = reach;
        for (int side = 0; side < 6; ++side) {
            coordT q[3] = {0, 0, 0};
            q[side / 2] = (side % 2 == 0 ? 1 : -1) * depth / reach;
            plane.push_back(n + side);
            points.insert(points.end(), q, q + 3);
        }
        job = ReadJob{};
        Hull hull;
        code = hull.build(points, false);
        if (code == qh_ERRnone) {
            job.count = static_cast<int>(plane.size());
            code = hull.read(job);
        }
        if (code != qh_ERRnone || job.unknown) {
            failure = job.unknown ? "the hull of their planes names a point it was not given"
                                  : failureText(code);
            // Closed, but by a corner farther out than the hull can place: too thin.
            if (nearest > 0) {
                out.far = depth / nearest;
                return PolytopeResult::Thin;
            }
            return PolytopeResult::Failed;
        }
    }
    if (!assemble(job, plane, out, failure)) {
        if (nearest > 0) {
            out.far = depth / nearest;
            return PolytopeResult::Thin;
        }
        return PolytopeResult::Failed;
    }

    // Thinner than the hull's rounding can shape.
    for (size_t k = 0; k < out.corners.size(); ++k) {
        bool real = true;
        for (int p : out.cornerPlanes[k]) real = real && !out.isBox(p);
        if (real)
            out.far = std::max(out.far,
                               std::hypot(out.corners[k][0], out.corners[k][1], out.corners[k][2]));
    }
    if (depth < kThinnest * out.far) return PolytopeResult::Thin;
    return PolytopeResult::Done;
}

}  // namespace mBFDHQV4::detail
