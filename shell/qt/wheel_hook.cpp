#include "shell/qt/wheel_hook.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>
#include <map>

#include "shell/qt/main_window.h"
#include "shell/wheel.h"

namespace shell::qt {

namespace {

class WheelFilter : public QObject {
  public:
    explicit WheelFilter(frmQV4* window) : QObject(window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != window_ || e->type() != QEvent::Wheel) return false;
        const int steps = wheelSteps(pending_, static_cast<QWheelEvent*>(e)->angleDelta().y());
        for (int i = 0; i < std::abs(steps); ++i) window_->HookAction(steps > 0 ? 1 : -1);
        return true;
    }

  private:
    frmQV4* window_;
    int pending_ = 0;
};

// Lists, number boxes, sliders and tab strips: controls whose value a wheel turn changes.
bool valueControl(const QWidget* w) {
    if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QTabBar*>(w))
        return true;
    return qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w);
}

bool holdsFocus(const QWidget* w) {
    const QWidget* f = QApplication::focusWidget();
    return f && (f == w || w->isAncestorOf(f));
}

#if defined(__clang__)
#define NO_VPTR_CHECK __attribute__((no_sanitize("vptr")))
#else
#define NO_VPTR_CHECK
#endif

// A value control changes only when the user aims at it: without the focus it ignores the
// wheel, which then goes on to the window (the main window zooms), and the wheel no longer
// gives it the focus. With the focus it keeps every turn, also at the end of its range. A
// view that scrolls keeps the turns at its ends too, instead of handing them on as a zoom.
class WheelGuard : public QObject {
  public:
    using QObject::QObject;

    static void noWheelFocus(QWidget* w) {
        if (valueControl(w) && (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
    }

    // The web engine's own objects pass here too; their library is not built with the
    // sanitizer's type records, so its check of their dynamic type would fail for nothing.
    NO_VPTR_CHECK bool eventFilter(QObject* watched, QEvent* e) override {
        // Every event of the program passes here: only polish and wheel events are looked at
        // further, so the others cost a comparison.
        if (e->type() != QEvent::Polish && e->type() != QEvent::Wheel) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        if (e->type() == QEvent::Polish) {
            noWheelFocus(w);
            return false;
        }
        if (valueControl(w)) {
            if (!holdsFocus(w)) {
                e->ignore();
                return true;
            }
            static_cast<QObject*>(w)->event(e);
            e->accept();
            return true;
        }
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            const QPoint d = static_cast<QWheelEvent*>(e)->angleDelta();
            const QScrollBar* bar = std::abs(d.x()) > std::abs(d.y()) ? area->horizontalScrollBar()
                                                                      : area->verticalScrollBar();
            if (bar && bar->maximum() > bar->minimum()) {
                e->accept();
                return true;
            }
        }
        return false;
    }
};

void installWheelGuard() {
    static QPointer<WheelGuard> guard;
    if (guard) return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
    // Controls made and polished before the guard came.
    for (QWidget* w : QApplication::allWidgets()) WheelGuard::noWheelFocus(w);
}

std::map<const frmQV4*, QPointer<WheelFilter>>& hooked() {
    static std::map<const frmQV4*, QPointer<WheelFilter>> m;
    return m;
}

}  // namespace

void WheelHook(int16_t index, frmQV4* window) {
    if (!window) return;
    auto& m = hooked();
    auto it = m.find(window);
    if (index != 0) {
        installWheelGuard();
        if (it != m.end() && it->second) return;
        auto* filter = new WheelFilter(window);
        window->installEventFilter(filter);
        m[window] = filter;
    } else if (it != m.end()) {
        if (it->second) {
            window->removeEventFilter(it->second);
            delete it->second.data();
        }
        m.erase(it);
    }
}

bool isWheelHooked(const frmQV4* window) {
    auto it = hooked().find(window);
    return it != hooked().end() && it->second;
}

}  // namespace shell::qt
