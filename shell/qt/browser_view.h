// BrowserView, BrowserState: one of the main window's two web browsers.
#pragma once
// One of the main window's two web browsers (the applet preview ie5, the web page ie5b): a
// Qt WebEngine view, made when the browser first has something to show (its tab is shown),
// so the program starts without the web engine, its library or its processes (see
// web_surface.h). The view goes only to http, https, file and about addresses. Where the web
// engine cannot run (the superuser without its sandbox switched off, its module missing) the
// browser says so instead of going anywhere.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "platform/qt/program_module.h"
#include "shell/qt/web_surface.h"

class QLabel;

namespace shell::qt {

// The browsers' state, one for the program: the web engine's module beside the program,
// loaded once, when the first browser has a page to show. A test starts afresh with
// browserState() = {}.
struct BrowserState {
    platform::qt::ProgramModule webEngine{kWebSurfaceModule, kWebSurfaceEntry};
};
BrowserState& browserState();

class BrowserView : public QWidget {
    Q_OBJECT
  public:
    explicit BrowserView(const QString& name, QWidget* parent = nullptr);

    void navigate(const QString& address);
    // The address of the shown page ("" before the first navigation).
    QString address() const;
    // Runs a script in the shown page and waits for its answer (invalid when there is no
    // page or no answer in time). World 0 is the page's own; another one (the program's,
    // kProgramWorld) sees the page's document but none of its scripts.
    QVariant evaluate(const QString& script, int timeoutMs = 10000, quint32 world = 0);
    // The web engine's application world (QWebEngineScript::ApplicationWorld).
    static constexpr quint32 kProgramWorld = 1;
    // The engine's view, null while none was needed (or the engine cannot run).
    QWidget* view() const;
    void focusPage();

    // Why the web engine cannot run here ("" when it can).
    static QString engineUnavailableReason();

  signals:
    // A navigation finished (also when the page failed to load), with the page's address.
    void navigateComplete(const QString& address);

  private:
    bool ensureView();

    WebSurface* surface_ = nullptr;  // its widget is a child, gone with this view
    QLabel* notice_ = nullptr;
};

}  // namespace shell::qt
