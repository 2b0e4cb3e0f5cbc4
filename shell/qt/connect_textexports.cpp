// The text exports join the main window: the POV-Ray, VRML and applet page items of the 3D
// Export menu, the applet preview page and the html folder index.
#include <QFileInfo>
#include <QLineEdit>
#include <QTextBrowser>
#include <QUrl>

#include "exports/applet_options.h"
#include "exports/applet_page.h"
#include "exports/qt/export_commands_text.h"
#include "platform/folders.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"

namespace shell::qt {

namespace {

std::string titleText(frmQV4* w) {
    auto* tf = qobject_cast<QLineEdit*>(w->control("tfTIT"));
    return tf ? tf->text().toStdString() : std::string();
}

}  // namespace

void connectTextExports(frmQV4* w) {
    Hooks& h = hooks();
    auto& th = exports::textExportHooks();
    th.povView = [w] {
        exports::PovView v;
        if (views::glScene) {
            views::glScene->calcSceneBox();
            views::glScene->CX_GetMatrix(v.matrix);
            v.translateZ = views::glScene->m_TranslateZ;
        }
        v.caption = w->windowTitle().toStdString();
        return v;
    };
    th.crystalTitle = [w] { return titleText(w); };
    th.canvasSize = [] {
        if (views::glCanvas)
            return std::make_pair(views::glCanvas->canvasWidth(), views::glCanvas->canvasHeight());
        return std::make_pair(0, 0);
    };
    // The applet panel's Apply: page with the title heading, then the preview brought forward.
    // A page that could not be written leaves the preview where it was.
    th.applyAppletPanel = [w] {
        if (hooks().getAppletOptions && !hooks().getAppletOptions()) return false;
        if (!exports::writeAppletPage(platform::folders().previewPageFile, true,
                                      exports::appletOptions(), titleText(w)))
            return false;
        if (w->displayMode() != 3) w->selectDisplayTab(2);
        w->ie5_remoteLoad(platform::folders().previewPageFile, false);
        return true;
    };

    if (!h.writeAppletPage)
        h.writeAppletPage = [w](const std::string& path, int16_t withTitle) {
            if (exports::writeAppletPage(path, withTitle != 0, exports::appletOptions(),
                                         titleText(w)))
                w->ie5_remoteLoad(path, false);
        };
    if (!h.ie5_remoteLoad)
        h.ie5_remoteLoad = [w](const std::string& path, bool force) {
            QWidget* ie5 = w->control("ie5");
            if (!ie5) return;
            ie5->setProperty("tag", QString());
            if (!ie5->isVisible() && !force) return;
            if (auto* browser = qobject_cast<QTextBrowser*>(ie5)) {
                const QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
                browser->clearHistory();
                browser->setSource(url);
                browser->reload();
            }
        };

    h.commands["mnuE3D(0)"] = [] { exports::exportAppletFile(); };
    h.commands["mnuE3D(1)"] = [] { exports::exportVRMLFile(); };
    h.commands["mnuE3D(2)"] = [] { exports::exportPOVFile(); };
    h.commands["mnu4(5)"] = [] { exports::browseHTMLFolder(); };
}

}  // namespace shell::qt
