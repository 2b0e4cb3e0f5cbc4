// SliderSpec, LightPreset, LightCircle: the option pages' logic without widgets.
#pragma once
// The numbers and texts of the display options page, the light page and the face colour
// palette that do not depend on any widget: switch captions and start values, slider values
// and their texts, light presets, the light direction from a point of the light picture, and
// the geometry and colours of the palette.
#include <array>
#include <cstdint>
#include <string>

namespace views::options {

// Caption of display switch i (1..13); empty for 0 and 14..20.
const std::array<const char*, 21>& switchCaptions();
// 1 for the switches that are on at start, else 0.
const std::array<int16_t, 21>& switchStartValues();
// Key of tree node i: "OptionSwitch " and i.
std::string switchKey(int i);

// Caption of the transparency / cylinder width frame from the ticks of nodes 7 and 4.
std::string transparencyFrameCaption(bool transparentTicked, bool cylindersTicked);

// The slider positions turned into the view settings.
float transparencyFromSlider(int p);   // 1 - p / 100
float cylinderWidthFromSlider(int p);  // p / 2000
float animationStepFromSlider(int p);  // p / 100
// Texts shown beside a slider while it is dragged.
std::string cylinderWidthText(int p);  // "0.0000"
std::string animationStepText(int p);  // "0.0##" and " deg/frame"

struct SliderSpec {
    int minimum, maximum, start;
    const char* tip;
};
extern const SliderSpec kSliderT, kSliderW, kSliderANI;

// A light preset: the three light colours, the colours light 1 receives (r, g, b, a), and
// whether it sets the light distance back to 30.
struct LightPreset {
    std::array<int32_t, 3> lightColor;
    std::array<std::array<float, 4>, 3> canvas;  // ambient, diffuse, specular
    bool resetsDistance;
};
// Presets 0 "Default", 1 "Flat", 2 the grey preset of the greyscale switch; null otherwise.
const LightPreset* lightPreset(int index);
// Flat lighting holds when the ambient light is white and the other two are black.
int16_t flatLightingFor(const std::array<int32_t, 3>& lightColor);

// Geometry of the light picture w x h: centre and the radius of its circle.
struct LightCircle {
    float cx, cy, r;
};
LightCircle lightCircle(float w, float h);
// The unit direction towards the light for a point of the picture; false (dir untouched)
// outside the circle or the picture.
bool lightDirFromPoint(float x, float y, float w, float h, std::array<float, 3>& dir);
// Tool tip of the light picture: x, y, z with "0.00", blank-separated.
std::string lightDirText(const std::array<float, 3>& dir);

// The face colour palette of width w and height h (pixels, already whole numbers).
namespace palette {
// Hue of column i (0..99).
int16_t columnHue(int i);
// Luminance of row y (239 at the top, 0 at y = h).
int16_t rowLuminance(int y, int h);
// Left and right pixel of column i (the filled box spans both).
int columnLeft(int i, int w);
int columnRight(int i, int w);
// Grey level of the ramp at row y.
int greyLevel(int y, int h);
// Tool tip for a pointer at x.
std::string toolTip(float x, float w);
}  // namespace palette

}  // namespace views::options
