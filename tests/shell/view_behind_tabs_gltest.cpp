// The crystal changed while another display tab is in front (the applet preview, the web
// page, the vector view): back on the Crystal tab the 3D view shows the crystal of now,
// fitted as its calculation fitted it, and not the frame drawn before the tab was left.
#include <QFile>
#include <QSignalSpy>
#include <QTabWidget>
#include <functional>

#include "engine/qt/bfdh_options_dialog.h"
#include "shell/web_addresses.h"
#include "tests/views/frame_pixels.h"
#include "views/qt/gl_canvas.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "web_test_main.h"
#include "window_fixture.h"

using windowtest::Window;

class ViewBehindTabsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Window> win;

    views::glxCtl* canvas() const {
        return qobject_cast<views::glxCtl*>(win->w->control("glxCtl1"));
    }

    // The frame the canvas puts on the screen once the window has shown what step changed.
    QImage shownFrameAfter(const std::function<void()>& step) {
        QSignalSpy shown(canvas(), &QOpenGLWidget::frameSwapped);
        step();
        if (!QTest::qWaitFor([&] { return shown.count() > 0; }, 5000)) return {};
        QTest::qWait(20);
        return viewtest::readBack(canvas());
    }

  private slots:
    void init() {
        // The Web tab's first page must not leave the machine.
        shell::resetWebAddresses();
        auto& a = shell::webAddresses();
        a.homePage = a.versionFile = a.downloadPage = "http://127.0.0.1:9/";
        win = std::make_unique<Window>();
    }
    void cleanup() {
        win.reset();
        shell::resetWebAddresses();
    }

    void theCrystalTabShowsTheCrystalOfNow_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("tab");
        const std::pair<const char*, int> tabs[] = {{"HTML", 2}, {"Web", 3}, {"Vector", 4}};
        for (const char* route : {"Open", "New", "Recalculate", "BFDH taken over"})
            for (const auto& [name, tab] : tabs)
                QTest::newRow(qPrintable(QString("%1 on the %2 tab").arg(route, name)))
                    << QString(route) << tab;
    }
    void theCrystalTabShowsTheCrystalOfNow() {
        QFETCH(QString, route);
        QFETCH(int, tab);
        const QImage quartz = shownFrameAfter([this] { win->open("Quartz.hbr"); });
        QVERIFY(!quartz.isNull());
        QVERIFY(win->presentFaces() > 0);

        win->w->selectDisplayTab(tab);
        QVERIFY(!canvas()->isVisible());
        if (route == "Open") {
            win->dialogs.fileAnswers = {Window::sample("SampleSetA/Garnet.hbr")};
            win->choose("mnu1(1)");
            QCOMPARE(win->status(2), std::string("36 Faces"));
        } else if (route == "New") {
            win->choose("mnu1(0)");
            QCOMPARE(win->status(2), std::string("0 Faces"));
        } else if (route == "Recalculate") {
            // The first face drawn in far enough to cut the crystal anew.
            win->grid()->setTextMatrix(1, 5, "0.3");
            win->choose("mnu2(0)");
        } else {
            win->whenShown<dlgBFDH>([](dlgBFDH* d) { d->OKButton->click(); });
            win->dialogs.msgAnswers = {platform::vbOK};  // the table is replaced
            win->choose("mnu2(8)");
            QCOMPARE(win->prompts().back(),
                     std::string("This will replace current hkl list in the editor."));
        }
        QCOMPARE(win->w->displayTabStrip()->currentIndex(), tab - 1);

        const QImage shown = shownFrameAfter([this] { win->w->selectDisplayTab(1); });
        QVERIFY2(!shown.isNull(), "the window put no frame of the canvas on the screen");
        QVERIFY(canvas()->isVisible());
        // The crystal of now drawn afresh, fitted to the view.
        views::glScene->zoomOrtho();
        const QImage now = viewtest::readBack(canvas());
        QVERIFY2(viewtest::changedPixels(now, quartz) > 1000, "the crystal did not change");
        const int stale = viewtest::changedPixels(shown, now);
        if (stale != 0) {
            shown.save(QDir::temp().filePath("habitor_view_behind_tabs_shown.png"));
            now.save(QDir::temp().filePath("habitor_view_behind_tabs_now.png"));
        }
        QVERIFY2(stale == 0,
                 qPrintable(QString("%1 pixels differ from the crystal of now").arg(stale)));
    }

    // The applet preview in front is written again for the crystal of now.
    void theAppletPreviewInFrontFollowsTheCrystal_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title");
        QTest::newRow("Open") << "Open"
                              << "Almandine garnet";
        QTest::newRow("New") << "New"
                             << "New Document";
    }
    void theAppletPreviewInFrontFollowsTheCrystal() {
        QFETCH(QString, route);
        QFETCH(QString, title);
        win->open("Quartz.hbr");
        win->w->selectDisplayTab(2);
        const auto preview = [] {
            QFile f(QString::fromStdString(platform::folders().previewPageFile));
            return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
        };
        QVERIFY(preview().contains("Quartz"));
        if (route == "Open") {
            win->dialogs.fileAnswers = {Window::sample("SampleSetA/Garnet.hbr")};
            win->choose("mnu1(1)");
        } else {
            win->choose("mnu1(0)");
        }
        QVERIFY2(QTest::qWaitFor([&] { return preview().contains(title); }, 5000),
                 qPrintable(preview()));
        QVERIFY(!preview().contains("Quartz"));
    }
};

HABITOR_WEB_TEST_MAIN(ViewBehindTabsTest)
#include "view_behind_tabs_gltest.moc"
