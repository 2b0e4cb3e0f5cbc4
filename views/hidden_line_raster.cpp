// The vector view's rasteriser: depth-tested polygon fill through per-row span tables and
// depth-tested black edge lines, all in integer fixed point where one pixel counts 65535.
#include "views/hidden_line_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/services.h"

namespace views {

namespace {

constexpr int32_t kFar = std::numeric_limits<int32_t>::max();
constexpr int32_t kNoRight = std::numeric_limits<int32_t>::min();
constexpr int32_t kOnePixel = 65535;
// A line point is hidden only when the surface lies this much nearer at both samples.
constexpr int32_t kLineTolerance = 0x1FFFF;
constexpr int32_t kLineOffset = 0xEFFF;

// A fraction that must fit a 32-bit signed integer (already whole).
int32_t toLong(double v) {
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) err::raise(err::Overflow);
    return static_cast<int32_t>(v);
}
int32_t add(int32_t a, int32_t b) {
    return toLong(static_cast<double>(static_cast<int64_t>(a) + b));
}
// A screen coordinate in fixed point, rounded to the pixel's middle.
int32_t fixXY(float c) {
    return toLong(std::floor(static_cast<double>(c) * kOnePixel + 32767.0));
}
int32_t fixZ(float c) {
    return toLong(std::floor(static_cast<double>(c) * kOnePixel));
}
// The fixed-point step per unit of the major axis. An edge seen almost end-on is shorter than
// a pixel on screen while its depth changes a lot: its step would not fit, so such an edge
// takes its whole change in one step instead of losing the frame.
int32_t stepOf(float from, float to, double major) {
    const double step = std::trunc(static_cast<double>(to - from) / major * kOnePixel);
    if (major < 1 && !(step >= -2147483648.0 && step <= 2147483647.0))
        return toLong(std::trunc(static_cast<double>(to - from) * kOnePixel));
    return toLong(step);
}
double absDiff(float a, float b) {
    return static_cast<double>(std::fabs(b - a));
}

// Walks the edge a-b in fixed point: where it is steep, one row a step from its upper end,
// visiting onRow(row, X, Z); elsewhere one pixel column a step from its left end, visiting
// onColumn(X, Y, Z). count(major, steep) says how many steps the walk takes for the length
// of the major axis. An edge that is a single point is walked as a shallow one that stands.
template <class Count, class OnRow, class OnColumn>
void walkEdge(const PointTable& pts, int a, int b, Count count, OnRow onRow, OnColumn onColumn) {
    const double adx = absDiff(pts[a].sx, pts[b].sx);
    const double ady = absDiff(pts[a].sy, pts[b].sy);
    if (ady > adx) {
        int32_t stepX = stepOf(pts[a].sx, pts[b].sx, ady);
        int32_t stepZ = stepOf(pts[a].sz, pts[b].sz, ady);
        const ScreenPoint* s = &pts[a];
        if (pts[b].sy <= pts[a].sy) {
            s = &pts[b];
            stepX = -stepX;
            stepZ = -stepZ;
        }
        int32_t X = fixXY(s->sx);
        int32_t row = fixXY(s->sy) / 65536;
        int32_t Z = fixZ(s->sz);
        const int64_t steps = count(ady, true);
        for (int64_t k = 0; k < steps; ++k) {
            onRow(row, X, Z);
            row = add(row, 1);
            X = add(X, stepX);
            Z = add(Z, stepZ);
        }
        return;
    }
    int32_t stepX = 0, stepY = 0, stepZ = 0;
    const ScreenPoint* s = &pts[a];
    if (adx != 0) {
        stepX = kOnePixel;
        stepY = stepOf(pts[a].sy, pts[b].sy, adx);
        stepZ = stepOf(pts[a].sz, pts[b].sz, adx);
        if (pts[b].sx <= pts[a].sx) {
            s = &pts[b];
            stepY = -stepY;
            stepZ = -stepZ;
        }
    }
    int32_t X = fixXY(s->sx), Y = fixXY(s->sy), Z = fixZ(s->sz);
    const int64_t steps = count(adx, false);
    for (int64_t k = 0; k < steps; ++k) {
        onColumn(X, Y, Z);
        X = add(X, stepX);
        Y = add(Y, stepY);
        Z = add(Z, stepZ);
    }
}

}  // namespace

int32_t clHiddenLine::zAt(int64_t i) const {
    // A sample beyond the buffer (a run on the last rows) counts as empty space.
    if (i < 0 || i >= static_cast<int64_t>(zBuffer.size())) return kFar;
    return zBuffer[static_cast<size_t>(i)];
}

void clHiddenLine::setPixel(int64_t i, uint32_t c) {
    if (i >= 0 && i < static_cast<int64_t>(pixelBuffer.size()))
        pixelBuffer[static_cast<size_t>(i)] = c;
}

void clHiddenLine::clearZBuffer() {
    std::fill(zBuffer.begin(), zBuffer.end(), kFar);
}

void clHiddenLine::DrawPolygon(const PointTable& pts, const std::array<float, 3>& e, int red,
                               int green, int blue) {
    try {
        const int n = static_cast<int>(pts.size());
        if (n == 0) return;
        const uint32_t fill = static_cast<uint32_t>(blue + green * 256 + red * 65536);
        // Tilted faces are pushed back a little so that their own edges stay in front.
        const double e1 = e[0], e2 = e[1], e3 = e[2];
        const int32_t bias =
            toLong(std::floor(255.0 * std::sqrt(e1 * e1 + e2 * e2) / std::fabs(e3)));

        int32_t top = kFar, bottom = kNoRight;
        for (const ScreenPoint& p : pts) {
            const int32_t r = toLong(std::floor(static_cast<double>(p.sy)));
            if (r < top) top = r;
            if (r + 1 > bottom) bottom = add(r, 1);
        }
        if (top < 0) top = 0;
        const int32_t height = conv::clng(boxHeight);
        if (bottom > boxHeight) bottom = height;
        for (int32_t y = top; y < bottom; ++y) {
            rowLeftX[y] = kFar;
            rowRightX[y] = kNoRight;
        }

        for (int j = 0; j < n; ++j) {
            const int j2 = j + 1 < n ? j + 1 : 0;
            const float dx = pts[j].sx - pts[j2].sx;
            const double m = dx == 0 ? 0.0 : static_cast<double>((pts[j].sy - pts[j2].sy) / dx);
            const double c = static_cast<double>(pts[j].sy) - static_cast<double>(pts[j].sx) * m;
            int side = 0;  // 1: the polygon lies above the edge on screen, -1: below
            for (int k = 0; k < n && side == 0; ++k) {
                if (k == j || k == j2) continue;
                const float v = static_cast<float>(m * pts[k].sx + c);
                if (v > pts[k].sy)
                    side = 1;
                else if (v < pts[k].sy)
                    side = -1;
            }
            if (side != 0) scanEdge(pts, j, j2, side > 0);
        }

        const int32_t width = conv::clng(boxWidth);
        for (int32_t y = top; y < bottom; ++y) {
            if (rowLeftX[y] == kFar) continue;
            const int32_t rowStart = conv::clng(static_cast<double>(boxWidth) * y);
            const int64_t span = static_cast<int64_t>(rowRightX[y]) - rowLeftX[y];
            const int32_t dz = span > 0
                                   ? conv::clng((static_cast<double>(rowRightZ[y]) - rowLeftZ[y]) /
                                                static_cast<double>(span))
                                   : 0;
            int32_t z = rowLeftZ[y];
            for (int64_t x = rowLeftX[y]; x <= rowRightX[y]; ++x) {
                if (x >= 0 && x < width) {
                    const int64_t i = x + rowStart;
                    const int32_t zz = add(z, bias);
                    if (zBuffer[static_cast<size_t>(i)] > zz) {
                        zBuffer[static_cast<size_t>(i)] = zz;
                        pixelBuffer[static_cast<size_t>(i)] = fill;
                    }
                }
                z = add(z, dz);
            }
        }
    } catch (const HabError& ex) {
        platform::dialogs().msgBox("DrawPolygon:" + ex.description, platform::vbOKOnly);
    }
}

void clHiddenLine::scanEdge(const PointTable& pts, int a, int b, bool bottomEdge) {
    const auto count = [](double major, bool steep) -> int64_t {
        return conv::cint(major) + (steep ? 2 : 1);
    };
    const auto onRow = [&](int32_t row, int32_t X, int32_t Z) {
        const int32_t xp = X / 65536;
        if (row >= 0 && row < boxHeight) {
            // The left end enters one pixel right of the walked pixel.
            if (rowLeftX[row] > static_cast<int64_t>(xp) + 1) {
                rowLeftX[row] = add(xp, 1);
                rowLeftZ[row] = Z;
            }
            if (rowRightX[row] < xp) {
                rowRightX[row] = xp;
                rowRightZ[row] = Z;
            }
        }
    };
    const auto onColumn = [&](int32_t X, int32_t Y, int32_t Z) {
        int32_t row = Y / 65536;
        const int32_t xp = X / 65536;
        // An edge that bounds the polygon from above enters the row below the walked one.
        if (!bottomEdge) row = add(row, 1);
        if (row >= 0 && row < boxHeight - 1) {
            if (rowLeftX[row] > xp) {
                rowLeftX[row] = xp;
                rowLeftZ[row] = Z;
            }
            if (rowRightX[row] < xp) {
                rowRightX[row] = xp;
                rowRightZ[row] = Z;
            }
        }
    };
    walkEdge(pts, a, b, count, onRow, onColumn);
}

void clHiddenLine::drawLine3D(const PointTable& pts, int a, int b, int width) {
    const int32_t offset = toLong(static_cast<double>(width - 1) * kLineOffset);
    const auto count = [](double major, bool) {
        return static_cast<int64_t>(std::floor(major)) + 1;
    };
    const auto onRow = [&](int32_t row, int32_t X, int32_t Z) {
        const int32_t xs = add(X, -offset) / 65536;
        if (row >= 0 && row < boxHeight && xs >= 0 && xs < boxWidth - 1) {
            const int64_t i = conv::clng(static_cast<double>(boxWidth) * row + xs);
            const int64_t j = i + width;
            const int64_t limit = static_cast<int64_t>(Z) - kLineTolerance;
            const bool hidden = zAt(j) <= limit && zAt(i) <= limit;
            if (!hidden) {
                for (int64_t p = i + 1; p <= i + width - 1; ++p) setPixel(p, 0);
                darkenFringe(i, j);
            }
        }
    };
    const auto onColumn = [&](int32_t X, int32_t Y, int32_t Z) {
        const int32_t xp = X / 65536;
        const int32_t ys = add(Y, -offset) / 65536;
        if (xp >= 0 && xp < boxWidth && ys >= 0 && ys < boxHeight - 1) {
            const int64_t i = conv::clng(static_cast<double>(boxWidth) * ys + xp);
            const int64_t j =
                conv::clng(static_cast<double>(boxWidth) * width + static_cast<double>(i));
            const int64_t limit = static_cast<int64_t>(Z) - kLineTolerance;
            const bool hidden = zAt(j) <= limit && zAt(i) <= limit;
            if (!hidden)
                for (int kk = 1; kk <= width - 1; ++kk)
                    setPixel(
                        conv::clng(static_cast<double>(boxWidth) * kk + static_cast<double>(i)), 0);
        }
    };
    walkEdge(pts, a, b, count, onRow, onColumn);
}

void clHiddenLine::darkenFringe(int64_t i, int64_t j) {
    for (int64_t p : {i, j}) {
        if (p < 0 || p >= static_cast<int64_t>(pixelBuffer.size())) continue;
        uint32_t out = 0;
        lerpColor(pixelBuffer[static_cast<size_t>(p)], 0, 0.1f, out);
        pixelBuffer[static_cast<size_t>(p)] = out;
    }
}

void clHiddenLine::lerpColor(uint32_t c1, uint32_t c2, float t, uint32_t& out) {
    uint32_t result = 0;
    for (int shift : {0, 8, 16}) {
        const float p = static_cast<float>((c1 >> shift) & 0xFF);
        const float q = static_cast<float>((c2 >> shift) & 0xFF);
        const int16_t v = conv::cint((static_cast<double>(q) - p) * static_cast<double>(t) + p);
        result += static_cast<uint32_t>(v) << shift;
    }
    out = result;
}

}  // namespace views
