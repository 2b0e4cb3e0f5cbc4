#include "platform/pictures/jpeg_encoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace platform::jpeg {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return; it jumps back to
// encodeBottomUpBGR, where the compressor is destroyed and the error thrown from C++ code.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->back, 1);
}

void silent(j_common_ptr, int) {}

// A warning of the decoder (data cut short, a corrupt segment) ends the check as an error.
void warningIsError(j_common_ptr cinfo, int level) {
    if (level < 0) errorExit(cinfo);
}

}  // namespace

std::vector<uint8_t> encodeBottomUpBGR(const uint8_t* bits, int width, int height, int stride,
                                       int quality) {
    if (!bits || width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION ||
        height > JPEG_MAX_DIMENSION || stride < 3 * width)
        throw Error(Error::Init, -1, "picture size not accepted");
    const int q = quality < 1 ? 1 : quality > 100 ? 100 : quality;

    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.emit_message = silent;
    // No C++ object may be made between setjmp and the jump back: the row table comes first.
    std::vector<JSAMPROW> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<JSAMPROW>(bits + static_cast<size_t>(height - 1 - y) * stride);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // Everything the jump back can see is set before setjmp, as the C standard asks.
    volatile bool created = false;
    if (setjmp(err.back)) {
        const int code = err.pub.msg_code;
        const bool init = !created;
        jpeg_destroy_compress(&cinfo);
        std::free(out);
        throw Error(init ? Error::Init : Error::Write, code, err.message);
    }
    jpeg_create_compress(&cinfo);
    created = true;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, q, TRUE);
    // The picture's own resolution as the snapshots carry it: 2952 pixels per metre, 75 dpi.
    cinfo.density_unit = 1;
    cinfo.X_density = cinfo.Y_density = 75;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
        jpeg_write_scanlines(&cinfo, rows.data() + cinfo.next_scanline,
                             cinfo.image_height - cinfo.next_scanline);
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> bytes(out, out + outSize);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

void checkDecodable(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) throw Error(Error::Write, -1, "the picture file is empty");
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.emit_message = warningIsError;
    // The one row buffer comes from libjpeg's own pool, so nothing of C++ lives across setjmp.
    if (setjmp(err.back)) {
        const int code = err.pub.msg_code;
        jpeg_destroy_decompress(&cinfo);
        throw Error(Error::Write, code, err.message);
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Only whether every row decodes counts: the smallest scale decodes the least.
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    cinfo.dct_method = JDCT_IFAST;
    jpeg_start_decompress(&cinfo);
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * cinfo.output_components, 1);
    while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, row, 1);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

}  // namespace platform::jpeg
