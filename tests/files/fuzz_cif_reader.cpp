// libFuzzer target: the CIF reader on any bytes, through a file in a private folder (the
// reader may clean the file in place, which writes a ".bak" copy beside it).
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/cif_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        std::string t = std::filesystem::temp_directory_path().string() + "/habcif.XXXXXX";
        return std::string(::mkdtemp(t.data())) + "/";
    }();
    const std::string path = folder + "f.cif";
    std::filesystem::remove(path + ".bak");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    mCIF::readCIF(path);
    const mCIF::CIFRecord& r = mCIF::cifRecord();
    if (r.atomCount < 0 || r.atomCount > mCIF::kMaxAtoms) __builtin_trap();
    return 0;
}
