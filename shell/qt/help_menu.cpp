/*
 * Serves the Help menu: the manual, the update check and the about window. connectHelpMenu
 * registers the commands; the update check fetches the version text, turns a failure into text as
 * well, and shows either in a modal dlgUPDATE. The manual goes to the program's own web page when
 * there is one and otherwise to the desktop.
 */
#include "shell/qt/help_menu.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>

#include "engine/util.h"
#include "platform/com/com.h"
#include "platform/folders.h"
#include "platform/frame.h"
#include "platform/services.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"
#include "shell/qt/splash.h"
#include "shell/qt/web_page.h"
#include "shell/update_check.h"
#include "shell/web_addresses.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"

namespace shell::qt {

namespace {

// Version notes are UTF-8, or Windows-1252 when written on Windows.
QString decoded(const std::string& bytes) {
    // The conversion into s has to come before hasError(), which reports on what was decoded so
    // far. One bad sequence has the whole text decoded again: a lone byte E9, for instance, is no
    // valid UTF-8 but is an accented e in Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString s = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (utf8.hasError()) s = QString::fromStdString(com::ansiToUtf8(bytes));
    return s;
}

}  // namespace

dlgUPDATE::dlgUPDATE(QWidget* owner) : QDialog(owner) {
    setObjectName("dlgUPDATE");
    // Sizes are in twips and divided down to pixels; the lower bound of 1 keeps the division from
    // failing. At 15 twips per pixel the dialog is 355 by 214 pixels, and the text box is 345 by
    // 175 at 5, 5.
    const int tx = std::max(1, platform::desktop().twipsPerPixelX());
    const int ty = std::max(1, platform::desktop().twipsPerPixelY());
    auto rect = [tx, ty](int l, int t, int w, int h) {
        return QRect(l / tx, t / ty, w / tx, h / ty);
    };
    setFixedSize(5325 / tx, 3210 / ty);
    ta = new QPlainTextEdit(this);
    ta->setObjectName("ta");
    ta->setReadOnly(true);
    // A long reason (an address, a server's words) wraps at the box's edge instead of running
    // out of sight behind a scroll bar.
    ta->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    ta->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    ta->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ta->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ta->setGeometry(rect(75, 75, 5175, 2625));
    cmdNextTip = new QPushButton("Open Webpage for Download", this);
    cmdNextTip->setObjectName("cmdNextTip");
    cmdNextTip->setGeometry(rect(75, 2760, 3885, 375));
    cmdOK = new QPushButton("Close", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(rect(4035, 2760, 1215, 375));
    cmdOK->setDefault(true);
    connect(cmdNextTip, &QPushButton::clicked, this,
            [] { mQV4UTIL::openURL(webAddresses().downloadPage); });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
}

void dlgUPDATE::setText(const std::string& text) {
    QString shown = decoded(text);
    shown.replace("\r\n", "\n");
    ta->setPlainText(shown);
    setWindowTitle(QString::fromStdString(updateCaption()));
}

void checkUpdate(QWidget* owner) {
    std::string text;
    bool stopped = false;
    try {
        // The transfer keeps the pointer busy and takes Esc while it waits.
        text = checkUpdateText(webAddresses().versionFile, &stopped);
    } catch (const std::exception& e) {
        text = std::string("- Update Check Failed -\r\n\r\n") + e.what();
    }
    // Tested after the catch, so a stopped check gives only the status message, even if the
    // transfer ended by throwing.
    if (stopped) {
        platform::mainFrame().Msg("Check for Update stopped");
        return;
    }
    dlgUPDATE dialog(owner);
    dialog.setText(text);
    dialog.exec();
}

// The topic number is ignored: every topic opens the same manual.
void showHelp(int) {
    const std::string& manual = platform::folders().helpFile;
    if (WebPage* page = webPage())
        page->openOrShowHere(manual);
    else
        platform::openOnDesktop(manual);
}

void connectHelpMenu(frmQV4* w) {
    Hooks& h = hooks();
    if (!h.ShowHelp) h.ShowHelp = [](int topic) { showHelp(topic); };
    // Assignment replaces a command already stored under these keys, whereas a ShowHelp hook set
    // earlier is kept.
    h.commands["mnu6(0)"] = [w] { w->ShowHelp(0); };
    h.commands["mnu6(1)"] = [w] { checkUpdate(w); };
    h.commands["mnu6(6)"] = [w] {
        // The animation is switched off and pending events are run before the about window opens;
        // nothing here switches it on again.
        if (views::glScene) views::glScene->bANIMATE = false;
        QCoreApplication::processEvents();
        showAbout(w);
    };
}

}  // namespace shell::qt
