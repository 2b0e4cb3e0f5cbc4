// CanvasHandlers: the handlers a window attaches to its canvas.
#pragma once
// The handlers a window attaches to its canvas: they forward the canvas's events to glScene,
// set the drag pointer and show the drag hint. The main window and the full-screen window
// both use them; the main window's differences are the options below.
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <map>

#include "views/qt/gl_canvas.h"

namespace views {

struct CanvasHandlerOptions {
    // Hidden on every mouse press (the main window's animation speed slider slANI).
    QPointer<QWidget> hideOnMouseDown;
    // The main canvas ignores mouse moves while its tag is "!" (a file dialog is up).
    bool honourTag = false;
    // Drag pointer pictures by image-list position: 4 zoom, 5 pan, 6 turn about the view axis.
    std::map<int, QPixmap> pointerImages;
    // F11 opens the full-screen view over the canvas's window (the main canvas).
    bool fullScreenKey = false;
};

// Pictures for the three drag pointers, drawn once.
std::map<int, QPixmap> defaultPointerImages();

class CanvasHandlers : public QObject {
    Q_OBJECT
  public:
    CanvasHandlers(glxCtl* canvas, CanvasHandlerOptions options, QObject* parent = nullptr);

    void onDblClick();
    void onKeyDown(int keyCode, int shift);
    void onKeyPress(int keyAscii);
    void onMouseDown(int button, int shift, float x, float y);
    void onMouseMove(int button, int shift, float x, float y);
    void onMouseUp(int button, int shift, float x, float y);
    void onResize(int w, int h, bool* answer);
    void onInit();
    void onInitGL();
    void onRender();

  private:
    QPointer<glxCtl> canvas_;
    CanvasHandlerOptions opt_;
};

// The main window's wheel entry: +1 or -1 by the wheel's direction; nothing while the window
// is minimised; errors of the zoom are dropped.
void hookAction(QWidget* mainWindow, int n);

}  // namespace views
