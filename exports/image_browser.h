// BrowserLayout, PreviewPlacement: the image browser's arithmetic, apart from its window.
#pragma once
// The image browser's arithmetic, apart from its window: the layout of its controls, the size
// of a thumbnail in its cell, the place and scale of the preview, stepping through the folder
// and the texts of the status panels.
#include <cstdint>
#include <string>

namespace exports::ail {

// The picture types the browser lists, in this order.
inline constexpr const char* kPicturePattern = "*.jpg;*.gif;*.bmp;*.png";
// A picture's sides are kept in 16-bit fields.
inline constexpr int kMaxPictureSide = 32767;

struct TwipsRect {
    float left = 0, top = 0, width = 0, height = 0;
};

// The controls the layout moves, at their design places (twips; scr inside pb2).
struct BrowserLayout {
    TwipsRect Drive1{60, 60, 3135, 330};
    TwipsRect Dir1{60, 390, 3135, 2010};
    TwipsRect File1{60, 60, 3135, 7020};  // the list view FileList1 lies on it
    TwipsRect bt0{75, 7140, 1530, 300};
    TwipsRect bt1{1650, 7140, 1530, 300};
    TwipsRect pb1{3225, 60, 8610, 5295};
    TwipsRect pb2{3285, 6150, 9375, 2010};
    TwipsRect scr{0, 1770, 9315, 195};
};

// Lays the controls out in an inner area of W x H twips above a status bar S high: buttons at
// the bottom of the left column, the file list down to them, the thumbnail sheet along the
// bottom and the preview over the rest. A step that would give a negative size is skipped and
// its control keeps what it had; the next step still runs.
void layoutBrowser(BrowserLayout& l, float W, float H, float S, float twipsPerPixelX,
                   float twipsPerPixelY);

struct PixelSize {
    int width = 0, height = 0;
};

// A w x h picture scaled to fill the cell's width, or its height when it is the taller; a
// picture smaller than the cell grows by the same rule. Sides rounded halves to even.
PixelSize thumbnailSize(int w, int h, float thumbWidth, float thumbHeight);

// Where a w x h picture goes in a preview of W x H pixels: as it is and centred when it fits,
// else scaled by the smaller of (W - 10)/w and (H - 10)/h and centred.
struct PreviewPlacement {
    bool scaled = false;
    double scale = 1;
    int x = 0, y = 0;           // top-left corner
    int width = 0, height = 0;  // as drawn
};
PreviewPlacement previewPlacement(int W, int H, int w, int h);

// The file after (d = 1) or before (d = -1) the current one, wrapping round; -1 for none.
int stepIndex(int current, int d, int count);

// How many thumbnail places the sheet shows (one more than fit, for the part-shown one).
int16_t visibleThumbnails(float sheetWidthPixels, float thumbWidth);

// Status panel texts.
std::string fileSizeText(uintmax_t bytes);          // "12 KB", kilobytes truncated
std::string fileTypeText(const std::string& path);  // "JPG": the last three characters
std::string pixelSizeText(int width, int height);   // "640 x 480"
std::string colourDepthText(int bitsPerPixel);      // "24 Bits/Pixel"
std::string progressText(int i, int count);         // "Creating thumbnail 3 of 9 (ESC to stop) "
std::string thumbnailTip(const std::string& name, int i, int count);  // "a.jpg [3/9]"
// "Image Browser  [/home/ann/Pictures]": the folder without its closing "/".
std::string browserCaption(const std::string& folder);

}  // namespace exports::ail
