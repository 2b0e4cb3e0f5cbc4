/*
 * Holds the scene pointer, the canvas pointer and the hooks.
 */
#include "views/qt/scene_globals.h"

namespace views {

CXXX* glScene = nullptr;
QPointer<glxCtl> glCanvas;

SceneHooks& sceneHooks() {
    static SceneHooks h;
    return h;
}

}  // namespace views
