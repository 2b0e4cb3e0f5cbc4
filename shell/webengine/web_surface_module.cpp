// The module habitor_webengine: the one place the program meets Qt WebEngine.
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "shell/qt/browser_view.h"
#include "shell/qt/web_surface.h"

static_assert(shell::qt::BrowserView::kProgramWorld == QWebEngineScript::ApplicationWorld,
              "the browsers name the engine's application world by its number");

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
        if (!isShownScheme(url.scheme())) return false;
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
};

class EngineView final : public QWebEngineView, public WebSurface {
  public:
    EngineView(QWidget* parent, std::function<void()> finished) : QWebEngineView(parent) {
        setPage(new GuardedPage(this));
        connect(this, &QWebEngineView::loadFinished, this, [f = std::move(finished)](bool) {
            if (f) f();
        });
    }
    QWidget* widget() override { return this; }
    void load(const QUrl& url) override { QWebEngineView::load(url); }
    QUrl url() const override { return QWebEngineView::url(); }
    void runJavaScript(const QString& script, quint32 world,
                       std::function<void(const QVariant&)> answer) override {
        page()->runJavaScript(script, world, std::move(answer));
    }
};

}  // namespace

}  // namespace shell::qt

extern "C" Q_DECL_EXPORT shell::qt::WebSurface* habitorMakeWebSurface(
    QWidget* parent, std::function<void()> finished) {
    return new shell::qt::EngineView(parent, std::move(finished));
}
