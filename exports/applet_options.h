// AppletOptions: the applet page's options.
#pragma once
// The applet page's options: kept by the applet options panel, stored with the settings,
// read by the applet page writer.
#include <cstdint>
#include <string>

namespace exports {

struct AppletOptions {
    int32_t width = 0;  // pixels
    int32_t height = 0;
    int32_t colors[4] = {0, 0, 0, 0};  // 32-bit RGB, red in the low byte
    std::string bgImage;               // file name inside DIR_HTML
    int16_t useBgImage = 0;
    int16_t animate = 0;
    std::string annotation;  // never stored
};

AppletOptions& appletOptions();

}  // namespace exports
