// filestest::FilesWindow: the main window in a home of the test's own, for the crystal files'
// tests.
#pragma once
// The running main window for the tests of the crystal files, in a home folder of the test's
// own (its data, settings, cache and scratch folders), the program folder the tests' own so
// the cipher control lies beside them; no crystal and nothing edited at the start, as the
// program starts. Menus are triggered as a click would; dialogs answer from a script.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/qt/face_editor.h"
#include "editor/qt/twin_dialog.h"
#include "engine/links.h"
#include "engine/model.h"
#include "files/history.h"
#include "files/native_file.h"
#include "platform/com/com.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/qt/qt_services.h"
#include "platform/testing/scripted.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"
#include "shell/qt/startup_qt.h"
#include "views/view_state.h"

namespace filestest {

using platform::testing::Scripted;
using shell::qt::frmQV4;
using shell::qt::hooks;
namespace fs = std::filesystem;

inline std::string exeFolder() {
    return fs::canonical("/proc/self/exe").parent_path().string() + "/";
}
inline std::string fixture(const std::string& name) {
    return std::string(HABITOR_TEST_DATA) + "/cif/" + name;
}

inline void put(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}
inline std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
inline bool near(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return std::fabs(a[0] - b[0]) < 1e-5 && std::fabs(a[1] - b[1]) < 1e-5 &&
           std::fabs(a[2] - b[2]) < 1e-5;
}
inline unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

inline std::string cube(const std::string& title, const std::string& a) {
    return title + "\r\n" + a + " " + a + " " + a +
           " 90 90 90\r\n6\r\n1 0 0 1\r\n-1 0 0 1\r\n0 1 0 1\r\n"
           "0 -1 0 1\r\n0 0 1 1\r\n0 0 -1 1\r\n";
}

class FilesWindow {
  protected:
    std::unique_ptr<QTemporaryDir> home;
    frmQV4* w = nullptr;
    std::unique_ptr<Scripted> s;
    std::string dir;  // a folder of documents, with "/"

    void makeWindow() {
        hooks() = {};
        w = new frmQV4;
        w->Form_Load();
        w->resize(1000, 720);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        s = std::make_unique<Scripted>();
    }
    void closeWindow() {
        s.reset();
        delete w;
        w = nullptr;
        hooks() = {};
    }
    void trigger(const std::string& id) {
        QAction* a = w->menuAction(id);
        QVERIFY2(a, id.c_str());
        a->trigger();
    }
    // File > Open as the user does it; edits of the crystal before are not kept (No to the
    // question about saving them).
    void openByDialog(const std::string& path) {
        if (links::documentState().dataEdited != 0 && mBFDHQV4::engine().faceCount > 0)
            s->dialogs.msgAnswers.push_front(platform::vbNo);
        s->dialogs.fileAnswers.push_back(path);
        trigger("mnu1(1)");
    }
    QString title() { return w->findChild<QLineEdit*>("tfTIT")->text(); }
    QString cellField(int i) {
        return w->findChild<QLineEdit*>(QString("tfUC(%1)").arg(i))->text();
    }
    int pointGroup() { return w->findChild<QComboBox*>("cmbPG")->currentIndex(); }
    std::string lastBox() {
        return s->dialogs.shown.empty() ? std::string() : s->dialogs.shown.back().prompt;
    }

    void start() {
        home = std::make_unique<QTemporaryDir>();
        const QString h = home->path();
        qputenv("HOME", h.toUtf8());
        qputenv("XDG_DATA_HOME", (h + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (h + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (h + "/cache").toUtf8());
        qputenv("TMPDIR", (h + "/tmp").toUtf8());
        QDir().mkpath(h + "/tmp");
        qunsetenv("XDG_RUNTIME_DIR");
        // The program folder is the tests' own: the cipher control lies beside them.
        platform::initFolders(exeFolder());
        dir = (h + "/docs/").toStdString();
        QDir().mkpath(QString::fromStdString(dir));
        // each test starts as the program does: no crystal, nothing edited
        mBFDHQV4::resetEngine();
        links::resetLinks();
        makeWindow();
    }
    void finish() {
        closeWindow();
        home.reset();
    }
};

}  // namespace filestest
