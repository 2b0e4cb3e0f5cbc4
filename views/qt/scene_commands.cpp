#include "views/qt/scene_commands.h"

#include <QCoreApplication>

#include "platform/frame.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "views/scene_math.h"
#include "views/view_state.h"

namespace views {

void toggleProjection() {
    if (!glScene) return;
    ViewState& vs = viewState();
    vs.orthoProjection = !vs.orthoProjection;
    // The zoom of one projection means another size in the other: either shows the whole
    // crystal when it comes up.
    glScene->m_TranslateZ = 0;
    glScene->panX = 0;
    glScene->panY = 0;
    if (vs.orthoProjection) {
        glScene->zoomOrtho();
    } else {
        glScene->resize();
        if (glxCtl* cv = glCanvas.data()) cv->camera().setting = 0;
        glScene->Refresh();
    }
    glScene->resize();
    platform::mainFrame().setPanelText(
        1, vs.orthoProjection ? "Orthonormal Projection" : "Perspective Projection");
    QCoreApplication::processEvents();
}

void showStereoMode() {
    if (!glScene) return;
    platform::mainFrame().Msg(stereoModeText(glScene->bSplitScreen));
}

}  // namespace views
