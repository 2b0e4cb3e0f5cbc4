// SHA-1, Blowfish and CRC-32 against their published vectors, and the chaining rules the
// stored files depend on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cipher/blowfish.h"
#include "cipher/crc32.h"
#include "cipher/sha1.h"
#include "platform/errors.h"
#include "test_util.h"
#include "tests/param_names.h"

using cipher::TDCP_blowfish;
using cipher::TDCP_sha1;
using testutil::fromHex;
using testutil::toHex;

namespace {

// Checks the three primitives in isolation, from bytes in memory to hex digests, blocks and
// checksums. Hash and cipher objects both need Init before use: Final ends a hash, and a refused
// key ends a cipher. A CBC cipher also carries a chain value from one call to the next, so tests
// that start a message over call Reset first. The helper here hashes a message in one go when the
// piece size is 0, and otherwise feeds it in pieces, the last one cut to what remains.
std::string sha1Hex(const std::string& msg, size_t piece = 0) {
    TDCP_sha1 h;
    h.Init();
    if (piece == 0) {
        h.UpdateStr(msg);
    } else {
        for (size_t i = 0; i < msg.size(); i += piece)
            h.Update(msg.data() + i, std::min(piece, msg.size() - i));
    }
    uint8_t d[20];
    h.Final(d);
    return toHex(d, 20);
}

struct ShaCase {
    std::string message;
    std::string digest;
};

class Sha1Vectors : public ::testing::TestWithParam<ShaCase> {};

TEST_P(Sha1Vectors, DigestAtOnceAndInOddPieces) {
    const ShaCase& c = GetParam();
    EXPECT_EQ(sha1Hex(c.message), c.digest);
    // SHA-1 works on 64-byte blocks, and its padding needs one marker byte and eight length bytes,
    // so 55 is the longest tail that still fits: 55 + 1 + 8 = 64. The pieces fall short of, match
    // and overrun a block to exercise the buffering between calls.
    for (size_t piece : {1, 3, 55, 63, 64, 65, 127})
        EXPECT_EQ(sha1Hex(c.message, piece), c.digest) << "piece " << piece;
}

INSTANTIATE_TEST_SUITE_P(
    Fips180, Sha1Vectors,
    ::testing::Values(ShaCase{"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
                      ShaCase{"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
                      ShaCase{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                              "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
                      ShaCase{std::string(1000000, 'a'),
                              "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
                      // Around the padding edge (digests from Python's hashlib): the length fits
                      // after the last byte in the same block, or spills into one more block.
                      ShaCase{std::string(55, 'a'), "C1C8BBDC22796E28C0E15163D20899B65621D65A"},
                      ShaCase{std::string(56, 'a'), "C2DB330F6083854C99D4B5BFB6E8F29F201BE699"},
                      ShaCase{std::string(63, 'a'), "03F09F5B158A7A8CDAD920BDDC29B81C18A551F5"},
                      ShaCase{std::string(64, 'a'), "0098BA824B5C16427BD7A1122A5A442A25EC644D"},
                      ShaCase{std::string(65, 'a'), "11655326C708D70319BE2610E8A57D9A5B959D3B"},
                      ShaCase{std::string(119, 'a'), "EE971065AAA017E0632A8CA6C77BB3BF8B1DFC56"}),
    [](const auto& i) {
        // Test names must be unique, and two messages are 56 bytes long. The repeated letter
        // becomes "56TimesA" and the mixed text "56Bytes". Short messages, the empty one included,
        // leave first, so m[0] is a real character.
        const std::string& m = i.param.message;
        if (m.size() <= 3) return testnames::spell(m);
        const bool repeated = m.find_first_not_of(m[0]) == std::string::npos;
        return std::to_string(m.size()) + (repeated ? "TimesA" : "Bytes");
    });

TEST(Sha1, UseWhenNotInitializedFailsWithItsMessage) {
    TDCP_sha1 h;
    EXPECT_EQ(h.Algorithm(), "SHA1");
    // The size is in bits; the digest buffer holds 160 / 8 = 20 bytes.
    EXPECT_EQ(h.HashSize(), 160);
    uint8_t d[20];
    try {
        h.Update("a", 1);
        FAIL() << "Update on a new object succeeded";
    } catch (const HabError& e) {
        EXPECT_EQ(e.description, "SHA1: Not initialized");
    }
    h.Init();
    h.UpdateStr("abc");
    h.Final(d);
    // Final burns the object: it must be initialised again.
    EXPECT_THROW(h.Update("a", 1), HabError);
    EXPECT_THROW(h.Final(d), HabError);
    // A used object can be revived, and it must start from a clean state: the digest below has to
    // equal that of a new object.
    h.Init();
    h.UpdateStr("abc");
    h.Final(d);
    EXPECT_EQ(toHex(d, 20), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

// ---- Blowfish ----------------------------------------------------------------------------

struct EcbCase {
    const char* key;
    const char* plain;
    const char* cipher;
};

class BlowfishVectors : public ::testing::TestWithParam<EcbCase> {};

TEST_P(BlowfishVectors, EcbBothWays) {
    const EcbCase& c = GetParam();
    auto key = fromHex(c.key);
    auto plain = fromHex(c.plain);
    TDCP_blowfish bf;
    // Init takes the key length in bits, so the one-byte key F0 is passed as 8 and the 24-byte key
    // as 192. The missing starting vector does not matter here, because ECB uses no chain.
    bf.Init(key.data(), static_cast<int32_t>(key.size() * 8), nullptr);
    uint8_t out[8], back[8];
    bf.EncryptECB(plain.data(), out);
    EXPECT_EQ(toHex(out, 8), c.cipher);
    bf.DecryptECB(out, back);
    EXPECT_EQ(toHex(back, 8), c.plain);
}

// Eric Young's published Blowfish test data, including the variable key lengths.
INSTANTIATE_TEST_SUITE_P(
    Published, BlowfishVectors,
    ::testing::Values(EcbCase{"0000000000000000", "0000000000000000", "4EF997456198DD78"},
                      EcbCase{"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
                      EcbCase{"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
                      EcbCase{"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
                      EcbCase{"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
                      EcbCase{"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
                      EcbCase{"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
                      EcbCase{"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
                      EcbCase{"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677",
                              "FEDCBA9876543210", "05044B62FA52D080"}),
    [](const auto& i) { return "Key" + std::string(i.param.key); });

TEST(Blowfish, PublishedCbcVectorWithGivenVector) {
    auto key = fromHex("0123456789ABCDEFF0E1D2C3B4A59687");
    auto iv = fromHex("FEDCBA9876543210");
    // "7654321 Now is the time for " and its terminating zero, padded to 32 bytes.
    auto plain = fromHex("37363534333231204E6F77206973207468652074696D6520666F722000000000");
    TDCP_blowfish bf;
    bf.Init(key.data(), 128, iv.data());
    std::vector<uint8_t> out(32);
    bf.EncryptCBC(plain.data(), out.data(), 32);
    EXPECT_EQ(toHex(out.data(), 32),
              "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");
    // Encrypting has moved the chain to the last encrypted block. Without going back to the
    // starting vector, the first block would decrypt wrongly.
    bf.Reset();
    // Input and output are the same buffer. Each encrypted block is still needed to undo the
    // chaining of the next one, so the cipher has to keep it before overwriting it.
    bf.DecryptCBC(out.data(), out.data(), 32);
    EXPECT_EQ(out, plain);
}

TEST(Blowfish, KeySizesOutsideTheRangeAreRefused) {
    const uint8_t key[64] = {1, 2, 3};
    // The length must be a multiple of 8 from 8 to 448 bits. 7 and 9 are not whole bytes, and 456
    // is one byte above the limit.
    for (int32_t bits : {0, 7, 9, 456, -8}) {
        TDCP_blowfish bf;
        // A valid key goes in first, so the refused one must also discard it. Otherwise a caller
        // who missed the error would go on encrypting under the old key.
        bf.Init(key, 64, nullptr);
        try {
            bf.Init(key, bits, nullptr);
            ADD_FAILURE() << bits << " bits accepted";
        } catch (const HabError& e) {
            EXPECT_EQ(e.description, "Blowfish: Invalid key size - " + std::to_string(bits));
        }
        EXPECT_FALSE(bf.initialized());
        uint8_t block[8] = {};
        try {
            bf.EncryptECB(block, block);
            ADD_FAILURE() << "burnt cipher encrypted";
        } catch (const HabError& e) {
            EXPECT_EQ(e.description, "Blowfish: Not initialized");
        }
    }
    TDCP_blowfish bf;
    EXPECT_NO_THROW(bf.Init(key, 256, nullptr));
    EXPECT_NO_THROW(bf.Init(key, 448, nullptr));
}

TEST(Blowfish, EveryOperationNeedsInit) {
    TDCP_blowfish bf;
    EXPECT_EQ(bf.Algorithm(), "Blowfish");
    // Block and key sizes are in bits: a block is 8 bytes, and the longest key is 56.
    EXPECT_EQ(bf.BlockSize(), 64);
    EXPECT_EQ(bf.MaxKeySize(), 448);
    uint8_t b[16] = {};
    EXPECT_THROW(bf.EncryptECB(b, b), HabError);
    EXPECT_THROW(bf.DecryptECB(b, b), HabError);
    EXPECT_THROW(bf.EncryptCBC(b, b, 16), HabError);
    EXPECT_THROW(bf.DecryptCBC(b, b, 16), HabError);
}

// Starts each test with a 256-bit key and no given vector, so the cipher derives its own. The
// encrypt helper does not reset the chain: a second call continues the first one's message.
class Cbc : public ::testing::Test {
  protected:
    void SetUp() override {
        key_ = testutil::pattern(32, 7);
        bf_.Init(key_.data(), 256, nullptr);
    }
    std::vector<uint8_t> encrypt(const std::vector<uint8_t>& in) {
        std::vector<uint8_t> out(in.size());
        bf_.EncryptCBC(in.data(), out.data(), in.size());
        return out;
    }
    std::vector<uint8_t> key_;
    TDCP_blowfish bf_;
};

TEST_F(Cbc, DerivedStartingVectorIsTheEncryptionOfAllOnes) {
    uint8_t ones[8];
    std::memset(ones, 0xFF, 8);
    uint8_t e[8];
    bf_.EncryptECB(ones, e);
    EXPECT_EQ(toHex(bf_.iv().data(), 8), toHex(e, 8));
    // A second object with the same key must arrive at the same vector. Nothing random goes into
    // it, which is why a file can be decrypted without the vector being handed over.
    TDCP_blowfish again;
    again.Init(key_.data(), 256, nullptr);
    EXPECT_EQ(again.iv(), bf_.iv());
}

TEST_F(Cbc, ShortInputIsATailThatKeepsTheChain) {
    auto plain = testutil::pattern(5, 3);
    auto out = encrypt(plain);
    // This recomputes the mask by hand: with no whole block in the input, the chain still equals
    // the starting vector, and its encryption is XORed onto the five bytes.
    uint8_t e[8];
    bf_.EncryptECB(bf_.iv().data(), e);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(out[i], plain[i] ^ e[i]);
    // The chain did not move: the same call gives the same bytes.
    EXPECT_EQ(encrypt(plain), out);
    // An empty call must not move the chain either, as the repeated encryption after it shows.
    EXPECT_TRUE(encrypt({}).empty());
    EXPECT_EQ(encrypt(plain), out);
}

TEST_F(Cbc, PiecesOfWholeBlocksEqualOneCall) {
    // 8292 is 8192 + 100. The first piece is 1024 whole blocks and leaves no tail, so the chain
    // stands where a single call would have it. The second holds 12 blocks and a 4-byte tail.
    auto plain = testutil::pattern(8292, 5);
    auto whole = encrypt(plain);
    bf_.Reset();
    std::vector<uint8_t> a(plain.begin(), plain.begin() + 8192),
        b(plain.begin() + 8192, plain.end());
    auto ea = encrypt(a);
    auto eb = encrypt(b);
    ea.insert(ea.end(), eb.begin(), eb.end());
    EXPECT_EQ(ea, whole);

    bf_.Reset();
    std::vector<uint8_t> back(8292);
    // Decryption is split at the same block boundary, and its chain has to carry over between the
    // two calls as well.
    bf_.DecryptCBC(whole.data(), back.data(), 8192);
    bf_.DecryptCBC(whole.data() + 8192, back.data() + 8192, 100);
    EXPECT_EQ(back, plain);
}

TEST_F(Cbc, TwoCallsWithTailsDifferFromOneCall) {
    auto plain = testutil::pattern(24, 9);
    auto whole = encrypt(plain);
    bf_.Reset();
    // 12 bytes are one block and a 4-byte tail. The tail is masked without moving the chain, and
    // the next call begins a new block at byte 12, where a single call has a block from 8 to 15.
    // Callers must therefore split at multiples of 8, except for the last piece.
    auto first = encrypt(std::vector<uint8_t>(plain.begin(), plain.begin() + 12));
    auto second = encrypt(std::vector<uint8_t>(plain.begin() + 12, plain.end()));
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_NE(first, whole);
    // In place equals out of place.
    bf_.Reset();
    // Works on a copy, since the call overwrites its input.
    auto inplace = plain;
    bf_.EncryptCBC(inplace.data(), inplace.data(), inplace.size());
    EXPECT_EQ(inplace, whole);
}

// ---- CRC-32 ------------------------------------------------------------------------------

TEST(Crc32, KnownValuesAndPieces) {
    EXPECT_EQ(crc32::of("", 0), 0u);
    EXPECT_EQ(crc32::of("abc", 3), 0x352441C2u);
    EXPECT_EQ(crc32::of("123456789", 9), 0xCBF43926u);
    const char* text = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(crc32::of(text, std::strlen(text)), 0x414FA339u);
    // A finished checksum can be passed straight back in to continue: the value of the first 10
    // bytes and the remaining 33 give the same result as all 43 at once.
    EXPECT_EQ(crc32::update(crc32::of(text, 10), text + 10, std::strlen(text) - 10), 0x414FA339u);
}

}  // namespace
