// mCOLOR: colour values and their conversions.
#pragma once
// Colour values: 32-bit RGB (red in bits 0..7, green 8..15, blue 16..23) or, with the top
// bit set, a system colour whose index is the value without that bit.
#include <cstdint>
#include <string>

namespace mCOLOR {

// RGB of the system colour index (c without its top bit when c is negative).
int32_t sysColor(const int32_t& c);
int16_t getRed(int32_t c);
int16_t getGreen(int32_t c);
int16_t getBlue(int32_t c);
// Component / 255 as a 32-bit float.
float getRedGL(int32_t c);
float getGreenGL(int32_t c);
float getBlueGL(int32_t c);
// Red and blue exchanged; a system colour in c is first replaced by its RGB value.
int32_t makeColor(int32_t& c);
// "#rrggbb", lower case.
std::string colorToHTML(int32_t c);
// "r g b" as fractions of 255 with the pattern "0.0##" and a decimal point.
std::string colorToVRML(int32_t c);
// "r g b" as decimal integers.
std::string colorToText(int32_t c);

}  // namespace mCOLOR

namespace mHSBRGB {

// Hue, saturation and luminance on the scale 0..239 to an RGB colour.
int32_t HSBtoRGB(int16_t hue, int16_t saturation, int16_t luminance);

}  // namespace mHSBRGB
