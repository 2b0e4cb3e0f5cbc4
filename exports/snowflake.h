// Surface, Settings, Random: the snowflake generator's drawing.
#pragma once
// The snowflake generator's drawing: hexagonal seeds along the six main arms and the six
// directions between them, then growth by random aggregation, where a candidate hexagon is
// kept only where it touches what is already drawn (or, rarely, anyway) and every kept
// hexagon is repeated twelve times (six turns, each with its mirror image). It draws on any
// surface that fills a translucent polygon and reads a pixel back; the window's surface is a
// picture painted with smoothed edges.
#include <array>
#include <cstdint>
#include <random>

namespace exports::snow {

struct PointF {
    float x = 0, y = 0;
};
using Hexagon = std::array<PointF, 6>;

// The regular hexagon of circumradius r about (x, y), corner k at k x 60 degrees, so two of
// its sides are horizontal.
Hexagon snowHexagon(float x, float y, float r);

class Surface {
  public:
    virtual ~Surface() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Colours are RGB with red in the low byte.
    virtual void clear(int32_t colour) = 0;
    // Fills the polygon with smoothed edges; argb carries the opacity in its top byte, so
    // overlapping fills add up.
    virtual void fillPolygon(const Hexagon& corners, uint32_t argb) = 0;
    // The pixel's colour; -1 outside the surface.
    virtual int32_t pixel(int x, int y) const = 0;
};

// Rnd: uniform in [0, 1). Randomize re-seeds from the clock, except for a generator made with
// a seed of its own, which keeps its sequence (so a drawing can be repeated).
class Random {
  public:
    Random();
    explicit Random(uint32_t seed);
    double Rnd();
    void Randomize();

  private:
    std::mt19937 engine_;
    bool fixed_ = false;
};

struct Settings {
    int seedOpacity = 33;         // slALPHA, 1..255
    int seedRadius = -50;         // slRMAX, -50..-20: the seed unit is R / |value|
    bool remnantHexagon = false;  // cbHEX
    int32_t seedColour = 0xFFFFFF;
    int32_t backColour = 55 << 16;
};

// The fill colour of the seeds: the colour at the given opacity (0xAARRGGBB).
uint32_t seedFill(int32_t colour, int opacity);

// True when a corner of the hexagon of circumradius r about (x, y), each rounded to the
// nearest pixel (halves to even), finds a pixel other than the background.
bool snowSample(const Surface& surface, float x, float y, float r, int32_t backColour);

// One snowflake on a cleared surface, centred, 0.9 of the half of its smaller side in radius.
void drawSnowflake(Surface& surface, const Settings& settings, Random& random);

}  // namespace exports::snow
