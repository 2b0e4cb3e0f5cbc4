// Page fit and face drawing of the net.
#include "nets/net_page.h"

#include <cmath>

#include "platform/conv.h"
#include "platform/errors.h"

namespace nets {

// Fits the flat net to an area and draws it through a NetSurface. fitNet rewrites the stored
// points in place, and drawNet later converts those points to device units without scaling them,
// so the fit has to come first and the flap depth in the style must be in the same units. drawNet
// visits the unfolded faces twice through drawNetFace, once for flaps and once for the faces with
// their text. makeFlap supplies the outline of each flap from an edge and the face's centre.
PageGeometry pageGeometry(float paperWidthPx, float paperHeightPx, float previewWidth,
                          float previewHeight) {
    PageGeometry g;
    // Written as a negated comparison so that a NaN size is turned away along with zero and
    // negative ones, before the divisions below.
    if (!(paperWidthPx > 0) || !(paperHeightPx > 0)) return g;
    g.pageWidthPx = paperWidthPx;
    g.pageHeightPx = paperHeightPx;
    g.pageAspect = paperHeightPx / paperWidthPx;
    // The tighter dimension decides: a 2000 x 3000 page in a 400 x 300 preview gives min(0.2, 0.1)
    // = 0.1.
    g.previewZoom =
        static_cast<float>(netMin(previewWidth / paperWidthPx, previewHeight / paperHeightPx));
    return g;
}

float fitNet(NetState& net, float W, float H, float cx, float cy) {
    if (!(W > 0) || !(H > 0)) return 0;
    const int n = std::min<int>(net.unfoldedCount, static_cast<int>(net.netFaces.size()));
    float minX = 9999, minY = 9999, maxX = -9999, maxY = -9999;
    auto widen = [&](float x, float y) {
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
    };
    for (int i = 0; i < n; ++i)
        for (const auto& p : net.netFaces[i].points) widen(p[0], p[1]);
    // With no points the bounds keep their starting values, so minX > maxX also catches faces that
    // have no rows.
    if (n == 0 || minX > maxX) return 0;
    // Stays 100 only if the net has no extent at all; a net without width is scaled by its height,
    // but by no more than 100 before the margin.
    float fitScale = 100;
    if (maxX != minX) fitScale = W / (maxX - minX);
    if (maxY != minY) fitScale = static_cast<float>(netMin(fitScale, H / (maxY - minY)));
    // A 4 x 2 net in a 200 x 200 area gets min(50, 100) * 0.9 = 45 and becomes 180 x 90.
    fitScale = fitScale * 0.9f;
    // The old corner is kept apart because widen changes minX and minY while the points are still
    // being moved.
    const float x0 = minX, y0 = minY;
    minX = minY = 9999;
    maxX = maxY = -9999;
    for (int i = 0; i < n; ++i)
        for (auto& p : net.netFaces[i].points) {
            p[0] = (p[0] - x0) * fitScale;
            p[1] = (p[1] - y0) * fitScale;
            widen(p[0], p[1]);
        }
    const float offX = cx - (maxX - minX) / 2;
    const float offY = cy - (maxY - minY) / 2;
    for (int i = 0; i < n; ++i)
        for (auto& p : net.netFaces[i].points) {
            p[0] += offX;
            p[1] += offY;
        }
    return fitScale;
}

float flapDepth(float previewWidth, float previewHeight) {
    const float d = static_cast<float>(netMin(previewWidth, previewHeight)) / 50;
    return d > 10 ? 10 : (d < 0 ? 0 : d);
}

std::array<std::array<float, 2>, 4> makeFlap(const std::array<float, 2>& a,
                                             const std::array<float, 2>& b,
                                             const std::array<float, 2>& c, float d) {
    // Corrects the push along the rays from the centre: they meet the edge at a slant, so a push
    // of d gains less than d in height. For a square the first pass reaches 0.71d, k becomes 1.41,
    // and the second pass reaches d.
    float k = 1;
    float m[2] = {0, 0};
    // In exact arithmetic the second pass always ends the construction.
    for (int pass = 0; pass < 4; ++pass) {
        float u[2] = {a[0] - c[0], a[1] - c[1]};
        float v[2] = {b[0] - c[0], b[1] - c[1]};
        normalize2D(u);
        normalize2D(v);
        const float a1[2] = {a[0] + d * k * u[0], a[1] + d * k * u[1]};
        const float b1[2] = {b[0] + d * k * v[0], b[1] + d * k * v[1]};
        m[0] = (a1[0] + b1[0]) / 2;
        m[1] = (a1[1] + b1[1]) / 2;
        float e[2] = {b[0] - a[0], b[1] - a[1]};
        float w[2] = {m[0] - a[0], m[1] - a[1]};
        // Taken before edgeAngle, which normalises w in place and would leave a length of 1.
        const float lw = length2D(w);
        const float h = lw * static_cast<float>(std::sin(edgeAngle(e, w)));
        if (h == 0) err::raise(err::DivisionByZero);
        k = d / h;
        // A shortfall of up to a tenth is accepted, and m stays as this pass computed it.
        if (!(k > 1.1f)) break;
    }
    float s[2] = {a[0] - b[0], a[1] - b[1]};
    normalize2D(s);
    // Half the outer edge, which is three quarters as long as a-b.
    const float q = 0.75f *
                    static_cast<float>(std::sqrt(double(b[1] - a[1]) * (b[1] - a[1]) +
                                                 double(b[0] - a[0]) * (b[0] - a[0]))) /
                    2;
    // s points from b to a, so the corner on b's side comes first and the outline does not cross
    // itself.
    return {{{a[0], a[1]},
             {b[0], b[1]},
             {m[0] - q * s[0], m[1] - q * s[1]},
             {m[0] + q * s[0], m[1] + q * s[1]}}};
}

void drawNetFace(NetSurface& target, const NetFace& face, int faceIndex, int32_t faceColour,
                 bool flapPass, bool toPrinter, const FaceStyle& style) {
    try {
        const int U = face.vertexCount;
        if (U <= 0 || static_cast<int>(face.points.size()) < U + 1) err::raise(err::Subscript);
        std::vector<std::array<int32_t, 2>> pts;
        pts.reserve(U + 1);
        for (int k = 0; k <= U; ++k)
            pts.push_back({conv::clng(face.points[k][0]), conv::clng(face.points[k][1])});
        // The centre averages rows 0..U-1; the closing row would count the first corner twice.
        float sx = 0, sy = 0;
        for (int k = 0; k < U; ++k) {
            sx += face.points[k][0];
            sy += face.points[k][1];
        }
        const std::array<float, 2> c = {sx / U, sy / U};

        int32_t fill = style.useMonoColour ? style.monoColour : faceColour;
        // White rather than transparent, because the face must still hide the flaps beneath it.
        // This overrides the mono colour too.
        if (!style.fillColours) fill = kWhite;
        target.setDrawWidth(toPrinter ? 2 : 1);
        target.setForeColor(0);
        target.setFillColor(fill);
        target.setFillStyle(0);
        if (!flapPass) target.polygon(pts);
        target.setFillStyle(1);
        target.setForeColor(255);
        if (!flapPass && style.showLabels && style.logShown)
            for (int j = 1; j <= U; ++j)
                target.textOut(pts[j][0], pts[j][1], conv::str(conv::clng(face.points[j][2])));
        target.setForeColor(0);
        const std::string text = style.logShown ? conv::str(faceIndex) : face.label;
        if (!flapPass) {
            if (style.showLabels && !text.empty()) {
                float w = 0, h = 0;
                target.textSize(text, w, h);
                target.textOut(conv::clng(c[0] - w / 2), conv::clng(c[1] - h / 2), text);
            }
            return;
        }
        if (toPrinter) target.setDrawWidth(1);
        target.setFillStyle(0);
        target.setForeColor(toPrinter ? kFlapGreyPaper : kFlapGreyScreen);
        target.setFillColor(kWhite);
        // Each edge gets a flap, joined or not. If makeFlap raises, the face's remaining flaps are
        // dropped, but its polygon is still drawn by the separate face pass.
        for (int j = 1; j <= U; ++j) {
            const auto flap = makeFlap({face.points[j - 1][0], face.points[j - 1][1]},
                                       {face.points[j][0], face.points[j][1]}, c, style.flapDepth);
            std::vector<std::array<int32_t, 2>> fp;
            for (const auto& p : flap) fp.push_back({conv::clng(p[0]), conv::clng(p[1])});
            target.polygon(fp);
        }
    } catch (const HabError&) {
        // What was drawn of this face stays; the caller goes on with the next face.
    }
}

void drawNet(NetSurface& target, const NetState& net, bool toPrinter, const FaceStyle& style) {
    const int n = std::min<int>(net.unfoldedCount, static_cast<int>(net.netFaces.size()));
    for (bool flaps : {true, false})
        for (int i = 0; i < n; ++i)
            drawNetFace(target, net.netFaces[i], i, net.netFaces[i].color, flaps, toPrinter, style);
}

}  // namespace nets
