// The picture commands as a user meets them in the real main window, with the real 3D view:
// Save Image and the 2D Export items, Copy and Print Image, the image sequence and the
// animated GIF with the Animation Options dialog, the PDF export with its text dialog and the
// 3D Import items. Every file is read back by a real reader.
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <sstream>

#include "engine/links.h"
#include "engine/model.h"
#include "exports/qt/movie.h"
#include "exports/qt/pdf_export.h"
#include "exports/qt/picture_commands.h"
#include "exports/qt/picture_support.h"
#include "peer_tools.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/pictures/gif_codec.h"
#include "platform/pictures/pdf_document.h"
#include "platform/testing/scripted.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"
#include "tests/views/crystal_fixture.h"
#include "views/qt/gl_canvas.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "views/view_state.h"

namespace fs = std::filesystem;
using shell::qt::frmQV4;

namespace {

// The recording frame that also notes the scene's orientation at every status text, so the
// turn between two frames of a sequence can be measured.
struct OrientationFrame : platform::testing::RecordingFrame {
    // One entry per frame, in the order the frames are saved. A test that compares neighbours
    // relies on nothing else adding to it, which is why init() starts with a fresh frame.
    std::vector<std::array<float, 16>> matrices;
    void Msg(const std::string& text, const std::string& tip) override {
        RecordingFrame::Msg(text, tip);
        // rfind with position 0 is a prefix test. Other status texts pass through the base class
        // without leaving a matrix, so the number of entries equals the number of announced
        // frames.
        if (text.rfind("Saving Frame", 0) == 0 && views::glScene) {
            std::array<float, 16> m{};
            views::glScene->CX_GetMatrix(m);
            matrices.push_back(m);
        }
    }
};

// Scripted dialogs that also run a look of the test's at every box, while it is shown.
struct WatchingDialogs : platform::testing::ScriptedDialogs {
    // May stay empty; then the boxes behave like the plain scripted ones.
    std::function<void(const std::string& prompt)> onBox;
    int msgBox(const std::string& prompt, int style, const std::string& title) override {
        // The look comes before the base class records the box and takes its answer, so it sees
        // the folders in the state they have while the user would still be reading the question.
        if (onBox) onBox(prompt);
        return ScriptedDialogs::msgBox(prompt, style, title);
    }
};

// Files of a folder, by name.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, and callers compare the result with a written
    // list of names.
    std::sort(out.begin(), out.end());
    return out;
}

// Angle in degrees of the rotation that takes a to b (3x3 parts, column order).
double turnBetween(const std::array<float, 16>& a, const std::array<float, 16>& b) {
    // The sum of the products of equal elements is the trace of a times b transposed, and for a
    // rotation by an angle t that trace is 1 + 2 cos t. The index i + 4 * k skips the fourth row
    // and column, which are no part of the rotation. A turn of 20 degrees gives about 2.879.
    double trace = 0;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) trace += double(a[i + 4 * k]) * b[i + 4 * k];
    // For two equal matrices the trace is 3 and the argument exactly 1. Float rounding can push it
    // slightly past 1, where acos gives NaN and a comparison would fail for no good reason, hence
    // the clamp. The result lies between 0 and 180, without a direction.
    return std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)) * 180 / M_PI;
}

struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax;
};
// The words of a PDF page with their boxes (points, y from the top), as poppler reads them.
std::vector<Word> words(const std::string& pdf) {
    // With -bbox pdftotext writes one word element per line, with the box as attributes. If the
    // tool cannot be started the output is empty and so is the list; the callers then fail on the
    // word they look for.
    const auto r = peers::run("pdftotext", {"-bbox", pdf, "-"});
    std::vector<Word> out;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        if (line.find("<word ") == std::string::npos) continue;
        // The two extra characters skipped after the key are the equals sign and the opening
        // quote: in xMin="56.8" the number begins at the 5, and stod stops by itself at the
        // closing quote.
        auto num = [&](const char* key) {
            return std::stod(line.substr(line.find(key) + std::strlen(key) + 2));
        };
        // The text lies between the end of the opening tag and the closing tag. XML entities are
        // not decoded, so a word with an ampersand would not be found as typed.
        const size_t b = line.find('>') + 1, e = line.find("</word>");
        out.push_back({line.substr(b, e - b), num("xMin"), num("yMin"), num("xMax"), num("yMax")});
    }
    return out;
}
// Returns the first exact match, or nullptr. The pointer points into the vector passed in, so
// callers keep that vector in a variable of their own for as long as they use the word.
const Word* findWord(const std::vector<Word>& ws, const std::string& t) {
    for (const Word& w : ws)
        if (w.text == t) return &w;
    return nullptr;
}

// The box of the pixels that are not white, below the first `skipRows` rows.
QRect inkBox(const QImage& img, int skipRows) {
    // A null rectangle united with another gives the other, so the first dark pixel starts the
    // box. A page without ink returns the null rectangle. The limit of 245 lets nearly white
    // pixels count as paper.
    QRect box;
    for (int y = skipRows; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 245) box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

// Drives the window through its menu ids and answers its dialogs from scripts. Qt Test calls
// init() before and cleanup() after each slot, and for each row of a slot that has a partner
// ending in _data, so tests share no window, answers or files. A test fills the queues of file and
// message answers first, sets the hook that stands in for a modal dialog, triggers the command,
// then looks at the boxes shown and reads the files back with outside tools.
class PictureCommandsTest : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    // Created in init() and deleted in cleanup(); the test owns it.
    frmQV4* w = nullptr;
    // Holds the scripted dialogs and desktop. It lives from init() to cleanup(), so questions
    // recorded in one test are not seen by the next.
    std::unique_ptr<platform::testing::Scripted> s;
    // Installed by address as the program's main frame, hence a member rather than a local of
    // init().
    OrientationFrame frame;
    // Counts calls of the beep hook. The export, copy and print commands beep when they have
    // succeeded, so an unchanged count also shows that a command stopped early.
    int beeps = 0;
    // Addresses the program wanted shown on its web tab; the hook notes them instead of loading
    // them.
    std::vector<std::string> shownUrls;
    // Names are appended without a separator, so it has to end in a slash.
    std::string dir;  // DIR_IMAGE

    int cw() const { return views::glCanvas->canvasWidth(); }
    int ch() const { return views::glCanvas->canvasHeight(); }
    std::string img(const std::string& name) const { return dir + name; }
    // A failed check in here returns from this helper only: the test is marked as failed but runs
    // on in the caller, so the first message in the log is the one to read.
    void trigger(const char* id) {
        QAction* a = w->menuAction(id);
        QVERIFY2(a, id);
        a->trigger();
    }
    std::string identify(const std::string& f) {
        return peers::run("identify", {"-verbose", f}).out;
    }
    std::string geometry() const {
        // Written the way ImageMagick reports it, for example 800x600+0+0, so it can be compared
        // as text. It reads the canvas at the time of the call; resizing between the snapshot and
        // the check would spoil the comparison.
        return std::to_string(cw()) + "x" + std::to_string(ch()) + "+0+0";
    }
    // No scratch picture anywhere: neither in the private folder nor under a fixed name.
    void noScratchLeft() {
        // Snapshots pass through files whose names begin with "picture_". Other files in the
        // private folder are left out of account.
        for (auto& e : fs::directory_iterator(platform::folders().TMP))
            QVERIFY2(e.path().filename().string().rfind("picture_", 0) != 0, e.path().c_str());
        QVERIFY(!fs::exists(platform::folders().DIR_APP + "tmp.bmp"));
    }

  private slots:
    // The order matters: the environment comes before the folders, the folders and the cleared
    // global state before the window, and the canvas must be valid before a scene can be set up.
    // The scripted dialogs and hooks go in after the window exists, so that building it cannot
    // replace them.
    void init() {
        // The data, configuration and cache folders are moved into the temporary home, which keeps
        // the run away from the files of the user who starts it.
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        qunsetenv("XDG_RUNTIME_DIR");
        platform::initFolders((home.path() + "/inst").toStdString());
        shell::qt::hooks() = {};
        // This state outlives a window: it holds the file type each dialog offers next. Without
        // the reset the result of a test would depend on which ones ran before it.
        exports::pictureCommandState() = {};
        w = new frmQV4;
        w->Form_Load();
        w->resize(900, 640);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The canvas gets its OpenGL context only once events have been handled, so the condition
        // is polled while the event loop runs. The canvas size and the scene calls further down
        // depend on it.
        QTRY_VERIFY(views::glCanvas && views::glCanvas->isValid());
        s = std::make_unique<platform::testing::Scripted>();
        // Assigning a new value empties the recorded texts and matrices but leaves the address the
        // same.
        frame = OrientationFrame{};
        platform::installMainFrame(&frame);
        beeps = 0;
        shownUrls.clear();
        exports::pictureHooks().beep = [this] { ++beeps; };
        exports::pictureHooks().remoteShowUrl = [this](const std::string& u) {
            shownUrls.push_back(u);
        };
        dir = platform::folders().DIR_IMAGE;
        fs::create_directories(dir);
        // Only the name is used: it yields the suggestions "quartz", "quartz_sequence" and
        // "quartz.pdf" and the PDF subtitle "quartz.hbr". No such file has to exist.
        links::documentState().currentFile = "/data/crystals/quartz.hbr";
        // The model comes first and the scene takes its data from it; the zoom and the view
        // direction are set last, when there is a crystal to apply them to.
        viewtest::makeSphereLike(40);
        views::glScene->setBFDHData();
        views::glScene->zoomOrtho();
        views::glScene->clinoGraphic();
        // The blanks are deliberate: the commands have to trim the title, and the PDF dialog is
        // later expected to show plain "Quartz".
        qobject_cast<QLineEdit*>(w->control("tfTIT"))->setText("  Quartz  ");
    }
    void cleanup() {
        // The scripts go before the window, and the picture folder is emptied at the end because
        // several tests compare its whole contents. The folder itself is made again by init().
        s.reset();
        delete w;
        w = nullptr;
        fs::remove_all(dir);
    }

    // ---- Save Image and the naming rules ---------------------------------------------------

    void givenNamesDecideTheTypeByExtension_data() {
        // Each row gives the name passed in, the name expected on disk and the format found
        // inside. Two rules combine: the type comes from the part after the last dot, the base
        // name ends at the first dot of the file name. So "view.gif.png" is a PNG called
        // "view.png".
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("format");
        QTest::newRow("dots in the file name") << "quartz.old.jpg"
                                               << "quartz.jpg"
                                               << "JPEG";
        // Given names know only ".png" and ".gif"; anything else falls back to JPEG. BMP can be
        // had only through a dialog or its export item.
        QTest::newRow("bmp name gives jpeg") << "view.bmp"
                                             << "view.jpg"
                                             << "JPEG";
        // The comparison is by exact case, so capitals do not count as a known extension.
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
        // The cut at the first dot must look at the file name alone; applied to the whole path it
        // would leave just "john".
        QTest::newRow("dot in the folder") << "john.doe/pic.png"
                                           << "john.doe/pic.png"
                                           << "PNG";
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
        // An older file sits at the target, which makes the check for a missing question
        // meaningful and shows that the file is really replaced: identify could not read the old
        // text as a picture.
        const std::string out = img(written.toStdString());
        { std::ofstream(out) << "an older picture"; }
        // Called with a name the command skips both the file dialog and the overwrite question;
        // sequences depend on that to write frame after frame.
        w->SaveImage(img(given.toStdString()), 0, 0, false);
        QVERIFY(s->dialogs.shown.empty());  // no question, even over an existing file
        QVERIFY(s->dialogs.fileDialogs.empty());
        const std::string id = identify(out);
        QCOMPARE(QString::fromStdString(peers::field(id, "Format:")).left(format.size()), format);
        QCOMPARE(peers::field(id, "Geometry:"), geometry());
        // No quality was given here, and the JPEG then comes out at 100.
        if (format == "JPEG") QCOMPARE(peers::field(id, "Quality:"), std::string("100"));
        QCOMPARE(beeps, 0);
        // Saving to a given name leaves the dialog's choice at the first type, JPEG.
        QCOMPARE(exports::pictureCommandState().filterIndex, int16_t(1));
        noScratchLeft();
    }

    void dialogFilterDecidesAndTheQuestionNamesTheWrittenFile_data() {
        // Save Image numbers its types 1 JPEG, 2 GIF, 3 BMP and 4 PNG. The sequence dialog has a
        // numbering of its own.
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
        // The same name is typed twice: the first answer refuses the overwrite, the second accepts
        // it. "a.b.xyz" is cut to "a" and gets the extension of the chosen filter.
        s->dialogs.fileAnswers = {img("a.b.xyz"), img("a.b.xyz")};
        s->dialogs.msgAnswers = {platform::vbNo, platform::vbYes};
        trigger("mnu1(6)");
        QCOMPARE(s->dialogs.fileDialogs[0].title, std::string("Save Image"));
        QCOMPARE(s->dialogs.fileDialogs[0].fileName, std::string("quartz"));
        QCOMPARE(s->dialogs.fileDialogs[0].filterIndex, index);
        QCOMPARE(s->dialogs.fileDialogs[0].initDir, dir);
        QCOMPARE(s->dialogs.shown.size(), size_t(1));
        // The question has to name the file after the extension was replaced. With the typed name
        // the user would agree to overwriting one file and lose another.
        QVERIFY2(s->dialogs.shown[0].prompt.find(out) != std::string::npos,
                 s->dialogs.shown[0].prompt.c_str());
        QCOMPARE(peers::run("cat", {out}).out, std::string("old"));  // No: untouched
        trigger("mnu1(6)");
        const std::string id = identify(out);
        QCOMPARE(peers::field(id, "Geometry:"), geometry());
        QVERIFY(!fs::exists(img("a.b.jpg")) && !fs::exists(img("a.b.xyz")));
        // Transparency is checked at a corner pixel, which the crystal does not reach. BMP and
        // JPEG have no such check.
        if (index == 4) {
            const QImage png(QString::fromStdString(out));
            QCOMPARE(qAlpha(png.pixel(1, 1)), 0);  // the background is transparent
            QVERIFY(peers::field(id, "Type:").find("Alpha") != std::string::npos);
        }
        // A GIF marks one palette entry as transparent instead of storing alpha, so the decoded
        // index of the first pixel is compared with that entry.
        if (index == 2) {
            const auto gt = peers::run("giftext", {out}).out;
            QVERIFY(gt.find("Transparency on: yes") != std::string::npos);
            const auto g = platform::gif::decodeFirst(platform::readWholeFile(out));
            QCOMPARE(int(g.pixels[0]), g.transparentIndex);
        }
        QCOMPARE(beeps, 0);
        noScratchLeft();
    }

    void gifWidthScalesTheSnapshot() {
        w->SaveImage(img("small.gif"), 0, 200, true);
        const auto gt = peers::run("giftext", {img("small.gif")}).out;
        // The height follows from the width with the same float factor and the same rounding, half
        // to even, as the picture: a canvas of 800 x 600 gives 0.25 and 150 rows. Another order of
        // the operations could differ by one row.
        const int h = static_cast<int>(std::nearbyint(ch() * (200.0f / cw())));
        QVERIFY2(gt.find("Width = 200, Height = " + std::to_string(h) + ".") != std::string::npos,
                 gt.c_str());
    }

    void exportItemsWriteTheirTypeAndBeep() {
        // Tabs count from 0 and display modes from 1, so tab 3 is mode 4. The export has to switch
        // back to mode 1, since its snapshot is taken from the crystal view.
        w->selectDisplayTab(3);  // the web page is showing: the crystal comes first
        QCOMPARE(w->displayMode(), 4);
        // One answer per item, in the order JPEG, GIF, BMP, PNG. The item fixes the type whatever
        // is typed: "e1.png" under JPEG becomes e1.jpg and "e4.gif" under PNG becomes e4.png.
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
        // One message answer is enough for two calls: the cancelled file dialog, given as nullopt,
        // ends the command before a question comes up. The second call meets e1.jpg from above and
        // is refused.
        s->dialogs.msgAnswers = {platform::vbNo};
        trigger("mnuE2D(0)");
        trigger("mnuE2D(0)");
        QCOMPARE(beeps, 4);
        noScratchLeft();
    }

    void failuresAreReportedAndTheBusyPointerAndFolderRestored() {
        const auto cwd = fs::current_path();
        // The missing folder makes the write fail late, when the busy pointer is already on. The
        // pointer and the working directory therefore have to be restored on the error path as
        // well.
        w->SaveImage(img("no/such/folder/pic.jpg"));
        QCOMPARE(s->dialogs.shown.size(), size_t(1));
        QVERIFY2(s->dialogs.shown[0].prompt.find("could not be saved") != std::string::npos,
                 s->dialogs.shown[0].prompt.c_str());
        QVERIFY(s->dialogs.shown[0].prompt.find("Speichern fehlgeschlagen") != std::string::npos);
        QVERIFY(!s->desktop.busy);
        QCOMPARE(fs::current_path(), cwd);
        // The export items word the failure differently from Save Image, and the beep that marks
        // success must not sound.
        s->dialogs.fileAnswers = {img("no/such/folder/pic.gif")};
        trigger("mnuE2D(1)");
        QCOMPARE(s->dialogs.shown.size(), size_t(2));
        QVERIFY(s->dialogs.shown[1].prompt.rfind("Error - Cannot write", 0) == 0);
        QCOMPARE(beeps, 0);
        QVERIFY(!s->desktop.busy);
        QCOMPARE(fs::current_path(), cwd);
        noScratchLeft();
    }

    // ---- clipboard and printer ---------------------------------------------------------------

    void copyImagePutsTheCanvasOnTheClipboard() {
        // Text is put there first, so a copy that does nothing leaves no image behind and fails at
        // the size check.
        QApplication::clipboard()->setText("something else");
        trigger("mnu1(5)");
        const QImage got = QApplication::clipboard()->image();
        QCOMPARE(got.size(), QSize(cw(), ch()));
        // A pixel close to the corner shows the scene's background colour, which tells that the
        // copy keeps the background instead of making it white or transparent.
        QCOMPARE(QColor(got.pixel(2, 2)).rgb(), qRgb(0, 155, 155));
        QCOMPARE(beeps, 1);
        noScratchLeft();
    }

    void printPlaceKeepsTenPercentFree() {
        // The width decides here: 500 / 80 = 6.25 against 700 / 60 = 11.67, and 90 % of 6.25 is
        // 5.625. The free space is halved on each side: (500 - 450) / 2 = 25 and (700 - 337.5) / 2
        // = 181.25, added to the origin of the printable area.
        const auto p = exports::printPlace(80, 60, 500, 700, 10, 20);
        QCOMPARE(p.scale, 5.625);
        QCOMPARE(p.w, 450.0);
        QCOMPARE(p.h, 337.5);
        QCOMPARE(p.x, 10 + 25.0);
        QCOMPARE(p.y, 20 + 181.25);
    }

    void printImagePrintsTheHeaderAndThePicture() {
        const std::string pdf = img("printed.pdf");
        // Stands in for the printer dialog: it sets the printer up and returns true for OK.
        // Printing into a PDF with a fixed page size and margins makes the positions below
        // computable.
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
        QVERIFY(head);
        // The 10 mm margin in points, about 28.35, because the word boxes are measured in points.
        const double margin = 10 / 25.4 * 72;
        QVERIFY2(std::abs(head->xMin - margin) < 2 && head->yMin - margin < 3,
                 std::to_string(head->xMin).c_str());
        QVERIFY(head->yMax - head->yMin < 8);  // six points high
        QVERIFY(findWord(ws, "Quartz"));
        const auto list = peers::run("pdfimages", {"-list", pdf}).out;
        // pdfimages lists width and height in padded columns. Once the blanks are collapsed,
        // "width height" is found only if the picture went in with the canvas's own pixels.
        std::ostringstream size;
        size << cw() << " " << ch();
        QVERIFY2(
            QString::fromStdString(list).simplified().contains(QString::fromStdString(size.str())),
            list.c_str());
        // The picture: 90 % of the printable width (or height), centred on it.
        QVERIFY(peers::run("pdftoppm", {"-r", "36", "-png", "-singlefile", pdf, img("printed")})
                    .exitCode == 0);
        const QImage page(QString::fromStdString(img("printed.png")));
        // At 36 dots per inch one point is half a pixel. All lengths are brought to pixels first,
        // so that printPlace can be asked for the expected place in the units of the rendered
        // page.
        const double pxPerPt = 36.0 / 72.0, m = margin * pxPerPt;
        const double PW = (595.276 - 2 * margin) * pxPerPt, PH = (841.89 - 2 * margin) * pxPerPt;
        const auto want = exports::printPlace(cw(), ch(), PW, PH, m, m);
        // The rows of the header are left out, about 20 from the top, or they would stretch the
        // box upwards. The box matches the picture's frame because the printed background is
        // darker than the limit in inkBox.
        const QRect ink = inkBox(page, static_cast<int>(m + 6));
        // Two or three pixels are allowed for rounding and soft edges at this low resolution.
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
        // The count stays at 1 from the first print: refusing the dialog ends the command before
        // the beep.
        trigger("mnu1(7)");
        QCOMPARE(beeps, 1);
    }

    // ---- Animation Options and sequences ------------------------------------------------------

    void animationOptionsDialog() {
        // The dialog is built without being run; its handlers are called directly, which works
        // because they act on the controls and the shared settings alone.
        exports::dlgMOVIE d;
        QCOMPARE(d.windowTitle(), QString("  Animation Options"));
        QCOMPARE(d.ta->toPlainText(),
                 QString("Quality:  90 %\nFrames:  10\nRange:   180 deg\nStep:   18.0 deg"));
        // 180 / 7 = 25.714, shown with two decimals, while the even 18 keeps one.
        d.slN->setValue(7);
        QCOMPARE(d.ta->toPlainText().split('\n').last(), QString("Step:   25.71 deg"));
        QCOMPARE(exports::dlgMOVIE::tipText(d.slD), QString("150 msec"));
        d.setGif(false);
        QVERIFY(d.tfW->isHidden());
        d.setGif(true);
        QVERIFY(!d.tfW->isHidden());
        // The caption's input box: rounded, kept within the slider's range.
        s->dialogs.inputAnswers = {std::string("2.5"), std::string("1000"), std::string("")};
        // The argument picks the slider: 1 frames, 2 quality, 3 range. The answers are used up in
        // this order: 2.5 rounds to the even 2, 1000 is held at the upper end, and the empty text,
        // as after Cancel, leaves the range at 180.
        d.Frame_Click(1);
        QCOMPARE(d.slN->value(), 2);
        QCOMPARE(s->dialogs.shown.back().title, std::string("Custom Value"));
        QCOMPARE(s->dialogs.shown.back().prompt, std::string("Enter value [2-100]"));
        d.Frame_Click(2);
        QCOMPARE(d.slQ->value(), 100);
        d.Frame_Click(3);
        QCOMPARE(d.slR->value(), 180);
        // Numbers past a double's reach take the nearest end too, instead of an "Overflow"
        // thrown through the dialog's event loop.
        s->dialogs.inputAnswers = {std::string("1e999"), std::string("-1e999"),
                                   std::string("1e-400")};
        // 1e999 is beyond a double and takes the upper end, -1e999 the lower end. 1e-400 is too
        // small to be told from zero, so it lands on the lowest range, 5.
        d.Frame_Click(1);
        QCOMPARE(d.slN->value(), 100);
        d.Frame_Click(2);
        QCOMPARE(d.slQ->value(), 70);
        d.Frame_Click(3);
        QCOMPARE(d.slR->value(), 5);
        for (auto [typed, kept] :
             {std::pair{" 320 ", 320}, {"16", 16}, {"800", 800}, {"200.5", 200}}) {
            // The result is cleared before each round, otherwise an Accepted left from the round
            // before would pass for the present one.
            d.setResult(0);
            d.tfW->setText(typed);
            d.op[3]->setChecked(true);
            d.OKButton_Click();
            // Blanks around the number are ignored, both ends 16 and 800 are allowed, and 200.5
            // rounds half to even to 200. The last row matters further on: its 200 is the width
            // that must survive the refused entries.
            QCOMPARE(exports::animationSettings().jW, int16_t(kept));
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        QCOMPARE(exports::animationSettings().jX, int16_t(3));
        // A width the GIF cannot have is named with what the field takes; the dialog stays,
        // with the width as it was.
        for (const char* typed :
             {"abc", "", "0", "5", "1000", "99999", "1e999", "-1E999", "2e-999"}) {
            // Each entry fails in its own way: no number, nothing at all, below 16, above 800, or
            // beyond what a double can hold. Unlike the sliders' input box, this field refuses a
            // value out of range instead of moving it to the nearest end.
            d.setResult(0);
            d.tfW->setText(typed);
            s->dialogs.shown.clear();
            d.OKButton_Click();
            QCOMPARE(s->dialogs.shown.size(), size_t(1));
            QCOMPARE(s->dialogs.shown[0].prompt,
                     std::string("Width of Animated GIF: a number from 16 to 800"));
            QCOMPARE(s->dialogs.shown[0].title, std::string("  Animation Options"));
            QCOMPARE(exports::animationSettings().jW, int16_t(200));
            QCOMPARE(d.result(), 0);
        }
        // A picture sequence has no width: the hidden field holds nothing back.
        d.setGif(false);
        // The field still holds the last refused text, so acceptance here shows that the width is
        // read only when a GIF is to be made.
        d.setResult(0);
        d.OKButton_Click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        d.CancelButton_Click();
        // A frame count of -1 is how the dialog reports Cancel; code that reads the settings has
        // to test for it before using the count.
        QCOMPARE(exports::animationSettings().jN, int16_t(-1));
    }

    void sequenceTurnsByTheRangeOverNMinusOneSteps() {
        std::array<float, 16> before{};
        // Kept to show at the end that the sequence puts the view back as the user had it.
        views::glScene->CX_GetMatrix(before);
        s->dialogs.fileAnswers = {img("quartz_sequence.jpg")};
        // Takes the place of running the dialog modally: it sets the controls and presses a
        // button, and the command goes on with the settings this leaves behind.
        exports::pictureHooks().runMovieDialog = [](exports::dlgMOVIE& d) {
            d.slN->setValue(10);
            d.slR->setValue(180);
            d.slQ->setValue(75);
            d.op[2]->setChecked(true);
            d.OKButton_Click();
        };
        // An old third frame is replaced without a question, since only the first file name is
        // asked about. The quality check on all ten files would fail on this text if it were left.
        std::ofstream(img("quartz_sequence_003.jpg")) << "stale frame";
        trigger("mnu4(0)");
        QCOMPARE(s->dialogs.fileDialogs[0].title, std::string("Save Crystal Animation"));
        QCOMPARE(s->dialogs.fileDialogs[0].fileName, std::string("quartz_sequence"));
        QCOMPARE(frame.matrices.size(), size_t(10));
        // Ten frames have nine gaps, so each turn is 180 / 9 = 20 degrees and the last picture
        // shows the end of the range. Dividing by ten would give 18.
        for (size_t i = 1; i < frame.matrices.size(); ++i)
            QVERIFY2(std::abs(turnBetween(frame.matrices[i - 1], frame.matrices[i]) - 20) < 0.01,
                     std::to_string(turnBetween(frame.matrices[i - 1], frame.matrices[i])).c_str());
        std::array<float, 16> after{};
        views::glScene->CX_GetMatrix(after);
        // Turning back accumulates float rounding, so the elements are compared with a small
        // tolerance.
        for (int k = 0; k < 16; ++k)
            QVERIFY2(std::abs(before[k] - after[k]) < 1e-4, std::to_string(k).c_str());
        for (int i = 1; i <= 10; ++i) {
            // Frame numbers have three digits, from 001 to 010 here; sorting by name then keeps
            // the order of the frames.
            const std::string f = img("quartz_sequence_" + std::string(i < 10 ? "00" : "0") +
                                      std::to_string(i) + ".jpg");
            const std::string id = identify(f);
            QCOMPARE(peers::field(id, "Quality:"), std::string("75"));
            QCOMPARE(peers::field(id, "Geometry:"), geometry());
        }
        // The panel that showed the progress must be empty again once the sequence is done.
        QCOMPARE(frame.panels[1], std::string(""));
        QVERIFY(!fs::exists(img("quartz_sequence.jpg")));
        // Every frame went through a given name: the next dialog opens with JPEG.
        exports::pictureHooks().runMovieDialog = [](exports::dlgMOVIE& d) {
            d.CancelButton_Click();
        };
        s->dialogs.fileAnswers = {img("again.png")};
        trigger("mnu4(0)");
        QCOMPARE(s->dialogs.fileDialogs[1].filterIndex, 1);
        QVERIFY(!fs::exists(img("again_001.jpg")) && !fs::exists(img("again_001.png")));
        noScratchLeft();
    }

    void aFullTurnOfTwoFramesShowsTheSamePicture() {
        s->dialogs.fileAnswers = {img("turn")};
        exports::pictureHooks().runMovieDialog = [](exports::dlgMOVIE& d) {
            // With two frames there is a single step of 360 / 1 degrees, so the second picture
            // repeats the first. This exercises the smallest frame count the slider allows.
            d.slN->setValue(2);
            d.slR->setValue(360);
            d.op[1]->setChecked(true);
            d.OKButton_Click();
        };
        exports::SaveMovie(2);
        const QImage a(QString::fromStdString(img("turn_001.png"))),
            b(QString::fromStdString(img("turn_002.png")));
        QCOMPARE(a.size(), QSize(cw(), ch()));
        // A full turn does not restore every float exactly, and pixels on edges may flip. Up to
        // one pixel in 500 may differ.
        int differ = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) differ += a.pixel(x, y) != b.pixel(x, y);
        QVERIFY2(differ < a.width() * a.height() / 500, std::to_string(differ).c_str());
    }

    void animatedGifOfTwelveFramesAt200Pixels() {
        s->dialogs.fileAnswers = {img("movie.gif")};
        // The first answer confirms that the GIF is about to be assembled, the second declines the
        // browser, which sends the file to the program's own web tab and so to shownUrls.
        s->dialogs.msgAnswers = {platform::vbOK, platform::vbNo};
        exports::pictureHooks().runMovieDialog = [](exports::dlgMOVIE& d) {
            QVERIFY(!d.tfW->isHidden());
            d.slN->setValue(12);
            // The delay is set in milliseconds but a GIF stores hundredths of a second, hence the
            // 20 below. The line end in that search keeps 200 from matching as well.
            d.slD->setValue(200);
            d.tfW->setText("200");
            d.OKButton_Click();
        };
        trigger("mnuE3D(4)");
        // The sequence dialog counts its types 1 JPEG, 2 PNG, 3 animated GIF.
        QCOMPARE(s->dialogs.fileDialogs[0].filterIndex, 3);
        const std::string gif = img("movie.gif");
        const auto gt = peers::run("giftext", {gif}).out;
        QCOMPARE(peers::count(gt, "Image #"), size_t(12));
        QCOMPARE(peers::count(gt, "DelayTime: 20\n"), size_t(12));
        const int h = static_cast<int>(std::nearbyint(ch() * (200.0f / cw())));
        QVERIFY(gt.find("Screen Size - Width = 200, Height = " + std::to_string(h) + ".") !=
                std::string::npos);
        // Zero iterations means that the GIF repeats without end.
        QCOMPARE(peers::field(identify(gif), "Iterations:"), std::string("0"));
        QCOMPARE(s->dialogs.shown[0].prompt,
                 std::string("Habitor will now assemble the Animated GIF file"));
        QCOMPARE(shownUrls, std::vector<std::string>{gif});
        for (int i = 1; i <= 12; ++i)
            QVERIFY(!fs::exists(
                img("movie_" + std::string(i < 10 ? "00" : "0") + std::to_string(i) + ".gif")));
        QVERIFY(!s->desktop.busy);
        noScratchLeft();
    }

    void sequenceAsksAboutTheFileItWrites() {
        std::ofstream(img("clip.gif")) << "old";
        std::ofstream(img("clip_001.jpg")) << "old";
        // The GIF is one file, so the question is about clip.gif, with the name cut at its first
        // dot. A sequence never writes clip.jpg; there the question has to name the first frame,
        // clip_001.jpg.
        s->dialogs.fileAnswers = {img("clip.x.gif"), img("clip.jpg")};
        s->dialogs.msgAnswers = {platform::vbNo, platform::vbNo};
        exports::SaveMovie(3);
        exports::SaveMovie(1);
        QCOMPARE(s->dialogs.shown.size(), size_t(2));
        QVERIFY(s->dialogs.shown[0].prompt.find(img("clip.gif")) != std::string::npos);
        QVERIFY(s->dialogs.shown[1].prompt.find(img("clip_001.jpg")) != std::string::npos);
        QCOMPARE(peers::run("cat", {img("clip_001.jpg")}).out, std::string("old"));
        // Refusing ends the whole sequence, not just the frame that was asked about.
        QVERIFY(!fs::exists(img("clip_002.jpg")));
    }

    void failedAssemblyLeavesNoGifAndNoFrames() {
        // A folder in the target's place lets all frames be made and fails only the final write,
        // so the clean-up after the last step is what gets tested. Since the name exists the
        // overwrite question comes first, then the notice about assembling.
        fs::create_directories(img("blocked.gif"));  // the GIF's name is taken by a folder
        s->dialogs.fileAnswers = {img("blocked.gif")};
        s->dialogs.msgAnswers = {platform::vbYes, platform::vbOK};
        exports::pictureHooks().runMovieDialog = [](exports::dlgMOVIE& d) {
            d.slN->setValue(3);
            d.OKButton_Click();
        };
        exports::SaveMovie(3);
        QVERIFY(s->dialogs.shown.back().prompt.rfind("Error - Cannot write " + img("blocked.gif"),
                                                     0) == 0);
        // The clean-up must remove only what the command made: the folder that blocked the name
        // stays.
        QVERIFY(fs::is_directory(img("blocked.gif")) && fs::is_empty(img("blocked.gif")));
        for (auto& e : fs::directory_iterator(dir))
            QVERIFY2(e.path().filename() == "blocked.gif", e.path().c_str());
        QVERIFY(!s->desktop.busy);
    }

    // A JPEG sequence saved into a folder whose name holds ".gif" is a JPEG sequence.
    void aSequenceInAFolderNamedLikeAGifIsOfTheChosenType() {
        fs::create_directories(img("my.gifts"));
        s->dialogs.fileAnswers = {img("my.gifts/turn")};
        exports::pictureHooks().runMovieDialog = [](exports::dlgMOVIE& d) {
            d.slN->setValue(3);
            d.OKButton_Click();
        };
        exports::SaveMovie(1);
        // The exact list shows two things at once: the extension follows the type passed in, and
        // no further file was left beside the frames.
        QCOMPARE(filesIn(img("my.gifts")),
                 (std::vector<std::string>{"turn_001.jpg", "turn_002.jpg", "turn_003.jpg"}));
        for (const std::string& f : filesIn(img("my.gifts")))
            QCOMPARE(peers::field(identify(img("my.gifts/" + f)), "Format:").substr(0, 4),
                     std::string("JPEG"));
    }

    // A typed extension that names a type the dialog offers decides the type; each dialog
    // offers the type it last wrote, its own (Save Image and the sequence number their types
    // differently).
    void theTypedExtensionDecidesAndEachDialogKeepsItsOwnChoice() {
        // One answer per file dialog, in the order they are opened. No message answers are needed,
        // because none of the names exists yet.
        s->dialogs.fileAnswers = {img("a.png"), img("b.bmp"), img("c"), img("seq.png"), img("d")};
        exports::pictureHooks().runMovieDialog = [](exports::dlgMOVIE& d) {
            d.slN->setValue(2);
            d.OKButton_Click();
        };
        trigger("mnu1(6)");  // offered JPEG, typed a.png
        QCOMPARE(s->dialogs.fileDialogs[0].filterIndex, 1);
        QCOMPARE(peers::field(identify(img("a.png")), "Format:").substr(0, 3), std::string("PNG"));
        QVERIFY(!fs::exists(img("a.jpg")));
        trigger("mnu1(6)");  // offered PNG now, typed b.bmp
        // The offered number follows the type written last, 4 for PNG in Save Image's counting. In
        // the sequence dialog PNG is 2, which the final check relies on: sharing one number
        // between the two would turn PNG into GIF.
        QCOMPARE(s->dialogs.fileDialogs[1].filterIndex, 4);
        QCOMPARE(peers::field(identify(img("b.bmp")), "Format:").substr(0, 3), std::string("BMP"));
        trigger("mnu4(0)");  // the sequence's own choice: JPEG, not Save Image's BMP
        QCOMPARE(s->dialogs.fileDialogs[2].filterIndex, 1);
        QVERIFY(fs::exists(img("c_001.jpg")) && fs::exists(img("c_002.jpg")));
        trigger("mnu4(0)");  // typed seq.png with JPEG offered: a PNG sequence
        QVERIFY(fs::exists(img("seq_001.png")) && !fs::exists(img("seq_001.jpg")));
        QCOMPARE(peers::field(identify(img("seq_002.png")), "Format:").substr(0, 3),
                 std::string("PNG"));
        trigger("mnu1(6)");  // Save Image still offers BMP, its own last type
        QCOMPARE(s->dialogs.fileDialogs[4].filterIndex, 3);
        QVERIFY(fs::exists(img("d.bmp")));
        // The last call is only there to see which type the dialog offers, so it is cancelled
        // before a frame is written.
        exports::pictureHooks().runMovieDialog = [](exports::dlgMOVIE& d) {
            d.CancelButton_Click();
        };
        s->dialogs.fileAnswers = {img("e")};
        trigger("mnu4(0)");
        QCOMPARE(s->dialogs.fileDialogs[5].filterIndex, 2);  // the sequence remembers PNG
    }

    // The Animation Options show what applies to the type: the JPEG quality for JPEG frames,
    // the delay (with the shortest a GIF stores) and the width for the animated GIF, neither
    // the unused title nor the atom table.
    void animationOptionsShowWhatAppliesToTheType_data() {
        // The type is the number handed to SaveMovie, the other two columns say which controls
        // have to be visible.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("quality");
        QTest::addColumn<bool>("gif");
        QTest::newRow("jpeg sequence") << 1 << true << false;
        QTest::newRow("png sequence") << 2 << false << false;
        QTest::newRow("animated gif") << 3 << false << true;
    }
    void animationOptionsShowWhatAppliesToTheType() {
        QFETCH(int, type);
        QFETCH(bool, quality);
        QFETCH(bool, gif);
        s->dialogs.fileAnswers = {img("options")};
        // A failed check inside the lambda returns from the lambda only. The flag is set after the
        // last of them, so the test also notices if the dialog was never opened.
        bool looked = false;
        exports::pictureHooks().runMovieDialog = [&](exports::dlgMOVIE& d) {
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            // Frame count and range apply to every type. frames[1] holds the quality and frames[3]
            // the delay, and these two change with the type.
            QCOMPARE(d.frames[0]->isVisible(), true);
            QCOMPARE(d.frames[2]->isVisible(), true);
            QCOMPARE(d.frames[1]->isVisible(), quality);
            QCOMPARE(d.frames[3]->isVisible(), gif);
            QCOMPARE(d.tfW->isVisible(), gif);
            QCOMPARE(d.lb1->isVisible(), gif);
            QVERIFY(!d.tf->isVisible());
            QVERIFY(!d.cb1->isVisible());
            if (gif) QCOMPARE(d.lbDelay->text(), QString("Stored as at least 20 msec"));
            QCOMPARE(d.ta->toPlainText().startsWith("Quality:"), quality);
            // Every control shown lies inside the dialog, none over another.
            QList<QWidget*> shown;
            // Only direct children share the dialog's coordinates; controls inside a group box are
            // placed relative to that box. Each visible one is compared with those before it,
            // which covers every pair once.
            for (QWidget* c : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (c->isVisible()) {
                    QVERIFY2(d.rect().contains(c->geometry()), qPrintable(c->objectName()));
                    for (QWidget* o : shown)
                        QVERIFY2(!o->geometry().intersects(c->geometry()),
                                 qPrintable(o->objectName() + " " + c->objectName()));
                    shown << c;
                }
            looked = true;
            // Cancelled, so looking at the dialog writes no frames.
            d.CancelButton_Click();
        };
        exports::SaveMovie(static_cast<int16_t>(type));
        QVERIFY(looked);
    }

    // The fastest frame delay, 10 msec, is stored as 2 hundredths: viewers play 1 as 10. No
    // frame file is ever beside the GIF or in the scratch folder, not even while the
    // questions are shown.
    void animatedGifStoresTheShortestDelayAndLeavesNoFrames() {
        WatchingDialogs watching;
        // The answers go to this object and not to the usual scripted dialogs, because it is the
        // one installed while the command runs.
        watching.fileAnswers = {img("fast.gif")};
        watching.msgAnswers = {platform::vbOK, platform::vbNo};
        std::vector<std::string> seen;
        // Collects what lies in the picture folder, and any snapshot in the scratch folder, at the
        // moment of each box. Scratch files get a prefix so that a failure tells where they were.
        watching.onBox = [&](const std::string&) {
            for (const std::string& f : filesIn(dir)) seen.push_back(f);
            for (const std::string& f : filesIn(platform::folders().TMP))
                if (f.rfind("picture_", 0) == 0) seen.push_back("scratch " + f);
        };
        platform::installDialogs(&watching);
        exports::pictureHooks().runMovieDialog = [](exports::dlgMOVIE& d) {
            d.slN->setValue(5);
            d.slD->setValue(10);
            d.OKButton_Click();
        };
        trigger("mnuE3D(4)");
        // The watching object is a local, so the usual dialogs are put back before a check can
        // leave the function and the pointer would dangle.
        platform::installDialogs(&s->dialogs);
        QCOMPARE(watching.shown.size(), size_t(2));
        QCOMPARE(watching.shown[1].prompt,
                 std::string("View in Web Browser?\n(No shows it on the Web tab.)"));
        // Two boxes but one entry: at the first the folder is still empty, at the second it holds
        // the finished GIF and nothing else.
        QVERIFY2(seen == std::vector<std::string>{"fast.gif"},
                 qPrintable(QString::fromStdString(std::accumulate(
                     seen.begin(), seen.end(), std::string(),
                     [](std::string a, const std::string& b) { return a + " " + b; }))));
        const auto gt = peers::run("giftext", {img("fast.gif")}).out;
        QCOMPARE(peers::count(gt, "Image #"), size_t(5));
        // 10 msec would be 1 hundredth; the floor of 2 applies to all five frames.
        QCOMPARE(peers::count(gt, "DelayTime: 2\n"), size_t(5));
        QCOMPARE(filesIn(dir), std::vector<std::string>{"fast.gif"});
        noScratchLeft();
    }

    // ---- PDF -----------------------------------------------------------------------------------

    void pdfExportPlacesTitlePictureSubtitleAndFooter() {
        // The export gives the picture a white background by changing the scene, so the colour is
        // noted to show that it is put back.
        const auto bg = views::viewState().sceneColors[1];
        s->dialogs.fileAnswers = {img("quartz.pdf")};
        s->dialogs.msgAnswers = {platform::vbNo};
        // The dialog arrives filled in: the heading is the trimmed title from the main window, the
        // subtitle the name of the open file without its folder.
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

        // The picture may take the page width less 20 points at each side and 60 % of its height;
        // the smaller scale wins. A canvas of 800 x 600 gives 555 / 800 = 0.69375, so x0 is 20,
        // the height 416.25 and y0 = 842 - 486.25 = 355.75. PDF counts y from the bottom.
        const double sc = std::min((595.0 - 40) / cw(), 0.6 * 842 / ch());
        const double x0 = (595 - cw() * sc) / 2, y0 = 842 - (ch() * sc + 70);
        const auto ws = words(pdf);
        const Word* title = findWord(ws, "Quartz");
        QVERIFY(title);
        // Half of 595 is 297.5, so the heading is centred on the page, within the tolerance of the
        // font's widths.
        QVERIFY2(std::abs((title->xMin + title->xMax) / 2 - 297.5) < 4,
                 std::to_string(title->xMin).c_str());
        // The word boxes count from the top, the page from the bottom, hence the subtraction from
        // 842. The box has to reach across the base line, 50 points below the top edge.
        QVERIFY(title->yMin < 842 - 792 && title->yMax > 842 - 792 - 2);  // base line at 792
        const Word* sub = findWord(ws, "Rock");
        QVERIFY(sub);
        QVERIFY2(std::abs(sub->yMax - (842 - (y0 - 20))) < 4, std::to_string(sub->yMax).c_str());
        const Word* foot = findWord(ws, "Created");
        QVERIFY(foot);
        // The footer starts at the left edge of the picture, not of the page, and sits 15 points
        // above the bottom.
        QVERIFY(std::abs(foot->xMin - x0) < 1 && std::abs(foot->yMax - (842 - 15)) < 3);
        const auto list = peers::run("pdfimages", {"-list", pdf}).out;
        QVERIFY2(list.find("jpeg") != std::string::npos, list.c_str());
        // The listed size equals the canvas, so the picture is embedded with all its pixels and
        // only its drawing is scaled.
        QVERIFY(QString::fromStdString(list).simplified().contains(
            QString("%1 %2").arg(cw()).arg(ch())));

        QCOMPARE(
            peers::run("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, img("page")}).exitCode,
            0);
        // At 72 dots per inch one pixel is one point, which lets the positions computed above
        // serve directly as pixel coordinates.
        const QImage page(QString::fromStdString(img("page.png")));
        // The picture on white: its corner is white, its middle is the crystal.
        QCOMPARE(page.pixel(static_cast<int>(x0) + 3, static_cast<int>(842 - y0 - ch() * sc) + 3),
                 qRgb(255, 255, 255));
        // (A face turned to the light is nearly white too: a share of the picture is looked at,
        // not one pixel.)
        const QRect picture(static_cast<int>(x0), static_cast<int>(842 - y0 - ch() * sc),
                            static_cast<int>(cw() * sc), static_cast<int>(ch() * sc));
        // Every second pixel in both directions is looked at, a quarter of the area, and a tenth
        // of those must be inked. For 555 x 416 that means more than 5772 of some 57720 samples.
        int inked = 0;
        for (int y = picture.top(); y <= picture.bottom(); y += 2)
            for (int x = picture.left(); x <= picture.right(); x += 2)
                inked += qGray(page.pixel(x, y)) < 245;
        QVERIFY2(inked > picture.width() * picture.height() / 4 / 10,
                 std::to_string(inked).c_str());
        // The view on screen keeps its background.
        QCOMPARE(views::viewState().sceneColors[1], bg);
        // The canvas is drawn again for this, so it shows the present state of the scene and not
        // merely the stored colour.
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
        // A line edit normally leaves its cursor behind the last character and scrolls there,
        // hiding the beginning. The position is checked after the dialog was shown, because
        // showing it could move the cursor.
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
        // The text is held to the same 20-point margins as the picture, with one point of
        // tolerance, and stays centred after it was made smaller.
        QVERIFY2(first->xMin >= 19 && last->xMax <= 595 - 19, std::to_string(last->xMax).c_str());
        QVERIFY(std::abs((first->xMin + last->xMax) / 2 - 297.5) < 4);
    }

    void pdfThatCannotBeOpenedIsReportedAndLeavesNothing() {
        // The parent folder does not exist, so the PDF cannot be created there.
        s->dialogs.fileAnswers = {img("missing/quartz.pdf")};
        exports::pictureHooks().runPdfDialog = [](exports::dlgPDF& d) { d.reject(); };
        exports::exportPDFFile();
        QCOMPARE(s->dialogs.shown.back().prompt,
                 "Could not open PDF file : " + img("missing/quartz.pdf"));
        QVERIFY(!s->desktop.busy);
        noScratchLeft();
        // A dialog closed without OK leaves the texts empty, and the page is still written.
        exports::pictureHooks().runPdfDialog = [](exports::dlgPDF& d) { d.reject(); };
        // reject() called directly still lets the page be written, whereas the Cancel button and
        // Esc end the export. The dialog's result alone therefore does not say whether the user
        // cancelled.
        s->dialogs.fileAnswers = {img("empty.pdf")};
        s->dialogs.msgAnswers = {platform::vbYes};
        exports::exportPDFFile();
        QCOMPARE(peers::field(peers::run("pdfinfo", {img("empty.pdf")}).out, "Pages:"),
                 std::string("1"));
        // Answering Yes hands the file to the desktop, once, with its full path.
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
        // Read before the export, since the command must leave the scene's background alone or
        // restore it when it is cancelled half-way.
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
        // The title in the document information is encoded apart from the text on the page, so
        // both are read back.
        QCOMPARE(peers::field(peers::run("pdfinfo", {pdf}).out, "Title:"), std::string("α-Quarz"));
        const std::string text = peers::run("pdftotext", {"-q", pdf, "-"}).out;
        QVERIFY2(text.find("α-Quarz\n") != std::string::npos, text.c_str());
        QVERIFY2(text.find("Größe α-quartz\n") != std::string::npos, text.c_str());
        QVERIFY2(text.find(exports::kPdfFooter) != std::string::npos, text.c_str());
        QVERIFY2(text.find('?') == std::string::npos || text.find("?-") == std::string::npos,
                 text.c_str());
        // This is how pdffonts names a TrueType font addressed by glyph number, which is not bound
        // to one 8-bit character set as a simple font is.
        QVERIFY(peers::run("pdffonts", {pdf}).out.find("CID TrueType") != std::string::npos);
    }

    // A scratch folder whose path holds ".gif" or ".png" still gives the page its picture.
    void pdfHasItsPictureWhateverTheScratchFolderIsCalled() {
        // The global folder is swapped for this one command and put back before the first check,
        // as a failing check would return at once and leave it changed for later tests.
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
        // noScratchLeft() looks at the usual folder, so the substituted one is checked here by
        // itself.
        QVERIFY(fs::is_empty(tmp));
    }

    // The private scratch folder taken away while the program runs (a logout's clean-up) is
    // made again for the snapshot, so pictures are still saved.
    void aLostScratchFolderIsMadeAgainForThePicture() {
        const std::string tmp = platform::folders().TMP;
        fs::remove_all(tmp);
        w->SaveImage(img("again.png"), 0, 0, false);
        QCOMPARE(peers::field(identify(img("again.png")), "Geometry:"), geometry());
        // Masked to the permission bits, the mode must equal owner-only access. A folder made
        // again with the default mode could be open to other accounts.
        QCOMPARE(fs::status(tmp).permissions() & fs::perms::all, fs::perms::owner_all);
        noScratchLeft();
    }

    // The page is never written without its picture: an empty or unreadable JPEG is refused
    // with the reason, no file is written and no success is told.
    void pdfRefusesABrokenPicture_data() {
        QTest::addColumn<QByteArray>("picture");
        QTest::newRow("empty") << QByteArray();
        // This one begins like a JPEG and then breaks off, so a look at the first bytes alone
        // would accept it.
        QTest::newRow("not a picture") << QByteArray("\xFF\xD8\xFF\xE0 nothing after the marker");
    }
    void pdfRefusesABrokenPicture() {
        QFETCH(QByteArray, picture);
        // The stream is a temporary and closes at the end of the statement, so the bytes are on
        // disk before WritePDF reads them.
        std::ofstream(img("broken.jpg"), std::ios::binary)
            .write(picture.constData(), picture.size());
        // The two calls belong together: the first keeps the target and the title in the module's
        // state, the second writes the page.
        exports::OpenPDF(img("broken.pdf"), "Quartz");
        // On this level the failure is an exception and no box appears; the menu command is what
        // turns it into a message for the user.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 exports::WritePDF(img("broken.jpg"), "Rock crystal", cw(), ch()));
        QVERIFY(!fs::exists(img("broken.pdf")));
        QVERIFY(s->dialogs.shown.empty());
        // A picture the command cannot make (a scratch folder that cannot be made) is told the
        // same way.
        exports::pdfModule() = {};
        // The module was just cleared because the exception broke off a document in progress; the
        // command has to start from an empty state.
        s->dialogs.fileAnswers = {img("broken.pdf")};
        exports::pictureHooks().runPdfDialog = [](exports::dlgPDF& d) { d.OKButton_Click(); };
        const std::string scratch = platform::folders().TMP;
        // A folder cannot be made below a regular file, whatever the permissions, so the snapshot
        // fails even when the tests run as root.
        platform::folders().TMP = img("broken.jpg") + "/under a file/";
        trigger("mnuE2D(4)");
        platform::folders().TMP = scratch;
        // Exactly one box: the reason. A second one would be the question whether to view a PDF
        // that does not exist.
        QCOMPARE(s->dialogs.shown.size(), size_t(1));
        QVERIFY2(s->dialogs.shown[0].prompt.rfind("The PDF file could not be written:", 0) == 0,
                 s->dialogs.shown[0].prompt.c_str());
        QVERIFY(!fs::exists(img("broken.pdf")));
        QVERIFY(!s->desktop.busy);
    }

    // ---- 3D Import -----------------------------------------------------------------------------

    // Neither format is read: the user is told so at once, instead of choosing a file for nothing.
    void importItemsSayTheFormatIsNotRead() {
        // The number of faces stands for the loaded crystal: it must be the same after both items.
        const int faces = mBFDHQV4::engine().faceCount;
        // The import items switch to the crystal view before they speak, as the exports do, so the
        // test starts from another tab.
        w->selectDisplayTab(3);
        trigger("mnuI3D(0)");
        trigger("mnuI3D(1)");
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

// Supplies main() with an application object, which widgets need, and runs the slots in the order
// they are declared. The moc output is included after it because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(PictureCommandsTest)
#include "picture_commands_gltest.moc"
