// The image browser's thumbnail sheet for a folder of 200 pictures of 1024 x 768 (JPEG), as
// the window builds it (read, scale, draw into its cell, one at a time, events looked at after
// each). The peer is Qt's own reader asked for the thumbnail size directly, which lets libjpeg
// decode at a reduced scale; goal: the sheet within 1.3 times the peer (the ratio is printed
// at the end). And the memory a folder of 2000 pictures costs the sheet once built.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bench/peer_ratio.h"
#include "exports/qt/image_browser_window.h"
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

// Resident memory of the process in bytes.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

constexpr int kManyPictures = 2000;

fs::path manyFolderPath() {
    return fs::temp_directory_path() / ("browser_bench_many_" + std::to_string(::getpid()));
}

// 2000 small photographs (160 x 120 JPEG), each a little different.
const fs::path& manyFolder() {
    static const fs::path dir = [] {
        fs::path d = manyFolderPath();
        fs::create_directories(d);
        for (int i = 0; i < kManyPictures; ++i) {
            QImage img(160, 120, QImage::Format_RGB32);
            img.fill(QColor::fromHsv((i * 7) % 360, 160, 200));
            char name[32];
            std::snprintf(name, sizeof name, "p%04d.jpg", i);
            img.save(QString::fromStdString((d / name).string()), "JPG", 80);
        }
        return d;
    }();
    return dir;
}

// What a built sheet of 2000 thumbnails holds: the resident memory it added and the images on
// the sheet. Only the first run in a process tells the memory: later ones reuse what the
// allocator kept of the first.
void BM_ThumbnailMemory2000Pictures(benchmark::State& state) {
    const fs::path& d = manyFolder();
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<exports::qt::frmAIL>(nullptr);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1000, 700);
        QApplication::processEvents();
        const double before = residentBytes();
        state.ResumeTiming();
        w->setPath(d.string() + "/");
        w->buildThumbnails();
        state.PauseTiming();
        if (w->thumbnailsMade() != kManyPictures)
            state.SkipWithError("not every thumbnail was made");
        state.counters["added_MB"] = (residentBytes() - before) / (1 << 20);
        state.counters["images_on_sheet"] =
            static_cast<double>(w->sheet()->findChildren<QLabel*>().size());
        w.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["pictures"] = kManyPictures;
}
BENCHMARK(BM_ThumbnailMemory2000Pictures)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    platform::qt::installQtServices();
    benchmark::Initialize(&argc, argv);
    benchpeer::RatioReporter report(
        {{"BM_Thumbnails200Jpeg1024x768", "BM_Thumbnails200Jpeg1024x768_QtScaledReaderPeer", 1.3}});
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    fs::remove_all(folder());
    fs::remove_all(manyFolderPath());
    return 0;
}
