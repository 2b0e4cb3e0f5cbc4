#include "shell/qt/startup_qt.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QSocketNotifier>
#include <csignal>
#include <memory>
#include <thread>

#include "platform/conv.h"
#include "platform/folders.h"
#include "platform/qt/qt_services.h"
#include "platform/services.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"
#include "shell/qt/program_style.h"
#include "shell/qt/splash.h"
#include "shell/startup.h"
#include "views/qt/gl_canvas.h"

namespace shell::qt {

namespace {
// The start's state: how a request to end (a signal) reaches the event loop, and what it
// found. At namespace scope, so that the signal handler reads it without a guard.
struct StartState {
    int signalPipe[2] = {-1, -1};
    bool terminateAsked = false;
    // The window a termination closes; set once its load has read the settings, so a close
    // never saves the settings of a window that has not read them.
    QPointer<frmQV4> closeOnTerminate;
};
StartState g_start;

void onTerminate(int) {
    char c = 1;
    [[maybe_unused]] auto n = ::write(g_start.signalPipe[1], &c, 1);
}

// The system is ending the program: no question can wait for an answer.
void closeForTermination(frmQV4* window) {
    window->setProperty("terminating", true);
    window->close();
}

// A logout or kill asks the program to end: it closes its main window as the close box does,
// so the settings are saved and the scratch files removed. Caught from the very start, so
// that one that comes before the window is loaded ends the start instead of the process. A
// box open meanwhile (the first start's "Folder Setup", settings that cannot be saved) is
// answered as by Esc and no other is shown: nobody is there to answer it.
void catchTermination() {
    // Neither end may pass to the programs the program starts (the desktop's opener, the ray
    // tracer); the handler must never block on a full pipe.
    if (::pipe2(g_start.signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* n = new QSocketNotifier(g_start.signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(n, &QSocketNotifier::activated, qApp, [] {
        char c[16];
        while (::read(g_start.signalPipe[0], c, sizeof c) > 0) {
        }
        g_start.terminateAsked = true;
        platform::qt::answerBoxesForTermination();
        if (g_start.closeOnTerminate) closeForTermination(g_start.closeOnTerminate);
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}
}  // namespace

void openStartFile(frmQV4* main, const std::vector<std::string>& args) {
    try {
        std::vector<std::string> history =
            hooks().historyList ? hooks().historyList() : main->settings().history;
        std::string complaint;
        auto start = chooseStartFile(args, history, &complaint);
        if (!complaint.empty())
            platform::dialogs().msgBox(complaint, platform::vbOKOnly | platform::vbExclamation, "");
        if (start) main->OpenFile0(start->path, start->source);
    } catch (...) {
    }
}

int runHabitor(int argc, char** argv) {
    // The canvases' surface format, before any context is made.
    views::prepareOpenGL();
    // The first text of the start (the splash) waits for the font configuration to be read,
    // some fifty files and the font caches. That is done on another core while the
    // application connects to the display and sets up OpenGL, and is over before any text.
    std::thread fontSetup([] { FcInit(); });
    QApplication app(argc, argv);
    QApplication::setStyle(new ProgramStyle(QApplication::style()->name()));
    fontSetup.join();
    QApplication::setApplicationName("Habitor");
    QApplication::setOrganizationName("QuarvelSoft");
    catchTermination();
    // Numbers the user sees use the locale's separator; files always use a point.
    QString dp = QLocale().decimalPoint();
    if (!dp.isEmpty()) conv::setDecimalSeparator(dp.at(0).toLatin1() ? dp.at(0).toLatin1() : '.');

    std::unique_ptr<frmSplash> splash(new frmSplash);
    splash->show();
    QCoreApplication::processEvents();

    platform::initFolders(QCoreApplication::applicationDirPath().toStdString());
    platform::deleteFile(platform::folders().logFile);
    platform::clearStaleScratchFiles();

    // Every step of the start processes events, and a close may come in any of them (a
    // logout, the close box under the splash): the window is not deleted on close before
    // the start is over, so no step finds it gone from under it. A window closed meanwhile
    // ends the start with the steps that are left undone.
    std::unique_ptr<frmQV4> main(new frmQV4);  // installs the Qt services and the frame
    bool shown = false;
    auto gone = [&] { return g_start.terminateAsked || (shown && !main->isVisible()); };
    checkDataDir();
    if (!gone()) {
        main->Form_Load();
        g_start.closeOnTerminate = main.get();
        if (g_start.terminateAsked) closeForTermination(main.get());
    }
    if (!gone()) {
        main->showRestored();
        shown = true;
        QCoreApplication::processEvents();
    }
    if (!gone()) {
        splash->show();
        splash->raise();
        QCoreApplication::processEvents();
    }
    if (!gone()) {
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
        openStartFile(main.get(), args);
        QCoreApplication::processEvents();
    }
    if (!gone()) platform::desktop().pause(1.0);
    splash->close();
    splash.reset();
    if (gone()) {
        // A close held back while a calculation ran has not happened yet: it comes now, so
        // the settings are saved as at any other end.
        if (g_start.closeOnTerminate && main->isVisible()) closeForTermination(main.get());
        // Quitting before the event loop runs does nothing: end here instead of running on
        // without a window.
        return 0;
    }
    main->setAttribute(Qt::WA_DeleteOnClose);
    main.release();
    return app.exec();
}

}  // namespace shell::qt
