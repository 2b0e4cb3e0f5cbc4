// The image browser and the snowflake generator reached from the main window's menus.
#include <QAction>
#include <QImage>
#include <QImageReader>
#include <QListWidget>
#include <QPointer>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>

#include "exports/qt/image_browser_window.h"
#include "exports/qt/picture_commands.h"
#include "exports/qt/snowflake_window.h"
#include "platform/folders.h"
#include "platform/testing/scripted.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"

namespace fs = std::filesystem;
using shell::qt::frmQV4;

// Drives one real main window through its menu actions and checks the windows that open over it.
// The folders are set up under a temporary home and seeded with pictures before the window is
// built, and the test slots then share that window, running in the order they are declared. The
// order matters: the browser test counts the seeded pictures, and the snowflake test later saves
// two more into the same image folder.
class PictureWindowsTest : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    frmQV4* w = nullptr;

    // The name is appended straight to the folder, so the folder has to end with a separator.
    // QImage picks the file format from the name's extension.
    void picture(const std::string& folder, const char* name, QColor c) {
        QImage img(120, 90, QImage::Format_RGB32);
        img.fill(c);
        QVERIFY(img.save(QString::fromStdString(folder) + name));
    }

  private slots:
    void initTestCase() {
        // The XDG places are redirected before the folders are initialised and the window is made,
        // so lookups of them land in the temporary home.
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        qunsetenv("XDG_RUNTIME_DIR");
        platform::initFolders((home.path() + "/inst").toStdString());
        platform::createUserFolders();
        const auto& f = platform::folders();
        // The browser test relies on these numbers: three images, one photo and nothing in the
        // download folder.
        picture(f.DIR_IMAGE, "one.png", Qt::red);
        picture(f.DIR_IMAGE, "two.jpg", Qt::green);
        picture(f.DIR_IMAGE, "three.bmp", Qt::blue);
        picture(f.DIR_PHOTO, "photo.jpg", Qt::yellow);
        // Emptied before the window is built, so the commands found later were registered after
        // this point.
        shell::qt::hooks() = {};
        w = new frmQV4;
        w->Form_Load();
        w->resize(900, 640);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    void cleanupTestCase() {
        // A browser is still here if a check failed before closing it. It goes before the main
        // window it was opened over.
        if (auto* b = exports::qt::imageBrowser()) delete b;
        delete w;
        shell::qt::hooks() = {};
    }

    void theMenusAreBuiltNow() {
        for (const char* id : {"mnu4(2)", "mnu4(3)", "mnu4(4)", "mnu3(10)"})
            QVERIFY2(shell::qt::hooks().commands.count(id), id);
    }

    void eachBrowseItemOpensANewBrowserOverTheMainWindow() {
        w->menuAction("mnu4(2)")->trigger();
        // A QPointer turns null when its object is destroyed, which is how the checks below see
        // the old browser go.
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

    // The folder names are drawn light on the browser's teal, whatever the desktop's style
    // would give its lists; Esc in the window closes it.
    void theBrowserShowsReadableFoldersAndEscClosesIt() {
        w->menuAction("mnu4(2)")->trigger();
        QPointer<exports::qt::frmAIL> b = exports::qt::imageBrowser();
        QVERIFY(b);
        QListWidget* folders = b->Dir1()->list();
        const QColor teal(0, 128, 128);
        const QImage shot = folders->viewport()->grab().toImage();
        int light = 0, dark = 0;
        for (int row = 0; row < folders->count(); ++row) {
            QListWidgetItem* item = folders->item(row);
            // A selected row has a highlight behind its text, which would be counted as text
            // pixels.
            if (item->isSelected()) continue;
            // The text of the row, right of its icon, as far as it is shown: a deep folder has
            // more rows than the list shows, and the grab has nothing of the others.
            const int icon = folders->style()->pixelMetric(QStyle::PM_SmallIconSize) + 8;
            // For a row scrolled out of view the intersection is empty, with bottom() below top(),
            // so the loops do not run.
            const QRect r = folders->visualItemRect(item).adjusted(icon, 0, 0, 0) & shot.rect();
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // The summed channel differences tell text from ground: (20, 140, 140) gives
                    // 20 + 12 + 12 = 44 and is skipped, while white gives 509 and is counted.
                    if (qAbs(c.red() - teal.red()) + qAbs(c.green() - teal.green()) +
                            qAbs(c.blue() - teal.blue()) <
                        60)
                        continue;  // the background
                    // Teal has a gray value of 84, so white text at 255 counts as light and black
                    // at 0 as dark.
                    if (qGray(c.rgb()) > qGray(teal.rgb()))
                        ++light;
                    else
                        ++dark;
                }
        }
        // The first condition makes sure text was found at all. The division is whole: 1000 light
        // pixels allow at most 49 dark ones.
        QVERIFY2(light > 50 && dark < light / 20,
                 qPrintable(QString("%1 light, %2 dark").arg(light).arg(dark)));

        b->activateWindow();
        b->FileList1()->setFocus();
        // The key goes to the file list, which has the focus, yet it must still close the window.
        QTest::keyClick(b->FileList1(), Qt::Key_Escape);
        QTRY_VERIFY(b.isNull() || !b->isVisible());
    }

    // Saved as "snow.png" with the type left at JPEG, the flake is a PNG picture; the next save
    // offers PNG, the generator's own last choice, and the main window's Save Image keeps its.
    void theSnowflakesTypedExtensionDecidesItsType() {
        w->menuAction("mnu3(10)")->trigger();
        exports::qt::frmSNOW* snow = exports::qt::snowflakeGenerator();
        QVERIFY(snow);
        const std::string folder = platform::folders().DIR_IMAGE;
        platform::testing::Scripted scripted;
        // The answers serve the two saves in turn; the second name has no extension, so its type
        // must come from the offered filter.
        scripted.dialogs.fileAnswers = {folder + "snow.png", folder + "snow2"};
        snow->button(1)->trigger();
        QCOMPARE(scripted.dialogs.fileDialogs.at(0).filterIndex, 1);
        QVERIFY(!fs::exists(folder + "snow.jpg"));
        QCOMPARE(QImageReader(QString::fromStdString(folder + "snow.png")).format(),
                 QByteArray("png"));
        snow->button(1)->trigger();
        QCOMPARE(scripted.dialogs.fileDialogs.at(1).filterIndex, 3);
        QCOMPARE(QImageReader(QString::fromStdString(folder + "snow2.png")).format(),
                 QByteArray("png"));
        QCOMPARE(exports::pictureCommandState().filterIndex, int16_t(1));
        snow->close();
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
        // Unlike the browser, which is replaced each time, the generator is reused while open.
        QCOMPARE(exports::qt::snowflakeGenerator(), s);
        QCOMPARE(s->drawings(), 2);
        s->close();
    }
};

QTEST_MAIN(PictureWindowsTest)
#include "picture_windows_gltest.moc"
