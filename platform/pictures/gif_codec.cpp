/*
 * Moves pictures between packed RGB rows, palette indices and GIF bytes held in memory. Two
 * reducers turn RGB into a palette of at most 256 entries and one index per pixel; the writer
 * demands that form of every frame, and the reader gives it back. giflib does the compression and
 * reaches the byte vectors through two callbacks, one appending and one copying out from a moving
 * position. Nothing is kept between calls, and failures are reported by throwing Error.
 */
#include "platform/pictures/gif_codec.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>

namespace platform::gif {

namespace {

// Packs red, green and blue into the low 24 bits. The top byte stays 0, so quantize can use
// 0xFFFFFFFF as a value no pixel has.
uint32_t key(const uint8_t* p) {
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}
// Has to pack in the same order as the overload above, because quantize compares the transparent
// colour's key with those of the pixels.
uint32_t key(Rgb c) {
    return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

// A GIF stores widths and heights in 16 bits, hence the limit of 65535. Zero is refused too, so
// callers always have at least one pixel.
size_t pixelCount(int width, int height) {
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        throw Error("picture size not accepted");
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

// GifErrorString gives null for a code it doesn't know; the number is shown then.
[[noreturn]] void fail(const char* what, int code) {
    const char* text = GifErrorString(code);
    throw Error(std::string(what) + ": " + (text ? text : "GIF error " + std::to_string(code)));
}

// giflib wants colour tables of 2, 4, ... 256 entries; the rest is black and unused.
ColorMapObject* makeMap(const std::vector<Rgb>& palette) {
    // A palette of 5 colours gets a table of 8, and one of a single colour a table of 2. Callers
    // keep the palette to 256 entries, the largest table a GIF can hold.
    int size = 2;
    while (size < static_cast<int>(palette.size())) size *= 2;
    std::vector<GifColorType> colours(size, GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i)
        colours[i] = {palette[i].r, palette[i].g, palette[i].b};
    // giflib copies the entries, so the local array may go; the caller owns the map returned.
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    if (!map) throw Error("out of memory for a colour table");
    return map;
}

// Frees a map when its scope ends, also when an Error is thrown. giflib makes its own copy of a
// map it is handed, and freeing null does nothing, so a frame without a table of its own can use
// this as well.
struct MapGuard {
    ColorMapObject* map;
    ~MapGuard() { GifFreeMapObject(map); }
};

// giflib's write callback. UserData is the vector that encode passed to EGifOpen; returning the
// full length reports success.
int appendBytes(GifFileType* g, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(g->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// At most 256 colours by their 24-bit value, with their order of finding: a small open
// hash table, far quicker than a node-based map for the one lookup a pixel takes.
class ColourTable {
  public:
    ColourTable() { slots_.fill(kEmpty); }
    size_t size() const { return count_; }
    uint32_t colour(size_t i) const { return colours_[i]; }
    // Ends at the colour or at the first empty slot. There is always an empty one, as at most 256
    // of the 1024 slots are filled.
    int find(uint32_t k) const {
        for (size_t s = hash(k);; s = (s + 1) & kMask) {
            if (slots_[s] == kEmpty) return -1;
            if (colours_[slots_[s]] == k) return slots_[s];
        }
    }
    // The colour must not be in the table yet and fewer than 256 may be held: neither is checked
    // here. quantize calls find and compares size with its room first.
    int add(uint32_t k) {
        size_t s = hash(k);
        while (slots_[s] != kEmpty) s = (s + 1) & kMask;
        colours_[count_] = k;
        slots_[s] = static_cast<uint16_t>(count_);
        return static_cast<int>(count_++);
    }

  private:
    static constexpr size_t kSlots = 1024, kMask = kSlots - 1;
    static constexpr uint16_t kEmpty = 0xFFFF;
    // The product wraps at 32 bits and its top 10 bits are kept, which gives a slot from 0 to
    // 1023.
    static size_t hash(uint32_t k) { return (k * 2654435761u) >> 22; }
    std::array<uint16_t, kSlots> slots_;
    std::array<uint32_t, 256> colours_{};
    size_t count_ = 0;
};

struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

// giflib's read callback. At the end of the bytes it hands over what is left and returns that
// smaller count, which giflib takes as a failed read.
int readBytes(GifFileType* g, GifByteType* data, int length) {
    auto* r = static_cast<Reader*>(g->UserData);
    const size_t n =
        std::min<size_t>(static_cast<size_t>(std::max(length, 0)), r->bytes->size() - r->at);
    std::memcpy(data, r->bytes->data() + r->at, n);
    r->at += n;
    return static_cast<int>(n);
}

}  // namespace

IndexedImage quantize(const uint8_t* rgb, int width, int height, std::optional<Rgb> transparent) {
    const size_t n = pixelCount(width, height);
    IndexedImage out;
    out.width = width;
    out.height = height;
    out.pixels.resize(n);
    // One of the 256 entries is set aside for the transparent colour.
    const size_t room = transparent ? 255 : 256;
    const uint32_t clear = transparent ? key(*transparent) : 0xFFFFFFFFu;

    // Few colours (the usual rendering of a crystal on a plain background) stay exact. Each
    // pixel's index is noted as the colours are found, so a picture that fits is done in one
    // pass; the search gives up at the first colour too many.
    ColourTable exact;
    bool fits = true;
    // With a transparent colour this is 255, which no opaque colour can have, since those run from
    // 0 to 254. Without one it wraps to 0 but is not used, because no key equals clear.
    const uint8_t t = static_cast<uint8_t>(room);  // the transparent index, when it fits
    uint32_t last = 0xFFFFFFFFu;
    uint8_t lastIndex = 0;
    for (size_t i = 0; i < n && fits; ++i) {
        const uint32_t k = key(rgb + 3 * i);
        // Runs of one colour skip the table lookup. The starting value of last matches no key, so
        // the first pixel is always looked up.
        if (k != last) {
            last = k;
            if (k == clear) {
                lastIndex = t;
            } else {
                int found = exact.find(k);
                if (found < 0) {
                    if (exact.size() == room)
                        fits = false;
                    else
                        found = exact.add(k);
                }
                // When the colour did not fit, found is still -1 and the index is meaningless; the
                // loop then ends and the median cut writes every pixel anew.
                lastIndex = static_cast<uint8_t>(found);
            }
        }
        out.pixels[i] = lastIndex;
    }
    if (fits) {
        out.palette.resize(exact.size());
        for (size_t i = 0; i < exact.size(); ++i) {
            const uint32_t k = exact.colour(i);
            out.palette[i] = {uint8_t(k >> 16), uint8_t(k >> 8), uint8_t(k)};
        }
        // The transparent index comes right after the colours.
        if (transparent && exact.size() < room)
            for (uint8_t& p : out.pixels)
                if (p == t) p = static_cast<uint8_t>(exact.size());
    } else {
        // Median cut over the opaque pixels only, so the transparent colour keeps its entry.
        std::vector<GifByteType> r, g, b;
        r.reserve(n), g.reserve(n), b.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* p = rgb + 3 * i;
            if (key(p) == clear) continue;
            r.push_back(p[0]), g.push_back(p[1]), b.push_back(p[2]);
        }
        // Holds indices for the opaque pixels only, in picture order. The last loop must therefore
        // skip the same pixels, moving next on only for an opaque one.
        std::vector<GifByteType> index(r.size());
        GifColorType map[256];
        // Goes in as the most colours allowed and comes back as the number made. The opaque pixels
        // are passed as a single row, since their position plays no part.
        int size = static_cast<int>(room);
        if (GifQuantizeBuffer(static_cast<unsigned>(r.size()), 1, &size, r.data(), g.data(),
                              b.data(), index.data(), map) != GIF_OK)
            throw Error("colour reduction failed");
        out.palette.resize(size);
        for (int i = 0; i < size; ++i) out.palette[i] = {map[i].Red, map[i].Green, map[i].Blue};
        size_t next = 0;
        for (size_t i = 0; i < n; ++i)
            out.pixels[i] = key(rgb + 3 * i) == clear ? static_cast<uint8_t>(size) : index[next++];
    }
    if (transparent) {
        // Both branches gave the transparent pixels the index just past the opaque colours. With
        // three opaque colours that is 3, so the entry has to be appended here, after them. It is
        // added even if no pixel has that colour.
        out.transparentIndex = static_cast<int>(out.palette.size());
        out.palette.push_back(*transparent);
    }
    if (out.palette.empty()) out.palette.push_back(Rgb{});
    return out;
}

IndexedImage mapToPalette(const uint8_t* rgb, int width, int height,
                          const std::vector<Rgb>& palette, int transparentIndex) {
    const size_t n = pixelCount(width, height);
    if (palette.empty() || palette.size() > 256) throw Error("a palette needs 1 to 256 colours");
    IndexedImage out;
    out.width = width;
    out.height = height;
    out.palette = palette;
    out.transparentIndex =
        transparentIndex >= 0 && transparentIndex < static_cast<int>(palette.size())
            ? transparentIndex
            : -1;
    out.pixels.resize(n);
    // Remembers the answer for each distinct colour, so the palette is searched once per colour
    // and not once per pixel.
    std::unordered_map<uint32_t, uint8_t> seen;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = rgb + 3 * i;
        const uint32_t k = key(p);
        auto it = seen.find(k);
        if (it == seen.end()) {
            int best = 0;
            long bestDistance = -1;
            for (size_t j = 0; j < palette.size(); ++j) {
                const long dr = long(p[0]) - palette[j].r, dg = long(p[1]) - palette[j].g,
                           db = long(p[2]) - palette[j].b;
                const long d = dr * dr + dg * dg + db * db;
                // Distances are squared, which keeps their order without a root. The strict
                // comparison lets the earliest of equally near entries win.
                if (bestDistance < 0 || d < bestDistance)
                    bestDistance = d, best = static_cast<int>(j);
                if (d == 0) break;
            }
            it = seen.emplace(k, static_cast<uint8_t>(best)).first;
        }
        out.pixels[i] = it->second;
    }
    return out;
}

std::vector<uint8_t> encode(const std::vector<Frame>& frames, bool animated, int loopCount) {
    if (frames.empty()) throw Error("no picture to write");
    // The screen takes the largest width and the largest height, perhaps from different frames: 10
    // x 40 and 30 x 20 give 30 x 40. Every frame is placed at its top left corner.
    int screenW = 0, screenH = 0;
    for (const Frame& f : frames) {
        if (!f.image || f.image->palette.empty() || f.image->palette.size() > 256 ||
            f.image->pixels.size() != pixelCount(f.image->width, f.image->height))
            throw Error("a frame is not a complete picture");
        screenW = std::max(screenW, f.image->width);
        screenH = std::max(screenH, f.image->height);
    }
    bool transparent = false;
    for (const Frame& f : frames) transparent = transparent || f.image->transparentIndex >= 0;

    std::vector<uint8_t> bytes;
    int code = 0;
    GifFileType* g = EGifOpen(&bytes, appendBytes, &code);
    if (!g) fail("cannot start the GIF file", code);
    // Closing frees g, so its error code is read first. fail throws, so nothing after a call to
    // abandon runs.
    auto abandon = [&](const char* what) {
        const int e = g->Error;
        EGifCloseFile(g, &code);
        fail(what, e);
    };
    // Extensions belong to GIF89a. This has to come before the screen description, which writes
    // the file's version.
    EGifSetGifVersion(g, animated || transparent);
    MapGuard global{makeMap(frames[0].image->palette)};
    if (EGifPutScreenDesc(g, screenW, screenH, 8, 0, global.map) == GIF_ERROR)
        abandon("cannot write the screen");
    if (animated) {
        // The count is stored low byte first: 300 becomes 44 and 1, as 256 + 44.
        const uint8_t loop[3] = {1, uint8_t(loopCount & 0xFF), uint8_t((loopCount >> 8) & 0xFF)};
        if (EGifPutExtensionLeader(g, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(g, 11, "NETSCAPE2.0") == GIF_ERROR ||
            EGifPutExtensionBlock(g, 3, loop) == GIF_ERROR ||
            EGifPutExtensionTrailer(g) == GIF_ERROR)
            abandon("cannot write the looping extension");
    }
    for (const Frame& f : frames) {
        const IndexedImage& im = *f.image;
        // The control block applies to the picture that follows it, so it is written before the
        // image description. An opaque still gets none, and its delay is not stored.
        if (animated || im.transparentIndex >= 0) {
            GraphicsControlBlock gcb{};
            gcb.DisposalMode = im.transparentIndex >= 0 ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
            gcb.UserInputFlag = false;
            gcb.DelayTime = std::clamp(f.delay, 0, 65535);
            gcb.TransparentColor =
                im.transparentIndex >= 0 ? im.transparentIndex : NO_TRANSPARENT_COLOR;
            GifByteType ext[4];
            const size_t len = EGifGCBToExtension(&gcb, ext);
            if (EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext) ==
                GIF_ERROR)
                abandon("cannot write a frame's delay");
        }
        // Compares the colours themselves. A frame whose palette equals the first one's uses the
        // global table and saves writing its own.
        const bool own = im.palette != frames[0].image->palette;
        MapGuard local{own ? makeMap(im.palette) : nullptr};
        if (EGifPutImageDesc(g, 0, 0, im.width, im.height, false, local.map) == GIF_ERROR)
            abandon("cannot write a frame");
        for (int y = 0; y < im.height; ++y)
            if (EGifPutLine(
                    g,
                    const_cast<GifPixelType*>(im.pixels.data() + static_cast<size_t>(y) * im.width),
                    im.width) == GIF_ERROR)
                abandon("cannot write a frame's pixels");
    }
    // Closing writes the byte that ends a GIF, so bytes is a whole file only after this.
    if (EGifCloseFile(g, &code) == GIF_ERROR) fail("cannot finish the GIF file", code);
    return bytes;
}

IndexedImage decodeFirst(const std::vector<uint8_t>& bytes, size_t maxPixels) {
    Reader reader{&bytes};
    int code = 0;
    GifFileType* g = DGifOpen(&reader, readBytes, &code);
    if (!g) fail("not a GIF picture", code);
    // Closes the file on every way out, by return or by Error. reader is declared earlier and so
    // outlives it.
    struct Closer {
        GifFileType* g;
        ~Closer() {
            int c = 0;
            DGifCloseFile(g, &c);
        }
    } closer{g};
    // Opening has already read the screen size, so a large screen is refused before pictures are
    // decoded. The default limit is 67108864 pixels: 8192 x 8192 just passes.
    if (g->SWidth <= 0 || g->SHeight <= 0 ||
        static_cast<size_t>(g->SWidth) * g->SHeight > maxPixels)
        throw Error("GIF picture size not accepted");
    if (DGifSlurp(g) == GIF_ERROR) {
        // giflib leaves its code at 0 for some damage (a file cut off before the picture's
        // data, a picture of no size); its own words for the like are given then.
        int code = g->Error;
        // A reader at the end of the bytes means the data ran out; otherwise the picture itself is
        // blamed.
        if (code == 0)
            code = reader.at >= bytes.size() ? D_GIF_ERR_READ_FAILED : D_GIF_ERR_IMAGE_DEFECT;
        fail("damaged GIF picture", code);
    }
    if (g->ImageCount < 1) throw Error("GIF file without a picture");
    const SavedImage& s = g->SavedImages[0];
    // A picture's own table goes before the global one.
    const ColorMapObject* map = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : g->SColorMap;
    if (!map || map->ColorCount < 1) throw Error("GIF picture without colours");

    IndexedImage out;
    out.width = g->SWidth;
    out.height = g->SHeight;
    for (int i = 0; i < map->ColorCount && i < 256; ++i)
        out.palette.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    GraphicsControlBlock gcb{};
    // Without a control block, or with an index outside the table, the picture counts as opaque.
    if (DGifSavedExtensionToGCB(g, 0, &gcb) == GIF_OK && gcb.TransparentColor >= 0 &&
        gcb.TransparentColor < static_cast<int>(out.palette.size()))
        out.transparentIndex = gcb.TransparentColor;
    const int colours = static_cast<int>(out.palette.size());
    // Fills the canvas wherever the picture doesn't reach: the transparent index if there is one,
    // else the background index if it lies in the table, else 0.
    const uint8_t ground = static_cast<uint8_t>(
        out.transparentIndex >= 0 ? out.transparentIndex
                                  : (g->SBackGroundColor < colours ? g->SBackGroundColor : 0));
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, ground);
    const GifImageDesc& d = s.ImageDesc;
    // The picture may be smaller than the screen or stick out of it; what lies outside is dropped.
    // On a screen 10 wide, a picture 9 wide at Left 2 loses its last column, as 2 + 8 = 10.
    for (int y = 0; y < d.Height; ++y) {
        const int ty = d.Top + y;
        if (ty < 0 || ty >= out.height) continue;
        for (int x = 0; x < d.Width; ++x) {
            const int tx = d.Left + x;
            if (tx < 0 || tx >= out.width) continue;
            const uint8_t v = s.RasterBits[static_cast<size_t>(y) * d.Width + x];
            // Indices beyond the table become the ground, so every pixel returned has a palette
            // entry.
            out.pixels[static_cast<size_t>(ty) * out.width + tx] = v < colours ? v : ground;
        }
    }
    return out;
}

}  // namespace platform::gif
