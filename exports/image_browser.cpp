/*
 * Works out places, sizes and texts for a picture browser from plain numbers and strings. The
 * functions keep no state: layoutBrowser changes the layout it is given, the others return a new
 * value. Pixel results go through one rounding helper, and sizes in the layout through one guard
 * against negative values.
 */
#include "exports/image_browser.h"

#include <algorithm>
#include <cctype>

#include "platform/conv.h"

namespace exports::ail {

namespace {

int nearest(double v) {
    return static_cast<int>(conv::roundHalfEven(v));
}

// Sizes only take values they can hold, as a control refuses a negative one.
void setSize(float& field, float value) {
    if (value >= 0) field = value;
}

}  // namespace

// The order of the steps matters: the file list ends at the button row, the preview ends above the
// sheet, and the sheet's top and its scroll bar follow from the sheet's height, so each is set
// after what it reads.
void layoutBrowser(BrowserLayout& l, float W, float H, float S, float tppX, float tppY) {
    (void)tppX;
    l.bt0.top = H - S - l.bt0.height - 45;
    l.bt1.top = l.bt0.top;
    l.File1.top = l.Dir1.top + l.Dir1.height + 30;
    setSize(l.File1.height, l.bt0.top - l.File1.top);
    setSize(l.pb2.height, l.scr.height + 107 * tppY);
    l.pb2.left = l.pb1.left;
    l.pb2.top = H - S - l.pb2.height;
    setSize(l.pb2.width, W - l.pb2.left - l.pb1.top);
    l.scr.left = 0;
    l.scr.top = l.pb2.height - l.scr.height - 3 * tppY;
    setSize(l.scr.width, l.pb2.width);
    setSize(l.pb1.width, W - l.pb1.left - l.pb1.top);
    setSize(l.pb1.height, l.pb2.top - l.pb1.top - 60);
}

PixelSize thumbnailSize(int w, int h, float thumbWidth, float thumbHeight) {
    if (w <= 0 || h <= 0) return {};
    const float r = static_cast<float>(h) / static_cast<float>(w);
    // Width is tried first: in a 100 x 100 cell a 400 x 100 picture gives 100 x 25. A 100 x 400
    // one would be 400 high, so the height is held at 100 and the width becomes 25.
    float newW = thumbWidth, newH = thumbWidth * r;
    if (newH > thumbHeight) {
        newH = thumbHeight;
        newW = thumbHeight / r;
    }
    // A very flat or narrow picture could round to 0, so each side is at least 1.
    return {std::max(1, nearest(newW)), std::max(1, nearest(newH))};
}

PreviewPlacement previewPlacement(int W, int H, int w, int h) {
    PreviewPlacement p;
    if (w <= W && h <= H) {
        p.x = nearest((W - w) / 2.0);
        p.y = nearest((H - h) / 2.0);
        p.width = w;
        p.height = h;
        return p;
    }
    p.scaled = true;
    // The 10 keeps a margin of 5 pixels on each side along the tighter direction: 800 x 300 in 410
    // x 310 gives scale 0.5, drawn 400 x 150 at (5, 80).
    p.scale = std::min((W - 10.0) / w, (H - 10.0) / h);
    p.width = nearest(w * p.scale);
    p.height = nearest(h * p.scale);
    p.x = nearest((W - w * p.scale) / 2);
    p.y = nearest((H - h * p.scale) / 2);
    return p;
}

int stepIndex(int current, int d, int count) {
    if (count <= 0) return -1;
    int i = current + d;
    if (i < 0) i = count - 1;
    if (i >= count) i = 0;
    return i;
}

int16_t visibleThumbnails(float sheetWidthPixels, float thumbWidth) {
    return conv::cint((sheetWidthPixels + thumbWidth) / thumbWidth + 1);
}

std::string fileSizeText(uintmax_t bytes) {
    return std::to_string(bytes / 1024) + " KB";
}

std::string fileTypeText(const std::string& path) {
    // Three characters, not bytes: step back over the continuation bytes of UTF-8.
    size_t at = path.size();
    // A path shorter than three characters is taken whole, as the loop stops at its start.
    for (int chars = 0; chars < 3 && at > 0; ++chars) {
        --at;
        while (at > 0 && (static_cast<unsigned char>(path[at]) & 0xC0) == 0x80) --at;
    }
    std::string t = path.substr(at);
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
}

std::string pixelSizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

std::string colourDepthText(int bitsPerPixel) {
    return std::to_string(bitsPerPixel) + " Bits/Pixel";
}

std::string progressText(int i, int count) {
    return "Creating thumbnail " + std::to_string(i) + " of " + std::to_string(count) +
           " (ESC to stop) ";
}

std::string thumbnailTip(const std::string& name, int i, int count) {
    return name + " [" + std::to_string(i) + "/" + std::to_string(count) + "]";
}

std::string browserCaption(const std::string& folder) {
    std::string f = folder;
    // The root folder "/" keeps its slash, or the brackets would be empty.
    if (f.size() > 1 && f.back() == '/') f.pop_back();
    return "Image Browser  [" + f + "]";
}

}  // namespace exports::ail
