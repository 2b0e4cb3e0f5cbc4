/*
 * Keeps the shared settings in one function-local static, built on first use, so a caller running
 * during static initialisation also finds it ready.
 */
#include "views/view_state.h"

namespace views {

namespace {
ViewState& instance() {
    static ViewState s;
    return s;
}
}  // namespace

ViewState& viewState() {
    return instance();
}

void resetViewState() {
    // Assigned in place, so references handed out earlier stay valid.
    instance() = ViewState{};
}

void applyStartDefaults() {
    ViewState& v = viewState();
    v.optionSwitch.fill(0);
    v.optionSwitch[swEdgeCylinders] = 1;
    v.optionSwitch[swTransparent] = 1;
    v.optionSwitch[swCulling] = 1;
    v.sceneColors[1] = rgb(0, 155, 155);
    v.sceneColors[2] = rgb(255, 0, 255);
    v.sceneColors[3] = rgb(1, 1, 1);
    v.sceneColors[4] = rgb(255, 255, 255);
    v.sceneColors[5] = rgb(255, 255, 0);
    v.sceneColors[6] = rgb(255, 255, 0);
    v.faceTransparency = 0.75f;
    v.cylinderWidth = 0.01f;
}

}  // namespace views
