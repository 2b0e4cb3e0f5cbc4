/*
 * Builds the scene's display lists from the engine's faces: axes, cell frame, edges, cylinders,
 * normals, faces and building blocks. Each builder marks its list in the ListBook, opens it on the
 * sink, sends the geometry and closes it. Drawn coordinates are engine coordinates divided by
 * book.unit, so a new unit calls for new lists. solidEdges merges the face outlines into single
 * edges for both the edge lines and the cylinders. buildFacesList also measures the box in
 * undivided coordinates, and buildHauyList takes such a size to decide how many blocks to try.
 */
#include "views/scene_lists.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "engine/colors.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "views/transform_matrix.h"
#include "views/view_state.h"

namespace views {

using mBFDHQV4::engine;
using mBFDHQV4::FaceRecord;

// Grows the flags when needed and keeps those already set: n = 7 with 5 flags gives 8, the new
// ones 0 except the last. n must not be negative.
void ListBook::begin(int32_t n) {
    if (n >= static_cast<int32_t>(listBuilt.size())) listBuilt.resize(n + 1, 0);
    listBuilt[n] = 1;
    lastList = n;
    if (n > highestList) highestList = n;
}

// Clears the flags only; lastList and highestList keep their values.
void ListBook::reset(int32_t size) {
    listBuilt.assign(size, 0);
}

namespace {

void lineColour(ListSink& s, int32_t c) {
    s.color(mCOLOR::getRedGL(c), mCOLOR::getGreenGL(c), mCOLOR::getBlueGL(c));
}

// unit must not be zero. solidEdges compares these rounded values exactly, so two faces share an
// edge only when their corners round to the same floats.
V3 corner(const FaceRecord& f, int j, float unit) {
    const auto& p = f.polygon[j];
    return {static_cast<float>(p.x / unit), static_cast<float>(p.y / unit),
            static_cast<float>(p.z / unit)};
}

// A count larger than the stored polygon raises a subscript error before any corner is read, so
// callers may loop up to the result.
int corners(const FaceRecord& f) {
    int n = f.cornerCount;
    if (n > static_cast<int>(f.polygon.size())) err::raise(err::Subscript);
    return n;
}

int faceTotal() {
    const auto& e = engine();
    int n = e.faceCount;
    if (n > static_cast<int>(e.faceList.size())) err::raise(err::Subscript);
    return n;
}

// Turns cell axis 0, 1 or 2 into a Cartesian direction and scales it to length 1, so the axes are
// drawn equally long whatever the cell's edges are.
V3 axisUnit(int axis) {
    mBFDHQV4::Vec3f v{0, 0, 0};
    v[axis] = 1;
    mBFDHQV4::vectorToCartesian(v, 1);
    V3 u{v[0], v[1], v[2]};
    UNITYVECTOR(u, 0);
    return u;
}

}  // namespace

// Closes the outline: 4 corners give 0-1, 1-2, 2-3 and then 3-0. A face without corners gives
// nothing, and a single corner gives one segment of no length.
std::vector<Segment> outlineSegments(const FaceRecord& f, float unit) {
    std::vector<Segment> out;
    int n = corners(f);
    for (int j = 0; j + 1 < n; ++j) out.push_back({corner(f, j, unit), corner(f, j + 1, unit)});
    if (n > 0) out.push_back({corner(f, n - 1, unit), corner(f, 0, unit)});
    return out;
}

// Returns each distinct edge once, with the faces on its two sides. A cube's 6 faces give 24
// outline segments, which pair up into 12 edges. face[1] stays -1 when no second face has the same
// edge.
std::vector<SolidEdge> solidEdges(float unit) {
    const auto& e = engine();
    const int n = faceTotal();
    // Every outline segment with its ends as drawn (32-bit), the smaller end first, sorted so
    // that the walks of one edge lie together, first walk first.
    struct Walk {
        std::array<float, 6> key;
        int32_t order, face;
        Segment seg;
    };
    std::vector<Walk> walks;
    for (int i = 0; i < n; ++i) {
        if (e.faceList[i].present == 0) continue;
        for (const Segment& seg : outlineSegments(e.faceList[i], unit)) {
            // Neighbouring faces often walk their common edge in opposite directions. Putting the
            // smaller end first gives P to Q and Q to P the same key, while seg keeps the
            // direction as walked.
            const bool ordered = seg.a <= seg.b;
            const V3& lo = ordered ? seg.a : seg.b;
            const V3& hi = ordered ? seg.b : seg.a;
            walks.push_back({{lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]},
                             static_cast<int32_t>(walks.size()),
                             i,
                             seg});
        }
    }
    std::sort(walks.begin(), walks.end(), [](const Walk& x, const Walk& y) {
        // std::sort does not keep equal elements in order, so the running number decides between
        // equal keys.
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });
    std::vector<std::pair<int32_t, SolidEdge>> found;
    for (size_t w = 0; w < walks.size();) {
        SolidEdge edge{walks[w].seg.a, walks[w].seg.b, {walks[w].face, -1}};
        size_t v = w + 1;
        // Skips to the end of the run of equal keys. The first walk that belongs to another face
        // becomes the neighbour; repeats by the same face and any third face are passed over.
        for (; v < walks.size() && walks[v].key == walks[w].key; ++v)
            if (edge.face[1] < 0 && walks[v].face != edge.face[0]) edge.face[1] = walks[v].face;
        found.emplace_back(walks[w].order, edge);
        w = v;
    }
    // Back to the order in which the edges first appeared on the faces, so the result does not
    // depend on where the crystal's corners lie.
    std::sort(found.begin(), found.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<SolidEdge> edges;
    edges.reserve(found.size());
    for (const auto& f : found) edges.push_back(f.second);
    return edges;
}

// Appends one closed six-sided cylinder to the mesh: 26 corners and 24 triangles. Ends that
// coincide append nothing, so callers cannot count on a fixed number per edge.
void cylinderMesh(const V3& p1, const V3& p2, float radius, CylinderMesh& mesh) {
    constexpr int kSlices = 6;
    constexpr double kPi = 3.14159265358979323846;
    const CylinderPose pose = cylinderPose(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2]);
    if (pose.length == 0) return;
    // The turn glRotate makes: by angleDeg about the normalised axis.
    double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (pose.angleDeg != 0) {
        double k[3] = {pose.axis[0], pose.axis[1], pose.axis[2]};
        const double len = std::sqrt(k[0] * k[0] + k[1] * k[1] + k[2] * k[2]);
        for (double& x : k) x /= len;
        const double t = pose.angleDeg * kPi / 180;
        const double c = std::cos(t), s = std::sin(t), u = 1 - c;
        // The rotation matrix for a turn by t about the unit axis k. Its third column is where the
        // z axis goes, which is the cylinder's direction: 90 degrees about x gives (0, -1, 0).
        r[0][0] = c + u * k[0] * k[0], r[0][1] = u * k[0] * k[1] - s * k[2],
        r[0][2] = u * k[0] * k[2] + s * k[1];
        r[1][0] = u * k[1] * k[0] + s * k[2], r[1][1] = c + u * k[1] * k[1],
        r[1][2] = u * k[1] * k[2] - s * k[0];
        r[2][0] = u * k[2] * k[0] - s * k[1], r[2][1] = u * k[2] * k[1] + s * k[0],
        r[2][2] = c + u * k[2] * k[2];
    }
    // The ring as GLU lays it out, corner i at angle 2 pi i / slices with x from the sine.
    static const auto ring = [] {
        std::array<std::array<float, 2>, kSlices> sc{};
        for (int i = 0; i < kSlices; ++i) {
            const float angle = static_cast<float>(2 * kPi * i / kSlices);
            sc[i] = {std::sin(angle), std::cos(angle)};
        }
        return sc;
    }();
    double dir[kSlices][3], up[3], top[3];
    // The ring lies in the plane z = 0 before the turn, so the first two columns are enough. The
    // results have length 1 and serve as side normals too.
    for (int i = 0; i < kSlices; ++i)
        for (int a = 0; a < 3; ++a) dir[i][a] = r[a][0] * ring[i][0] + r[a][1] * ring[i][1];
    for (int a = 0; a < 3; ++a) {
        up[a] = r[a][2];
        top[a] = p1[a] + r[a][2] * pose.length;
    }
    const double base[3] = {p1[0], p1[1], p1[2]};
    // Indices count corners, not floats. Those of this cylinder start after the corners already in
    // the mesh, which is what lets many cylinders share one array.
    const auto first = static_cast<uint32_t>(mesh.xyz.size() / 3);
    mesh.xyz.resize(mesh.xyz.size() + 26 * 3);
    mesh.normals.resize(mesh.normals.size() + 26 * 3);
    // Taken after both resizes, since growing a vector may move its storage.
    float* xyz = mesh.xyz.data() + 3 * first;
    float* nv = mesh.normals.data() + 3 * first;
    // Writes one corner and its normal and moves both pointers on. A null along puts the corner at
    // the centre itself; sign turns the normal round for the base.
    auto corner = [&](const double(&at)[3], const double* along, double scale, const double* n,
                      double sign) {
        for (int a = 0; a < 3; ++a) {
            *xyz++ = static_cast<float>(at[a] + (along ? along[a] * scale : 0));
            *nv++ = static_cast<float>(sign * n[a]);
        }
    };
    // Corners: the low and high ring with the sides' normals (0 .. 11), the base's centre and
    // ring facing down (12 .. 18), the top's facing up (19 .. 25).
    for (int i = 0; i < kSlices; ++i) {
        // Low and high corners alternate: corner i of the ring is 2i below and 2i + 1 above, as
        // the side triangles expect.
        corner(base, dir[i], radius, dir[i], 1);
        corner(top, dir[i], radius, dir[i], 1);
    }
    corner(base, nullptr, 0, up, -1);
    for (int i = 0; i < kSlices; ++i) corner(base, dir[i], radius, up, -1);
    corner(top, nullptr, 0, up, 1);
    for (int i = 0; i < kSlices; ++i) corner(top, dir[i], radius, up, 1);
    // The sides as a strip of low and high corners makes them, turning outwards; the ends as
    // fans about their centres, the base seen from below, the top from above.
    const size_t at = mesh.triangles.size();
    // Two triangles for each of the 6 sides and one for each slice of the two ends make 24.
    mesh.triangles.resize(at + 24 * 3);
    uint32_t* t = mesh.triangles.data() + at;
    auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
        *t++ = first + a, *t++ = first + b, *t++ = first + c;
    };
    for (uint32_t i = 0; i < kSlices; ++i) {
        // The last slice wraps to the first. For i = 5, j is 0: the sides are 10, 11, 1 and 10, 1,
        // 0, the base is 12, 18, 13 and the top 19, 20, 25.
        const uint32_t j = (i + 1) % kSlices;
        triangle(2 * i, 2 * i + 1, 2 * j + 1);
        triangle(2 * i, 2 * j + 1, 2 * j);
        triangle(12, 13 + i, 13 + j);
        triangle(19, 20 + j, 20 + i);
    }
}

// Colours come in as 0 to 255. The colour is set even when the ends coincide and nothing is drawn.
// A cone differs in that its top radius is 0.
void drawCylinder(ListSink& s, double x1, double y1, double z1, double x2, double y2, double z2,
                  float radius, float red, float green, float blue, bool cone) {
    s.color(red / 255, green / 255, blue / 255);
    float top = cone ? 0.0f : radius;
    CylinderPose p = cylinderPose(x1, y1, z1, x2, y2, z2);
    if (p.length == 0) return;
    s.pushMatrix();
    // GL applies the last transform first, so the cylinder is turned about its own base at the
    // origin and then moved to the first point. In the other order the move would be turned as
    // well.
    s.translate(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(z1));
    if (p.angleDeg != 0) s.rotate(p.angleDeg, p.axis[0], p.axis[1], p.axis[2]);
    s.cylinder(radius, top, p.length, true, !cone, 6, 1);
    s.popMatrix();
}

void buildAxesList(ListSink& s, ListBook& book) {
    const auto& e = engine();
    book.begin(kListAxes);
    s.newList(kListAxes);
    s.pushMatrix();
    s.begin(Prim::Lines);
    const double unit = book.unit;
    // The lines reach 10 percent beyond the farthest distance. With a distance of 10 and a unit of
    // 5, len is 2.2, the arrow tips end at 2.376 and axisEnds lie at 2.42, just past them.
    const float len = static_cast<float>(1.1 * mBFDHQV4::getMaxDistance() / unit);
    const V3 c{static_cast<float>(e.solidCentre[0] / unit),
               static_cast<float>(e.solidCentre[1] / unit),
               static_cast<float>(e.solidCentre[2] / unit)};
    static const float kRGB[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a) {
        V3 u = axisUnit(a);
        s.color(kRGB[a][0], kRGB[a][1], kRGB[a][2]);
        // The axes start at minus the solid's centre, and the same shift goes into the arrows and
        // axisEnds, so the three stay in line.
        s.vertex(-c[0], -c[1], -c[2]);
        s.vertex(len * u[0] - c[0], len * u[1] - c[1], len * u[2] - c[2]);
    }
    s.end();
    // The arrows need a loop of their own after end, because drawCylinder changes the matrix,
    // which GL does not accept between begin and end.
    for (int a = 0; a < 3; ++a) {
        V3 u = axisUnit(a);
        drawCylinder(s, len * u[0] - c[0], len * u[1] - c[1], len * u[2] - c[2],
                     1.08 * len * u[0] - c[0], 1.08 * len * u[1] - c[1], 1.08 * len * u[2] - c[2],
                     0.02f, kRGB[a][0] * 255, kRGB[a][1] * 255, kRGB[a][2] * 255, true);
        for (int k = 0; k < 3; ++k)
            viewState().axisEnds[a][k] = static_cast<float>(1.1 * len * u[k] - c[k]);
    }
    s.popMatrix();
    s.endList();
}

void buildCellFrameList(ListSink& s, ListBook& book) {
    CellCorners& cc = viewState().cellCorners;
    // Fills the shared corners before they are read below. They stay in the view state undivided;
    // the unit is applied as they are sent.
    calcCellFrame(cc);
    book.begin(kListCellFrame);
    s.newList(kListCellFrame);
    s.pushMatrix();
    s.begin(Prim::Lines);
    lineColour(s, viewState().sceneColors[2]);
    const double unit = book.unit;
    // An edge holds two corner indices, and sending them one after the other gives the pairs that
    // Prim::Lines joins.
    for (const auto& ed : cc.edge)
        for (int16_t end : ed) {
            const auto& p = cc.corner[end];
            s.vertex(static_cast<float>(p[0] / unit), static_cast<float>(p[1] / unit),
                     static_cast<float>(p[2] / unit));
        }
    s.end();
    s.popMatrix();
    s.endList();
}

void buildEdgeLinesList(ListSink& s, ListBook& book) {
    // The edges and their colour stay in the book beside the list, so both describe the same solid
    // at the same unit.
    book.edges = solidEdges(book.unit);
    book.edgeColour = viewState().sceneColors[3];
    book.begin(kListEdgeLines);
    s.newList(kListEdgeLines);
    s.pushMatrix();
    s.begin(Prim::Lines);
    lineColour(s, book.edgeColour);
    for (const SolidEdge& edge : book.edges) {
        s.vertex(edge.a[0], edge.a[1], edge.a[2]);
        s.vertex(edge.b[0], edge.b[1], edge.b[2]);
    }
    s.end();
    s.popMatrix();
    s.endList();
}

// The geometry goes into book.cylinders, while the list itself records just the colour. Calling
// the list alone therefore draws no cylinders.
void buildCylinderList(ListSink& s, ListBook& book, float radius) {
    const std::vector<SolidEdge> edges = solidEdges(book.unit);
    CylinderMesh& mesh = book.cylinders;
    // cylinderMesh appends, so the mesh must start empty or the previous cylinders would stay in
    // it.
    mesh = CylinderMesh{};
    // Room for the largest case: 12 edges need 312 corners and 288 triangles. Edges of no length
    // use less.
    mesh.xyz.reserve(edges.size() * 26 * 3);
    mesh.normals.reserve(edges.size() * 26 * 3);
    mesh.triangles.reserve(edges.size() * 24 * 3);
    for (const SolidEdge& edge : edges) cylinderMesh(edge.a, edge.b, radius, mesh);
    mesh.colour = viewState().sceneColors[4];
    book.begin(kListCylinders);
    s.newList(kListCylinders);
    s.color(mCOLOR::getRed(mesh.colour) / 255.0f, mCOLOR::getGreen(mesh.colour) / 255.0f,
            mCOLOR::getBlue(mesh.colour) / 255.0f);
    s.endList();
}

void buildNormalsList(ListSink& s, ListBook& book) {
    const auto& e = engine();
    int n = faceTotal();
    book.begin(kListNormals);
    s.newList(kListNormals);
    s.pushMatrix();
    s.begin(Prim::Lines);
    lineColour(s, viewState().sceneColors[5]);
    for (int i = 0; i < n; ++i) {
        const FaceRecord& f = e.faceList[i];
        if (f.present == 0) continue;
        V3 m;
        for (int k = 0; k < 3; ++k) m[k] = static_cast<float>(f.centre[k] / double(book.unit));
        // The line runs from the face's centre along its normal. The 0.5 is added after the
        // division by the unit, so a unit normal is drawn half a scene unit long at any crystal
        // size.
        s.vertex(m[0], m[1], m[2]);
        s.vertex(static_cast<float>(m[0] + 0.5 * f.normal[0]),
                 static_cast<float>(m[1] + 0.5 * f.normal[1]),
                 static_cast<float>(m[2] + 0.5 * f.normal[2]));
    }
    s.end();
    s.popMatrix();
    s.endList();
}

// Sends each present face as one polygon and returns their count with the centre and size of their
// box. A nonzero monocolor paints all faces alike.
FacesResult buildFacesList(ListSink& s, ListBook& book, int32_t monocolor) {
    auto& e = engine();
    int n = faceTotal();
    s.deleteLists(kListFaces, 1);
    book.begin(kListFaces);
    s.newList(kListFaces);
    s.pushMatrix();
    FacesResult r;
    constexpr float kBig = std::numeric_limits<float>::max();
    // Reversed limits, so the first corner replaces both. If they are still reversed after the
    // loop, there was no corner.
    V3 mn{kBig, kBig, kBig}, mx{-kBig, -kBig, -kBig};
    const ViewState& vs = viewState();
    for (int i = 0; i < n; ++i) {
        FaceRecord& f = e.faceList[i];
        if (f.present == 0) continue;
        ++r.count;
        s.begin(Prim::Polygon);
        int32_t c = f.colour;
        // The colour is written back to the engine's face as well, so it outlasts this list. Since
        // 0 means the faces' own colours, black cannot be chosen here.
        if (monocolor != 0) {
            c = monocolor;
            f.colour = monocolor;
        }
        float alpha = vs.optionSwitch[swTransparent] != 0 ? vs.faceTransparency : 1.0f;
        s.color(mCOLOR::getRedGL(c), mCOLOR::getGreenGL(c), mCOLOR::getBlueGL(c), alpha);
        s.normal(f.normal[0], f.normal[1], f.normal[2]);
        int nc = corners(f);
        for (int j = 0; j < nc; ++j) {
            const V3 v = corner(f, j, book.unit);
            s.vertex(v[0], v[1], v[2]);
            // The box uses the corners undivided, unlike the vertex just sent.
            const V3 p = corner(f, j, 1);
            for (int k = 0; k < 3; ++k) {
                if (p[k] < mn[k]) mn[k] = p[k];
                if (p[k] > mx[k]) mx[k] = p[k];
            }
        }
        s.end();
    }
    s.popMatrix();
    // These switches are recorded in the list: they take effect when it is called and stay in
    // force after it.
    s.disable(Cap::CullFace);
    s.enable(Cap::Blend);
    s.blendAlpha();
    s.endList();
    // No corner at all: the box of old, which the fit knows as none.
    if (mn[0] > mx[0]) mn = {99999, 99999, 99999}, mx = {-99999, -99999, -99999};
    for (int k = 0; k < 3; ++k) {
        // Limits of -2 and 4 give a centre of 1 and a size of 6.
        r.boxCentre[k] = mn[k] + (mx[k] - mn[k]) / 2;
        r.sceneSize[k] = std::fabs(mx[k] - mn[k]);
    }
    return r;
}

namespace {

// One face plane of the drawn solid: n . x <= d, in the polygon coordinates.
struct FacePlane {
    std::array<double, 3> n;
    double d;
};

// The planes of the present faces' polygons, one set per individual (a twin's two individuals
// overlap, so each bounds a solid of its own). Each normal comes from the polygon itself
// (Newell's sum, whatever its corner order) and points away from the inside of its individual,
// so the planes are those of the solid as drawn, whatever the stored normals and distances.
std::vector<std::vector<FacePlane>> drawnSolidPlanes() {
    const auto& e = engine();
    const int n = faceTotal();
    std::map<int, std::vector<int>> byIndividual;
    for (int i = 0; i < n; ++i)
        if (e.faceList[i].present != 0 && corners(e.faceList[i]) >= 3)
            byIndividual[e.faceList[i].individual].push_back(i);
    std::vector<std::vector<FacePlane>> solids;
    for (const auto& [individual, faces] : byIndividual) {
        std::vector<std::array<double, 3>> centres;
        std::array<double, 3> inside{0, 0, 0};
        for (int i : faces) {
            const FaceRecord& f = e.faceList[i];
            std::array<double, 3> c{0, 0, 0};
            for (int j = 0; j < f.cornerCount; ++j) {
                c[0] += f.polygon[j].x;
                c[1] += f.polygon[j].y;
                c[2] += f.polygon[j].z;
            }
            for (int k = 0; k < 3; ++k) {
                c[k] /= f.cornerCount;
                // The mean of the face centres lies inside a convex solid, which makes it a fair
                // point to tell outwards from inwards.
                inside[k] += c[k] / faces.size();
            }
            centres.push_back(c);
        }
        std::vector<FacePlane> planes;
        for (size_t q = 0; q < faces.size(); ++q) {
            const FaceRecord& f = e.faceList[faces[q]];
            std::array<double, 3> nv{0, 0, 0};
            for (int j = 0; j < f.cornerCount; ++j) {
                const auto& a = f.polygon[j];
                const auto& b = f.polygon[(j + 1) % f.cornerCount];
                // The sum is a vector at right angles to the polygon, as long as twice its area:
                // the unit square in the xy plane gives (0, 0, 2). It uses all corners, so three
                // in a line do no harm.
                nv[0] += (a.y - b.y) * (a.z + b.z);
                nv[1] += (a.z - b.z) * (a.x + b.x);
                nv[2] += (a.x - b.x) * (a.y + b.y);
            }
            const double len = std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]);
            if (len == 0) continue;  // a polygon without area bounds nothing
            const auto& c = centres[q];
            double out = 0;
            for (int k = 0; k < 3; ++k) {
                nv[k] /= len;
                out += nv[k] * (c[k] - inside[k]);
            }
            // The sum's sign follows the corner order. A normal that points back towards the
            // inside point is turned round, so n . x <= d holds within the solid.
            if (out < 0)
                for (double& x : nv) x = -x;
            planes.push_back({nv, nv[0] * c[0] + nv[1] * c[1] + nv[2] * c[2]});
        }
        if (!planes.empty()) solids.push_back(std::move(planes));
    }
    return solids;
}

// Inside or on (within tolerance) every plane of one of the solids.
bool insideDrawnSolid(const std::vector<std::vector<FacePlane>>& solids, double x, double y,
                      double z, double tolerance) {
    // One solid that holds the point is enough, so twins count as the union of their individuals.
    // With no solids the answer is false.
    for (const auto& planes : solids) {
        bool inside = true;
        for (const FacePlane& p : planes)
            if (p.n[0] * x + p.n[1] * y + p.n[2] * z > p.d + tolerance) {
                inside = false;
                break;
            }
        if (inside) return true;
    }
    return false;
}

}  // namespace

// Fills the drawn solid with small copies of the unit cell and sends those whose test point lies
// inside. sceneSize is in polygon coordinates. Without a solid the list is still made, but holds
// no blocks.
void buildHauyList(ListSink& s, ListBook& book, const V3& sceneSize) {
    static const int kUnit[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                    {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // The corners run so that the cross product of the first edge and the diagonal points out of
    // the block. The first face, 0, 1, 5, 4, gives (0, -1, 0) in a cubic cell. Reversing a row
    // would turn its normal inwards and let culling hide it.
    static const int kFaces[6][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6},
                                     {0, 4, 7, 3}, {0, 3, 2, 1}, {4, 5, 6, 7}};
    static const int kEdges[12][2] = {{0, 1}, {1, 5}, {5, 4}, {4, 0}, {1, 2}, {2, 6},
                                      {6, 5}, {4, 7}, {7, 3}, {0, 3}, {2, 3}, {7, 6}};
    // Block centres are tested against the solid as it is drawn now: after a document was
    // opened or a new one begun, the engine's working planes may belong to another crystal.
    const auto solids = drawnSolidPlanes();
    std::vector<V3> origins;
    V3 cor[8]{};
    if (!solids.empty()) {
        float lmax = 0;
        for (int m = 0; m < 8; ++m) {
            mBFDHQV4::Vec3f v{float(kUnit[m][0]), float(kUnit[m][1]), float(kUnit[m][2])};
            mBFDHQV4::vectorToCartesian(v, 1);
            cor[m] = {v[0], v[1], v[2]};
            float l = static_cast<float>(
                std::sqrt(double(v[1]) * v[1] + double(v[0]) * v[0] + double(v[2]) * v[2]));
            if (l > lmax) lmax = l;
        }
        if (lmax == 0) err::raise(err::DivisionByZero);
        // Makes the cell's farthest corner lie a tenth of the smallest radius from its origin: a
        // radius of 5 and lmax of 10 give sc = 0.05 and a block 0.5 across at its longest.
        float sc = checkedFloat(double(mBFDHQV4::getMinRadius()) / lmax / 10);
        for (auto& c : cor)
            for (float& x : c) x = x * sc;
        auto len = [](const V3& v) {
            return std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
        };
        double la = len(cor[1]), lb = len(cor[3]), lc = len(cor[4]);
        if (la == 0 || lb == 0 || lc == 0) err::raise(err::DivisionByZero);
        // The loops run both ways from 0, so half the size would just reach the box's sides, and
        // 0.6 goes a little beyond. A size of 10 and an edge of 0.5 give na = 12, hence 25 steps
        // from -12 to 12.
        int16_t na = conv::cint(sceneSize[0] / la * 0.6);
        int16_t nb = conv::cint(sceneSize[1] / lb * 0.6);
        int16_t nc = conv::cint(sceneSize[2] / lc * 0.6);
        const float ax = cor[1][0], by = cor[3][1], cz = cor[4][2];
        // Block origins whose test point lies inside the solid, in loop order.
        for (int i = -na; i <= na; ++i)
            for (int j = -nb; j <= nb; ++j)
                for (int k = -nc; k <= nc; ++k) {
                    const float px = i * ax + ax / 2, py = j * by + by / 2, pz = k * cz + cz / 2;
                    // The tolerance grows with the unit because the planes are in undivided
                    // coordinates. It keeps blocks whose test point falls on a face from being
                    // lost to rounding.
                    if (!insideDrawnSolid(solids, px, py, pz, 1e-4 * book.unit)) continue;
                    origins.push_back({i * ax, j * by, k * cz});
                }
    }

    // The unit is applied to corners and origins last, since the inside test above needs them on
    // the scale of the planes.
    const double unit = book.unit;
    for (auto& c : cor)
        for (float& x : c) x = static_cast<float>(x / unit);
    for (V3& o : origins)
        for (float& x : o) x = static_cast<float>(x / unit);

    book.begin(kListHauy);
    s.newList(kListHauy);
    s.pushMatrix();
    s.color(1, 1, 1);
    for (const V3& o : origins) {
        for (const auto& fc : kFaces) {
            V3 a, b, n;
            V3Subf(a, cor[fc[1]], cor[fc[0]]);
            V3Subf(b, cor[fc[2]], cor[fc[0]]);
            unitCross(a, b, n);
            s.begin(Prim::Polygon);
            s.normal(n[0], n[1], n[2]);
            for (int q = 0; q < 4; ++q) {
                const V3& c = cor[fc[q]];
                s.vertex(o[0] + c[0], o[1] + c[1], o[2] + c[2]);
            }
            s.end();
        }
    }
    // The edges follow in a second pass, so the colour changes once and not for each block.
    s.color(0, 0, 0);
    for (const V3& o : origins) {
        s.begin(Prim::Lines);
        for (const auto& ed : kEdges)
            for (int q : ed) {
                const V3& c = cor[q];
                s.vertex(o[0] + c[0], o[1] + c[1], o[2] + c[2]);
            }
        s.end();
    }
    s.popMatrix();
    // Turns culling back on after the face list turned it off; the blocks are closed, so their
    // back sides need no drawing.
    s.enable(Cap::CullFace);
    s.endList();
}

}  // namespace views
