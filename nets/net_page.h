// PageGeometry, NetSurface, FaceStyle: the net laid out on a page and drawn.
#pragma once
// Laying the net out on a page and drawing its faces with their glue flaps. The drawing goes
// to a NetSurface, which the window's preview and the printer implement.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "nets/net_model.h"

namespace nets {

// The printer page as the preview sees it, in printer pixels.
struct PageGeometry {
    float pageWidthPx = 0;
    float pageHeightPx = 0;
    float pageAspect = 0;
    float previewZoom = 0;  // preview pixels per printer pixel of the largest page that fits
};
// Page size from the paper in printer pixels and the preview's inner size. A page of no size
// gives zeros.
PageGeometry pageGeometry(float paperWidthPx, float paperHeightPx, float previewWidth,
                          float previewHeight);

// Scales faces 0..unfoldedCount-1 to nine tenths of a W x H area (in the tighter dimension)
// and centres their box on (cx, cy); returns the scale. An area without width or height
// leaves the net as it is and returns 0.
float fitNet(NetState& net, float W, float H, float cx, float cy);

// Where a drawing goes: pen, brush and text as a device context of the old printer object
// keeps them. Coordinates are device units; text's reference point is its top-left corner.
class NetSurface {
  public:
    virtual ~NetSurface() = default;
    virtual void setDrawWidth(int w) = 0;
    virtual void setForeColor(int32_t rgb) = 0;
    virtual void setFillColor(int32_t rgb) = 0;
    virtual void setFillStyle(int style) = 0;  // 0 solid, 1 transparent
    virtual void polygon(const std::vector<std::array<int32_t, 2>>& points) = 0;
    virtual void textOut(int32_t x, int32_t y, const std::string& text) = 0;
    virtual void textSize(const std::string& text, float& width, float& height) = 0;
};

inline constexpr int32_t kFlapGreyScreen = 193 | (193 << 8) | (193 << 16);
inline constexpr int32_t kFlapGreyPaper = 55 | (55 << 8) | (55 << 16);
inline constexpr int32_t kWhite = 0xFFFFFF;

struct FaceStyle {
    bool fillColours = true;  // false while "Use Black/White" is pressed
    bool useMonoColour = false;
    bool showLabels = false;
    bool logShown = false;
    int32_t monoColour = 192 | (255 << 8) | (255 << 16);
    float flapDepth = 0;  // device units of the target
};

// Flap depth of a preview of the given inner size: a fiftieth of its smaller side, at most 10.
float flapDepth(float previewWidth, float previewHeight);

// The glue flap outside the edge a-b of a face whose centre is c, d deep: a, b and the two
// outer corners. HabError DivisionByZero when the edge has no height over the centre.
std::array<std::array<float, 2>, 4> makeFlap(const std::array<float, 2>& a,
                                             const std::array<float, 2>& b,
                                             const std::array<float, 2>& c, float d);

// One face in one pass (flaps or face with labels). A failure ends this face's drawing only.
void drawNetFace(NetSurface& target, const NetFace& face, int faceIndex, int32_t faceColour,
                 bool flapPass, bool toPrinter, const FaceStyle& style);
// All flaps first, then all faces, so that faces cover the flaps on their shared edges.
void drawNet(NetSurface& target, const NetState& net, bool toPrinter, const FaceStyle& style);

}  // namespace nets
