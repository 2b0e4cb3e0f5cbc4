// PDFGenX: the PDF component on libharu.
#pragma once
// The PDF component on libharu: one document at a time, built page by page with text and JPEG
// pictures placed as they are, and written (PDF 1.3) when it is closed, through a temporary
// file renamed over the target, so a failed export leaves no half-written file. Text is UTF-8
// in an embedded TrueType font, so every letter the font has (Greek mineral names, say) is
// written as typed. Positions are points from the page's lower-left corner.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

class PDFGenX {
  public:
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    PDFGenX();
    ~PDFGenX();
    PDFGenX(const PDFGenX&) = delete;
    PDFGenX& operator=(const PDFGenX&) = delete;

    // Starts a document for the file: 0 or more when it can be written there, negative when
    // the target or its folder cannot be written.
    int32_t Open(const std::string& fileName);
    // The document title (its information entry), as written.
    std::string Title() const { return title_; }
    void setTitle(const std::string& title);

    // A page of PaperWidth x PaperHeight points (595 x 842 unless set).
    void NewPage();
    void EndPage();
    // Writes the file and ends the document. Throws Error when it could not be written; the
    // target then stays as it was.
    void Close();

    // A TrueType font by name, found through fontconfig ("Arial" is Liberation Sans,
    // metric-compatible, or DejaVu Sans) and embedded with the letters used; the identifier,
    // 0 or more, becomes current. Negative for a font that cannot be found.
    int32_t InitFont(const std::string& name);
    void setFontID(int32_t id);
    void setFontSize(float size) { fontSize_ = size; }
    // Degrees; negative slants the letters to the right, as an italic does.
    void setFontItalicAngle(float angle) { italicAngle_ = angle; }
    void setTextColor(int32_t rgb) { textColor_ = rgb; }  // red in the low byte

    float PaperWidth() const { return paperWidth_; }
    float PaperHeight() const { return paperHeight_; }
    void setPaperWidth(float w) { paperWidth_ = w; }
    void setPaperHeight(float h) { paperHeight_ = h; }

    // Width in points of the text in the current font and size.
    float StringWidth(const std::string& text);
    // Draws the text starting at (x, y) on its base line.
    void TextOutXY(float x, float y, const std::string& text);

    // Stored with the document; a JPEG picture is placed as it is, without encoding it again.
    void setImageQuality(int32_t q) { imageQuality_ = q; }
    void setImageScaleX(float s) { imageScaleX_ = s; }
    void setImageScaleY(float s) { imageScaleY_ = s; }
    // Draws a JPEG file with its lower-left corner at (x, y), one point per pixel times the
    // scale. A file that is not a whole, readable JPEG picture throws Error: the page never
    // goes out with a hole where its picture should be.
    void ImageOut(float x, float y, const std::string& pictureFile);

  private:
    void requirePage() const;
    void check(const char* what);
    void discardDocument();

    void* doc_ = nullptr;   // HPDF_Doc
    void* page_ = nullptr;  // HPDF_Page
    std::string file_;
    std::string title_;
    void* currentFont();  // HPDF_Font

    std::string fonts_[8];      // libharu's names of the loaded fonts
    std::string fontNames_[8];  // the names they were asked for by
    int fontCount_ = 0;
    int32_t font_ = -1;
    float fontSize_ = 10;
    float italicAngle_ = 0;
    int32_t textColor_ = 0;
    float paperWidth_ = 595, paperHeight_ = 842;
    int32_t imageQuality_ = 100;
    float imageScaleX_ = 1, imageScaleY_ = 1;
    unsigned long lastStatus_ = 0;
    friend void pdfErrorHandler(unsigned long, unsigned long, void*);
};

}  // namespace platform
