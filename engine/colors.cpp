#include "engine/colors.h"

#include <array>
#include <cctype>
#include <cmath>

#include "platform/conv.h"
#include "platform/errors.h"

namespace mCOLOR {

namespace {

constexpr int32_t rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

// The desktop's system colours as a classic Windows desktop shows them by default; the
// program only ever asks for a few of them (the button face above all).
constexpr std::array<int32_t, 31> kSystemColours = {
    rgb(212, 208, 200),  // 0 scroll bar
    rgb(58, 110, 165),   // 1 desktop
    rgb(10, 36, 106),    // 2 active caption
    rgb(128, 128, 128),  // 3 inactive caption
    rgb(212, 208, 200),  // 4 menu
    rgb(255, 255, 255),  // 5 window
    rgb(0, 0, 0),        // 6 window frame
    rgb(0, 0, 0),        // 7 menu text
    rgb(0, 0, 0),        // 8 window text
    rgb(255, 255, 255),  // 9 caption text
    rgb(212, 208, 200),  // 10 active border
    rgb(212, 208, 200),  // 11 inactive border
    rgb(128, 128, 128),  // 12 application workspace
    rgb(10, 36, 106),    // 13 highlight
    rgb(255, 255, 255),  // 14 highlight text
    rgb(212, 208, 200),  // 15 button face
    rgb(128, 128, 128),  // 16 button shadow
    rgb(128, 128, 128),  // 17 grey text
    rgb(0, 0, 0),        // 18 button text
    rgb(212, 208, 200),  // 19 inactive caption text
    rgb(255, 255, 255),  // 20 button highlight
    rgb(64, 64, 64),     // 21 3D dark shadow
    rgb(212, 208, 200),  // 22 3D light
    rgb(0, 0, 0),        // 23 tooltip text
    rgb(255, 255, 225),  // 24 tooltip background
    rgb(181, 181, 181),  // 25 (unused)
    rgb(0, 0, 128),      // 26 hot-tracked item
    rgb(166, 202, 240),  // 27 active caption gradient
    rgb(192, 192, 192),  // 28 inactive caption gradient
    rgb(49, 106, 197),   // 29 menu highlight
    rgb(236, 233, 216),  // 30 menu bar
};

int32_t resolved(int32_t c) {
    return c < 0 ? sysColor(c) : c;
}

}  // namespace

int32_t sysColor(const int32_t& c) {
    const int64_t index = c < 0 ? static_cast<int64_t>(c) + 2147483648LL : c;
    if (index < 0 || index >= static_cast<int64_t>(kSystemColours.size())) return 0;
    return kSystemColours[static_cast<size_t>(index)] & 0xFFFFFF;
}

int16_t getRed(int32_t c) {
    return static_cast<int16_t>(resolved(c) & 0xFF);
}
int16_t getGreen(int32_t c) {
    return static_cast<int16_t>((resolved(c) >> 8) & 0xFF);
}
int16_t getBlue(int32_t c) {
    return static_cast<int16_t>((resolved(c) >> 16) & 0xFF);
}

float getRedGL(int32_t c) {
    return static_cast<float>(getRed(c)) / 255.0f;
}
float getGreenGL(int32_t c) {
    return static_cast<float>(getGreen(c)) / 255.0f;
}
float getBlueGL(int32_t c) {
    return static_cast<float>(getBlue(c)) / 255.0f;
}

int32_t makeColor(int32_t& c) {
    if (c < 0) c = sysColor(c);
    return rgb(getBlue(c), getGreen(c), getRed(c));
}

std::string colorToHTML(int32_t c) {
    std::string text = "#";
    for (int16_t part : {getRed(c), getGreen(c), getBlue(c)}) {
        const std::string h = "00" + conv::hex(static_cast<uint32_t>(part));
        text += h.substr(h.size() - 2);
    }
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

std::string colorToVRML(int32_t c) {
    const std::string text = conv::format(getRed(c) / 255.0, "0.0## ") +
                             conv::format(getGreen(c) / 255.0, "0.0## ") +
                             conv::format(getBlue(c) / 255.0, "0.0##");
    return conv::fixDecimalPoint(text);
}

std::string colorToText(int32_t c) {
    return conv::str(static_cast<int>(getRed(c))) + " " + conv::str(static_cast<int>(getGreen(c))) +
           " " + conv::str(static_cast<int>(getBlue(c)));
}

}  // namespace mCOLOR

namespace mHSBRGB {

namespace {
float checked(double x) {
    const float f = static_cast<float>(x);
    if (!std::isfinite(f)) err::raise(err::Overflow);
    return f;
}
}  // namespace

int32_t HSBtoRGB(int16_t hue, int16_t saturation, int16_t luminance) {
    const float h = checked(hue / 239.0);
    const float s = checked(saturation / 239.0);
    const float l = checked(luminance / 239.0);
    float red = l, green = l, blue = l;
    if (s != 0) {
        const float q = l >= 0.5f ? checked(static_cast<double>(l) + s - static_cast<double>(l) * s)
                                  : checked(static_cast<double>(l) * (1.0 + s));
        const float p = checked(2.0 * l - q);
        auto channel = [&](float t) {
            if (t < 0) t = checked(t + 1.0);
            if (t > 1) t = checked(t - 1.0);
            if (checked(6.0 * t) < 1) return checked((static_cast<double>(q) - p) * 6 * t + p);
            if (checked(2.0 * t) < 1) return q;
            if (checked(3.0 * t) < 2)
                return checked((2.0 / 3.0 - t) * (static_cast<double>(q) - p) * 6 + p);
            return p;
        };
        red = channel(checked(h + 1.0 / 3.0));
        green = channel(h);
        blue = channel(checked(h - 1.0 / 3.0));
    }
    const int32_t r = conv::clng(static_cast<double>(red) * 255);
    const int32_t g = conv::clng(static_cast<double>(green) * 255);
    const int32_t b = conv::clng(static_cast<double>(blue) * 255);
    return r + 256 * g + 65536 * b;
}

}  // namespace mHSBRGB
