#include "shell/qt/startup_qt.h"

#include <QApplication>
#include <QLocale>

#include "platform/conv.h"
#include "platform/services.h"
#include "shell/folders.h"
#include "shell/qt/frmQV4.h"
#include "shell/qt/hooks.h"
#include "shell/qt/splash.h"
#include "shell/startup.h"
#if __has_include("views/qt/glx_ctl.h")
#include "views/qt/glx_ctl.h"
#endif

namespace shell::qt {

int runHabitor(int argc, char** argv) {
#if __has_include("views/qt/glx_ctl.h")
    // The canvases share their display lists (main and full-screen view).
    views::prepareOpenGL();
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName("Habitor");
    QApplication::setOrganizationName("QuarvelSoft");
    // Numbers the user sees use the locale's separator; files always use a point.
    QString dp = QLocale().decimalPoint();
    if (!dp.isEmpty()) conv::setDecimalSeparator(dp.at(0).toLatin1() ? dp.at(0).toLatin1() : '.');

    auto* splash = new frmSplash;
    splash->show();
    QCoreApplication::processEvents();

    initFolders(QCoreApplication::applicationDirPath().toStdString());
    deleteFile(folders().logFile);

    auto* main = new frmQV4;  // installs the Qt services and the frame
    checkDataDir();

    main->setAttribute(Qt::WA_DeleteOnClose);
    main->Form_Load();
    main->showRestored();
    QCoreApplication::processEvents();

    splash->show();
    splash->raise();
    QCoreApplication::processEvents();

    try {
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
        std::vector<std::string> history =
            hooks().historyList ? hooks().historyList() : main->settings().history;
        if (auto start = chooseStartFile(args, history)) main->OpenFile0(start->path, start->source);
    } catch (...) {
    }
    QCoreApplication::processEvents();
    platform::desktop().pause(1.0);
    splash->close();
    delete splash;
    return app.exec();
}

}  // namespace shell::qt
