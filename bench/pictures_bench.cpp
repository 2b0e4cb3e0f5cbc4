// The picture layer's costs: a JPEG of an 800 x 600 view (our writer on libjpeg-turbo against
// Qt's own JPEG writer on the same picture), the animated GIF of 36 frames at 400 pixels wide
// from ready snapshots (conversion and assembly), and the whole animated-GIF command on a
// 200-face crystal in an 800 x 600 view (rendering, snapshots, conversion, assembly) beside the
// rendering of its 36 frames alone; goal: the command within twice its frames' rendering (the
// ratios are printed at the end). The command cases need a display (Xvfb with Mesa's llvmpipe
// will do) and are skipped without one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QLinearGradient>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QPolygonF>
#include <QSlider>
#include <cmath>
#include <filesystem>
#include <memory>

#include "bench/peer_ratio.h"
#include "engine/links.h"
#include "exports/bitmap_picture.h"
#include "exports/jpeg_writer.h"
#include "exports/qt/bitmap_picture_qt.h"
#include "exports/qt/image_conversions.h"
#include "exports/qt/movie.h"
#include "exports/qt/picture_support.h"
#include "platform/folders.h"
#include "platform/testing/scripted.h"
#include "tests/views/crystal_fixture.h"
#include "views/qt/canvas_handlers.h"
#include "views/qt/gl_canvas.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "views/view_state.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch() {
    static fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("pictures_bench_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Something like a rendered crystal: shaded faces on a plain background, turned by angle.
QImage view(int w, int h, double angle) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0, 155, 155));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int faces = 12;
    for (int i = 0; i < faces; ++i) {
        const double a0 = angle + 2 * M_PI * i / faces, a1 = angle + 2 * M_PI * (i + 1) / faces;
        QPolygonF poly;
        poly << QPointF(w / 2.0, h / 2.0)
             << QPointF(w / 2.0 + 0.4 * w * std::cos(a0), h / 2.0 + 0.45 * h * std::sin(a0))
             << QPointF(w / 2.0 + 0.4 * w * std::cos(a1), h / 2.0 + 0.45 * h * std::sin(a1));
        QLinearGradient g(poly[1], poly[2]);
        g.setColorAt(0, QColor::fromHsv((i * 30) % 360, 200, 120 + 10 * (i % 12)));
        g.setColorAt(1, QColor::fromHsv((i * 30 + 20) % 360, 220, 230));
        p.setBrush(g);
        p.setPen(QPen(Qt::black, 1.5));
        p.drawPolygon(poly);
    }
    return img;
}

void BM_JpegSave800x600(benchmark::State& state) {
    exports::cDIBSection dib;
    exports::CreateFromPicture(dib, view(800, 600, 0.3));
    const std::string f = (scratch() / "view.jpg").string();
    for (auto _ : state) exports::writeJPEG(dib, f, 100);
    state.counters["bytes"] = static_cast<double>(fs::file_size(f));
}
BENCHMARK(BM_JpegSave800x600)->Unit(benchmark::kMillisecond);

// The peer: Qt's JPEG plugin (also libjpeg) writing the same picture at the same quality.
void BM_JpegSave800x600_QtPeer(benchmark::State& state) {
    const QImage img = view(800, 600, 0.3);
    const QString f = QString::fromStdString((scratch() / "peer.jpg").string());
    for (auto _ : state) img.save(f, "JPG", 100);
}
BENCHMARK(BM_JpegSave800x600_QtPeer)->Unit(benchmark::kMillisecond);

// 36 snapshots of 800 x 600, each scaled to 400 x 300, made a transparent GIF frame, then
// assembled: the picture side of the animated GIF command without the rendering.
void BM_AnimatedGif36Frames400px(benchmark::State& state) {
    std::vector<std::string> bmps;
    for (int i = 0; i < 36; ++i) {
        bmps.push_back((scratch() / ("snap" + std::to_string(i) + ".bmp")).string());
        view(800, 600, i * M_PI / 36).save(QString::fromStdString(bmps.back()), "BMP");
    }
    const std::string gif = (scratch() / "movie.gif").string();
    for (auto _ : state) {
        std::vector<std::string> frames = {""};
        for (int i = 0; i < 36; ++i) {
            const std::string tmp = (scratch() / "tmp.bmp").string();
            fs::copy_file(bmps[i], tmp, fs::copy_options::overwrite_existing);
            exports::resizeImageFile(tmp, 400, 300);
            frames.push_back((scratch() / ("movie_" + std::to_string(i + 1) + ".gif")).string());
            exports::convertToGIF(tmp, frames.back(), 0 | (155 << 8) | (155 << 16));
        }
        exports::makeAnimatedGIF(frames, gif, 150);
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(gif));
}
BENCHMARK(BM_AnimatedGif36Frames400px)->Unit(benchmark::kMillisecond);

// One 800 x 600 canvas with the scene, made on first use.
views::glxCtl* glCanvas800x600() {
    static QWidget* win = nullptr;
    static bool tried = false;
    if (tried) return views::glCanvas.data();
    tried = true;
    if (!std::getenv("DISPLAY")) return nullptr;
    win = new QWidget;
    win->resize(800, 600);
    auto* canvas = new views::glxCtl(win);
    canvas->setGeometry(0, 0, 800, 600);
    new views::CanvasHandlers(canvas, views::CanvasHandlerOptions{}, win);
    views::glCanvas = canvas;
    views::glScene = new views::CXXX;
    views::resetViewState();
    views::applyStartDefaults();
    win->show();
    for (int i = 0; i < 200 && !canvas->isValid(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return canvas->isValid() ? canvas : nullptr;
}

// The 200-face crystal in the 800 x 600 view; false without a display.
bool crystal200Faces() {
    if (!glCanvas800x600()) return false;
    viewtest::makeSphereLike(200);
    views::glScene->setBFDHData();
    views::glScene->zoomOrtho();
    views::glScene->clinoGraphic();
    return true;
}

// The peer of the command: its 36 frames rendered and finished, turn by turn, and nothing else.
void BM_AnimatedGifCommand200Faces36Frames400px_FramesRenderingPeer(benchmark::State& state) {
    if (!crystal200Faces()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    views::glxCtl* canvas = views::glCanvas.data();
    for (auto _ : state) {
        for (int i = 0; i < 36; ++i) {
            views::glScene->keyRotate(1, 350.0f / 35 / 5, true);
            canvas->redraw();
            canvas->makeCurrent();
            QOpenGLContext::currentContext()->functions()->glFinish();
        }
    }
}
BENCHMARK(BM_AnimatedGifCommand200Faces36Frames400px_FramesRenderingPeer)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The 3D Export menu's "Animated GIF (*.gif)" from the save dialog's answer to the assembled
// file: 36 frames over 350 degrees, each scaled to 400 pixels wide.
void BM_AnimatedGifCommand200Faces36Frames400px(benchmark::State& state) {
    if (!crystal200Faces()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    platform::folders().DIR_IMAGE = scratch().string() + "/";
    // The private scratch folder lies under $XDG_RUNTIME_DIR, in memory, as on a desktop.
    const fs::path runtime =
        fs::exists("/dev/shm")
            ? fs::path("/dev/shm") / ("pictures_bench_" + std::to_string(::getpid()))
            : scratch() / "run";
    fs::create_directories(runtime);
    platform::folders().TMP = runtime.string() + "/";
    links::documentState().currentFile = "/data/crystal.hbr";
    exports::pictureHooks().runMovieDialog = [](exports::dlgMOVIE& d) {
        d.slN->setValue(36);
        d.slR->setValue(350);
        d.tfW->setText("400");
        d.OKButton_Click();
    };
    const std::string gif = (scratch() / "command.gif").string();
    for (auto _ : state) {
        // A GIF left by the run before would bring the overwrite question and no GIF.
        state.PauseTiming();
        fs::remove(gif);
        state.ResumeTiming();
        platform::testing::Scripted s;
        s.dialogs.fileAnswers = {gif};
        s.dialogs.msgAnswers = {platform::vbOK, platform::vbNo};
        exports::SaveMovie(3);
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(gif));
    fs::remove_all(runtime);
}
BENCHMARK(BM_AnimatedGifCommand200Faces36Frames400px)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY"))
        views::prepareOpenGL();
    else
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchpeer::RatioReporter report(
        {{"BM_JpegSave800x600", "BM_JpegSave800x600_QtPeer", 1.0},
         {"BM_AnimatedGifCommand200Faces36Frames400px",
          "BM_AnimatedGifCommand200Faces36Frames400px_FramesRenderingPeer", 2.0}});
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    fs::remove_all(scratch());
    return 0;
}
