// libFuzzer target: the CIF cleaner on any bytes. Its text holds only printable ASCII in lines
// ended by CR LF, none of them empty or a comment, and cleaning it again changes nothing (so a
// file once cleaned is never rewritten, and its ".bak" stays the original).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/cif_cleaner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string once = mCIF::cleanedCIFText(in, '#');
    // a lone LF grows into CR LF; nothing else grows
    if (once.size() > 2 * size + 2) __builtin_trap();
    bool lineStart = true;
    for (size_t i = 0; i < once.size(); ++i) {
        const auto c = static_cast<unsigned char>(once[i]);
        if (c == '\r') {
            if (lineStart || i + 1 >= once.size() || once[i + 1] != '\n') __builtin_trap();
            ++i;
            lineStart = true;
            continue;
        }
        if (c < 32 || c > 126 || (lineStart && (c == '#' || c == ' '))) __builtin_trap();
        lineStart = false;
    }
    if (mCIF::cleanedCIFText(once, '#') != once) __builtin_trap();
    return 0;
}
