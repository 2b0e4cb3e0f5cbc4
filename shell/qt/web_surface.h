// WebSurface: the web engine's page view as the two browsers use it.
#pragma once
// The web engine's page view as the two browsers use it. The engine is a large library (with
// processes of its own) that most runs never need: it lives in a module beside the program,
// habitor_webengine.so, loaded the first time a browser has a page to show, so the program
// starts without it.
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWidget;

namespace shell::qt {

class WebSurface {
  public:
    virtual ~WebSurface() = default;
    // The view itself, a child of the parent it was made in (deleting it deletes the surface).
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url) = 0;
    virtual QUrl url() const = 0;
    // Runs script in the given world of the page (0 the page's own).
    virtual void runJavaScript(const QString& script, quint32 world,
                               std::function<void(const QVariant&)> answer) = 0;
};

// Only these kinds of address are shown; links to any other scheme never leave the page.
inline bool isShownScheme(const QString& scheme) {
    const QString s = scheme.toLower();
    return s == "http" || s == "https" || s == "file" || s == "about";
}

// The module's one entry, found by this name: a view in parent that calls finished after
// every navigation (also one that failed).
using MakeWebSurface = WebSurface* (*)(QWidget* parent, std::function<void()> finished);
inline constexpr const char* kWebSurfaceEntry = "habitorMakeWebSurface";
inline constexpr const char* kWebSurfaceModule = "habitor_webengine";

}  // namespace shell::qt
