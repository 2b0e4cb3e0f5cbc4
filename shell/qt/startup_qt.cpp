#include "shell/qt/startup_qt.h"

#include <QApplication>
#include <QLocale>
#include <QSocketNotifier>
#include <csignal>
#include <unistd.h>

#include "platform/conv.h"
#include "platform/folders.h"
#include "platform/services.h"
#include "shell/qt/frmQV4.h"
#include "shell/qt/hooks.h"
#include "shell/qt/splash.h"
#include "shell/startup.h"
#include "views/qt/glx_ctl.h"

namespace shell::qt {

namespace {
int g_signalPipe[2] = {-1, -1};

void onTerminate(int) {
    char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

// A logout or kill asks the program to end: it closes its main window as the close box
// does, so the settings are saved and the scratch files removed.
void closeOnTerminate(QWidget* mainWindow) {
    if (::pipe(g_signalPipe) != 0) return;
    auto* n = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, mainWindow);
    QObject::connect(n, &QSocketNotifier::activated, mainWindow, [mainWindow] {
        char c;
        [[maybe_unused]] auto r = ::read(g_signalPipe[0], &c, 1);
        // The system is ending the program: no question can wait for an answer.
        mainWindow->setProperty("terminating", true);
        mainWindow->close();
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
    // The canvases share their display lists (main and full-screen view).
    views::prepareOpenGL();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Habitor");
    QApplication::setOrganizationName("QuarvelSoft");
    // Numbers the user sees use the locale's separator; files always use a point.
    QString dp = QLocale().decimalPoint();
    if (!dp.isEmpty()) conv::setDecimalSeparator(dp.at(0).toLatin1() ? dp.at(0).toLatin1() : '.');

    auto* splash = new frmSplash;
    splash->show();
    QCoreApplication::processEvents();

    platform::initFolders(QCoreApplication::applicationDirPath().toStdString());
    platform::deleteFile(platform::folders().logFile);
    platform::clearStaleScratchFiles();

    auto* main = new frmQV4;  // installs the Qt services and the frame
    checkDataDir();

    main->setAttribute(Qt::WA_DeleteOnClose);
    closeOnTerminate(main);
    main->Form_Load();
    main->showRestored();
    QCoreApplication::processEvents();

    splash->show();
    splash->raise();
    QCoreApplication::processEvents();

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    openStartFile(main, args);
    QCoreApplication::processEvents();
    platform::desktop().pause(1.0);
    splash->close();
    delete splash;
    // A close asked for during the start (a logout, a kill, the close box under the splash)
    // came before the event loop ran, when quitting does nothing: end here instead of
    // running on without a window.
    if (!main->isVisible()) return 0;
    return app.exec();
}

}  // namespace shell::qt
