// NetState, NetFace, NetVertex: the flat net of a solid and its unfolding.
#pragma once
// The flat net of a solid: its faces laid out in the plane of the net window's preview, the
// unfolding that makes it, and the small vector helpers the unfolding, the page fit and the
// face drawing share. Everything here is plain data and arithmetic; the window (nets/qt)
// holds one NetState for as long as it is open.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/model.h"

namespace nets {

// One corner of a face in space.
struct NetVertex {
    float x = 0, y = 0, z = 0;
    int16_t id = 0;  // the corner's row in the solid's vertex list
};

// Working copy of one present face; vertices 0..vertexCount, the last repeating the first.
struct NetWorkFace {
    int16_t vertexCount = 0;
    int32_t color = 0;
    std::string label;
    std::array<float, 3> normal{};
    std::vector<NetVertex> vertices;
};

// One face of the flat net: rows 0..vertexCount of (x, y, id); the last row closes the
// polygon. Edge k runs from row k-1 to row k.
struct NetFace {
    int16_t vertexCount = 0;
    int32_t color = 0;
    std::string label;
    std::vector<std::array<float, 3>> points;
};

// The net window's net.
struct NetState {
    std::vector<NetWorkFace> netWorkFaces;
    std::vector<int16_t> placedFlags;
    std::vector<NetFace> netFaces;
    int16_t unfoldedCount = 0;  // faces 0..unfoldedCount-1 are shown, printed and saved
    int16_t netFaceCount = 0;
    int16_t startFace = 0;
    std::string netTitle;
    bool netReady = false;
    int overlapPairs = 0;  // pairs of faces of the last unfolding that overlap on the paper
    // Placed faces the last unfolding looked at while it sought places clear of the others:
    // the overlap test's grid keeps them to the neighbourhood of each face it attaches.
    long long overlapLooks = 0;
    std::string logTab = "\t";
    bool logShown = false;  // the log box is visible: neighbour lines are logged
    std::string log;        // the log box's text
};

// Texts an unfolding leaves for the window; a field stays empty when the run did not reach it.
struct NetTexts {
    std::optional<std::string> details;     // status panel 1
    std::optional<std::string> titlePanel;  // status panel 2
    std::optional<std::string> caption;     // Label1
};

// Unfolds the present faces of faceList[0..faceCount] into net.netFaces over a preview of
// previewWidth x previewHeight units. A failure raises HabError; the texts reached so far are
// in texts and net.netReady is false. Faces that no shared edge joins to the starting face
// form further pieces, each unfolded on its own and set beside the pieces before it.
void PolyNet(NetState& net, const std::vector<mBFDHQV4::FaceRecord>& faceList, int16_t faceCount,
             float previewWidth, float previewHeight, NetTexts& texts);

// ---- shared geometry ------------------------------------------------------------------
// Faces sharing an edge with net face i, in edge order (one entry per edge and sharing face),
// as many as there are: a face of a prism of thousands of rows has thousands of neighbours.
// HabError Subscript when there is none. Logs a line while net.logShown.
std::vector<int16_t> getNeighbors(NetState& net, int16_t i);
float vertexDistance(const NetState& net, int16_t f, int16_t a, int16_t b);
inline constexpr double kNetPi = 3.141592654;
double netArcCos(double x);
float length2D(const float* v);
float length3D(const float* v);
void normalize2D(float* v);
float netAngle2(const float* u, const float* v);
float edgeAngle(float* u, float* v);  // normalises both
inline double netMin(double a, double b) {
    return a <= b ? a : b;
}

// Pairs of faces of the net whose areas overlap (touching along an edge is no overlap).
int countOverlaps(const NetState& net);

// Turns every point of faces 0..netFaceCount-1 about the preview origin (radians; with y
// downwards a positive angle turns clockwise on the screen).
void rotateNet(NetState& net, float angle);

// "n Faces, e Edges, v Vertices", v being the largest corner id plus 1; a net without faces
// has no corners at all.
std::string detailsText(int faces, int edges, int largestId);

}  // namespace nets
