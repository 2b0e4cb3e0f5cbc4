// WindowFixture, DesktopSwap: the main window for tests of the shell's periphery.
#pragma once
// The main window for tests of the shell's periphery: scratch folders and settings, Qt
// WebEngine made ready (its sandbox off in this test process only, which a run as root
// needs), and helpers for modal boxes and pages that load.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "loopback_http.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/testing/scripted.h"
#include "shell/qt/browser_view.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"
#include "shell/registry.h"
#include "shell/settings.h"
#include "shell/web_addresses.h"
#include "web_test_main.h"

struct WindowFixture {
    QTemporaryDir home;
    shell::qt::frmQV4* w = nullptr;

    // Fresh folders and settings, as at the start of a run; hooks preset by the caller are
    // kept by the window.
    void prepare() {
        shell::settingsState() = {};
        shell::reg::registryState() = {};
        platform::fileWriting() = {};
        platform::resetFolders();
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        qunsetenv("XDG_RUNTIME_DIR");
        QDir(home.path() + "/config").removeRecursively();
        QDir(home.path() + "/data").removeRecursively();
        QDir().mkpath(home.path() + "/inst");
        platform::initFolders((home.path() + "/inst").toStdString());
        shell::resetWebAddresses();
        // Nothing a test does may leave the machine: every address points at a closed port.
        auto& a = shell::webAddresses();
        a.homePage = a.versionFile = a.downloadPage = "http://127.0.0.1:9/";
        a.imageSearch = "http://127.0.0.1:9/search?q=";
    }
    void open() {
        w = new shell::qt::frmQV4;
        w->Form_Load();
        w->resize(1000, 700);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
    }
    void close() {
        delete w;
        w = nullptr;
        shell::qt::hooks() = {};
    }
};

// A scripted desktop for one block of a test; the window's own comes back afterwards.
struct DesktopSwap {
    platform::testing::ScriptedDesktop desk;
    platform::Desktop* before = &platform::desktop();
    DesktopSwap() { platform::installDesktop(&desk); }
    ~DesktopSwap() { platform::installDesktop(before); }
};

// Runs f on the modal window that the next step opens; f must close it. A step that opens
// none must delete the returned watch.
inline QTimer* onModal(std::function<void(QWidget*)> f) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            QPointer<QWidget> still = m;
            f(m);
            // A check that failed inside f leaves the window open: close it, so the test ends.
            if (still && still->isVisible()) still->close();
        }
    });
    timer->start();
    return timer;
}

// A reply that never comes: while the program waits for it, the user stops the wait, with
// Esc on the window or by closing it.
inline LoopbackHttp::Reply stoppedByTheUser(QWidget* window, bool closing) {
    LoopbackHttp::Reply r;
    r.silent = true;
    r.onServe = [window, closing] {
        if (closing)
            window->close();
        else
            QTest::keyClick(window, Qt::Key_Escape);
    };
    return r;
}

// Waits until the browser finished a navigation whose address contains part.
inline bool waitForPage(shell::qt::BrowserView* b, const QString& part, int ms = 20000) {
    QString last;
    auto c = QObject::connect(b, &shell::qt::BrowserView::navigateComplete,
                              [&](const QString& u) { last = u; });
    bool ok = QTest::qWaitFor([&] { return last.contains(part); }, ms);
    QObject::disconnect(c);
    return ok;
}

// A real JPEG picture padded to exactly n bytes (readers stop at its end marker).
inline QByteArray jpegOfSize(int n, QColor colour) {
    QImage img(24, 16, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 90);
    if (bytes.size() > n) return {};
    bytes.append(QByteArray(n - bytes.size(), '\0'));
    return bytes;
}
