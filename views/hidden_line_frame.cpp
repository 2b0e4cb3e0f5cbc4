// The vector view's frame: buffers sized to the picture, the scene's rotation taken over,
// front faces filled with flat shading, their edges drawn, the frame rate written on top.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>

#include "engine/colors.h"
#include "engine/model.h"
#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/services.h"
#include "views/hidden_line_raster.h"
#include "views/view_state.h"

namespace views {

// The value falls back to 0 at local midnight, so a difference of two readings can be negative. As
// a float it moves in steps of 1/128 second from 65536 seconds (18:12:16) on, so two close
// readings can also be equal.
float secondsSinceMidnight() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // The subtraction is done in double because seconds since the epoch are too large for a float
    // to keep a fraction.
    const double frac = duration<double>(now.time_since_epoch()).count() - static_cast<double>(t);
    return static_cast<float>(local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + frac);
}

// The surface is kept as a plain pointer and used by later DrawIt calls, so it must outlive them.
// Null is accepted: initBuffers and DrawIt then return at once.
void clHiddenLine::setControls(VectorSurface* pb_) {
    targetBox = pb_;
    initBuffers();
}

void clHiddenLine::initBuffers() {
    if (!targetBox) return;
    const float w = targetBox->innerWidth();
    const float h = targetBox->innerHeight();
    // An unchanged size keeps the buffers and also the viewScale that applyZoom may have set.
    if (w == boxWidth && h == boxHeight) return;
    boxWidth = w;
    boxHeight = h;
    centreX = w / 2;
    centreY = h / 2;
    bitmapBytes = conv::clng(static_cast<double>(h) * w * 4);
    // The default scale shows two scene units from the centre to the nearer border: a 400 by 300
    // picture has the centre (200, 150) and gets 75 pixels per unit.
    viewScale = static_cast<float>(mQV4UTIL::min2(centreX, centreY) / 2);
    const int32_t pixels = conv::clng(static_cast<double>(h) * w);
    const int32_t rows = conv::clng(h);
    zBuffer.assign(static_cast<size_t>(pixels) + 1, 0);
    pixelBuffer.assign(static_cast<size_t>(pixels), 0);
    for (auto* t : {&rowLeftX, &rowRightX, &rowLeftZ, &rowRightZ})
        t->assign(static_cast<size_t>(rows) + 1, 0);
}

void clHiddenLine::applyZoom(const Zoom& z) {
    // Written as a negation so that a NaN is refused along with zero and negative widths; the
    // scale then stays as it was.
    if (!(z.halfWidth > 0)) return;
    const double shorter = mQV4UTIL::min2(centreX, centreY);
    // Screen points are fixed point in 32 bits: however far the scene is zoomed in, the crystal
    // stays within 16000 pixels of the picture's corner.
    double halfWidth = z.halfWidth;
    // In a 400 by 300 picture room is 15800. A radius of 5 then keeps halfWidth at 5 * 150 / 15800
    // = 0.0475 or more, so the crystal reaches at most 15800 pixels from the centre. At 65535
    // units a pixel, 16000 pixels come to about 1.05 billion, within 32 bits.
    const double room = 16000.0 - mQV4UTIL::max2(centreX, centreY);
    if (z.radius > 0 && room > 0) halfWidth = std::max(halfWidth, z.radius * shorter / room);
    viewScale = static_cast<float>(shorter / halfWidth);
}

// A parallel projection: depth does not change the size. Matrix row 1 gives the depth, which grows
// away from the viewer and is scaled like x and y; the translation elements are not used.
ScreenPoint clHiddenLine::project(double x, double y, double z) const {
    const std::array<float, 16>& m = sceneMatrix;
    const float X = static_cast<float>(m[0] * x + m[4] * y + m[8] * z);
    const float Y = static_cast<float>(m[2] * x + m[6] * y + m[10] * z);
    const float Z = static_cast<float>(m[1] * x + m[5] * y + m[9] * z);
    return {X * viewScale + centreX, centreY - Y * viewScale, Z * viewScale};
}

// The third component is negated against the depth in project, so a positive value means that the
// face looks towards the viewer.
std::array<float, 3> clHiddenLine::eyeNormal(const std::array<float, 3>& n) const {
    const std::array<float, 16>& m = sceneMatrix;
    return {m[0] * n[0] + m[4] * n[1] + m[8] * n[2], m[2] * n[0] + m[6] * n[1] + m[10] * n[2],
            -(m[1] * n[0] + m[5] * n[1] + m[9] * n[2])};
}

void clHiddenLine::light(int32_t colour, const std::array<float, 3>& e, int32_t& shaded) {
    try {
        const LightSettings& ls = viewState().lightSettings;
        if (ls.flatLighting != 0) {
            shaded = colour;
            return;
        }
        const float r = mCOLOR::getRed(colour), g = mCOLOR::getGreen(colour),
                    b = mCOLOR::getBlue(colour);
        const float d = e[0] * ls.lightDir[0] + e[1] * ls.lightDir[1] + e[2] * ls.lightDir[2];
        // Lit from behind counts as lit: the light has no side here.
        const float f = std::fabs(d) * 0.9f + 0.1f;
        float R = r * f, G = g * f, B = b * f;
        // The third light colour value is just a switch for the highlight. With d = 0.5, f is
        // 0.55: a red of 200 becomes 110, and the highlight adds about 5. With d = 1 it would
        // reach 300, which is cut to 255 below.
        if (ls.lightColor[2] != 0) {
            const float s = static_cast<float>(std::pow(static_cast<double>(f), 5) * 100);
            R += s;
            G += s;
            B += s;
        }
        int16_t c[3] = {conv::cint(R), conv::cint(G), conv::cint(B)};
        for (int16_t& v : c)
            if (v > 255) v = 255;
        shaded = c[0] + 256 * c[1] + 65536 * c[2];
    } catch (const HabError& ex) {
        // A failure costs this face its colour, not the frame: the face is drawn black.
        platform::dialogs().msgBox(ex.description, platform::vbOKOnly, "light");
        shaded = 0;
    }
}

void clHiddenLine::DrawIt() {
    try {
        if (!targetBox) return;
        const std::function<float()> now =
            timer ? timer : std::function<float()>(secondsSinceMidnight);
        const float t0 = now();
        // The size is checked again for each frame. This has to precede the zoom, which needs the
        // new centre and whose scale a resize would overwrite.
        initBuffers();
        if (zoomSource) applyZoom(zoomSource());
        if (matrixSource) matrixSource(sceneMatrix);
        clearZBuffer();
        targetBox->clearToBackground();
        // The current background is read into pixelBuffer, so pixels that no face covers survive
        // the write back. A short read is reported, but drawing goes on.
        if (targetBox->getBitmapBits(bitmapBytes, pixelBuffer.data()) < bitmapBytes)
            platform::dialogs().msgBox("Please set Screen to 32-bit True Color!",
                                       platform::vbOKOnly);

        const mBFDHQV4::EngineState& eng = mBFDHQV4::engine();
        const int count = std::min<int>(eng.faceCount, static_cast<int>(eng.faceList.size()));
        const bool grey = sw(swGreyscale);
        PointTable pts;
        for (int i = 0; i < count; ++i) {
            const mBFDHQV4::FaceRecord& f = eng.faceList[static_cast<size_t>(i)];
            if (f.present == 0) continue;
            const std::array<float, 3> e = eyeNormal(f.normal);
            // DrawPolygon divides by this component for its depth bias, so faces seen almost
            // edge-on are left out. At the limit the bias is about 25.5 million, which still fits
            // 32 bits.
            if (!(e[2] > 0.00001f)) continue;
            pts.clear();
            for (const mBFDHQV4::PolygonVertex& v : f.polygon)
                pts.push_back(project(v.x, v.y, v.z));
            int32_t shaded = 0;
            light(grey ? 0xFFFFFF : f.colour, e, shaded);
            DrawPolygon(pts, e, mCOLOR::getRed(shaded), mCOLOR::getGreen(shaded),
                        mCOLOR::getBlue(shaded));
        }
        // Edges wait for a second pass because their depth test needs the surfaces of all the
        // filled faces in the buffer.
        for (int i = 0; i < count; ++i) {
            const mBFDHQV4::FaceRecord& f = eng.faceList[static_cast<size_t>(i)];
            // A present face without corners has no outline to draw.
            if (f.present == 0 || f.polygon.empty()) continue;
            const std::array<float, 3> e = eyeNormal(f.normal);
            if (!(e[2] > 0)) continue;
            pts.clear();
            for (const mBFDHQV4::PolygonVertex& v : f.polygon)
                pts.push_back(project(v.x, v.y, v.z));
            // The first corner is repeated at the end so that k + 1 is valid for the last edge:
            // four corners give five points and the edges 0-1 to 3-4.
            pts.push_back(pts.front());
            const int n = static_cast<int>(f.polygon.size());
            for (int k = 0; k < n; ++k) drawLine3D(pts, k, k + 1, 2);
        }
        targetBox->setBitmapBits(bitmapBytes, pixelBuffer.data());
        // The test avoids a division by zero when the clock has not moved and a negative rate
        // across midnight; the previous rate is then shown again.
        if (now() > t0) framesPerSecond = 1 / (now() - t0);
        // The text comes after setBitmapBits, which would otherwise paint over it.
        targetBox->textOut(5, 5, "FPS=" + conv::str(conv::cint(framesPerSecond)));
        targetBox->repaint();
    } catch (const HabError& ex) {
        platform::dialogs().msgBox("DrawIt:" + ex.description, platform::vbOKOnly);
    }
}

}  // namespace views
