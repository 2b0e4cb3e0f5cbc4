// PovView: the POV-Ray 3.5 scene writer.
#pragma once
// The POV-Ray 3.5 scene of the crystal as the 3D view shows it: the solid as an intersection
// of its face planes, optional axes, cell frame and edge cylinders, a camera and two lights
// fitted to what was written. The scene object hands in its orientation and zoom.
#include <array>
#include <cstdint>
#include <ctime>
#include <string>

namespace exports {

// What the writer takes from the scene and the main window.
struct PovView {
    std::array<float, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column order
    float translateZ = 0;  // the scene's zoom (m_TranslateZ)
    std::string caption;   // the main window's title text, for the header
    std::time_t when = 0;  // date of the header; 0 = now
};

// Writes the scene to f, the whole scene or nothing. xrgh 0 leaves the roughness out; xgls > 0
// writes the glass form. The camera takes the proportions of whatever size POV-Ray renders.
// Failures (file, overflow, division by zero when nothing was written that gives the camera a
// distance) raise HabError and leave an existing f as it was.
// A present face whose D is 0 gets its D0 in the face list itself.
void POVRAY_HBR(const std::string& f, float xdif, float xamb, float xspc, float xref, float xrgh,
                float xgls, const PovView& view);

// Number and colour forms of the scene file, always with a decimal point.
std::string povNum(float x);                     // "0.0##"
std::string povRGB(int32_t colour);              // " <r,g,b> "
std::string povRGBF(int32_t colour, float t);    // " <r,g,b,t> "
std::string povSngSp(float x);                   // general text + " "
std::string povSngComma(float x);                // general text + ","
std::string povVec3(float x, float y, float z);  // " <x,y,z> "

}  // namespace exports
