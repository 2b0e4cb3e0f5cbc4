// The snapshot picture format: a 24-bit bottom-up BMP whose pixels start at offset 58 (the
// 14-byte file header, the 40-byte information header and one empty colour-table entry).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace views {

// Bytes per row: 3 W rounded up to a multiple of 4.
int32_t bmpRowLength(int32_t width);

// The whole file for W x H pixels; rows holds H rows of bmpRowLength(W) bytes, bottom row
// first, pixels already in blue-green-red order.
std::vector<uint8_t> encodeSnapshotBMP(const std::vector<uint8_t>& rows, int32_t width,
                                       int32_t height);

// Red and blue exchanged in place in every pixel of every row.
void swapRedBlue(std::vector<uint8_t>& rows, int32_t width, int32_t height);

// Replaces an existing file by the bytes (a new file renamed over it); false on any failure.
bool writeSnapshotFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace views
