// ViewState, LightSettings, CellCorners: the view settings shared by scene, options and exports.
#pragma once
// The view settings the scene, the options page and the exports share, and the geometry the
// scene computes for the others (cell frame, axis ends). One instance for the program; tests
// start from a clean one with resetViewState().
#include <array>
#include <cstdint>

namespace views {

// Indices into optionSwitch.
enum Switch : int {
    swAxes = 1,
    swUnitCell = 2,
    swEdgeLines = 3,
    swEdgeCylinders = 4,
    swNormals = 5,
    swHKLLabels = 6,
    swTransparent = 7,
    swHideFaces = 8,
    swGreyscale = 9,
    swBlackWhite = 10,
    swHauy = 11,
    swCulling = 12,
    swFaceNumbers = 13,
};

struct LightSettings {
    int16_t flatLighting = 0;
    std::array<int32_t, 3> lightColor{};  // ambient, diffuse, specular (RGB)
    std::array<float, 3> lightDir{};      // unit vector towards the light
    float lightDistance = 0;
};

// The unit cell drawn as a frame around the solid: corners centred on the origin and scaled
// to the solid, its twelve edges, the centre of its box and the scene radius.
struct CellCorners {
    std::array<std::array<float, 3>, 8> corner{};
    std::array<float, 3> centre{};
    float radius = 0;
    std::array<std::array<int16_t, 2>, 12> edge{};
};

struct ViewState {
    std::array<int16_t, 21> optionSwitch{};  // 1..13 used; on = 1 or -1
    std::array<int32_t, 21> sceneColors{};   // 1..6 used
    LightSettings lightSettings;
    float faceTransparency = 0;
    float cylinderWidth = 0;
    float animationStep = 0;
    bool orthoProjection = false;
    CellCorners cellCorners;
    std::array<std::array<float, 3>, 3> axisEnds{};  // beyond the tips of a, b, c
};

ViewState& viewState();
void resetViewState();

// Switch i is on when not 0.
inline bool sw(int i) {
    return viewState().optionSwitch[i] != 0;
}

// RGB(r, g, b) = r + 256 g + 65536 b.
constexpr int32_t rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

// Start-up values of the switches as the options page sets them (axes off, cylinders on,
// transparency on, culling on), the first-start scene colours and the slider values the main
// window writes at load. The options page and the registry may overwrite them afterwards.
void applyStartDefaults();

}  // namespace views
