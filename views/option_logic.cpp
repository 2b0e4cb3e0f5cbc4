/*
 * Holds the option pages' fixed tables and the arithmetic between widget positions and view
 * settings. The functions keep no changing state, so they can be called in any order. The light
 * functions build on lightCircle, and the palette's column edges share columnWidth, so drawing and
 * hit testing agree when both use them with the same size.
 */
#include "views/option_logic.h"

#include <cmath>

#include "engine/util.h"
#include "platform/conv.h"

namespace views::options {

const std::array<const char*, 21>& switchCaptions() {
    static const std::array<const char*, 21> c = {
        "",
        "Show Crystal Axes",
        "Show Unit Cell",
        "Show Edges (Lines)",
        "Show Edges (Cylinders)",
        "Show Face Normals",
        "Show HKL Labels",
        "Transparent Faces",
        "Hide Faces",
        "Grayscale Graphics",
        "Black/White Graphics",
        "Hauy Block-Model",
        "Backface Culling",
        "Show Face Numbers",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
    };
    return c;
}

// Uses the same index as switchCaptions: 4, 7 and 12 start on, which are cylinder edges,
// transparent faces and backface culling.
const std::array<int16_t, 21>& switchStartValues() {
    static const std::array<int16_t, 21> v = {0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0,
                                              0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    return v;
}

std::string switchKey(int i) {
    return "OptionSwitch " + conv::str(i);
}

std::string transparencyFrameCaption(bool transparentTicked, bool cylindersTicked) {
    std::string s;
    // With both ticked the text is "Transparency / Cylinder Width"; with neither it is empty.
    if (transparentTicked) s = "Transparency";
    if (cylindersTicked) s += s.empty() ? "Cylinder Width" : " / Cylinder Width";
    return s;
}

float transparencyFromSlider(int p) {
    return static_cast<float>(1.0 - p / 100.0);
}
float cylinderWidthFromSlider(int p) {
    return static_cast<float>(p / 2000.0);
}
float animationStepFromSlider(int p) {
    return static_cast<float>(p / 100.0);
}
std::string cylinderWidthText(int p) {
    return conv::format(p / 2000.0, "0.0000");
}
std::string animationStepText(int p) {
    return conv::format(p / 100.0, "0.0##") + " deg/frame";
}

// The start of 25 gives 0.75 through transparencyFromSlider; the limits give 0.9 and 0.1.
const SliderSpec kSliderT{10, 90, 25, "Face Transparency [10%-90%]"};
const SliderSpec kSliderW{0, 200, 10, "Edge Cylinder Width"};
// The minimum of 1 keeps the step at 0.01 or more, so the slider cannot set a standstill.
const SliderSpec kSliderANI{1, 100, 10, "Animation Speed"};

namespace {
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kGrey = 192 + 256 * 192 + 65536 * 192;
// The canvas gets the grey as this constant, not as 192 / 255.
constexpr float kG = 0.753f;
const LightPreset kPresets[3] = {
    {{0, kWhite, kWhite}, {{{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}}, true},
    {{kGrey, 0, 0}, {{{kG, kG, kG, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}}}, false},
    {{0, kGrey, 0}, {{{0, 0, 0, 1}, {kG, kG, kG, 1}, {0, 0, 0, 1}}}, false},
};
}  // namespace

// Points into the static table, so the caller must not free it.
const LightPreset* lightPreset(int index) {
    return index >= 0 && index <= 2 ? &kPresets[index] : nullptr;
}

// Answers -1 for true, so test it against 0 and not against 1.
int16_t flatLightingFor(const std::array<int32_t, 3>& c) {
    return c[0] == kWhite && c[1] == 0 && c[2] == 0 ? -1 : 0;
}

LightCircle lightCircle(float w, float h) {
    const float cx = w / 2, cy = h / 2;
    // The radius follows the width alone: 200 wide gives 90. In a low picture the circle reaches
    // past the upper and lower borders.
    return {cx, cy, 0.9f * cx};
}

bool lightDirFromPoint(float x, float y, float w, float h, std::array<float, 3>& dir) {
    const LightCircle c = lightCircle(w, h);
    const float dx = x - c.cx, dy = y - c.cy;
    const double d = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    // Written as a negated test so that a NaN coordinate is refused too. The border tests matter
    // where the circle is larger than the picture.
    if (!(d <= c.r && x >= 0 && x <= w && y >= 0 && y <= h)) return false;
    const double u = (x - c.cx) / static_cast<double>(c.r);
    const double v = (c.cy - y) / static_cast<double>(c.r);
    // Inverse stereographic projection with the usual factor 2 left out of x and y, so the vector
    // must be normalised afterwards. The centre gives (0, 0, 1). Halfway to the right, u = 0.5 and
    // s = 1.25 give (0.4, 0, 0.6), about (0.55, 0, 0.83) at unit length. On the rim z is 0, so the
    // light never lies behind the picture.
    const double s = u * u + 1 + v * v;
    std::array<float, 3> l{static_cast<float>(u / s), static_cast<float>(v / s),
                           static_cast<float>((1 - u * u - v * v) / s)};
    mQV4UTIL::normalizeVector(l, 0);
    dir = l;
    return true;
}

std::string lightDirText(const std::array<float, 3>& dir) {
    return conv::format(dir[0], "0.00") + " " + conv::format(dir[1], "0.00") + " " +
           conv::format(dir[2], "0.00");
}

namespace palette {

int16_t columnHue(int i) {
    // Column 99 gives 236.61 before conversion, so the hues stay below 239.
    return conv::cint(i * 2.39);
}

int16_t rowLuminance(int y, int h) {
    const float invH = 1.0f / static_cast<float>(h);
    const float t = 1.0f - static_cast<float>(y) * invH;
    return conv::cint(t * 239.0f);
}

namespace {
float columnWidth(int w) {
    // Shares out the width less 20 pixels of margin among 100 columns; w = 220 gives 2 pixels
    // each.
    return static_cast<float>(w - 20) / 100.0f;
}
}  // namespace

int columnLeft(int i, int w) {
    return conv::cint(8.0f + static_cast<float>(i) * columnWidth(w));
}

int columnRight(int i, int w) {
    const float colW = columnWidth(w);
    // One pixel past the next column's left edge before conversion, so neighbouring boxes overlap
    // and leave no gap. With w = 220, column 0 spans 8 to 11 and column 1 starts at 10.
    return conv::cint(8.0f + static_cast<float>(i) * colW + colW + 1.0f);
}

int greyLevel(int y, int h) {
    // h must not be 0. The ramp runs from 255 at y = 0 to 0 at y = h.
    const float step = 255.0f / static_cast<float>(h);
    return conv::cint(255.0f - static_cast<float>(y) * step);
}

std::string toolTip(float x, float w) {
    if (x < 10) return "Select Gray";
    if (x > w - 10) return "Click To Show Color Dialog";
    return "Select Color";
}

}  // namespace palette

}  // namespace views::options
