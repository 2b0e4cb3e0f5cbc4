// WulffState, NetSurface: the stereographic projection of the face normals.
#pragma once
// The stereographic projection of the crystal's face normals (its poles) over a Wulff net or
// a polar net, turned as the 3D view shows the crystal. The net is drawn once into the
// picture's persistent background and kept; a redraw only clears and draws the poles again.
// The picture is reached through NetSurface, so this module knows no toolkit.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace mWULFF {

using Vec3f = std::array<float, 3>;

// The net picture (pbSP) as the module draws on it: pixel coordinates, y downwards; colours
// are program colours (red in the low byte).
class NetSurface {
  public:
    virtual ~NetSurface() = default;
    virtual float width() const = 0;
    virtual float height() const = 0;
    // "!" while the persistent background holds the current net, "" when it must be redrawn.
    virtual std::string tag() const = 0;
    virtual void setTag(const std::string& t) = 0;
    virtual void setForeColor(int32_t c) = 0;
    virtual int32_t foreColor() const = 0;
    virtual void setFillTransparent(bool on) = 0;
    virtual void setFillColor(int32_t c) = 0;
    virtual void setDotted(bool on) = 0;
    // Drawing goes into the persistent image while on, onto the shown picture only while off.
    virtual void setPersistent(bool on) = 0;
    // The background picture (the shaded sphere) becomes the picture's background.
    virtual void layBackgroundPicture() = 0;
    // What was drawn persistently becomes the new background.
    virtual void takeImageAsBackground() = 0;
    // Clears the drawing back to the background.
    virtual void cls() = 0;
    virtual void clipEllipse(int left, int top, int right, int bottom) = 0;
    virtual void clipRect(int left, int top, int right, int bottom) = 0;
    virtual void releaseClip() = 0;
    // Pixels outside the picture or the clip region read as -1 and are not written.
    virtual int32_t getPixel(int x, int y) = 0;
    virtual void setPixel(int x, int y, int32_t c) = 0;
    virtual void line(float x1, float y1, float x2, float y2, int32_t colour) = 0;
    // A circle outline in colour, filled with the fill colour unless the fill is transparent.
    virtual void circle(float x, float y, float r, int32_t colour) = 0;
    // Text with its top-left corner at (x, y), in the picture's font, black.
    virtual void text(int x, int y, const std::string& s) = 0;
};

struct WulffState {
    int16_t mode = 0;        // 0 upper, 1 lower, 2 both hemispheres
    int16_t netKind = 0;     // exactly 1: Wulff net, else polar net
    int16_t lines = 0;       // not 0: a line from the centre to each pole
    int16_t blackPoles = 0;  // not 0: every pole black
    int16_t labels = 0;      // not 0: the face's label beside its pole
    int32_t clipLeft = 0, clipRight = 0, clipTop = 0, clipBottom = 0;
};
WulffState& wulffState();
void resetWulffState();

// The scene's orientation (CX_GetMatrix, OpenGL column order); identity while unset.
std::function<void(std::array<float, 16>&)>& matrixSource();

constexpr float kNetRadius = 230.0f / 2;
constexpr float kDegToRad = 0.017453292f;
// STEREOXY's answer for a pole the hemisphere mode does not show.
constexpr float kHidden = 20000;

void WULFF_setOptions(NetSurface& pic, int16_t mode, int16_t netKind, int16_t lines,
                      int16_t blackPoles, int16_t labels);
void WULFF_draw(NetSurface& pic);
void Wulff_draw2(NetSurface& pic, float cx, float cy, float R);
// The projected point (px, py) of one pole, y up; turns v into the unit direction of its
// projection (x, y) and the normalised z. (kHidden, 0) for a pole not shown.
std::array<float, 2> STEREOXY(float R, Vec3f& v);
void spot(NetSurface& pic, float x, float y, float r, int32_t colour);
void drawPOLARNET(NetSurface& pic, float cx, float cy, float R);
void drawWULFF(NetSurface& pic, float cx, float cy, float R);
void SW_CIRCLE(NetSurface& pic, float x, float y, float r);
void drawAliasBresenhamCircle(NetSurface& pic, float x, float y, float r, int32_t colour);
int32_t blendColor(int32_t a, int32_t b, float t);

}  // namespace mWULFF
