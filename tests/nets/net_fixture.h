// Crystal, Stray: solids for the net tests and checks of a finished net.
#pragma once
// Solids for the net tests, built by the engine itself, and checks of a finished net.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/apply.h"
#include "engine/bfdh.h"
#include "engine/grid.h"
#include "engine/links.h"
#include "engine/model.h"
#include "engine/random.h"
#include "files/text_file.h"
#include "nets/net_model.h"
#include "platform/conv.h"
#include "platform/testing/scripted.h"

namespace nettest {

struct Crystal {
    std::vector<std::string> h, k, l, d;
};

// The face table the crystals below are typed into.
inline links::MemoryGrid& table() {
    static links::MemoryGrid grid;
    return grid;
}

// Applies a face table to a cell the way the editor's recomputation does.
inline void buildCrystal(mBFDHQV4::CellArray cell,
                         const std::vector<std::array<const char*, 4>>& rows) {
    links::MemoryGrid& grid = table();
    mBFDHQV4::resetEngine();
    links::resetLinks();
    mRandom::resetRnd();
    grid = links::MemoryGrid{};
    links::editorState().grid = &grid;
    for (size_t i = 0; i < rows.size(); ++i)
        grid.setFace(static_cast<int>(i) + 1, rows[i][0], rows[i][1], rows[i][2], rows[i][3],
                     0x3080F0 + static_cast<int>(i) * 0x10);
    mBFDHQV4::applyEditorFaces(cell, grid, 0);
}

inline void cube() {
    buildCrystal({5, 5, 5, 90, 90, 90}, {{"1", "0", "0", "1"},
                                         {"-1", "0", "0", "1"},
                                         {"0", "1", "0", "1"},
                                         {"0", "-1", "0", "1"},
                                         {"0", "0", "1", "1"},
                                         {"0", "0", "-1", "1"}});
}

// The sample crystals installed with the program, by their source files.
inline std::vector<std::string> sampleSources() {
    const std::string root = std::string(HABITOR_TEST_DATA) + "/../../samples/sources/";
    return {root + "Calcite.qvr",
            root + "Pyrite.qvr",
            root + "Quartz.qvr",
            root + "SampleSetA/Fluorite.qvr",
            root + "SampleSetA/Garnet.qvr",
            root + "SampleSetA/Halite.qvr",
            root + "SampleSetA/alaun2.qvr",
            root + "SampleSetB/Apatite.qvr",
            root + "SampleSetB/Beryl.qvr",
            root + "SampleSetB/Rutile.qvr",
            root + "SampleSetB/Zircon.qvr",
            root + "SampleSetC/Albite.qvr",
            root + "SampleSetC/Gypsum.qvr",
            root + "SampleSetC/Olivine.qvr",
            root + "SampleSetC/Orthoclase.qvr",
            root + "SampleSetC/Topaz.qvr"};
}

// A sample's solid, built from its text source as the program builds it when the file opens.
inline void sample(const std::string& path) {
    static links::MemoryGrid grid;
    const mQV4IMPORT::TextCrystal c = mQV4IMPORT::readTextCrystalFile(path);
    mBFDHQV4::resetEngine();
    links::resetLinks();
    mRandom::resetRnd();
    grid = links::MemoryGrid(std::max<int>(99, c.count + 10) + 1, 6);
    links::editorState().grid = &grid;
    for (size_t r = 0; r < c.faces.size(); ++r) {
        const auto& f = c.faces[r];
        grid.setFace(static_cast<int>(r) + 1, f.h, f.k, f.l, f.d, f.colour.value_or(0x00FFFF00));
    }
    mBFDHQV4::CellArray cell{};
    for (int i = 0; i < 6; ++i)
        cell[i] = static_cast<float>(conv::val(conv::fixDecimalPoint(c.cell[i])));
    mBFDHQV4::setPointGroup(c.pointGroup);
    mBFDHQV4::applyEditorFaces(cell, grid, 0);
}

inline void octahedron() {
    buildCrystal({5, 5, 5, 90, 90, 90}, {{"1", "1", "1", "1"},
                                         {"-1", "1", "1", "1"},
                                         {"1", "-1", "1", "1"},
                                         {"1", "1", "-1", "1"},
                                         {"-1", "-1", "1", "1"},
                                         {"-1", "1", "-1", "1"},
                                         {"1", "-1", "-1", "1"},
                                         {"-1", "-1", "-1", "1"}});
}

// A BFDH crystal of a triclinic cell: faces of many shapes and sizes.
inline void bfdhCrystal() {
    static links::MemoryGrid grid;
    mBFDHQV4::resetEngine();
    links::resetLinks();
    mRandom::resetRnd();
    grid = links::MemoryGrid{};
    links::editorState().grid = &grid;
    mBFDHQV4::setBFDHDialog(nullptr);
    mBFDHQV4::CellArray cell{7.1f, 9.4f, 5.3f, 97, 104, 88};
    mBFDHQV4::runBFDH(cell, nullptr, 1);
}

// A crystal of many faces as a user types it: random reduced (h k l) of a cubic cell, each
// at D = 1, so that every plane touches the unit sphere and is a face. Thousands of small
// faces meet there, many of them along edges a few millionths of a face long.
inline void tangentCrystal(int count, unsigned seed) {
    static links::MemoryGrid grid;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> index(-12, 12);
    std::set<std::array<int, 3>> used;
    mBFDHQV4::resetEngine();
    links::resetLinks();
    mRandom::resetRnd();
    grid = links::MemoryGrid(count + 10, 6);
    links::editorState().grid = &grid;
    for (int row = 1; row <= count;) {
        int h = index(rng), k = index(rng), l = index(rng);
        const int g = std::gcd(std::gcd(std::abs(h), std::abs(k)), std::abs(l));
        if (g == 0) continue;
        h /= g, k /= g, l /= g;
        if (!used.insert({h, k, l}).second) continue;
        grid.setFace(row++, std::to_string(h), std::to_string(k), std::to_string(l), "1", 0x3080F0);
    }
    mBFDHQV4::CellArray cell{10, 10, 10, 90, 90, 90};
    mBFDHQV4::applyEditorFaces(cell, grid, 0);
}

inline const std::vector<mBFDHQV4::FaceRecord>& faces() {
    return mBFDHQV4::engine().faceList;
}
inline int16_t faceCount() {
    return mBFDHQV4::engine().faceCount;
}

inline double dist2(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return std::hypot(double(a[0]) - b[0], double(a[1]) - b[1]);
}

// Signed area with y downwards.
inline double signedArea(const nets::NetFace& f) {
    double s = 0;
    for (int k = 0; k < f.vertexCount; ++k)
        s += double(f.points[k][0]) * f.points[k + 1][1] -
             double(f.points[k + 1][0]) * f.points[k][1];
    return s / 2;
}

// The present records of a face list, in order: net face i comes from entry i when no
// duplicate was left out.
inline std::vector<const mBFDHQV4::FaceRecord*> presentRecords(
    const std::vector<mBFDHQV4::FaceRecord>& list, int last) {
    std::vector<const mBFDHQV4::FaceRecord*> v;
    for (int i = 0; i <= last && i < static_cast<int>(list.size()); ++i)
        if (list[i].present) v.push_back(&list[i]);
    return v;
}

// How far a net strays from its crystal: for every face, the largest difference between a
// distance of two of its corners on the paper, at the net's scale, and in space, as a share
// of the face's size (its longest such distance). Faces whose corners keep all their
// distances, none of them mirrored, are congruent to the crystal's: the edges are among those
// distances, and a corner's angle is held by its two edges and the diagonal across it. The
// scale is the net's whole edge length over the crystal's, so no single face sets it.
struct Stray {
    double worst = 0;  // the largest share over all faces
    int face = -1;     // the face it belongs to
    int mirrored = 0;  // faces turned the other way round than face 0
};

inline Stray netStray(const nets::NetState& net,
                      const std::vector<const mBFDHQV4::FaceRecord*>& present) {
    auto d3 = [](const mBFDHQV4::PolygonVertex& a, const mBFDHQV4::PolygonVertex& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                         (a.z - b.z) * (a.z - b.z));
    };
    Stray st;
    const int F = std::min<int>(net.unfoldedCount, static_cast<int>(present.size()));
    double paper = 0, space = 0;
    for (int i = 0; i < F; ++i) {
        const auto& f = net.netFaces[i];
        const auto& rec = *present[i];
        for (int k = 0; k < f.vertexCount; ++k) {
            paper += dist2(f.points[k], f.points[k + 1]);
            space += d3(rec.polygon[k], rec.polygon[(k + 1) % rec.cornerCount]);
        }
    }
    if (!(space > 0)) return st;
    const double scale = paper / space;
    const double first = F > 0 ? signedArea(net.netFaces[0]) : 0;
    for (int i = 0; i < F; ++i) {
        const auto& f = net.netFaces[i];
        const auto& rec = *present[i];
        double size = 0, off = 0;
        for (int p = 0; p < f.vertexCount; ++p)
            for (int q = p + 1; q < f.vertexCount; ++q) {
                const double d = d3(rec.polygon[p], rec.polygon[q]);
                size = std::max(size, d);
                const double e = std::fabs(dist2(f.points[p], f.points[q]) / scale - d);
                if (!(e <= off)) off = e;
            }
        if (size > 0 && !(off / size <= st.worst)) st.worst = off / size, st.face = i;
        if ((signedArea(f) > 0) != (first > 0)) ++st.mirrored;
    }
    return st;
}

// The area two faces of a net share once each is drawn in by inset from every edge: the
// corners of a clipped by the edge lines of a and then of b, each line moved inwards
// (Sutherland-Hodgman; a convex polygon is what lies on the inner side of all its edges), and
// what is left summed up by the shoelace formula. Nothing here asks on which side of an edge
// the other face lies as a whole.
inline double sharedArea(const nets::NetFace& a, const nets::NetFace& b, double inset) {
    using Point = std::array<double, 2>;
    auto corners = [](const nets::NetFace& f) {
        std::vector<Point> v;
        for (int k = 0; k < f.vertexCount; ++k) v.push_back({f.points[k][0], f.points[k][1]});
        return v;
    };
    auto area = [](const std::vector<Point>& v) {
        double s = 0;
        for (size_t k = 0; k < v.size(); ++k) {
            const Point& p = v[k];
            const Point& q = v[(k + 1) % v.size()];
            s += p[0] * q[1] - q[0] * p[1];
        }
        return s / 2;
    };
    // Faces whose boxes do not meet share nothing, and a net's faces mostly lie apart.
    auto box = [](const nets::NetFace& f) {
        std::array<double, 4> m{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (int k = 0; k < f.vertexCount; ++k)
            for (int c = 0; c < 2; ++c) {
                m[c] = std::min<double>(m[c], f.points[k][c]);
                m[c + 2] = std::max<double>(m[c + 2], f.points[k][c]);
            }
        return m;
    };
    const auto ba = box(a), bb = box(b);
    if (inset >= 0 && (ba[2] < bb[0] || bb[2] < ba[0] || ba[3] < bb[1] || bb[3] < ba[1])) return 0;
    std::vector<Point> shape = corners(a);
    for (std::vector<Point> clip : {corners(a), corners(b)}) {
        if (clip.size() < 3) return 0;
        if (area(clip) < 0) std::reverse(clip.begin(), clip.end());
        for (size_t k = 0; k < clip.size() && !shape.empty(); ++k) {
            const Point& s = clip[k];
            const Point& e = clip[(k + 1) % clip.size()];
            const double len = std::hypot(e[0] - s[0], e[1] - s[1]);
            if (len == 0) continue;
            // How far p lies on the inner side of the edge, beyond the inset.
            auto depth = [&](const Point& p) {
                return ((e[0] - s[0]) * (p[1] - s[1]) - (e[1] - s[1]) * (p[0] - s[0])) / len -
                       inset;
            };
            std::vector<Point> kept;
            for (size_t m = 0; m < shape.size(); ++m) {
                const Point& p = shape[m];
                const Point& q = shape[(m + 1) % shape.size()];
                const double dp = depth(p), dq = depth(q);
                if (dp >= 0) kept.push_back(p);
                if ((dp >= 0) != (dq >= 0)) {
                    const double t = dp / (dp - dq);
                    kept.push_back({p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])});
                }
            }
            shape = std::move(kept);
        }
    }
    return shape.size() < 3 ? 0 : std::fabs(area(shape));
}

// Two faces overlap when their shared region holds a disc as wide as tol: drawn in by half of
// it, they still share some area. Faces that only touch, along an edge or at a corner, share
// no more than a sliver as thin as rounding leaves it. A point or a tolerance that is not a
// number shows no pair apart.
inline bool overlap(const nets::NetFace& a, const nets::NetFace& b, double tol) {
    for (const nets::NetFace* f : {&a, &b})
        for (int k = 0; k < f->vertexCount; ++k)
            if (!std::isfinite(f->points[k][0]) || !std::isfinite(f->points[k][1])) return true;
    return std::isnan(tol) || sharedArea(a, b, tol / 2) > 0;
}

// Pairs of faces of the net that overlap, with a tolerance of a thousandth of the mean edge.
inline int overlappingPairs(const nets::NetState& net) {
    double edges = 0;
    int count = 0;
    for (int i = 0; i < net.unfoldedCount; ++i)
        for (int k = 1; k <= net.netFaces[i].vertexCount; ++k, ++count)
            edges += dist2(net.netFaces[i].points[k - 1], net.netFaces[i].points[k]);
    const double tol = count ? 1e-3 * edges / count : 0;
    int pairs = 0;
    for (int i = 0; i < net.unfoldedCount; ++i)
        for (int j = i + 1; j < net.unfoldedCount; ++j)
            pairs += overlap(net.netFaces[i], net.netFaces[j], tol);
    return pairs;
}

}  // namespace nettest
