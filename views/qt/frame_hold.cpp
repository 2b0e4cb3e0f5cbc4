#include "views/qt/frame_hold.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "views/qt/scene_globals.h"

namespace views {

namespace {

// Keeps a widget and everything in it from painting while it lives. Each of them has its
// updates turned off by itself, so a pass that turns the widget's own updates off and on again
// meanwhile (the face table's tints) does not let its cells paint; turning them on at the end
// repaints that widget alone. A box that comes up over the window (a modal window other than
// the one that was active when the hold began) turns them on while it is up.
class PaintHold : public QObject {
  public:
    explicit PaintHold(QWidget* widget) : modal_(QApplication::activeModalWidget()) {
        // The widget first, then what lies in it; the parts turned on again in reverse order,
        // so that the widget's own turn on repaints it whole. Parts whose updates someone else
        // turned off are left to them.
        if (widget->updatesEnabled()) held_.emplace_back(widget);
        for (QWidget* w : widget->findChildren<QWidget*>())
            if (!w->isWindow() && w->updatesEnabled()) held_.emplace_back(w);
        hold(true);
        qApp->installEventFilter(this);
    }
    ~PaintHold() override {
        qApp->removeEventFilter(this);
        hold(false);
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // Sent to every window whose blocking by a modal window changes, after the change.
        if (e->type() == QEvent::WindowBlocked || e->type() == QEvent::WindowUnblocked)
            hold(QApplication::activeModalWidget() == modal_);
        return false;
    }

  private:
    void hold(bool on) {
        if (on == holding_) return;
        holding_ = on;
        if (on) {
            for (const auto& w : held_)
                if (w) w->setUpdatesEnabled(false);
        } else {
            for (auto it = held_.rbegin(); it != held_.rend(); ++it)
                if (*it) (*it)->setUpdatesEnabled(true);
        }
    }

    std::vector<QPointer<QWidget>> held_;
    QPointer<QWidget> modal_;
    bool holding_ = false;
};

struct HoldState {
    int depth = 0;
    QPointer<glxCtl> canvas;
    std::unique_ptr<PaintHold> table;
};
HoldState g_hold;

}  // namespace

FrameHold::FrameHold(QWidget* table) {
    if (g_hold.depth++ > 0) return;
    if (glxCtl* cv = glCanvas.data()) {
        g_hold.canvas = cv;
        cv->holdFrames(true);
    }
    if (table && table->isVisible()) g_hold.table = std::make_unique<PaintHold>(table);
}

FrameHold::~FrameHold() {
    if (--g_hold.depth > 0) return;
    // The frame first: the window then shows it with the table's paint.
    if (g_hold.canvas) g_hold.canvas->holdFrames(false);
    g_hold.table.reset();
    g_hold.canvas = nullptr;
}

}  // namespace views
