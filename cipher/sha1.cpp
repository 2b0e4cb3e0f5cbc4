/*
 * Computes SHA-1 over a message fed in pieces. Init starts a message, Update gathers bytes in a
 * 64-byte buffer and compresses each block as it fills, and Final pads, writes the digest and
 * burns the state, so the next message needs a new Init. Update and Final throw HabError on a
 * burnt object. The secureWipe defined here also serves the file encryption code.
 */
#include "cipher/sha1.h"

#include <cstring>

#include "platform/errors.h"

namespace cipher {

namespace {

uint32_t rol(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

[[noreturn]] void notInitialized() {
    throw HabError(err::InvalidCall, "SHA1: Not initialized");
}

}  // namespace

void secureWipe(void* p, size_t n, uint8_t value) {
    // Volatile writes count as observable, so they stay even when the memory is never read again.
    volatile uint8_t* v = static_cast<volatile uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) v[i] = value;
}

TDCP_sha1::TDCP_sha1() : TDCP_hash("SHA1", 160) {
    Burn();
}

TDCP_sha1::~TDCP_sha1() {
    if (initialized_) Burn();
}

void TDCP_sha1::Init() {
    Burn();
    h_ = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    initialized_ = true;
}

void TDCP_sha1::Burn() {
    lenHi_ = lenLo_ = 0;
    index_ = 0;
    secureWipe(buffer_.data(), buffer_.size());
    secureWipe(h_.data(), sizeof h_);
    initialized_ = false;
}

// Folds the full buffer into h_ and wipes it, but leaves index_ alone: the caller must set it back
// to 0 before adding more bytes.
void TDCP_sha1::compress() {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t(buffer_[4 * i]) << 24) | (uint32_t(buffer_[4 * i + 1]) << 16) |
               (uint32_t(buffer_[4 * i + 2]) << 8) | buffer_[4 * i + 3];
    for (int i = 16; i < 80; ++i) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        uint32_t t = rol(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rol(b, 30);
        b = a;
        a = t;
    }
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
    secureWipe(w, sizeof w);
    secureWipe(buffer_.data(), buffer_.size());
}

void TDCP_sha1::Update(const void* buffer, size_t count) {
    if (!initialized_) notInitialized();
    // The bit length is kept modulo 2^64 in two words, the way the digest encodes it.
    uint64_t bits = (uint64_t(lenHi_) << 32 | lenLo_) + uint64_t(count) * 8;
    lenHi_ = uint32_t(bits >> 32);
    lenLo_ = uint32_t(bits);
    const auto* p = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        size_t take = std::min<size_t>(64 - index_, count);
        std::memcpy(buffer_.data() + index_, p, take);
        index_ += static_cast<uint32_t>(take);
        p += take;
        count -= take;
        if (index_ == 64) {
            compress();
            index_ = 0;
        }
    }
}

void TDCP_sha1::Final(void* digest) {
    if (!initialized_) notInitialized();
    // There is room for this byte, since Update empties the buffer whenever index_ reaches 64.
    buffer_[index_++] = 0x80;
    // The bit length needs the last 8 bytes of a block. A 55-byte message gives index_ 56 and
    // still fits; a 56-byte one gives 57, so this block is zero-filled and compressed, and the
    // length goes into a second one.
    if (index_ > 56) {
        std::memset(buffer_.data() + index_, 0, 64 - index_);
        compress();
        index_ = 0;
    }
    std::memset(buffer_.data() + index_, 0, 56 - index_);
    for (int i = 0; i < 4; ++i) {
        buffer_[56 + i] = uint8_t(lenHi_ >> (24 - 8 * i));
        buffer_[60 + i] = uint8_t(lenLo_ >> (24 - 8 * i));
    }
    compress();
    auto* out = static_cast<uint8_t*>(digest);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = uint8_t(h_[i] >> (24 - 8 * j));
    // Must follow the copy above, because it wipes h_.
    Burn();
}

}  // namespace cipher
