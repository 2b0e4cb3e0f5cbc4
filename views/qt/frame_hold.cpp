#include "views/qt/frame_hold.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "views/qt/scene_globals.h"

namespace views {

namespace {

// Keeps a window from painting: its repaint requests and exposures wait for the hold's end,
// when the window paints what they asked for at once. A box that comes up over the window
// (it blocks the window) lets it paint what waited, and it paints freely while the box is up.
class WindowHold : public QObject {
  public:
    explicit WindowHold(QWidget* window)
        : window_(window),
          handle_(window->windowHandle()),
          modal_(QApplication::activeModalWidget()) {
        window->installEventFilter(this);
        if (handle_) handle_->installEventFilter(this);
    }
    ~WindowHold() override {
        if (handle_) handle_->removeEventFilter(this);
        if (!window_) return;
        window_->removeEventFilter(this);
        paintWhatWaited();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == window_ && e->type() == QEvent::WindowBlocked) {
            paintWhatWaited();
            return false;
        }
        const bool request = e->type() == QEvent::UpdateRequest && watched == window_;
        const bool exposure = e->type() == QEvent::Expose && watched == handle_;
        if (!request && !exposure) return false;
        if (QApplication::activeModalWidget() != modal_) return false;
        (request ? requested_ : exposed_) = true;
        return true;
    }

  private:
    void paintWhatWaited() {
        if (exposed_) window_->update();
        // The window still counts a request as on its way: one more lets it paint.
        if (requested_)
            QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest),
                                        Qt::LowEventPriority);
        exposed_ = requested_ = false;
    }

    QPointer<QWidget> window_;
    QPointer<QWindow> handle_;
    QPointer<QWidget> modal_;
    bool requested_ = false;
    bool exposed_ = false;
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
    if (QWidget* w = cv->window(); w && w->isVisible())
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
