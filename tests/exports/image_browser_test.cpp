// The image browser's arithmetic: layout rules, thumbnail and preview sizes, stepping with
// wrap-around and the status panel texts.
#include "exports/image_browser.h"

#include <gtest/gtest.h>

using namespace exports::ail;

TEST(ImageBrowser, LayoutOfTheDesignAreaAndOfATooSmallWindow) {
    BrowserLayout l;
    // The last three arguments enter the sums in the same units as the window. With these numbers
    // bt0.top is 7980, File1 runs from 2430 for 5550 units, pb2 is 1800 high and starts at 6525,
    // which leaves pb1 a height of 6405.
    layoutBrowser(l, 12495, 8625, 300, 15, 15);
    EXPECT_FLOAT_EQ(l.bt0.top, 8625 - 300 - 300 - 45);
    EXPECT_FLOAT_EQ(l.bt1.top, l.bt0.top);
    EXPECT_FLOAT_EQ(l.File1.top, 390 + 2010 + 30);
    EXPECT_FLOAT_EQ(l.File1.height, l.bt0.top - l.File1.top);
    EXPECT_FLOAT_EQ(l.pb2.height, 195 + 107 * 15);
    EXPECT_FLOAT_EQ(l.pb2.left, 3225);
    EXPECT_FLOAT_EQ(l.pb2.top, 8625 - 300 - l.pb2.height);
    EXPECT_FLOAT_EQ(l.pb2.width, 12495 - 3225 - 60);
    EXPECT_FLOAT_EQ(l.scr.top, l.pb2.height - 195 - 45);
    EXPECT_FLOAT_EQ(l.scr.width, l.pb2.width);
    EXPECT_FLOAT_EQ(l.pb1.width, 12495 - 3225 - 60);
    EXPECT_FLOAT_EQ(l.pb1.height, l.pb2.top - 60 - 60);

    // Too narrow and too low: the sizes that would turn negative keep what they had, the
    // steps after them still run.
    BrowserLayout small = l;
    // Worked through, pb1's width would be 3000 - 3225 - 60 = -285, File1's height 1355 - 2430 =
    // -1075 and pb1's height -100 - 120 = -220, so these three stay. pb2.top may go negative: it
    // becomes -100.
    layoutBrowser(small, 3000, 2000, 300, 15, 15);
    EXPECT_FLOAT_EQ(small.File1.height, l.File1.height);
    EXPECT_FLOAT_EQ(small.pb1.width, l.pb1.width);
    EXPECT_FLOAT_EQ(small.pb1.height, l.pb1.height);
    EXPECT_FLOAT_EQ(small.pb2.top, 2000 - 300 - small.pb2.height);
    EXPECT_FLOAT_EQ(small.bt0.top, 2000 - 300 - 300 - 45);
}

TEST(ImageBrowser, ThumbnailFillsTheCellKeepingItsShape) {
    struct Case {
        int w, h, tw, th;
    } const cases[] = {
        {50, 50, 100, 100},    // smaller pictures grow
        {400, 100, 100, 25},   //
        {100, 400, 25, 100},   //
        {1024, 768, 100, 75},  //
        {3, 2, 100, 67},       // 66.67
        {200, 101, 100, 50},   // 50.5 rounds to even
        {40000, 1, 100, 1},    // never below one pixel
    };
    for (const Case& c : cases) {
        // One scale serves both sides, the smaller of 100 / w and 100 / h, so the longer side
        // becomes 100.
        const PixelSize s = thumbnailSize(c.w, c.h, 100, 100);
        EXPECT_EQ(s.width, c.tw) << c.w << " x " << c.h;
        EXPECT_EQ(s.height, c.th) << c.w << " x " << c.h;
    }
}

TEST(ImageBrowser, PreviewDrawsWhatFitsAsItIsAndScalesTheRest) {
    PreviewPlacement p = previewPlacement(500, 400, 500, 400);
    EXPECT_FALSE(p.scaled);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.width, 500);
    p = previewPlacement(500, 400, 101, 51);
    EXPECT_FALSE(p.scaled);
    EXPECT_EQ(p.x, 200);  // 199.5 to even
    EXPECT_EQ(p.y, 174);  // 174.5 to even
    p = previewPlacement(500, 400, 501, 400);
    EXPECT_TRUE(p.scaled);
    // A picture that fits is drawn unscaled right up to the edge, but a scaled one leaves 10
    // pixels free in each direction. Here the height decides: 0.975 against 0.978.
    EXPECT_DOUBLE_EQ(p.scale, std::min(490.0 / 501, 390.0 / 400));
    EXPECT_EQ(p.width, 488);  // 488.475
    EXPECT_EQ(p.height, 390);
    EXPECT_EQ(p.x, 6);  // 5.76
    EXPECT_EQ(p.y, 5);
}

TEST(ImageBrowser, SteppingWrapsRoundBothWays) {
    EXPECT_EQ(stepIndex(4, +1, 5), 0);
    EXPECT_EQ(stepIndex(0, -1, 5), 4);
    EXPECT_EQ(stepIndex(2, +1, 5), 3);
    EXPECT_EQ(stepIndex(0, +1, 1), 0);
    // An empty list has no index to step to, so callers must be ready for -1.
    EXPECT_EQ(stepIndex(0, +1, 0), -1);
}

TEST(ImageBrowser, SheetShowsOneMorePlaceThanFits) {
    // The count is the size ratio plus two, rounded half to even: 6.14 + 2 = 8.14 gives 8.
    EXPECT_EQ(visibleThumbnails(614, 100), 8);  // 8.14
    EXPECT_EQ(visibleThumbnails(50, 100), 2);   // 2.5 to even
    EXPECT_EQ(visibleThumbnails(150, 100), 4);  // 3.5 to even
}

TEST(ImageBrowser, StatusPanelTexts) {
    EXPECT_EQ(fileSizeText(1023), "0 KB");
    EXPECT_EQ(fileSizeText(1024), "1 KB");
    EXPECT_EQ(fileSizeText(5u << 20), "5120 KB");
    // The type is the last three characters of the name in capitals, not the part after the dot.
    EXPECT_EQ(fileTypeText("/p/a.jpeg"), "PEG");
    EXPECT_EQ(fileTypeText("/p/a.Png"), "PNG");
    // The last three bytes would hold just two characters here, as each umlaut takes two bytes in
    // UTF-8. Capitals are made of the ASCII letters alone.
    EXPECT_EQ(fileTypeText("/p/bild.\xc3\xa4\xc3\xb6g"),
              "\xc3\xa4\xc3\xb6G");  // characters, not bytes
    EXPECT_EQ(pixelSizeText(640, 480), "640 x 480");
    EXPECT_EQ(colourDepthText(24), "24 Bits/Pixel");
    EXPECT_EQ(progressText(3, 9), "Creating thumbnail 3 of 9 (ESC to stop) ");
    EXPECT_EQ(thumbnailTip("a.jpg", 3, 9), "a.jpg [3/9]");
    // The closing slash is dropped, except for the root, whose name would otherwise be empty.
    EXPECT_EQ(browserCaption("/home/ann/Pictures/"), "Image Browser  [/home/ann/Pictures]");
    EXPECT_EQ(browserCaption("/"), "Image Browser  [/]");
}
