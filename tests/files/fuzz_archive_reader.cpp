// libFuzzer target: the file cipher control's archive reader on any bytes. A damaged archive is
// refused; whatever is extracted lands inside the destination folder, within the size caps,
// with no set-id bit and not writable by others.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "cipher/archive.h"
#include "platform/errors.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string root = [] {
        std::string t = fs::temp_directory_path().string() + "/habzip.XXXXXX";
        return std::string(::mkdtemp(t.data())) + "/";
    }();
    const std::string zip = root + "in.zip";
    const std::string dest = root + "out/";
    fs::remove_all(dest);
    fs::create_directories(dest);
    std::ofstream(zip, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    cipher::ZipReader r;
    r.ZipName = zip;
    r.DestDir = dest;
    r.DoAll = true;
    r.RecreateDirs = true;
    r.RetainAttributes = true;
    r.MaxEntrySize = 1u << 20;
    r.MaxTotalSize = 4u << 20;
    try {
        r.UnZip();
    } catch (const HabError&) {
    }
    // Nothing outside the destination but the archive itself.
    for (const auto& e : fs::directory_iterator(root))
        if (e.path() != fs::path(zip) && e.path() != fs::path(dest).parent_path()) __builtin_trap();
    uintmax_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(dest)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) != 0) __builtin_trap();
        if (S_ISLNK(st.st_mode)) __builtin_trap();
        if (S_ISREG(st.st_mode)) {
            if ((st.st_mode & (S_ISUID | S_ISGID | S_IWOTH)) != 0) __builtin_trap();
            total += static_cast<uintmax_t>(st.st_size);
        }
    }
    if (total > r.MaxTotalSize) __builtin_trap();
    return 0;
}
