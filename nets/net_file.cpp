/*
 * Turns a flat net into the bytes of a net file and back. Writing builds the whole byte string in
 * memory through the put helpers and only then hands it to the platform layer; reading loads the
 * whole file and walks it once with a Reader, whose position moves forward with each field. The
 * format has no tags or offsets, so the order of the reads must mirror the order of the writes
 * exactly. Labels and titles are UTF-8 in memory and pass through the two UTF-16LE converters at
 * the file's edge.
 */
#include "nets/net_file.h"

#include <cmath>
#include <cstring>

#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/file_io.h"

namespace nets {

namespace {

// Going through the unsigned type keeps sign bits out of the shift: -1 becomes FF FF, 258 becomes
// 02 01.
void put16(std::string& out, int16_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
}

// Shifts put the low byte first whatever the machine's own byte order.
void put32(std::string& out, uint32_t u) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>((u >> (8 * k)) & 0xFF);
}

// The float's bit pattern is copied, not its value converted: 1.0 is 3F800000 and goes out as 00
// 00 80 3F.
void putFloat(std::string& out, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    put32(out, u);
}

// A text goes behind the 16-bit index of its last byte, so a file holds at most 16384
// characters of it; a longer one is refused with that reason before anything is written, as
// a bare "Overflow" would tell the user nothing.
void putText(std::string& out, const std::string& text, const std::string& what) {
    const std::string b = toUtf16le(text);
    // 32768 bytes give a last index of 32767, the largest an int16 holds.
    if (b.size() > 32768)
        err::raise(err::Overflow, "A net file holds " + what +
                                      " of at most 16384 characters; this one has " +
                                      conv::str(static_cast<long long>(b.size() / 2)) + ".");
    // The subtraction is signed so that an empty text gives -1 and no bytes follow.
    put16(out, static_cast<int16_t>(static_cast<long long>(b.size()) - 1));
    out += b;
}

// Takes fields off the front of a byte string. It keeps a reference, so the string must outlive
// it; each read checks the remaining length before it touches a byte.
class Reader {
  public:
    explicit Reader(const std::string& b) : b_(b) {}
    size_t left() const { return b_.size() - pos_; }
    void need(size_t n) const {
        // Comparing with what is left, not adding n to the position, leaves no sum that could
        // wrap.
        if (n > left()) err::raise(err::InputPastEnd);
    }
    uint32_t u32() {
        need(4);
        uint32_t u = 0;
        for (int k = 0; k < 4; ++k)
            u |= uint32_t(static_cast<unsigned char>(b_[pos_ + k])) << (8 * k);
        pos_ += 4;
        return u;
    }
    int16_t i16() {
        need(2);
        const uint16_t u = uint16_t(static_cast<unsigned char>(b_[pos_])) |
                           uint16_t(static_cast<unsigned char>(b_[pos_ + 1])) << 8;
        pos_ += 2;
        return static_cast<int16_t>(u);
    }
    float f32() {
        const uint32_t u = u32();
        float f;
        std::memcpy(&f, &u, 4);
        // Infinities and NaN stop here, so the corner id comparison and its rounding in
        // parseNetFile see finite numbers.
        if (!std::isfinite(f)) err::raise(err::Overflow);
        return f;
    }
    std::string text() {
        const int16_t last = i16();
        // The stored index must be odd or -1: 5 means six bytes, three UTF-16 units, while 4 would
        // cut a unit in half. The sum is done in int, so 32767 + 1 does not overflow.
        if (last < -1 || (last + 1) % 2 != 0)
            err::raise(err::InvalidCall, "Bad text length in net file");
        need(static_cast<size_t>(last + 1));
        std::string s = b_.substr(pos_, static_cast<size_t>(last + 1));
        pos_ += static_cast<size_t>(last + 1);
        return fromUtf16le(s);
    }

  private:
    const std::string& b_;
    size_t pos_ = 0;
};

}  // namespace

// Decodes one UTF-8 sequence per turn and emits one or two 16-bit units. Malformed input does not
// raise; it becomes U+FFFD, so such a text does not come back byte for byte.
std::string toUtf16le(const std::string& s) {
    std::string out;
    size_t i = 0;
    auto unit = [&](uint32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>((u >> 8) & 0xFF);
    };
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
        // cannot lead. C3 A9 has one: 03 shifted by six, or 29, gives E9.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        bool ok = extra >= 0 && i + extra < s.size();
        if (ok) {
            cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
            for (int k = 1; k <= extra; ++k) {
                const unsigned char d = static_cast<unsigned char>(s[i + k]);
                if ((d >> 6) != 2) ok = false;
                cp = (cp << 6) | (d & 0x3F);
            }
        }
        // Only the lead byte is consumed, so decoding resumes at the next one: C3 42 yields U+FFFD
        // and then "B".
        if (!ok) {
            cp = 0xFFFD;
            extra = 0;
        }
        i += extra + 1;
        // Beyond 16 bits a surrogate pair is needed: 1F600 less 10000 is F600, which splits into
        // D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

// Joins surrogate pairs before encoding; a trailing odd byte would be dropped by the halving.
std::string fromUtf16le(const std::string& b) {
    std::string out;
    auto put = [&](uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    };
    const size_t n = b.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        uint32_t u =
            static_cast<unsigned char>(b[2 * i]) | (static_cast<unsigned char>(b[2 * i + 1]) << 8);
        // A high surrogate counts as half of a pair only if a low one follows. Otherwise the next
        // unit is left for its own turn, and the lone half becomes U+FFFD below.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < n) {
            const uint32_t l = static_cast<unsigned char>(b[2 * i + 2]) |
                               (static_cast<unsigned char>(b[2 * i + 3]) << 8);
            if (l >= 0xDC00 && l < 0xE000) {
                put(0x10000 + ((u - 0xD800) << 10) + (l - 0xDC00));
                ++i;
                continue;
            }
        }
        put(u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
    }
    return out;
}

// Only the first count faces are written; the vector may hold more.
std::string netFileBytes(const std::vector<NetFace>& faces, int16_t count,
                         const std::string& title) {
    if (count < 0 || count > static_cast<int>(faces.size())) err::raise(err::Subscript);
    std::string out;
    put16(out, count);
    for (int i = 0; i < count; ++i) {
        const NetFace& f = faces[i];
        // A face of U corners needs U + 1 rows, the closing row included, because the reader
        // derives the number of rows from U alone.
        if (f.vertexCount < 0 || static_cast<int>(f.points.size()) < f.vertexCount + 1)
            err::raise(err::Subscript);
        put32(out, static_cast<uint32_t>(f.color));
        put16(out, f.vertexCount);
        putText(out, f.label, "a face label");
        for (int k = 0; k <= f.vertexCount; ++k)
            for (int c = 0; c < 3; ++c) putFloat(out, f.points[k][c]);
    }
    putText(out, title, "a title");
    return out;
}

void writeNetFile(const std::string& path, const std::vector<NetFace>& faces, int16_t count,
                  const std::string& title) {
    // Built before the path is looked at, so a bad face or an overlong text raises before the disk
    // is touched.
    const std::string bytes = netFileBytes(faces, count, title);
    if (path.empty()) err::raise(err::BadFileName);
    platform::writeFileReplacing(path, bytes);
}

NetFileContent parseNetFile(const std::string& bytes) {
    Reader r(bytes);
    NetFileContent c;
    const int16_t F = r.i16();
    if (F < 0) err::raise(err::Overflow);
    // Each face takes at least 8 bytes and one row: a count the file cannot hold is refused
    // before anything is allocated for it.
    r.need(static_cast<size_t>(F) * 20);
    c.faces.resize(static_cast<size_t>(F));
    // The edge total is counted, never stored: a net of thousands of faces may hold more
    // edges than 16 bits count, and still reads back.
    long long E = 0;
    int M = 0;
    for (int i = 0; i < F; ++i) {
        NetFace& f = c.faces[i];
        f.color = static_cast<int32_t>(r.u32());
        f.vertexCount = r.i16();
        if (f.vertexCount < 0) err::raise(err::Overflow);
        f.label = r.text();
        // Checked before the resize, so a false corner count cannot cause a large allocation; each
        // row is three floats, 12 bytes.
        r.need(static_cast<size_t>(f.vertexCount + 1) * 12);
        f.points.resize(static_cast<size_t>(f.vertexCount) + 1);
        for (auto& p : f.points) {
            p[0] = r.f32();
            p[1] = r.f32();
            p[2] = r.f32();
            if (p[2] > M) M = conv::cint(p[2]);
        }
        E += f.vertexCount;
    }
    c.title = r.text();
    // With both counts capped at 32767 the sum is at most 1,073,676,289, which fits 32 bits and is
    // exact as a double.
    c.edges = conv::clng(static_cast<double>(E));
    c.maxId = static_cast<int16_t>(M);
    return c;
}

NetFileContent readNetFile(const std::string& path) {
    const std::vector<uint8_t> bytes = platform::readWholeFile(path);
    return parseNetFile(std::string(bytes.begin(), bytes.end()));
}

}  // namespace nets
