#include "shell/qt/wheel_hook.h"

#include <QEvent>
#include <QPointer>
#include <QWheelEvent>
#include <map>

#include "shell/qt/frmQV4.h"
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
