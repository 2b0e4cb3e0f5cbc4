// The picture layer under the picture commands: the DIB section, the JPEG writer, the GIF
// codec, the image-file library and its conversions, and the PDF component, each checked by
// a real reader (ImageMagick, giflib's giftext, poppler, QImage).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <functional>

#include "exports/bitmap_picture.h"
#include "exports/jpeg_writer.h"
#include "exports/qt/bitmap_picture_qt.h"
#include "exports/qt/image_conversions.h"
#include "peer_tools.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/pictures/gif_codec.h"
#include "platform/pictures/pdf_document.h"
#include "platform/pictures/qt/image_library.h"
#include "platform/testing/scripted.h"
#include "views/snapshot_bmp.h"

namespace fs = std::filesystem;
using exports::cDIBSection;

namespace {

// A snapshot-format BMP: background colour with a square of `inside` in the middle and one
// pixel of the background colour inside the square.
std::vector<uint8_t> snapshot(int w, int h, uint32_t bgRGB, uint32_t insideRGB) {
    // The row length includes any padding at the end of a row. The buffer starts as zeros and the
    // loop writes only the 3 * w colour bytes of a row, so padding stays zero.
    const int r = views::bmpRowLength(w);
    std::vector<uint8_t> rows(static_cast<size_t>(r) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // For 40 x 30 the square covers x 10 to 29 and y 7 to 21, with the hole at (20, 15).
            // Here y counts from the bottom row, so a reader that counts from the top finds the
            // hole in row 14.
            const bool in = x >= w / 4 && x < 3 * w / 4 && y >= h / 4 && y < 3 * h / 4 &&
                            !(x == w / 2 && y == h / 2);
            const uint32_t c = in ? insideRGB : bgRGB;
            uint8_t* p = rows.data() + static_cast<size_t>(y) * r + 3 * x;
            // The arguments are 0xRRGGBB, so the low byte is blue, and a BMP pixel is stored blue,
            // green, red.
            p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF;
        }
    return views::encodeSnapshotBMP(rows, w, h);
}

// The stream is a temporary, so it is flushed and closed when the statement ends, and a reader
// called next sees the whole file.
void writeBytes(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Colour in the program's form: red in the low byte.
int32_t colour(int r, int g, int b) {
    // This is the reverse of the order snapshot() takes: colour(0, 155, 155) is 0x9B9B00, while
    // the same colour goes to snapshot() as 0x009B9B.
    return r | (g << 8) | (b << 16);
}

// GoogleTest builds a new fixture for each test, so the recorded dialogs start afresh every time.
// The process id in the folder name keeps test programs running at the same time out of each
// other's files.
struct PictureLayer : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("picture_layer_" + std::to_string(::getpid()));
    platform::testing::Scripted s;
    void SetUp() override { fs::create_directories(dir); }
    // TearDown also runs after a failed ASSERT, so the folder goes in that case too.
    void TearDown() override { fs::remove_all(dir); }
    std::string p(const std::string& name) const { return (dir / name).string(); }
    // Files of the folder other than the named ones: a temporary file left behind shows here.
    std::vector<std::string> strays(std::initializer_list<std::string> keep) const {
        // Only bare names are compared and subfolders count as entries, so a test that makes a
        // folder here must name it or remove it first.
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            if (std::find(keep.begin(), keep.end(), n) == keep.end()) out.push_back(n);
        }
        return out;
    }
};

// ---- DIB section ---------------------------------------------------------------------------

TEST(DibSection, ScanLinesArePaddedToFourBytes) {
    // A row is 3 bytes a pixel rounded up to a multiple of four: width 5 needs 15 bytes and gets
    // 16, while width 4 needs exactly 12 and gets no padding.
    const int widths[] = {1, 2, 3, 4, 5, 640};
    const int expect[] = {4, 8, 12, 12, 16, 1920};
    for (int i = 0; i < 6; ++i) {
        cDIBSection d;
        ASSERT_TRUE(d.Create(widths[i], 2));
        EXPECT_EQ(d.BytesPerScanLine(), expect[i]) << widths[i];
    }
    cDIBSection d;
    // A width of zero is refused and must leave the section without a handle.
    EXPECT_FALSE(d.Create(0, 5));
    EXPECT_EQ(d.hDib(), 0u);
}

void setPixel(cDIBSection& d, int x, int rowFromBottom, uint8_t b, uint8_t g, uint8_t r) {
    // Row 0 is the bottom row of the picture. The step from row to row is BytesPerScanLine, not 3
    // * width, because of the padding.
    uint8_t* q =
        d.DIBSectionBitsPtr() + static_cast<size_t>(rowFromBottom) * d.BytesPerScanLine() + 3 * x;
    q[0] = b, q[1] = g, q[2] = r;
}
const uint8_t* pixel(const cDIBSection& d, int x, int rowFromBottom) {
    return d.DIBSectionBitsPtr() + static_cast<size_t>(rowFromBottom) * d.BytesPerScanLine() +
           3 * x;
}

TEST(DibSection, ResampleToTheSameSizeCopiesAndTwoByTwoInterpolates) {
    cDIBSection d;
    ASSERT_TRUE(d.Create(2, 2));
    // The left column is black and the right one coloured, in both rows alike, so the results
    // below depend on the horizontal blend alone.
    setPixel(d, 0, 0, 0, 0, 0);
    setPixel(d, 1, 0, 200, 100, 40);
    setPixel(d, 0, 1, 0, 0, 0);
    setPixel(d, 1, 1, 200, 100, 40);
    auto same = d.Resample(2, 2);
    ASSERT_TRUE(same);
    // Two pixels take 6 bytes, padded to 8, so 8 * 2 is the whole buffer and the padding has to
    // match as well.
    EXPECT_EQ(0, std::memcmp(same->DIBSectionBitsPtr(), d.DIBSectionBitsPtr(), 8 * 2));

    // xScale = 1/4: target column 3 lies at 0.75 between source columns 0 and 1.
    auto big = d.Resample(4, 4);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->Width(), 4);
    const uint8_t* c3 = pixel(*big, 3, 0);
    // Three quarters of the way from black to (200, 100, 40) gives 150, 75 and 30.
    EXPECT_EQ(c3[0], 150);
    EXPECT_EQ(c3[1], 75);
    EXPECT_EQ(c3[2], 30);
    // Target column 0 falls exactly on source column 0, so nothing of the right column may be
    // mixed in.
    EXPECT_EQ(pixel(*big, 0, 2)[0], 0);
    // Height first: (3, 5) is three rows of five pixels.
    auto t = d.Resample(3, 5);
    EXPECT_EQ(t->Width(), 5);
    EXPECT_EQ(t->Height(), 3);
}

TEST(DibSection, ResampleOfAOnePixelWideOrHighSourceRepeatsTheEdge) {
    struct Case {
        int w, h, nw, nh;
    } cases[] = {{1, 3, 4, 6}, {3, 1, 6, 4}, {1, 1, 5, 5}};
    // A source one pixel wide has no right-hand neighbour to blend with, one a single row high has
    // no neighbouring row, and 1 x 1 has neither.
    for (const Case& c : cases) {
        cDIBSection d;
        ASSERT_TRUE(d.Create(c.w, c.h));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) setPixel(d, x, y, 90, 60, 30);
        // Bytes beyond the picture, where a read past the edge would land, hold another value.
        for (int y = 0; y < c.h; ++y)
            for (int b = 3 * c.w; b < d.BytesPerScanLine(); ++b)
                d.DIBSectionBitsPtr()[y * d.BytesPerScanLine() + b] = 255;
        // Height goes first here too. The source has one colour throughout, so each target pixel
        // must equal it exactly; any share of the 255 in the padding would lift a value above 90,
        // 60 or 30.
        auto r = d.Resample(c.nh, c.nw);
        ASSERT_TRUE(r);
        for (int y = 0; y < c.nh; ++y)
            for (int x = 0; x < c.nw; ++x) {
                const uint8_t* q = pixel(*r, x, y);
                ASSERT_EQ(q[0], 90) << c.w << "x" << c.h << " at " << x << "," << y;
                ASSERT_EQ(q[1], 60);
                ASSERT_EQ(q[2], 30);
            }
    }
}

TEST(DibSection, ComesFromASnapshotBmpAndGoesToQImageTheRightWayUp) {
    // Bottom row (first in the file) red, the rest blue.
    const int w = 5, h = 4, r = views::bmpRowLength(w);
    std::vector<uint8_t> rows(static_cast<size_t>(r) * h, 0);
    // The offset picks the colour byte within a blue, green, red pixel: 2 sets red in the first
    // row, 0 sets blue in the others.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rows[y * r + 3 * x + (y == 0 ? 2 : 0)] = 255;
    cDIBSection d;
    ASSERT_TRUE(d.CreateFromBMP(views::encodeSnapshotBMP(rows, w, h)));
    EXPECT_EQ(d.Width(), 5);
    EXPECT_EQ(d.Height(), 4);
    const QImage img = exports::toImage(d);
    // QImage counts rows from the top, so the first row of the file must turn up as row 3 of 4.
    EXPECT_EQ(img.pixel(0, 3), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(4, 0), qRgb(0, 0, 255));
    cDIBSection back;
    exports::CreateFromPicture(back, img);
    // Five pixels take 15 bytes, padded to 16, in four rows. The way back from QImage must restore
    // the same row order and the same padding.
    EXPECT_EQ(0, std::memcmp(back.DIBSectionBitsPtr(), d.DIBSectionBitsPtr(), 16 * 4));
    // The section still holds the picture from above. A BMP that can't be read must leave it
    // empty, not with the old picture.
    EXPECT_FALSE(d.CreateFromBMP({'B', 'M', 0}));
    EXPECT_EQ(d.hDib(), 0u);
}

TEST_F(PictureLayer, CopyToClipboardAsDibOnlyExplains) {
    cDIBSection d;
    d.Create(2, 2);
    // Asking for the DIB form returns false and shows one message, which is the whole effect
    // checked here.
    EXPECT_FALSE(exports::CopyToClipboard(d, true));
    ASSERT_EQ(s.dialogs.shown.size(), 1u);
    EXPECT_EQ(s.dialogs.shown[0].prompt, "Noch nicht verfügbar!");
}

// ---- JPEG writer ---------------------------------------------------------------------------

TEST_F(PictureLayer, JpegHasTheSizeQualityAndOrientationOfTheSection) {
    cDIBSection d;
    // Both colours are the same, so the picture is plain red and the hole in the square does not
    // show.
    ASSERT_TRUE(d.CreateFromBMP(snapshot(21, 16, 0xFF0000, 0xFF0000)));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 21; ++x) setPixel(d, x, y, 0, 255, 0);  // the lower half green
    // ImageMagick estimates the quality from the quantisation tables in the file, so this shows
    // that the number asked for reached the encoder, at both ends of the range as well.
    for (int q : {1, 42, 100}) {
        const std::string f = p("q" + std::to_string(q) + ".jpg");
        EXPECT_TRUE(exports::writeJPEG(d, f, q));
        const auto id = peers::run("identify", {"-verbose", f});
        ASSERT_EQ(id.exitCode, 0) << id.out;
        EXPECT_EQ(peers::field(id.out, "Geometry:"), "21x16+0+0");
        EXPECT_EQ(peers::field(id.out, "Quality:"), std::to_string(q));
    }
    const QImage img(QString::fromStdString(p("q100.jpg")));
    // Rows 0 to 7 of the section were made green, which are rows 8 to 15 counted from the top. The
    // limit is 200 and not 255 because JPEG does not keep colours exactly.
    EXPECT_GT(qGreen(img.pixel(3, 14)), 200);  // the bottom stays at the bottom
    EXPECT_GT(qRed(img.pixel(3, 1)), 200);
    EXPECT_TRUE(strays({"q1.jpg", "q42.jpg", "q100.jpg"}).empty());
}

TEST_F(PictureLayer, JpegFailuresRaiseTheComponentErrorsAndLeaveNoFile) {
    cDIBSection d;
    d.Create(8, 8);
    try {
        exports::writeJPEG(d, p("missing/folder.jpg"), 90);
        // FAIL ends the test with a return, so it is reached only if the writer raised nothing.
        FAIL();
    } catch (const HabError& e) {
        EXPECT_EQ(e.number, exports::vbObjectError + 1);
        EXPECT_EQ(e.description, "Speichern fehlgeschlagen");
    }
    // A section that was never created has no pixels to encode. It raises the same number as a
    // failed save, so only the description tells the two apart.
    cDIBSection empty;
    try {
        exports::writeJPEG(empty, p("empty.jpg"), 90);
        FAIL();
    } catch (const HabError& e) {
        EXPECT_EQ(e.number, exports::vbObjectError + 1);
        EXPECT_EQ(e.description, "IJL-Library kann nicht initialisiert werden: -1");
    }
    // A read-only picture is not replaced behind the user's back.
    { std::ofstream(p("kept.jpg")) << "old"; }
    ::chmod(p("kept.jpg").c_str(), 0444);
    // On POSIX systems the folder's permission decides whether a file may be replaced by renaming
    // another over it, so the file's own read-only mode has to be respected separately.
    EXPECT_THROW(exports::writeJPEG(d, p("kept.jpg"), 90), HabError);
    std::ifstream in(p("kept.jpg"));
    std::string old;
    in >> old;
    EXPECT_EQ(old, "old");
    EXPECT_TRUE(strays({"kept.jpg"}).empty());
}

// ---- GIF codec -------------------------------------------------------------------------------

TEST(GifCodec, FewColoursStayExactAndTheTransparentColourOwnsItsIndex) {
    // Four pixels with three different colours, the second being the transparent one. Transparency
    // must take one of the three palette entries, not add a fourth.
    const uint8_t px[] = {10, 20, 30, 1, 2, 3, 10, 20, 30, 200, 100, 0};
    const auto g = platform::gif::quantize(px, 2, 2, platform::gif::Rgb{1, 2, 3});
    ASSERT_EQ(g.palette.size(), 3u);
    ASSERT_GE(g.transparentIndex, 0);
    EXPECT_EQ(g.pixels[1], g.transparentIndex);
    EXPECT_EQ(g.palette[g.pixels[0]], (platform::gif::Rgb{10, 20, 30}));
    EXPECT_EQ(g.palette[g.pixels[3]], (platform::gif::Rgb{200, 100, 0}));
    const auto back = platform::gif::decodeFirst(platform::gif::encode({{&g, 0}}, false));
    // The indices themselves must survive the round trip, not just the colours they stand for.
    EXPECT_EQ(back.pixels, g.pixels);
    EXPECT_EQ(back.transparentIndex, g.transparentIndex);
}

TEST(GifCodec, ManyColoursAreReducedToAPaletteOfAtMost256) {
    const int w = 64, h = 64;
    std::vector<uint8_t> px(w * h * 3);
    // Red holds the low eight bits of i and green the bits from the fifth up, so all 4096 pixels
    // differ. Blue stays 77, which means that no pixel but the first, set below, can equal the
    // transparent colour.
    for (int i = 0; i < w * h; ++i)
        px[3 * i] = static_cast<uint8_t>(i), px[3 * i + 1] = static_cast<uint8_t>(i / 16),
               px[3 * i + 2] = 77;
    px[0] = 0, px[1] = 155, px[2] = 155;
    const auto g = platform::gif::quantize(px.data(), w, h, platform::gif::Rgb{0, 155, 155});
    EXPECT_LE(g.palette.size(), 256u);
    EXPECT_EQ(g.pixels[0], g.transparentIndex);
    double error = 0;
    for (int i = 1; i < w * h; ++i) {
        // An ordinary pixel given the transparent index would show as a hole, however close its
        // colour was.
        ASSERT_NE(g.pixels[i], g.transparentIndex);
        const auto c = g.palette[g.pixels[i]];
        ASSERT_LE(std::abs(int(c.r) - px[3 * i]), 40) << i;
        ASSERT_LE(std::abs(int(c.g) - px[3 * i + 1]), 40) << i;
        error += std::abs(int(c.r) - px[3 * i]) + std::abs(int(c.g) - px[3 * i + 1]);
    }
    // The error adds up red and green, so the average pixel may be off by less than 16 over both
    // channels together, while a single channel may be off by up to 40.
    EXPECT_LT(error / (w * h), 16);
}

TEST(GifCodec, DamagedOrHugeFilesAreRefused) {
    const uint8_t px[] = {1, 2, 3};
    const auto g = platform::gif::quantize(px, 1, 1);
    std::vector<uint8_t> bytes = platform::gif::encode({{&g, 0}}, false);
    // The signature takes 6 bytes and the screen descriptor 7, so a cut after 12 ends one byte
    // short of a whole header.
    EXPECT_THROW(
        platform::gif::decodeFirst(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12)),
        platform::gif::Error);
    EXPECT_THROW(platform::gif::decodeFirst({'G', 'I', 'F'}), platform::gif::Error);
    // Bytes 6 to 9 are the width and height of the screen, low byte first. The product is over
    // four thousand million, far above the limit of 1 << 20 passed below.
    bytes[6] = 0xFF, bytes[7] = 0xFF, bytes[8] = 0xFF, bytes[9] = 0xFF;  // 65535 x 65535 screen
    EXPECT_THROW(platform::gif::decodeFirst(bytes, 1u << 20), platform::gif::Error);
}

// A damaged GIF is refused with giflib's own words for what is wrong, also where giflib
// itself leaves no error code.
struct GifDamage {
    // This becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    // The damage done to a whole 8 x 6 GIF, given where its picture's descriptor starts.
    std::function<void(std::vector<uint8_t>&, size_t)> damage;
    // The error text has to contain this; other words may stand around it.
    const char* reason;
};

class GifDamaged : public ::testing::TestWithParam<GifDamage> {};

TEST_P(GifDamaged, IsRefusedWithGiflibsReason) {
    std::vector<uint8_t> rgb(8 * 6 * 3);
    // The first byte of pixel k is 111 * k modulo 256, which differs for each of the 48 pixels, so
    // the picture has many colours and its data runs well past the cuts made below.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 37);
    const auto g = platform::gif::quantize(rgb.data(), 8, 6);
    std::vector<uint8_t> bytes = platform::gif::encode({{&g, 0}}, false);
    // The picture's descriptor follows the screen, its colour table and any extensions.
    size_t descriptor = 13 + ((bytes[10] & 0x80) ? 3u << ((bytes[10] & 7) + 1) : 0u);
    // Byte 10 told whether a colour table follows the 13 header bytes: with n in its low three
    // bits the table has 2 << n colours of 3 bytes, so n = 5 means 192 bytes and a start at 205.
    // An extension is 0x21, a label and then blocks, each led by its length, up to a length of
    // zero.
    while (bytes[descriptor] == 0x21) {
        descriptor += 2;
        while (bytes[descriptor] != 0) descriptor += bytes[descriptor] + 1u;
        ++descriptor;
    }
    // 0x2C opens a picture descriptor. If the walk went wrong the damage would hit some other
    // part, so the test stops here.
    ASSERT_EQ(bytes[descriptor], 0x2C);
    GetParam().damage(bytes, descriptor);
    try {
        platform::gif::decodeFirst(bytes);
        FAIL() << "a damaged GIF was read";
    } catch (const platform::gif::Error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("GIF error"), std::string::npos) << e.what();
    }
}

// The descriptor is ten bytes long. With no colour table of the picture's own after it, d + 10 is
// the code size, d + 11 the length of the first data block and d + 12 its first byte. The first
// cut thus drops all the data and the second leaves one byte of it.
INSTANTIATE_TEST_SUITE_P(Damages, GifDamaged,
                         ::testing::Values(GifDamage{"cutBeforeThePicturesData",
                                                     [](auto& b, size_t d) { b.resize(d + 10); },
                                                     "Failed to read from given file"},
                                           GifDamage{"cutInsideThePicturesData",
                                                     [](auto& b, size_t d) { b.resize(d + 13); },
                                                     "Failed to read from given file"},
                                           GifDamage{"codeSizeOverEightBits",
                                                     [](auto& b, size_t d) { b[d + 10] = 12; },
                                                     "Failed to read from given file"}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- image-file library and conversions ------------------------------------------------------

TEST_F(PictureLayer, PngAndGifGetTheBackgroundTransparentInsideToo) {
    // 0xC83214 is (200, 50, 20), the colour looked for in both files below.
    writeBytes(p("snap.bmp"), snapshot(40, 30, 0x009B9B, 0xC83214));
    const int32_t bg = colour(0, 155, 155);
    EXPECT_TRUE(exports::convertToPNG(p("snap.bmp"), p("out.png"), bg));
    EXPECT_TRUE(exports::convertToGIF(p("snap.bmp"), p("out.gif"), bg));
    EXPECT_TRUE(s.dialogs.shown.empty());

    const QImage png(QString::fromStdString(p("out.png")));
    ASSERT_EQ(png.size(), QSize(40, 30));
    EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(png.pixel(20, 14)), 0);  // the background colour inside the square
    // qRgb gives an alpha of 255, so this also checks that the square stayed opaque.
    EXPECT_EQ(png.pixel(12, 10), qRgb(200, 50, 20));
    const auto id = peers::run("identify", {"-verbose", p("out.png")});
    EXPECT_EQ(peers::field(id.out, "Geometry:"), "40x30+0+0");
    EXPECT_NE(id.out.find("Alpha"), std::string::npos);

    const auto gt = peers::run("giftext", {p("out.gif")});
    ASSERT_EQ(gt.exitCode, 0) << gt.out;
    EXPECT_NE(gt.out.find("Screen Size - Width = 40, Height = 30."), std::string::npos) << gt.out;
    EXPECT_NE(gt.out.find("Transparency on: yes"), std::string::npos) << gt.out;
    const auto g = platform::gif::decodeFirst(platform::readWholeFile(p("out.gif")));
    EXPECT_EQ(g.pixels[0], g.transparentIndex);
    // Pixels lie row by row from the top, so this is column 20 of row 14, the hole in the square.
    EXPECT_EQ(g.pixels[14 * 40 + 20], g.transparentIndex);
    EXPECT_EQ(g.palette[g.pixels[10 * 40 + 12]], (platform::gif::Rgb{200, 50, 20}));
}

TEST_F(PictureLayer, LibraryFailuresAreShownAndLeaveNothingBehind) {
    EXPECT_FALSE(exports::convertToPNG(p("absent.bmp"), p("out.png"), 0));
    ASSERT_EQ(s.dialogs.shown.size(), 1u);
    // rfind with position 0 tests for a prefix, so whatever the message says after the file name
    // is left open.
    EXPECT_EQ(
        s.dialogs.shown[0].prompt.rfind("Error - Cannot open the picture " + p("absent.bmp"), 0),
        0u)
        << s.dialogs.shown[0].prompt;
    writeBytes(p("snap.bmp"), snapshot(8, 8, 0, 0xFFFFFF));
    // This time the source can be read and the target's folder is missing, so the failure comes
    // from the writing side.
    EXPECT_FALSE(exports::convertToGIF(p("snap.bmp"), p("no/such/out.gif"), 0));
    ASSERT_EQ(s.dialogs.shown.size(), 2u);
    EXPECT_EQ(s.dialogs.shown[1].prompt.rfind("Error - Cannot write", 0), 0u);
    EXPECT_TRUE(strays({"snap.bmp"}).empty());
}

TEST_F(PictureLayer, ResizeWritesTheSameFileInItsOwnTypeAtTheNewSize) {
    writeBytes(p("snap.bmp"), snapshot(64, 48, 0x000000, 0xFFFFFF));
    EXPECT_TRUE(exports::resizeImageFile(p("snap.bmp"), 20, 15));
    const auto id = peers::run("identify", {"-verbose", p("snap.bmp")});
    // ImageMagick adds a description after the short format name, so only the first three letters
    // are compared.
    EXPECT_EQ(peers::field(id.out, "Format:").substr(0, 3), "BMP");
    EXPECT_EQ(peers::field(id.out, "Geometry:"), "20x15+0+0");
    // GoogleTest evaluates the streamed text only when the check fails, so shown[0] is not touched
    // while the list is empty.
    EXPECT_TRUE(s.dialogs.shown.empty()) << s.dialogs.shown[0].prompt;
    EXPECT_FALSE(exports::resizeImageFile(p("snap.bmp"), 0, 15));
    EXPECT_EQ(s.dialogs.shown.size(), 1u);
}

TEST_F(PictureLayer, FixedPaletteGifTakesTheNearestColours) {
    // Neither colour is in the palette given below: the dark one lies nearest to black and the
    // light one nearest to white.
    writeBytes(p("snap.bmp"), snapshot(16, 16, 0x102030, 0xF0E0D0));
    platform::ImageLibrary lib;
    int32_t h = 0;
    ASSERT_TRUE(lib.loadImageFile(p("snap.bmp"), h));
    ASSERT_TRUE(lib.saveGifWithPalette(h, p("fixed.gif"), {{0, 0, 0}, {255, 255, 255}}));
    const auto g = platform::gif::decodeFirst(platform::readWholeFile(p("fixed.gif")));
    EXPECT_EQ(g.palette[g.pixels[0]], (platform::gif::Rgb{0, 0, 0}));
    // Column 5 of row 5 is inside the square, which spans 4 to 11 both ways.
    EXPECT_EQ(g.palette[g.pixels[5 * 16 + 5]], (platform::gif::Rgb{255, 255, 255}));
    // An unknown handle is answered with false and a text to fetch, not with an exception.
    EXPECT_FALSE(lib.freeImage(h + 100));
    EXPECT_EQ(lib.lastErrorText(), "Invalid picture handle");
}

TEST_F(PictureLayer, AnimatedGifHasTheFramesDelayAndLoopAndTheFramesGo) {
    // The frames count from 1. Entry 0 names no file, and the assembly must succeed without trying
    // to open it.
    std::vector<std::string> frames = {"not read"};
    for (int i = 1; i <= 3; ++i) {
        // Adding i changes the blue byte, so no two frames are the same picture.
        writeBytes(p("f.bmp"), snapshot(30, 20, 0x009B9B, 0x3030F0 + i));
        frames.push_back(p("seq_00" + std::to_string(i) + ".gif"));
        ASSERT_TRUE(exports::convertToGIF(p("f.bmp"), frames.back(), colour(0, 155, 155)));
    }
    fs::remove(p("f.bmp"));
    // One answer for each of the two messages, in the order they appear: the notice before the
    // assembly, then the one titled "Animated GIF".
    s.dialogs.msgAnswers = {platform::vbOK, platform::vbNo};
    std::vector<std::string> shown;
    EXPECT_TRUE(exports::makeAnimatedGIF(frames, p("seq.gif"), 150));
    ASSERT_EQ(s.dialogs.shown.size(), 2u);
    EXPECT_EQ(s.dialogs.shown[0].prompt, "Habitor will now assemble the Animated GIF file");
    EXPECT_EQ(s.dialogs.shown[1].title, "Animated GIF");
    // The busy state must be switched on exactly once and be off again at the end.
    EXPECT_EQ(s.desktop.busyOn, 1);
    EXPECT_FALSE(s.desktop.busy);
    EXPECT_EQ(s.frame.messages.front().first, "Creating Animated GIF ...");
    EXPECT_EQ(s.frame.panels[1], "");

    const auto gt = peers::run("giftext", {p("seq.gif")});
    ASSERT_EQ(gt.exitCode, 0);
    EXPECT_EQ(peers::count(gt.out, "Image #"), 3u);
    // The delay is given in milliseconds and a GIF stores hundredths of a second, so 150 becomes
    // 15.
    EXPECT_EQ(peers::count(gt.out, "DelayTime: 15"), 3u) << gt.out;
    EXPECT_EQ(peers::count(gt.out, "Transparency on: yes"), 3u);
    const auto id = peers::run("identify", {"-format", "%T %wx%h\n", p("seq.gif")});
    EXPECT_EQ(id.out, "15 30x20\n15 30x20\n15 30x20\n");
    // Zero iterations stands for a loop without end.
    EXPECT_EQ(peers::field(peers::run("identify", {"-verbose", p("seq.gif")}).out, "Iterations:"),
              "0");
    // The three frame files have served their purpose and must be gone, leaving the result alone
    // in the folder.
    EXPECT_TRUE(strays({"seq.gif"}).empty());
}

TEST_F(PictureLayer, FailedAssemblyLeavesNoGifAndDeletesTheFrames) {
    writeBytes(p("f.bmp"), snapshot(10, 10, 0, 0xFFFFFF));
    std::vector<std::string> frames = {""};
    for (int i = 1; i <= 2; ++i) {
        frames.push_back(p("a_00" + std::to_string(i) + ".gif"));
        ASSERT_TRUE(exports::convertToGIF(p("f.bmp"), frames.back(), 0));
    }
    fs::remove(p("f.bmp"));
    // The target's folder is not writable: nothing may appear there, half or whole.
    fs::create_directories(p("locked"));
    ::chmod(p("locked").c_str(), 0555);
    if (::access(p("locked").c_str(), W_OK) == 0) fs::remove(p("locked"));  // root writes anyway
    // Run as root, the folder has just been removed, so the write fails because it is missing;
    // otherwise it fails on the permission. The checks below hold either way.
    EXPECT_FALSE(exports::makeAnimatedGIF(frames, p("locked/seq.gif"), 100));
    // The first message is the notice before the assembly, the second the error.
    ASSERT_EQ(s.dialogs.shown.size(), 2u);
    EXPECT_EQ(s.dialogs.shown[1].prompt.rfind("Error - Cannot write " + p("locked/seq.gif"), 0), 0u)
        << s.dialogs.shown[1].prompt;
    EXPECT_FALSE(s.desktop.busy);
    if (fs::exists(p("locked"))) {
        EXPECT_TRUE(fs::is_empty(p("locked")));
        ::chmod(p("locked").c_str(), 0755);
    }
    EXPECT_FALSE(fs::exists(frames[1]));
    EXPECT_FALSE(fs::exists(frames[2]));
    // A missing frame is reported as the library's reading error; the others still go.
    writeBytes(p("f.bmp"), snapshot(10, 10, 0, 0xFFFFFF));
    ASSERT_TRUE(exports::convertToGIF(p("f.bmp"), p("b_001.gif"), 0));
    // b_002.gif was never made. The dialogs of the first attempt are still in the list, so the
    // check below looks at the last one.
    EXPECT_FALSE(exports::makeAnimatedGIF({"", p("b_001.gif"), p("b_002.gif")}, p("b.gif"), 100));
    EXPECT_EQ(
        s.dialogs.shown.back().prompt.rfind("Error - Cannot open the picture " + p("b_002.gif"), 0),
        0u);
    EXPECT_FALSE(fs::exists(p("b.gif")));
    EXPECT_FALSE(fs::exists(p("b_001.gif")));
}

// ---- PDF component ---------------------------------------------------------------------------

TEST_F(PictureLayer, PdfComponentWritesOnePageWithTextAndTheJpegAsItIs) {
    cDIBSection d;
    d.Create(120, 80);
    ASSERT_TRUE(exports::writeJPEG(d, p("pic.jpg"), 100));
    platform::PDFGenX pdf;
    // A failed Open returns a negative number and leaves the object usable, as the next call opens
    // another file with it.
    EXPECT_LT(pdf.Open(p("no/such/folder.pdf")), 0);
    ASSERT_GE(pdf.Open(p("doc.pdf")), 0);
    pdf.setTitle("Quartz");
    pdf.NewPage();
    // An unknown font is also reported by a negative number, and the page can go on with another
    // one.
    EXPECT_LT(pdf.InitFont("No Such Font"), 0);
    const int32_t f = pdf.InitFont("Arial");
    ASSERT_GE(f, 0);
    // At size 20 a thousandth of the font size is 0.02 points. The six widths below add up to
    // 3001, so the word should measure 60.02 points, give or take 0.12.
    pdf.setFontSize(20);
    // Arial's measures, within the rounding of the embedded font's units (a unit a letter).
    EXPECT_NEAR(pdf.StringWidth("Quartz"), 20 * 0.001 * (778 + 556 + 556 + 333 + 278 + 500),
                20 * 0.001 * 6);
    pdf.setFontItalicAngle(-15);
    pdf.TextOutXY(100, 700, "Quartz");
    pdf.setImageScaleX(2);
    pdf.setImageScaleY(2);
    pdf.ImageOut(50, 100, p("pic.jpg"));
    pdf.EndPage();
    EXPECT_FALSE(fs::exists(p("doc.pdf")));  // nothing is on disk before Close
    pdf.Close();
    const auto info = peers::run("pdfinfo", {p("doc.pdf")});
    EXPECT_EQ(peers::field(info.out, "Title:"), "Quartz");
    EXPECT_EQ(peers::field(info.out, "Pages:"), "1");
    // The page has whole-number sides, and the compared text stops at the bracket, before the name
    // poppler gives the paper size.
    EXPECT_EQ(peers::field(info.out, "Page size:").substr(0, 15), "595 x 842 pts (");
    const auto images = peers::run("pdfimages", {"-list", p("doc.pdf")});
    EXPECT_NE(images.out.find("jpeg"), std::string::npos) << images.out;
    // The picture is drawn at twice its size, yet the file must hold it with its own 120 x 80
    // pixels: the scale belongs to the page, not to the JPEG data.
    EXPECT_NE(images.out.find(" 120    80 "), std::string::npos) << images.out;
    EXPECT_NE(peers::run("pdftotext", {p("doc.pdf"), "-"}).out.find("Quartz"), std::string::npos);
    EXPECT_TRUE(strays({"doc.pdf", "pic.jpg"}).empty());
}

// Letters outside Windows-1252 come out as typed: the title entry, and the text drawn in the
// embedded TrueType font, which poppler reads back.
TEST_F(PictureLayer, PdfTextKeepsEveryLetterAndTheFontIsEmbedded) {
    const std::string title = "α-quartz and β-cristobalite";
    const std::string line = "Größe α-quartz";
    platform::PDFGenX pdf;
    ASSERT_GE(pdf.Open(p("greek.pdf")), 0);
    pdf.setTitle(title);
    pdf.NewPage();
    ASSERT_GE(pdf.InitFont("Arial"), 0);
    pdf.setFontSize(25);
    pdf.setFontItalicAngle(-15);
    // The second text is the first without its alpha, so the difference shows that the letter has
    // a width of its own and is not measured as nothing.
    EXPECT_GT(pdf.StringWidth(line), pdf.StringWidth("Größe -quartz"));
    pdf.TextOutXY(60, 700, title);
    pdf.setFontSize(10);
    pdf.TextOutXY(60, 600, line);
    pdf.EndPage();
    pdf.Close();
    EXPECT_EQ(peers::field(peers::run("pdfinfo", {p("greek.pdf")}).out, "Title:"), title);
    const std::string text = peers::run("pdftotext", {"-q", p("greek.pdf"), "-"}).out;
    // The line break in the search makes sure that the text ends there, with nothing lost or added
    // after the last letter.
    EXPECT_NE(text.find(title + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(line + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('?'), std::string::npos) << text;
    const std::string fonts = peers::run("pdffonts", {p("greek.pdf")}).out;
    EXPECT_NE(fonts.find("CID TrueType"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find(" yes yes yes "), std::string::npos)
        << fonts;  // embedded, subset, Unicode
}

// A picture file that is no whole JPEG picture is refused where it would be placed: the page
// is not written with a hole in it, and no PDF file appears.
struct BrokenPicture {
    const char* name;
    // Gets the bytes of a sound JPEG and returns those to put in the picture file; a case that
    // needs no JPEG ignores them.
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>& whole)> bytes;
};

// TestWithParam would bring in a second ::testing::Test beside the one in PictureLayer, so only
// the parameter interface is added.
class PdfPicture : public PictureLayer, public ::testing::WithParamInterface<BrokenPicture> {};

TEST_P(PdfPicture, ThatIsBrokenIsRefusedAndNoFileIsWritten) {
    cDIBSection d;
    d.Create(64, 48);
    d.RandomiseBits(false);
    ASSERT_TRUE(exports::writeJPEG(d, p("whole.jpg"), 90));
    writeBytes(p("pic.jpg"), GetParam().bytes(platform::readWholeFile(p("whole.jpg"))));
    platform::PDFGenX pdf;
    ASSERT_GE(pdf.Open(p("doc.pdf")), 0);
    pdf.NewPage();
    try {
        pdf.ImageOut(50, 100, p("pic.jpg"));
        FAIL() << "a broken picture was placed";
    } catch (const platform::PDFGenX::Error& e) {
        // The error has to name the file, so that the user can tell which picture is at fault.
        EXPECT_NE(std::string(e.what()).find(p("pic.jpg")), std::string::npos) << e.what();
    }
    // Close was not called and pdf is still alive, so this checks that the refusal itself wrote
    // nothing.
    EXPECT_FALSE(fs::exists(p("doc.pdf")));
    EXPECT_TRUE(strays({"whole.jpg", "pic.jpg"}).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PdfPicture,
    ::testing::Values(BrokenPicture{"empty", [](const auto&) { return std::vector<uint8_t>{}; }},
                      BrokenPicture{"notAJpeg",
                                    [](const auto&) {
                                        // The text begins like a JPEG, so looking at the first
                                        // bytes is not enough to refuse it. The blank after \xE0
                                        // matters: a hexadecimal digit there would be read as part
                                        // of the escape.
                                        const std::string t =
                                            "\xFF\xD8\xFF\xE0 not a picture at all";
                                        return std::vector<uint8_t>(t.begin(), t.end());
                                    }},
                      BrokenPicture{"cutInHalf",
                                    [](const auto& w) {
                                        // The beginning is that of a real JPEG, so the fault shows
                                        // only in what is missing at the end.
                                        return std::vector<uint8_t>(w.begin(),
                                                                    w.begin() + w.size() / 2);
                                    }},
                      BrokenPicture{"aGifUnderAJpegName",
                                    [](const auto&) {
                                        // A sound picture of one pixel in another format: the
                                        // contents decide, not the .jpg in the name.
                                        const uint8_t px[] = {1, 2, 3};
                                        const auto g = platform::gif::quantize(px, 1, 1);
                                        return platform::gif::encode({{&g, 0}}, false);
                                    }}),
    [](const auto& i) { return std::string(i.param.name); });

// Browsers and viewers play a GIF delay of 0 or 1 hundredth as 10: the shortest delay the
// animated GIF stores is 2 hundredths, whatever shorter one is asked for.
TEST_F(PictureLayer, AnimatedGifStoresAtLeastTwoHundredthsAFrame) {
    platform::ImageLibrary lib;
    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    const int32_t a = lib.addImage(img);
    img.fill(Qt::blue);
    const int32_t b = lib.addImage(img);
    // Delays go with frames by position, and a handle may be used more than once. In hundredths
    // they are 1, 1.4, 0 and 2.6: the first three are raised to 2, and the last is stored as 3,
    // not cut down to 2.
    ASSERT_TRUE(lib.saveAnimatedGif({a, b, a, b}, {10, 14, 0, 26}, p("fast.gif")));
    const auto gt = peers::run("giftext", {p("fast.gif")});
    ASSERT_EQ(gt.exitCode, 0) << gt.out;
    // The line break keeps a longer number such as 20 from being counted as 2.
    EXPECT_EQ(peers::count(gt.out, "DelayTime: 2\n"), 3u) << gt.out;
    EXPECT_EQ(peers::count(gt.out, "DelayTime: 3\n"), 1u) << gt.out;
    EXPECT_EQ(peers::count(gt.out, "DelayTime: 1\n") + peers::count(gt.out, "DelayTime: 0\n"), 0u);
}

}  // namespace
