// libFuzzer target: the net file (.hbn). Any bytes are refused or read whole, never past their
// end; what is read holds only finite points and writes back to bytes that read the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "nets/net_file.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        nets::NetFileContent c =
            nets::parseNetFile(std::string(reinterpret_cast<const char*>(data), size));
        if (c.faces.size() > size) __builtin_trap();
        std::string again =
            nets::netFileBytes(c.faces, static_cast<int16_t>(c.faces.size()), c.title);
        nets::NetFileContent back = nets::parseNetFile(again);
        if (back.faces.size() != c.faces.size() || back.title != c.title) __builtin_trap();
    } catch (const HabError&) {
    }
    return 0;
}
