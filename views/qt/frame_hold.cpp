#include "views/qt/frame_hold.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "views/qt/scene_globals.h"

namespace views {

namespace {

// Keeps a window from painting while it lives: its updates are off, and turning them on again
// at the end repaints the window once with everything that changed. A box that comes up over
// the window (a modal window other than the one that was active when the hold began) turns
// them on while it is up, so the window behind it paints as usual.
class WindowHold : public QObject {
  public:
    explicit WindowHold(QWidget* window)
        : window_(window), modal_(QApplication::activeModalWidget()) {
        window->setUpdatesEnabled(false);
        qApp->installEventFilter(this);
    }
    ~WindowHold() override {
        qApp->removeEventFilter(this);
        if (window_) window_->setUpdatesEnabled(true);
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // Sent to every window whose blocking by a modal window changes, after the change.
        if (e->type() == QEvent::WindowBlocked || e->type() == QEvent::WindowUnblocked) {
            if (window_) window_->setUpdatesEnabled(QApplication::activeModalWidget() != modal_);
        }
        return false;
    }

  private:
    QPointer<QWidget> window_;
    QPointer<QWidget> modal_;
};

struct HoldState {
    int depth = 0;
    QPointer<glxCtl> canvas;
    std::unique_ptr<WindowHold> window;
};
HoldState g_hold;

}  // namespace

FrameHold::FrameHold() {
    if (g_hold.depth++ > 0) return;
    glxCtl* cv = glCanvas.data();
    if (!cv) return;
    g_hold.canvas = cv;
    cv->holdFrames(true);
    // A window whose updates someone else turned off is left to them.
    if (QWidget* w = cv->window(); w && w->isVisible() && w->updatesEnabled())
        g_hold.window = std::make_unique<WindowHold>(w);
}

FrameHold::~FrameHold() {
    if (--g_hold.depth > 0) return;
    // The frame first: the window then shows it with the rest of what changed.
    if (g_hold.canvas) g_hold.canvas->holdFrames(false);
    g_hold.window.reset();
    g_hold.canvas = nullptr;
}

}  // namespace views
