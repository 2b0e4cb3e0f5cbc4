// The snowflake drawing on a surface that records every hexagon and keeps a coverage mask, so
// the touch test sees what was drawn: hexagon corners, the touch test's pixel rounding, and a
// seeded drawing checked for its arms, its growth by touching and its twelve-fold symmetry.
#include "exports/snowflake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

using namespace exports::snow;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kBack = 55 << 16;  // RGB(0, 0, 55)

struct Fill {
    double x, y, r;  // centre and circumradius, from the corners
    uint32_t argb;
    bool touched;  // the corners met drawn pixels before this fill
};

// Pixels are drawn when their centre lies inside the hexagon's circumcircle: rough, but the
// touch test only asks whether a corner's pixel is still background.
class RecordingSurface : public Surface {
  public:
    RecordingSurface(int w, int h) : w_(w), h_(h), mask_(static_cast<size_t>(w) * h, 0) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    void clear(int32_t colour) override {
        cleared.push_back(colour);
        std::fill(mask_.begin(), mask_.end(), 0);
        fills.clear();
    }
    void fillPolygon(const Hexagon& c, uint32_t argb) override {
        double x = 0, y = 0;
        for (const PointF& p : c) x += p.x / 6.0, y += p.y / 6.0;
        const double r = std::hypot(c[0].x - x, c[0].y - y);
        fills.push_back({x, y, r, argb, snowSample(*this, float(x), float(y), float(r), kBack)});
        for (int py = std::max(0, int(y - r) - 1); py <= std::min(h_ - 1, int(y + r) + 1); ++py)
            for (int px = std::max(0, int(x - r) - 1); px <= std::min(w_ - 1, int(x + r) + 1); ++px)
                if (std::hypot(px - x, py - y) <= r) mask_[static_cast<size_t>(py) * w_ + px] = 1;
    }
    int32_t pixel(int x, int y) const override {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return -1;
        return mask_[static_cast<size_t>(y) * w_ + x] ? 0xFFFFFF : kBack;
    }
    void set(int x, int y) { mask_[static_cast<size_t>(y) * w_ + x] = 1; }

    std::vector<int32_t> cleared;
    std::vector<Fill> fills;

  private:
    int w_, h_;
    std::vector<uint8_t> mask_;
};

// Angle of a point about the centre, in degrees 0..360.
double angleDeg(const Fill& f, double cx, double cy) {
    double a = std::atan2(f.y - cy, f.x - cx) * 180 / kPi;
    return a < 0 ? a + 360 : a;
}

// Distance of an angle to the nearest multiple of 60 degrees plus offset.
double offAxis(double deg, double offset) {
    const double m = std::fmod(deg - offset + 3600, 60.0);
    return std::min(m, 60 - m);
}

struct Phases {
    std::vector<std::vector<Fill>> arms, sides, growth;
    size_t remnant = 0;
};

// Splits the fills of one drawing into its phases by where the seeds lie.
Phases split(const std::vector<Fill>& fills, double cx, double cy, bool remnant) {
    Phases p;
    size_t i = 0;
    if (remnant) p.remnant = i++;
    auto groupOn = [&](size_t at, double offset) {
        if (at + 6 > fills.size()) return false;
        for (size_t k = at; k < at + 6; ++k)
            if (offAxis(angleDeg(fills[k], cx, cy), offset) > 0.01 ||
                std::abs(fills[k].r - fills[at].r) > 1e-3)
                return false;
        return true;
    };
    while (groupOn(i, 0)) p.arms.emplace_back(fills.begin() + i, fills.begin() + i + 6), i += 6;
    while (groupOn(i, 30)) p.sides.emplace_back(fills.begin() + i, fills.begin() + i + 6), i += 6;
    for (; i + 12 <= fills.size(); i += 12)
        p.growth.emplace_back(fills.begin() + i, fills.begin() + i + 12);
    EXPECT_EQ(i, fills.size()) << "fills left over after the growth groups";
    return p;
}

}  // namespace

TEST(Snowflake, HexagonHasItsCornersEverySixtyDegreesAndTwoHorizontalSides) {
    const Hexagon h = snowHexagon(10, 20, 2);
    const double s = std::sqrt(3.0);
    const double want[6][2] = {{12, 20}, {11, 20 + s}, {9, 20 + s},
                               {8, 20},  {9, 20 - s},  {11, 20 - s}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(h[k].x, want[k][0], 1e-5) << k;
        EXPECT_NEAR(h[k].y, want[k][1], 1e-5) << k;
    }
    EXPECT_FLOAT_EQ(h[1].y, h[2].y);
    EXPECT_FLOAT_EQ(h[4].y, h[5].y);
}

TEST(Snowflake, TouchTestReadsTheSixCornersRoundedHalvesToEven) {
    struct Case {
        const char* what;
        float x, y, r;
        int px, py;  // the one drawn pixel
        bool touched;
    };
    const Case cases[] = {
        {"corner 2 lands on its pixel", 10, 10, 2, 9, 12, true},
        {"corner 0 lands on its pixel", 10, 10, 2, 12, 10, true},
        {"the centre is not looked at", 10, 10, 2, 10, 10, false},
        {"2.5 rounds down to 2", 2.5f, 5, 0, 2, 5, true},
        {"so 3 is not hit", 2.5f, 5, 0, 3, 5, false},
        {"3.5 rounds up to 4", 3.5f, 5, 0, 4, 5, true},
    };
    for (const Case& c : cases) {
        RecordingSurface s(40, 40);
        s.set(c.px, c.py);
        EXPECT_EQ(snowSample(s, c.x, c.y, c.r, kBack), c.touched) << c.what;
    }
}

TEST(Snowflake, SeedColourCarriesTheOpacityInItsTopByte) {
    EXPECT_EQ(seedFill(0xFFFFFF, 33), 0x21FFFFFFu);
    EXPECT_EQ(seedFill(0, 255), 0xFF000000u);
    EXPECT_EQ(seedFill(1 | (2 << 8) | (3 << 16), 200), 0xC8010203u);  // red stays red
}

// A 400 x 300 surface: centre (200, 150), R = 135, inner radius A = 116.91; the slider at -50
// makes the seed unit 2.7.
TEST(Snowflake, SeededDrawingHasSixArmsSixSideArmsAndTwelveFoldGrowth) {
    RecordingSurface s(400, 300);
    Random rnd(2024);
    Settings set;
    drawSnowflake(s, set, rnd);
    ASSERT_EQ(s.cleared, std::vector<int32_t>{kBack});
    const double cx = 200, cy = 150, R = 135, A = std::cos(kPi / 6) * R, u = R / 50;
    const Phases p = split(s.fills, cx, cy, false);

    ASSERT_GE(p.arms.size(), 11u);
    EXPECT_LE(p.arms.size(), 45u);  // nearest(Rnd * R/4 + 10) + 1
    for (const auto& g : p.arms) {
        EXPECT_GE(g[0].r, 1 - 1e-4);
        EXPECT_LT(g[0].r, 1 + u + 1e-4);
        EXPECT_LE(std::hypot(g[0].x - cx, g[0].y - cy), R + 1e-3);
    }
    ASSERT_GE(p.sides.size(), 11u);
    EXPECT_LE(p.sides.size(), 28u);  // nearest(Rnd * R/8 + 10) + 1
    for (const auto& g : p.sides) {
        EXPECT_LT(g[0].r, 1 + u + 1e-4);
        EXPECT_LE(std::hypot(g[0].x - cx, g[0].y - cy), A + 1e-3);
    }

    ASSERT_GE(p.growth.size(), 20u) << "the flake grew by touching";
    EXPECT_LE(p.growth.size(), 2201u);
    int strays = 0;
    for (const auto& g : p.growth) {
        // One radius, one distance, and angles closed under turning by 60 degrees and under
        // the mirror in the horizontal axis.
        const double d = std::hypot(g[0].x - cx, g[0].y - cy);
        EXPECT_LT(g[0].r, 1 + 0.9 * u + 1e-4);
        EXPECT_LE(d, R + 1e-3);
        std::multiset<long> angles;
        for (const Fill& f : g) {
            EXPECT_NEAR(f.r, g[0].r, 1e-3);
            EXPECT_NEAR(std::hypot(f.x - cx, f.y - cy), d, 1e-3);
            angles.insert(std::lround(angleDeg(f, cx, cy) * 100) % 36000);
        }
        if (d > 0.5)
            for (long a : angles) {
                EXPECT_TRUE(angles.count((a + 6000) % 36000) || angles.count((a + 6001) % 36000) ||
                            angles.count((a + 5999) % 36000));
                const long m = (36000 - a) % 36000;
                EXPECT_TRUE(angles.count(m) || angles.count((m + 1) % 36000) ||
                            angles.count((m + 35999) % 36000));
            }
        // The first of the twelve is the candidate: kept because it touched the flake, or a rare
        // stray.
        if (!g[0].touched) ++strays;
    }
    EXPECT_LE(strays, 6);
    for (const Fill& f : s.fills) EXPECT_EQ(f.argb, 0x21FFFFFFu);
}

TEST(Snowflake, SameSeedSameFlakeAndEveryDrawingStartsCleared) {
    auto draw = [](uint32_t seed, RecordingSurface& s) {
        Random rnd(seed);
        drawSnowflake(s, Settings{}, rnd);
        std::vector<double> xs;
        for (const Fill& f : s.fills) xs.push_back(f.x);
        return xs;
    };
    RecordingSurface a(300, 300), b(300, 300);
    const auto first = draw(7, a);
    EXPECT_EQ(first, draw(7, b));
    EXPECT_NE(first, draw(8, b));
    EXPECT_EQ(b.cleared.size(), 2u);
}

TEST(Snowflake, RemnantHexagonSeedSizeAndBlackOnWhite) {
    RecordingSurface s(400, 300);
    Random rnd(11);
    Settings set;
    set.remnantHexagon = true;
    set.seedRadius = -20;  // seeds up to R/20 = 6.75 (plus one)
    set.seedOpacity = 255;
    set.seedColour = 0;
    set.backColour = 0xFFFFFF;
    drawSnowflake(s, set, rnd);
    ASSERT_EQ(s.cleared, std::vector<int32_t>{0xFFFFFF});
    const Fill& plate = s.fills.front();
    EXPECT_NEAR(plate.x, 200, 1e-4);
    EXPECT_NEAR(plate.y, 150, 1e-4);
    EXPECT_GE(plate.r, 135 / 8.0 - 1e-3);
    EXPECT_LT(plate.r, 135 / 8.0 + 135 / 2.0);
    double largest = 0;
    for (size_t i = 1; i < s.fills.size(); ++i) largest = std::max(largest, s.fills[i].r);
    EXPECT_GT(largest, 1 + 135 / 50.0) << "larger seeds than the slider's -50 allows";
    EXPECT_LT(largest, 1 + 135 / 20.0 + 1e-3);
    for (const Fill& f : s.fills) EXPECT_EQ(f.argb, 0xFF000000u);
}
