#include "views/qt/scene_commands.h"

#include <QCoreApplication>

#include "platform/frame.h"
#include "views/qt/cxxx.h"
#include "views/qt/scene_globals.h"
#include "views/scene_math.h"
#include "views/view_state.h"

namespace views {

void toggleProjection() {
    if (!glScene) return;
    ViewState& vs = viewState();
    vs.orthoProjection = !vs.orthoProjection;
    if (vs.orthoProjection) {
        glScene->m_TranslateZ = 0;
        glScene->zoomOrtho();
    } else {
        glScene->resize();
        if (glxCtl* cv = glCanvas.data()) {
            cv->camera().nearDist = 0.9;
            cv->camera().setting = 0;
        }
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
