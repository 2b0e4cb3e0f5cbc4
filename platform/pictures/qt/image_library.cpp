#include "platform/pictures/qt/image_library.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>

#include <cstring>

#include "platform/file_io.h"
#include "platform/pictures/jpeg_encoder.h"

namespace platform {

namespace {

uint32_t rgbOfColour(int32_t colour) {
    const uint32_t c = static_cast<uint32_t>(colour);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

QImage imageOf(const gif::IndexedImage& g) {
    const bool alpha = g.transparentIndex >= 0;
    QImage img(g.width, g.height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < g.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < g.width; ++x) {
            const uint8_t i = g.pixels[static_cast<size_t>(y) * g.width + x];
            const gif::Rgb c = g.palette[i];
            line[x] = qRgba(c.r, c.g, c.b, i == g.transparentIndex ? 0 : 255);
        }
    }
    return img;
}

// Packed red-green-blue bytes, the top row first; pixels with alpha 0 take the transparent
// colour, so they land on the transparent index.
std::vector<uint8_t> packedRgb(const QImage& img, std::optional<uint32_t> transparent) {
    std::vector<uint8_t> out(static_cast<size_t>(img.width()) * img.height() * 3);
    uint8_t* o = out.data();
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            QRgb c = line[x];
            if (transparent && qAlpha(c) == 0) c = *transparent;
            *o++ = static_cast<uint8_t>(qRed(c));
            *o++ = static_cast<uint8_t>(qGreen(c));
            *o++ = static_cast<uint8_t>(qBlue(c));
        }
    }
    return out;
}

gif::Rgb rgbStruct(uint32_t c) { return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)}; }

std::string typeOfReaderFormat(const QByteArray& f) {
    if (f == "jpeg" || f == "jpg") return "jpg";
    return f.toStdString();
}

// The colour depth a BMP or PNG header gives; 0 for other files, whose depth the decoded
// picture tells.
int headerBitsPerPixel(const std::string& type, const std::vector<uint8_t>& b) {
    if (type == "bmp" && b.size() >= 30) {
        const uint32_t infoSize = b[14] | (b[15] << 8) | (b[16] << 16) | (uint32_t(b[17]) << 24);
        return infoSize == 12 ? b[24] | (b[25] << 8) : b[28] | (b[29] << 8);
    }
    if (type == "png" && b.size() >= 26) {
        static const int channels[7] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
        if (b[25] <= 6) return b[24] * channels[b[25]];
    }
    return 0;
}

int decodedBitsPerPixel(const QImage& img) {
    if (img.depth() <= 8) return img.depth();
    return img.hasAlphaChannel() ? 32 : 24;
}

}  // namespace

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
    handle = 0;
    std::vector<uint8_t> bytes;
    try {
        bytes = readWholeFile(path, 256u << 20);
    } catch (const std::exception& e) {
        return failed("Cannot open the picture " + path + ": " + e.what());
    }
    Picture p;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "GIF8", 4) == 0) {
        try {
            p.gif = gif::decodeFirst(bytes);
        } catch (const std::exception& e) {
            return failed("Cannot read the picture " + path + ": " + e.what());
        }
        p.image = imageOf(*p.gif);
        if (p.gif->transparentIndex >= 0) {
            const gif::Rgb c = p.gif->palette[p.gif->transparentIndex];
            p.transparent = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
        }
        p.type = "gif";
        p.bitsPerPixel = 8;
    } else {
        QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        const QByteArray format = QImageReader::imageFormat(&buffer);
        QImageReader reader(&buffer, format);
        reader.setAutoTransform(false);
        QImage img = reader.read();
        if (img.isNull())
            return failed("Cannot read the picture " + path + ": " + reader.errorString().toStdString());
        p.type = typeOfReaderFormat(format);
        p.bitsPerPixel = headerBitsPerPixel(p.type, bytes);
        if (p.bitsPerPixel <= 0) p.bitsPerPixel = decodedBitsPerPixel(img);
        p.image = img.hasAlphaChannel() ? img.convertToFormat(QImage::Format_ARGB32)
                                        : img.convertToFormat(QImage::Format_RGB32);
    }
    handle = next_++;
    pictures_.emplace(handle, std::move(p));
    error_.clear();
    return true;
}

gif::IndexedImage ImageLibrary::indexed(const Picture& p) const {
    if (p.gif) return *p.gif;
    const std::vector<uint8_t> rgb = packedRgb(p.image, p.transparent);
    return gif::quantize(rgb.data(), p.image.width(), p.image.height(),
                         p.transparent ? std::optional<gif::Rgb>(rgbStruct(*p.transparent)) : std::nullopt);
}

std::vector<uint8_t> ImageLibrary::encode(const Picture& p, const std::string& type) const {
    if (type == "gif") {
        const gif::IndexedImage g = indexed(p);
        return gif::encode({{&g, 0}}, false);
    }
    if (type == "jpg") {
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
                for (int x = 0; x < out.width(); ++x)
                    if ((line[x] & 0xFFFFFF) == *p.transparent) line[x] &= 0xFFFFFF;
            }
        }
        format = "PNG";
    } else if (type == "bmp") {
        out = p.image.convertToFormat(QImage::Format_RGB888);
        format = "BMP";
    } else {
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
        case PNG: type = "png"; break;
        case GIF: type = "gif"; break;
        case OwnType: type = p->type; break;
        default: return failed("Unknown picture format " + std::to_string(format));
    }
    try {
        writeFileReplacing(path, encode(*p, type));
    } catch (const std::exception& e) {
        return failed("Cannot write " + path + ": " + e.what());
    }
    error_.clear();
    return true;
}

bool ImageLibrary::saveGifWithPalette(int32_t handle, const std::string& path, const std::vector<gif::Rgb>& palette) {
    const Picture* p = find(handle);
    if (!p) return failed("Invalid picture handle");
    try {
        const std::vector<uint8_t> rgb = packedRgb(p->image, p->transparent);
        std::vector<gif::Rgb> colours = palette;
        // The transparent colour gets an entry of its own, taken only by its own pixels.
        if (p->transparent && colours.size() > 255) colours.resize(255);
        gif::IndexedImage g = gif::mapToPalette(rgb.data(), p->image.width(), p->image.height(), colours);
        if (p->transparent) {
            g.transparentIndex = static_cast<int>(g.palette.size());
            g.palette.push_back(rgbStruct(*p->transparent));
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
    if (!pictures_.erase(handle)) return failed("Invalid picture handle");
    return true;
}

bool ImageLibrary::resizeImage(int32_t handle, int width, int height) {
    Picture* p = find(handle);
    if (!p) return failed("Invalid picture handle");
    if (width < 1 || height < 1 || width > 32767 || height > 32767)
        return failed("Invalid picture size " + std::to_string(width) + " x " + std::to_string(height));
    p->image = p->image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    p->gif.reset();
    error_.clear();
    return true;
}

bool ImageLibrary::setTransparentColor(int32_t handle, int32_t rgb) {
    Picture* p = find(handle);
    if (!p) return failed("Invalid picture handle");
    p->transparent = rgbOfColour(rgb);
    if (p->gif) {
        const gif::Rgb c = rgbStruct(*p->transparent);
        p->gif->transparentIndex = -1;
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

bool ImageLibrary::saveAnimatedGif(const std::vector<int32_t>& handles, const std::vector<int32_t>& delaysMs,
                                   const std::string& path) {
    if (handles.empty() || handles.size() != delaysMs.size())
        return failed("An animated GIF needs as many delays as pictures, and at least one picture");
    try {
        std::vector<gif::IndexedImage> frames;
        frames.reserve(handles.size());
        for (int32_t h : handles) {
            const Picture* p = find(h);
            if (!p) return failed("Invalid picture handle " + std::to_string(h));
            frames.push_back(indexed(*p));
        }
        std::vector<gif::Frame> list;
        for (size_t i = 0; i < frames.size(); ++i) list.push_back({&frames[i], (std::max(delaysMs[i], 0) + 5) / 10});
        writeFileReplacing(path, gif::encode(list, true, 0));
    } catch (const std::exception& e) {
        return failed("Cannot write " + path + ": " + e.what());
    }
    error_.clear();
    return true;
}

QImage ImageLibrary::image(int32_t handle) const {
    const Picture* p = find(handle);
    return p ? p->image : QImage();
}

int32_t ImageLibrary::addImage(const QImage& image) {
    Picture p;
    p.image = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                      : image.convertToFormat(QImage::Format_RGB32);
    p.type = "bmp";
    p.bitsPerPixel = decodedBitsPerPixel(image);
    const int32_t h = next_++;
    pictures_.emplace(h, std::move(p));
    return h;
}

int ImageLibrary::imageWidth(int32_t handle) const {
    const Picture* p = find(handle);
    return p ? p->image.width() : 0;
}

int ImageLibrary::imageHeight(int32_t handle) const {
    const Picture* p = find(handle);
    return p ? p->image.height() : 0;
}

int ImageLibrary::imageBitsPerPixel(int32_t handle) const {
    const Picture* p = find(handle);
    return p ? p->bitsPerPixel : 0;
}

bool ImageLibrary::drawImage(int32_t handle, QPainter& painter, int x, int y) {
    const Picture* p = find(handle);
    if (!p) return failed("Invalid picture handle");
    if (!painter.isActive()) return failed("Nothing to draw on");
    painter.drawImage(x, y, p->image);
    error_.clear();
    return true;
}

bool ImageLibrary::imageToClipboard(int32_t handle) {
    const Picture* p = find(handle);
    if (!p) return failed("Invalid picture handle");
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return failed("There is no clipboard");
    QClipboard* clip = QGuiApplication::clipboard();
    if (!clip) return failed("There is no clipboard");
    clip->setImage(p->image);
    error_.clear();
    return true;
}

}  // namespace platform
