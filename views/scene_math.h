// SceneBox, OrthoBox, PerspectiveFit, CylinderPose: the scene's vector arithmetic.
#pragma once
// The scene's own vector arithmetic and the numbers its projections, zoom and drags work
// from. No OpenGL and no toolkit: the scene class forwards to these, tests call them directly.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/model.h"
#include "views/view_state.h"

namespace views {

using V3 = std::array<float, 3>;

// h gets unit length for fac = 0, length |fac| otherwise (reversed for fac < 0); 0 stays 0.
void UNITYVECTOR(V3& h, float fac);
// Normalises both in place; the angle between them in radians.
float angle(V3& u, V3& v);
void V3Subf(V3& dest, const V3& a, const V3& b);
void V3Lengthf(float& lng, const V3& v);
void V3Swapf(V3& v1, V3& v2);
void V3Normalizef(V3& v);
void V3Crossf(V3& dest, const V3& a, const V3& b);
void V3Dotf(float& dot, const V3& a, const V3& b);
bool V3IsEqualf(const V3& a, const V3& b);
void unitCross(V3& a, V3& b, V3& c);
double pointDistance(double x1, double y1, double z1, double x2, double y2, double z2);
float vectorLength3(float x, float y, float z);
float degToRad(float a);
float radToDeg(float a);
float arcSin(float x);

// Where a cylinder from P1 to P2 goes: its length, and the turn (degrees about axis) that
// carries +z onto P2 - P1. length 0 means nothing is drawn.
struct CylinderPose {
    float length = 0;
    V3 axis{};
    float angleDeg = 0;
};
CylinderPose cylinderPose(double x1, double y1, double z1, double x2, double y2, double z2);

// The bounding box of the drawn solid.
struct SceneBox {
    V3 size{};  // extent per axis
    V3 centre{};
    std::array<std::array<float, 2>, 3> range{};  // min, max per axis
    float radius =
        0;  // distance of the farthest drawn corner from the origin, which the view turns about
};
// Box of the present faces' corners; false (box untouched) with fewer than 4 faces.
bool calcSceneBox(const std::vector<mBFDHQV4::FaceRecord>& faces, int faceCount, SceneBox& box);
// The farthest distance of a present face's corner from the origin (0 without corners).
float cornerRadius(const std::vector<mBFDHQV4::FaceRecord>& faces, int faceCount);

// The view radius R of the box's extents.
float viewRadius(const V3& sceneSize);

// The length, in the solid's coordinates, that the view's own sizes are measured in: the
// crystal's largest central distance (its farthest corner when it has none). The edge
// cylinders, the normals, the axis tips, the light's place and the clipping and fog depths are
// set for a crystal whose largest central distance is 1, and the display lists hold every
// solid in this unit, so a crystal is drawn alike whatever the size of its numbers, and OpenGL
// works with numbers near 1 (its 32-bit lighting would square lengths of 1e20 past the range).
float sceneUnit(float maxDistance, float cornerRadius);
// How far from the turning centre the depth of the view has to reach: the crystal with its
// axes, normals, cell frame and labels, which stand out beyond its corners.
double depthReach(const SceneBox& box);
// The orthographic view looks from this far in front of the turning centre, beyond all that is
// drawn, so that everything lies ahead of the eye as it does for the perspective camera and
// the fog, which grows with the distance from the eye, falls alike in both projections.
double orthoEyeDistance(const SceneBox& box);
// Linear fog for a turning centre at centreDistance in front of the eye: clear on the near side
// of the sphere the fitted crystal turns in, the background's colour on its far side.
struct FogRange {
    double start = 0, end = 0;
};
FogRange fogRange(const SceneBox& box, double centreDistance);
// How far the farthest corner of a fitted crystal stays inside the edge of the canvas.
constexpr float kFitMargin = 1.04f;
// Half the shorter side of the view, in model units, for the crystal shown whole: the sphere
// through its farthest corner about the turning centre, with a margin, so that it stays whole
// however it is turned. A box without corners falls back on R / 2.
float fitHalfWidth(const SceneBox& box);
// d never falls below this share of the fit, so zooming in past the box stops at a small box
// instead of turning it inside out.
constexpr float kMinBoxShare = 0.01f;
// The half width d of the orthographic box, and of the vector view, at a zoom translation.
float orthoHalfWidth(const SceneBox& box, float translateZ);
// The largest zoom translation the orthographic box still shows upright.
float maxOrthoTranslateZ(const SceneBox& box);

struct OrthoBox {
    bool valid = false;  // false: no box for that stereo mode
    double left = 0, right = 0, bottom = 0, top = 0, nearZ = 0, farZ = 0;
};
// The orthographic box for a w x h canvas: half the shorter side spans d, the longer side
// follows the canvas's proportions; a side-by-side half keeps the scale of the whole canvas.
// Its depth holds the whole crystal at any turn and zoom, seen from orthoEyeDistance.
OrthoBox orthoBox(const SceneBox& box, float translateZ, float w, float h, int splitScreen);

// The perspective camera for a w x h canvas with a vertical field of view fovY (degrees): the
// eye's distance from the turning centre at which the fit's sphere fills the shorter side, and
// near and far planes around the whole crystal.
struct PerspectiveFit {
    double eyeDistance = 0, nearDist = 0, farDist = 0;
};
PerspectiveFit perspectiveFit(const SceneBox& box, double fovY, double w, double h);

// One wheel or key zoom step: a tenth of the largest box extent.
float zoomStep(const V3& sceneSize);

// The unit cell as a frame around the solid, from the engine's cell and largest radius.
// Raises DivisionByZero for a cell without extent (corners then hold the unscaled cell).
void calcCellFrame(CellCorners& cc);

// Stereo step: the next value of bSplitScreen for a step of sn (Overflow past 16 bits).
int16_t nextStereoMode(int16_t current, int16_t sn);

// The texts the status line shows for a stereo mode.
const char* stereoModeText(int mode);

}  // namespace views
