/*
 * Converts a crystal document between a FileRecord and its little-endian byte image. encodeRecord
 * validates the record first and then appends fields through Writer; decodeRecord takes the same
 * fields in the same order through Reader, whose position moves on with each value, so a change to
 * the layout must be made in both. checkRecord is the common gate: it runs before the first byte
 * is written and again on the finished record after reading. The title is converted between UTF-8
 * in memory and UTF-16LE in the image.
 */
#include "files/file_record.h"

#include <cmath>
#include <cstring>

#include "engine/model.h"
#include "platform/errors.h"

namespace mQV4IMPORT {
namespace {

// The run time's "Invalid file format".
constexpr int kBadFormat = 321;

[[noreturn]] void damaged(const std::string& what) {
    err::raise(kBadFormat, "Invalid file format: " + what);
}

class Writer {
  public:
    void i16(int16_t v) {
        auto u = static_cast<uint16_t>(v);
        out.push_back(static_cast<uint8_t>(u & 0xFF));
        out.push_back(static_cast<uint8_t>(u >> 8));
    }
    // Shifts work on the unsigned copy, so negative values come out as plain two's complement
    // bytes: -2 becomes FE FF FF FF.
    void i32(int32_t v) {
        auto u = static_cast<uint32_t>(v);
        for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>((u >> s) & 0xFF));
    }
    void f32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        i32(static_cast<int32_t>(u));
    }
    std::vector<uint8_t> out;
};

class Reader {
  public:
    explicit Reader(std::span<const uint8_t> b) : bytes(b) {}
    // pos never passes the end, so the subtraction cannot wrap; testing pos + n instead could
    // overflow for a large n.
    void need(size_t n, const char* what) {
        if (bytes.size() - pos < n)
            err::raise(err::InputPastEnd, std::string("Input past end of file (") + what + ")");
    }
    int16_t i16(const char* what) {
        need(2, what);
        auto v = static_cast<uint16_t>(bytes[pos] | (bytes[pos + 1] << 8));
        pos += 2;
        return static_cast<int16_t>(v);
    }
    int32_t i32(const char* what) {
        need(4, what);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[pos + i]) << (8 * i);
        pos += 4;
        return static_cast<int32_t>(v);
    }
    float f32(const char* what) {
        auto u = static_cast<uint32_t>(i32(what));
        float f;
        std::memcpy(&f, &u, 4);
        if (!std::isfinite(f)) damaged(std::string("not a number in ") + what);
        return f;
    }
    size_t remaining() const { return bytes.size() - pos; }
    std::span<const uint8_t> bytes;
    size_t pos = 0;
};

// Takes a code point that is already valid; surrogates are replaced by the caller. U+00E9 takes
// the two-byte branch and becomes C3 A9.
void appendUtf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::vector<uint8_t> utf8ToUtf16le(const std::string& text) {
    std::vector<uint8_t> out;
    auto unit = [&](uint32_t u) {
        out.push_back(static_cast<uint8_t>(u & 0xFF));
        out.push_back(static_cast<uint8_t>(u >> 8));
    };
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size(), i = 0;
    while (i < n) {
        uint32_t c = p[i];
        // The lead byte's high bits give the number of continuation bytes: 110 means one, 1110
        // two, 11110 three. A stray continuation byte or any other pattern gives -1 and ends up as
        // U+FFFD.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        uint32_t cp = 0xFFFD;
        if (extra == 0) {
            cp = c;
            i += 1;
        } else if (extra > 0 && i + extra < n) {
            // Keeps the payload bits of the lead byte: five, four or three for one, two or three
            // continuation bytes.
            uint32_t v = c & (0x3F >> extra);
            bool ok = true;
            for (int k = 1; k <= extra; ++k) {
                if ((p[i + k] & 0xC0) != 0x80)
                    ok = false;
                else
                    v = (v << 6) | (p[i + k] & 0x3F);
            }
            // Smallest code point each length may carry. This rejects overlong forms: C0 80
            // decodes to 0, which is below 0x80.
            static const uint32_t minOf[] = {0, 0x80, 0x800, 0x10000};
            if (ok && v >= minOf[extra] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                cp = v;
                i += extra + 1;
            } else {
                // Only the lead byte is skipped, so good characters behind it survive: E2 41 42
                // becomes U+FFFD, A, B.
                i += 1;
            }
        } else {
            i += 1;
        }
        // Above U+FFFF a surrogate pair is needed. U+1F600 leaves 0xF600 after the subtraction,
        // which splits into D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 | (cp >> 10));
            unit(0xDC00 | (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

std::string utf16leToUtf8(std::span<const uint8_t> bytes) {
    std::string s;
    // Counts whole units; an odd last byte is ignored here, and decodeRecord refuses such a title
    // before calling.
    size_t n = bytes.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        uint32_t u = bytes[2 * i] | (bytes[2 * i + 1] << 8);
        // A high surrogate is joined only with a low one directly after it. Otherwise it falls
        // through to U+FFFD and the next unit is looked at on its own.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
            uint32_t lo = bytes[2 * i + 2] | (bytes[2 * i + 3] << 8);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                appendUtf8(s, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        appendUtf8(s, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
    }
    return s;
}

void checkRecord(const FileRecord& r) {
    if (r.nIndividuals < 0 || r.nVertices < 0 || r.nPolygons < 0 || r.nRows < 0)
        damaged("negative count");
    // Must come before the loops below, which index the arrays by these counts. Longer arrays
    // pass, and their surplus is neither checked nor written.
    if (r.vertices.size() < static_cast<size_t>(r.nVertices) * 3 ||
        r.polygons.size() < static_cast<size_t>(r.nPolygons) ||
        r.rows.size() < static_cast<size_t>(r.nRows) * 4)
        err::raise(err::Subscript);
    if (r.pointGroup < -1 || r.pointGroup > 34) damaged("point group out of range");
    if (r.nRows < r.nPolygons) damaged("fewer rows than faces");
    for (float c : r.cell)
        if (!std::isfinite(c)) damaged("not a number in cell");
    if (!mBFDHQV4::cellUsable(r.cell)) damaged("cell");
    for (size_t i = 0; i < static_cast<size_t>(r.nVertices) * 3; ++i)
        if (!std::isfinite(r.vertices[i])) damaged("not a number in vertices");
    for (int p = 0; p < r.nPolygons; ++p) {
        const FilePolygon& poly = r.polygons[static_cast<size_t>(p)];
        const int16_t n = poly.cornerCount();
        if (n < 0) damaged("negative corner count");
        if (n == 1 || n == 2) damaged("face with fewer than three corners");
        // indices holds the count as well as the corners, so a triangle needs four elements.
        if (poly.indices.size() < static_cast<size_t>(n) + 1) err::raise(err::Subscript);
        for (int j = 1; j <= n; ++j)
            if (poly.indices[static_cast<size_t>(j)] < 0 ||
                poly.indices[static_cast<size_t>(j)] >= r.nVertices)
                damaged("vertex index outside the vertex list");
    }
    for (size_t i = 0; i < static_cast<size_t>(r.nRows) * 4; ++i)
        if (!std::isfinite(r.rows[i])) damaged("not a number in rows");
    const size_t titleBytes = utf8ToUtf16le(r.title).size();
    // The image stores the byte count less one in a signed 16-bit word, so 0x8000 bytes, stored as
    // 32767, is the most that fits.
    if (titleBytes > 0x8000) damaged("title too long");
}

std::vector<uint8_t> encodeRecord(const FileRecord& r) {
    // What the reader would refuse is not written: a saved document always opens again.
    checkRecord(r);
    std::vector<uint8_t> title = utf8ToUtf16le(r.title);
    // An empty title would be stored as -1, which decodeRecord refuses as a negative length.
    if (title.empty()) err::raise(err::InvalidCall, "Invalid title");
    Writer w;
    w.i16(kRecordMark);
    w.i16(r.nIndividuals);
    w.i16(r.nVertices);
    w.i16(r.nPolygons);
    w.i16(r.nRows);
    w.i16(r.pointGroup);
    // One less than the byte count: a three-letter ASCII title takes 6 bytes and is stored as 5.
    w.i16(static_cast<int16_t>(title.size() - 1));
    // Five zero words complete the header of twelve words, 24 bytes; the reader steps over them
    // without looking at their values.
    for (int i = 0; i < 5; ++i) w.i16(0);
    for (float c : r.cell) w.f32(c);
    for (size_t i = 0; i < static_cast<size_t>(r.nVertices) * 3; ++i) w.f32(r.vertices[i]);
    for (int p = 0; p < r.nPolygons; ++p) {
        const FilePolygon& poly = r.polygons[p];
        int16_t n = poly.cornerCount();
        if (n < 0 || poly.indices.size() < static_cast<size_t>(n) + 1) err::raise(err::Subscript);
        for (int j = 0; j <= n; ++j) w.i16(poly.indices[j]);
        w.i32(poly.colour);
        w.i16(poly.tag);
    }
    for (size_t i = 0; i < static_cast<size_t>(r.nRows) * 4; ++i) w.f32(r.rows[i]);
    w.out.insert(w.out.end(), title.begin(), title.end());
    // out is a member, so a plain return would copy the whole buffer.
    return std::move(w.out);
}

FileRecord decodeRecord(std::span<const uint8_t> image) {
    Reader in(image);
    FileRecord r;
    if (in.i16("header") != kRecordMark) damaged("not a crystal document");
    r.nIndividuals = in.i16("header");
    r.nVertices = in.i16("header");
    r.nPolygons = in.i16("header");
    r.nRows = in.i16("header");
    r.pointGroup = in.i16("header");
    int16_t t = in.i16("header");
    for (int i = 0; i < 5; ++i) in.i16("header");
    if (r.nIndividuals < 0 || r.nVertices < 0 || r.nPolygons < 0 || r.nRows < 0)
        damaged("negative count");
    if (t < 0) damaged("negative title length");
    if (r.pointGroup < -1 || r.pointGroup > 34) damaged("point group out of range");
    if (r.nRows < r.nPolygons) damaged("fewer rows than faces");
    for (float& c : r.cell) c = in.f32("cell");
    if (!mBFDHQV4::cellUsable(r.cell)) damaged("cell");

    // Every count is checked against the bytes that are left before anything is allocated.
    in.need(static_cast<size_t>(r.nVertices) * 12, "vertices");
    r.vertices.resize(static_cast<size_t>(r.nVertices) * 3);
    for (float& v : r.vertices) v = in.f32("vertices");

    // 8 bytes is the smallest polygon: a count of 0, the colour and the tag. This bounds the
    // resize; the exact size is tested per polygon below.
    in.need(static_cast<size_t>(r.nPolygons) * 8, "polygons");
    r.polygons.resize(r.nPolygons);
    for (auto& poly : r.polygons) {
        int16_t n = in.i16("polygons");
        if (n < 0) damaged("negative corner count");
        if (n == 1 || n == 2) damaged("face with fewer than three corners");
        // Two bytes per corner plus 6 for colour and tag, so a triangle needs 12 more bytes after
        // its count.
        in.need(static_cast<size_t>(n) * 2 + 6, "polygons");
        poly.indices.resize(static_cast<size_t>(n) + 1);
        poly.indices[0] = n;
        for (int j = 1; j <= n; ++j) {
            int16_t v = in.i16("polygons");
            if (v < 0 || v >= r.nVertices) damaged("vertex index outside the vertex list");
            poly.indices[j] = v;
        }
        poly.colour = in.i32("polygons");
        poly.tag = in.i16("polygons");
    }

    in.need(static_cast<size_t>(r.nRows) * 16, "rows");
    r.rows.resize(static_cast<size_t>(r.nRows) * 4);
    for (float& v : r.rows) v = in.f32("rows");

    // 0 stands for no title at all. Otherwise the length is t + 1, which must be even, so a valid
    // t is odd.
    if (t != 0) {
        size_t len = static_cast<size_t>(t) + 1;
        if (len % 2 != 0) damaged("title of broken characters");
        in.need(len, "title");
        r.title = utf16leToUtf8(image.subspan(in.pos, len));
        in.pos += len;
    }
    // Leftover bytes mean the counts do not describe this image, even though each field could be
    // read.
    if (in.remaining() != 0) damaged("data after the title");
    checkRecord(r);
    return r;
}

}  // namespace mQV4IMPORT
