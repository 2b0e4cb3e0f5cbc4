// The PDF export as a user meets it in the real main window, with the real 3D view: the page
// with its title, picture, subtitle and footer, its text dialog, and what it refuses. Every
// document is read back by poppler.
#include "picture_window_fixture.h"

using namespace picturetest;

class PdfExportTest : public QObject, protected PictureWindow {
    Q_OBJECT

  private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    void pdfExportPlacesTitlePictureSubtitleAndFooter() {
        const auto bg = views::viewState().sceneColors[1];
        s->dialogs.fileAnswers = {img("quartz.pdf")};
        s->dialogs.msgAnswers = {platform::vbNo};
        exports::pictureHooks().runPdfDialog = [](exports::dlgPDF& d) {
            QCOMPARE(d.windowTitle(), QString(" PDF Text"));
            QCOMPARE(d.Text1[0]->text(), QString("Quartz"));
            QCOMPARE(d.Text1[1]->text(), QString("quartz.hbr"));
            d.Text1[1]->setText("  Rock crystal  ");
            QTest::keyClick(d.Text1[1], Qt::Key_Return);  // Enter is OK
        };
        trigger("mnuE2D(4)");
        QCOMPARE(s->dialogs.fileDialogs[0].title, std::string("Export PDF File"));
        QCOMPARE(s->dialogs.fileDialogs[0].fileName, std::string("quartz.pdf"));
        QCOMPARE(s->dialogs.shown.back().prompt,
                 std::string("PDF generated, do you want view it ?"));
        QVERIFY(s->desktop.opened.empty());
        const std::string pdf = img("quartz.pdf");
        const auto info = peers::run("pdfinfo", {pdf}).out;
        QCOMPARE(peers::field(info, "Pages:"), std::string("1"));
        QCOMPARE(peers::field(info, "Title:"), std::string("Quartz"));
        QVERIFY(peers::field(info, "Page size:").rfind("595 x 842 pts", 0) == 0);
        QVERIFY(peers::field(info, "PDF version:") == "1.3");

        const double sc = std::min((595.0 - 40) / cw(), 0.6 * 842 / ch());
        const double x0 = (595 - cw() * sc) / 2, y0 = 842 - (ch() * sc + 70);
        const auto ws = words(pdf);
        const Word* title = findWord(ws, "Quartz");
        QVERIFY(title);
        QVERIFY2(std::abs((title->xMin + title->xMax) / 2 - 297.5) < 4,
                 std::to_string(title->xMin).c_str());
        QVERIFY(title->yMin < 842 - 792 && title->yMax > 842 - 792 - 2);  // base line at 792
        const Word* sub = findWord(ws, "Rock");
        QVERIFY(sub);
        QVERIFY2(std::abs(sub->yMax - (842 - (y0 - 20))) < 4, std::to_string(sub->yMax).c_str());
        const Word* foot = findWord(ws, "Created");
        QVERIFY(foot);
        QVERIFY(std::abs(foot->xMin - x0) < 1 && std::abs(foot->yMax - (842 - 15)) < 3);
        const auto list = peers::run("pdfimages", {"-list", pdf}).out;
        QVERIFY2(list.find("jpeg") != std::string::npos, list.c_str());
        QVERIFY(QString::fromStdString(list).simplified().contains(
            QString("%1 %2").arg(cw()).arg(ch())));

        QCOMPARE(
            peers::run("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, img("page")}).exitCode,
            0);
        const QImage page(QString::fromStdString(img("page.png")));
        // The picture on white: its corner is white, its middle is the crystal.
        QCOMPARE(page.pixel(static_cast<int>(x0) + 3, static_cast<int>(842 - y0 - ch() * sc) + 3),
                 qRgb(255, 255, 255));
        // (A face turned to the light is nearly white too: a share of the picture is looked at,
        // not one pixel.)
        const QRect picture(static_cast<int>(x0), static_cast<int>(842 - y0 - ch() * sc),
                            static_cast<int>(cw() * sc), static_cast<int>(ch() * sc));
        int inked = 0;
        for (int y = picture.top(); y <= picture.bottom(); y += 2)
            for (int x = picture.left(); x <= picture.right(); x += 2)
                inked += qGray(page.pixel(x, y)) < 245;
        QVERIFY2(inked > picture.width() * picture.height() / 4 / 10,
                 std::to_string(inked).c_str());
        // The view on screen keeps its background.
        QCOMPARE(views::viewState().sceneColors[1], bg);
        QCOMPARE(QColor(views::glCanvas->grabFramebuffer().pixel(2, 2)).rgb(), qRgb(0, 155, 155));
        QVERIFY(!s->desktop.busy);
        noScratchLeft();
    }

    // Texts longer than their boxes show from their start in the dialog.
    void pdfTextDialogShowsLongTextsFromTheirStart() {
        exports::dlgPDF d;
        const std::string title =
            "Alum KAl(SO4)2.12H2O (octahedron, cube and dodecahedron) and a much longer note";
        d.setText(title, title + ".hbr");
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        for (QLineEdit* t : d.Text1) QCOMPARE(t->cursorPosition(), 0);
    }

    // A heading too wide for the page is set smaller, not cut at both ends.
    void pdfHeadingTooWideIsSetSmaller() {
        s->dialogs.fileAnswers = {img("long.pdf")};
        s->dialogs.msgAnswers = {platform::vbNo};
        exports::pictureHooks().runPdfDialog = [](exports::dlgPDF& d) {
            d.Text1[0]->setText("Alum KAl(SO4)2.12H2O (octahedron, cube and dodecahedron)");
            d.OKButton_Click();
        };
        exports::exportPDFFile();
        const auto ws = words(img("long.pdf"));
        const Word* first = findWord(ws, "Alum");
        const Word* last = findWord(ws, "dodecahedron)");
        QVERIFY(first && last);
        QVERIFY2(first->xMin >= 19 && last->xMax <= 595 - 19, std::to_string(last->xMax).c_str());
        QVERIFY(std::abs((first->xMin + last->xMax) / 2 - 297.5) < 4);
    }

    void pdfThatCannotBeOpenedIsReportedAndLeavesNothing() {
        s->dialogs.fileAnswers = {img("missing/quartz.pdf")};
        exports::pictureHooks().runPdfDialog = [](exports::dlgPDF& d) { d.reject(); };
        exports::exportPDFFile();
        QCOMPARE(s->dialogs.shown.back().prompt,
                 "Could not open PDF file : " + img("missing/quartz.pdf"));
        QVERIFY(!s->desktop.busy);
        noScratchLeft();
        // A dialog closed without OK leaves the texts empty, and the page is still written.
        exports::pictureHooks().runPdfDialog = [](exports::dlgPDF& d) { d.reject(); };
        s->dialogs.fileAnswers = {img("empty.pdf")};
        s->dialogs.msgAnswers = {platform::vbYes};
        exports::exportPDFFile();
        QCOMPARE(peers::field(peers::run("pdfinfo", {img("empty.pdf")}).out, "Pages:"),
                 std::string("1"));
        QCOMPARE(s->desktop.opened, std::vector<std::string>{img("empty.pdf")});
    }

    // Cancel in the text box, or Esc, ends the export: no file, no question, nothing left.
    void pdfTextBoxCancelWritesNothing_data() {
        QTest::addColumn<bool>("escKey");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Esc") << true;
    }

    void pdfTextBoxCancelWritesNothing() {
        QFETCH(bool, escKey);
        s->dialogs.fileAnswers = {img("cancelled.pdf")};
        exports::pictureHooks().runPdfDialog = [escKey](exports::dlgPDF& d) {
            QVERIFY(d.CancelButton);
            QCOMPARE(d.CancelButton->text(), QString("Cancel"));
            if (escKey)
                QTest::keyClick(d.Text1[0], Qt::Key_Escape);
            else
                d.CancelButton->click();
        };
        const auto background = views::viewState().sceneColors[1];
        trigger("mnuE2D(4)");
        exports::pictureHooks().runPdfDialog = nullptr;
        QVERIFY(!fs::exists(img("cancelled.pdf")));
        QVERIFY(s->dialogs.shown.empty());
        QVERIFY(!s->desktop.busy);
        QCOMPARE(views::viewState().sceneColors[1], background);
        noScratchLeft();
    }

    // Greek letters and umlauts in the heading and the subtitle come out as typed: poppler reads
    // them back, the font is embedded.
    void pdfKeepsEveryLetterOfTheTexts() {
        s->dialogs.fileAnswers = {img("greek.pdf")};
        s->dialogs.msgAnswers = {platform::vbNo};
        exports::pictureHooks().runPdfDialog = [](exports::dlgPDF& d) {
            d.Text1[0]->setText("α-Quarz");
            d.Text1[1]->setText("Größe α-quartz");
            d.OKButton_Click();
        };
        trigger("mnuE2D(4)");
        QCOMPARE(s->dialogs.shown.back().prompt,
                 std::string("PDF generated, do you want view it ?"));
        const std::string pdf = img("greek.pdf");
        QCOMPARE(peers::field(peers::run("pdfinfo", {pdf}).out, "Title:"), std::string("α-Quarz"));
        const std::string text = peers::run("pdftotext", {"-q", pdf, "-"}).out;
        QVERIFY2(text.find("α-Quarz\n") != std::string::npos, text.c_str());
        QVERIFY2(text.find("Größe α-quartz\n") != std::string::npos, text.c_str());
        QVERIFY2(text.find(exports::kPdfFooter) != std::string::npos, text.c_str());
        QVERIFY2(text.find('?') == std::string::npos || text.find("?-") == std::string::npos,
                 text.c_str());
        QVERIFY(peers::run("pdffonts", {pdf}).out.find("CID TrueType") != std::string::npos);
    }

    // A scratch folder whose path holds ".gif" or ".png" still gives the page its picture.
    void pdfHasItsPictureWhateverTheScratchFolderIsCalled() {
        const std::string scratch = platform::folders().TMP;
        platform::folders().TMP = dir + "scratch.gif.png/";
        fs::create_directories(platform::folders().TMP);
        fs::permissions(platform::folders().TMP, fs::perms::owner_all);
        s->dialogs.fileAnswers = {img("pictured.pdf")};
        s->dialogs.msgAnswers = {platform::vbNo};
        exports::pictureHooks().runPdfDialog = [](exports::dlgPDF& d) { d.OKButton_Click(); };
        trigger("mnuE2D(4)");
        const std::string tmp = platform::folders().TMP;
        platform::folders().TMP = scratch;
        QCOMPARE(s->dialogs.shown.back().prompt,
                 std::string("PDF generated, do you want view it ?"));
        const auto list = peers::run("pdfimages", {"-list", img("pictured.pdf")}).out;
        QVERIFY2(list.find("jpeg") != std::string::npos, list.c_str());
        QVERIFY(QString::fromStdString(list).simplified().contains(
            QString("%1 %2").arg(cw()).arg(ch())));
        QVERIFY(fs::is_empty(tmp));
    }

    // The private scratch folder taken away while the program runs (a logout's clean-up) is
    // made again for the snapshot, so pictures are still saved.
    void aLostScratchFolderIsMadeAgainForThePicture() {
        const std::string tmp = platform::folders().TMP;
        fs::remove_all(tmp);
        w->SaveImage(img("again.png"), 0, 0, false);
        QCOMPARE(peers::field(identify(img("again.png")), "Geometry:"), geometry());
        QCOMPARE(fs::status(tmp).permissions() & fs::perms::all, fs::perms::owner_all);
        noScratchLeft();
    }

    // The page is never written without its picture: an empty or unreadable JPEG is refused
    // with the reason, no file is written and no success is told.
    void pdfRefusesABrokenPicture_data() {
        QTest::addColumn<QByteArray>("picture");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a picture") << QByteArray("\xFF\xD8\xFF\xE0 nothing after the marker");
    }

    void pdfRefusesABrokenPicture() {
        QFETCH(QByteArray, picture);
        std::ofstream(img("broken.jpg"), std::ios::binary)
            .write(picture.constData(), picture.size());
        exports::OpenPDF(img("broken.pdf"), "Quartz");
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 exports::WritePDF(img("broken.jpg"), "Rock crystal", cw(), ch()));
        QVERIFY(!fs::exists(img("broken.pdf")));
        QVERIFY(s->dialogs.shown.empty());
        // A picture the command cannot make (a scratch folder that cannot be made) is told the
        // same way.
        exports::pdfModule() = {};
        s->dialogs.fileAnswers = {img("broken.pdf")};
        exports::pictureHooks().runPdfDialog = [](exports::dlgPDF& d) { d.OKButton_Click(); };
        const std::string scratch = platform::folders().TMP;
        platform::folders().TMP = img("broken.jpg") + "/under a file/";
        trigger("mnuE2D(4)");
        platform::folders().TMP = scratch;
        QCOMPARE(s->dialogs.shown.size(), size_t(1));
        QVERIFY2(s->dialogs.shown[0].prompt.rfind("The PDF file could not be written:", 0) == 0,
                 s->dialogs.shown[0].prompt.c_str());
        QVERIFY(!fs::exists(img("broken.pdf")));
        QVERIFY(!s->desktop.busy);
    }
};

QTEST_MAIN(PdfExportTest)
#include "pdf_export_gltest.moc"
