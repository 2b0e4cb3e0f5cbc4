#include "views/qt/option_hooks.h"

#include "views/qt/gl_canvas.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"

namespace views {

OptionHooks sceneOptionHooks() {
    OptionHooks h;
    h.Refresh = [] {
        if (glScene) glScene->Refresh();
    };
    h.setFacesData = [](int32_t c) {
        if (glScene) glScene->setFacesData(c);
    };
    h.setCylinderData = [] {
        if (glScene) glScene->setCylinderData();
    };
    h.setHauyData = [] {
        if (glScene) glScene->setHauyData();
    };
    h.setBFDHData = [] {
        if (glScene) glScene->setBFDHData();
    };
    h.bMONO = [] { return glScene && glScene->bMONO; };
    h.setLightColor = [](int which, const std::array<float, 4>& c) {
        if (!glCanvas) return;
        GlxLight& l = glCanvas->lights().item(1);
        Rgba v{c[0], c[1], c[2], c[3]};
        if (which == 0)
            l.ambient = v;
        else if (which == 1)
            l.diffuse = v;
        else if (which == 2)
            l.specular = v;
    };
    h.setLightPosition = [](float x, float y, float z) {
        if (glCanvas) glCanvas->lights().item(1).position = {x, y, z};
    };
    // Every frame loads its own matrices; a reset between frames has nothing to act on,
    // so it only matters while a context is current, which it never is here.
    h.loadIdentity = [] {};
    return h;
}

}  // namespace views
