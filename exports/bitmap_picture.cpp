/*
 * Keeps a 24-bit picture in one byte buffer and copies, fills and scales it. width_, height_ and
 * bits_ change together: Create and CreateFromBMP begin with ClearUp, so a failed call leaves an
 * empty section and not the previous picture. Row addresses are computed from BytesPerScanLine, so
 * the padding has to be the same everywhere. PaintPicture does the block copying, and
 * LoadPictureBlt is the same copy seen from the destination.
 */
#include "exports/bitmap_picture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>

namespace exports {

namespace {
// Least significant byte first, as BMP files store numbers: the bytes 54, 0, 0, 0 give 54. The
// caller must make sure that at + 3 is inside b.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
           (uint32_t(b[at + 3]) << 24);
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | (b[at + 1] << 8));
}

// Halves go to the even neighbour, as every conversion of a fraction in the program does.
int roundEven(float v) {
    // 2.5 gives 2 and 3.5 gives 4. nearbyint follows the current rounding mode, which is to even
    // by default.
    return static_cast<int>(std::nearbyint(v));
}
}  // namespace

bool cDIBSection::Create(int32_t width, int32_t height) {
    ClearUp();
    if (width < 1 || height < 1 || width > 32767 || height > 32767) return false;
    width_ = width;
    height_ = height;
    // Needs width_ set first, since BytesPerScanLine reads it. A width of 5 takes 15 bytes, padded
    // to 16. The product is formed in size_t because the largest size, 98304 bytes times 32767
    // rows, does not fit in 32 signed bits.
    bits_.assign(static_cast<size_t>(BytesPerScanLine()) * height, 0);
    return true;
}

bool cDIBSection::CreateFromBMP(const std::vector<uint8_t>& bmp) {
    ClearUp();
    // 54 bytes are the 14-byte file header and the 40-byte info header, so every fixed-position
    // read below stays inside the data.
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M') return false;
    const uint32_t offset = le32(bmp, 10), header = le32(bmp, 14);
    const int32_t w = static_cast<int32_t>(le32(bmp, 18)), h = static_cast<int32_t>(le32(bmp, 22));
    // Accepts one plane, 24 bits and no compression. A negative height marks a top-down BMP, whose
    // rows would come out upside down here, so h < 1 refuses it too.
    if (header < 40 || le16(bmp, 26) != 1 || le16(bmp, 28) != 24 || le32(bmp, 30) != 0 || w < 1 ||
        h < 1)
        return false;
    if (!Create(w, h)) return false;
    const size_t image = static_cast<size_t>(BytesPerScanLine()) * h;
    // The offset is compared first because the subtraction is unsigned and would wrap around for
    // an offset past the end. Bytes after the image are ignored.
    if (offset > bmp.size() || bmp.size() - offset < image) {
        ClearUp();
        return false;
    }
    // BMP rows have the same order and padding as bits_, so the whole image is copied in one
    // block.
    std::memcpy(bits_.data(), bmp.data() + offset, image);
    return true;
}

// An empty bits_ is what marks a section without a picture. clear alone would keep the memory, so
// shrink_to_fit asks for its release.
void cDIBSection::ClearUp() {
    width_ = height_ = 0;
    bits_.clear();
    bits_.shrink_to_fit();
}

void cDIBSection::LoadPictureBlt(const cDIBSection& src, int32_t srcLeft, int32_t srcTop,
                                 int32_t width, int32_t height) {
    // Resolved here because PaintPicture runs on src and would take a negative size to mean the
    // size of src.
    if (width < 0) width = width_;
    if (height < 0) height = height_;
    src.PaintPicture(*this, 0, 0, width, height, srcLeft, srcTop);
}

void cDIBSection::PaintPicture(cDIBSection& dest, int32_t destLeft, int32_t destTop, int32_t width,
                               int32_t height, int32_t srcLeft, int32_t srcTop) const {
    if (width < 0) width = width_;
    if (height < 0) height = height_;
    const int32_t sr = BytesPerScanLine(), dr = dest.BytesPerScanLine();
    for (int32_t y = 0; y < height; ++y) {
        const int32_t sy = srcTop + y, dy = destTop + y;
        // Tested before the row pointers are formed, so they stay inside both buffers. An empty
        // section has height 0, so nothing is copied from or to it.
        if (sy < 0 || sy >= height_ || dy < 0 || dy >= dest.height_) continue;
        // Rows are stored bottom-up; the coordinates count from the top.
        const uint8_t* s = bits_.data() + static_cast<size_t>(height_ - 1 - sy) * sr;
        // In a picture 10 rows high, row 0 from the top is stored row 9.
        uint8_t* d = dest.bits_.data() + static_cast<size_t>(dest.height_ - 1 - dy) * dr;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t sx = srcLeft + x, dx = destLeft + x;
            if (sx < 0 || sx >= width_ || dx < 0 || dx >= dest.width_) continue;
            std::memcpy(d + 3 * dx, s + 3 * sx, 3);
        }
    }
}

// Each call seeds a new generator from the clock. Values from 0 up to 1, times 255, round to 0
// through 255, so they fit a byte; the padding at the row ends is not touched.
void cDIBSection::RandomiseBits(bool gray) {
    std::mt19937 gen(
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int32_t r = BytesPerScanLine();
    for (int32_t y = 0; y < height_; ++y) {
        uint8_t* row = bits_.data() + static_cast<size_t>(y) * r;
        for (int32_t x = 0; x < width_; ++x) {
            uint8_t* p = row + 3 * x;
            if (gray) {
                const uint8_t v = static_cast<uint8_t>(roundEven(unit(gen) * 255));
                p[0] = p[1] = p[2] = v;
            } else {
                p[0] = 0;
                p[1] = static_cast<uint8_t>(roundEven(unit(gen) * 255));
                p[2] = static_cast<uint8_t>(roundEven(unit(gen) * 255));
            }
        }
    }
}

std::unique_ptr<cDIBSection> cDIBSection::Resample(int32_t newHeight, int32_t newWidth) const {
    auto out = std::make_unique<cDIBSection>();
    // Create takes the width first, the opposite of this method's own order.
    if (bits_.empty() || !out->Create(newWidth, newHeight)) return nullptr;
    // An equal size needs its own path: the scale below would be 3/4 and not 1 for a width of 4,
    // and would blur the copy.
    if (newWidth == width_ && newHeight == height_) {
        out->bits_ = bits_;
        return out;
    }
    // Dividing the last source index by the new size keeps positions short of the last pixel. From
    // width 5 to 10 the step is 0.4, and x = 9 lands at 3.6, between pixels 3 and 4 with dx = 0.6.
    const float xScale = static_cast<float>(width_ - 1) / static_cast<float>(newWidth);
    const float yScale = static_cast<float>(height_ - 1) / static_cast<float>(newHeight);
    const int32_t sr = BytesPerScanLine(), dr = out->BytesPerScanLine();
    for (int32_t y = 0; y < newHeight; ++y) {
        const float fy = static_cast<float>(y) * yScale;
        const int32_t iy = static_cast<int32_t>(std::floor(fy));
        const float dy = fy - static_cast<float>(iy);
        // A source one row high has no row above the last: the edge row stands in for it.
        const int32_t iy1 = std::min(iy + 1, height_ - 1);
        const uint8_t* r0 = bits_.data() + static_cast<size_t>(iy) * sr;
        const uint8_t* r1 = bits_.data() + static_cast<size_t>(iy1) * sr;
        uint8_t* t = out->bits_.data() + static_cast<size_t>(y) * dr;
        for (int32_t x = 0; x < newWidth; ++x) {
            const float fx = static_cast<float>(x) * xScale;
            const int32_t ix = static_cast<int32_t>(std::floor(fx));
            const float dx = fx - static_cast<float>(ix);
            const int32_t ix1 = std::min(ix + 1, width_ - 1);
            // Blends vertically in the left and right columns, then horizontally between the two,
            // rounding each time. With dy = 0.5, 10 and 13 give 11.5 and so 12; with 20 on the
            // right and dx = 0.25 the result is 14.
            for (int c = 0; c < 3; ++c) {
                const int left = roundEven((1 - dy) * r0[3 * ix + c] + dy * r1[3 * ix + c]);
                const int right = roundEven((1 - dy) * r0[3 * ix1 + c] + dy * r1[3 * ix1 + c]);
                const int v =
                    roundEven((1 - dx) * static_cast<float>(left) + dx * static_cast<float>(right));
                t[3 * x + c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
        }
    }
    return out;
}

}  // namespace exports
