// benchgl: the application object of a benchmark, with OpenGL when there is a display.
#pragma once
// The OpenGL cases need a display; without one (a plain test run) only the rest runs.
#include <QApplication>
#include <cstdlib>
#include <memory>

#include "views/qt/gl_canvas.h"

namespace benchgl {

inline std::unique_ptr<QApplication> applicationIfDisplayed(int& argc, char** argv) {
    if (!std::getenv("DISPLAY")) return nullptr;
    views::prepareOpenGL();
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace benchgl
