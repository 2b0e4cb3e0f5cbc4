#include "views/qt/full_screen_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWheelEvent>

#include "views/qt/canvas_handlers.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "views/view_state.h"

namespace views {

frmFULLSCREEN::frmFULLSCREEN(glxCtl* mainCanvas, QWidget* owner)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog), mainCanvas_(mainCanvas) {
    // The desktop's task bar and window switcher show this title, frameless as the window is.
    setWindowTitle(owner && !owner->window()->windowTitle().isEmpty()
                       ? owner->window()->windowTitle()
                       : QStringLiteral("Habitor"));
    setModal(true);
    canvas_ = new glxCtl(this);
    canvas_->setObjectName("glxCtlFull");
    canvas_->installEventFilter(this);
    new CanvasHandlers(canvas_, CanvasHandlerOptions{}, this);
}

void frmFULLSCREEN::load() {
    glCanvas = canvas_;
    if (glScene) glScene->Refresh();
    canvas_->start2();
    canvas_->start();
    canvas_->redraw();
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        setGeometry(s->geometry());
}

void frmFULLSCREEN::keyPressEvent(QKeyEvent*) {
    close();
}

bool frmFULLSCREEN::eventFilter(QObject* o, QEvent* e) {
    // The window sees every key before its canvas: any key closes the view.
    if (o == canvas_ && e->type() == QEvent::KeyPress) {
        close();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void frmFULLSCREEN::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    canvas_->setGeometry(0, 0, width(), height());
}

void frmFULLSCREEN::queryUnload() {
    if (glScene) glScene->stopAnimation();
    glCanvas = mainCanvas_.data();
}

void frmFULLSCREEN::closeEvent(QCloseEvent* e) {
    queryUnload();
    QDialog::closeEvent(e);
}

void frmFULLSCREEN::done(int r) {
    queryUnload();
    QDialog::done(r);
}

void frmFULLSCREEN::wheelEvent(QWheelEvent* e) {
    const int n = e->angleDelta().y() > 0 ? 1 : (e->angleDelta().y() < 0 ? -1 : 0);
    if (n != 0) hookAction(nullptr, n);
}

void showFullScreen(QWidget* owner, glxCtl* mainCanvas) {
    // Closing unloads the window with its canvas, so every opening loads it afresh and its
    // canvas raises the GL-ready event again.
    auto* window = new frmFULLSCREEN(mainCanvas, owner);
    window->load();
    window->exec();
    delete window;
    glCanvas = mainCanvas;
    // The full-screen canvas's GL set-up reset the projection mode; the main canvas's own
    // context still holds the projection of before, so fit it again rather than only redraw.
    if (glScene) {
        if (viewState().orthoProjection)
            glScene->fitProjection();
        else
            glScene->Refresh();
    }
}

}  // namespace views
