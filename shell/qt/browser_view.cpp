#include "shell/qt/browser_view.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <unistd.h>

namespace shell::qt {

namespace {

class GuardedPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Links on pages and typed addresses never reach another program: schemes other than
    // http, https, file and about are refused here, before the engine would hand them to
    // the desktop.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (!BrowserView::isShownScheme(url.scheme())) return false;
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
};

}  // namespace

BrowserView::BrowserView(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    // Keys typed into a page are the page's: the window's letter keys stay quiet meanwhile.
    setProperty("keepsItsKeys", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(true);
}

bool BrowserView::isShownScheme(const QString& scheme) {
    const QString s = scheme.toLower();
    return s == "http" || s == "https" || s == "file" || s == "about";
}

QString BrowserView::engineUnavailableReason() {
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
    if (view_) return true;
    const QString reason = engineUnavailableReason();
    if (!reason.isEmpty()) {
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
    view_ = new QWebEngineView(this);
    view_->setObjectName(objectName() + ".view");
    view_->setPage(new GuardedPage(view_));
    layout()->addWidget(view_);
    connect(view_, &QWebEngineView::loadFinished, this,
            [this](bool) { emit navigateComplete(view_->url().toString()); });
    return true;
}

void BrowserView::navigate(const QString& address) {
    if (!ensureView()) return;
    view_->load(QUrl::fromUserInput(address));
}

QString BrowserView::address() const { return view_ ? view_->url().toString() : QString(); }

QVariant BrowserView::evaluate(const QString& script, int timeoutMs, quint32 world) {
    if (!view_) return {};
    // The answer may come after the wait has given up; it then lands in the shared state.
    struct Answer {
        QVariant value;
        bool done = false;
        QEventLoop loop;
    };
    auto answer = std::make_shared<Answer>();
    std::weak_ptr<Answer> weak = answer;
    view_->page()->runJavaScript(script, world, [weak](const QVariant& v) {
        if (auto a = weak.lock()) {
            a->value = v;
            a->done = true;
            a->loop.quit();
        }
    });
    if (!answer->done) {
        QTimer::singleShot(timeoutMs, &answer->loop, &QEventLoop::quit);
        answer->loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return answer->value;
}

void BrowserView::focusPage() {
    if (view_) view_->setFocus();
}

}  // namespace shell::qt
