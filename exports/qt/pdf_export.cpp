/*
 * Asks for a PDF file and two lines of text, takes a picture of the 3D view on a white background
 * and writes one page with title, picture, subtitle and footer. exportPDFFile runs the whole
 * sequence, and writing starts only after the dialog has closed and the picture exists. OpenPDF
 * and WritePDF pass the document, its path and the open result through the shared PdfModule, so
 * WritePDF depends on an OpenPDF that succeeded just before it. Errors thrown on the way end in
 * one message that names the chosen file.
 */
#include "exports/qt/pdf_export.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/links.h"
#include "engine/util.h"
#include "exports/qt/picture_commands.h"
#include "exports/qt/picture_support.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/pictures/pdf_document.h"
#include "platform/services.h"
#include "views/qt/gl_canvas.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "views/view_state.h"

namespace exports {

namespace {

std::string trimmed(const QString& s) {
    return s.trimmed().toStdString();
}

// The picture goes on white; the view on screen keeps its own background however the export
// ends.
class WhiteBackground {
  public:
    // The initialiser reads the old colour before the body overwrites it. The view is then redrawn
    // at once, so a picture taken while this object lives shows white.
    WhiteBackground() : saved_(views::viewState().sceneColors[1]) {
        views::viewState().sceneColors[1] = 0xFFFFFF;
        drawOnce();
        refresh();
        refresh();
    }
    // Runs on an exception too: when the picture fails, the old colour is back before the catch
    // block of exportPDFFile shows its message.
    ~WhiteBackground() {
        views::viewState().sceneColors[1] = saved_;
        drawOnce();
        refresh();
        platform::desktop().processEvents();
    }

  private:
    static void drawOnce() {
        // Drawing needs the canvas's context to be current. Without a scene or a valid canvas the
        // colour still changes, but nothing is drawn here.
        if (views::glScene && views::glCanvas && views::glCanvas->isValid()) {
            views::glCanvas->makeCurrent();
            views::glScene->draw();
        }
    }
    static void refresh() {
        if (views::glScene) views::glScene->Refresh();
    }
    int32_t saved_;
};

}  // namespace

dlgPDF::dlgPDF(QWidget* owner) : QDialog(owner) {
    setObjectName("dlgPDF");
    setWindowTitle(" PDF Text");
    auto* layout = new QVBoxLayout(this);
    const char* captions[] = {"Title", "Subtitle"};
    for (int i = 0; i < 2; ++i) {
        auto* box = new QGroupBox(captions[i]);
        auto* l = new QVBoxLayout(box);
        Text1[i] = new QLineEdit;
        Text1[i]->setObjectName(QString("Text1(%1)").arg(i));
        Text1[i]->setFont(QFont("Arial"));
        Text1[i]->setMinimumWidth(320);
        l->addWidget(Text1[i]);
        layout->addWidget(box);
        // Enter in either box is OK.
        connect(Text1[i], &QLineEdit::returnPressed, this, [this] { OKButton_Click(); });
    }
    OKButton = new QPushButton("OK");
    OKButton->setObjectName("OKButton");
    // An auto-default button would also react to Enter in a text box, and OKButton_Click would run
    // a second time after returnPressed.
    OKButton->setAutoDefault(false);
    CancelButton = new QPushButton("Cancel");
    CancelButton->setObjectName("CancelButton");
    CancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
}

void dlgPDF::keyPressEvent(QKeyEvent* e) {
    // Esc is the key of the Cancel button; closing the box by its frame leaves the texts
    // empty and the page is written without them.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        CancelButton_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void dlgPDF::setText(const std::string& title, const std::string& subtitle) {
    Text1[0]->setText(QString::fromStdString(title));
    Text1[1]->setText(QString::fromStdString(subtitle));
    // A text longer than its box shows from its start, not scrolled to its last words.
    for (QLineEdit* t : Text1) t->setCursorPosition(0);
}

void dlgPDF::OKButton_Click() {
    t1 = trimmed(Text1[0]->text());
    t2 = trimmed(Text1[1]->text());
    accept();
}

void dlgPDF::CancelButton_Click() {
    // exportPDFFile tests this flag and not the dialog's result, because closing the box by its
    // frame is a rejection too but must still write the page.
    cancelled = true;
    reject();
}

PdfModule& pdfModule() {
    static PdfModule m;
    return m;
}

void OpenPDF(const std::string& file, const std::string& title) {
    // Replaces the document of the previous export. The object stays in place after a failed open,
    // so openResult, negative on failure, is what tells whether it may be written to.
    PdfModule& m = pdfModule();
    m.file = file;
    m.pdf = std::make_unique<platform::PDFGenX>();
    m.openResult = m.pdf->Open(file);
    if (m.openResult >= 0)
        m.pdf->setTitle(title);
    else
        platform::dialogs().msgBox("Could not open PDF file : " + file, platform::vbOKOnly);
}

// Both w and h must be above zero, since the scale divides by them.
void WritePDF(const std::string& pictureFile, const std::string& subtitle, int w, int h) {
    PdfModule& m = pdfModule();
    platform::PDFGenX& pdf = *m.pdf;
    pdf.NewPage();
    m.fontId = pdf.InitFont("Arial");
    if (m.fontId < 0) {
        platform::dialogs().msgBox("Could not init font : Arial", platform::vbOKOnly);
        // The document is closed on this path as well, and the question about viewing it is
        // skipped.
        pdf.Close();
        return;
    }
    pdf.setTextColor(0);
    pdf.setFontSize(25);
    pdf.setFontItalicAngle(-15);
    const std::string title = pdf.Title();
    // A heading wider than the page would lose both ends: it is set smaller until it fits
    // between the picture's margins.
    const float room = pdf.PaperWidth() - 40;
    // With paper 600 wide the room is 560; a title measuring 700 at size 25 is set at 25 * 560 /
    // 700 = 20.
    if (pdf.StringWidth(title) > room) pdf.setFontSize(25 * room / pdf.StringWidth(title));
    pdf.TextOutXY((pdf.PaperWidth() - pdf.StringWidth(title)) / 2, pdf.PaperHeight() - 50, title);
    // The smaller ratio wins, so the picture keeps its proportions within both limits: 20 units of
    // margin on either side and 60 % of the paper's height. On 600 x 800 paper a 1200 x 600
    // picture gets min(560 / 1200, 480 / 600) = 0.467 and comes out 560 x 280.
    const float s = static_cast<float>(
        mQV4UTIL::min2((pdf.PaperWidth() - 40.0) / w, 0.6 * pdf.PaperHeight() / h));
    pdf.setImageQuality(100);
    pdf.setImageScaleX(s);
    pdf.setImageScaleY(s);
    const float x0 = (pdf.PaperWidth() - static_cast<float>(w) * s) / 2;
    // Heights count from the bottom of the page. In the same example y0 is 800 - (280 + 70) = 450,
    // which puts the picture's top 20 below the title's line at 750 and the subtitle at 430.
    const float y0 = pdf.PaperHeight() - (static_cast<float>(h) * s + 70);
    pdf.ImageOut(x0, y0, pictureFile);
    pdf.setFontSize(10);
    pdf.TextOutXY((pdf.PaperWidth() - pdf.StringWidth(subtitle)) / 2, y0 - 20, subtitle);
    pdf.setFontID(m.fontId);
    pdf.setTextColor(0);
    pdf.setFontSize(7);
    pdf.TextOutXY(x0, 15, kPdfFooter);
    pdf.EndPage();
    pdf.Close();
    // Asked only after Close, so the viewer opens a finished file.
    if (platform::dialogs().msgBox("PDF generated, do you want view it ?", platform::vbYesNo) ==
        platform::vbYes)
        platform::openOnDesktop(m.file);
}

void exportPDFFile() {
    // Declared outside the try block so that the failure message can name it; it is still empty if
    // the error comes before a file is chosen.
    std::string file;
    try {
        platform::Dialogs::FileDialog d;
        d.title = "Export PDF File";
        d.initDir = platform::folders().DIR_IMAGE;
        d.filter = "Adobe PDF File (*.pdf)|*.pdf|";
        d.fileName = mQV4UTIL::replaceExtension(
            mQV4UTIL::getFileName(links::documentState().currentFile), ".pdf");
        if (!platform::dialogs().saveFile(d) || d.fileName.empty()) return;
        platform::desktop().processEvents();
        file = d.fileName;
        if (!platform::askOverwrite(file)) return;

        dlgPDF dlg(QApplication::activeWindow());
        const std::string title = pictureHooks().crystalTitle ? pictureHooks().crystalTitle() : "";
        dlg.setText(QString::fromStdString(title).trimmed().toStdString(),
                    mQV4UTIL::getFileName(links::documentState().currentFile));
        // A hook can stand in for the modal loop, so the code below relies on cancelled, t1 and t2
        // alone.
        if (pictureHooks().runPdfDialog)
            pictureHooks().runPdfDialog(dlg);
        else
            dlg.exec();
        platform::desktop().processEvents();
        if (dlg.cancelled) return;
        BusyPointer busy;

        // Outlives the block below because WritePDF still reads the picture by its path.
        ScratchFile picture(".jpg");
        int w = 0, h = 0;
        {
            WhiteBackground white;
            if (!writePictureFile(picture.path(), 0, 0, false))
                err::raise(err::PathFileAccess, "The picture of the 3D view could not be made");
            if (views::glCanvas)
                w = views::glCanvas->canvasWidth(), h = views::glCanvas->canvasHeight();
        }
        OpenPDF(file, dlg.t1);
        // After a failed open the user has already seen OpenPDF's message, so nothing more is
        // reported here.
        if (pdfModule().openResult >= 0) WritePDF(picture.path(), dlg.t2, w, h);
    } catch (const std::exception& e) {
        reportFailure("The PDF file could not be written:", file, e.what());
    }
}

}  // namespace exports
