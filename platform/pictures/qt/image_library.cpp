/*
 * Keeps decoded pictures in memory under integer handles and reads, resizes, draws and writes
 * them. Loading takes one of three ways: the GIF decoder, a direct reader for plain 24-bit BMP, or
 * Qt for the rest. A GIF keeps its indexed form beside the 32-bit image so that it can be saved
 * with its own palette; whatever changes the pixels must drop that form, or the old picture would
 * be written. Files are encoded in memory before they are written. Failures inside the public
 * calls that return bool become a text in error_ and the result false.
 */
#include "platform/pictures/qt/image_library.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <bit>
#include <cstring>

#include "platform/file_io.h"
#include "platform/pictures/jpeg_encoder.h"

namespace platform {

namespace {

// Swaps the order of the channels: a colour with red in its low byte, 0x0000FF, becomes 0xFF0000
// as QRgb has it. The top byte is dropped.
uint32_t rgbOfColour(int32_t colour) {
    const uint32_t c = static_cast<uint32_t>(colour);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Transparent pixels keep their palette colour and get alpha 0. Without a transparent index the
// image has no alpha channel at all.
QImage imageOf(const gif::IndexedImage& g) {
    const bool alpha = g.transparentIndex >= 0;
    QImage img(g.width, g.height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < g.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < g.width; ++x) {
            const uint8_t i = g.pixels[static_cast<size_t>(y) * g.width + x];
            // Each index in the pixels needs its entry in the palette.
            const gif::Rgb c = g.palette[i];
            line[x] = qRgba(c.r, c.g, c.b, i == g.transparentIndex ? 0 : 255);
        }
    }
    return img;
}

// Packed red-green-blue bytes, the top row first; pixels with alpha 0 take the transparent
// colour, so they land on the transparent index.
std::vector<uint8_t> packedRgb(const QImage& img, std::optional<uint32_t> transparent) {
    // The rows are read as QRgb, so the image must be in a 32-bit format, as loadImageFile and
    // addImage store it.
    const int w = img.width(), h = img.height();
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
    uint8_t* o = out.data();
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            QRgb c = line[x];
            // Only pixels that are fully transparent are replaced; a half-transparent one keeps
            // its colour and loses its alpha.
            if (transparent && qAlpha(c) == 0) c = *transparent;
            *o++ = static_cast<uint8_t>(qRed(c));
            *o++ = static_cast<uint8_t>(qGreen(c));
            *o++ = static_cast<uint8_t>(qBlue(c));
        }
    }
    return out;
}

gif::Rgb rgbStruct(uint32_t c) {
    return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
}

// Gives JPEG the one name that encode looks for; other formats keep Qt's name.
std::string typeOfReaderFormat(const QByteArray& f) {
    if (f == "jpeg" || f == "jpg") return "jpg";
    return f.toStdString();
}

// The colour depth a BMP or PNG header gives; 0 for other files, whose depth the decoded
// picture tells.
int headerBitsPerPixel(const std::string& type, const std::vector<uint8_t>& b) {
    if (type == "bmp" && b.size() >= 30) {
        const uint32_t infoSize = b[14] | (b[15] << 8) | (b[16] << 16) | (uint32_t(b[17]) << 24);
        // The old 12-byte header has its bit count at byte 24, the longer ones at byte 28; the 30
        // bytes asked for above cover both.
        return infoSize == 12 ? b[24] | (b[25] << 8) : b[28] | (b[29] << 8);
    }
    if (type == "png" && b.size() >= 26) {
        static const int channels[7] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
        // Bits per channel times channels: depth 8 with colour type 2 gives 24, while a palette
        // picture (type 3) gives the depth of its indices. Types 1 and 5 give 0, and the caller
        // falls back on the decoded picture.
        if (b[25] <= 6) return b[24] * channels[b[25]];
    }
    return 0;
}

// The caller makes sure that four bytes exist from `at` on. The top byte is widened first because
// shifting it by 24 could reach the sign bit of an int.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// A plain 24-bit BMP (uncompressed, the rows bottom-up), the form every snapshot of the view
// takes, read straight into 32-bit pixels: Qt's reader takes several times as long for it,
// and an animated GIF reads one snapshot a frame. Null for any other BMP, which Qt reads.
QImage plainBmp(const std::vector<uint8_t>& b) {
    // 54 bytes are the 14 of the file header and the 40 of the info header, so the fixed positions
    // read below all exist.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return {};
    const uint32_t offset = le32(b, 10), header = le32(b, 14);
    const int32_t w = static_cast<int32_t>(le32(b, 18)), h = static_cast<int32_t>(le32(b, 22));
    if (header < 40 || (b[26] | (b[27] << 8)) != 1 || (b[28] | (b[29] << 8)) != 24 ||
        le32(b, 30) != 0)
        return {};
    // A negative height marks a BMP stored top-down; it is turned away here and left to Qt.
    if (w < 1 || h < 1 || w > 32767 || h > 32767) return {};
    // Rows are padded to a multiple of 4: 5 pixels take 15 bytes and are stored in 16.
    const size_t row = (static_cast<size_t>(w) * 3 + 3) & ~size_t(3);
    // The offset is compared with the size before it is subtracted, so the difference cannot wrap.
    // Dividing by the row length tests for h whole rows without a product that might overflow.
    if (offset < 14 + header || offset > b.size() ||
        (b.size() - offset) / row < static_cast<size_t>(h))
        return {};
    QImage img(w, h, QImage::Format_RGB32);
    if (img.isNull()) return {};
    for (int32_t y = 0; y < h; ++y) {
        // The file starts with the bottom row, so row 0 of the image comes from the last row of
        // the file.
        const uint8_t* s = b.data() + offset + static_cast<size_t>(h - 1 - y) * row;
        auto* d = reinterpret_cast<QRgb*>(img.scanLine(y));
        // Blue, green, red in memory are 0x00RRGGBB read as one little-endian word; the byte
        // after them belongs to the next pixel, so the row's last pixel is read bytewise.
        static_assert(std::endian::native == std::endian::little);
        int32_t x = 0;
        // Stops one pixel early: with 4 pixels a row has no padding, and a four-byte read of the
        // last pixel would run past the row, or past the end of the file.
        for (; x + 1 < w; ++x, s += 3) {
            uint32_t v;
            std::memcpy(&v, s, 4);
            d[x] = 0xFF000000u | (v & 0xFFFFFFu);
        }
        d[x] = 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
    }
    return img;
}

// Pictures of up to 8 bits report their own depth; deeper ones count as 24, or as 32 with an alpha
// channel.
int decodedBitsPerPixel(const QImage& img) {
    if (img.depth() <= 8) return img.depth();
    return img.hasAlphaChannel() ? 32 : 24;
}

}  // namespace

// Returns false so that a caller can record the text and leave in one statement.
bool ImageLibrary::failed(const std::string& text) {
    error_ = text;
    return false;
}

ImageLibrary::Picture* ImageLibrary::find(int32_t handle) {
    auto it = pictures_.find(handle);
    return it == pictures_.end() ? nullptr : &it->second;
}

const ImageLibrary::Picture* ImageLibrary::find(int32_t handle) const {
    auto it = pictures_.find(handle);
    return it == pictures_.end() ? nullptr : &it->second;
}

bool ImageLibrary::loadImageFile(const std::string& path, int32_t& handle) {
    // An empty ReadSize keeps the picture at the size it has in the file.
    return loadImageFile(path, handle, nullptr);
}

// readSize is told the picture's size in the file and answers with the size wanted in memory; an
// invalid or empty answer leaves the picture as it is. The handle stays 0 until the picture is
// stored, so a failure never leaves a usable number behind.
bool ImageLibrary::loadImageFile(const std::string& path, int32_t& handle,
                                 const ReadSize& readSize) {
    handle = 0;
    std::vector<uint8_t> bytes;
    try {
        bytes = readWholeFile(path, 256u << 20);
    } catch (const std::exception& e) {
        return failed("Cannot open the picture " + path + ": " + e.what());
    }
    auto tooLarge = [&](int64_t w, int64_t h) {
        return failed("The picture " + path + " is too large: " + std::to_string(w) + " x " +
                      std::to_string(h) + " pixels (at most " + std::to_string(kMaxSide) +
                      " a side and " + std::to_string(kMaxPixels >> 20) + " megapixels)");
    };
    // Works in 64 bits, so the product of two large sides does not overflow.
    auto fits = [](int64_t w, int64_t h) {
        return w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
    };
    Picture p;
    QSize wanted;
    // The four letters are common to GIF87a and GIF89a.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "GIF8", 4) == 0) {
        try {
            p.gif = gif::decodeFirst(bytes, static_cast<size_t>(kMaxPixels));
        } catch (const std::exception& e) {
            // The decoder may have given up because of the size. The screen size in bytes 6 to 9
            // tells, and then the message about size is returned in place of the decoder's own.
            if (bytes.size() >= 10) {
                const int w = bytes[6] | (bytes[7] << 8), h = bytes[8] | (bytes[9] << 8);
                if (!fits(w, h)) return tooLarge(w, h);
            }
            return failed("Cannot read the picture " + path + ": " + e.what());
        }
        if (!fits(p.gif->width, p.gif->height)) return tooLarge(p.gif->width, p.gif->height);
        p.image = imageOf(*p.gif);
        if (p.gif->transparentIndex >= 0) {
            const gif::Rgb c = p.gif->palette[p.gif->transparentIndex];
            // The colour is kept apart from the indexed form, so it is still known after that form
            // is dropped.
            p.transparent = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
        }
        p.type = "gif";
        p.bitsPerPixel = 8;
        // Taken before any scaling, so these go on telling the size in the file.
        p.fileWidth = p.image.width();
        p.fileHeight = p.image.height();
        if (readSize) wanted = readSize(p.fileWidth, p.fileHeight);
        if (wanted.isValid() && !wanted.isEmpty() && wanted != p.image.size()) {
            p.image = p.image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // Smooth scaling mixes colours and changes the size, so the indexed pixels no longer
            // describe the image; saving reduces the colours anew.
            p.gif.reset();
        }
    } else if (QImage bmp = plainBmp(bytes); !bmp.isNull()) {
        // The limits are tested on the size in the file, before readSize can ask for a smaller
        // one.
        const int64_t w = bmp.width(), h = bmp.height();
        if (!fits(w, h)) return tooLarge(w, h);
        p.type = "bmp";
        p.bitsPerPixel = 24;
        p.fileWidth = bmp.width();
        p.fileHeight = bmp.height();
        if (readSize) wanted = readSize(p.fileWidth, p.fileHeight);
        p.image = wanted.isValid() && !wanted.isEmpty() && wanted != bmp.size()
                      ? bmp.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      : std::move(bmp);
    } else {
        // The array only points at bytes and copies nothing; bytes must outlive the buffer and the
        // reader, as it does in this function.
        QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        // The format is told by the content, so a wrong file ending does no harm.
        const QByteArray format = QImageReader::imageFormat(&buffer);
        QImageReader reader(&buffer, format);
        // An orientation stored in the file is not applied; the sides of the decoded picture stay
        // in the order the header declares.
        reader.setAutoTransform(false);
        const QSize declared = reader.size();
        // The header gives the size before anything is decoded, so a picture that is too large is
        // refused early, and the reader can scale while it reads. A format that declares no size
        // is tested after decoding instead.
        if (declared.isValid()) {
            if (!fits(declared.width(), declared.height()))
                return tooLarge(declared.width(), declared.height());
            if (readSize) wanted = readSize(declared.width(), declared.height());
            if (wanted.isValid() && !wanted.isEmpty() && wanted != declared)
                reader.setScaledSize(wanted);
        }
        // Qt refuses pictures over 128 MiB of pixels by default; the size was checked above.
        static const bool raised = [] {
            // The limit holds for the whole process and is raised once, on first use. 1024 MiB has
            // room for 268435456 pixels of four bytes.
            if (QImageReader::allocationLimit() < 1024) QImageReader::setAllocationLimit(1024);
            return true;
        }();
        (void)raised;
        QImage img = reader.read();
        if (img.isNull())
            return failed("Cannot read the picture " + path + ": " +
                          reader.errorString().toStdString());
        p.type = typeOfReaderFormat(format);
        // The header goes first because the decoded image may have another depth than the file.
        p.bitsPerPixel = headerBitsPerPixel(p.type, bytes);
        if (p.bitsPerPixel <= 0) p.bitsPerPixel = decodedBitsPerPixel(img);
        // After a scaled read, img has the size that was asked for, so the declared size is
        // preferred.
        p.fileWidth = declared.isValid() ? declared.width() : img.width();
        p.fileHeight = declared.isValid() ? declared.height() : img.height();
        if (!fits(p.fileWidth, p.fileHeight)) return tooLarge(p.fileWidth, p.fileHeight);
        // One of two 32-bit formats, so that the pixel loops can read the rows as QRgb.
        p.image = img.hasAlphaChannel() ? std::move(img).convertToFormat(QImage::Format_ARGB32)
                                        : std::move(img).convertToFormat(QImage::Format_RGB32);
    }
    handle = next_++;
    pictures_.emplace(handle, std::move(p));
    error_.clear();
    return true;
}

// An untouched GIF goes out with its own palette and indices; for any other picture the colours
// are reduced each time it is called.
gif::IndexedImage ImageLibrary::indexed(const Picture& p) const {
    if (p.gif) return *p.gif;
    const std::vector<uint8_t> rgb = packedRgb(p.image, p.transparent);
    return gif::quantize(
        rgb.data(), p.image.width(), p.image.height(),
        p.transparent ? std::optional<gif::Rgb>(rgbStruct(*p.transparent)) : std::nullopt);
}

// Throws on failure; saveImageFile turns the exception into the error text.
std::vector<uint8_t> ImageLibrary::encode(const Picture& p, const std::string& type) const {
    if (type == "gif") {
        const gif::IndexedImage g = indexed(p);
        return gif::encode({{&g, 0}}, false);
    }
    if (type == "jpg") {
        // Flipped because the JPEG encoder expects the bottom row first. The named image keeps the
        // pixels alive during the call, and its own row length is passed because Qt pads rows.
        // Transparency is lost here.
        const QImage bgr = p.image.convertToFormat(QImage::Format_BGR888).mirrored();
        return jpeg::encodeBottomUpBGR(bgr.constBits(), bgr.width(), bgr.height(),
                                       static_cast<int>(bgr.bytesPerLine()), 90);
    }
    QImage out;
    const char* format = nullptr;
    if (type == "png") {
        out = p.image.convertToFormat(QImage::Format_ARGB32);
        if (p.transparent) {
            for (int y = 0; y < out.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
                // Every pixel of exactly this colour gets alpha 0, wherever it lies in the
                // picture, and keeps its red, green and blue; other pixels keep the alpha they
                // had.
                for (int x = 0; x < out.width(); ++x)
                    if ((line[x] & 0xFFFFFF) == *p.transparent) line[x] &= 0xFFFFFF;
            }
        }
        format = "PNG";
    } else if (type == "bmp") {
        // This format has no alpha, so a BMP is written with opaque pixels.
        out = p.image.convertToFormat(QImage::Format_RGB888);
        format = "BMP";
    } else {
        // Reached through OwnType for a picture that Qt could read but whose type has no branch
        // here.
        throw std::runtime_error("pictures of type \"" + type + "\" cannot be written");
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!out.save(&buffer, format)) throw std::runtime_error("the picture could not be encoded");
    return std::vector<uint8_t>(data.begin(), data.end());
}

bool ImageLibrary::saveImageFile(int32_t handle, const std::string& path, int format) {
    const Picture* p = find(handle);
    if (!p) return failed("Invalid picture handle");
    std::string type;
    switch (format) {
        case PNG:
            type = "png";
            break;
        case GIF:
            type = "gif";
            break;
        case OwnType:
            type = p->type;
            break;
        default:
            return failed("Unknown picture format " + std::to_string(format));
    }
    try {
        // encode finishes before the writer is called, so a picture that cannot be encoded leaves
        // the target alone.
        writeFileReplacing(path, encode(*p, type));
    } catch (const std::exception& e) {
        return failed("Cannot write " + path + ": " + e.what());
    }
    error_.clear();
    return true;
}

bool ImageLibrary::saveGifWithPalette(int32_t handle, const std::string& path,
                                      const std::vector<gif::Rgb>& palette) {
    const Picture* p = find(handle);
    if (!p) return failed("Invalid picture handle");
    try {
        const std::vector<uint8_t> rgb = packedRgb(p->image, p->transparent);
        std::vector<gif::Rgb> colours = palette;
        // The transparent colour gets an entry of its own, taken only by its own pixels.
        if (p->transparent && colours.size() > 255) colours.resize(255);
        gif::IndexedImage g =
            gif::mapToPalette(rgb.data(), p->image.width(), p->image.height(), colours);
        if (p->transparent) {
            // The new entry goes at the end: after 255 colours it gets index 255, the highest a
            // byte can hold.
            g.transparentIndex = static_cast<int>(g.palette.size());
            g.palette.push_back(rgbStruct(*p->transparent));
            // packedRgb has already given pixels of alpha 0 the transparent colour, so this one
            // comparison finds them as well as the pixels that had the colour from the start.
            for (size_t i = 0; i < g.pixels.size(); ++i) {
                const uint8_t* c = rgb.data() + 3 * i;
                if (((uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | c[2]) == *p->transparent)
                    g.pixels[i] = static_cast<uint8_t>(g.transparentIndex);
            }
        }
        writeFileReplacing(path, gif::encode({{&g, 0}}, false));
    } catch (const std::exception& e) {
        return failed("Cannot write " + path + ": " + e.what());
    }
    error_.clear();
    return true;
}

bool ImageLibrary::freeImage(int32_t handle) {
    // erase returns how many entries it removed; 0 means an unknown handle, so freeing a picture
    // twice is reported.
    if (!pictures_.erase(handle)) return failed("Invalid picture handle");
    return true;
}

bool ImageLibrary::resizeImage(int32_t handle, int width, int height) {
    Picture* p = find(handle);
    if (!p) return failed("Invalid picture handle");
    if (width < 1 || height < 1 || width > 32767 || height > 32767)
        return failed("Invalid picture size " + std::to_string(width) + " x " +
                      std::to_string(height));
    // Scales the pixels held now, not those of the file: shrinking and then enlarging does not
    // bring detail back. The file size and depth on record stay.
    p->image = p->image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    p->gif.reset();
    error_.clear();
    return true;
}

// The pixels in memory stay as they are; the colour takes effect when the picture is written as
// GIF or PNG.
bool ImageLibrary::setTransparentColor(int32_t handle, int32_t rgb) {
    Picture* p = find(handle);
    if (!p) return failed("Invalid picture handle");
    p->transparent = rgbOfColour(rgb);
    if (p->gif) {
        const gif::Rgb c = rgbStruct(*p->transparent);
        p->gif->transparentIndex = -1;
        // The first palette entry with exactly this colour becomes the transparent one, so the GIF
        // keeps its palette and pixels.
        for (size_t i = 0; i < p->gif->palette.size(); ++i)
            if (p->gif->palette[i] == c) {
                p->gif->transparentIndex = static_cast<int>(i);
                break;
            }
        // A colour the palette does not hold exactly: the colours are reduced again on saving.
        if (p->gif->transparentIndex < 0) p->gif.reset();
    }
    error_.clear();
    return true;
}

bool ImageLibrary::saveAnimatedGif(const std::vector<int32_t>& handles,
                                   const std::vector<int32_t>& delaysMs, const std::string& path) {
    if (handles.empty() || handles.size() != delaysMs.size())
        return failed("An animated GIF needs as many delays as pictures, and at least one picture");
    std::vector<gif::IndexedImage> frames;
    frames.reserve(handles.size());
    try {
        // All frames are prepared before anything is written, so one bad handle ends the call with
        // the target untouched.
        for (int32_t h : handles) {
            const Picture* p = find(h);
            if (!p) return failed("Invalid picture handle " + std::to_string(h));
            frames.push_back(indexed(*p));
        }
    } catch (const std::exception& e) {
        return failed("Cannot write " + path + ": " + e.what());
    }
    return saveAnimatedGif(frames, delaysMs, path);
}

bool ImageLibrary::saveAnimatedGif(const std::vector<gif::IndexedImage>& frames,
                                   const std::vector<int32_t>& delaysMs, const std::string& path) {
    if (frames.empty() || frames.size() != delaysMs.size())
        return failed("An animated GIF needs as many delays as pictures, and at least one picture");
    try {
        std::vector<gif::Frame> list;
        // Milliseconds are rounded to hundredths of a second: 44 gives 4 and 45 gives 5. A
        // negative delay counts as 0, and anything below kShortestGifDelay is raised to it. The
        // list only points into frames, which must stay unchanged until encode returns.
        for (size_t i = 0; i < frames.size(); ++i)
            list.push_back(
                {&frames[i], std::max((std::max(delaysMs[i], 0) + 5) / 10, kShortestGifDelay)});
        writeFileReplacing(path, gif::encode(list, true, 0));
    } catch (const std::exception& e) {
        return failed("Cannot write " + path + ": " + e.what());
    }
    error_.clear();
    return true;
}

bool ImageLibrary::indexedImage(int32_t handle, gif::IndexedImage& out) {
    const Picture* p = find(handle);
    if (!p) return failed("Invalid picture handle");
    try {
        // out is assigned only once the indexed picture exists; a failure before that leaves it as
        // it was.
        out = indexed(*p);
    } catch (const std::exception& e) {
        return failed(e.what());
    }
    error_.clear();
    return true;
}

QImage ImageLibrary::image(int32_t handle) const {
    const Picture* p = find(handle);
    // QImage shares its pixels until one side changes them, so the copy is cheap and the caller
    // cannot alter the stored picture through it. An unknown handle gives a null image.
    return p ? p->image : QImage();
}

int32_t ImageLibrary::addImage(const QImage& image) {
    Picture p;
    p.image = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                      : image.convertToFormat(QImage::Format_RGB32);
    // A picture that came from no file is given a type, so that saving it as OwnType writes a BMP.
    p.type = "bmp";
    // Measured on the picture as handed in, before the conversion: an 8-bit image reports 8
    // although it is stored with 32.
    p.bitsPerPixel = decodedBitsPerPixel(image);
    p.fileWidth = p.image.width();
    p.fileHeight = p.image.height();
    const int32_t h = next_++;
    pictures_.emplace(h, std::move(p));
    return h;
}

// The size in memory, after any scaling: a file of 4000 pixels read at 800 gives 800 here and 4000
// from fileWidth.
int ImageLibrary::imageWidth(int32_t handle) const {
    const Picture* p = find(handle);
    return p ? p->image.width() : 0;
}

int ImageLibrary::imageHeight(int32_t handle) const {
    const Picture* p = find(handle);
    return p ? p->image.height() : 0;
}

int ImageLibrary::fileWidth(int32_t handle) const {
    const Picture* p = find(handle);
    return p ? p->fileWidth : 0;
}

int ImageLibrary::fileHeight(int32_t handle) const {
    const Picture* p = find(handle);
    return p ? p->fileHeight : 0;
}

// Describes the source, not the storage: a GIF gives 8 although its image has 32 bits a pixel.
int ImageLibrary::imageBitsPerPixel(int32_t handle) const {
    const Picture* p = find(handle);
    return p ? p->bitsPerPixel : 0;
}

bool ImageLibrary::drawImage(int32_t handle, QPainter& painter, int x, int y) {
    const Picture* p = find(handle);
    if (!p) return failed("Invalid picture handle");
    // A painter that has not begun on a device is reported as an error.
    if (!painter.isActive()) return failed("Nothing to draw on");
    painter.drawImage(x, y, p->image);
    error_.clear();
    return true;
}

bool ImageLibrary::imageToClipboard(int32_t handle) {
    const Picture* p = find(handle);
    if (!p) return failed("Invalid picture handle");
    // The clipboard belongs to the GUI application, so a program with only a QCoreApplication, or
    // none, is turned away before it is asked for.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return failed("There is no clipboard");
    QClipboard* clip = QGuiApplication::clipboard();
    if (!clip) return failed("There is no clipboard");
    clip->setImage(p->image);
    error_.clear();
    return true;
}

}  // namespace platform
