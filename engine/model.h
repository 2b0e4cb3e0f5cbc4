// EngineState, FaceRecord, PolygonVertex, BFDHOptions, TwinSettings: the crystal model.
#pragma once
// The crystal model: one crystal at a time, kept in the engine module mBFDHQV4.
//
// Every field the other subsystems read or write lives in one plain struct, EngineState,
// reached through mBFDHQV4::engine(). There is one instance for the whole program; tests
// start from a clean one with mBFDHQV4::resetEngine(). Widths follow the stored forms:
// 16-bit counts and flags, 32-bit floats for the cell, planes and records, 64-bit floats for
// vertex coordinates, 32-bit RGB colours with red in the low byte.
//
// Arrays are 0-based with an explicit count beside them:
//   faceList     elements 0 .. faceCount - 1 are the faces, one spare record may follow;
//   plane arrays elements 0 .. planeCount - 1 are the planes (allocatePlanes sizes them);
//   solidVertices / vertexFaces  rows 0 .. vertexCount - 1 are the vertices of the last build.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mBFDHQV4 {

using Vec3f = std::array<float, 3>;
using Vec3d = std::array<double, 3>;
// Row i, column j: m[i][j].
using Mat3f = std::array<std::array<float, 3>, 3>;
// a, b, c, alpha, beta, gamma (angles in degrees or radians, as each routine says).
using CellArray = std::array<float, 6>;

// One corner of a face polygon, in polygon coordinates (shifted by minus solidCentre).
struct PolygonVertex {
    double x = 0;
    double y = 0;
    double z = 0;
    int16_t vertex = 0;  // row of this corner in solidVertices
};

// One face of the solid.
struct FaceRecord {
    int16_t individual = 0;   // 0; after a twin 1 for the first individual, 2 for the copies
    int16_t cornerCount = 0;  // corners in polygon
    int32_t colour = 0;       // RGB, red in the low byte
    int16_t present = 0;      // not 0 when the face has a polygon on the solid (1 or -1)
    std::string label;        // h, k, l run together, blank-padded to 10 characters (setLabel)
    Vec3f normal{};           // unit normal of the plane, Cartesian
    Vec3f centre{};           // mean of the polygon's corners, polygon coordinates
    float distance = 0;       // central distance D
    float distance0 = 0;      // D when the record was built
    std::vector<PolygonVertex> polygon;  // 0 .. cornerCount - 1, counter-clockwise from outside

    // Stores text left-aligned in the 10-character label, padded with blanks, cut after 10.
    void setLabel(const std::string& text);
};

// The label of the face (h k l): the general texts of the three indices run together
// ((1 -1 0) gives "1-10      ").
std::string makeLabel(float h, float k, float l);

// Options of a BFDH run; kept between runs. Flags are 0 (clear) or 1 (ticked).
struct BFDHOptions {
    int16_t law = 0;       // 0 D = 1/d, 1 D = Exp(-kd), 2 D = d Exp(-kd)
    int16_t maxIndex = 0;  // 0 = automatic limit per axis
    float k = 0;
    int16_t maximiseFacets = 0;
    int16_t applyXRD = 0;
    int16_t launchViewer = 0;  // write and open "BFDH.wrl" after every solid build
    int16_t randomColors = 0;
    int16_t showStereo = 0;
    int16_t showHKLD = 0;
    std::string statusText;  // status text of the last BFDH run
};

// The twin dialog's settings as the twin command last applied them.
struct TwinSettings {
    int16_t twinType = 0;  // 0 parallel growth by translation, 1 rotation, 2 reflection
    int16_t randomShift = 0;
    int16_t useTwinColor = 0;
    int32_t twinColor = 0;
    float twinAngle = 0;  // degrees
    int16_t compositionPlane = 0;
    Vec3f twinVector{};  // Cartesian: shift (0), unit axis (1) or unit mirror normal (2)
    std::array<int16_t, 3> twinHKL{};
};

// The planes a BFDH enumeration found, five parallel arrays.
struct HKLCandidates {
    std::vector<float> h;
    std::vector<float> k;
    std::vector<float> l;
    std::vector<float> d;          // interplanar spacing, the cell's length unit
    std::vector<float> xrdFactor;  // XRD enhancement factor (1 leaves D unchanged)
};

struct PaletteEntry {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};

// The engine module's state, in the module's order.
struct EngineState {
    Vec3f solidCentre{};     // centre of the bounding box (seeded with the origin)
    int16_t solidValid = 0;  // 1 when the last solid can be drawn
    int16_t faceCount = 0;
    int16_t absentCount = 0;
    std::vector<FaceRecord> faceList;
    std::string crystalTitle;
    int16_t twinApplied = 0;          // -1 after a twin operation
    std::array<float, 7> unitCell{};  // a, b, c, alpha, beta, gamma (degrees); [6] stays 0
    Mat3f directMatrix{};             // rows: basis vectors a, b, c
    Mat3f reciprocalMatrix{};         // inverse of directMatrix; columns: a*, b*, c*
    float maxDistance = 0;
    float maxRadius = 0;
    float minRadius = 0;
    std::string cellText;
    int16_t pointGroup = 0;

    int16_t planeCount = 0;
    std::vector<float> planeH;
    std::vector<float> planeK;
    std::vector<float> planeL;
    std::vector<float> planeDistance;      // D as last applied
    std::vector<float> planeWorkDistance;  // D the solid is built from
    std::vector<float> planeNormalX;
    std::vector<float> planeNormalY;
    std::vector<float> planeNormalZ;

    std::vector<Vec3d> solidVertices;  // rows 0 .. 5N of a build
    int16_t vertexCount = 0;
    std::vector<std::string> vertexFaces;  // ".3.7.12." : the planes each vertex lies on
    // Per plane, the rows of its face's corners counter-clockwise seen from outside, as the
    // last vertex search found them (empty: no face, or not known); the face polygons follow
    // them where they name the same corners as vertexFaces.
    std::vector<std::vector<int16_t>> faceRings;
    // Not 0 when the planes of the last vertex search do not close (the faces enclose no
    // crystal): the vertices are then the corners the planes do make, and a face the solid
    // leaves open keeps those it has.
    int16_t solidOpen = 0;

    BFDHOptions bfdhOptions;

    HKLCandidates hklCandidates;
    int32_t candidateCount = 0;
    std::array<PaletteEntry, 257> randomPalette{};
    float maxCellEdge = 0;

    TwinSettings twinSettings;
};

// The program's one engine state.
EngineState& engine();
// Back to the state at program start: all numbers 0, texts empty, arrays unallocated.
void resetEngine();

// Sizes the eight working plane arrays to count elements, all 0 (planeCount is not set).
void allocatePlanes(int count);

// ---- getters -------------------------------------------------------------------------
float getMaxDistance();
float getMaxRadius();
float getMinRadius();
std::string getCellText();
int16_t getVertexCount();
// unitCell(i), i in 0..6; HabError Subscript otherwise.
float getCellValue(int16_t i);
// Column 0 h, 1 k, 2 l, 3 D of plane i; other columns 0. HabError Subscript for a bad i.
float getPlaneValue(int16_t i, int16_t column);
float getBFDHDistance(int16_t i);
void setPointGroup(int16_t n);

// ---- cell metric (cell.cpp) ------------------------------------------------------------
// The 64-bit factor that turns degrees into radians everywhere in the engine.
inline constexpr double kDegToRad = 0.017453292519943;

// The message of a cell the engine cannot build a crystal in.
inline constexpr const char* kInvalidCellText = "Invalid unit cell parameters";
// True when the cell (a, b, c, alpha, beta, gamma in degrees) can hold a crystal: finite
// numbers, positive edges, angles between 0 and 180 degrees that close a cell, and a direct
// matrix that can be inverted. The face table, the documents and their writers all use this
// one rule, so a cell the program accepts is one it can build, save and open again.
bool cellUsable(const CellArray& cell);
// HabError (5, "Invalid unit cell parameters") unless cellUsable.
void checkCell(const CellArray& cell);

// cell in degrees. Rebuilds both matrices; unitCell and cellText keep their values.
// Returns false when the cell was rejected as singular (the message has been shown).
bool setCellParameters(const CellArray& cell);
// workingCell with the angles in radians. Returns false when the cell is singular: the user
// is told "Invalid unit cell parameters", directMatrix holds the new rows and
// reciprocalMatrix its previous values, so the caller must not build a solid from it.
// Angles that cannot close a cell raise HabError before either matrix changes.
bool buildCellMatrices(const CellArray& workingCell);
// Inverse of A into Inv; false (Inv untouched) when |det| < 1e-6.
bool solve3x3(const Mat3f& A, Mat3f& Inv);
double square(double x);
// (h, k, l) in place -> unit normal of the plane, Cartesian; (0 0 0) gives (0, 0, 0).
void hklToNormal(Vec3f& v);
// isDirection != 0: [uvw] -> u a + v b + w c; else (hkl) -> h a* + k b* + l c* (not unit).
void vectorToCartesian(Vec3f& v, int16_t isDirection);

// ---- solid (solid.cpp) -------------------------------------------------------------------
// findVertices, buildFacePolygons, then the VRML world when launchViewer is set.
void buildSolid();
// Intersects the working planes into the vertices of the convex solid.
//
// The corners are those of the polytope of the half-spaces (qhull's hull of their dual
// points), computed about a point deep inside them with the planes' distances from it taken
// in long double: a closed solid at any scale and at any distance from the origin, which a
// plane beyond it does not change. It is read at the precision of the 32-bit planes, never
// coarser than a ten-thousandth of the solid's size:
//   - corners where one point lies on all their planes within three roundings of the planes'
//     numbers are one corner (at a tip of many faces that rounding makes a cluster of tiny
//     ones);
//   - a plane without a face that passes within that rounding of a corner goes through it;
//   - planes that all lie within the sum of their roundings of one another at every corner of
//     the solid (neighbouring faces, or a plane without a face and the faces at its highest
//     corner) are one face, named by the first of them in the table; the others make no face
//     and pass through its corners. Planes farther apart are faces of their own, however thin,
//     and so are the planes of a chain in which each lies that close only to the next, so
//     which faces there are does not depend on the order of the table.
// Each vertex lies where the first three of its planes (in table order) meet, as the loop over
// every plane triple computes that point in 32-bit arithmetic, when that point lies within
// 1e-5 of the solid's size of the corner (ordinary crystals about their origin get exactly the
// vertices that loop gives); otherwise, and for a crystal more than 16 times its size from its
// origin, at the corner of the polytope.
//
// HabError (Overflow) with a plain reason when no solid can be built from them: a crystal
// smaller than 64 roundings of the 32-bit distances of its planes (about 2.6e5 times its size
// from its origin), one more than 1e11 times as wide as it is thick (beyond what 64-bit numbers
// shape), planes whose numbers are no numbers, or qhull failing on them. Planes that hold no
// volume give no vertices and no error; planes that do not close give the corners they make
// and set solidOpen.
void findVertices();
// p inside (or within 0.0001 of) every working half-space; true with no planes.
bool isInsideAllPlanes(const Vec3f& p);

// Writes the VRML world of the current solid to a path. The exports install it (the engine
// does not link the writers); without a writer nothing is written.
using VRMLWriter = std::function<void(const std::string& path)>;
void setVRMLWriter(VRMLWriter writer);
// Where "BFDH.wrl" goes: the program folder when it is writable, else the per-user program
// folder ($XDG_DATA_HOME/Habitor/, created when missing).
std::string bfdhWorldPath();

// ---- face polygons (polygons.cpp) ---------------------------------------------------------
// Orders each face's vertices into its polygon, sets present flags, centres and the
// distance range. Esc ends the pass early; faces not reached are then absent.
void buildFacePolygons();
// Reorders list[0..n-1] (n >= 4) into a walk around the face.
void orderPolygonVertices(std::vector<int16_t>& list, int16_t n);
// a . (b x c), returned as a 32-bit float.
float tripleProduct(const Vec3d& a, const Vec3d& b, const Vec3d& c);
// Reverses list[0..n-1]; size is the list's upper index.
void reverseIndexList(std::vector<int16_t>& list, int16_t n, int16_t size);
// Rebuilds the working planes from faceList when planeCount differs from faceCount: normals
// and work distances from the faces, indices and distances kept (see facePlanes).
void loadPlanesFromFaces();

}  // namespace mBFDHQV4
