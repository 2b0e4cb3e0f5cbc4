// windowtest::Window: the program's real main window for a test.
#pragma once
// The program's real main window for a test: every part joined as the program joins them,
// the installed samples at hand, the desktop's own Esc and pointer, and scripted answers for
// every question and file dialog. Modal dialogs of the program's own are answered by a
// script run once they are up.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "editor/qt/add_face_dialog.h"
#include "editor/qt/face_editor.h"
#include "editor/qt/twin_dialog.h"
#include "engine/links.h"
#include "engine/model.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/services.h"
#include "platform/testing/scripted.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"
#include "shell/registry.h"
#include "shell/settings.h"

namespace windowtest {

// A small file of the test's, its folders made as needed; and a file's bytes.
inline void put(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}
inline std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

class Window {
  public:
    Window() {
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        qputenv("XDG_RUNTIME_DIR", (home.path() + "/run").toUtf8());
        QDir().mkpath(home.path() + "/run");
        QFile::setPermissions(home.path() + "/run",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        mBFDHQV4::resetEngine();
        links::resetLinks();
        platform::shellState() = platform::ShellState{};
        // Each window starts as a run of its own.
        shell::settingsState() = {};
        shell::reg::registryState() = {};
        platform::fileWriting() = {};
        platform::resetFolders();
        // The program folder is the tests' own: the cipher control and the samples lie there.
        platform::initFolders(QCoreApplication::applicationDirPath().toStdString());
        shell::qt::hooks() = {};
        w = new shell::qt::frmQV4;
        w->Form_Load();
        w->resize(1000, 720);
        w->show();
        [[maybe_unused]] bool exposed = QTest::qWaitForWindowExposed(w);
        w->activateWindow();
        ed = w->findChild<mQV4EDITOR::FaceEditor*>();
        // The window installed the desktop's dialogs; the questions are answered from here.
        platform::installDialogs(&dialogs);
    }
    ~Window() {
        platform::installDialogs(nullptr);
        delete w;
        shell::qt::hooks() = {};
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    static std::string sample(const std::string& name) {
        return QCoreApplication::applicationDirPath().toStdString() + "/Data/" + name;
    }
    void open(const std::string& name) { w->OpenFile0(sample(name), 0); }
    // A menu item, toolbar button or anything else with an id, as the user chooses it.
    void choose(const std::string& id) {
        QAction* a = w->menuAction(id);
        QVERIFY2(a, id.c_str());
        a->trigger();
    }
    mQV4EDITOR::FaceGrid* grid() const { return ed->controls().grid1; }
    std::string cell(int row, int col) const { return grid()->textMatrix(row, col); }
    QLineEdit* cellField(int i) const { return ed->controls().tfUC[static_cast<size_t>(i)]; }
    std::string status(int panel = 1) const { return w->panelText(panel); }
    int presentFaces() const {
        const auto& e = mBFDHQV4::engine();
        int n = 0;
        for (int i = 0; i < e.faceCount; ++i) n += e.faceList[static_cast<size_t>(i)].present != 0;
        return n;
    }
    // The prompts shown since the last call.
    std::vector<std::string> prompts() {
        std::vector<std::string> p;
        for (size_t i = seen_; i < dialogs.shown.size(); ++i) p.push_back(dialogs.shown[i].prompt);
        seen_ = dialogs.shown.size();
        return p;
    }
    // Acts on the next modal dialog of class D once it is up (it must close it).
    template <class D>
    void whenShown(std::function<void(D*)> act) {
        auto* t = new QTimer;
        t->setInterval(5);
        QObject::connect(t, &QTimer::timeout, [t, act] {
            if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
                t->stop();
                t->deleteLater();
                act(d);
            }
        });
        t->start();
    }
    // Adds the form of hkl at distance d through the Add dialog, as the user does.
    void addForm(const QString& hkl, const QString& d) {
        whenShown<mQV4EDITOR::dlgHKL>([hkl, d](mQV4EDITOR::dlgHKL* dlg) {
            dlg->tfHKL[0]->setText(hkl);
            dlg->tfHKL[1]->setText(d);
            dlg->bt[0]->click();  // Create Form
            dlg->bt[2]->click();  // Add Form
        });
        ed->controls().btADD->click();
    }
    // The twin dialog, brought up as the user does: a right click on the twin button.
    mQV4EDITOR::dlgTWIN* twinDialog() {
        QToolBar* tb = w->toolbar();
        QWidget* b = tb->widgetForAction(w->toolAction(19));
        QTest::mouseClick(tb, Qt::RightButton, {},
                          QPoint(b->x() + b->width() / 2, b->height() / 2));
        auto* d = w->findChild<mQV4EDITOR::dlgTWIN*>();
        return d && d->isVisible() ? d : nullptr;
    }
    // The twin dialog's settings as they come, applied: a second individual of every face.
    void makeTwin() {
        auto* d = twinDialog();
        QVERIFY(d);
        d->OKButton->click();
        QVERIFY(mBFDHQV4::engine().twinApplied != 0);
    }
    // Presses the cell (row >= 1) as the user does.
    void press(int row, int col) {
        grid()->scrollToTop();
        const QRect r = grid()->visualRect(grid()->model()->index(row - 1, col));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
    }

    QTemporaryDir home;
    shell::qt::frmQV4* w = nullptr;
    mQV4EDITOR::FaceEditor* ed = nullptr;
    platform::testing::ScriptedDialogs dialogs;

  private:
    size_t seen_ = 0;
};

}  // namespace windowtest
