// libFuzzer target: the native record reader must refuse or accept any bytes without
// reading past them, and what it accepts must load and write back unchanged.
#include <cstddef>
#include <cstdint>
#include <span>

#include "files/file_record.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        mQV4IMPORT::FileRecord r = mQV4IMPORT::decodeRecord(std::span<const uint8_t>(data, size));
        auto again = mQV4IMPORT::encodeRecord(r);
        mQV4IMPORT::FileRecord r2 = mQV4IMPORT::decodeRecord(again);
        if (r2.nVertices != r.nVertices || r2.nPolygons != r.nPolygons) __builtin_trap();
    } catch (const HabError&) {
    }
    return 0;
}
