// Stereographic net and poles (mWULFF).
#include "views/wulff_math.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "engine/model.h"
#include "engine/util.h"
#include "platform/conv.h"
#include "platform/frame.h"

namespace mWULFF {

namespace {

// Shared by the whole module: WULFF_setOptions stores the choices, WULFF_draw the clip bounds, and
// the drawing functions read both.
WulffState g_state;

// The drawing functions catch standard exceptions and report them here, so one failed circle or
// spot does not stop the rest of the picture.
void logError(const char* routine, const std::exception& e) {
    platform::writeLog(std::string("Error in ") + routine + ": " + e.what());
}

// One pixel of an anti-aliased circle about (x0, y0) of radius r0: the exact colour on the
// ideal circle, fading to the old pixel one pixel away from it.
void blendPixel(NetSurface& pic, float X, float Y, int32_t x0, int32_t y0, int32_t r0,
                int32_t colour) {
    const WulffState& st = g_state;
    // The bounds themselves are excluded. In a fresh state all four are 0 and each pixel is
    // rejected, so WULFF_draw must set them before circles are drawn.
    if (X <= st.clipLeft || X >= st.clipRight || Y <= st.clipTop || Y >= st.clipBottom) return;
    const float dx = X - static_cast<float>(x0), dy = Y - static_cast<float>(y0);
    const float dx2 = dx * dx, dy2 = dy * dy;
    // Distance from the ideal circle, used as the blend weight. With r0 = 10, the pixel 7 right
    // and 7 down lies at 9.90, so t is about 0.10 and the pixel takes about 90% of the new colour.
    const float t = std::fabs(static_cast<float>(std::sqrt(static_cast<double>(dx2 + dy2))) -
                              static_cast<float>(r0));
    if (t > 1) return;
    const int32_t px = conv::clng(X), py = conv::clng(Y);
    const int32_t old = pic.getPixel(px, py);
    // A negative reading is no colour to blend with. This is also how the elliptical clip of
    // drawWULFF holds back the circle pixels.
    if (old < 0) return;
    pic.setPixel(px, py, blendColor(colour, old, t));
}

}  // namespace

WulffState& wulffState() {
    return g_state;
}

void resetWulffState() {
    g_state = WulffState{};
}

std::function<void(std::array<float, 16>&)>& matrixSource() {
    // Starts as an empty function; callers assign through the returned reference, and Wulff_draw2
    // tests it before calling.
    static std::function<void(std::array<float, 16>&)> source;
    return source;
}

int32_t blendColor(int32_t a, int32_t b, float t) {
    int32_t out[3];
    for (int k = 0; k < 3; ++k) {
        const int32_t ca = (a >> (8 * k)) & 0xFF, cb = (b >> (8 * k)) & 0xFF;
        // t = 0 gives a and t = 1 gives b. With channels 200 and 100 and t = 0.25 the result is
        // -100 * 0.25 + 200 = 175. A t within 0..1 keeps the channel within 0..255, so the sum
        // below cannot carry into the next one.
        out[k] = conv::clng(static_cast<double>(cb - ca) * t + ca);
    }
    return out[0] + 256 * out[1] + 65536 * out[2];
}

void WULFF_setOptions(NetSurface& pic, int16_t mode, int16_t netKind, int16_t lines,
                      int16_t blackPoles, int16_t labels) {
    g_state.mode = mode;
    g_state.netKind = netKind;
    g_state.lines = lines;
    g_state.blackPoles = blackPoles;
    g_state.labels = labels;
    // An empty tag makes WULFF_draw rebuild the net, even if only the pole options changed.
    pic.setTag("");
    WULFF_draw(pic);
}

void WULFF_draw(NetSurface& pic) {
    try {
        const float w = pic.width(), h = pic.height();
        // The radius is fixed at 115 pixels and does not follow the picture's size; only the
        // centre does.
        const float cx = w / 2, cy = h / 2, R = kNetRadius;
        // Set before the net is drawn, because blendPixel tests against these bounds.
        g_state.clipLeft = 0;
        g_state.clipRight = conv::clng(w);
        g_state.clipTop = 0;
        g_state.clipBottom = conv::clng(h);
        if (pic.tag().empty()) {
            pic.setForeColor(200 + 256 * 200 + 65536 * 200);
            pic.setFillTransparent(true);
            pic.setPersistent(true);
            pic.layBackgroundPicture();
            if (g_state.netKind == 1)
                drawWULFF(pic, cx, cy, R);
            else
                drawPOLARNET(pic, cx, cy, R);
            // Taken over while the net is complete and the poles are still undrawn, so cls in
            // Wulff_draw2 removes old poles but keeps the net.
            pic.takeImageAsBackground();
            pic.setPersistent(false);
            // Set last: an exception that reaches this function earlier leaves the tag empty, and
            // the next draw builds the net again.
            pic.setTag("!");
        }
        Wulff_draw2(pic, cx, cy, R);
    } catch (const std::exception& e) {
        logError("WULFF_draw", e);
    }
}

void Wulff_draw2(NetSurface& pic, float cx, float cy, float R) {
    try {
        pic.cls();
        pic.setForeColor(0);
        std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        if (matrixSource()) matrixSource()(m);
        const mBFDHQV4::EngineState& eng = mBFDHQV4::engine();
        // The smaller of the two counts keeps the index inside faceList if faceCount is larger.
        const int count = std::min<int>(eng.faceCount, static_cast<int>(eng.faceList.size()));
        std::vector<Vec3f> turned(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const Vec3f& n = eng.faceList[static_cast<size_t>(i)].normal;
            // Rotates the normal by the upper 3x3 part and reorders it to (x, z, -y), so the
            // projection looks along the view's y axis. With the identity, the normal (0, -1, 0)
            // becomes (0, 0, 1) and lands in the centre, while (0, 0, 1) lands on the rim.
            turned[static_cast<size_t>(i)] = {m[0] * n[0] + m[4] * n[1] + m[8] * n[2],
                                              m[2] * n[0] + m[6] * n[1] + m[10] * n[2],
                                              -(m[1] * n[0] + m[5] * n[1] + m[9] * n[2])};
        }
        // Draws the poles of one hemisphere. Lower ones are hollow rings of radius 3 and upper
        // ones filled spots of radius 2, so a ring stays visible around a spot at the same place.
        auto pass = [&](bool lower) {
            const float radius = lower ? 3.0f : 2.0f;
            for (int i = 0; i < count; ++i) {
                const mBFDHQV4::FaceRecord& f = eng.faceList[static_cast<size_t>(i)];
                // A copy, because STEREOXY changes its argument.
                Vec3f v = turned[static_cast<size_t>(i)];
                // The small tolerance puts poles on the rim, where rounding may leave z just below
                // 0, into the upper pass. A NaN fails both comparisons and is skipped.
                if (lower ? !(v[2] < -0.001f) : !(v[2] > -0.001f)) continue;
                const std::array<float, 2> p = STEREOXY(R, v);
                // The projection has y up and the picture y down, hence the minus.
                const float X = cx + p[0], Y = cy - p[1];
                const int32_t colour = g_state.blackPoles != 0 ? 0 : f.colour;
                // Must come before any drawing, since X and Y of a hidden pole lie far outside the
                // net.
                if (p[0] >= kHidden || p[1] >= kHidden) continue;
                if (g_state.lines != 0) {
                    pic.setDotted(lower);
                    pic.line(cx, cy, X, Y, colour);
                    pic.setDotted(false);
                }
                if (!lower) pic.setFillColor(colour);
                spot(pic, X, Y, radius, colour);
                if (g_state.labels != 0)
                    pic.text(conv::clng(X + 1), conv::clng(Y + 1), conv::trim(f.label));
            }
        };
        pic.setFillTransparent(true);
        // Drawn first, so that the upper spots and their labels lie on top.
        if (g_state.mode == 1 || g_state.mode == 2) pass(true);
        pic.setFillTransparent(false);
        pic.setDotted(false);
        // Runs in mode 1 too; there STEREOXY answers kHidden for the poles this pass selects.
        pass(false);
    } catch (const std::exception& e) {
        logError("Wulff_draw2", e);
    }
}

std::array<float, 2> STEREOXY(float R, Vec3f& v) {
    try {
        const float w = v[2];
        // Tested on z as it was passed in, before v is normalised. Mode 2 matches neither case and
        // shows both hemispheres.
        if ((g_state.mode == 0 && w < -0.001f) || (g_state.mode == 1 && w > -0.001f))
            return {kHidden, 0};
        mQV4UTIL::normalizeVector(v, 0);
        // Angle between the pole and the projection axis. The absolute value folds the lower
        // hemisphere onto the same disc as the upper.
        const float rho = static_cast<float>(mQV4UTIL::arcCos(std::fabs(v[2])));
        const float s =
            static_cast<float>(std::sqrt(static_cast<double>(v[0] * v[0] + v[1] * v[1])));
        // A pole on the axis has no direction in the plane; zero puts it in the centre and avoids
        // a division by zero.
        if (s <= 0) {
            v[0] = 0;
            v[1] = 0;
        } else {
            v[0] = v[0] / s;
            v[1] = v[1] / s;
        }
        // The stereographic distance from the centre is R * tan(rho / 2). With R = 115, 60 degrees
        // gives 0.577 * 115 = 66.4, and 90 degrees gives 115, the rim.
        const float t = static_cast<float>(std::tan(static_cast<double>(rho / 2)));
        return {t * (R * v[0]), t * (R * v[1])};
    } catch (const std::exception& e) {
        logError("STEREOXY", e);
        // Answered as hidden, so the caller leaves this pole out and goes on with the next.
        return {kHidden, 0};
    }
}

void spot(NetSurface& pic, float x, float y, float r, int32_t colour) {
    try {
        pic.circle(x, y, r, colour);
    } catch (const std::exception& e) {
        logError("spot", e);
    }
}

void drawPOLARNET(NetSurface& pic, float cx, float cy, float R) {
    try {
        // Circles of equal inclination, spaced by the same tan(theta / 2) as STEREOXY so that
        // poles can be read off against them: 80 degrees lies at 0.839 * 115 = 96.5.
        for (int deg = 10; deg <= 80; deg += 10) {
            const float theta = static_cast<float>(deg) * kDegToRad;
            SW_CIRCLE(pic, cx, cy,
                      R * static_cast<float>(std::tan(static_cast<double>(theta / 2))));
        }
        // The spokes start at the 10-degree circle, about 10 pixels from the centre, which keeps
        // them from crowding together there.
        const float r10 = R * static_cast<float>(std::tan(0.17453292 / 2));
        const int32_t fore = pic.foreColor();
        for (int deg = 10; deg <= 360; deg += 10) {
            // The directions at multiples of 90 degrees are covered by the two full diameters
            // below.
            if (deg % 90 == 0) continue;
            const float phi = static_cast<float>(deg) * kDegToRad;
            const float x = R * static_cast<float>(std::cos(static_cast<double>(phi)));
            const float y = R * static_cast<float>(std::sin(static_cast<double>(phi)));
            const float len = static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y)));
            const float ux = x / len * r10, uy = y / len * r10;
            pic.line(cx + ux, cy + uy, cx + x, cy + y, fore);
        }
        pic.line(cx, cy + R, cx, cy - R, fore);
        pic.line(cx - R, cy, cx + R, cy, fore);
    } catch (const std::exception& e) {
        logError("drawPOLARNET", e);
    }
}

void drawWULFF(NetSurface& pic, float cx, float cy, float R) {
    try {
        pic.setFillTransparent(true);
        // Needed because the circles reach far beyond the net: at 80 degrees one has its centre
        // 652 pixels from the middle and a radius of 662, and only its arc inside the rim belongs
        // to the net.
        pic.clipEllipse(conv::clng(cx - R), conv::clng(cy - R), conv::clng(cx + R),
                        conv::clng(cy + R));
        for (int i = 1; i <= 8; ++i) {
            const double a = static_cast<float>(10 * i) * kDegToRad;
            const float ta = static_cast<float>(std::tan(a));
            const float sec = static_cast<float>(1 / std::cos(a));
            const float cot = static_cast<float>(1 / std::tan(a));
            const float sa = static_cast<float>(std::sin(a));
            // Great circles through the rim's top and bottom, then small circles about the
            // vertical axis.
            SW_CIRCLE(pic, cx + R * ta, cy, R * sec);
            SW_CIRCLE(pic, cx - R * ta, cy, R * sec);
            // Centre offset R / sin(a) less radius R / tan(a) is R * tan(a / 2), so the circle
            // cuts the vertical axis at the stereographic distance of a: about 10 pixels for 10
            // degrees.
            SW_CIRCLE(pic, cx, cy + R / sa, R * cot);
            SW_CIRCLE(pic, cx, cy - R / sa, R * cot);
        }
        pic.releaseClip();
        pic.clipRect(0, 0, conv::clng(pic.width()), conv::clng(pic.height()));
        pic.releaseClip();
        const int32_t fore = pic.foreColor();
        pic.line(cx, cy + R, cx, cy - R, fore);
        pic.line(cx - R, cy, cx + R, cy, fore);
    } catch (const std::exception& e) {
        // Otherwise an exception inside the loop would leave later drawing clipped to the net.
        pic.releaseClip();
        logError("drawWULFF", e);
    }
}

void SW_CIRCLE(NetSurface& pic, float x, float y, float r) {
    try {
        // The colour is the surface's fore colour, which WULFF_draw sets to light grey before
        // building the net.
        drawAliasBresenhamCircle(pic, x, y, r, pic.foreColor());
    } catch (const std::exception& e) {
        logError("SW_CIRCLE", e);
    }
}

void drawAliasBresenhamCircle(NetSurface& pic, float x, float y, float r, int32_t colour) {
    try {
        const int32_t x0 = conv::clng(x), y0 = conv::clng(y), r0 = conv::clng(r);
        // d is (cxp + 1)² + (cyp - 1)² - r0², the error of the next diagonal pixel; at (0, r0) it
        // comes to 2 * (1 - r0). Each step below updates it to match the new position.
        int32_t cxp = 0, cyp = r0, d = 2 * (1 - r0);
        while (cyp >= 0) {
            // The diagonal pixel is inside the circle, so e decides between a step right and the
            // diagonal. With r0 = 2 the walk starts at d = -2 and e = -1, steps right to (1, 2)
            // and makes d = 1.
            if (d < 0) {
                const int32_t e = 2 * d + 2 * cyp - 1;
                if (e <= 0) {
                    cxp += 1;
                    d += 2 * cxp + 1;
                } else {
                    cxp += 1;
                    cyp -= 1;
                    d += 2 * cxp - 2 * cyp + 2;
                }
            } else if (d > 0) {
                const int32_t e = 2 * d - 2 * cxp - 1;
                if (e <= 0) {
                    cxp += 1;
                    cyp -= 1;
                    d += 2 * cxp - 2 * cyp + 2;
                } else {
                    cyp -= 1;
                    d += -2 * cyp + 1;
                }
            } else {
                cxp += 1;
                cyp -= 1;
                d += 2 * cxp - 2 * cyp + 2;
            }
            static const int kSigns[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
            // Mirrors the point of one quadrant into all four. The neighbours one pixel further
            // out in x and in y are blended too, which gives the circle its soft outer edge.
            for (const auto& s : kSigns) {
                const int32_t px = x0 + s[0] * cxp, py = y0 + s[1] * cyp;
                blendPixel(pic, static_cast<float>(px), static_cast<float>(py), x0, y0, r0, colour);
                blendPixel(pic, static_cast<float>(px + s[0]), static_cast<float>(py), x0, y0, r0,
                           colour);
                blendPixel(pic, static_cast<float>(px), static_cast<float>(py + s[1]), x0, y0, r0,
                           colour);
            }
        }
        // The walk never plots its start point: the top and bottom of the circle come here.
        const float fx = static_cast<float>(x0), fy = static_cast<float>(y0);
        // Uses the unrounded r while blendPixel measures against r0, so a radius of 10.3 is drawn
        // here with t = 0.3.
        blendPixel(pic, fx, fy - r, x0, y0, r0, colour);
        blendPixel(pic, fx, fy - r - 1, x0, y0, r0, colour);
        blendPixel(pic, fx, fy + r, x0, y0, r0, colour);
        blendPixel(pic, fx, fy + r + 1, x0, y0, r0, colour);
    } catch (const std::exception& e) {
        logError("drawAliasBresenhamCircle", e);
    }
}

}  // namespace mWULFF
