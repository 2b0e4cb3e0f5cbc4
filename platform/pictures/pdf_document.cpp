/*
 * Builds one PDF at a time in memory through libharu and puts it on disk only when the document is
 * closed. Open creates the document, NewPage gives the page that text and pictures go on, InitFont
 * loads the font that text needs, and Close passes the finished bytes on to be written. An error
 * reported by libharu waits in lastStatus_ until check clears it and throws, while Open and
 * InitFont answer with a negative number instead. Fonts and pages belong to the document, so
 * discardDocument forgets their handles and numbers along with it.
 */
#include "platform/pictures/pdf_document.h"

#include <fontconfig/fontconfig.h>
#include <hpdf.h>
#include <strings.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/file_io.h"
#include "platform/pictures/jpeg_encoder.h"

namespace platform {

// libharu reports through this handler and then returns an error status; the members look
// at the status after each call and throw from there.
void pdfErrorHandler(HPDF_STATUS errorNo, HPDF_STATUS detail, void* user) {
    auto* self = static_cast<PDFGenX*>(user);
    // Falls back to the detail code, so a report whose error number is 0 can still be noticed; a
    // later report replaces an earlier one.
    self->lastStatus_ = errorNo ? errorNo : detail;
}

namespace {

// The header holds libharu's handles as void*, which keeps hpdf.h out of it; D and P give them
// their types back.
HPDF_Doc D(void* p) {
    return static_cast<HPDF_Doc>(p);
}
HPDF_Page P(void* p) {
    return static_cast<HPDF_Page>(p);
}

// The families that stand in for a name: the name itself first, then the free fonts of the
// same measures (Liberation), then DejaVu, which Debian always has.
std::vector<std::string> familiesFor(const std::string& name) {
    if (name == "Arial" || name == "Helvetica")
        return {name, "Liberation Sans", "Arimo", "DejaVu Sans"};
    if (name == "Courier New" || name == "Courier")
        return {name, "Liberation Mono", "Cousine", "DejaVu Sans Mono"};
    if (name == "Times New Roman" || name == "Times")
        return {name, "Liberation Serif", "Tinos", "DejaVu Serif"};
    return {name};
}

// The size must exceed 4, so a bare ".ttf" does not count; the case of the ending does not matter.
bool endsWithTtf(const std::string& file) {
    return file.size() > 4 && strcasecmp(file.c_str() + file.size() - 4, ".ttf") == 0;
}

// The upright regular face of exactly this family as a TrueType file libharu can embed;
// empty when fontconfig knows none.
std::string trueTypeFile(const std::string& family) {
    if (!FcInit()) return "";
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    FcObjectSet* wanted = FcObjectSetBuild(FC_FILE, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
    // FcFontList returns only fonts that match the pattern, where FcFontMatch would offer the
    // nearest substitute. An empty list therefore means the family is missing, and the caller can
    // try its next name.
    FcFontSet* found = FcFontList(nullptr, pattern, wanted);
    std::string best;
    int bestScore = 1 << 30;
    for (int i = 0; found && i < found->nfont; ++i) {
        FcChar8* file = nullptr;
        int width = FC_WIDTH_NORMAL;
        FcPatternGetInteger(found->fonts[i], FC_WIDTH, 0, &width);
        if (FcPatternGetString(found->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        const std::string f = reinterpret_cast<const char*>(file);
        // libharu reads glyph outlines of TrueType files only, not OpenType collections.
        if (!endsWithTtf(f)) continue;
        // The distance from the normal width decides: a condensed face (75 against 100) scores 25
        // and loses to a normal one at 0. Between equal scores the first found stays.
        const int score = std::abs(width - FC_WIDTH_NORMAL);
        if (score < bestScore) best = f, bestScore = score;
    }
    // The file names belong to the font set; best is a copy and outlives it.
    if (found) FcFontSetDestroy(found);
    FcObjectSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return best;
}

// Where Debian's packages put the fonts, for a system whose fontconfig does not answer.
std::string knownFile(const std::string& family) {
    static const std::pair<const char*, const char*> known[] = {
        {"Liberation Sans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
        {"Liberation Sans", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"},
        {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {"Liberation Mono", "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf"},
        {"DejaVu Sans Mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
        {"Liberation Serif", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"},
        {"DejaVu Serif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"},
    };
    // A family may be listed with several paths; the first one that is readable wins.
    for (const auto& [name, file] : known)
        if (family == name && ::access(file, R_OK) == 0) return file;
    return "";
}

std::string hex(unsigned long v) {
    char buf[24];
    // At least four digits: 4117 gives "0x1015". Even a 64-bit value needs only 19 of the 24
    // bytes.
    std::snprintf(buf, sizeof buf, "0x%04lX", v);
    return buf;
}

}  // namespace

PDFGenX::PDFGenX() = default;

// A document that was never closed is dropped here without being written.
PDFGenX::~PDFGenX() {
    discardDocument();
}

// Also ends every font number handed out, so InitFont has to be called again for the next
// document. Size, colour, angle and paper settings stay.
void PDFGenX::discardDocument() {
    if (doc_) HPDF_Free(D(doc_));
    doc_ = page_ = nullptr;
    fontCount_ = 0;
    font_ = -1;
}

// The status is cleared before the throw, here and inside libharu, which otherwise stays in its
// error state; the caller can go on with the document after catching the exception.
void PDFGenX::check(const char* what) {
    if (lastStatus_ == 0) return;
    const unsigned long s = lastStatus_;
    lastStatus_ = 0;
    if (doc_) HPDF_ResetError(D(doc_));
    throw Error(std::string(what) + " failed (PDF error " + hex(s) + ")");
}

void PDFGenX::requirePage() const {
    if (!page_) throw Error("no page is open");
}

int32_t PDFGenX::Open(const std::string& fileName) {
    // An unfinished document is given up first, even when the new target is then refused.
    discardDocument();
    file_ = fileName;
    try {
        checkWritableTarget(fileName);
    } catch (const std::exception&) {
        // -1 means the target was refused, -2 that libharu could not set up the document.
        return -1;
    }
    doc_ = HPDF_New(pdfErrorHandler, this);
    if (!doc_) return -2;
    HPDF_SetCompressionMode(D(doc_), HPDF_COMP_ALL);
    // Every text of the document is UTF-8: the title entry as well as the page's lines.
    HPDF_UseUTFEncodings(D(doc_));
    // The "UTF-8" encoder exists only after HPDF_UseUTFEncodings has registered it, so the order
    // of these two calls matters.
    HPDF_SetCurrentEncoder(D(doc_), "UTF-8");
    if (lastStatus_) {
        lastStatus_ = 0;
        discardDocument();
        return -2;
    }
    return 0;
}

void PDFGenX::setTitle(const std::string& title) {
    title_ = title;
    if (!doc_) return;
    HPDF_SetInfoAttr(D(doc_), HPDF_INFO_TITLE, title.c_str());
    check("Title");
}

// The paper size is read at this moment: a later setPaperWidth or setPaperHeight changes only the
// pages added after it.
void PDFGenX::NewPage() {
    if (!doc_) throw Error("no document is open");
    page_ = HPDF_AddPage(D(doc_));
    // Checked before the handle is used, so a page that could not be added never reaches the size
    // calls.
    check("NewPage");
    HPDF_Page_SetWidth(P(page_), paperWidth_);
    HPDF_Page_SetHeight(P(page_), paperHeight_);
    check("NewPage");
}

// The page stays in the document; only the handle goes, so requirePage refuses drawing until the
// next NewPage.
void PDFGenX::EndPage() {
    page_ = nullptr;
}

void PDFGenX::Close() {
    if (!doc_) throw Error("no document is open");
    page_ = nullptr;
    // The whole document is produced in memory first, so an error of libharu here throws before
    // the target is touched.
    HPDF_SaveToStream(D(doc_));
    check("Close");
    std::vector<uint8_t> bytes(HPDF_GetStreamSize(D(doc_)));
    HPDF_ResetStream(D(doc_));
    // Goes in as the room in the buffer and comes back as the number of bytes read, to which the
    // vector is then cut.
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
    HPDF_ReadFromStream(D(doc_), bytes.data(), &size);
    // libharu reports the end of its stream as an error once everything was read.
    lastStatus_ = 0;
    HPDF_ResetError(D(doc_));
    bytes.resize(size);
    // The document ends before the file is written: after a failed write it has to be built again
    // from Open.
    discardDocument();
    try {
        writeFileReplacing(file_, bytes);
    } catch (const std::exception& e) {
        throw Error(e.what());
    }
}

int32_t PDFGenX::InitFont(const std::string& name) {
    if (!doc_) return -1;
    // A name asked for before gets its old number back and becomes current, without loading the
    // file twice.
    for (int i = 0; i < fontCount_; ++i)
        if (fontNames_[i] == name) return font_ = i;
    if (fontCount_ == static_cast<int>(std::size(fonts_))) return -1;
    std::string file;
    // Each family is looked up through fontconfig and then among the known paths before the next
    // family gets its turn, so the closest match wins whichever way it is found.
    for (const std::string& family : familiesFor(name))
        if (!(file = trueTypeFile(family)).empty() || !(file = knownFile(family)).empty()) break;
    if (file.empty()) return -1;
    const char* loaded = HPDF_LoadTTFontFromFile(D(doc_), file.c_str(), HPDF_TRUE);
    // A failed load records nothing: the fonts loaded so far and the current one stay as they
    // were.
    if (lastStatus_ || !loaded) {
        lastStatus_ = 0;
        HPDF_ResetError(D(doc_));
        return -1;
    }
    fonts_[fontCount_] = loaded;
    fontNames_[fontCount_] = name;
    return font_ = fontCount_++;
}

// An unknown number is ignored and the current font stays.
void PDFGenX::setFontID(int32_t id) {
    if (id >= 0 && id < fontCount_) font_ = id;
}

// Needs an open document and font_ at 0 or more; both callers see to that first.
void* PDFGenX::currentFont() {
    void* f = HPDF_GetFont(D(doc_), fonts_[font_].c_str(), "UTF-8");
    check("Font");
    return f;
}

float PDFGenX::StringWidth(const std::string& text) {
    if (!doc_ || font_ < 0) return 0;
    HPDF_Font f = static_cast<HPDF_Font>(currentFont());
    const HPDF_TextWidth w = HPDF_Font_TextWidth(f, reinterpret_cast<const HPDF_BYTE*>(text.data()),
                                                 static_cast<HPDF_UINT>(text.size()));
    check("StringWidth");
    // libharu measures in thousandths of the font size: a width of 2500 at size 10 is 25 points.
    return static_cast<float>(w.width) * fontSize_ / 1000.0f;
}

void PDFGenX::TextOutXY(float x, float y, const std::string& text) {
    requirePage();
    if (font_ < 0) throw Error("no font is current");
    HPDF_Font f = static_cast<HPDF_Font>(currentFont());
    HPDF_Page p = P(page_);
    // Red sits in the low byte: 0x0000FF gives 1, 0, 0.
    HPDF_Page_SetRGBFill(p, (textColor_ & 0xFF) / 255.0f, ((textColor_ >> 8) & 0xFF) / 255.0f,
                         ((textColor_ >> 16) & 0xFF) / 255.0f);
    HPDF_Page_BeginText(p);
    HPDF_Page_SetFontAndSize(p, f, fontSize_);
    // The matrix moves a point sideways by slant times its height above the base line. An angle of
    // -12 gives about 0.21, so the tops of the letters lean right.
    const float slant = std::tan(-italicAngle_ * 3.14159265f / 180.0f);
    HPDF_Page_SetTextMatrix(p, 1, 0, slant, 1, x, y);
    HPDF_Page_ShowText(p, text.c_str());
    HPDF_Page_EndText(p);
    check("TextOutXY");
}

void PDFGenX::ImageOut(float x, float y, const std::string& pictureFile) {
    requirePage();
    std::vector<uint8_t> bytes;
    try {
        bytes = readWholeFile(pictureFile, 256u << 20);
        // Decoding to the last row first catches a picture that is cut short, which its header
        // alone would not show.
        jpeg::checkDecodable(bytes);
    } catch (const std::exception& e) {
        throw Error("The picture " + pictureFile + " cannot be placed: " + e.what());
    }
    HPDF_Image image =
        HPDF_LoadJpegImageFromMem(D(doc_), bytes.data(), static_cast<HPDF_UINT>(bytes.size()));
    check("ImageOut");
    if (!image) throw Error("ImageOut: the picture could not be read");
    // One pixel is one point before scaling: 800 pixels at a scale of 0.5 take 400 points.
    const float w = static_cast<float>(HPDF_Image_GetWidth(image)) * imageScaleX_;
    const float h = static_cast<float>(HPDF_Image_GetHeight(image)) * imageScaleY_;
    HPDF_Page_DrawImage(P(page_), image, x, y, w, h);
    check("ImageOut");
}

}  // namespace platform
