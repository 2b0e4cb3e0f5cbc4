// The crystal views as the user reaches them in the whole program: the fourth display tab with
// the vector view, F11 for the full-screen view, the display switches on their page, and the
// Hauy block model of an opened sample crystal.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "engine/model.h"
#include "platform/folders.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"
#include "tests/views/frame_pixels.h"
#include "views/qt/gl_canvas.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "views/view_state.h"

using shell::qt::frmQV4;
using namespace views;
using viewtest::readBack;

namespace {

// Bounding box of the pixels that match.
template <class Pred>
QRect boxOf(const QImage& img, Pred pred) {
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pred(img.pixel(x, y))) r |= QRect(x, y, 1, 1);
    return r;
}

bool dark(QRgb p) {
    return qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60;
}

std::string sample(const char* name) {
    return (QCoreApplication::applicationDirPath() + "/Data/" + name).toStdString();
}

}  // namespace

class ViewPagesTest : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    frmQV4* w = nullptr;

    glxCtl* canvas() const { return qobject_cast<glxCtl*>(w->control("glxCtl1")); }
    QTreeWidget* tree() const { return w->findChild<QTreeWidget*>("Tree1"); }
    void openGarnet() {
        w->OpenFile0(sample("SampleSetA/Garnet.hbr"), 0);
        QCOMPARE(w->panelText(2), std::string("36 Faces"));
    }

  private slots:
    void init() {
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        QDir(home.path() + "/config").removeRecursively();
        // The program folder is the test's own: the cipher library and the samples are there.
        platform::initFolders(QCoreApplication::applicationDirPath().toStdString());
        shell::qt::hooks() = {};
        w = new frmQV4;
        w->Form_Load();
        w->resize(900, 640);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    void cleanup() {
        delete w;
        w = nullptr;
        shell::qt::hooks() = {};
    }

    void vectorGraphicsIsTheFourthDisplayTab() {
        QTabWidget* tabs = w->displayTabStrip();
        QCOMPARE(tabs->count(), 4);
        const QStringList captions{"Crystal", "HTML", "Web", "Vector"};
        for (int i = 0; i < 4; ++i) QCOMPARE(tabs->tabText(i), captions[i]);
        QCOMPARE(tabs->tabToolTip(3), QString("Hidden-Line Rendering (Vector Graphics)"));
        openGarnet();
        w->selectDisplayTab(4);
        QCOMPARE(w->displayMode(), 5);
        QCOMPARE(w->control("lbTIT")->property("text").toString(), QString("Vector Graphics"));
        QWidget* pb1 = w->control("pb1");
        QVERIFY(pb1->isVisible());
        QVERIFY(!canvas()->isVisible());
        QVERIFY(!w->toolAction(10)->isEnabled());
        // The hidden-line picture of the crystal, on the scene's background.
        const QImage img = pb1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        img.save(QDir::temp().filePath("habitor_vector_tab.png"));
        const QRect crystal = boxOf(img, dark);
        QVERIFY2(crystal.width() > img.width() / 4 && crystal.height() > img.height() / 4,
                 qPrintable(QString("%1 x %2").arg(crystal.width()).arg(crystal.height())));
        const QRgb corner = img.pixel(3, img.height() - 3);
        QCOMPARE(QColor(corner), QColor(0, 155, 155));
        // The other tabs keep their places and values.
        w->selectDisplayTab(3);
        QCOMPARE(w->displayMode(), 4);
        QVERIFY(!pb1->isVisible());
        w->selectDisplayTab(1);
        QCOMPARE(w->displayMode(), 1);
        QVERIFY(canvas()->isVisible());
    }

    // F11 on the 3D view opens the full-screen view; any key closes it again.
    void f11OpensTheFullScreenView() {
        openGarnet();
        glxCtl* main = canvas();
        glxCtl* full = nullptr;
        bool shown = false;
        QTimer::singleShot(300, [&] {
            QWidget* m = QApplication::activeModalWidget();
            QVERIFY(m);
            full = m->findChild<glxCtl*>("glxCtlFull");
            QVERIFY(full);
            QCOMPARE(glCanvas.data(), full);
            QTRY_VERIFY(full->isValid());
            shown = m->geometry() == m->screen()->geometry();
            QTest::keyClick(full, Qt::Key_Escape);
        });
        main->setFocus();
        QTest::keyClick(main, Qt::Key_F11);
        QVERIFY(full);
        QVERIFY(shown);
        QCOMPARE(glCanvas.data(), main);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // All thirteen switches show once the page has the room; the panels below follow.
    void displaySwitchesShowWithoutScrollingWhenThereIsRoom() {
        w->selectSideTab(3);
        QTreeWidget* t = tree();
        QVERIFY(t);
        QCOMPARE(t->topLevelItemCount(), 13);
        w->resize(900, 900);
        QTRY_COMPARE(w->height(), 900);
        QTRY_VERIFY(!t->verticalScrollBar()->isVisible());
        const QRect last = t->visualItemRect(t->topLevelItem(12));
        QVERIFY(last.bottom() < t->viewport()->height());
        QWidget* page = w->control("fr(2)");
        QWidget* previous = w->control("fr24");
        for (const char* name : {"fr21", "fr22", "fr23"}) {
            QWidget* p = w->control(name);
            QVERIFY2(p->y() > previous->y() + previous->height(), name);
            previous = p;
        }
        QVERIFY(previous->y() + previous->height() <= page->height());
        // A small window keeps the design height and scrolls.
        w->resize(900, 600);
        QTRY_COMPARE(w->height(), 600);
        QCOMPARE(w->layoutModel().Tree1.height, 2010.0);
    }

    // Garnet opened from its file: the blocks fill the crystal and nothing around it.
    void hauyModelOfAnOpenedGarnet() {
        openGarnet();
        w->selectSideTab(3);
        glScene->clinoGraphic();
        viewState().optionSwitch[swEdgeCylinders] = 0;
        viewState().optionSwitch[swTransparent] = 0;
        glScene->setFacesData(0);
        glScene->Refresh();
        const QImage solid = readBack(canvas());
        const QRect crystal = boxOf(solid, [](QRgb p) { return QColor(p) != QColor(0, 155, 155); });
        QVERIFY(crystal.width() > 100);

        tree()->topLevelItem(10)->setCheckState(0, Qt::Checked);  // "Hauy Block-Model"
        QVERIFY(viewState().optionSwitch[swHauy] != 0);
        QVERIFY(viewState().optionSwitch[swHideFaces] != 0);
        const QImage blocks = readBack(canvas());
        blocks.save(QDir::temp().filePath("habitor_garnet_hauy.png"));
        const QRect edges = boxOf(blocks, dark);
        QVERIFY(!edges.isEmpty());
        QVERIFY2(crystal.adjusted(-6, -6, 6, 6).contains(edges),
                 qPrintable(QString("blocks %1,%2 %3x%4 crystal %5,%6 %7x%8")
                                .arg(edges.x())
                                .arg(edges.y())
                                .arg(edges.width())
                                .arg(edges.height())
                                .arg(crystal.x())
                                .arg(crystal.y())
                                .arg(crystal.width())
                                .arg(crystal.height())));
        QVERIFY(edges.width() > crystal.width() * 3 / 4 &&
                edges.height() > crystal.height() * 3 / 4);

        // A new document has no solid: the model shows no blocks.
        tree()->topLevelItem(10)->setCheckState(0, Qt::Unchecked);
        w->mnu1_Click(0);
        tree()->topLevelItem(10)->setCheckState(0, Qt::Checked);
        QVERIFY(boxOf(readBack(canvas()), dark).isEmpty());
    }

    // The block model hides the faces while it is on; turned off, it leaves the switches and
    // the picture as they were before it, whatever the user had set.
    void hauyModelOffBringsBackTheViewBeforeIt_data() {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("culling");
        QTest::newRow("as at start") << false << true;
        QTest::newRow("faces hidden before") << true << true;
        QTest::newRow("culling off before") << false << false;
    }
    void hauyModelOffBringsBackTheViewBeforeIt() {
        QFETCH(bool, hidden);
        QFETCH(bool, culling);
        openGarnet();
        w->selectSideTab(3);
        auto tick = [this](int sw, bool on) {
            tree()->topLevelItem(sw - 1)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        };
        auto ticked = [this](int sw) {
            return tree()->topLevelItem(sw - 1)->checkState(0) == Qt::Checked;
        };
        tick(swHideFaces, hidden);
        tick(swCulling, culling);
        const QImage before = readBack(canvas());

        tick(swHauy, true);
        QVERIFY(ticked(swHideFaces));
        QVERIFY(viewState().optionSwitch[swHideFaces] != 0);
        QCOMPARE(ticked(swCulling), culling);

        tick(swHauy, false);
        QCOMPARE(ticked(swHideFaces), hidden);
        QCOMPARE(viewState().optionSwitch[swHideFaces] != 0, hidden);
        QCOMPARE(ticked(swCulling), culling);
        QCOMPARE(viewState().optionSwitch[swCulling] != 0, culling);
        QCOMPARE(viewtest::changedPixels(readBack(canvas()), before), 0);
    }

    // The translucent garnet turned by a quarter about its fourfold axis shows the same faces.
    void translucentGarnetLooksAlikeInSymmetricOrientations() {
        openGarnet();
        viewState().optionSwitch[swEdgeCylinders] = 0;
        viewState().optionSwitch[swCulling] = 0;
        glScene->setFacesData(0);
        glScene->clinoGraphic();
        glScene->Refresh();
        const QImage a = readBack(canvas());
        glScene->orientation.ActiveAxis(2);
        glScene->orientation.KeyDown(18);
        glScene->Refresh();
        const QImage b = readBack(canvas());
        a.save(QDir::temp().filePath("habitor_garnet_translucent_a.png"));
        b.save(QDir::temp().filePath("habitor_garnet_translucent_b.png"));
        QCOMPARE(viewtest::changedPixels(a, b, 6), 0);
    }
};

QTEST_MAIN(ViewPagesTest)
#include "view_pages_gltest.moc"
