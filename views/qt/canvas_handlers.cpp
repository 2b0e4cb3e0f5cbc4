/*
 * Connects one canvas's signals to the global glScene, so several canvases can drive the same
 * scene. Input handlers act whenever a scene exists, while GL setup, projection and drawing also
 * require this canvas to be glCanvas. A press stops the animation and picks the drag pointer,
 * moves feed the drag or show a hint, and the release restores the pointer. The scene and the
 * canvas may each be gone when an event arrives, hence the null tests.
 */
#include "views/qt/canvas_handlers.h"

#include <QPainter>
#include <QPen>
#include <exception>
#include <string>

#include "platform/frame.h"
#include "views/qt/full_screen_window.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"

namespace views {

namespace {
// Key code of F11 (the desktop's full-screen key).
constexpr int kKeyF11 = 122;
}  // namespace

// QPixmap needs a running QGuiApplication, so this cannot be called during static initialisation.
std::map<int, QPixmap> defaultPointerImages() {
    std::map<int, QPixmap> m;
    auto make = [](int kind) {
        QPixmap p(32, 32);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        // Draws each shape twice, a wide white stroke under a thin black one, so the outline shows
        // on dark and light backgrounds alike.
        for (int pass = 0; pass < 2; ++pass) {
            g.setPen(QPen(pass == 0 ? Qt::white : Qt::black, pass == 0 ? 4 : 2));
            g.setBrush(Qt::NoBrush);
            if (kind == 4) {  // zoom: a magnifier
                g.drawEllipse(QPoint(13, 13), 8, 8);
                g.drawLine(19, 19, 28, 28);
                g.drawLine(9, 13, 17, 13);
                g.drawLine(13, 9, 13, 17);
            } else if (kind == 5) {  // pan: four arrows
                g.drawLine(16, 3, 16, 29);
                g.drawLine(3, 16, 29, 16);
                g.drawLine(16, 3, 12, 7), g.drawLine(16, 3, 20, 7);
                g.drawLine(16, 29, 12, 25), g.drawLine(16, 29, 20, 25);
                g.drawLine(3, 16, 7, 12), g.drawLine(3, 16, 7, 20);
                g.drawLine(29, 16, 25, 12), g.drawLine(29, 16, 25, 20);
            } else {  // turn about the viewing direction: a circular arrow
                // Qt counts arc angles in sixteenths of a degree: the arc starts at 30 degrees and
                // runs 300 counterclockwise, leaving a gap at the right for the arrow head.
                g.drawArc(QRect(5, 5, 22, 22), 30 * 16, 300 * 16);
                g.drawLine(25, 8, 26, 14), g.drawLine(25, 8, 19, 9);
            }
        }
        return p;
    };
    for (int k : {4, 5, 6}) m[k] = make(k);
    return m;
}

CanvasHandlers::CanvasHandlers(glxCtl* canvas, CanvasHandlerOptions options, QObject* parent)
    : QObject(parent), canvas_(canvas), opt_(std::move(options)) {
    // The defaults come in only for an empty map, so a caller that passes pictures must supply 4,
    // 5 and 6 together.
    if (opt_.pointerImages.empty()) opt_.pointerImages = defaultPointerImages();
    connect(canvas, &glxCtl::DblClick, this, &CanvasHandlers::onDblClick);
    connect(canvas, &glxCtl::KeyDown, this, &CanvasHandlers::onKeyDown);
    connect(canvas, &glxCtl::KeyPress, this, &CanvasHandlers::onKeyPress);
    connect(canvas, &glxCtl::MouseDown, this, &CanvasHandlers::onMouseDown);
    connect(canvas, &glxCtl::MouseMove, this, &CanvasHandlers::onMouseMove);
    connect(canvas, &glxCtl::MouseUp, this, &CanvasHandlers::onMouseUp);
    connect(canvas, &glxCtl::Resize, this, &CanvasHandlers::onResize);
    connect(canvas, &glxCtl::Init, this, &CanvasHandlers::onInit);
    connect(canvas, &glxCtl::InitGL, this, &CanvasHandlers::onInitGL);
    connect(canvas, &glxCtl::Render, this, &CanvasHandlers::onRender);
}

void CanvasHandlers::onDblClick() {
    if (!glScene) return;
    glScene->bANIMATE = false;
    glScene->zoomReset();
}

void CanvasHandlers::onKeyDown(int keyCode, int shift) {
    // The key is used up here and does not reach the scene. Without the option F11 is forwarded
    // like other keys.
    if (keyCode == kKeyF11 && opt_.fullScreenKey && canvas_) {
        showFullScreen(canvas_->window(), canvas_);
        return;
    }
    if (glScene) glScene->KeyDown(static_cast<int16_t>(keyCode), static_cast<int16_t>(shift));
}

void CanvasHandlers::onKeyPress(int keyAscii) {
    if (glScene) glScene->KeyPress(static_cast<int16_t>(keyAscii));
}

void CanvasHandlers::onMouseDown(int button, int shift, float x, float y) {
    if (!glScene || !canvas_) return;
    glScene->bANIMATE = false;
    if (opt_.hideOnMouseDown) opt_.hideOnMouseDown->hide();
    // Drops the pointer of an earlier drag first, because a plain left press chooses no picture
    // and would otherwise keep it.
    canvas_->setPointer(0);
    int image = 0;
    // Reads the shift key from the shell state, not from the shift argument.
    if (button == 1 && platform::shellState().keyShift != 0)
        image = 5;
    else if (button == 2)
        image = x > canvas_->width() / 2.0 ? 4 : 6;
    if (image != 0) {
        // The picture is set before pointer 99 is selected, so the switch does not show an earlier
        // one.
        canvas_->setPointerImage(opt_.pointerImages[image]);
        canvas_->setPointer(99);
    }
    if (button > 0)
        glScene->MouseDown(static_cast<int16_t>(button), static_cast<int16_t>(shift), x, y);
}

void CanvasHandlers::onMouseMove(int button, int shift, float x, float y) {
    if (!glScene || !canvas_) return;
    if (opt_.honourTag && canvas_->tag == "!") return;
    if (button == 0) {
        // At 15 twips to the pixel, dividing by 30 gives half the width in pixels: 800 pixels are
        // 12000 twips, so the hint changes at x = 400.
        std::string hint = x >= canvas_->widthTwips() / 30.0
                               ? "Right Mouse Button Drag for <Zoom>"
                               : "Right Mouse Button Drag for <Rotate>";
        platform::showStatusText(hint);
        return;
    }
    glScene->MouseMove(static_cast<int16_t>(button), static_cast<int16_t>(shift), x, y);
}

void CanvasHandlers::onMouseUp(int button, int shift, float x, float y) {
    // Runs even without a scene, so a drag pointer cannot stay behind if the scene went away
    // during the drag.
    if (canvas_) canvas_->setPointer(0);
    if (glScene) glScene->MouseUp(static_cast<int16_t>(button), static_cast<int16_t>(shift), x, y);
}

void CanvasHandlers::onResize(int w, int h, bool* answer) {
    // Without a scene *answer keeps the value the sender gave it; a null answer is accepted too.
    if (!glScene) return;
    const bool a = glScene->Reshape(w, h);
    if (answer) *answer = a;
    // The projection belongs to the canvas's own context and to its size: load it anew.
    if (canvas_ && glCanvas == canvas_) glScene->fitProjection();
}

void CanvasHandlers::onInit() {
    if (glScene) glScene->init();
}

void CanvasHandlers::onInitGL() {
    // Display lists belong to a GL context, so they are ensured only for the scene's current
    // canvas and after InitGL has set that context up.
    if (glScene && glCanvas == canvas_) {
        glScene->InitGL();
        glScene->ensureLists();
    }
}

void CanvasHandlers::onRender() {
    if (glScene && glCanvas == canvas_) glScene->draw();
}

void hookAction(QWidget* mainWindow, int n) {
    // A null mainWindow counts as not minimised, so the zoom still runs.
    if (!glScene || (mainWindow && mainWindow->isMinimized())) return;
    // Only exceptions derived from std::exception stop here; others still reach the caller.
    try {
        glScene->zoomInOut(n);
    } catch (const std::exception&) {
    }
}

}  // namespace views
