// IndexedImage, Frame: the GIF codec on giflib.
#pragma once
// The GIF codec on giflib: colour reduction to a palette (exact when the picture has few
// enough colours, else giflib's median cut, or a fixed palette), still and animated GIF files
// with a transparent index, the frame delay and the looping extension, and reading the first
// picture of a GIF file. No Qt: the image-file library (qt/image_library.h) sits on top.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace platform::gif {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct IndexedImage {
    int width = 0, height = 0;
    std::vector<Rgb> palette;     // 1..256 colours
    std::vector<uint8_t> pixels;  // width * height palette indices, the top row first
    int transparentIndex = -1;    // -1: none
};

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Pixels are 3 bytes (red, green, blue), the top row first, rows packed. A picture with at
// most 256 colours keeps them exactly; more are reduced by median cut. A transparent colour
// gets an exact palette entry of its own, the transparent index, taken by exactly the pixels
// of that colour.
IndexedImage quantize(const uint8_t* rgb, int width, int height,
                      std::optional<Rgb> transparent = std::nullopt);

// Each pixel takes the palette entry nearest to it (in red, green and blue distance; the exact
// one when there is one). transparentIndex -1 for none.
IndexedImage mapToPalette(const uint8_t* rgb, int width, int height,
                          const std::vector<Rgb>& palette, int transparentIndex = -1);

struct Frame {
    const IndexedImage* image = nullptr;
    int delay = 0;  // hundredths of a second
};

// The bytes of a GIF file. One frame without a delay is a still picture; more frames (or a
// delay) make an animation with the looping extension (loopCount 0: for ever). A frame with a
// transparent index is cleared to the background before the next one is shown, so nothing of
// it shows through later frames. Throws Error.
std::vector<uint8_t> encode(const std::vector<Frame>& frames, bool animated, int loopCount = 0);

// The first picture of a GIF file, on a canvas of the file's screen size; reads nothing past
// the bytes given and refuses pictures over maxPixels. Throws Error.
IndexedImage decodeFirst(const std::vector<uint8_t>& bytes, size_t maxPixels = 64u << 20);

}  // namespace platform::gif
