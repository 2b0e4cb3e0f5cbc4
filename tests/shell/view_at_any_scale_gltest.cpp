// The 3D view draws a crystal alike whatever the size of its numbers: quartz with every
// distance typed at a thousandth, as it is and ten thousand times gives the same picture in the
// real main window, lit, fogged, clipped, fitted and turned the same, in either projection.
#include <QDir>
#include <QSignalSpy>
#include <array>

#include "gl_test_main.h"
#include "platform/conv.h"
#include "tests/views/frame_pixels.h"
#include "views/qt/gl_canvas.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "views/view_state.h"
#include "window_fixture.h"

using windowtest::Window;

namespace {

QRgb background() {
    const int32_t c = views::viewState().sceneColors[1];
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

bool isBackground(QRgb p) {
    const QRgb bg = background();
    return std::abs(qRed(p) - qRed(bg)) + std::abs(qGreen(p) - qGreen(bg)) +
               std::abs(qBlue(p) - qBlue(bg)) <=
           12;
}

// Grey levels of the crystal's pixels (the background left out), a histogram of 16 bins: a
// lit crystal spreads over several, a flat silhouette falls into one.
int litLevels(const QImage& img) {
    std::array<int, 16> bins{};
    int crystal = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (isBackground(p)) continue;
            ++crystal;
            ++bins[static_cast<size_t>(qGray(p) / 16)];
        }
    int levels = 0;
    for (int n : bins) levels += n > crystal / 50;
    return levels;
}

}  // namespace

class ViewAtAnyScaleTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Window> win;
    std::vector<double> distances;  // quartz's as opened

    views::glxCtl* canvas() const {
        return qobject_cast<views::glxCtl*>(win->w->control("glxCtl1"));
    }

    // Quartz with every distance times scale, recalculated; then, unless the view is to stay as
    // it was, shown as the user left it: reset, turned by the arrow keys and zoomed in a step.
    QImage quartzAt(double scale, bool keepTheView = false) {
        for (size_t i = 0; i < distances.size(); ++i)
            win->grid()->setTextMatrix(static_cast<int>(i) + 1, 5, conv::str(distances[i] * scale));
        win->choose("mnu2(0)");
        if (win->status(2) != "18 Faces") return {};
        views::glxCtl* c = canvas();
        if (!keepTheView)
            for (Qt::Key k :
                 {Qt::Key_Space, Qt::Key_Right, Qt::Key_Right, Qt::Key_Up, Qt::Key_Plus})
                QTest::keyClick(c, k);
        QSignalSpy shown(c, &QOpenGLWidget::frameSwapped);
        views::glScene->Refresh();
        if (!QTest::qWaitFor([&] { return shown.count() > 0; }, 5000)) return {};
        return viewtest::readBack(c);
    }

  private slots:
    void init() {
        win = std::make_unique<Window>();
        win->open("Quartz.hbr");
        distances.clear();
        for (int r = 1; !win->cell(r, 5).empty(); ++r)
            distances.push_back(conv::val(win->cell(r, 5)));
        QCOMPARE(distances.size(), size_t(18));
    }
    void cleanup() {
        win.reset();
        // The scene lives as long as the program, with its fog.
        views::glScene->fogOn = 0;
    }

    void theSamePictureAtEveryScale_data() {
        QTest::addColumn<QString>("view");
        QTest::addColumn<double>("scale");
        for (const char* view : {"orthographic", "perspective", "fog"})
            for (double scale : {1e-3, 1e4})
                QTest::newRow(qPrintable(QString("%1 at %2").arg(view).arg(scale)))
                    << QString(view) << scale;
    }
    void theSamePictureAtEveryScale() {
        QFETCH(QString, view);
        QFETCH(double, scale);
        if (view == "perspective") win->w->toggleProjection();
        if (view == "fog") {
            // As the user does: a click into the view, then the key.
            canvas()->setFocus();
            QTest::keyClick(canvas(), Qt::Key_F);
            QVERIFY(views::glScene->fogOn != 0);
        }
        const QImage asIs = quartzAt(1);
        QVERIFY(!asIs.isNull());
        const QImage scaled = quartzAt(scale);
        QVERIFY(!scaled.isNull());
        const QString name = QString("habitor_scale_%1_%2").arg(view).arg(scale);
        asIs.save(QDir::temp().filePath(name + "_1.png"));
        scaled.save(QDir::temp().filePath(name + ".png"));
        // A shaded crystal, not a silhouette, filling a fair part of the view.
        QVERIFY2(litLevels(asIs) >= 3, "the crystal as it is is not shaded");
        const int crystal = viewtest::countPixels(asIs, [](QRgb p) { return !isBackground(p); });
        QVERIFY(crystal > asIs.width() * asIs.height() / 20);
        // Alike to the rounding of the corners' 32-bit numbers: a few pixels along edges.
        const int differ = viewtest::changedPixels(asIs, scaled);
        QVERIFY2(
            differ < crystal / 100,
            qPrintable(QString("%1 of %2 pixels of the crystal differ").arg(differ).arg(crystal)));
    }

    // Scaled by a recalculation, the crystal stays as large on the screen as it was zoomed.
    void theZoomKeepsItsShareOfTheCrystal_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("to a thousandth") << 1e-3;
        QTest::newRow("to ten thousand times") << 1e4;
    }
    void theZoomKeepsItsShareOfTheCrystal() {
        QFETCH(double, scale);
        const QImage zoomed = quartzAt(1);
        QVERIFY(!zoomed.isNull());
        const QImage scaled = quartzAt(scale, true);
        QVERIFY(!scaled.isNull());
        const int crystal = viewtest::countPixels(zoomed, [](QRgb p) { return !isBackground(p); });
        const int differ = viewtest::changedPixels(zoomed, scaled);
        QVERIFY2(differ < crystal / 100,
                 qPrintable(QString("%1 of %2 pixels differ").arg(differ).arg(crystal)));
    }
};

HABITOR_GL_TEST_MAIN(ViewAtAnyScaleTest)
#include "view_at_any_scale_gltest.moc"
