// The CIF import, the data-file browser page and the batch conversion join the main window.
#include <QTabWidget>
#include <string>

#include "editor/qt/face_editor.h"
#include "files/qt/batch_convert.h"
#include "files/qt/cif_import.h"
#include "files/qt/data_browser.h"
#include "files/qt/documents.h"
#include "platform/frame.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"

namespace shell::qt {

// Does nothing unless the side page, the face editor and the document commands all exist. The
// hooks and commands set here keep plain pointers to the browser, the editor and the window, so
// those must live as long as the hooks can be called.
void connectCif(frmQV4* w, mQV4EDITOR::FaceEditor* ed, mQV4IMPORT::DocumentCommands* docs) {
    QWidget* page = w->control("fr(1)");
    if (!page || !ed || !docs) return;
    mQV4IMPORT::BrowserHooks bh;
    // OpenFile0 is looked up at each call, so it may be set after this function has run.
    bh.OpenFile0 = [](const std::string& path, int flag) {
        if (hooks().OpenFile0) hooks().OpenFile0(path, flag);
    };
    bh.openDialog = [] { runCommand("mnu1(1)"); };
    bh.sidePage = [] { return static_cast<int>(platform::shellState().sidePage); };
    // The tab strip counts from 0, while selectDisplayTab takes 1 for the same main display.
    bh.mainDisplayShown = [w] { return w->displayTabStrip()->currentIndex() == 0; };
    bh.selectMainDisplay = [w] { w->selectDisplayTab(1); };
    auto* b = new mQV4IMPORT::DataBrowser(page, bh);

    // These document hooks replace whatever was set, unlike the window's hooks further down.
    auto& dh = docs->hooks();
    dh.importCIF = [w, ed](const std::string& path) { return mQV4IMPORT::importCIF(path, *ed, w); };
    dh.pointFileList = [b](const std::string& folder) { b->File1().setPath(folder); };
    auto refresh = [b] {
        b->File1().refresh();
        b->File1_PathChange();
    };
    dh.refreshFileList = refresh;
    // The copy keeps the caller's path untouched, whatever the browser does to the string it is
    // handed.
    dh.fillFolderList = [b](const std::string& path, int flag) {
        std::string p = path;
        b->fillFolderList(p, flag);
    };

    // A hook already set (by a test, or by a part that came first) is kept.
    Hooks& h = hooks();
    if (!h.dataFolder) h.dataFolder = [b] { return b->File1().path(); };
    if (!h.setDataFolder)
        h.setDataFolder = [b](const std::string& folder) { b->File1().setPath(folder); };
    if (!h.refreshFileList) h.refreshFileList = refresh;
    if (!h.fillFolderList)
        h.fillFolderList = [b] {
            std::string none;
            b->fillFolderList(none, 0);
        };
    // emplace leaves a command that is already registered under the same key in place.
    h.commands.emplace("mnu4(7)", [b] { mQV4IMPORT::convertToHBR(b->File1()); });
    for (int i = 0; i <= 8; ++i)
        h.commands.emplace("mnuEXPLORE(" + std::to_string(i) + ")",
                           [i] { mQV4IMPORT::DataBrowser::mnuEXPLORE_Click(i); });
}

}  // namespace shell::qt
