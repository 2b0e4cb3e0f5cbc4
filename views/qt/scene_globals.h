// glScene, glCanvas, SceneHooks: the one scene object and the canvas it draws into.
#pragma once
// The one scene object and the canvas it draws into. The main window creates the scene and
// points glCanvas at its canvas at load; the full-screen window re-points glCanvas while it is
// open. glCanvas turns null by itself when its canvas is destroyed.
#include <QPointer>
#include <functional>

#include "views/qt/gl_canvas.h"

namespace views {

class CXXX;

extern CXXX* glScene;
extern QPointer<glxCtl> glCanvas;

// What the scene asks of the windows around it. Empty hooks do nothing.
struct SceneHooks {
    // Redraws the vector view while the canvas is hidden (the main window's Display2).
    std::function<void()> display2;
    // Redraws the stereographic net (WULFF_draw of the net picture) while its page is shown.
    std::function<void()> wulffDraw;
};
SceneHooks& sceneHooks();

}  // namespace views
