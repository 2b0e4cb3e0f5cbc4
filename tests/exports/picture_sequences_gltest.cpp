// The image sequence and the animated GIF as a user makes them in the real main window, with
// the real 3D view, and the Animation Options dialog that sets them up. Every file is read back
// by a real reader.
#include "picture_window_fixture.h"

using namespace picturetest;

namespace {

// Scripted dialogs that also run a look of the test's at every box, while it is shown.
struct WatchingDialogs : platform::testing::ScriptedDialogs {
    std::function<void(const std::string& prompt)> onBox;
    int msgBox(const std::string& prompt, int style, const std::string& title) override {
        if (onBox) onBox(prompt);
        return ScriptedDialogs::msgBox(prompt, style, title);
    }
};

// Files of a folder, by name.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Angle in degrees of the rotation that takes a to b (3x3 parts, column order).
double turnBetween(const std::array<float, 16>& a, const std::array<float, 16>& b) {
    double trace = 0;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) trace += double(a[i + 4 * k]) * b[i + 4 * k];
    return std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)) * 180 / M_PI;
}

}  // namespace

class PictureSequencesTest : public QObject, protected PictureWindow {
    Q_OBJECT

  private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    void animationOptionsDialog() {
        exports::dlgMOVIE d;
        QCOMPARE(d.windowTitle(), QString("  Animation Options"));
        QCOMPARE(d.ta->toPlainText(),
                 QString("Quality:  90 %\nFrames:  10\nRange:   180 deg\nStep:   18.0 deg"));
        d.slN->setValue(7);
        QCOMPARE(d.ta->toPlainText().split('\n').last(), QString("Step:   25.71 deg"));
        QCOMPARE(exports::dlgMOVIE::tipText(d.slD), QString("150 msec"));
        d.setGif(false);
        QVERIFY(d.tfW->isHidden());
        d.setGif(true);
        QVERIFY(!d.tfW->isHidden());
        // The caption's input box: rounded, kept within the slider's range.
        s->dialogs.inputAnswers = {std::string("2.5"), std::string("1000"), std::string("")};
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
        d.Frame_Click(1);
        QCOMPARE(d.slN->value(), 100);
        d.Frame_Click(2);
        QCOMPARE(d.slQ->value(), 70);
        d.Frame_Click(3);
        QCOMPARE(d.slR->value(), 5);
        for (auto [typed, kept] :
             {std::pair{" 320 ", 320}, {"16", 16}, {"800", 800}, {"200.5", 200}}) {
            d.setResult(0);
            d.tfW->setText(typed);
            d.op[3]->setChecked(true);
            d.OKButton_Click();
            QCOMPARE(exports::animationSettings().jW, int16_t(kept));
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        QCOMPARE(exports::animationSettings().jX, int16_t(3));
        // A width the GIF cannot have is named with what the field takes; the dialog stays,
        // with the width as it was.
        for (const char* typed :
             {"abc", "", "0", "5", "1000", "99999", "1e999", "-1E999", "2e-999"}) {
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
        d.setResult(0);
        d.OKButton_Click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        d.CancelButton_Click();
        QCOMPARE(exports::animationSettings().jN, int16_t(-1));
    }

    void sequenceTurnsByTheRangeOverNMinusOneSteps() {
        std::array<float, 16> before{};
        views::glScene->CX_GetMatrix(before);
        s->dialogs.fileAnswers = {img("quartz_sequence.jpg")};
        exports::pictureHooks().runMovieDialog = [](exports::dlgMOVIE& d) {
            d.slN->setValue(10);
            d.slR->setValue(180);
            d.slQ->setValue(75);
            d.op[2]->setChecked(true);
            d.OKButton_Click();
        };
        std::ofstream(img("quartz_sequence_003.jpg")) << "stale frame";
        trigger("mnu4(0)");
        QCOMPARE(s->dialogs.fileDialogs[0].title, std::string("Save Crystal Animation"));
        QCOMPARE(s->dialogs.fileDialogs[0].fileName, std::string("quartz_sequence"));
        QCOMPARE(frame.matrices.size(), size_t(10));
        for (size_t i = 1; i < frame.matrices.size(); ++i)
            QVERIFY2(std::abs(turnBetween(frame.matrices[i - 1], frame.matrices[i]) - 20) < 0.01,
                     std::to_string(turnBetween(frame.matrices[i - 1], frame.matrices[i])).c_str());
        std::array<float, 16> after{};
        views::glScene->CX_GetMatrix(after);
        for (int k = 0; k < 16; ++k)
            QVERIFY2(std::abs(before[k] - after[k]) < 1e-4, std::to_string(k).c_str());
        for (int i = 1; i <= 10; ++i) {
            const std::string f = img("quartz_sequence_" + std::string(i < 10 ? "00" : "0") +
                                      std::to_string(i) + ".jpg");
            const std::string id = identify(f);
            QCOMPARE(peers::field(id, "Quality:"), std::string("75"));
            QCOMPARE(peers::field(id, "Geometry:"), geometry());
        }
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
            d.slN->setValue(2);
            d.slR->setValue(360);
            d.op[1]->setChecked(true);
            d.OKButton_Click();
        };
        exports::SaveMovie(2);
        const QImage a(QString::fromStdString(img("turn_001.png"))),
            b(QString::fromStdString(img("turn_002.png")));
        QCOMPARE(a.size(), QSize(cw(), ch()));
        int differ = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) differ += a.pixel(x, y) != b.pixel(x, y);
        QVERIFY2(differ < a.width() * a.height() / 500, std::to_string(differ).c_str());
    }

    void animatedGifOfTwelveFramesAt200Pixels() {
        s->dialogs.fileAnswers = {img("movie.gif")};
        s->dialogs.msgAnswers = {platform::vbOK, platform::vbNo};
        exports::pictureHooks().runMovieDialog = [](exports::dlgMOVIE& d) {
            QVERIFY(!d.tfW->isHidden());
            d.slN->setValue(12);
            d.slD->setValue(200);
            d.tfW->setText("200");
            d.OKButton_Click();
        };
        trigger("mnuE3D(4)");
        QCOMPARE(s->dialogs.fileDialogs[0].filterIndex, 3);
        const std::string gif = img("movie.gif");
        const auto gt = peers::run("giftext", {gif}).out;
        QCOMPARE(peers::count(gt, "Image #"), size_t(12));
        QCOMPARE(peers::count(gt, "DelayTime: 20\n"), size_t(12));
        const int h = static_cast<int>(std::nearbyint(ch() * (200.0f / cw())));
        QVERIFY(gt.find("Screen Size - Width = 200, Height = " + std::to_string(h) + ".") !=
                std::string::npos);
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
        s->dialogs.fileAnswers = {img("clip.x.gif"), img("clip.jpg")};
        s->dialogs.msgAnswers = {platform::vbNo, platform::vbNo};
        exports::SaveMovie(3);
        exports::SaveMovie(1);
        QCOMPARE(s->dialogs.shown.size(), size_t(2));
        QVERIFY(s->dialogs.shown[0].prompt.find(img("clip.gif")) != std::string::npos);
        QVERIFY(s->dialogs.shown[1].prompt.find(img("clip_001.jpg")) != std::string::npos);
        QCOMPARE(peers::run("cat", {img("clip_001.jpg")}).out, std::string("old"));
        QVERIFY(!fs::exists(img("clip_002.jpg")));
    }

    void failedAssemblyLeavesNoGifAndNoFrames() {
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
        bool looked = false;
        exports::pictureHooks().runMovieDialog = [&](exports::dlgMOVIE& d) {
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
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
            for (QWidget* c : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (c->isVisible()) {
                    QVERIFY2(d.rect().contains(c->geometry()), qPrintable(c->objectName()));
                    for (QWidget* o : shown)
                        QVERIFY2(!o->geometry().intersects(c->geometry()),
                                 qPrintable(o->objectName() + " " + c->objectName()));
                    shown << c;
                }
            looked = true;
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
        watching.fileAnswers = {img("fast.gif")};
        watching.msgAnswers = {platform::vbOK, platform::vbNo};
        std::vector<std::string> seen;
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
        platform::installDialogs(&s->dialogs);
        QCOMPARE(watching.shown.size(), size_t(2));
        QCOMPARE(watching.shown[1].prompt,
                 std::string("View in Web Browser?\n(No shows it on the Web tab.)"));
        QVERIFY2(seen == std::vector<std::string>{"fast.gif"},
                 qPrintable(QString::fromStdString(std::accumulate(
                     seen.begin(), seen.end(), std::string(),
                     [](std::string a, const std::string& b) { return a + " " + b; }))));
        const auto gt = peers::run("giftext", {img("fast.gif")}).out;
        QCOMPARE(peers::count(gt, "Image #"), size_t(5));
        QCOMPARE(peers::count(gt, "DelayTime: 2\n"), size_t(5));
        QCOMPARE(filesIn(dir), std::vector<std::string>{"fast.gif"});
        noScratchLeft();
    }
};

QTEST_MAIN(PictureSequencesTest)
#include "picture_sequences_gltest.moc"
