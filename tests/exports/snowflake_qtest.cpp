// The snowflake generator as the user meets it: drawing by click and keys, the animation and
// its stop by Esc and by a click, black and white, saving JPEG, GIF and transparent PNG (read
// back by ImageMagick), the overwrite question and a failed write, the automatic save and the
// clipboard.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <functional>

#include "exports/qt/picture_support.h"
#include "exports/qt/snowflake_window.h"
#include "peer_tools.h"
#include "platform/folders.h"
#include "platform/testing/scripted.h"

using exports::qt::frmSNOW;

namespace {

// The colour behind the flake outside black and white mode; the window reports the same colour
// packed as 55 << 16.
const QColor kNight(0, 0, 55);

// Calls onEvents each time the window lets events through, which lets a test act in the middle of
// an animation that blocks its caller.
struct HookedDesktop : platform::testing::ScriptedDesktop {
    std::function<void()> onEvents;
    void processEvents() override {
        // The scripted handling comes first, so the hook sees the state after it.
        ScriptedDesktop::processEvents();
        if (onEvents) onEvents();
    }
};

// The save dialog answers a name and a filter (1 JPEG, 2 GIF, 3 PNG).
struct FilterDialogs : platform::testing::ScriptedDialogs {
    // One entry is taken per accepted dialog. Once the queue is empty, the filter index stays as
    // the window set it.
    std::deque<int> filters;
    bool saveFile(FileDialog& d) override {
        // A cancelled dialog returns here and uses up no filter, so the remaining answers and
        // filters still match.
        if (!ScriptedDialogs::saveFile(d)) return false;
        if (!filters.empty()) {
            d.filterIndex = filters.front();
            filters.pop_front();
        }
        return true;
    }
};

// Binary mode, because the JPEG signature is compared byte by byte. A file that cannot be opened
// reads as empty.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Share of pixels that differ from the colour.
double coverage(const QImage& img, const QColor& background) {
    // A pixel counts as soon as it differs at all, so the smoothed rims of the flake are included.
    long n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) != background;
    return double(n) / (img.width() * img.height());
}

}  // namespace

// Each test opens its own window, while desktop, dialogs and beeps are shared members that init
// sets back. The window reaches them through the installed platform services and the picture hook,
// so a test prepares its answers first, then acts, then reads the counters.
class SnowflakeTest : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    // Created anew for every test in init and released in cleanup; the two members below are
    // installed over its own desktop and dialogs.
    std::unique_ptr<platform::testing::Scripted> scripted;
    HookedDesktop desktop;
    FilterDialogs dialogs;
    int beeps = 0;

    std::unique_ptr<frmSNOW> open() {
        auto w = std::make_unique<frmSNOW>(nullptr);
        // The unique_ptr owns the window. Were it to delete itself on close, it would be destroyed
        // twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // The height adds the display's offset from the top to a fixed amount, so the room for the
        // flake does not depend on how tall the toolbar is.
        w->resize(420, 300 + w->display()->y() + 40);
        // Qt holds back the resize event of a window that is not shown, so the layout is asked for
        // directly.
        w->Form_Resize();
        return w;
    }
    // The name is appended without a separator, so DIR_IMAGE must end with one. An empty name
    // gives the folder itself.
    QString image(const QString& name) const {
        return QString::fromStdString(platform::folders().DIR_IMAGE) + name;
    }

  private slots:
    void initTestCase() {
        // The variables must be set before initFolders, which works out the user folders. This
        // keeps the test out of the real home folder.
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        qunsetenv("XDG_RUNTIME_DIR");
        platform::initFolders((home.path() + "/inst").toStdString());
        platform::createUserFolders();
    }
    void init() {
        scripted = std::make_unique<platform::testing::Scripted>();
        desktop = HookedDesktop();
        dialogs = FilterDialogs();
        // Has to follow the creation of Scripted, which would otherwise put its own desktop in
        // place of this one.
        platform::installDesktop(&desktop);
        platform::installDialogs(&dialogs);
        // The save state outlives a window, so what one test saved could otherwise show up in the
        // next one's dialog.
        exports::qt::snowSaveState() = {};
        beeps = 0;
        exports::pictureHooks().beep = [this] { ++beeps; };
        // Several tests count the files in this folder, so it starts empty.
        QDir(image("")).removeRecursively();
        QDir().mkpath(image(""));
    }
    void cleanup() {
        // The beep hook captures this object and must not outlast the test.
        exports::pictureHooks() = {};
        scripted.reset();
    }

    void loadsWithItsControlsAndDrawsOnAClick() {
        auto w = open();
        QCOMPARE(w->windowTitle(), QString("Snowflake Generator"));
        QCOMPARE(w->statusText(),
                 QString("Click on display to generate a random snowflake; Double-click for "
                         "animation (stop with ESC or click)"));
        QCOMPARE(w->button(1)->toolTip(), QString("Save Image"));
        QCOMPARE(w->button(2)->toolTip(), QString("Copy Snowflake "));
        QCOMPARE(w->button(3)->toolTip(), QString("Use Black/White"));
        QVERIFY(w->button(3)->isCheckable() && !w->button(3)->isChecked());
        QCOMPARE(w->slRMAX()->minimum(), -50);
        QCOMPARE(w->slRMAX()->maximum(), -20);
        QCOMPARE(w->slRMAX()->value(), -50);
        QCOMPARE(w->slALPHA()->value(), 33);
        QCOMPARE(w->cbHEX()->toolTip(), QString("Draw remnant hexagon plate with random diameter"));
        QCOMPARE(w->cbSAVE()->text(), QString("Automatically save all images"));
        QCOMPARE(w->display()->cursor().shape(), Qt::PointingHandCursor);
        // Opening the window draws nothing by itself; the count below starts from zero.
        QCOMPARE(w->drawings(), 0);

        // The generator seeds itself from the clock at every drawing, and a rare flake leaves
        // its very centre dim: a fixed seed draws the same flake at whatever moment the click
        // comes.
        w->setRandom(std::make_unique<exports::snow::Random>(1));
        QTest::mouseClick(w->display(), Qt::LeftButton);
        QCOMPARE(w->drawings(), 1);
        // The busy pointer came on once for the drawing, and the next check sees it taken off
        // again.
        QCOMPARE(desktop.busyOn, 1);
        QVERIFY(!desktop.busy);
        const QImage img = w->drawing();
        QCOMPARE(img.size(), w->display()->size());
        QCOMPARE(w->shown(), img);
        QCOMPARE(img.pixelColor(0, 0), kNight);
        const double c = coverage(img, kNight);
        // Neither an empty display nor one filled to the rim passes.
        QVERIFY2(c > 0.05 && c < 0.9, qPrintable(QString::number(c)));
        // White seeds on the night: the centre is the brightest.
        const QColor mid = img.pixelColor(img.width() / 2, img.height() / 2);
        QVERIFY(mid.red() > 100 && mid.red() == mid.green());

        // Mirror in the horizontal axis through the centre, up to the smoothing of the edges.
        long diff = 0;
        // Compares each row of the upper half with its mirror row. The limit is a twentieth of the
        // pixel count: at 400 x 300 a sum of 6000 over 60000 pairs, or 0.1 levels of red per pair.
        for (int y = 0; y < img.height() / 2; ++y)
            for (int x = 0; x < img.width(); ++x)
                diff += std::abs(img.pixelColor(x, y).red() -
                                 img.pixelColor(x, img.height() - 1 - y).red());
        QVERIFY2(diff < long(img.width()) * img.height() / 20, qPrintable(QString::number(diff)));

        // Space and the arrow keys draw too; other keys do not.
        QTest::keyClick(w.get(), Qt::Key_Space);
        QTest::keyClick(w.get(), Qt::Key_Left);
        QTest::keyClick(w.get(), Qt::Key_A);
        // The click, the space bar and the left arrow make three; the A adds none.
        QCOMPARE(w->drawings(), 3);
        QVERIFY(w->drawing() != img);
    }

    void aSeededGeneratorRepeatsItsFlake() {
        auto w = open();
        w->setRandom(std::make_unique<exports::snow::Random>(5));
        w->remoteDraw();
        // A copy of its own, so that the second drawing cannot alter the picture it is compared
        // with.
        const QImage first = w->drawing().copy();
        // Drawing has moved the first generator on, so a new one with the same seed is needed to
        // start the sequence over.
        w->setRandom(std::make_unique<exports::snow::Random>(5));
        w->remoteDraw();
        QCOMPARE(w->drawing(), first);
    }

    void animationRunsUntilEscOrAClick() {
        auto w = open();
        desktop.escAfterPolls = 2;  // Esc found after the third flake
        w->pb_DblClick();
        QCOMPARE(w->drawings(), 3);
        QVERIFY(!w->animating());
        // Each flake stays about 2.5 s: a wait up to 2 s from its start, then half a second.
        QVERIFY2(desktop.paused > 3 * 2.0, qPrintable(QString::number(desktop.paused)));
        QCOMPARE(desktop.busyOn, 0);  // no busy pointer while animating

        // Esc is out of play from here on, which leaves the click as the one thing that can end
        // the animation.
        desktop.escAfterPolls = -1;
        int frames = 0;
        // Runs inside pb_DblClick. The counter passes 4 a single time, so one click is sent even
        // if handling it lets further events through.
        desktop.onEvents = [&] {
            if (w->animating() && ++frames == 4) QTest::mouseClick(w->display(), Qt::LeftButton);
        };
        w->pb_DblClick();
        // The hook refers to local variables and has to be removed before they go out of scope.
        desktop.onEvents = nullptr;
        QVERIFY(!w->animating());
        // Four frames, and perhaps the click's own flake.
        QVERIFY2(w->drawings() >= 3 + 4 && w->drawings() <= 3 + 5,
                 qPrintable(QString::number(w->drawings())));
        const int drawn = w->drawings();
        // Esc is found at the first poll, after one flake. That one flake also shows that the
        // earlier click does not stop the new animation before it draws.
        desktop.escAfterPolls = 0;
        w->pb_DblClick();  // the stop was for that animation only
        QCOMPARE(w->drawings(), drawn + 1);
    }

    void blackAndWhiteSwitchesTheColours() {
        auto w = open();
        // Switching the colours draws a flake without any click, so the picture can be examined at
        // once.
        w->button(3)->trigger();
        QVERIFY(w->blackWhite());
        QCOMPARE(w->backColour(), 0xFFFFFF);
        // Packed with blue in the high byte: 55 << 16 is red 0, green 0, blue 55.
        QCOMPARE(w->flakeColour(), 55 << 16);
        const QImage img = w->drawing();
        QCOMPARE(img.pixelColor(0, 0), QColor(Qt::white));
        const QColor mid = img.pixelColor(img.width() / 2, img.height() / 2);
        QVERIFY(mid.red() < 150 && mid.red() == mid.blue());  // grey to black
        w->button(3)->trigger();
        QVERIFY(!w->blackWhite());
        QCOMPARE(w->backColour(), 55 << 16);
        QCOMPARE(w->drawing().pixelColor(0, 0), kNight);
        // One flake for each of the two switches.
        QCOMPARE(w->drawings(), 2);
    }

    void savesJpegGifAndTransparentPng() {
        auto w = open();
        w->remoteDraw();
        const QString base = image("flake");
        // The second name's own extension names an offered type: it decides over the filter.
        dialogs.fileAnswers = {base.toStdString(), (base + ".gif").toStdString(),
                               (base + ".txt").toStdString()};
        // The first name has no extension and takes .jpg from filter 1. The second keeps .gif
        // although the filter says JPEG. In the third, .txt is not an offered type, so filter 3
        // decides and flake.png is written.
        dialogs.filters = {1, 1, 3};
        for (int i = 0; i < 3; ++i) w->Toolbar1_ButtonClick(1);
        QCOMPARE(dialogs.fileDialogs.front().title, std::string("Save Image"));
        QCOMPARE(dialogs.fileDialogs.front().fileName, std::string("snowflake"));
        QCOMPARE(dialogs.fileDialogs.front().initDir, platform::folders().DIR_IMAGE);
        QCOMPARE(
            dialogs.fileDialogs.front().filter,
            std::string(
                "JPEG Image (*.jpg)|*.jpg|GIF Image (*.gif)|*.gif|Transparent PNG (*.png)|*.png"));
        // One beep for each picture saved.
        QCOMPARE(beeps, 3);
        QVERIFY(dialogs.shown.empty());

        const QSize size = w->drawing().size();
        // ImageMagick reports format, width, height and quality, so the JPEG quality of 90 is
        // checked as well.
        auto jpg =
            peers::run("identify", {"-format", "%m %w %h %Q", (base + ".jpg").toStdString()});
        QCOMPARE(QString::fromStdString(jpg.out),
                 QString("JPEG %1 %2 90").arg(size.width()).arg(size.height()));
        // GIF and PNG: the night background transparent, the flake not.
        for (const char* ext : {".gif", ".png"}) {
            const std::string f = (base + ext).toStdString();
            // Prints four words: the format, the alpha setting, then the alpha of the corner pixel
            // and of the centre pixel, where 0 is transparent and 1 opaque.
            auto r = peers::run("convert",
                                {f, "-format",
                                 "%m %A %[fx:p{0,0}.a] %[fx:p{" + std::to_string(size.width() / 2) +
                                     "," + std::to_string(size.height() / 2) + "}.a]",
                                 "info:"});
            QVERIFY2(r.exitCode == 0, r.out.c_str());
            const QStringList parts = QString::fromStdString(r.out).split(' ');
            QCOMPARE(parts.size(), 4);
            QCOMPARE(parts[0], QString(ext == std::string(".gif") ? "GIF" : "PNG"));
            // ImageMagick versions word the alpha setting differently, so the two answers that
            // mean no alpha are ruled out instead of one being required.
            QVERIFY2(parts[1] != "Undefined" && parts[1] != "False", r.out.c_str());
            QCOMPARE(parts[2], QString("0"));
            QCOMPARE(parts[3], QString("1"));
        }
        // The scratch picture the conversions read lived in the private scratch folder, and went.
        QVERIFY(
            !QFileInfo::exists(QString::fromStdString(platform::folders().DIR_APP) + "tmp.bmp"));
        QVERIFY(QDir(QString::fromStdString(platform::folders().TMP))
                    .entryList({"*.bmp"}, QDir::Files)
                    .isEmpty());
        // Exactly the three pictures: no flake.txt and no leftover beside them.
        QCOMPARE(QDir(image("")).entryList(QDir::Files).size(), 3);
    }

    void blackAndWhitePngIsTransparentWhite() {
        auto w = open();
        w->button(3)->trigger();
        dialogs.fileAnswers = {image("bw.png").toStdString()};
        dialogs.filters = {3};
        w->SaveImage();
        const QImage png(image("bw.png"));
        QCOMPARE(png.pixelColor(0, 0).alpha(), 0);
        // QColor::rgb leaves the alpha out, so this compares the colour beneath the transparency,
        // which must remain white.
        QCOMPARE(png.pixelColor(0, 0).rgb(), QColor(Qt::white).rgb());
    }

    void asksBeforeOverwritingAndReportsAFailedWrite() {
        auto w = open();
        w->remoteDraw();
        const std::string target = image("snowflake.jpg").toStdString();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the window looks for it.
        std::ofstream(target) << "keep me";
        // The name comes without an extension, so the question must be about the finished name,
        // snowflake.jpg.
        dialogs.fileAnswers = {image("snowflake").toStdString()};
        dialogs.msgAnswers = {platform::vbNo};
        w->SaveImage();
        QCOMPARE(dialogs.shown.size(), size_t(1));
        QCOMPARE(dialogs.shown[0].prompt,
                 "File already exists. Do you want to overwrite it?\n" + target);
        // After No the old content is untouched, and the missing beep shows that nothing counted
        // as saved.
        QCOMPARE(readAll(target), std::string("keep me"));
        QCOMPARE(beeps, 0);

        dialogs.fileAnswers = {target};
        dialogs.msgAnswers = {platform::vbYes};
        w->SaveImage();
        // FF D8 are the first two bytes of a JPEG file, so the old text has really been replaced.
        QCOMPARE(readAll(target).substr(0, 2), std::string("\xFF\xD8"));
        QCOMPARE(beeps, 1);

        // A folder that is not there: said, not beeped, nothing written.
        dialogs.shown.clear();
        // Each type is tried, since GIF and PNG go through a conversion that JPEG does not need to
        // share.
        for (int filter : {1, 2, 3}) {
            dialogs.fileAnswers = {image("no/such/folder/flake").toStdString()};
            dialogs.filters = {filter};
            w->SaveImage();
        }
        QCOMPARE(dialogs.shown.size(), size_t(3));
        for (const auto& box : dialogs.shown)
            QVERIFY2(QString::fromStdString(box.prompt).startsWith("Error - Cannot write "),
                     box.prompt.c_str());
        // Still the one beep from the successful save above.
        QCOMPARE(beeps, 1);
        QVERIFY(!desktop.busy);

        // Cancel: nothing.
        dialogs.shown.clear();
        // An answer without a value stands for a cancelled dialog.
        dialogs.fileAnswers = {std::nullopt};
        w->SaveImage();
        QVERIFY(dialogs.shown.empty());
    }

    void savesEveryFlakeAutomaticallyWhenAsked() {
        auto w = open();
        w->cbSAVE()->setChecked(true);
        w->remoteDraw();
        const QStringList saved = QDir(image("")).entryList({"snowflake_*.jpg"}, QDir::Files);
        QCOMPARE(saved.size(), 1);
        QVERIFY2(QRegularExpression("^snowflake_\\d{6}_\\d{6}\\.jpg$").match(saved[0]).hasMatch(),
                 qPrintable(saved[0]));
        // The prefix snowflake_ is 10 characters long and the stamp 13: six digits, an underscore,
        // six digits.
        const QString stamp = saved[0].mid(10, 13);
        // The pattern above would accept a month of 13; reading the stamp as a date and time does
        // not.
        QCOMPARE(QDateTime::fromString(stamp, "MMddyy_HHmmss").isValid(), true);
        QVERIFY(dialogs.shown.empty());

        // When the folder has gone, the status line says so; no box stops the animation.
        QDir(image("")).removeRecursively();
        w->remoteDraw();
        QVERIFY2(w->statusText().startsWith("Cannot write " + image("snowflake_")),
                 qPrintable(w->statusText()));
        QVERIFY(dialogs.shown.empty());
        // Once the folder is back, the next successful save replaces the error in the status line
        // with the usual prompt.
        QDir().mkpath(image(""));
        w->remoteDraw();
        QVERIFY(w->statusText().startsWith("Click on display"));
    }

    void copiesTheFlakeToTheClipboard() {
        auto w = open();
        w->remoteDraw();
        // Emptied first, so that an older picture cannot pass for the copy.
        QGuiApplication::clipboard()->clear();
        w->button(2)->trigger();
        // The clipboard may return another pixel format, and images of different formats can
        // compare as unequal, so both are brought to the same one.
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                 w->shown().convertToFormat(QImage::Format_RGB32));
        QCOMPARE(beeps, 1);
    }

    void maximisingDrawsANewFlakeAndResizingDoesNot() {
        auto w = open();
        w->show();
        // The window has to be on screen, because resizing and maximising arrive as events from
        // the window system.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const int before = w->drawings();
        w->resize(w->width() + 40, w->height() + 30);
        QCoreApplication::processEvents();
        QCOMPARE(w->drawings(), before);
        // The existing flake is fitted to the new size of the display, with no new one drawn.
        QCOMPARE(w->drawing().size(), w->display()->size());
        w->showMaximized();
        // The window system answers in its own time, so the check is repeated until it holds or
        // times out.
        QTRY_COMPARE(w->drawings(), before + 1);
        QTRY_COMPARE(w->drawing().size(), w->display()->size());
        w->showNormal();
        // Leaving the maximised state draws a flake too, unlike the plain resize above.
        QTRY_COMPARE(w->drawings(), before + 2);
    }
};

// Supplies main with a QApplication, which the widgets need. The moc file is included after the
// class because Q_OBJECT stands in a source file, not a header.
QTEST_MAIN(SnowflakeTest)
#include "snowflake_qtest.moc"
