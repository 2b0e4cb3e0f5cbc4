// picturetest::PictureWindow: the main window and its 3D view for the picture commands' tests.
#pragma once
// The real main window with its real 3D view, showing a sphere-like crystal titled "Quartz",
// for the tests of the picture commands: a home folder of the test's own, the picture hooks
// counting beeps and noting the addresses shown, a status line that notes the scene's
// orientation at each frame saved; and the PDF reader the tests check the pages with.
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

namespace picturetest {

namespace fs = std::filesystem;
using shell::qt::frmQV4;

// The recording frame that also notes the scene's orientation at every status text, so the
// turn between two frames of a sequence can be measured.
struct OrientationFrame : platform::testing::RecordingFrame {
    std::vector<std::array<float, 16>> matrices;
    void Msg(const std::string& text, const std::string& tip) override {
        RecordingFrame::Msg(text, tip);
        if (text.rfind("Saving Frame", 0) == 0 && views::glScene) {
            std::array<float, 16> m{};
            views::glScene->CX_GetMatrix(m);
            matrices.push_back(m);
        }
    }
};

struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax;
};
// The words of a PDF page with their boxes (points, y from the top), as poppler reads them.
inline std::vector<Word> words(const std::string& pdf) {
    const auto r = peers::run("pdftotext", {"-bbox", pdf, "-"});
    std::vector<Word> out;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        if (line.find("<word ") == std::string::npos) continue;
        auto num = [&](const char* key) {
            return std::stod(line.substr(line.find(key) + std::strlen(key) + 2));
        };
        const size_t b = line.find('>') + 1, e = line.find("</word>");
        out.push_back({line.substr(b, e - b), num("xMin"), num("yMin"), num("xMax"), num("yMax")});
    }
    return out;
}
inline const Word* findWord(const std::vector<Word>& ws, const std::string& t) {
    for (const Word& w : ws)
        if (w.text == t) return &w;
    return nullptr;
}

class PictureWindow {
  protected:
    QTemporaryDir home;
    frmQV4* w = nullptr;
    std::unique_ptr<platform::testing::Scripted> s;
    OrientationFrame frame;
    int beeps = 0;
    std::vector<std::string> shownUrls;
    std::string dir;  // DIR_IMAGE

    int cw() const { return views::glCanvas->canvasWidth(); }
    int ch() const { return views::glCanvas->canvasHeight(); }
    std::string img(const std::string& name) const { return dir + name; }
    void trigger(const char* id) {
        QAction* a = w->menuAction(id);
        QVERIFY2(a, id);
        a->trigger();
    }
    std::string identify(const std::string& f) {
        return peers::run("identify", {"-verbose", f}).out;
    }
    std::string geometry() const {
        return std::to_string(cw()) + "x" + std::to_string(ch()) + "+0+0";
    }
    // No scratch picture anywhere: neither in the private folder nor under a fixed name.
    void noScratchLeft() {
        for (auto& e : fs::directory_iterator(platform::folders().TMP))
            QVERIFY2(e.path().filename().string().rfind("picture_", 0) != 0, e.path().c_str());
        QVERIFY(!fs::exists(platform::folders().DIR_APP + "tmp.bmp"));
    }

    void start() {
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        qunsetenv("XDG_RUNTIME_DIR");
        platform::initFolders((home.path() + "/inst").toStdString());
        shell::qt::hooks() = {};
        exports::pictureCommandState() = {};
        w = new frmQV4;
        w->Form_Load();
        w->resize(900, 640);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_VERIFY(views::glCanvas && views::glCanvas->isValid());
        s = std::make_unique<platform::testing::Scripted>();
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
        links::documentState().currentFile = "/data/crystals/quartz.hbr";
        viewtest::makeSphereLike(40);
        views::glScene->setBFDHData();
        views::glScene->zoomOrtho();
        views::glScene->clinoGraphic();
        qobject_cast<QLineEdit*>(w->control("tfTIT"))->setText("  Quartz  ");
    }
    void finish() {
        s.reset();
        delete w;
        w = nullptr;
        fs::remove_all(dir);
    }
};

}  // namespace picturetest
