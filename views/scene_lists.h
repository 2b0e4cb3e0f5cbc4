// ListBook, SolidEdge, CylinderMesh: the builders of the scene's display lists.
#pragma once
// The builders of the scene's display lists: crystal axes (10), cell frame (11), edges as
// lines (12) and cylinders (13), face normals (14), faces (15) and Hauy blocks (16). They
// read the engine's solid and the view settings and send their commands to a ListSink. The
// edge lines are also kept as a table of the solid's edges, each once, which the scene draws
// every frame solid or dotted by the faces beside each edge.
#include <cstdint>
#include <vector>

#include "views/list_sink.h"
#include "views/scene_math.h"

namespace views {

enum ListNumber : int32_t {
    kListAxes = 10,
    kListCellFrame = 11,
    kListEdgeLines = 12,
    kListCylinders = 13,
    kListNormals = 14,
    kListFaces = 15,
    kListHauy = 16,
};

// One edge of the drawn solid: its ends as the first face to reach it walks them, the faces
// on either side (-1 where only one face has it).
struct SolidEdge {
    V3 a, b;
    int32_t face[2];
};

// The edges' cylinders as one indexed triangle mesh, drawn straight from these arrays every
// frame: compiled into a display list, tens of thousands of corners would take far longer
// than drawing them.
struct CylinderMesh {
    std::vector<float> xyz, normals;  // three floats a corner
    std::vector<uint32_t> triangles;  // three corners a triangle
    int32_t colour = 0;
};

// Which lists exist, the one begun last, and the highest number ever compiled (so a rebuild
// can delete every list of the solid before, whatever builder ran last).
struct ListBook {
    std::vector<char> listBuilt;
    // The solid's length that is 1 in the lists (sceneUnit): every builder draws in it.
    float unit = 1;
    int32_t lastList = 0;
    int32_t highestList = 0;
    bool scenePresent = false;
    std::vector<SolidEdge> edges;  // those of the edge-line list, with its colour
    int32_t edgeColour = 0;
    CylinderMesh cylinders;  // that of the cylinder list

    bool built(int32_t n) const {
        return n >= 0 && n < static_cast<int32_t>(listBuilt.size()) && listBuilt[n] != 0;
    }
    // Records list n as begun; the table grows for list numbers past its end.
    void begin(int32_t n);
    void reset(int32_t size);
};

// One cylinder (or cone, tip at P2) from P1 to P2; colour on a 0..255 scale.
void drawCylinder(ListSink& s, double x1, double y1, double z1, double x2, double y2, double z2,
                  float radius, float red, float green, float blue, bool cone);

// Segments of the present faces' outline walks, in drawing order, in the lists' unit.
struct Segment {
    V3 a, b;
};
std::vector<Segment> outlineSegments(const mBFDHQV4::FaceRecord& f, float unit);
// Every edge of the present faces once, in the order the faces' outline walks first reach
// it: two faces of a convex solid meet in one edge, walked once each way round.
std::vector<SolidEdge> solidEdges(float unit);

// Appends the cylinder drawCylinder draws from P1 to P2 (radius, six sides, both ends
// closed) to the mesh: its sides smooth, its ends flat.
void cylinderMesh(const V3& p1, const V3& p2, float radius, CylinderMesh& mesh);

void buildAxesList(ListSink& s, ListBook& book);
// Runs calcCellFrame and compiles list 11; the scene moves the camera eye afterwards.
void buildCellFrameList(ListSink& s, ListBook& book);
// The solid's edges, each once; also fills book.edges and book.edgeColour.
void buildEdgeLinesList(ListSink& s, ListBook& book);
// A cylinder along each edge of the solid into book.cylinders; the list itself only sets
// their colour.
void buildCylinderList(ListSink& s, ListBook& book, float radius);
void buildNormalsList(ListSink& s, ListBook& book);
// Faces in their own colours (monocolor 0) or all in one colour, which present faces keep.
// The box it reports is in the solid's own coordinates.
struct FacesResult {
    int count = 0;
    V3 boxCentre{};
    V3 sceneSize{};
};
FacesResult buildFacesList(ListSink& s, ListBook& book, int32_t monocolor);
// The Hauy block model from the solid, the cell and the drawn box size.
void buildHauyList(ListSink& s, ListBook& book, const V3& sceneSize);

}  // namespace views
