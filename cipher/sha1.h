// TDCP_sha1: the SHA-1 hash.
#pragma once
#include <array>

#include "cipher/primitive_bases.h"

namespace cipher {

// SHA-1 of FIPS 180-1: 160-bit digest.
class TDCP_sha1 final : public TDCP_hash {
  public:
    TDCP_sha1();
    ~TDCP_sha1() override;

    void Init() override;
    void Burn() override;
    void Update(const void* buffer, size_t count) override;
    // Writes 20 bytes and burns the object.
    void Final(void* digest) override;

  private:
    void compress();

    uint32_t lenHi_ = 0, lenLo_ = 0;  // message length in bits
    uint32_t index_ = 0;              // bytes waiting in buffer_
    std::array<uint32_t, 5> h_{};
    std::array<uint8_t, 64> buffer_{};
};

}  // namespace cipher
