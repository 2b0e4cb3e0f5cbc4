// The image browser and the snowflake generator reached from the main window's menus.
#include <QAction>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include "exports/qt/frm_ail.h"
#include "exports/qt/frm_snow.h"
#include "platform/folders.h"
#include "shell/menus.h"
#include "shell/qt/frmQV4.h"
#include "shell/qt/hooks.h"

using shell::qt::frmQV4;

class PictureWindowsTest : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    frmQV4* w = nullptr;

    void picture(const std::string& folder, const char* name, QColor c) {
        QImage img(120, 90, QImage::Format_RGB32);
        img.fill(c);
        QVERIFY(img.save(QString::fromStdString(folder) + name));
    }

  private slots:
    void initTestCase() {
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        qunsetenv("XDG_RUNTIME_DIR");
        platform::initFolders((home.path() + "/inst").toStdString());
        platform::createUserFolders();
        const auto& f = platform::folders();
        picture(f.DIR_IMAGE, "one.png", Qt::red);
        picture(f.DIR_IMAGE, "two.jpg", Qt::green);
        picture(f.DIR_IMAGE, "three.bmp", Qt::blue);
        picture(f.DIR_PHOTO, "photo.jpg", Qt::yellow);
        shell::qt::hooks() = {};
        w = new frmQV4;
        w->Form_Load();
        w->resize(900, 640);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    void cleanupTestCase() {
        if (auto* b = exports::qt::imageBrowser()) delete b;
        delete w;
        shell::qt::hooks() = {};
    }

    void theMenusAreBuiltNow() {
        for (const char* id : {"mnu4(2)", "mnu4(3)", "mnu4(4)", "mnu3(10)"}) {
            QVERIFY2(!shell::isUnbuilt(id), id);
            QVERIFY2(shell::qt::hooks().commands.count(id), id);
        }
    }

    void eachBrowseItemOpensANewBrowserOverTheMainWindow() {
        w->menuAction("mnu4(2)")->trigger();
        QPointer<exports::qt::frmAIL> image = exports::qt::imageBrowser();
        QVERIFY(image);
        QVERIFY(image->isVisible());
        QCOMPARE(image->browseFolder(), platform::folders().DIR_IMAGE);
        QCOMPARE(image->size(), w->size());
        QCOMPARE(image->File1().listCount(), 3);
        QCOMPARE(image->thumbnailsMade(), 3);
        QCOMPARE(image->windowIcon().cacheKey() != 0, true);

        w->menuAction("mnu4(3)")->trigger();
        QPointer<exports::qt::frmAIL> photo = exports::qt::imageBrowser();
        QVERIFY(photo && photo != image);
        QTRY_VERIFY(image.isNull());  // the old one closed
        QCOMPARE(photo->browseFolder(), platform::folders().DIR_PHOTO);
        QCOMPARE(photo->thumbnailsMade(), 1);
        QVERIFY(photo->currentImagePath().find("photo.jpg") != std::string::npos);

        w->menuAction("mnu4(4)")->trigger();
        QTRY_VERIFY(photo.isNull());
        QCOMPARE(exports::qt::imageBrowser()->browseFolder(), platform::folders().DIR_DOWNLOAD);
        QCOMPARE(exports::qt::imageBrowser()->thumbnailsMade(), 0);
        exports::qt::imageBrowser()->close();
    }

    void snowflakeGeneratorShowsOverTheMainWindowWithAFlake() {
        w->menuAction("mnu3(10)")->trigger();
        exports::qt::frmSNOW* s = exports::qt::snowflakeGenerator();
        QVERIFY(s);
        QVERIFY(s->isVisible());
        QCOMPARE(s->parentWidget(), static_cast<QWidget*>(w));
        QCOMPARE(s->size(), w->size());
        QCOMPARE(s->drawings(), 1);
        // Again from the menu: the same window, a new flake.
        w->menuAction("mnu3(10)")->trigger();
        QCOMPARE(exports::qt::snowflakeGenerator(), s);
        QCOMPARE(s->drawings(), 2);
        s->close();
    }
};

QTEST_MAIN(PictureWindowsTest)
#include "picture_windows_gltest.moc"
