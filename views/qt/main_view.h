// The main window's 3D view set up at load (functions).
#pragma once
// What the main window does for the 3D view at load: its canvas glxCtl1, the scene glScene,
// the canvas handlers, and the settings the load writes. Call prepareOpenGL() (gl_canvas.h) in
// main() before the QApplication exists, so the full-screen canvas shares the display lists.
#include <QWidget>

#include "views/qt/gl_canvas.h"

namespace views {

class CXXX;

// Makes glxCtl1 (objectName "glxCtl1") as a child of parent, points glCanvas at it, creates
// glScene (once), starts the canvas and attaches the main window's handlers: speedSlider (slANI)
// is hidden on every mouse press, moves are ignored while the canvas's tag is "!", F11 opens
// the full-screen view. Sets faceTransparency 0.75 and cylinderWidth 0.01; the caller sets
// slT to 25 and slW to 10.
glxCtl* createMainCanvas(QWidget* parent, QWidget* speedSlider = nullptr);

}  // namespace views
