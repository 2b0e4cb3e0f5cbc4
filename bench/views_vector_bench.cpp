// The vector view's frame of a 200-face crystal at 800 x 600 on a memory picture, and the
// stereographic net drawn pixel by pixel: the costs a drag on either picture pays.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/model.h"
#include "tests/views/crystal_fixture.h"
#include "views/hidden_line_raster.h"
#include "views/view_state.h"
#include "views/wulff_math.h"

namespace {

// Keeps the picture as one 32-bit value per pixel in plain memory. Text and repaint do nothing, so
// their cost is not part of the measured frame.
class MemoryPicture : public views::VectorSurface {
  public:
    std::vector<uint32_t> image = std::vector<uint32_t>(800 * 600);
    float innerWidth() const override { return 800; }
    float innerHeight() const override { return 600; }
    void clearToBackground() override { std::fill(image.begin(), image.end(), 0x009B9B00u); }
    // The size is in bytes, not pixels: the whole picture is 800 x 600 x 4 = 1,920,000 bytes, the
    // most that image holds.
    int32_t getBitmapBits(int32_t bytes, uint32_t* buffer) override {
        std::memcpy(buffer, image.data(), static_cast<size_t>(bytes));
        return bytes;
    }
    void setBitmapBits(int32_t bytes, const uint32_t* buffer) override {
        std::memcpy(image.data(), buffer, static_cast<size_t>(bytes));
    }
    void textOut(int, int, const std::string&) override {}
    void repaint() override {}
};

void BM_VectorFrame200Faces(benchmark::State& state) {
    views::resetViewState();
    // The direction has length 1: 0.36 + 0.64 = 1.
    views::viewState().lightSettings.lightDir = {0, 0.6f, 0.8f};
    viewtest::makeSphereLike(200);
    MemoryPicture pic;
    views::clHiddenLine view;
    // The view is handed a pointer to pic, which is declared before it and so is destroyed after
    // it.
    view.setControls(&pic);
    for (auto _ : state) {
        view.Refresh();
        benchmark::DoNotOptimize(pic.image.data());
    }
}
BENCHMARK(BM_VectorFrame200Faces)->Unit(benchmark::kMillisecond);

// Stores only what setPixel and layBackgroundPicture write. Lines, circles, text and clipping are
// empty, so the case times the net's pixel work and the calculations around it, not a painter.
class MemoryNet : public mWULFF::NetSurface {
  public:
    std::vector<int32_t> px = std::vector<int32_t>(237 * 237, 0xFFFFFF);
    std::string tag_;
    int32_t fore = 0;
    float width() const override { return 237; }
    float height() const override { return 237; }
    std::string tag() const override { return tag_; }
    void setTag(const std::string& t) override { tag_ = t; }
    void setForeColor(int32_t c) override { fore = c; }
    int32_t foreColor() const override { return fore; }
    void setFillTransparent(bool) override {}
    void setFillColor(int32_t) override {}
    void setDotted(bool) override {}
    void setPersistent(bool) override {}
    // Gives every pixel the value px starts with, wiping what an earlier pass drew.
    void layBackgroundPicture() override { std::fill(px.begin(), px.end(), 0xFFFFFF); }
    void takeImageAsBackground() override {}
    void cls() override {}
    void clipEllipse(int, int, int, int) override {}
    void clipRect(int, int, int, int) override {}
    void releaseClip() override {}
    // Pixels lie row by row, 237 to a row: x = 10, y = 2 is element 2 * 237 + 10 = 484. Both
    // coordinates must stay within 0 to 236.
    int32_t getPixel(int x, int y) override { return px[static_cast<size_t>(y * 237 + x)]; }
    void setPixel(int x, int y, int32_t c) override { px[static_cast<size_t>(y * 237 + x)] = c; }
    void line(float, float, float, float, int32_t) override {}
    void circle(float, float, float, int32_t) override {}
    void text(int, int, const std::string&) override {}
};

// The crystal and the net's state are set up once; each pass then makes the same call on the same
// surface, so the passes are comparable.
void BM_WulffNetWithPoles(benchmark::State& state) {
    viewtest::makeSphereLike(200);
    mWULFF::resetWulffState();
    MemoryNet pic;
    for (auto _ : state) {
        mWULFF::WULFF_setOptions(pic, 2, 1, 1, 0, 1);
        benchmark::DoNotOptimize(pic.px.data());
    }
}
BENCHMARK(BM_WulffNetWithPoles)->Unit(benchmark::kMillisecond);

}  // namespace
