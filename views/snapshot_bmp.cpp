/*
 * Turns rows of raw pixels into a BMP held in memory and writes it to disk. bmpRowLength gives the
 * padded row size that both the encoder and the channel swap step by. Red-green-blue pixels need
 * swapRedBlue before encodeSnapshotBMP, which copies the bytes unchanged.
 */
#include "views/snapshot_bmp.h"

#include <algorithm>

#include "platform/file_io.h"

namespace views {

namespace {
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
}  // namespace

int32_t bmpRowLength(int32_t width) {
    // A width of 5 gives 15 bytes; 15 % 4 = 3, so 1 is added for a row of 16.
    int32_t r = 3 * width;
    if (r % 4 != 0) r += 4 - r % 4;
    return r;
}

std::vector<uint8_t> encodeSnapshotBMP(const std::vector<uint8_t>& rows, int32_t width,
                                       int32_t height) {
    const uint32_t image = static_cast<uint32_t>(bmpRowLength(width)) * height;
    std::vector<uint8_t> b(58 + image, 0);
    // "BM" in ASCII, low byte first.
    put16(b, 0, 19778);
    put32(b, 2, image + 58);
    put32(b, 10, 58);
    put32(b, 14, 40);
    put32(b, 18, width);
    put32(b, 22, height);
    put16(b, 26, 1);
    put16(b, 28, 24);
    put32(b, 34, image);
    put32(b, 38, 2952);
    put32(b, 42, 2952);
    // Short input leaves the remaining pixels zero and surplus input is dropped, so the copy stays
    // inside the buffer.
    std::copy(rows.begin(), rows.begin() + std::min<size_t>(rows.size(), image), b.begin() + 58);
    return b;
}

void swapRedBlue(std::vector<uint8_t>& rows, int32_t width, int32_t height) {
    const int32_t r = bmpRowLength(width);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t c = 0; c < width; ++c) std::swap(rows[y * r + 3 * c], rows[y * r + 3 * c + 2]);
}

bool writeSnapshotFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Written beside the target and renamed over it: a failed snapshot never leaves a
    // truncated picture where a good one was.
    try {
        platform::writeFileReplacing(path, bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace views
