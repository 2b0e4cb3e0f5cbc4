#include "platform/pictures/pdf_document.h"

#include <hpdf.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/com/com.h"
#include "platform/file_io.h"

namespace platform {

// libharu reports through this handler and then returns an error status; the members look
// at the status after each call and throw from there.
void pdfErrorHandler(HPDF_STATUS errorNo, HPDF_STATUS detail, void* user) {
    auto* self = static_cast<PDFGenX*>(user);
    self->lastStatus_ = errorNo ? errorNo : detail;
}

namespace {

HPDF_Doc D(void* p) { return static_cast<HPDF_Doc>(p); }
HPDF_Page P(void* p) { return static_cast<HPDF_Page>(p); }

// The standard fonts speak Windows-1252; characters it lacks become "?".
std::string ansi(const std::string& utf8) { return com::utf16ToAnsi(com::utf8ToUtf16(utf8)); }

std::string baseFont(const std::string& name) {
    if (name == "Arial") return "Helvetica";
    if (name == "Courier New") return "Courier";
    if (name == "Times New Roman") return "Times-Roman";
    static const char* standard[] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Courier", "Courier-Bold",
                                     "Times-Roman", "Times-Bold", "Times-Italic", "Symbol"};
    for (const char* s : standard)
        if (name == s) return name;
    return "";
}

std::string hex(unsigned long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%04lX", v);
    return buf;
}

}  // namespace

PDFGenX::PDFGenX() = default;

PDFGenX::~PDFGenX() { discardDocument(); }

void PDFGenX::discardDocument() {
    if (doc_) HPDF_Free(D(doc_));
    doc_ = page_ = nullptr;
    fontCount_ = 0;
    font_ = -1;
}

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
    discardDocument();
    file_ = fileName;
    try {
        checkWritableTarget(fileName);
    } catch (const std::exception&) {
        return -1;
    }
    doc_ = HPDF_New(pdfErrorHandler, this);
    if (!doc_) return -2;
    HPDF_SetCompressionMode(D(doc_), HPDF_COMP_ALL);
    return 0;
}

void PDFGenX::setTitle(const std::string& title) {
    title_ = title;
    if (!doc_) return;
    HPDF_SetInfoAttr(D(doc_), HPDF_INFO_TITLE, ansi(title).c_str());
    check("Title");
}

void PDFGenX::NewPage() {
    if (!doc_) throw Error("no document is open");
    page_ = HPDF_AddPage(D(doc_));
    check("NewPage");
    HPDF_Page_SetWidth(P(page_), paperWidth_);
    HPDF_Page_SetHeight(P(page_), paperHeight_);
    check("NewPage");
}

void PDFGenX::EndPage() { page_ = nullptr; }

void PDFGenX::Close() {
    if (!doc_) throw Error("no document is open");
    page_ = nullptr;
    HPDF_SaveToStream(D(doc_));
    check("Close");
    std::vector<uint8_t> bytes(HPDF_GetStreamSize(D(doc_)));
    HPDF_ResetStream(D(doc_));
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
    HPDF_ReadFromStream(D(doc_), bytes.data(), &size);
    // libharu reports the end of its stream as an error once everything was read.
    lastStatus_ = 0;
    HPDF_ResetError(D(doc_));
    bytes.resize(size);
    discardDocument();
    try {
        writeFileReplacing(file_, bytes);
    } catch (const std::exception& e) {
        throw Error(e.what());
    }
}

int32_t PDFGenX::InitFont(const std::string& name) {
    if (!doc_) return -1;
    const std::string base = baseFont(name);
    if (base.empty()) return -1;
    for (int i = 0; i < fontCount_; ++i)
        if (fonts_[i] == base) return font_ = i;
    if (fontCount_ == static_cast<int>(std::size(fonts_))) return -1;
    HPDF_GetFont(D(doc_), base.c_str(), base == "Symbol" ? nullptr : "WinAnsiEncoding");
    if (lastStatus_) {
        lastStatus_ = 0;
        HPDF_ResetError(D(doc_));
        return -1;
    }
    fonts_[fontCount_] = base;
    return font_ = fontCount_++;
}

void PDFGenX::setFontID(int32_t id) {
    if (id >= 0 && id < fontCount_) font_ = id;
}

float PDFGenX::StringWidth(const std::string& text) {
    if (!doc_ || font_ < 0) return 0;
    HPDF_Font f = HPDF_GetFont(D(doc_), fonts_[font_].c_str(), fonts_[font_] == "Symbol" ? nullptr : "WinAnsiEncoding");
    check("StringWidth");
    const std::string a = ansi(text);
    const HPDF_TextWidth w = HPDF_Font_TextWidth(f, reinterpret_cast<const HPDF_BYTE*>(a.data()), a.size());
    check("StringWidth");
    return static_cast<float>(w.width) * fontSize_ / 1000.0f;
}

void PDFGenX::TextOutXY(float x, float y, const std::string& text) {
    requirePage();
    if (font_ < 0) throw Error("no font is current");
    HPDF_Font f = HPDF_GetFont(D(doc_), fonts_[font_].c_str(), fonts_[font_] == "Symbol" ? nullptr : "WinAnsiEncoding");
    HPDF_Page p = P(page_);
    HPDF_Page_SetRGBFill(p, (textColor_ & 0xFF) / 255.0f, ((textColor_ >> 8) & 0xFF) / 255.0f,
                         ((textColor_ >> 16) & 0xFF) / 255.0f);
    HPDF_Page_BeginText(p);
    HPDF_Page_SetFontAndSize(p, f, fontSize_);
    const float slant = std::tan(-italicAngle_ * 3.14159265f / 180.0f);
    HPDF_Page_SetTextMatrix(p, 1, 0, slant, 1, x, y);
    HPDF_Page_ShowText(p, ansi(text).c_str());
    HPDF_Page_EndText(p);
    check("TextOutXY");
}

void PDFGenX::ImageOut(float x, float y, const std::string& pictureFile) {
    requirePage();
    HPDF_Image image = HPDF_LoadJpegImageFromFile(D(doc_), pictureFile.c_str());
    check("ImageOut");
    if (!image) throw Error("ImageOut: the picture could not be read");
    const float w = static_cast<float>(HPDF_Image_GetWidth(image)) * imageScaleX_;
    const float h = static_cast<float>(HPDF_Image_GetHeight(image)) * imageScaleY_;
    HPDF_Page_DrawImage(P(page_), image, x, y, w, h);
    check("ImageOut");
}

}  // namespace platform
