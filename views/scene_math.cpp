/*
 * Holds the scene's vector helpers and turns the corners of the present faces into the numbers its
 * cameras, fog and zoom use. calcSceneBox gathers the extents and, through cornerRadius, the
 * farthest corner's distance from the origin. fitHalfWidth derives a half width from that box, and
 * the orthographic box, the perspective camera, the fog and the depth limits build on it, so the
 * box has to be filled before them. calcCellFrame stands apart, working from the engine's own cell
 * and radius.
 */
#include "views/scene_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "views/transform_matrix.h"

namespace views {

namespace {
constexpr double kPi = 3.141592654;
}

void UNITYVECTOR(V3& h, float fac) {
    double l = std::sqrt(double(h[0]) * h[0] + double(h[1]) * h[1] + double(h[2]) * h[2]);
    // Dividing the length by fac makes the division below scale by fac / l: for (3, 0, 4) and fac
    // 2, l goes from 5 to 2.5 and the result (1.2, 0, 1.6) has length 2.
    if (fac != 0) l = l / fac;
    if (l != 0) {
        for (float& c : h) c = checkedFloat(c / l);
    } else {
        h = {0, 0, 0};
    }
}

float angle(V3& u, V3& v) {
    UNITYVECTOR(u, 0);
    UNITYVECTOR(v, 0);
    double dot = double(u[0]) * v[0] + double(u[1]) * v[1] + double(u[2]) * v[2];
    return checkedFloat(mQV4UTIL::arcCos(dot));
}

void V3Subf(V3& dest, const V3& a, const V3& b) {
    for (int k = 0; k < 3; ++k) dest[k] = checkedFloat(double(a[k]) - b[k]);
}

void V3Lengthf(float& lng, const V3& v) {
    lng = checkedFloat(std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]));
}

void V3Swapf(V3& v1, V3& v2) {
    std::swap(v1, v2);
}

void V3Normalizef(V3& v) {
    float l;
    V3Lengthf(l, v);
    if (l != 0)
        for (float& c : v) c = checkedFloat(c * (1.0 / l));
}

void V3Crossf(V3& dest, const V3& a, const V3& b) {
    // Built in a local first, so dest may be the same vector as a or b.
    V3 r{checkedFloat(double(a[1]) * b[2] - double(a[2]) * b[1]),
         checkedFloat(double(a[2]) * b[0] - double(a[0]) * b[2]),
         checkedFloat(double(a[0]) * b[1] - double(a[1]) * b[0])};
    dest = r;
}

void V3Dotf(float& dot, const V3& a, const V3& b) {
    dot = checkedFloat(double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2]);
}

bool V3IsEqualf(const V3& a, const V3& b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// a and b are left normalised. The cross product of two unit vectors is only as long as the sine
// of their angle, hence the last normalisation; a zero operand gives a zero c.
void unitCross(V3& a, V3& b, V3& c) {
    UNITYVECTOR(a, 0);
    UNITYVECTOR(b, 0);
    V3Crossf(c, a, b);
    UNITYVECTOR(c, 0);
}

double pointDistance(double x1, double y1, double z1, double x2, double y2, double z2) {
    // The squared distance is rounded to float before the root, so points whose squared distance
    // rounds to 0 count as coincident.
    float sum = checkedFloat((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1) + (z2 - z1) * (z2 - z1));
    if (sum == 0) return 0;
    return std::sqrt(double(sum));
}

float vectorLength3(float x, float y, float z) {
    double s = double(x) * x + double(y) * y + double(z) * z;
    if (s == 0) return 0;
    return checkedFloat(std::sqrt(s));
}

float degToRad(float a) {
    return checkedFloat(a * kPi / 180.0);
}

float radToDeg(float a) {
    return checkedFloat(a / (kPi / 180.0));
}

float arcSin(float x) {
    // The ends are answered directly because the root below would be 0 there. Inside them asin x =
    // atan(x / sqrt(1 - x²)): 0.5 gives atan(0.577), about 0.524.
    if (x >= 1) return static_cast<float>(kPi / 2);
    if (x <= -1) return static_cast<float>(-kPi / 2);
    return checkedFloat(std::atan(x / std::sqrt(1.0 - double(x) * x)));
}

CylinderPose cylinderPose(double x1, double y1, double z1, double x2, double y2, double z2) {
    CylinderPose p;
    p.length = static_cast<float>(pointDistance(x1, y1, z1, x2, y2, z2));
    if (p.length == 0) return p;
    V3 z{0, 0, 1};
    V3 d{checkedFloat(x2 - x1), checkedFloat(y2 - y1), checkedFloat(z2 - z1)};
    UNITYVECTOR(d, 0);
    V3Crossf(p.axis, d, z);
    V3 diff;
    // The chord between two unit vectors is twice the sine of half their angle. For P2 - P1 along
    // +x the chord is 1.414, half of it 0.707, so the angle is 90 degrees.
    V3Subf(diff, z, d);
    float s;
    V3Lengthf(s, diff);
    s = s / 2;
    // Rounding can lift half the chord just past 1 for opposite directions.
    if (s > 1) s = 1;
    if (s < -1) s = -1;
    // The axis is d x z, which turns d onto z, so the angle is negated to carry z onto d: for d =
    // +x that is -90 degrees about -y.
    p.angleDeg = -radToDeg(checkedFloat(2.0 * arcSin(s)));
    // Along z the cross product vanishes. Pointing down still needs a half turn, and +y serves as
    // an axis square to z.
    if (p.axis[0] == 0 && p.axis[1] == 0 && p.axis[2] == 0) p.axis = {0, 1, 0};
    return p;
}

bool calcSceneBox(const std::vector<mBFDHQV4::FaceRecord>& faces, int faceCount, SceneBox& box) {
    if (faceCount < 4) return false;
    constexpr float kBig = std::numeric_limits<float>::max();
    // The limits start inside out, so the first corner sets both; that is why the two tests below
    // are independent and not an else-if.
    V3 mn{kBig, kBig, kBig}, mx{-kBig, -kBig, -kBig};
    for (int i = 0; i < faceCount && i < static_cast<int>(faces.size()); ++i) {
        const auto& f = faces[i];
        if (f.present == 0) continue;
        for (int j = 0; j < f.cornerCount && j < static_cast<int>(f.polygon.size()); ++j) {
            const auto& p = f.polygon[j];
            const V3 c{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
            for (int k = 0; k < 3; ++k) {
                if (c[k] < mn[k]) mn[k] = c[k];
                if (c[k] > mx[k]) mx[k] = c[k];
            }
        }
    }
    // No corner at all: the box of old, which the fit knows as none.
    if (mn[0] > mx[0]) mn = {99999, 99999, 99999}, mx = {-99999, -99999, -99999};
    for (int k = 0; k < 3; ++k) {
        box.range[k] = {mn[k], mx[k]};
        box.centre[k] = (mx[k] - mn[k]) / 2 + mn[k];
        box.size[k] = std::fabs(mx[k] - mn[k]);
    }
    box.radius = cornerRadius(faces, faceCount);
    return true;
}

float cornerRadius(const std::vector<mBFDHQV4::FaceRecord>& faces, int faceCount) {
    double r2 = 0;
    for (int i = 0; i < faceCount && i < static_cast<int>(faces.size()); ++i) {
        const auto& f = faces[i];
        if (f.present == 0) continue;
        for (int j = 0; j < f.cornerCount && j < static_cast<int>(f.polygon.size()); ++j) {
            const auto& p = f.polygon[j];
            // Squares are compared and a single root is taken at the end.
            r2 = std::max(r2, p.x * p.x + p.y * p.y + p.z * p.z);
        }
    }
    return static_cast<float>(std::sqrt(r2));
}

float viewRadius(const V3& s) {
    double r = mQV4UTIL::max3(s[0], s[1], s[2]);
    // Half the sum wins for compact boxes, the largest extent for long ones: 2, 2, 2 gives 3,
    // while 10, 1, 1 gives 10 rather than 6.
    double half = (double(s[0]) + s[1] + s[2]) / 2;
    return static_cast<float>(r > half ? r : half);
}

float sceneUnit(float maxDistance, float cornerRadius) {
    // The order is the preference; zero, negative, infinite and NaN lengths are passed over, and
    // the final 1 keeps the unit usable as a divisor.
    for (float u : {maxDistance, cornerRadius})
        if (u > 0 && std::isfinite(u)) return u;
    return 1;
}

double depthReach(const SceneBox& box) {
    // Axes reach 1.19 largest distances from the crystal's origin, normals and labels stand out
    // from the faces, the cell frame's corners reach sqrt 3 radii from the centre.
    constexpr double kBeyondTheCorners = 2.5;
    // The extents ignore where the solid lies, while the fit counts from the origin, so the larger
    // one covers a solid far off centre.
    return kBeyondTheCorners * std::max(double(viewRadius(box.size)), double(fitHalfWidth(box)));
}

double orthoEyeDistance(const SceneBox& box) {
    return 2 * depthReach(box);
}

FogRange fogRange(const SceneBox& box, double centreDistance) {
    const double r = fitHalfWidth(box);
    return {centreDistance - r, centreDistance + r};
}

float fitHalfWidth(const SceneBox& box) {
    if (box.radius > 0 && std::isfinite(box.radius)) return box.radius * kFitMargin;
    return viewRadius(box.size) / 2;
}

float orthoHalfWidth(const SceneBox& box, float translateZ) {
    const float fit = fitHalfWidth(box);
    float d = fit - translateZ;
    const float dMin = fit * kMinBoxShare;
    // Written as a negated comparison so that NaN is caught too. With a fit of 2, a translation of
    // 1.5 gives 0.5, and 3 would give -1 but yields 0.02; the tiny constant keeps the width
    // positive when the fit itself is 0.
    if (!(d > dMin)) d = dMin > 0 ? dMin : 1e-6f;
    return d;
}

float maxOrthoTranslateZ(const SceneBox& box) {
    const float fit = fitHalfWidth(box);
    // The translation at which orthoHalfWidth just reaches its lower limit; the two must use the
    // same share.
    return fit - fit * kMinBoxShare;
}

OrthoBox orthoBox(const SceneBox& box, float translateZ, float w, float h, int splitScreen) {
    OrthoBox b;
    double d = orthoHalfWidth(box, translateZ);
    if (w == 0) err::raise(err::DivisionByZero);
    // d is the half width of the shorter side of the canvas, so the box of the solid fits
    // the canvas whichever way round the canvas is; a crystal long along the screen's
    // height would otherwise lose its ends on a canvas wider than high.
    double halfW = d, halfH = d * (double(h) / w);
    // With d = 1, an 800 x 400 canvas gets half sizes 2 and 1, a 400 x 800 one 1 and 2.
    if (h < w) {
        if (h == 0) err::raise(err::DivisionByZero);
        halfW = d * (double(w) / h);
        halfH = d;
    }
    switch (splitScreen) {
        case 0:
        case 3:
        case 4:
            b.left = -halfW, b.right = halfW;
            break;
        case 1:
        case 2:
            // Each half of the canvas keeps the scale of the whole.
            b.left = -halfW / 2, b.right = halfW / 2;
            break;
        // Other modes return with valid still false and the limits at 0.
        default:
            return b;
    }
    b.valid = true;
    b.bottom = -halfH;
    b.top = halfH;
    // Everything drawn about the turning centre, which the zoom translation moves towards the
    // eye; in the crystal's own measure, so the depth buffer resolves it at any size.
    const double centre = orthoEyeDistance(box) - translateZ, reach = depthReach(box);
    // The eye distance is twice the reach, so without zoom the near plane lies one reach ahead of
    // the eye. The zoom limit stays below one fit and the reach is at least 2.5 fits, so zooming
    // up to that limit keeps it in front.
    b.nearZ = centre - reach;
    b.farZ = centre + reach;
    return b;
}

PerspectiveFit perspectiveFit(const SceneBox& box, double fovY, double w, double h) {
    PerspectiveFit p;
    const double r = fitHalfWidth(box);
    double half = degToRad(static_cast<float>(fovY / 2));
    // The field of view is vertical; across a canvas narrower than high it is narrower.
    if (w > 0 && h > 0 && w < h) half = std::atan(std::tan(half) * w / h);
    // Sine, not tangent: the view's edges touch the sphere instead of cutting its middle plane.
    // For r = 1 and 60 degrees the eye stands at 2, where the tangent would give 1.73 and clip the
    // outline.
    p.eyeDistance = r / std::sin(half);
    p.nearDist = r * 0.05;
    p.farDist = p.eyeDistance + 4 * r;
    return p;
}

float zoomStep(const V3& s) {
    return static_cast<float>(mQV4UTIL::max3(s[0], s[1], s[2]) / 10);
}

void calcCellFrame(CellCorners& cc) {
    static const int kUVW[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Listed from corners 0, 2, 5 and 7, no two of which share an edge, so their three edges each
    // make up the twelve without repeats.
    static const int16_t kEdges[12][2] = {{0, 1}, {0, 3}, {0, 4}, {2, 1}, {2, 3}, {2, 6},
                                          {5, 1}, {5, 4}, {5, 6}, {7, 3}, {7, 4}, {7, 6}};
    V3 mn{1.0e30f, 1.0e30f, 1.0e30f}, mx{0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        // Shifting by half a cell puts the cell's middle at the origin before the conversion to
        // Cartesian axes.
        mBFDHQV4::Vec3f v{kUVW[i][0] - 0.5f, kUVW[i][1] - 0.5f, kUVW[i][2] - 0.5f};
        mBFDHQV4::vectorToCartesian(v, 1);
        for (int k = 0; k < 3; ++k) {
            cc.corner[i][k] = v[k];
            if (v[k] < mn[k])
                mn[k] = v[k];
            else if (v[k] > mx[k])
                mx[k] = v[k];
        }
    }
    float extent = static_cast<float>(mQV4UTIL::max3(mx[0] - mn[0], mx[1] - mn[1], mx[2] - mn[2]));
    float r = mBFDHQV4::getMaxRadius();
    if (r == 0) r = 1;
    // Dividing by this makes the largest extent twice the engine's radius: extent 6 and radius 1.5
    // give scale 2 and a frame 3 across.
    float scale = extent / r / 2;
    // Raised before centre, edge and radius are written, so those keep their earlier values.
    if (scale == 0) err::raise(err::DivisionByZero);
    for (auto& c : cc.corner)
        for (float& x : c) x = checkedFloat(double(x) / scale);
    for (int k = 0; k < 3; ++k) {
        mn[k] = checkedFloat(double(mn[k]) / scale);
        mx[k] = checkedFloat(double(mx[k]) / scale);
        cc.centre[k] = (mx[k] + mn[k]) / 2;
    }
    for (int j = 0; j < 12; ++j) cc.edge[j] = {kEdges[j][0], kEdges[j][1]};
    cc.radius = static_cast<float>(2 * mQV4UTIL::max2(mQV4UTIL::max2(mx[0], mx[1]), mx[2]));
}

int16_t nextStereoMode(int16_t current, int16_t sn) {
    // Added in a wider type so the sum cannot wrap before the range check. The result is not
    // confined to the modes in use: 4 plus 1 gives 5, for which orthoBox reports no box.
    return conv::toInt16(static_cast<long long>(current) + sn);
}

const char* stereoModeText(int mode) {
    switch (mode) {
        case 1:
            return "Stereo-Pair (Relaxed-Eye)";
        case 2:
            return "Stereo-Pair (Cross-Eye)";
        case 3:
            return "Color Anaglyph";
        case 4:
            return "Greyscale Anaglyph";
        default:
            return "";
    }
}

}  // namespace views
