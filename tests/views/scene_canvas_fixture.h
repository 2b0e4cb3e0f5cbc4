// scenetest::SceneCanvas: a real 3D canvas and its scene for the view's tests.
#pragma once
// A real canvas (Mesa under Xvfb) of 400 x 300 pixels in a window of its own, with the mouse
// and key handlers the main view gives it and a fresh scene showing a cube, the view state
// as the program starts; and the looks at its pixels the tests share.
#include <GL/gl.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMatrix4x4>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <cmath>

#include "engine/model.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/frame.h"
#include "tests/views/crystal_fixture.h"
#include "tests/views/frame_pixels.h"
#include "views/qt/canvas_handlers.h"
#include "views/qt/frame_hold.h"
#include "views/qt/full_screen_window.h"
#include "views/qt/gl_canvas.h"
#include "views/qt/main_view.h"
#include "views/qt/scene.h"
#include "views/qt/scene_commands.h"
#include "views/qt/scene_globals.h"
#include "views/qt/snapshot.h"
#include "views/view_state.h"

namespace scenetest {

using namespace views;
using viewtest::changedPixels;
using viewtest::countPixels;
using viewtest::readBack;

inline constexpr int kW = 400, kH = 300;

inline QRgb at(const QImage& img, int x, int y) {
    return img.pixel(x, y);
}

inline bool near(QRgb p, int r, int g, int b, int tol = 3) {
    return std::abs(qRed(p) - r) <= tol && std::abs(qGreen(p) - g) <= tol &&
           std::abs(qBlue(p) - b) <= tol;
}

// Angle (degrees) of a turn about z from the orientation's first column.
inline double zTurn(const CMatrix& m) {
    return std::atan2(m.data()[1], m.data()[0]) * 180 / 3.141592653589793;
}

inline void sendMouse(QWidget* w, QEvent::Type t, Qt::MouseButton b, Qt::MouseButtons held,
                      QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(t, p, w->mapToGlobal(p), b, held, mods);
    QApplication::sendEvent(w, &e);
}

class SceneCanvas {
  protected:
    QWidget* win = nullptr;
    glxCtl* canvas = nullptr;
    CXXX* scene = nullptr;

    void refresh() { scene->Refresh(); }
    QImage frame() {
        refresh();
        return readBack(canvas);
    }
    void build() {
        scene->setBFDHData();
        scene->zoomOrtho();
    }
    void zoomOut3() {
        scene->m_TranslateZ = -3;
        scene->zoomOrtho();
    }

    void start() {
        resetViewState();
        applyStartDefaults();
        platform::installMainFrame(nullptr);
        platform::shellState() = platform::ShellState{};
        win = viewtest::canvasWindow(kW, kH, canvas);
        delete glScene;
        glScene = scene = new CXXX;
        canvas->start();
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win));
        QTRY_VERIFY(canvas->isValid());
        QVERIFY(viewState().orthoProjection);
        viewtest::makeCube();
    }
    void finish() {
        delete win;
        win = nullptr;
        delete glScene;
        glScene = scene = nullptr;
    }
};

}  // namespace scenetest
