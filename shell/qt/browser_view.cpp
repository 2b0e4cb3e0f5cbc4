/*
 * Shows web pages through an engine that is loaded only when a navigation first needs it. navigate
 * goes through ensureView, which checks whether the engine may run, fetches the maker function
 * from the module kept in the program-wide state and builds the surface; if that fails, a label
 * with the reason takes the page's place. The remaining calls build nothing: while there is no
 * surface they return null or an empty value, or do nothing.
 */
#include "shell/qt/browser_view.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "platform/qt/program_module.h"
#include "shell/qt/web_surface.h"

namespace shell::qt {

BrowserState& browserState() {
    static BrowserState state;
    return state;
}

namespace {

// The entry point is cast unchecked, so the module must export a function of exactly the
// MakeWebSurface signature. On failure the result is null and why, if given, receives the module's
// reason.
MakeWebSurface webSurfaceMaker(QString* why) {
    platform::qt::ProgramModule& module = browserState().webEngine;
    auto make = reinterpret_cast<MakeWebSurface>(platform::qt::programModuleEntry(module));
    if (!make && why) *why = module.why;
    return make;
}

}  // namespace

BrowserView::BrowserView(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    // Keys typed into a page are the page's: the window's letter keys stay quiet meanwhile.
    setProperty("keepsItsKeys", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(true);
}

QString BrowserView::engineUnavailableReason() {
    // The effective user id decides, so a program raised to root by setuid is caught too. Each of
    // the three sandbox switches below is enough by itself.
    if (::geteuid() != 0) return {};
    if (qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") == "1") return {};
    if (qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox")) return {};
    if (QCoreApplication::arguments().contains("--no-sandbox")) return {};
    // The engine ends the whole program when it is started as root with its sandbox on.
    return QStringLiteral(
        "Web pages cannot be shown: Habitor runs as the superuser (root), and the web engine "
        "refuses to run as root with its sandbox.\n\nStart Habitor as an ordinary user, or "
        "start it with the environment variable QTWEBENGINE_DISABLE_SANDBOX=1.");
}

bool BrowserView::ensureView() {
    if (surface_) return true;
    QString reason = engineUnavailableReason();
    MakeWebSurface make = nullptr;
    if (reason.isEmpty()) {
        QString why;
        make = webSurfaceMaker(&why);
        if (!make)
            reason =
                QStringLiteral(
                    "Web pages cannot be shown: the web engine's module could not be loaded.\n\n") +
                why;
    }
    if (!reason.isEmpty()) {
        // Later navigations repeat the checks, but the label is made once and keeps its first
        // text.
        if (!notice_) {
            notice_ = new QLabel(reason, this);
            notice_->setObjectName(objectName() + ".notice");
            notice_->setWordWrap(true);
            notice_->setAlignment(Qt::AlignCenter);
            notice_->setMargin(24);
            layout()->addWidget(notice_);
        }
        return false;
    }
    // The callback reads surface_ when it runs, so it relies on being called only after this
    // assignment.
    surface_ = make(this, [this] { emit navigateComplete(surface_->url().toString()); });
    QWidget* view = surface_->widget();
    view->setObjectName(objectName() + ".view");
    layout()->addWidget(view);
    return true;
}

QWidget* BrowserView::view() const {
    return surface_ ? surface_->widget() : nullptr;
}

void BrowserView::navigate(const QString& address) {
    if (!ensureView()) return;
    surface_->load(QUrl::fromUserInput(address));
}

QString BrowserView::address() const {
    return surface_ ? surface_->url().toString() : QString();
}

QVariant BrowserView::evaluate(const QString& script, int timeoutMs, quint32 world) {
    if (!surface_) return {};
    // The answer may come after the wait has given up; it then lands in the shared state.
    struct Answer {
        QVariant value;
        bool done = false;
        QEventLoop loop;
    };
    // The callback holds only a weak pointer: once evaluate has returned, a late answer finds
    // lock() null and is dropped.
    auto answer = std::make_shared<Answer>();
    std::weak_ptr<Answer> weak = answer;
    surface_->runJavaScript(script, world, [weak](const QVariant& v) {
        if (auto a = weak.lock()) {
            a->value = v;
            a->done = true;
            a->loop.quit();
        }
    });
    // A quit() before exec() has no effect, so an answer delivered during runJavaScript itself
    // must skip the loop, or the call would sit out the whole timeout.
    if (!answer->done) {
        QTimer::singleShot(timeoutMs, &answer->loop, &QEventLoop::quit);
        answer->loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return answer->value;
}

void BrowserView::focusPage() {
    if (surface_) surface_->widget()->setFocus();
}

}  // namespace shell::qt
