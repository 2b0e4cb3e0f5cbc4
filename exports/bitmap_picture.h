// cDIBSection: an in-memory 24-bit picture with the layout of a Windows device-independent
// bitmap: three bytes per pixel in the order blue, green, red, each scan line padded to a
// multiple of 4 bytes, the bottom row first. The JPEG writer encodes it, the snowflake
// generator draws into it, Resample scales it. Copying from and to windows and the clipboard
// goes through Qt (exports/qt/bitmap_picture_qt.h).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace exports {

class cDIBSection {
  public:
    // Frees the picture there was and makes a black one of width x height; false (and empty)
    // for a size below 1 or too large to hold.
    bool Create(int32_t width, int32_t height);
    // The picture of a 24-bit bottom-up BMP file's bytes (the snapshot format); false, and
    // empty, for anything else.
    bool CreateFromBMP(const std::vector<uint8_t>& bmp);
    void ClearUp();

    // (3 * width + 3) with the two low bits cleared.
    int32_t BytesPerScanLine() const { return (3 * width_ + 3) & ~3; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // The first byte of the bottom row; null when empty.
    uint8_t* DIBSectionBitsPtr() { return bits_.empty() ? nullptr : bits_.data(); }
    const uint8_t* DIBSectionBitsPtr() const { return bits_.empty() ? nullptr : bits_.data(); }
    // Non-zero while the section holds a picture.
    uintptr_t hDib() const { return bits_.empty() ? 0 : reinterpret_cast<uintptr_t>(bits_.data()); }

    // Copies a width x height block of src from (srcLeft, srcTop) (rows counted from the top)
    // to this section's top-left corner; a width or height below 0 means this section's own.
    // Parts outside either picture are left alone.
    void LoadPictureBlt(const cDIBSection& src, int32_t srcLeft, int32_t srcTop, int32_t width,
                        int32_t height);
    // The reverse: a block of this section from (srcLeft, srcTop) into dest at (destLeft, destTop).
    void PaintPicture(cDIBSection& dest, int32_t destLeft, int32_t destTop, int32_t width,
                      int32_t height, int32_t srcLeft, int32_t srcTop) const;

    // Random pixels: blue 0, green and red random; gray: one random value in all three.
    void RandomiseBits(bool gray);

    // A new section of newWidth x newHeight holding this picture, bilinearly interpolated;
    // null when it cannot be made. The height comes first. A picture one pixel wide or high
    // repeats its edge pixel.
    std::unique_ptr<cDIBSection> Resample(int32_t newHeight, int32_t newWidth) const;

  private:
    int32_t width_ = 0, height_ = 0;
    std::vector<uint8_t> bits_;
};

}  // namespace exports
