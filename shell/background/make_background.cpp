// Build-time tool: draws the applet page's default background picture, a pale tile with a
// faint crystal lattice (points joined along two cell edges) that repeats without seams, and
// writes it as a JPEG with the program's own writer.
//   make_background <bgimg.jpg>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

#include "platform/file_io.h"
#include "platform/pictures/jpeg_encoder.h"

namespace {

constexpr int kSize = 128;    // the tile; every period below divides it
constexpr double kCell = 32;  // edge a along x; edge b runs half a cell across per cell up
constexpr int kQuality = 90;

using Rgb = std::array<double, 3>;
constexpr Rgb kPaper{240, 244, 250};
constexpr Rgb kEdge{176, 192, 220};
constexpr Rgb kPoint{120, 146, 196};

// Distance from t to the nearest multiple of period.
double offGrid(double t, double period) {
    const double r = t - period * std::floor(t / period);
    return std::min(r, period - r);
}

Rgb blend(const Rgb& under, const Rgb& over, double amount) {
    Rgb out;
    for (int c = 0; c < 3; ++c) out[c] = under[c] + (over[c] - under[c]) * amount;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_background target.jpg\n");
        return 2;
    }
    const int stride = kSize * 3;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * kSize);
    const double slant = 2 / std::sqrt(5.0);  // across the lines along b = (16, 32)
    for (int row = 0; row < kSize; ++row) {
        for (int col = 0; col < kSize; ++col) {
            const double x = col + 0.5, y = row + 0.5;
            const double alongA = offGrid(y, kCell);
            const double alongB = offGrid(x - y / 2, kCell) * slant;
            // The lattice points lie where both families of edges cross.
            const double px = offGrid(x - kCell / 2 * std::round(y / kCell), kCell);
            const double py = offGrid(y, kCell);
            const double point = std::hypot(px, py);
            const double edge =
                std::max(std::exp(-alongA * alongA / 0.64), std::exp(-alongB * alongB / 0.64));
            Rgb c = blend(kPaper, kEdge, 0.35 * edge);
            c = blend(c, kPoint, 0.8 * std::exp(-point * point / 4.8));
            // Bottom-up rows of blue, green, red.
            uint8_t* p = bits.data() + static_cast<size_t>(kSize - 1 - row) * stride + col * 3;
            for (int k = 0; k < 3; ++k) p[2 - k] = static_cast<uint8_t>(std::lround(c[k]));
        }
    }
    try {
        platform::writeFileReplacing(argv[1], platform::jpeg::encodeBottomUpBGR(
                                                  bits.data(), kSize, kSize, stride, kQuality));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
