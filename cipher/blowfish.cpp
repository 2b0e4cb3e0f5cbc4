/*
 * Encrypts and decrypts data in 64-bit blocks with Blowfish, singly or as a CBC chain. Init must
 * come first: it expands the key into p_ and s_ by running the cipher on its own half-built
 * tables, then sets the starting vector iv_ and the chain value cv_. The ECB and CBC calls check
 * for a key and work down to encryptWords or decryptWords, which take a block as two 32-bit
 * halves. CBC calls carry cv_ from one call to the next until Reset puts iv_ back or Burn wipes
 * everything.
 */
#include "cipher/blowfish.h"

#include <cstring>

#include "platform/conv.h"
#include "platform/errors.h"

namespace cipher {

namespace blowfish_tables {
// The extern is needed: a const array at namespace scope would otherwise be local to this source
// file. Init copies both tables and leaves them unchanged.
extern const uint32_t kInitialP[18];
extern const uint32_t kInitialS[4][256];
}  // namespace blowfish_tables

namespace {

// Big-endian: the bytes 12 34 56 78 (hex) give 0x12345678. Bytes are widened before shifting,
// since a promoted int could run into its sign bit.
uint32_t load32(const uint8_t* b) {
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

void store32(uint32_t x, uint8_t* b) {
    b[0] = uint8_t(x >> 24);
    b[1] = uint8_t(x >> 16);
    b[2] = uint8_t(x >> 8);
    b[3] = uint8_t(x);
}

}  // namespace

TDCP_blowfish::TDCP_blowfish() : TDCP_blockcipher("Blowfish", 64, 448) {
    // The tables have no initialiser, so this also gives them a defined content.
    Burn();
}

TDCP_blowfish::~TDCP_blowfish() {
    if (initialized_) Burn();
}

void TDCP_blowfish::requireInit() const {
    if (!initialized_) throw HabError(err::InvalidCall, "Blowfish: Not initialized");
}

inline void TDCP_blowfish::encryptWords(uint32_t& l, uint32_t& r) const {
    // x = 0x01020304 picks s_[0][1], s_[1][2], s_[2][3] and s_[3][4]. The sums wrap at 32 bits,
    // and the add, xor, add order must stay.
    auto f = [this](uint32_t x) {
        return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) +
               s_[3][x & 0xFF];
    };
    uint32_t xl = l, xr = r;
    // Each pass does two rounds with the halves' roles exchanged, which saves a swap per round.
    // The crossed assignment at the end is part of the result that decryptWords expects.
    for (int i = 0; i < 16; i += 2) {
        xl ^= p_[i];
        xr ^= f(xl);
        xr ^= p_[i + 1];
        xl ^= f(xr);
    }
    xl ^= p_[16];
    xr ^= p_[17];
    l = xr;
    r = xl;
}

inline void TDCP_blowfish::decryptWords(uint32_t& l, uint32_t& r) const {
    auto f = [this](uint32_t x) {
        return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) +
               s_[3][x & 0xFF];
    };
    uint32_t xl = l, xr = r;
    // The same network with p_ taken backwards: eight passes use p_[17] down to p_[2], leaving
    // p_[1] and p_[0] for the end.
    for (int i = 17; i > 1; i -= 2) {
        xl ^= p_[i];
        xr ^= f(xl);
        xr ^= p_[i - 1];
        xl ^= f(xr);
    }
    xl ^= p_[1];
    xr ^= p_[0];
    l = xr;
    r = xl;
}

void TDCP_blowfish::encryptBlock(const uint8_t* in, uint8_t* out) const {
    uint32_t l = load32(in), r = load32(in + 4);
    encryptWords(l, r);
    store32(l, out);
    store32(r, out + 4);
}

void TDCP_blowfish::decryptBlock(const uint8_t* in, uint8_t* out) const {
    uint32_t l = load32(in), r = load32(in + 4);
    decryptWords(l, r);
    store32(l, out);
    store32(r, out + 4);
}

void TDCP_blowfish::Init(const void* key, int32_t sizeBits, const void* iv) {
    // Wiping before the size check means a refused key leaves the object uninitialised, not
    // holding the previous key.
    if (initialized_) Burn();
    if (sizeBits <= 0 || sizeBits > MaxKeySize() || sizeBits % 8 != 0)
        throw HabError(err::InvalidCall, "Blowfish: Invalid key size - " + conv::str(sizeBits));
    const auto* k = static_cast<const uint8_t*>(key);
    const size_t n = static_cast<size_t>(sizeBits / 8);

    std::memcpy(p_, blowfish_tables::kInitialP, sizeof p_);
    std::memcpy(s_, blowfish_tables::kInitialS, sizeof s_);
    size_t j = 0;
    for (int i = 0; i < 18; ++i) {
        // The key repeats until it has covered all 18 words. With 5 bytes the first word takes
        // bytes 0 1 2 3, the second 4 0 1 2, and the third starts at 3.
        uint32_t word = (uint32_t(k[j]) << 24) | (uint32_t(k[(j + 1) % n]) << 16) |
                        (uint32_t(k[(j + 2) % n]) << 8) | k[(j + 3) % n];
        p_[i] ^= word;
        j = (j + 4) % n;
    }
    uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        // Each result is stored and is also the next input, so later steps run on tables already
        // changed. Filling p_ before the boxes is part of the key schedule.
        encryptWords(l, r);
        p_[i] = l;
        p_[i + 1] = r;
    }
    for (auto& box : s_) {
        for (int i = 0; i < 256; i += 2) {
            encryptWords(l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }

    if (iv) {
        std::memcpy(iv_.data(), iv, 8);
    } else {
        // Without a given vector the key alone fixes it, so equal keys chain alike.
        iv_.fill(0xFF);
        encryptBlock(iv_.data(), iv_.data());
    }
    cv_ = iv_;
    initialized_ = true;
}

void TDCP_blowfish::Burn() {
    secureWipe(s_, sizeof s_, 0xFF);
    secureWipe(p_, sizeof p_, 0xFF);
    secureWipe(iv_.data(), iv_.size(), 0xFF);
    secureWipe(cv_.data(), cv_.size(), 0xFF);
    initialized_ = false;
}

void TDCP_blowfish::Reset() {
    // Lets the next message start from the same vector without repeating the key schedule.
    cv_ = iv_;
}

void TDCP_blowfish::EncryptECB(const void* in, void* out) {
    requireInit();
    encryptBlock(static_cast<const uint8_t*>(in), static_cast<uint8_t*>(out));
}

void TDCP_blowfish::DecryptECB(const void* in, void* out) {
    requireInit();
    decryptBlock(static_cast<const uint8_t*>(in), static_cast<uint8_t*>(out));
}

void TDCP_blowfish::EncryptCBC(const void* in, void* out, size_t size) {
    requireInit();
    const auto* src = static_cast<const uint8_t*>(in);
    auto* dst = static_cast<uint8_t*>(out);
    uint32_t cl = load32(cv_.data()), cr = load32(cv_.data() + 4);
    size_t blocks = size / 8;
    for (size_t b = 0; b < blocks; ++b, src += 8, dst += 8) {
        cl ^= load32(src);
        cr ^= load32(src + 4);
        encryptWords(cl, cr);
        store32(cl, dst);
        store32(cr, dst + 4);
    }
    // The chain must be back in cv_ before the tail, which encrypts it.
    store32(cl, cv_.data());
    store32(cr, cv_.data() + 4);
    // 20 bytes make two chained blocks and a tail of 4. Data split over several calls matches one
    // call only if every piece but the last is a multiple of 8.
    if (size_t rest = size % 8) {
        uint8_t scratch[8];
        encryptBlock(cv_.data(), scratch);
        for (size_t i = 0; i < rest; ++i) dst[i] = src[i] ^ scratch[i];
        secureWipe(scratch, sizeof scratch, 0xFF);
    }
}

void TDCP_blowfish::DecryptCBC(const void* in, void* out, size_t size) {
    requireInit();
    const auto* src = static_cast<const uint8_t*>(in);
    auto* dst = static_cast<uint8_t*>(out);
    uint32_t cl = load32(cv_.data()), cr = load32(cv_.data() + 4);
    size_t blocks = size / 8;
    for (size_t b = 0; b < blocks; ++b, src += 8, dst += 8) {
        // The ciphertext is kept because it is the next chain value, and dst may be the same
        // buffer as src.
        uint32_t il = load32(src), ir = load32(src + 4);
        uint32_t l = il, r = ir;
        decryptWords(l, r);
        store32(l ^ cl, dst);
        store32(r ^ cr, dst + 4);
        cl = il;
        cr = ir;
    }
    store32(cl, cv_.data());
    store32(cr, cv_.data() + 4);
    if (size_t rest = size % 8) {
        uint8_t scratch[8];
        // Encrypts even when decrypting: the tail was xored with the encrypted chain value, and
        // the same xor undoes it.
        encryptBlock(cv_.data(), scratch);
        for (size_t i = 0; i < rest; ++i) dst[i] = src[i] ^ scratch[i];
        secureWipe(scratch, sizeof scratch, 0xFF);
    }
}

}  // namespace cipher
