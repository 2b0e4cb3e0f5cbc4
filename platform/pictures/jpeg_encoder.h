// The JPEG component on libjpeg-turbo (functions).
#pragma once
// The JPEG component: 24-bit pictures in the layout of a Windows DIB (blue, green, red; rows
// padded to 4 bytes; the bottom row first) encoded by libjpeg-turbo into the bytes of a
// baseline JPEG file, and the check that bytes are one whole JPEG picture. The caller decides
// where the bytes go.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::jpeg {

struct Error : std::runtime_error {
    // Init: the encoder could not be set up (a bad size or stride); Write: encoding failed.
    enum Stage { Init, Write } stage;
    int status;  // libjpeg's message code, or -1 for a refused argument
    Error(Stage s, int code, const std::string& what)
        : std::runtime_error(what), stage(s), status(code) {}
};

// `height` rows of `width` pixels, `stride` bytes apart, the bottom row at `bits`. The quality
// is clamped to 1..100. Throws Error.
std::vector<uint8_t> encodeBottomUpBGR(const uint8_t* bits, int width, int height, int stride,
                                       int quality);

// Decodes the bytes through to their last row, keeping nothing. Throws Error (stage Write)
// with libjpeg's words when they are no JPEG picture, a damaged one or one that ends early:
// a warning of the decoder counts as damage here.
void checkDecodable(const std::vector<uint8_t>& bytes);

}  // namespace platform::jpeg
