// Reading a canvas's frame back and comparing pictures; a canvas in a window (functions).
#pragma once
// Reading a canvas's frame back and comparing pictures, for the tests that look at pixels,
// and the window of its own such a canvas is drawn in.
#include <GL/gl.h>

#include <QImage>
#include <QWidget>
#include <cstdlib>

#include "views/qt/canvas_handlers.h"
#include "views/qt/gl_canvas.h"
#include "views/qt/scene_globals.h"

namespace viewtest {

// A window of w x h pixels filled by a new canvas with the mouse and key handlers the main view
// gives it, made the program's canvas; neither shown nor started.
inline QWidget* canvasWindow(int w, int h, views::glxCtl*& canvas) {
    auto* win = new QWidget;
    win->resize(w, h);
    canvas = new views::glxCtl(win);
    canvas->setGeometry(0, 0, w, h);
    new views::CanvasHandlers(canvas, views::CanvasHandlerOptions{}, win);
    views::glCanvas = canvas;
    return win;
}

// The frame the canvas rendered last, top row first.
inline QImage readBack(views::glxCtl* c) {
    c->makeCurrent();
    const int w = c->canvasWidth(), h = c->canvasHeight();
    QImage img(w, h, QImage::Format_RGBA8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img.bits());
    return img.mirrored().convertToFormat(QImage::Format_RGB32);
}

// Pixels whose red, green and blue differ by more than tol in sum.
inline int changedPixels(const QImage& a, const QImage& b, int tol = 24) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                    std::abs(qBlue(p) - qBlue(q)) >
                tol)
                ++n;
        }
    return n;
}

template <class Pred>
int countPixels(const QImage& img, Pred pred) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pred(img.pixel(x, y))) ++n;
    return n;
}

}  // namespace viewtest
