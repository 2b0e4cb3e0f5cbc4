// libFuzzer target: the settings file read at every start. Any bytes in registry.ini must give
// settings the window can use: placements and applet sizes that fit their types, a window
// state of 0..2, and never an exception that would end the start.
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/conv.h"
#include "platform/errors.h"
#include "shell/registry.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string config = [] {
        std::string t = std::filesystem::temp_directory_path().string() + "/habreg.XXXXXX";
        std::string folder = ::mkdtemp(t.data());
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        std::filesystem::create_directories(folder + "/Habitor");
        return folder;
    }();
    std::ofstream(shell::reg::registryFile(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    shell::StoredSettings s = shell::readStoredSettings();
    for (float v : s.placement)
        if (!std::isfinite(v) || std::fabs(v) >= 1.0e9f) __builtin_trap();
    if (s.windowState < 0 || s.windowState > 2) __builtin_trap();
    // what the window does with the sizes: whole pixel counts
    conv::clng(conv::val(s.appletWidthText));
    conv::clng(conv::val(s.appletHeightText));
    return 0;
}
