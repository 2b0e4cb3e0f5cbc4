// frmFULLSCREEN: the full-screen view.
#pragma once
// The full-screen view: a frameless window covering the screen with one canvas; any key closes
// it. While it is open glCanvas points at its canvas; the scene's state carries over both ways.
#include <QDialog>
#include <QPointer>

#include "views/qt/gl_canvas.h"

namespace views {

class CanvasHandlers;

class frmFULLSCREEN : public QDialog {
    Q_OBJECT
  public:
    explicit frmFULLSCREEN(glxCtl* mainCanvas, QWidget* owner = nullptr);
    glxCtl* glxCtlFull() const { return canvas_; }

    // Form_Load: re-points glCanvas, refreshes, starts the canvas and covers the screen.
    void load();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;
    void wheelEvent(QWheelEvent* e) override;

  private:
    void queryUnload();
    glxCtl* canvas_;
    QPointer<glxCtl> mainCanvas_;
};

// The main window's showFullScreen: loads the view and shows it modally (unloaded on close),
// then points glCanvas back at the main canvas and refreshes the scene.
void showFullScreen(QWidget* owner, glxCtl* mainCanvas);

}  // namespace views
