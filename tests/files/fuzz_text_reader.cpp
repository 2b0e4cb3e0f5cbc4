// libFuzzer target: the text crystal reader refuses or accepts any bytes, and what it accepts
// has exactly the faces its count line announced.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/text_file.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto c = mQV4IMPORT::parseTextCrystal(
            std::string_view(reinterpret_cast<const char*>(data), size));
        if (c.faces.size() != static_cast<size_t>(c.count)) __builtin_trap();
    } catch (const HabError&) {
    }
    return 0;
}
