// Reading a canvas's frame back and comparing pictures (functions).
#pragma once
// Reading a canvas's frame back and comparing pictures, for the tests that look at pixels.
#include <GL/gl.h>

#include <QImage>
#include <cstdlib>

#include "views/qt/gl_canvas.h"

namespace viewtest {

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
