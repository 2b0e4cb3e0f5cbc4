// dlgPDF, PdfModule: the one-page PDF export.
#pragma once
// The one-page PDF export: a heading, a picture of the 3D view on white, a subtitle and a
// footer line, drawn through the PDF component (platform/pictures/pdf_document.h).
#include <QDialog>
#include <array>
#include <memory>
#include <string>

class QLineEdit;
class QKeyEvent;
class QPushButton;

namespace platform {
class PDFGenX;
}

namespace exports {

// " PDF Text": the heading and the subtitle of the page.
class dlgPDF : public QDialog {
    Q_OBJECT
  public:
    explicit dlgPDF(QWidget* owner = nullptr);
    void setText(const std::string& title, const std::string& subtitle);
    void OKButton_Click();
    // Cancel, or Esc: no PDF is written.
    void CancelButton_Click();

    std::array<QLineEdit*, 2> Text1{};
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    // Written by OK only: the texts without leading and trailing blanks.
    std::string t1, t2;
    bool cancelled = false;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// 2D Export "Acrobat File (*.pdf)".
void exportPDFFile();

// The module's state between exports: the component object, the font, Open's result and the
// file name.
struct PdfModule {
    std::unique_ptr<platform::PDFGenX> pdf;
    int32_t fontId = -1;
    int32_t openResult = -1;
    std::string file;
};
PdfModule& pdfModule();

// Creates the component and opens the file; "Could not open PDF file : " when it cannot.
void OpenPDF(const std::string& file, const std::string& title);
// Writes and closes the page with the picture (w x h pixels) and offers to show the file.
void WritePDF(const std::string& pictureFile, const std::string& subtitle, int w, int h);

// The footer line of every page.
inline constexpr const char* kPdfFooter =
    "Created with Habitor - crystal morphology - by QuarvelSoft, http://www.quarvelsoft.com/";

}  // namespace exports
