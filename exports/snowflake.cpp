/*
 * Draws one random six-fold flake on any Surface. drawSnowflake clears the surface, lays an
 * optional central hexagon, sets seeds on the arms and between them, and then grows the flake by
 * reading back the pixels painted so far, so its steps cannot change places. The small functions
 * before it give the corners, the fill colour and the touch test. Random choices are taken from
 * the caller's Random in a fixed order, which lets a seeded drawing repeat.
 */
#include "exports/snowflake.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "engine/util.h"
#include "platform/conv.h"

namespace exports::snow {

namespace {

// 60 and 30 degrees as the drawing has always held them, in single precision.
constexpr float kSixty = 1.04719752f;
constexpr float kThirty = 0.52359876f;

uint32_t clockSeed() {
    return static_cast<uint32_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

int nearest(double v) {
    return static_cast<int>(conv::roundHalfEven(v));
}

}  // namespace

Hexagon snowHexagon(float x, float y, float r) {
    const float c = std::cos(kSixty), s = std::sin(kSixty);
    return {{{x + r, y},
             {x + r * c, y + r * s},
             {x - r * c, y + r * s},
             {x - r, y},
             {x - r * c, y - r * s},
             {x + r * c, y - r * s}}};
}

Random::Random() : engine_(clockSeed()) {}
Random::Random(uint32_t seed) : engine_(seed), fixed_(true) {}

double Random::Rnd() {
    // The engine gives 32-bit values, so dividing by 2^32 keeps the result below 1 even for the
    // largest.
    return engine_() / 4294967296.0;
}

void Random::Randomize() {
    if (!fixed_) engine_.seed(clockSeed());
}

uint32_t seedFill(int32_t colour, int opacity) {
    const uint32_t c = static_cast<uint32_t>(colour);
    // Swaps red and blue, as the input holds red in its low byte: 55 << 16 at opacity 33 becomes
    // 0x21000037.
    const uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    return (static_cast<uint32_t>(opacity & 0xFF) << 24) | rgb;
}

bool snowSample(const Surface& surface, float x, float y, float r, int32_t backColour) {
    for (const PointF& p : snowHexagon(x, y, r))
        if (surface.pixel(nearest(p.x), nearest(p.y)) != backColour) return true;
    return false;
}

void drawSnowflake(Surface& surface, const Settings& settings, Random& random) {
    surface.clear(settings.backColour);
    const uint32_t fill = seedFill(settings.seedColour, settings.seedOpacity);
    auto hexagon = [&](float x, float y, float r) {
        surface.fillPolygon(snowHexagon(x, y, r), fill);
    };

    const float cx = surface.width() / 2.0f, cy = surface.height() / 2.0f;
    const float R = static_cast<float>(mQV4UTIL::min2(cx, cy) * 0.9);
    const float A = std::cos(kThirty) * R;

    // Its radius lies between R/8 and 5R/8. It takes one random number more, so with a fixed seed
    // this setting changes all that follows.
    if (settings.remnantHexagon) hexagon(cx, cy, static_cast<float>(random.Rnd() * R / 2 + R / 8));

    // At least 1, so the division below is defined for a radius setting of 0.
    const int k = std::max(1, std::abs(settings.seedRadius));
    const float u = R / k;
    random.Randomize();

    // Seeds along the six main arms.
    int n = nearest(random.Rnd() * R / 4 + 10);
    // The bound is inclusive: with R = 180, n is 10 to 55, giving 11 to 56 seeds of six hexagons
    // each.
    for (int i = 0; i <= n; ++i) {
        const float s = static_cast<float>(random.Rnd() * u + 1);
        const float d = static_cast<float>(random.Rnd() * R);
        for (int j = 1; j <= 6; ++j) {
            const float a = j * kSixty;
            hexagon(cx + d * std::cos(a), cy + d * std::sin(a), s);
        }
    }

    // Seeds on the six directions half-way between the arms, out to the inner radius.
    n = nearest(random.Rnd() * R / 8 + 10);
    for (int i = 0; i <= n; ++i) {
        const float s = static_cast<float>(random.Rnd() * u + 1);
        const float e = static_cast<float>(random.Rnd() * A);
        const float x0 = e * std::cos(kThirty), y0 = e * std::sin(kThirty);
        for (int j = 1; j <= 6; ++j) {
            const float a = j * kSixty, ca = std::cos(a), sa = std::sin(a);
            hexagon(cx + x0 * ca - y0 * sa, cy + x0 * sa + y0 * ca, s);
        }
    }

    // Growth: a candidate in the first 30 degrees stays where it touches the flake.
    const int N = nearest(random.Rnd() * 2000 + 200);
    const float u2 = u * 0.9f;
    for (int i = 0; i <= N; ++i) {
        const float s = static_cast<float>(random.Rnd() * u2 + 1);
        const float e = static_cast<float>(random.Rnd() * R);
        const float b = static_cast<float>(random.Rnd() * kThirty);
        const PointF P{e * std::cos(b), -e * std::sin(b)}, M{e * std::cos(b), e * std::sin(b)};
        const bool touched = snowSample(surface, cx + P.x, cy + P.y, s, settings.backColour);
        // Drawn even when the candidate touched, so each candidate uses four random numbers
        // whatever the surface shows.
        const bool stray = random.Rnd() < 0.001;
        if (!touched && !stray) continue;
        hexagon(cx + P.x, cy + P.y, s);
        hexagon(cx + M.x, cy + M.y, s);
        // The pair above and its five turns make the twelve copies.
        for (int j = 1; j <= 5; ++j) {
            const float a = j * kSixty, ca = std::cos(a), sa = std::sin(a);
            hexagon(cx + P.x * ca - P.y * sa, cy + P.x * sa + P.y * ca, s);
            hexagon(cx + M.x * ca - M.y * sa, cy + M.x * sa + M.y * ca, s);
        }
    }
}

}  // namespace exports::snow
