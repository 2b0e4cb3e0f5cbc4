/*
 * Checks the colour helpers on 32-bit values with red in the low byte: splitting into components,
 * resolving system colours, writing HTML, VRML and plain text, and converting from HSB. The text
 * cases run again under a decimal comma, because the written numbers must not follow the locale.
 * The button face differs between machines, so its checks compare results with each other.
 */
#include "engine/colors.h"

#include <gtest/gtest.h>

#include <clocale>

#include "platform/conv.h"

using namespace mCOLOR;

namespace {

// Components must be 0 to 255 or they spill into the next byte; rgb(10, 200, 255) is 10 + 51200 +
// 16711680.
constexpr int32_t rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

TEST(Colors, Components) {
    const int32_t c = rgb(10, 200, 255);
    EXPECT_EQ(getRed(c), 10);
    EXPECT_EQ(getGreen(c), 200);
    EXPECT_EQ(getBlue(c), 255);
    EXPECT_EQ(getRedGL(rgb(255, 0, 0)), 1.0f);
    EXPECT_EQ(getGreenGL(rgb(255, 0, 0)), 0.0f);
    EXPECT_EQ(getRedGL(rgb(128, 0, 0)), 0.50196081f);
}

TEST(Colors, SystemColours) {
    // The high bit marks a system colour and the low byte is its index. sysColor must return a
    // plain 24-bit colour and leave its argument as it was.
    const int32_t buttonFace = static_cast<int32_t>(0x8000000F);
    int32_t variable = buttonFace;
    const int32_t resolved = sysColor(variable);
    EXPECT_EQ(variable, buttonFace);
    EXPECT_EQ(resolved & ~0xFFFFFF, 0);
    EXPECT_EQ(getRed(buttonFace), resolved & 0xFF);
    EXPECT_EQ(getGreen(buttonFace), (resolved >> 8) & 0xFF);
    EXPECT_EQ(getBlue(buttonFace), (resolved >> 16) & 0xFF);
    EXPECT_EQ(sysColor(static_cast<int32_t>(0x80000005)), rgb(255, 255, 255));  // window

    int32_t c = rgb(1, 2, 3);
    EXPECT_EQ(makeColor(c), rgb(3, 2, 1));
    EXPECT_EQ(c, rgb(1, 2, 3));
    // Unlike sysColor, makeColor writes the resolved colour back into its argument; only the
    // returned value has red and blue swapped.
    int32_t s = buttonFace;
    const int32_t swapped = makeColor(s);
    EXPECT_EQ(s, resolved);
    EXPECT_EQ(swapped, rgb(getBlue(resolved), getGreen(resolved), getRed(resolved)));
}

struct TextCase {
    int32_t colour;
    const char* html;
    const char* vrml;
    const char* text;
};

class ColourTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ColourTextTest, Texts) {
    const auto& c = GetParam();
    EXPECT_EQ(colorToHTML(c.colour), c.html);
    EXPECT_EQ(colorToVRML(c.colour), c.vrml);
    EXPECT_EQ(colorToText(c.colour), c.text);
}

TEST_P(ColourTextTest, TextsUnderDecimalComma) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale may overwrite the returned string. The checks below are
    // EXPECTs, so a mismatch still reaches the lines that put separator and locale back.
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    conv::setDecimalSeparator(',');
    const auto& c = GetParam();
    EXPECT_EQ(colorToVRML(c.colour), c.vrml);
    EXPECT_EQ(colorToText(c.colour), c.text);
    conv::setDecimalSeparator('.');
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// VRML components are value / 255 to three decimals, with trailing zeros dropped down to one
// decimal: 128 gives 0.502, 51 gives 0.2, 255 gives 1.0. Case names skip the '#', which gtest does
// not allow.
INSTANTIATE_TEST_SUITE_P(
    Colours, ColourTextTest,
    ::testing::Values(TextCase{0, "#000000", "0.0 0.0 0.0", "0 0 0"},
                      TextCase{0xFFFFFF, "#ffffff", "1.0 1.0 1.0", "255 255 255"},
                      TextCase{rgb(255, 128, 0), "#ff8000", "1.0 0.502 0.0", "255 128 0"},
                      TextCase{rgb(10, 11, 12), "#0a0b0c", "0.039 0.043 0.047", "10 11 12"},
                      TextCase{rgb(128, 64, 0), "#804000", "0.502 0.251 0.0", "128 64 0"},
                      TextCase{rgb(1, 51, 254), "#0133fe", "0.004 0.2 0.996", "1 51 254"},
                      TextCase{rgb(0, 155, 155), "#009b9b", "0.0 0.608 0.608", "0 155 155"}),
    [](const auto& i) { return "Hex" + std::string(i.param.html + 1); });

struct HsbCase {
    int16_t h, s, l;
    int32_t colour;
};

class HsbTest : public ::testing::TestWithParam<HsbCase> {};
TEST_P(HsbTest, Colour) {
    const auto& c = GetParam();
    EXPECT_EQ(mHSBRGB::HSBtoRGB(c.h, c.s, c.l), c.colour);
}
// Saturation 0 gives a grey set by lightness alone: 120 of 239 becomes 128 of 255.
INSTANTIATE_TEST_SUITE_P(
    Colours, HsbTest,
    ::testing::Values(HsbCase{0, 239, 120, rgb(255, 1, 1)}, HsbCase{0, 0, 120, rgb(128, 128, 128)},
                      HsbCase{0, 0, 239, rgb(255, 255, 255)}, HsbCase{0, 0, 0, 0}),
    [](const auto& i) {
        const auto& c = i.param;
        return "H" + std::to_string(c.h) + "_S" + std::to_string(c.s) + "_L" + std::to_string(c.l);
    });

// Both ends of the hue scale, 0 and 239, must be the same colour at each saturation and lightness
// tried.
TEST(Colors, HueWrapsRound) {
    for (int16_t s : {60, 239})
        for (int16_t l : {40, 120, 200})
            EXPECT_EQ(mHSBRGB::HSBtoRGB(239, s, l), mHSBRGB::HSBtoRGB(0, s, l));
}

}  // namespace
