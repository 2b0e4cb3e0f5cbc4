// crc32: the CRC-32 of ZIP and zlib, fed in pieces or at once.
#pragma once
// CRC-32 of ISO 3309 as ZIP and zlib use it: reflected polynomial 0xEDB88320, start value
// 0xFFFFFFFF, final complement. The one implementation of the program; feed data in any
// number of pieces.
#include <cstddef>
#include <cstdint>

namespace crc32 {

// Continues a running CRC; begin with `crc` = 0 (the complement is applied inside, so
// update(update(0, a), b) equals the CRC of a followed by b).
uint32_t update(uint32_t crc, const void* data, size_t size);
inline uint32_t of(const void* data, size_t size) {
    return update(0, data, size);
}

}  // namespace crc32
