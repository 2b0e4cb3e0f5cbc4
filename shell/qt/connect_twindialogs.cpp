// The twin dialog and the angle calculator join the main window: the toolbar's right click
// on the axes button and the hidden Edit menu item show the twin dialog, its OK runs the
// window's hideTwinDialog, and the View menu's item opens the angle calculator.
#include <QPointer>
#include <memory>

#include "editor/qt/angle_dialog.h"
#include "editor/qt/face_editor.h"
#include "editor/qt/twin_dialog.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"

namespace shell::qt {

void connectTwinDialogs(frmQV4* w) {
    using mQV4EDITOR::dlgTWIN;
    Hooks& h = hooks();
    // Made on first use and then only hidden, so the settings of its last OK stay for a
    // reapplication; the window takes it along when it goes.
    auto twin = std::make_shared<QPointer<dlgTWIN>>();
    auto dialog = [w, twin]() -> dlgTWIN* {
        if (!*twin) {
            auto* d = new dlgTWIN(w);
            d->onApply = [w] { w->hideTwinDialog(); };
            d->getNewColor = [w](long c) { return w->getNewColor(c); };
            *twin = d;
        }
        return *twin;
    };
    if (!h.showTwinDialog) h.showTwinDialog = [dialog] { dialog()->doShow(); };
    // Opening a document and closing the window only hide the dialog.
    if (!h.unloadTwinDialog)
        h.unloadTwinDialog = [twin] {
            if (*twin) (*twin)->hide();
        };

    auto* ed = w->findChild<mQV4EDITOR::FaceEditor*>();
    if (!ed) return;
    mQV4EDITOR::EditorHooks& eh = ed->hooks();
    if (!eh.twinDialogValues)
        eh.twinDialogValues = [twin] {
            mQV4EDITOR::TwinDialogValues v;
            // No dialog, no OK: a type that applies nothing.
            if (!*twin) {
                v.twinType = -1;
                return v;
            }
            return mQV4EDITOR::twinDialogValues(**twin);
        };
    if (!eh.showAngleCalculator)
        eh.showAngleCalculator = [w](const std::array<float, 6>& cell) {
            mQV4EDITOR::dlgANGLE d(w);
            d.setCell({cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]});
            d.exec();
        };
}

}  // namespace shell::qt
