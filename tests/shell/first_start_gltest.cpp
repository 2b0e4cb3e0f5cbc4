// The first start as the user sees it: the "Folder Setup" box comes up over the splash.
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include "platform/folders.h"
#include "platform/qt/qt_services.h"
#include "shell/qt/splash.h"
#include "shell/startup.h"

class FirstStartTest : public QObject {
    Q_OBJECT
    QTemporaryDir home;

  private slots:
    // Window managers keep a splash above every ordinary window; a box that is transient for
    // the splash goes over it, so the first start does not wait behind it unseen.
    void folderSetupBoxStandsOverTheSplash() {
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        platform::initFolders((home.path() + "/inst").toStdString());
        platform::qt::installQtServices();
        shell::qt::frmSplash splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));

        QString title;
        QWidget* owner = nullptr;
        QWindow* transientFor = nullptr;
        bool visible = false;
        QTimer::singleShot(200, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            owner = box->parentWidget();
            transientFor = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
            visible = box->isVisible();
            box->accept();
        });
        shell::checkDataDir();
        QCOMPARE(title, QString("Folder Setup"));
        QVERIFY(visible);
        QCOMPARE(owner, &splash);
        QCOMPARE(transientFor, splash.windowHandle());
        QVERIFY(QDir(QString::fromStdString(platform::folders().DIR_APP)).exists());
    }
};

QTEST_MAIN(FirstStartTest)
#include "first_start_gltest.moc"
