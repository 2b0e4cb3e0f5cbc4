// The polyhedral-net window joins the View menu: "Paper Model (Net) " shows it over the main
// window, unfolding the solid of that moment when it is not open yet.
#include <QLineEdit>

#include "engine/links.h"
#include "nets/qt/net_window.h"
#include "platform/folders.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"

namespace shell::qt {

void connectNets(frmQV4* w) {
    hooks().commands["mnu3(7)"] = [w] {
        nets::qt::NetWindowContext ctx;
        ctx.netsFolder = platform::folders().DIR_NETS;
        ctx.programFolder = platform::folders().DIR_EXE;
        ctx.titleText = [w] {
            auto* tfTIT = qobject_cast<QLineEdit*>(w->control("tfTIT"));
            return tfTIT ? tfTIT->text().toStdString() : std::string();
        };
        ctx.currentFile = [] { return links::documentState().currentFile; };
        nets::qt::showNetWindow(w, ctx);
    };
}

}  // namespace shell::qt
