// OptionHooks: what the option pages and the palette call outside themselves.
#pragma once
// What the option pages and the face colour palette call outside themselves: the scene and
// its canvas light, the face editor's recompute, the document's edited flag, the applet
// page's single face colour and the vector view's picture. sceneOptionHooks() fills the
// scene's part from glScene / glCanvas; the main window adds the rest. Empty entries do
// nothing (queries answer 0 / false).
#include <array>
#include <cstdint>
#include <functional>

namespace views {

struct OptionHooks {
    std::function<void()> Refresh;
    std::function<void(int32_t monocolor)> setFacesData;
    std::function<void()> setCylinderData;
    std::function<void()> setHauyData;
    std::function<void()> setBFDHData;
    std::function<bool()> bMONO;
    // Light 1 of the canvas: which 0 ambient, 1 diffuse, 2 specular; (r, g, b, a) 0..1.
    std::function<void(int which, const std::array<float, 4>&)> setLightColor;
    std::function<void(float x, float y, float z)> setLightPosition;
    std::function<void()> loadIdentity;

    std::function<void(int16_t autoAdjust)> applyEditor;
    std::function<void()> clearDataEdited;
    // Background of lbHTM(3): the single face colour of the "Mono Color" style.
    std::function<int32_t()> monoColour;
    std::function<void(int32_t)> setMonoColour;
    // Background of the vector view's picture pb1.
    std::function<void(int32_t)> setVectorBackground;
};

// The scene's entries, working on glScene and glCanvas when they exist.
OptionHooks sceneOptionHooks();

}  // namespace views
