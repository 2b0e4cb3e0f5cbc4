// The Web tab as the user meets it, against a loopback server: the link list, navigation,
// the Enter keys, the status line, the picture download with its progress and Esc, the
// download folder, the Applets menu and the Links submenu.
#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QOpenGLContext>
#include <QProgressBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "cipher/crc32.h"
#include "exports/qt/movie.h"
#include "exports/qt/picture_support.h"
#include "loopback_http.h"
#include "periphery_fixture.h"
#include "platform/qt/transfer_qt.h"
#include "platform/testing/scripted.h"
#include "shell/qt/web_page.h"
#include "shell/web_links.h"
#include "views/qt/gl_canvas.h"
#include "views/qt/scene_globals.h"

using shell::qt::hooks;
using shell::qt::webPage;
namespace fs = std::filesystem;

namespace {

QString crcName(const QByteArray& b, const QString& name) {
    return QString::asprintf("%08x_", crc32::of(b.constData(), size_t(b.size()))) + name;
}

bool webEngineLoaded() {
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

QStringList downloaded() {
    return QDir(QString::fromStdString(platform::folders().DIR_DOWNLOAD))
        .entryList(QDir::Files, QDir::Name);
}

}  // namespace

// Records addresses that would have gone to another program.
class ExternalOpener : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& u) { opened << u; }
};

class WebPageTest : public QObject, public WindowFixture {
    Q_OBJECT
    LoopbackHttp http;
    platform::testing::ScriptedDialogs dialogs;
    QByteArray red, green, blue, small, bigLink;

    QComboBox* cmbURL() { return qobject_cast<QComboBox*>(w->control("cmbURL")); }
    QLineEdit* tfIE5() { return qobject_cast<QLineEdit*>(w->control("tfIE5")); }
    QToolButton* btIE5(int i) {
        return qobject_cast<QToolButton*>(w->control("btIE5(" + std::to_string(i) + ")"));
    }
    shell::qt::BrowserView* ie5b() { return webPage()->ie5b(); }

    void showPage(const QString& path) {
        w->selectDisplayTab(3);
        w->remoteShowUrl(http.url(path).toStdString());
        QVERIFY(waitForPage(ie5b(), path));
    }

  private slots:
    void initTestCase() {
        red = jpegOfSize(5000, Qt::red);
        green = jpegOfSize(5000, Qt::green);
        blue = jpegOfSize(5000, Qt::blue);
        small = jpegOfSize(1500, Qt::gray);
        bigLink = jpegOfSize(3000, Qt::yellow);
        http.file("/img/red.jpg", red, "image/jpeg");
        http.file("/img/green.Jpg", green, "image/jpeg");
        http.file("/img/blue.JPG", blue, "image/jpeg");
        http.file("/img/small.jpg", small, "image/jpeg");
        http.file("/img/big.jpg", bigLink, "image/jpeg");
        http.file("/img/shape.png", QByteArray(5000, 'p'), "image/png");
        http.page(
            "/index.html",
            "<html><head><title>Minerals</title></head><body style='margin:0;background:#fff'>"
            "<div style='background:#c01010;width:600px;height:160px'></div>"
            "<h1>Quartz pictures</h1>"
            "<img src='img/red.jpg'><img src='img/green.Jpg'><img src='img/blue.JPG'><img "
            "src='img/small.jpg'>"
            "<img src='img/shape.png'><p><a href='img/big.jpg'>big</a> <a href='two.html'>next</a>"
            " <a id='mail' href='mailto:someone@example.org'>mail</a>"
            " <a id='custom' href='habitor-test:run'>custom</a></p></body></html>");
        http.page("/two.html", "<html><body><h2>Second page</h2></body></html>");
        QString five;
        for (int i = 0; i < 5; ++i) {
            http.file(QString("/many/p%1.jpg").arg(i), jpegOfSize(3000, QColor(i * 40, 0, 0)),
                      "image/jpeg");
            five += QString("<img src='p%1.jpg'>").arg(i);
        }
        http.page("/many/index.html", ("<html><body>" + five + "</body></html>").toUtf8());
    }

    void init() {
        prepare();
        auto& a = shell::webAddresses();
        a.homePage = http.url("/index.html").toStdString();
        a.imageSearch = http.url("/search?q=").toStdString();
        a.imageSearchHost = http.url("/search").mid(7).toStdString();
        QDir().mkpath(QString::fromStdString(platform::folders().DIR_APP));
        std::ofstream(platform::folders().DIR_APP + "url.txt", std::ios::binary)
            << "http://" << http.url("/index.html").mid(7).toStdString()
            << "\r\nno-dot-here\r\nwww.mindat.org\r\n";
        hooks() = {};
        http.requested.clear();
        open();
        platform::installDialogs(&dialogs);
    }
    void cleanup() {
        platform::installDialogs(nullptr);
        dialogs = {};
        close();
    }

    // The window opens without the web engine (its library and its processes): it comes with
    // the first page a browser shows, and the link bar gets its pictures when it is shown.
    // The context the engine hands its pages over in is Qt's own, asked for before the
    // application started, and the 3D view shares it from its first frame.
    void theWebEngineComesWithTheFirstPage() {
        QVERIFY(!webEngineLoaded());
        QVERIFY(!ie5b()->view());
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
        QOpenGLContext* shared = QOpenGLContext::globalShareContext();
        QVERIFY(shared);
        QVERIFY(views::glCanvas && views::glCanvas->context());
        QVERIFY(QOpenGLContext::areSharing(views::glCanvas->context(), shared));
        showPage("/index.html");
        QVERIFY(webEngineLoaded());
        QCOMPARE(QOpenGLContext::globalShareContext(), shared);
        QVERIFY(ie5b()->view() && ie5b()->view()->isVisible());
        // The page is on the screen: its red band and its heading on the white page.
        auto darkPixels = [&] {
            const QImage shot = ie5b()->view()->grab().toImage();
            int n = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) n += qGray(shot.pixel(x, y)) < 100;
            return n;
        };
        QTRY_VERIFY(darkPixels() > 200);
        for (int i = 0; i < 3; ++i) QVERIFY(!btIE5(i)->icon().isNull());
    }

    void linkListComesFromUrlFileOrTheBuiltIns() {
        QCOMPARE(cmbURL()->count(), 2);
        QCOMPARE(cmbURL()->itemText(0), http.url("/index.html").mid(7));
        QCOMPARE(cmbURL()->itemText(1), QString("www.mindat.org"));
        QCOMPARE(cmbURL()->currentText(), QString("Web Links"));
        QCOMPARE(cmbURL()->toolTip(), QString("Select or Enter Link"));
        QFile::remove(QString::fromStdString(platform::folders().DIR_APP + "url.txt"));
        webPage()->loadUrlList();
        QCOMPARE(cmbURL()->count(), 6);
        QCOMPARE(cmbURL()->itemText(0), QString("www.quarvelsoft.com"));
    }

    void choosingALinkNavigatesAndTheStatusLineFollows() {
        w->selectDisplayTab(3);
        QVERIFY(waitForPage(ie5b(), "/index.html"));  // the home page of the Web tab
        w->selectDisplayTab(1);
        cmbURL()->setCurrentIndex(0);
        emit cmbURL()->activated(0);
        QCOMPARE(w->displayMode(), 1);  // choosing a link does not switch the display
        w->selectDisplayTab(3);
        QTRY_COMPARE(webPage()->currentPageUrl(), http.url("/index.html"));
        QCOMPARE(ie5b()->property("tag").toString(), http.url("/index.html"));
        QCOMPARE(QString::fromStdString(w->panelText(1)), http.url("/index.html"));
        // The address belongs to the Web tab: the other tabs do not show it, and it comes
        // back with the tab. A message of another command is left where it is.
        for (int tab : {1, 2, 4}) {
            w->selectDisplayTab(tab);
            QCOMPARE(QString::fromStdString(w->panelText(1)), QString());
            w->selectDisplayTab(3);
            QCOMPARE(QString::fromStdString(w->panelText(1)), http.url("/index.html"));
        }
        w->Msg("Picture saved");
        w->selectDisplayTab(1);
        QCOMPARE(w->panelText(1), std::string("Picture saved"));
    }

    void enterKeysNavigateWithoutASecondPrefix() {
        showPage("/index.html");
        QLineEdit* edit = cmbURL()->lineEdit();
        cmbURL()->setFocus();
        edit->selectAll();
        // Keys go to the combo box itself, as the system hands them over.
        QTest::keyClicks(cmbURL(), http.url("/two.html"));
        QCOMPARE(cmbURL()->currentText(), http.url("/two.html"));
        QTest::keyClick(cmbURL(), Qt::Key_Return);
        QVERIFY(waitForPage(ie5b(), "/two.html"));
        QCOMPARE(webPage()->currentPageUrl(), http.url("/two.html"));
        QVERIFY(!webPage()->currentPageUrl().contains("http://http"));

        tfIE5()->setFocus();
        QTest::keyClicks(tfIE5(), "rose quartz&more");
        QTest::keyClick(tfIE5(), Qt::Key_Return);
        QTRY_VERIFY(http.requested.contains("/search?q=rose%20quartz%26more"));
    }

    void imageSearchResultsAreNotDownloaded() {
        http.page("/search?q=quartz", "<html><body><img src='/img/red.jpg'></body></html>");
        w->selectDisplayTab(3);
        tfIE5()->setText("quartz");
        QTest::mouseClick(btIE5(0), Qt::LeftButton);
        QVERIFY(waitForPage(ie5b(), "/search?q=quartz"));
        QTest::mouseClick(btIE5(1), Qt::LeftButton);
        QCOMPARE(dialogs.shown.size(), size_t(1));
        QCOMPARE(QString::fromStdString(dialogs.shown[0].title), QString("Image Download"));
        QVERIFY(downloaded().isEmpty());
    }

    void downloadKeepsTheJpegPicturesNamedByTheirSums() {
        showPage("/index.html");
        QList<int> progress;
        bool barShown = false;
        auto* bar = qobject_cast<QProgressBar*>(w->control("prbIE5"));
        connect(bar, &QProgressBar::valueChanged, this, [&](int v) {
            progress << v;
            barShown = barShown || bar->isVisible();
        });
        const qsizetype before = http.requested.size();
        QTest::mouseClick(btIE5(1), Qt::LeftButton);
        const QStringList asked = http.requested.mid(before);
        QStringList want = {crcName(red, "red.jpg"), crcName(green, "green.Jpg"),
                            crcName(blue, "blue.JPG"), crcName(bigLink, "big.jpg")};
        want.sort();
        QCOMPARE(downloaded(), want);
        for (const QString& f : want)
            QVERIFY(!QImage(QString::fromStdString(platform::folders().DIR_DOWNLOAD) + f).isNull());
        QVERIFY(!asked.contains("/img/shape.png"));
        QCOMPARE(asked.count("/img/small.jpg"), 1);  // fetched, but too small to keep
        QCOMPARE(dialogs.shown.size(), size_t(1));
        QCOMPARE(QString::fromStdString(dialogs.shown[0].prompt),
                 "4 images downloaded to folder\n" +
                     QString::fromStdString(platform::folders().DIR_DOWNLOAD));
        QVERIFY(barShown);
        QVERIFY(progress.contains(100));
        QCOMPARE(bar->value(), 0);
        QVERIFY(!bar->isVisible());
    }

    // Esc, or a close of the window, stops the picture that is coming at once (a server that
    // never answers it), and the download with it; what was saved stays and is counted.
    void escOrCloseStopsTheDownloadAtOnce_data() {
        QTest::addColumn<bool>("closing");
        QTest::newRow("Esc") << false;
        QTest::newRow("the window's close") << true;
    }
    void escOrCloseStopsTheDownloadAtOnce() {
        QFETCH(bool, closing);
        showPage("/many/index.html");
        http.serve("/many/p1.jpg", stoppedByTheUser(w, closing));
        const qsizetype before = http.requested.size();
        QTest::mouseClick(btIE5(1), Qt::LeftButton);
        http.file("/many/p1.jpg", jpegOfSize(3000, QColor(40, 0, 0)), "image/jpeg");
        QCOMPARE(downloaded().size(), 1);
        QCOMPARE(http.requested.mid(before).filter(".jpg"),
                 (QStringList{"/many/p0.jpg", "/many/p1.jpg"}));
        QCOMPARE(QString::fromStdString(w->panelText(1)),
                 QString("Download stopped: 1 of 5 pictures saved; not saved: 4 stopped"));
        QCOMPARE(QString::fromStdString(dialogs.shown.at(0).prompt),
                 "1 image downloaded to folder\n" +
                     QString::fromStdString(platform::folders().DIR_DOWNLOAD));
        // the close asked for meanwhile happens once the download is over
        if (closing) QTRY_VERIFY(!w->isVisible());
    }

    // A picture that comes a byte now and then ends at its deadline, and the others go on.
    void aPictureThatTricklesTimesOut() {
        showPage("/many/index.html");
        LoopbackHttp::Reply r =
            LoopbackHttp::reply(200, "image/jpeg", jpegOfSize(3000, QColor(40, 0, 0)));
        r.trickleMs = 100;
        r.trickleFrom = 100;
        http.serve("/many/p1.jpg", r);
        platform::qt::capTransferDeadline(800);
        QTest::mouseClick(btIE5(1), Qt::LeftButton);
        platform::qt::capTransferDeadline(0);
        http.file("/many/p1.jpg", jpegOfSize(3000, QColor(40, 0, 0)), "image/jpeg");
        QCOMPARE(downloaded().size(), 4);
        QCOMPARE(QString::fromStdString(w->panelText(1)),
                 QString("4 of 5 pictures saved; not saved: 1 timed out"));
    }

    // The whole download has a deadline of its own: a page whose pictures all come a byte now
    // and then ends by it, with pictures left untried, and the status line says so.
    void theWholeDownloadEndsByItsDeadline() {
        showPage("/many/index.html");
        for (int i = 0; i < 5; ++i) {
            LoopbackHttp::Reply r =
                LoopbackHttp::reply(200, "image/jpeg", jpegOfSize(3000, QColor(i * 40, 0, 0)));
            r.trickleMs = 100;
            r.trickleFrom = 100;
            http.serve(QString("/many/p%1.jpg").arg(i), r);
        }
        platform::qt::capTransferDeadline(600);
        shell::downloadLimits().runMs = 1000;
        const qsizetype before = http.requested.size();
        QTest::mouseClick(btIE5(1), Qt::LeftButton);
        shell::downloadLimits() = {};
        platform::qt::capTransferDeadline(0);
        for (int i = 0; i < 5; ++i)
            http.file(QString("/many/p%1.jpg").arg(i), jpegOfSize(3000, QColor(i * 40, 0, 0)),
                      "image/jpeg");
        const QStringList asked = http.requested.mid(before).filter(".jpg");
        QVERIFY2(!asked.isEmpty() && asked.size() < 5, qPrintable(asked.join(' ')));
        QVERIFY(downloaded().isEmpty());
        const QString line = QString::fromStdString(w->panelText(1));
        QVERIFY2(line.startsWith(
                     "Download stopped after 1 second: 0 of 5 pictures saved; not saved: ") &&
                     line.contains(" timed out") && line.endsWith(" stopped"),
                 qPrintable(line));
        QVERIFY(dialogs.shown.empty());
    }

    // The status line says why nothing was saved, where the message box stays away.
    void aDownloadThatSavesNothingSaysWhy() {
        http.page(
            "/poor.html",
            "<html><body><img src='img/small.jpg'><img src='img/gone.jpg'><img src='img/shape.png'>"
            "</body></html>");
        showPage("/poor.html");
        QTest::mouseClick(btIE5(1), Qt::LeftButton);
        QVERIFY(downloaded().isEmpty());
        QVERIFY(dialogs.shown.empty());
        QCOMPARE(QString::fromStdString(w->panelText(1)),
                 QString("0 of 2 pictures saved; not saved: 1 too small, 1 refused (HTTP 404)"));
        QDir(QString::fromStdString(platform::folders().DIR_DOWNLOAD)).removeRecursively();
        const qsizetype before = http.requested.size();
        QTest::mouseClick(btIE5(1), Qt::LeftButton);
        QCOMPARE(http.requested.size(), before);
        QCOMPARE(QString::fromStdString(w->panelText(1)),
                 "No pictures saved: the download folder " +
                     QString::fromStdString(platform::folders().DIR_DOWNLOAD) + " is missing");
    }

    // What the download lists of a page is read where the page's own scripts cannot reach:
    // a page that replaced Array.from does not choose what is fetched.
    void thePagesScriptsDoNotChooseWhatIsFetched() {
        http.page("/lying.html",
                  "<html><body><img src='img/red.jpg'><script>"
                  "Array.from = function () { return ['" +
                      http.url("/img/planted.jpg").toUtf8() + "']; };</script></body></html>");
        showPage("/lying.html");
        QTest::mouseClick(btIE5(1), Qt::LeftButton);
        QVERIFY(!http.requested.contains("/img/planted.jpg"));
        QCOMPARE(downloaded(), QStringList{crcName(red, "red.jpg")});
    }

    void downloadFolderOpensWithTheDesktopsHandler() {
        DesktopSwap swap;
        w->selectDisplayTab(3);
        QTest::mouseClick(btIE5(2), Qt::LeftButton);
        QCOMPARE(swap.desk.opened, std::vector<std::string>{platform::folders().DIR_DOWNLOAD});
    }

    void linksToOtherProgramsStayInTheBrowser() {
        ExternalOpener opener;
        QDesktopServices::setUrlHandler("mailto", &opener, "open");
        QDesktopServices::setUrlHandler("habitor-test", &opener, "open");
        showPage("/index.html");
        ie5b()->evaluate(
            "document.getElementById('mail').click(); document.getElementById('custom').click(); "
            "1");
        QTest::qWait(500);
        QDesktopServices::unsetUrlHandler("mailto");
        QDesktopServices::unsetUrlHandler("habitor-test");
        QVERIFY2(opener.opened.isEmpty(), qPrintable(opener.opened.value(0).toString()));
        QCOMPARE(ie5b()->address(), http.url("/index.html"));
    }

    void remoteShowUrlBringsTheWebTabWithALocalFile() {
        const QString file = home.path() + "/shown page.htm";
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html><body>local</body></html>");
        f.close();
        QCOMPARE(w->displayMode(), 1);
        w->remoteShowUrl(file.toStdString());
        QCOMPARE(w->displayMode(), 4);
        QVERIFY(waitForPage(ie5b(), "shown"));
        QCOMPARE(QString::fromStdString(w->panelText(1)), QString("shown page.htm"));
        QVERIFY(!http.requested.contains("/index.html"));  // not the home page on the way
    }

    // An animated GIF made from the 3D Export menu: "No" to the browser question shows it on
    // the program's own Web tab, as the question says.
    void animatedGifIsShownOnTheWebTabAfterNo() {
        const std::string gif = platform::folders().DIR_IMAGE + "turning crystal.gif";
        fs::create_directories(platform::folders().DIR_IMAGE);
        dialogs.fileAnswers = {gif};
        dialogs.msgAnswers = {platform::vbOK, platform::vbNo};
        exports::pictureHooks().runMovieDialog = [](exports::dlgMOVIE& d) {
            d.slN->setValue(3);
            d.tfW->setText("120");
            d.OKButton_Click();
        };
        QCOMPARE(w->displayMode(), 1);
        w->menuAction("mnuE3D(4)")->trigger();
        exports::pictureHooks().runMovieDialog = nullptr;
        QVERIFY(fs::exists(gif));
        QVERIFY(!dialogs.shown.empty());
        QCOMPARE(dialogs.shown.back().prompt,
                 std::string("View in Web Browser?\n(No shows it on the Web tab.)"));
        QCOMPARE(w->displayMode(), 4);
        QVERIFY(waitForPage(ie5b(), "turning"));
        QCOMPARE(ie5b()->address(), QUrl::fromLocalFile(QString::fromStdString(gif)).toString());
        // the page is the picture itself, at the width asked for
        QCOMPARE(ie5b()
                     ->evaluate("document.images.length == 1 ? document.images[0].naturalWidth : 0")
                     .toInt(),
                 120);
        QCOMPARE(QString::fromStdString(w->panelText(1)), QString("turning crystal.gif"));
    }

    void appletsMenu() {
        // Not installed: a clear message, nothing shown.
        w->menuAction("mnu7(0)")->trigger();
        QCOMPARE(dialogs.shown.size(), size_t(1));
        QVERIFY(QString::fromStdString(dialogs.shown[0].prompt).contains("applet01.htm"));
        QCOMPARE(w->displayMode(), 1);
        QVERIFY(w->showEditorControls());

        const std::string page = shell::qt::WebPage::appletPage(2);
        fs::create_directories(fs::path(page).parent_path());
        std::ofstream(page) << "<html><body>applet page</body></html>";
        w->menuAction("mnu7(2)")->trigger();
        QCOMPARE(w->displayMode(), 4);
        QVERIFY(!w->showEditorControls());
        QVERIFY(waitForPage(ie5b(), "applet03.htm"));

        // With the viewer wanted the editor side stays; the viewer is not installed.
        w->tb1_ButtonClick(15);
        QVERIFY(w->showEditorControls());
        DesktopSwap swap;
        w->menuAction("mnu7(14)")->trigger();
        QVERIFY(w->menuAction("mnu7(14)")->isChecked());
        w->menuAction("mnu7(2)")->trigger();
        QVERIFY(w->showEditorControls());
        QVERIFY(swap.desk.started.empty());
    }

    void linksOpenInTheDesktopsBrowser() {
        DesktopSwap swap;
        auto& desk = swap.desk;
        w->menuAction("mnuLINK(3)")->trigger();
        w->menuAction("mnuLINK(4)")->trigger();
        QCOMPARE(desk.opened, (std::vector<std::string>{"https://www.mindat.org/",
                                                        "https://www.povray.org/download/"}));
        QFile::remove(QString::fromStdString(platform::folders().DIR_APP + "url.txt"));
        w->menuAction("mnuLINK(10)")->trigger();
        QCOMPARE(desk.opened.back(), platform::folders().DIR_APP + "url.txt");
        QVERIFY(QFileInfo(QString::fromStdString(platform::folders().DIR_APP + "url.txt")).size() >
                0);
        QCOMPARE(QString::fromStdString(dialogs.shown.back().prompt),
                 QString("The edited URL-list will be loaded on the\n'Web'-tab next time you start "
                         "Habitor"));
        // The preview label opens the preview page once there is one.
        std::ofstream(platform::folders().previewPageFile) << "<html></html>";
        w->selectDisplayTab(2);
        QTest::mouseClick(w->control("lbIE5"), Qt::LeftButton);
        QCOMPARE(desk.opened.back(), platform::folders().previewPageFile);
    }

    // Without a text editor on the desktop the user is told so, and not that the list they
    // could not edit will be loaded at the next start.
    void urlListWithoutAnEditorSaysOnlyThat() {
        DesktopSwap swap;
        swap.desk.openFailure = "No program on this desktop opens plain text documents.";
        const std::string list = platform::folders().DIR_APP + "url.txt";
        const size_t before = dialogs.shown.size();
        w->menuAction("mnuLINK(10)")->trigger();
        QCOMPARE(swap.desk.opened, std::vector<std::string>{list});
        QCOMPARE(dialogs.shown.size(), before + 1);
        QCOMPARE(
            dialogs.shown.back().prompt,
            "Unable to open\n" + list + "\nNo program on this desktop opens plain text documents.");
    }

    void typingIntoAPageLeavesTheViewAlone() {
        int fog = 0;
        hooks().toggleFog = [&fog] { ++fog; };
        http.page("/form.html", "<html><body><input id='q' autofocus></body></html>");
        showPage("/form.html");
        ie5b()->view()->setFocus();
        ie5b()->evaluate("document.getElementById('q').focus(); 1");
        QTRY_VERIFY(ie5b()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), "fs");
        QTRY_COMPARE(ie5b()->evaluate("document.getElementById('q').value").toString(),
                     QString("fs"));
        QCOMPARE(fog, 0);
    }

    void screenshotOfTheWebTab() {
        showPage("/index.html");
        QTest::qWait(800);  // the page paints after it loaded
        QImage shot = w->grab().toImage();
        const QString file = QDir::current().absoluteFilePath("web_tab.png");
        QVERIFY(shot.save(file));
        qInfo("Web tab screenshot: %s", qPrintable(file));
        // The page's red band shows inside the browser's rectangle.
        QWidget* b = ie5b();
        QPoint inBand = b->mapTo(w, QPoint(100, 60));
        QColor c = shot.pixelColor(inBand * shot.devicePixelRatio());
        QVERIFY2(c.red() > 150 && c.green() < 60 && c.blue() < 60, qPrintable(c.name()));
        QCOMPARE(w->control("lbTIT")->property("text").toString(), QString("Webbrowser"));
    }
};

HABITOR_WEB_TEST_MAIN(WebPageTest)
#include "web_page_gltest.moc"
