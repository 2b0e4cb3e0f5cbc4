// TDCP_blowfish: the Blowfish block cipher in CBC mode.
#pragma once
#include <array>

#include "cipher/primitive_bases.h"

namespace cipher {

// Blowfish, 64-bit blocks, keys of 8 to 448 bits, in ECB and in CBC mode with a chain value
// that persists between calls. A final partial block is xored with the first bytes of
// E(chain value) and leaves the chain value as it was.
class TDCP_blowfish final : public TDCP_blockcipher {
  public:
    TDCP_blowfish();
    ~TDCP_blowfish() override;

    void Init(const void* key, int32_t sizeBits, const void* iv) override;
    void Burn() override;
    void Reset() override;
    void EncryptECB(const void* in, void* out) override;
    void DecryptECB(const void* in, void* out) override;
    void EncryptCBC(const void* in, void* out, size_t size) override;
    void DecryptCBC(const void* in, void* out, size_t size) override;

    // The starting vector in force (for tests of the derived vector).
    const std::array<uint8_t, 8>& iv() const { return iv_; }

  private:
    void encryptWords(uint32_t& l, uint32_t& r) const;
    void decryptWords(uint32_t& l, uint32_t& r) const;
    void encryptBlock(const uint8_t* in, uint8_t* out) const;
    void decryptBlock(const uint8_t* in, uint8_t* out) const;
    void requireInit() const;

    std::array<uint8_t, 8> iv_{};
    std::array<uint8_t, 8> cv_{};
    uint32_t s_[4][256];
    uint32_t p_[18];
};

}  // namespace cipher
