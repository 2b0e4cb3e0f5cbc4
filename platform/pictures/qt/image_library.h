// ImageLibrary: the image-file library of the program.
#pragma once
// The image-file library of the program, the one every picture command, the image browser
// and the snowflake generator use. It holds pictures itself and hands out handles:
//
//   ImageLibrary lib;
//   int32_t h = 0;
//   if (!lib.loadImageFile(path, h)) show(lib.lastErrorText());
//   lib.setTransparentColor(h, background);   // 32-bit RGB, red in the low byte
//   lib.saveImageFile(h, target, ImageLibrary::PNG);
//   lib.freeImage(h);
//
// Reading: BMP, PNG and JPEG through QImage, GIF through the GIF codec (palette and
// transparent index kept, so a GIF frame is written again exactly as it was read). Pictures of
// up to 32767 pixels a side and kMaxPixels pixels are read; a larger one is refused with its
// size. A picture may be read straight at the size it is shown at (JPEG decodes a reduced
// scale then), so a large photograph costs the memory of what is shown.
// Writing: PNG with the transparent colour as alpha 0; GIF with its own colour reduction (or
// a fixed palette) and the transparent colour as its transparent index; the animated GIF
// with each frame's delay and the looping extension; or the picture's own type. Every file is
// written to a temporary file beside the target and renamed over it, so a failure leaves the
// target as it was. Every operation answers true or false; after false, lastErrorText() says
// why. Handles stay valid until freeImage or the library's end.
#include <QImage>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/pictures/gif_codec.h"

class QPainter;

namespace platform {

class ImageLibrary {
  public:
    // Format codes of saveImageFile.
    enum Format : int { OwnType = 0, PNG = 13, GIF = 25 };
    // The largest picture read whole: 128 megapixels, 512 MiB at 32 bits a pixel (a
    // photograph of the largest cameras fits); and the longest side.
    static constexpr int64_t kMaxPixels = int64_t(128) << 20;
    static constexpr int kMaxSide = 32767;
    // The shortest frame delay an animated GIF stores, in hundredths of a second: browsers and
    // viewers play a delay of 0 or 1 as 10, ten times slower than asked.
    static constexpr int kShortestGifDelay = 2;

    // The size to read a picture at, given the size its file declares; the declared size
    // itself (or an invalid size) reads it whole.
    using ReadSize = std::function<QSize(int width, int height)>;

    bool loadImageFile(const std::string& path, int32_t& handle);
    bool loadImageFile(const std::string& path, int32_t& handle, const ReadSize& readSize);
    bool saveImageFile(int32_t handle, const std::string& path, int format);
    bool freeImage(int32_t handle);
    // Scales to width x height pixels, smoothly (bilinear).
    bool resizeImage(int32_t handle, int width, int height);
    // Pixels of exactly this colour become transparent in the PNG and GIF files written.
    bool setTransparentColor(int32_t handle, int32_t rgb);
    // One GIF file of the pictures in order, picture i shown for delaysMs[i] milliseconds
    // (stored in hundredths, rounded, at least kShortestGifDelay), looping for ever. Both
    // lists are of equal length.
    bool saveAnimatedGif(const std::vector<int32_t>& handles, const std::vector<int32_t>& delaysMs,
                         const std::string& path);
    // The same of pictures already reduced to their colours (indexedImage): a long animation
    // is held at one byte a pixel while it is made.
    bool saveAnimatedGif(const std::vector<gif::IndexedImage>& frames,
                         const std::vector<int32_t>& delaysMs, const std::string& path);
    // The picture reduced to at most 256 colours as a GIF file holds it, its transparent
    // colour an index of its own.
    bool indexedImage(int32_t handle, gif::IndexedImage& out);
    // GIF with a fixed palette instead of the library's own colours (e.g. a web palette).
    bool saveGifWithPalette(int32_t handle, const std::string& path,
                            const std::vector<gif::Rgb>& palette);
    std::string lastErrorText() const { return error_; }

    // For windows that draw and measure pictures: a copy of the picture (null when the
    // handle is unknown), and a new handle for a picture made elsewhere.
    QImage image(int32_t handle) const;
    int32_t addImage(const QImage& image);
    int imageWidth(int32_t handle) const;
    int imageHeight(int32_t handle) const;
    // The size the picture has in its file, also when it was read at another size.
    int fileWidth(int32_t handle) const;
    int fileHeight(int32_t handle) const;
    // The colour depth of the file the picture came from (24 for a colour JPEG, 8 for a GIF or
    // a grey JPEG, the header's own for BMP and PNG); 0 when the handle is unknown.
    int imageBitsPerPixel(int32_t handle) const;
    // Draws the picture at its own size with its top-left corner at (x, y).
    bool drawImage(int32_t handle, QPainter& painter, int x, int y);
    // Puts the picture on the clipboard, at its full size.
    bool imageToClipboard(int32_t handle);

  private:
    struct Picture {
        QImage image;                          // RGB32 or ARGB32
        std::optional<gif::IndexedImage> gif;  // as read from a GIF file, while unchanged
        std::optional<uint32_t> transparent;   // 0xRRGGBB
        std::string type;                      // "bmp", "png", "jpg", "gif": the file it came from
        int bitsPerPixel = 24;                 // of that file
        int fileWidth = 0, fileHeight = 0;     // the size in that file
    };
    Picture* find(int32_t handle);
    const Picture* find(int32_t handle) const;
    bool failed(const std::string& text);
    gif::IndexedImage indexed(const Picture& p) const;
    std::vector<uint8_t> encode(const Picture& p, const std::string& type) const;

    std::map<int32_t, Picture> pictures_;
    int32_t next_ = 1;
    std::string error_;
};

}  // namespace platform
