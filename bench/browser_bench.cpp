// The image browser's thumbnail sheet for a folder of 200 pictures of 1024 x 768 (JPEG), as
// the window builds it (read, scale, draw into its cell, one at a time, events looked at after
// each); goal: under 3 s. The peer is Qt's own reader asked for the thumbnail size directly,
// which lets libjpeg decode at a reduced scale.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <cstdlib>
#include <filesystem>

#include "exports/qt/frm_ail.h"
#include "platform/qt/qt_services.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPictures = 200;

// 200 photographs' worth of JPEG files: four different scenes, each saved 50 times.
const fs::path& folder() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("browser_bench_" + std::to_string(::getpid()));
        fs::create_directories(d);
        QRandomGenerator rnd(42);
        for (int scene = 0; scene < 4; ++scene) {
            QImage img(1024, 768, QImage::Format_RGB32);
            QPainter p(&img);
            QLinearGradient g(0, 0, 1024, 768);
            g.setColorAt(0, QColor::fromHsv(scene * 80, 180, 240));
            g.setColorAt(1, QColor::fromHsv(scene * 80 + 40, 220, 60));
            p.fillRect(img.rect(), g);
            for (int i = 0; i < 400; ++i) {
                p.setBrush(QColor::fromRgb(rnd.generate() | 0xFF000000u));
                p.setPen(Qt::NoPen);
                p.drawEllipse(QPointF(rnd.bounded(1024), rnd.bounded(768)), rnd.bounded(40) + 2,
                              rnd.bounded(40) + 2);
            }
            p.end();
            const fs::path first = d / ("scene" + std::to_string(scene) + "_00.jpg");
            img.save(QString::fromStdString(first.string()), "JPG", 85);
            for (int copy = 1; copy < kPictures / 4; ++copy) {
                char name[32];
                std::snprintf(name, sizeof name, "scene%d_%02d.jpg", scene, copy);
                fs::copy_file(first, d / name, fs::copy_options::overwrite_existing);
            }
        }
        return d;
    }();
    return dir;
}

void BM_Thumbnails200Jpeg1024x768(benchmark::State& state) {
    exports::qt::frmAIL w(nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.resize(1000, 700);
    w.setPath(folder().string() + "/");
    for (auto _ : state) {
        w.buildThumbnails();
        if (w.thumbnailsMade() != kPictures) state.SkipWithError("not every thumbnail was made");
    }
    state.counters["pictures"] = kPictures;
}
BENCHMARK(BM_Thumbnails200Jpeg1024x768)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Thumbnails200Jpeg1024x768_QtScaledReaderPeer(benchmark::State& state) {
    std::vector<QString> files;
    for (const auto& e : fs::directory_iterator(folder()))
        files.push_back(QString::fromStdString(e.path().string()));
    for (auto _ : state) {
        for (const QString& f : files) {
            QImageReader r(f);
            r.setScaledSize(QSize(100, 75));
            benchmark::DoNotOptimize(r.read());
        }
    }
}
BENCHMARK(BM_Thumbnails200Jpeg1024x768_QtScaledReaderPeer)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    platform::qt::installQtServices();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(folder());
    return 0;
}
