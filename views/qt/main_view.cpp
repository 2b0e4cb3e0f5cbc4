/*
 * Sets the starting view values, then creates the canvas with its handlers and publishes it in
 * glCanvas before starting it.
 */
#include "views/qt/main_view.h"

#include "views/qt/canvas_handlers.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "views/view_state.h"

namespace views {

glxCtl* createMainCanvas(QWidget* parent, QWidget* speedSlider) {
    viewState().faceTransparency = 0.75f;
    viewState().cylinderWidth = 0.01f;
    auto* canvas = new glxCtl(parent);
    canvas->setObjectName("glxCtl1");
    CanvasHandlerOptions o;
    o.hideOnMouseDown = speedSlider;
    o.honourTag = true;
    o.fullScreenKey = true;
    new CanvasHandlers(canvas, o, canvas);
    glCanvas = canvas;
    // A later call keeps the existing scene, with its rotation and zoom, and only gives it a new
    // canvas.
    if (!glScene) glScene = new CXXX;
    canvas->start();
    canvas->startFlag = false;
    return canvas;
}

}  // namespace views
