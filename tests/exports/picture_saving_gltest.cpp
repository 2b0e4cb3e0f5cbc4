// The picture commands of a single picture as a user meets them in the real main window, with
// the real 3D view: Save Image and its naming rules, the 2D Export items, Copy and Print Image,
// and the 3D Import items. Every file is read back by a real reader.
#include "picture_window_fixture.h"

using namespace picturetest;

namespace {

// The box of the pixels that are not white, below the first `skipRows` rows.
QRect inkBox(const QImage& img, int skipRows) {
    // A default QRect is null, and uniting it with a pixel's square gives just that square. A page
    // without ink therefore returns a null box of width 0, which cannot pass for a picture.
    QRect box;
    for (int y = skipRows; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 245) box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

// QtTest calls init and cleanup around each test slot, and around each row of a slot that has a
// _data partner. The tests compare absolute counts of beeps and dialogs, so they rely on start()
// to begin from zero and an empty folder.
class PictureSavingTest : public QObject, protected PictureWindow {
    Q_OBJECT

  private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    // QtTest pairs this table with the slot of the same name by the _data suffix and runs that
    // slot once per row. The rows expect the written name to be cut at the first dot of the file
    // name, while the type comes from the last extension.
    void givenNamesDecideTheTypeByExtension_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("format");
        QTest::newRow("dots in the file name") << "quartz.old.jpg"
                                               << "quartz.jpg"
                                               << "JPEG";
        // BMP is a type of the Save Image dialog, but a name passed straight to SaveImage gets
        // JPEG for it.
        QTest::newRow("bmp name gives jpeg") << "view.bmp"
                                             << "view.jpg"
                                             << "JPEG";
        // The extension is matched by case: only a lower-case "png" selects PNG, so "PNG" falls
        // back to JPEG like an unknown one.
        QTest::newRow("upper-case PNG gives jpeg") << "x.PNG"
                                                   << "x.jpg"
                                                   << "JPEG";
        QTest::newRow("no extension") << "plain"
                                      << "plain.jpg"
                                      << "JPEG";
        QTest::newRow("png") << "pic.png"
                             << "pic.png"
                             << "PNG";
        QTest::newRow("gif") << "pic.gif"
                             << "pic.gif"
                             << "GIF";
        // Cutting at the first dot of the whole path would write "john.png" beside the folder
        // instead of "pic.png" inside it.
        QTest::newRow("dot in the folder") << "john.doe/pic.png"
                                           << "john.doe/pic.png"
                                           << "PNG";
        // A search for the last dot of the whole path would take "doe/pic" for the extension and
        // lose the file's name.
        QTest::newRow("dot in the folder, none in the name") << "john.doe/pic"
                                                             << "john.doe/pic.jpg"
                                                             << "JPEG";
        // Only the name's own extension counts: ".gif" or ".png" elsewhere says nothing.
        QTest::newRow("gif in the folder's name") << "my.gifts/pic.jpg"
                                                  << "my.gifts/pic.jpg"
                                                  << "JPEG";
        QTest::newRow("png inside the name") << "view.png.jpg"
                                             << "view.jpg"
                                             << "JPEG";
        QTest::newRow("gif inside the name, png its own") << "view.gif.png"
                                                          << "view.png"
                                                          << "PNG";
    }

    void givenNamesDecideTheTypeByExtension() {
        QFETCH(QString, given);
        QFETCH(QString, written);
        QFETCH(QString, format);
        fs::create_directories(img("john.doe"));
        fs::create_directories(img("my.gifts"));
        // The older picture is planted under the expected name, not the given one. If SaveImage
        // wrote elsewhere, identify would meet this plain text and the format check would fail.
        // The braces around the stream close the file before the save begins.
        const std::string out = img(written.toStdString());
        { std::ofstream(out) << "an older picture"; }
        w->SaveImage(img(given.toStdString()), 0, 0, false);
        QVERIFY(s->dialogs.shown.empty());  // no question, even over an existing file
        QVERIFY(s->dialogs.fileDialogs.empty());
        const std::string id = identify(out);
        // Only the start of the field is compared, so text that follows the type's name does not
        // matter.
        QCOMPARE(QString::fromStdString(peers::field(id, "Format:")).left(format.size()), format);
        QCOMPARE(peers::field(id, "Geometry:"), geometry());
        if (format == "JPEG") QCOMPARE(peers::field(id, "Quality:"), std::string("100"));
        QCOMPARE(beeps, 0);
        // Index 1 is expected in the PNG and GIF rows too: a save under a given name leaves the
        // dialog offering JPEG, whatever type it wrote.
        QCOMPARE(exports::pictureCommandState().filterIndex, int16_t(1));
        noScratchLeft();
    }

    void dialogFilterDecidesAndTheQuestionNamesTheWrittenFile_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("written");
        QTest::newRow("jpeg") << 1 << "a.jpg";
        QTest::newRow("gif") << 2 << "a.gif";
        QTest::newRow("bmp") << 3 << "a.bmp";
        QTest::newRow("png") << 4 << "a.png";
    }

    void dialogFilterDecidesAndTheQuestionNamesTheWrittenFile() {
        QFETCH(int, index);
        QFETCH(QString, written);
        const std::string out = img(written.toStdString());
        std::ofstream(out) << "old";
        // The dialog hands back its filter index; an extension it does not offer does not count.
        exports::pictureCommandState().filterIndex = static_cast<int16_t>(index);
        // One name for each of the two triggers. With index 4, "a.b.xyz" loses everything from its
        // first dot and gains the filter's extension, so "a.png" is written.
        s->dialogs.fileAnswers = {img("a.b.xyz"), img("a.b.xyz")};
        s->dialogs.msgAnswers = {platform::vbNo, platform::vbYes};
        trigger("mnu1(6)");
        QCOMPARE(s->dialogs.fileDialogs[0].title, std::string("Save Image"));
        QCOMPARE(s->dialogs.fileDialogs[0].fileName, std::string("quartz"));
        QCOMPARE(s->dialogs.fileDialogs[0].filterIndex, index);
        QCOMPARE(s->dialogs.fileDialogs[0].initDir, dir);
        // This count is taken after the refused save, so the question about overwriting is the
        // only box so far.
        QCOMPARE(s->dialogs.shown.size(), size_t(1));
        QVERIFY2(s->dialogs.shown[0].prompt.find(out) != std::string::npos,
                 s->dialogs.shown[0].prompt.c_str());
        QCOMPARE(peers::run("cat", {out}).out, std::string("old"));  // No: untouched
        trigger("mnu1(6)");
        const std::string id = identify(out);
        QCOMPARE(peers::field(id, "Geometry:"), geometry());
        // "a.b.jpg" would appear if only the last extension were replaced, "a.b.xyz" if the typed
        // name were used as it stands.
        QVERIFY(!fs::exists(img("a.b.jpg")) && !fs::exists(img("a.b.xyz")));
        if (index == 4) {
            const QImage png(QString::fromStdString(out));
            QCOMPARE(qAlpha(png.pixel(1, 1)), 0);  // the background is transparent
            QVERIFY(peers::field(id, "Type:").find("Alpha") != std::string::npos);
        }
        if (index == 2) {
            const auto gt = peers::run("giftext", {out}).out;
            QVERIFY(gt.find("Transparency on: yes") != std::string::npos);
            // giftext only tells that some colour index is transparent. Decoding shows that it is
            // the index of the top left pixel, which belongs to the background.
            const auto g = platform::gif::decodeFirst(platform::readWholeFile(out));
            QCOMPARE(int(g.pixels[0]), g.transparentIndex);
        }
        QCOMPARE(beeps, 0);
        noScratchLeft();
    }

    void gifWidthScalesTheSnapshot() {
        w->SaveImage(img("small.gif"), 0, 200, true);
        const auto gt = peers::run("giftext", {img("small.gif")}).out;
        // The height follows the canvas's proportions, rounded to a whole pixel. A canvas of 640 x
        // 480 would give 480 * (200 / 640) = 150.
        const int h = static_cast<int>(std::nearbyint(ch() * (200.0f / cw())));
        // The full stop closes the number, so that a height of 150 does not match 1500.
        QVERIFY2(gt.find("Width = 200, Height = " + std::to_string(h) + ".") != std::string::npos,
                 gt.c_str());
    }

    void exportItemsWriteTheirTypeAndBeep() {
        w->selectDisplayTab(3);  // the web page is showing: the crystal comes first
        // This makes sure that the window really left the crystal, whose mode is 1; otherwise the
        // check of the mode after the exports would prove nothing.
        QCOMPARE(w->displayMode(), 4);
        // Two of the names carry another type's extension and one has none: the menu item decides,
        // so "e1.png" becomes e1.jpg and "e4.gif" becomes e4.png.
        s->dialogs.fileAnswers = {img("e1.png"), img("e2"), img("e3.bmp"), img("e4.gif")};
        for (const char* id : {"mnuE2D(0)", "mnuE2D(1)", "mnuE2D(2)", "mnuE2D(3)"}) trigger(id);
        QCOMPARE(w->displayMode(), 1);
        QCOMPARE(s->dialogs.fileDialogs[1].filter, std::string("GIF Image (*.gif)|*.gif"));
        QCOMPARE(peers::field(identify(img("e1.jpg")), "Format:").substr(0, 4),
                 std::string("JPEG"));
        QCOMPARE(peers::field(identify(img("e2.gif")), "Format:").substr(0, 3), std::string("GIF"));
        QCOMPARE(peers::field(identify(img("e3.bmp")), "Format:").substr(0, 3), std::string("BMP"));
        QCOMPARE(peers::field(identify(img("e4.png")), "Format:").substr(0, 3), std::string("PNG"));
        QCOMPARE(beeps, 4);
        // Cancelled dialog and a refused overwrite: no file, no beep.
        s->dialogs.fileAnswers = {std::nullopt, img("e1.jpg")};
        // The single No belongs to the second trigger, whose file e1.jpg exists from the exports
        // above. The first trigger gets no file name, so it has nothing to ask about.
        s->dialogs.msgAnswers = {platform::vbNo};
        trigger("mnuE2D(0)");
        trigger("mnuE2D(0)");
        QCOMPARE(beeps, 4);
        noScratchLeft();
    }

    void failuresAreReportedAndTheBusyPointerAndFolderRestored() {
        const auto cwd = fs::current_path();
        // The parent folders do not exist, so the write has to fail. The same missing path serves
        // the export item below, which reports its failure in other words.
        w->SaveImage(img("no/such/folder/pic.jpg"));
        QCOMPARE(s->dialogs.shown.size(), size_t(1));
        QVERIFY2(s->dialogs.shown[0].prompt.find("could not be saved") != std::string::npos,
                 s->dialogs.shown[0].prompt.c_str());
        QVERIFY(s->dialogs.shown[0].prompt.find("Speichern fehlgeschlagen") != std::string::npos);
        QVERIFY(!s->desktop.busy);
        // Relative paths are resolved against the process's current folder, so a folder changed
        // for the save and not restored would misdirect later file access.
        QCOMPARE(fs::current_path(), cwd);
        s->dialogs.fileAnswers = {img("no/such/folder/pic.gif")};
        trigger("mnuE2D(1)");
        QCOMPARE(s->dialogs.shown.size(), size_t(2));
        QVERIFY(s->dialogs.shown[1].prompt.rfind("Error - Cannot write", 0) == 0);
        QCOMPARE(beeps, 0);
        QVERIFY(!s->desktop.busy);
        QCOMPARE(fs::current_path(), cwd);
        noScratchLeft();
    }

    void copyImagePutsTheCanvasOnTheClipboard() {
        // With text on the clipboard beforehand, a copy that did nothing yields a null image and
        // fails the size check, instead of passing on an old picture.
        QApplication::clipboard()->setText("something else");
        trigger("mnu1(5)");
        const QImage got = QApplication::clipboard()->image();
        QCOMPARE(got.size(), QSize(cw(), ch()));
        // QColor built from a QRgb ignores the alpha, so this checks the background's colour
        // alone, not its opacity.
        QCOMPARE(QColor(got.pixel(2, 2)).rgb(), qRgb(0, 155, 155));
        QCOMPARE(beeps, 1);
        noScratchLeft();
    }

    void printPlaceKeepsTenPercentFree() {
        // The tighter side sets the scale: 0.9 * 500 / 80 = 5.625 against 0.9 * 700 / 60 = 10.5.
        // The picture is then 450 x 337.5, and half of the space left over, 25 and 181.25, is
        // added to the origin 10, 20.
        const auto p = exports::printPlace(80, 60, 500, 700, 10, 20);
        QCOMPARE(p.scale, 5.625);
        QCOMPARE(p.w, 450.0);
        QCOMPARE(p.h, 337.5);
        QCOMPARE(p.x, 10 + 25.0);
        QCOMPARE(p.y, 20 + 181.25);
    }

    void printImagePrintsTheHeaderAndThePicture() {
        const std::string pdf = img("printed.pdf");
        // The hook stands in for the printer dialog: it sets the printer up as a user would, and
        // its return value says whether to print. The PDF output gives the checks below a file to
        // read.
        exports::pictureHooks().printerDialog = [&](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(pdf));
            p.setPageSize(QPageSize(QPageSize::A4));
            p.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
            return true;
        };
        trigger("mnu1(7)");
        QCOMPARE(beeps, 1);
        QVERIFY(!s->desktop.busy);
        const auto ws = words(pdf);
        const Word* head = findWord(ws, "[Habitor");
        // QVERIFY leaves the test when it fails, so the uses of head below do not meet a null
        // pointer.
        QVERIFY(head);
        // The 10 mm margin in PDF points: 10 / 25.4 * 72 is about 28.35.
        const double margin = 10 / 25.4 * 72;
        QVERIFY2(std::abs(head->xMin - margin) < 2 && head->yMin - margin < 3,
                 std::to_string(head->xMin).c_str());
        QVERIFY(head->yMax - head->yMin < 8);  // six points high
        QVERIFY(findWord(ws, "Quartz"));
        // The list pads its columns with spaces, so it is simplified before the search for "width
        // height". A match means that the picture went into the PDF at the canvas's full pixel
        // size.
        const auto list = peers::run("pdfimages", {"-list", pdf}).out;
        std::ostringstream size;
        size << cw() << " " << ch();
        QVERIFY2(
            QString::fromStdString(list).simplified().contains(QString::fromStdString(size.str())),
            list.c_str());
        // The picture: 90 % of the printable width (or height), centred on it.
        QVERIFY(peers::run("pdftoppm", {"-r", "36", "-png", "-singlefile", pdf, img("printed")})
                    .exitCode == 0);
        const QImage page(QString::fromStdString(img("printed.png")));
        const double pxPerPt = 36.0 / 72.0, m = margin * pxPerPt;
        // A4 is 595.276 x 841.89 points. Less both margins and at half a pixel per point, the
        // printable area is about 269.3 x 392.6 pixels.
        const double PW = (595.276 - 2 * margin) * pxPerPt, PH = (841.89 - 2 * margin) * pxPerPt;
        const auto want = exports::printPlace(cw(), ch(), PW, PH, m, m);
        // The header must not count as ink. By the checks above it ends at most 11 points, or 5.5
        // pixels, below the margin, so 6 rows clear it. The picture is not cut, since the tenth
        // kept free leaves at least 19 pixels above it.
        const QRect ink = inkBox(page, static_cast<int>(m + 6));
        // The few pixels of tolerance take up the rounding to whole pixels at this low resolution.
        // The ink box equals the picture's box only while the picture's background prints darker
        // than the threshold in inkBox.
        QVERIFY2(std::abs(ink.left() - want.x) <= 2 && std::abs(ink.width() - want.w) <= 3 &&
                     std::abs(ink.top() - want.y) <= 2 && std::abs(ink.height() - want.h) <= 3,
                 qPrintable(QString("ink %1,%2 %3x%4 want %5,%6 %7x%8")
                                .arg(ink.left())
                                .arg(ink.top())
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(want.x)
                                .arg(want.y)
                                .arg(want.w)
                                .arg(want.h)));
        noScratchLeft();
        // A cancelled printer dialog prints nothing.
        exports::pictureHooks().printerDialog = [](QPrinter&) { return false; };
        trigger("mnu1(7)");
        // Still the one beep of the successful print above.
        QCOMPARE(beeps, 1);
    }

    // Neither format is read: the user is told so at once, instead of choosing a file for nothing.
    void importItemsSayTheFormatIsNotRead() {
        // The face count is kept to show that a refused import leaves the loaded crystal as it
        // was.
        const int faces = mBFDHQV4::engine().faceCount;
        w->selectDisplayTab(3);
        trigger("mnuI3D(0)");
        trigger("mnuI3D(1)");
        // The items bring the crystal to the front even though they import nothing.
        QCOMPARE(w->displayMode(), 1);
        QVERIFY(s->dialogs.fileDialogs.empty());
        QCOMPARE(s->dialogs.shown.size(), size_t(2));
        QCOMPARE(s->dialogs.shown[0].title, std::string("Import 3D-Data"));
        QCOMPARE(s->dialogs.shown[0].prompt,
                 std::string("This version of Habitor does not read the format Wavefront OBJ File "
                             "(*.obj): nothing is imported."));
        QCOMPARE(s->dialogs.shown[1].prompt,
                 std::string("This version of Habitor does not read the format Object File Format "
                             "(*.off): nothing is imported."));
        QCOMPARE(mBFDHQV4::engine().faceCount, faces);
        QVERIFY(fs::is_empty(dir));
        QVERIFY(!s->desktop.busy);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here,
// after the class, for the test to link.
QTEST_MAIN(PictureSavingTest)
#include "picture_saving_gltest.moc"
