// Face polygons: the vertices on each face plane, walked into order around the face and
// turned counter-clockwise as seen from outside.
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <unordered_set>

#include "engine/model.h"
#include "engine/twin.h"
#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"

namespace mBFDHQV4 {

namespace {

Vec3d cornerOf(int16_t vertex) {
    const EngineState& e = engine();
    if (vertex < 0 || vertex >= static_cast<int>(e.solidVertices.size()))
        err::raise(err::Subscript);
    return e.solidVertices[static_cast<size_t>(vertex)];
}

// Orders corners by their angle about the centre in the plane of the given normal, starting
// from list[0]. The fallback when the edge walk finds no next corner.
void orderByAngle(std::vector<int16_t>& list, int n, const Vec3d& centre, const Vec3d& normal) {
    const Vec3d first = cornerOf(list[0]);
    Vec3d u{first[0] - centre[0], first[1] - centre[1], first[2] - centre[2]};
    // v := normal x u, so angles grow counter-clockwise about the normal.
    Vec3d v{normal[1] * u[2] - normal[2] * u[1], normal[2] * u[0] - normal[0] * u[2],
            normal[0] * u[1] - normal[1] * u[0]};
    std::vector<std::pair<double, int16_t>> keyed;
    keyed.reserve(static_cast<size_t>(n));
    for (int q = 0; q < n; ++q) {
        const Vec3d c = cornerOf(list[q]);
        const Vec3d d{c[0] - centre[0], c[1] - centre[1], c[2] - centre[2]};
        double angle = std::atan2(d[0] * v[0] + d[1] * v[1] + d[2] * v[2],
                                  d[0] * u[0] + d[1] * u[1] + d[2] * u[2]);
        if (q == 0)
            angle = -10;  // the walk's start stays first
        else if (angle < 0)
            angle += 2 * M_PI;
        keyed.emplace_back(angle, list[q]);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int q = 0; q < n; ++q) list[q] = keyed[q].second;
}

// The edge walk. A pair (cur, j) is an edge when every other corner lies on one side of the
// plane through ref, cur and j. Returns false when a pass finds no next corner; repeating
// that pass would find none again, so the walk ends there instead of running on a clock.
bool walkEdges(std::vector<int16_t>& list, int n, const Vec3d& ref) {
    std::vector<int16_t> out(list.size(), 0);
    std::vector<char> placed(static_cast<size_t>(n), 0), tried(static_cast<size_t>(n), 0);
    std::vector<Vec3f> corner(static_cast<size_t>(n));
    for (int q = 0; q < n; ++q) {
        const Vec3d c = cornerOf(list[q]);
        for (int a = 0; a < 3; ++a) corner[q][a] = static_cast<float>(c[a] - ref[a]);
    }
    out[0] = list[0];
    placed[0] = 1;
    int pos = 0, cur = 0;
    while (pos < n - 1) {
        std::fill(tried.begin(), tried.end(), 0);
        tried[0] = 1;
        bool progressed = false;
        bool done = false;
        while (!done) {
            int j = 0;
            while (j < n - 1 && (tried[j] || placed[j])) ++j;
            if (j == n - 1) done = true;
            tried[j] = 1;
            if (placed[j]) continue;  // the last candidate may already be on the walk
            const Vec3f& a = corner[cur];
            const Vec3f& b = corner[j];
            const Vec3f w{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                          a[0] * b[1] - a[1] * b[0]};
            int below = 0, above = 0;
            for (int k = 0; k < n; ++k) {
                if (k == cur || k == j) continue;
                const float s = w[0] * corner[k][0] + w[1] * corner[k][1] + w[2] * corner[k][2];
                if (s < 0)
                    ++below;
                else
                    ++above;
            }
            if (below == 0 || above == 0) {
                out[++pos] = list[j];
                placed[j] = 1;
                cur = j;
                done = true;
                progressed = true;
            }
        }
        if (!progressed) return false;
    }
    std::copy(out.begin(), out.begin() + n, list.begin());
    return true;
}

Vec3d meanOf(const std::vector<int16_t>& list, int n) {
    Vec3d sum{0, 0, 0};
    for (int q = 0; q < n; ++q) {
        const Vec3d c = cornerOf(list[q]);
        for (int a = 0; a < 3; ++a) sum[a] += c[a];
    }
    for (double& s : sum) s /= n;
    return sum;
}

// Orders the corners of a face whose plane normal is known. The side test is taken from a
// point off the face plane (the centre moved inwards by about the face's size), so a face
// whose plane passes through the origin of the polygon coordinates is ordered too.
void orderFace(std::vector<int16_t>& list, int n, const Vec3d& centre, const Vec3d& normal) {
    double size = 0;
    for (int q = 0; q < n; ++q) {
        const Vec3d c = cornerOf(list[q]);
        size = std::max(size, std::sqrt(square(c[0] - centre[0]) + square(c[1] - centre[1]) +
                                        square(c[2] - centre[2])));
    }
    if (size == 0) size = 1;
    const Vec3d ref{centre[0] - normal[0] * size, centre[1] - normal[1] * size,
                    centre[2] - normal[2] * size};
    if (!walkEdges(list, n, ref)) orderByAngle(list, n, centre, normal);
}

// Faces that coincide with another within the tolerance of the vertex search: all their
// corners are corners of one other face with more corners, or of an earlier face with the
// same. Two faces of a solid share at most an edge, so only planes that coincide do this;
// the other face has the polygon.
std::vector<char> coincidingFaces(const std::vector<std::vector<int16_t>>& onFace,
                                  const std::vector<std::vector<int>>& planesAt) {
    const int faces = static_cast<int>(onFace.size());
    std::vector<char> copy(static_cast<size_t>(faces), 0);
    for (int g = 0; g < faces; ++g) {
        const auto& mine = onFace[g];
        if (mine.size() < 3) continue;
        for (int f : planesAt[mine[0]]) {
            if (f == g) continue;
            const auto& other = onFace[f];
            if (other.size() < mine.size() || (other.size() == mine.size() && f > g)) continue;
            if (std::includes(other.begin(), other.end(), mine.begin(), mine.end())) {
                copy[g] = 1;
                break;
            }
        }
    }
    return copy;
}

// The corners of face f in their order round the face, read from the planes they share: two
// corners are neighbours when another face passes through both (an absent plane touching
// the face along an edge says nothing new and is skipped). The ring starts at list[0] and
// goes first to its lower-numbered neighbour, as the edge walk does. False, with list
// untouched, when the corners do not make one ring that way.
bool ringOrder(std::vector<int16_t>& list, int n, int f,
               const std::vector<std::vector<int16_t>>& onFace,
               const std::vector<std::vector<int>>& planesAt) {
    const auto& corners = onFace[f];
    auto onThisFace = [&](int g) {
        return std::includes(corners.begin(), corners.end(), onFace[g].begin(), onFace[g].end());
    };
    std::vector<std::array<int, 2>> next(static_cast<size_t>(n), {-1, -1});
    for (int a = 0; a < n; ++a) {
        const auto& pa = planesAt[list[a]];
        for (int b = a + 1; b < n; ++b) {
            const auto& pb = planesAt[list[b]];
            bool shared = false;
            for (size_t i = 0, j = 0; i < pa.size() && j < pb.size() && !shared;) {
                if (pa[i] < pb[j])
                    ++i;
                else if (pb[j] < pa[i])
                    ++j;
                else {
                    shared = pa[i] != f && !onThisFace(pa[i]);
                    ++i, ++j;
                }
            }
            if (!shared) continue;
            for (auto [x, y] : {std::pair{a, b}, {b, a}}) {
                if (next[x][0] < 0)
                    next[x][0] = y;
                else if (next[x][1] < 0)
                    next[x][1] = y;
                else
                    return false;
            }
        }
    }
    std::vector<int16_t> ring{list[0]};
    std::vector<char> placed(static_cast<size_t>(n), 0);
    placed[0] = 1;
    int cur = 0;
    for (int k = 1; k < n; ++k) {
        const auto [x, y] = next[cur];
        if (x < 0 || y < 0) return false;
        int to = placed[x] ? y : placed[y] ? x : std::min(x, y);
        if (placed[to]) return false;
        placed[to] = 1;
        ring.push_back(list[to]);
        cur = to;
    }
    const auto [x, y] = next[cur];
    if (x != 0 && y != 0) return false;
    std::copy(ring.begin(), ring.end(), list.begin());
    return true;
}

// Whether the ordered corners turn clockwise about the face's normal: judged by the first two
// corners from the centre, or, where those barely turn (a tiny face), by the whole polygon.
bool turnsClockwise(const std::vector<int16_t>& list, int n, const Vec3d& c, const Vec3d& normal) {
    const Vec3d v0 = cornerOf(list[0]);
    const Vec3d v1 = cornerOf(list[1]);
    const Vec3d e1{v0[0] - c[0], v0[1] - c[1], v0[2] - c[2]};
    const Vec3d e2{v1[0] - c[0], v1[1] - c[1], v1[2] - c[2]};
    const float turn = tripleProduct(e1, e2, normal);
    const double scale = std::sqrt(square(e1[0]) + square(e1[1]) + square(e1[2])) *
                         std::sqrt(square(e2[0]) + square(e2[1]) + square(e2[2]));
    if (std::fabs(turn) > 1e-9 * scale) return turn < 0;
    Vec3d sum{0, 0, 0};
    for (int q = 0; q < n; ++q) {
        const Vec3d a = cornerOf(list[q]);
        const Vec3d b = cornerOf(list[(q + 1) % n]);
        sum[0] += (a[1] - b[1]) * (a[2] + b[2]);
        sum[1] += (a[2] - b[2]) * (a[0] + b[0]);
        sum[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    return sum[0] * normal[0] + sum[1] * normal[1] + sum[2] * normal[2] < 0;
}

// The rings of the last vertex search, when every face's ring names the very corners the
// vertex texts give that face.
bool ringsMatch(const EngineState& e, const std::vector<std::vector<int16_t>>& onFace) {
    const int faces = static_cast<int>(onFace.size());
    if (static_cast<int>(e.faceRings.size()) < faces) return false;
    std::vector<int16_t> sorted;
    for (int f = 0; f < faces; ++f) {
        const auto& ring = e.faceRings[f];
        if (ring.empty()) continue;
        sorted.assign(ring.begin(), ring.end());
        std::sort(sorted.begin(), sorted.end());
        if (sorted != onFace[f]) return false;
    }
    return true;
}

// Face f's known ring, counter-clockwise from outside, started as the edge walk and the
// turn would leave it: from its lowest corner towards the lower of that corner's two
// neighbours, or else the other way round and then reversed (so that it ends there).
bool knownRing(std::vector<int16_t>& list, int n, int f, const std::vector<int16_t>& corners) {
    const auto& ring = engine().faceRings;
    if (f >= static_cast<int>(ring.size()) || static_cast<int>(ring[f].size()) != n ||
        corners.empty())
        return false;
    const auto& r = ring[f];
    const int start = static_cast<int>(std::min_element(r.begin(), r.end()) - r.begin());
    const int16_t after = r[(start + 1) % n], before = r[(start + n - 1) % n];
    for (int q = 0; q < n; ++q)
        list[q] = after < before ? r[(start + q) % n] : r[(start + 1 + q) % n];
    return true;
}

// Two faces of a closed solid run their common edge in opposite directions. A face too small
// for its corners' 32-bit coordinates to show which way it turns may have been turned the
// wrong way; it takes its direction from its larger neighbours. Faces are settled from the
// largest down, so a sound face is never turned by a doubtful one.
void agreeOnEdges(std::vector<FaceRecord>& faceList, int faces) {
    std::vector<std::pair<double, int>> bySize;
    for (int f = 0; f < faces; ++f) {
        const FaceRecord& face = faceList[f];
        if (face.present == 0 || face.cornerCount < 3) continue;
        Vec3d sum{0, 0, 0};
        const int n = face.cornerCount;
        for (int q = 0; q < n; ++q) {
            const PolygonVertex& a = face.polygon[q];
            const PolygonVertex& b = face.polygon[(q + 1) % n];
            sum[0] += (a.y - b.y) * (a.z + b.z);
            sum[1] += (a.z - b.z) * (a.x + b.x);
            sum[2] += (a.x - b.x) * (a.y + b.y);
        }
        bySize.emplace_back(-std::sqrt(square(sum[0]) + square(sum[1]) + square(sum[2])), f);
    }
    std::sort(bySize.begin(), bySize.end());
    std::unordered_set<uint32_t> settled;  // directed edges of the faces settled so far
    auto edge = [](int16_t from, int16_t to) {
        return static_cast<uint32_t>(static_cast<uint16_t>(from)) << 16 | static_cast<uint16_t>(to);
    };
    for (const auto& [size, f] : bySize) {
        FaceRecord& face = faceList[f];
        const int n = face.cornerCount;
        bool against = false;
        for (int q = 0; q < n && !against; ++q)
            against = settled.count(edge(face.polygon[q].vertex, face.polygon[(q + 1) % n].vertex));
        if (against) std::reverse(face.polygon.begin(), face.polygon.begin() + n);
        for (int q = 0; q < n; ++q)
            settled.insert(edge(face.polygon[q].vertex, face.polygon[(q + 1) % n].vertex));
    }
}

}  // namespace

float tripleProduct(const Vec3d& a, const Vec3d& b, const Vec3d& c) {
    return static_cast<float>(a[0] * (b[1] * c[2] - b[2] * c[1]) +
                              a[1] * (b[2] * c[0] - b[0] * c[2]) +
                              a[2] * (b[0] * c[1] - b[1] * c[0]));
}

void reverseIndexList(std::vector<int16_t>& list, int16_t n, int16_t size) {
    if (n < 0 || n > size + 1 || static_cast<int>(list.size()) < n) err::raise(err::Subscript);
    std::vector<int16_t> temp(static_cast<size_t>(size) + 1, 0);
    std::copy(list.begin(), list.begin() + n, temp.begin());
    for (int i = 0; i < n; ++i) list[i] = temp[n - 1 - i];
}

void orderPolygonVertices(std::vector<int16_t>& list, int16_t n) {
    if (n < 1 || static_cast<int>(list.size()) < n) err::raise(err::Subscript);
    if (walkEdges(list, n, Vec3d{0, 0, 0})) return;
    // No face normal is given here: take the widest pair of corner directions about the mean.
    const Vec3d centre = meanOf(list, n);
    Vec3d best{0, 0, 0};
    double bestLength = 0;
    const Vec3d c0 = cornerOf(list[0]);
    for (int q = 1; q < n; ++q) {
        for (int r = q + 1; r < n; ++r) {
            const Vec3d a = cornerOf(list[q]), b = cornerOf(list[r]);
            const Vec3d u{a[0] - c0[0], a[1] - c0[1], a[2] - c0[2]};
            const Vec3d v{b[0] - c0[0], b[1] - c0[1], b[2] - c0[2]};
            const Vec3d w{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                          u[0] * v[1] - u[1] * v[0]};
            const double len = std::sqrt(square(w[0]) + square(w[1]) + square(w[2]));
            if (len > bestLength) {
                bestLength = len;
                best = {w[0] / len, w[1] / len, w[2] / len};
            }
        }
    }
    if (bestLength > 0) orderByAngle(list, n, centre, best);
}

void buildFacePolygons() {
    EngineState& e = engine();
    const int faces = e.faceCount;
    if (static_cast<int>(e.faceList.size()) < faces) err::raise(err::Subscript);

    // The planes each vertex lies on, read once from the vertex texts: face f's vertices in
    // ascending vertex order, exactly those whose text holds ".f.".
    std::vector<std::vector<int16_t>> onFace(static_cast<size_t>(std::max(faces, 0)));
    std::vector<std::vector<int>> planesAt(static_cast<size_t>(std::max<int>(e.vertexCount, 0)));
    for (int v = 0; v < e.vertexCount; ++v) {
        const std::string& text = e.vertexFaces.at(static_cast<size_t>(v));
        size_t pos = 0;
        std::vector<int>& seen = planesAt[v];
        while (pos + 1 < text.size()) {
            const size_t next = text.find('.', pos + 1);
            if (next == std::string::npos) break;
            const int f =
                static_cast<int>(conv::val(std::string_view(text).substr(pos + 1, next - pos - 1)));
            pos = next;
            if (f < 0 || f >= faces) continue;
            if (std::find(seen.begin(), seen.end(), f) != seen.end()) continue;
            seen.push_back(f);
            onFace[f].push_back(static_cast<int16_t>(v));
        }
        std::sort(seen.begin(), seen.end());
    }
    const std::vector<char> copies = coincidingFaces(onFace, planesAt);
    const bool ringsKnown = ringsMatch(e, onFace);

    // The index list grows to the face with the most corners: a face has as many as the
    // solid gives it.
    std::vector<int16_t> list;
    for (int f = 0; f < faces; ++f) {
        FaceRecord& face = e.faceList[f];
        face.present = 0;
        if (mQV4UTIL::escPressed() != 0) {
            // Cut short: the faces not reached are absent rather than left with the polygons
            // of an earlier build.
            for (int g = f + 1; g < faces; ++g) e.faceList[g].present = 0;
            break;
        }
        int count = 0;
        Vec3d sum{0, 0, 0};
        if (list.size() < onFace[f].size() + 2) list.resize(onFace[f].size() + 2, 0);
        for (int16_t v : onFace[f]) {
            list[count++] = v;
            for (int a = 0; a < 3; ++a) sum[a] += e.solidVertices[v][a];
        }
        // With the rings of the vertex search, a plane through three corners or more but with no
        // face of its own there coincides with the faces it passes; it makes no face.
        if (count < 3 || (ringsKnown ? e.faceRings[f].empty() : copies[f] != 0)) continue;

        const Vec3d c{sum[0] / count, sum[1] / count, sum[2] / count};
        const Vec3d normal{e.planeNormalX.at(f), e.planeNormalY.at(f), e.planeNormalZ.at(f)};
        if (knownRing(list, count, f, onFace[f])) {
            // Counter-clockwise already: only started as the edge walk starts.
        } else {
            const bool ring = ringOrder(list, count, f, onFace, planesAt);
            if (count > 3 && !ring) orderFace(list, count, c, normal);
            if (turnsClockwise(list, count, c, normal))
                reverseIndexList(list, static_cast<int16_t>(count),
                                 static_cast<int16_t>(list.size() - 1));
        }
        face.present = 1;
        face.cornerCount = static_cast<int16_t>(count);
        face.polygon.assign(static_cast<size_t>(count), PolygonVertex{});
        for (int q = 0; q < count; ++q) {
            const Vec3d& p = e.solidVertices[list[q]];
            face.polygon[q] = {p[0], p[1], p[2], list[q]};
        }
    }

    agreeOnEdges(e.faceList, faces);

    const int planes = std::min<int>(e.planeCount, faces);
    for (int i = 0; i < planes; ++i) {
        FaceRecord& face = e.faceList[i];
        if (face.present == 0) continue;
        float sx = 0, sy = 0, sz = 0;
        for (int q = 0; q < face.cornerCount; ++q) {
            sx = static_cast<float>(sx + face.polygon[q].x);
            sy = static_cast<float>(sy + face.polygon[q].y);
            sz = static_cast<float>(sz + face.polygon[q].z);
        }
        face.centre = {sx / face.cornerCount, sy / face.cornerCount, sz / face.cornerCount};
    }

    e.maxDistance = 0;
    e.maxRadius = 0;
    e.minRadius = 9999;
    for (int i = 0; i < planes; ++i) {
        const FaceRecord& face = e.faceList[i];
        if (face.present == 0) continue;
        if (e.planeWorkDistance.at(i) > e.maxDistance) e.maxDistance = e.planeWorkDistance[i];
        for (int q = 0; q < face.cornerCount; ++q) {
            const PolygonVertex& p = face.polygon[q];
            const float r = static_cast<float>(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
            if (r > e.maxRadius) e.maxRadius = r;
            if (r < e.minRadius) e.minRadius = r;
        }
    }
}

void loadPlanesFromFaces() {
    EngineState& e = engine();
    if (e.planeCount == e.faceCount) return;
    // A save writes each plane's indices and distance: they stay the faces' own (a twin's
    // copies take those of the faces they were copied from) instead of coming back as 0.
    const std::vector<int> from = facePlanes();
    const std::vector<float> h = e.planeH, k = e.planeK, l = e.planeL, d = e.planeDistance;
    allocatePlanes(e.faceCount + 1);
    e.planeCount = e.faceCount;
    for (int i = 0; i < e.faceCount; ++i) {
        const FaceRecord& face = e.faceList.at(static_cast<size_t>(i));
        if (i < static_cast<int>(from.size())) {
            const auto p = static_cast<size_t>(from[i]);
            if (p < h.size() && p < k.size() && p < l.size() && p < d.size()) {
                e.planeH[i] = h[p];
                e.planeK[i] = k[p];
                e.planeL[i] = l[p];
                e.planeDistance[i] = d[p];
            }
        }
        e.planeWorkDistance[i] = face.distance;
        e.planeNormalX[i] = face.normal[0];
        e.planeNormalY[i] = face.normal[1];
        e.planeNormalZ[i] = face.normal[2];
    }
}

}  // namespace mBFDHQV4
