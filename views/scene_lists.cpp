#include "views/scene_lists.h"

#include <array>
#include <cmath>
#include <map>

#include "engine/colors.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "views/cmatrix.h"
#include "views/view_state.h"

namespace views {

using mBFDHQV4::engine;
using mBFDHQV4::FaceRecord;

void ListBook::begin(int32_t n) {
    if (n >= static_cast<int32_t>(listBuilt.size())) listBuilt.resize(n + 1, 0);
    listBuilt[n] = 1;
    lastList = n;
    if (n > highestList) highestList = n;
}

void ListBook::reset(int32_t size) {
    listBuilt.assign(size, 0);
}

namespace {

void lineColour(ListSink& s, int32_t c) {
    s.color(mCOLOR::getRedGL(c), mCOLOR::getGreenGL(c), mCOLOR::getBlueGL(c));
}

V3 corner(const FaceRecord& f, int j) {
    const auto& p = f.polygon[j];
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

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

void emitSegments(ListSink& s, const FaceRecord& f) {
    for (const Segment& seg : outlineSegments(f)) {
        s.vertex(seg.a[0], seg.a[1], seg.a[2]);
        s.vertex(seg.b[0], seg.b[1], seg.b[2]);
    }
}

V3 axisUnit(int axis) {
    mBFDHQV4::Vec3f v{0, 0, 0};
    v[axis] = 1;
    mBFDHQV4::vectorToCartesian(v, 1);
    V3 u{v[0], v[1], v[2]};
    UNITYVECTOR(u, 0);
    return u;
}

}  // namespace

std::vector<Segment> outlineSegments(const FaceRecord& f) {
    std::vector<Segment> out;
    int n = corners(f);
    for (int j = 0; j + 1 < n; ++j) out.push_back({corner(f, j), corner(f, j + 1)});
    if (n > 0) out.push_back({corner(f, n - 1), corner(f, 0)});
    return out;
}

void drawCylinder(ListSink& s, double x1, double y1, double z1, double x2, double y2, double z2,
                  float radius, float red, float green, float blue, bool cone) {
    s.color(red / 255, green / 255, blue / 255);
    float top = cone ? 0.0f : radius;
    CylinderPose p = cylinderPose(x1, y1, z1, x2, y2, z2);
    if (p.length == 0) return;
    s.pushMatrix();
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
    float len = static_cast<float>(1.1 * mBFDHQV4::getMaxDistance());
    const V3 c = e.solidCentre;
    static const float kRGB[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a) {
        V3 u = axisUnit(a);
        s.color(kRGB[a][0], kRGB[a][1], kRGB[a][2]);
        s.vertex(-c[0], -c[1], -c[2]);
        s.vertex(len * u[0] - c[0], len * u[1] - c[1], len * u[2] - c[2]);
    }
    s.end();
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
    calcCellFrame(cc);
    book.begin(kListCellFrame);
    s.newList(kListCellFrame);
    s.pushMatrix();
    s.begin(Prim::Lines);
    lineColour(s, viewState().sceneColors[2]);
    for (const auto& ed : cc.edge) {
        const auto& p = cc.corner[ed[0]];
        const auto& q = cc.corner[ed[1]];
        s.vertex(p[0], p[1], p[2]);
        s.vertex(q[0], q[1], q[2]);
    }
    s.end();
    s.popMatrix();
    s.endList();
}

void buildEdgeLinesList(ListSink& s, ListBook& book) {
    const auto& e = engine();
    int n = faceTotal();
    book.begin(kListEdgeLines);
    s.newList(kListEdgeLines);
    s.pushMatrix();
    s.begin(Prim::Lines);
    lineColour(s, viewState().sceneColors[3]);
    for (int i = 0; i < n; ++i)
        if (e.faceList[i].present != 0) emitSegments(s, e.faceList[i]);
    s.end();
    s.popMatrix();
    s.endList();
}

void buildCylinderList(ListSink& s, ListBook& book, float radius) {
    const auto& e = engine();
    int n = faceTotal();
    book.begin(kListCylinders);
    s.newList(kListCylinders);
    s.pushMatrix();
    for (int i = 0; i < n; ++i) {
        if (e.faceList[i].present == 0) continue;
        for (const Segment& seg : outlineSegments(e.faceList[i])) {
            int32_t c = viewState().sceneColors[4];
            drawCylinder(s, seg.a[0], seg.a[1], seg.a[2], seg.b[0], seg.b[1], seg.b[2], radius,
                         mCOLOR::getRed(c), mCOLOR::getGreen(c), mCOLOR::getBlue(c), false);
        }
    }
    s.popMatrix();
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
        s.vertex(f.centre[0], f.centre[1], f.centre[2]);
        s.vertex(static_cast<float>(f.centre[0] + 0.5 * f.normal[0]),
                 static_cast<float>(f.centre[1] + 0.5 * f.normal[1]),
                 static_cast<float>(f.centre[2] + 0.5 * f.normal[2]));
    }
    s.end();
    s.popMatrix();
    s.endList();
}

FacesResult buildFacesList(ListSink& s, ListBook& book, int32_t monocolor) {
    auto& e = engine();
    int n = faceTotal();
    s.deleteLists(kListFaces, 1);
    book.begin(kListFaces);
    s.newList(kListFaces);
    s.pushMatrix();
    FacesResult r;
    V3 mn{99999, 99999, 99999}, mx{-99999, -99999, -99999};
    const ViewState& vs = viewState();
    for (int i = 0; i < n; ++i) {
        FaceRecord& f = e.faceList[i];
        if (f.present == 0) continue;
        ++r.count;
        s.begin(Prim::Polygon);
        int32_t c = f.colour;
        if (monocolor != 0) {
            c = monocolor;
            f.colour = monocolor;
        }
        float alpha = vs.optionSwitch[swTransparent] != 0 ? vs.faceTransparency : 1.0f;
        s.color(mCOLOR::getRedGL(c), mCOLOR::getGreenGL(c), mCOLOR::getBlueGL(c), alpha);
        s.normal(f.normal[0], f.normal[1], f.normal[2]);
        int nc = corners(f);
        for (int j = 0; j < nc; ++j) {
            V3 p = corner(f, j);
            s.vertex(p[0], p[1], p[2]);
            for (int k = 0; k < 3; ++k) {
                if (p[k] < mn[k]) mn[k] = p[k];
                if (p[k] > mx[k]) mx[k] = p[k];
            }
        }
        s.end();
    }
    s.popMatrix();
    s.disable(Cap::CullFace);
    s.enable(Cap::Blend);
    s.blendAlpha();
    s.endList();
    for (int k = 0; k < 3; ++k) {
        r.boxCentre[k] = mn[k] + (mx[k] - mn[k]) / 2;
        r.sceneSize[k] = std::fabs(mx[k] - mn[k]);
    }
    return r;
}

void buildOutlineLists(ListSink& s, ListBook& book) {
    const auto& e = engine();
    int n = faceTotal();
    for (int i = 0; i < n; ++i) {
        const FaceRecord& f = e.faceList[i];
        if (f.present == 0) continue;
        book.begin(kListOutlineBase + i);
        s.newList(kListOutlineBase + i);
        s.pushMatrix();
        s.begin(Prim::Lines);
        lineColour(s, viewState().sceneColors[3]);
        emitSegments(s, f);
        s.end();
        s.popMatrix();
        s.endList();
    }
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
            if (out < 0)
                for (double& x : nv) x = -x;
            planes.push_back({nv, nv[0] * c[0] + nv[1] * c[1] + nv[2] * c[2]});
        }
        if (!planes.empty()) solids.push_back(std::move(planes));
    }
    return solids;
}

// Inside or on (within the plane test's tolerance) every plane of one of the solids.
bool insideDrawnSolid(const std::vector<std::vector<FacePlane>>& solids, double x, double y,
                      double z) {
    for (const auto& planes : solids) {
        bool inside = true;
        for (const FacePlane& p : planes)
            if (p.n[0] * x + p.n[1] * y + p.n[2] * z > p.d + 0.0001) {
                inside = false;
                break;
            }
        if (inside) return true;
    }
    return false;
}

}  // namespace

void buildHauyList(ListSink& s, ListBook& book, const V3& sceneSize) {
    static const int kUnit[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                    {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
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
        float sc = checkedFloat(double(mBFDHQV4::getMinRadius()) / lmax / 10);
        for (auto& c : cor)
            for (float& x : c) x = x * sc;
        auto len = [](const V3& v) {
            return std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
        };
        double la = len(cor[1]), lb = len(cor[3]), lc = len(cor[4]);
        if (la == 0 || lb == 0 || lc == 0) err::raise(err::DivisionByZero);
        int16_t na = conv::cint(sceneSize[0] / la * 0.6);
        int16_t nb = conv::cint(sceneSize[1] / lb * 0.6);
        int16_t nc = conv::cint(sceneSize[2] / lc * 0.6);
        const float ax = cor[1][0], by = cor[3][1], cz = cor[4][2];
        // Block origins whose test point lies inside the solid, in loop order.
        for (int i = -na; i <= na; ++i)
            for (int j = -nb; j <= nb; ++j)
                for (int k = -nc; k <= nc; ++k) {
                    const float px = i * ax + ax / 2, py = j * by + by / 2, pz = k * cz + cz / 2;
                    if (!insideDrawnSolid(solids, px, py, pz)) continue;
                    origins.push_back({i * ax, j * by, k * cz});
                }
    }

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
    s.enable(Cap::CullFace);
    s.endList();
}

}  // namespace views
