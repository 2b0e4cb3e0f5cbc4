// clHiddenLine, VectorSurface: the vector view's software renderer.
#pragma once
// The vector view: the solid drawn without OpenGL. Front faces are filled with flat shading
// into a z-buffered copy of a picture's 32-bit frame, their edges drawn as depth-tested black
// lines, the frame written back and a frame-rate text put over it. Everything works in
// integer fixed point (one pixel = 65535) on the view's own buffers; the picture it draws
// into is reached through VectorSurface, so this file knows no toolkit.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace views {

// What the view needs of the picture it draws into.
class VectorSurface {
  public:
    virtual ~VectorSurface() = default;
    virtual float innerWidth() const = 0;
    virtual float innerHeight() const = 0;
    // Clears the persistent image to the background colour (keeping one from now on).
    virtual void clearToBackground() = 0;
    // Copies up to bytes bytes of the persistent image (blue in bits 0..7, green 8..15, red
    // 16..23, row after row) into buffer; answers the number of bytes copied.
    virtual int32_t getBitmapBits(int32_t bytes, uint32_t* buffer) = 0;
    virtual void setBitmapBits(int32_t bytes, const uint32_t* buffer) = 0;
    // Text with its top-left corner at (x, y), in the picture's font and text colour.
    virtual void textOut(int x, int y, const std::string& text) = 0;
    // Shows the persistent image.
    virtual void repaint() = 0;
};

// One corner in screen coordinates: x to the right, y downwards (pixels), depth (larger is
// farther), as the frame projects it.
struct ScreenPoint {
    float sx = 0, sy = 0, sz = 0;
};
using PointTable = std::vector<ScreenPoint>;

class clHiddenLine {
  public:
    clHiddenLine() = default;

    void setControls(VectorSurface* pb_);
    void Refresh() { DrawIt(); }

    // ---- state ----
    VectorSurface* targetBox = nullptr;
    float boxWidth = 0, boxHeight = 0;
    float centreX = 0, centreY = 0;
    int32_t bitmapBytes = 0;
    float viewScale = 0;
    std::vector<uint32_t> pixelBuffer;  // pixel (x, y) at y * width + x
    std::vector<int32_t> zBuffer;       // one entry more than there are pixels
    std::vector<int32_t> rowLeftX, rowRightX, rowLeftZ, rowRightZ;  // rows 0 .. height
    std::array<float, 16> sceneMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float framesPerSecond = 0;

    // Where the frame takes the scene's rotation (CX_GetMatrix of the scene) and its clock
    // (seconds since midnight); the window fills the first, tests replace the second.
    std::function<void(std::array<float, 16>&)> matrixSource;
    std::function<float()> timer;
    // The scene's zoom: model units across half the picture's shorter side, and the radius of
    // the crystal about its centre. Without it a model unit is a quarter of the shorter side.
    struct Zoom {
        float halfWidth = 0, radius = 0;
    };
    std::function<Zoom()> zoomSource;

    // ---- frame (hidden_line_frame.cpp) ----
    void initBuffers();
    // viewScale from the scene's zoom.
    void applyZoom(const Zoom& z);
    void DrawIt();
    void light(int32_t colour, const std::array<float, 3>& e, int32_t& shaded);

    // ---- rasteriser (hidden_line_raster.cpp) ----
    void clearZBuffer();
    void DrawPolygon(const PointTable& pts, const std::array<float, 3>& e, int red, int green,
                     int blue);
    void drawLine3D(const PointTable& pts, int a, int b, int width);

    // The same as the frame computes for a model point with the current sceneMatrix.
    ScreenPoint project(double x, double y, double z) const;
    std::array<float, 3> eyeNormal(const std::array<float, 3>& n) const;

  private:
    void scanEdge(const PointTable& pts, int a, int b, bool bottomEdge);
    void darkenFringe(int64_t i, int64_t j);
    static void lerpColor(uint32_t c1, uint32_t c2, float t, uint32_t& out);
    int32_t zAt(int64_t i) const;
    void setPixel(int64_t i, uint32_t c);
};

// Seconds since local midnight as a 32-bit float (the frame-rate clock).
float secondsSinceMidnight();

}  // namespace views
