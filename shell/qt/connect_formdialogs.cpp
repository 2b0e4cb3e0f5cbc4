// The form dialogs join the main window: the face editor's Add button opens the add-face
// dialog modally, the Edit menu's "Edit Form" and "Color Key" open their dialogs modeless.
// Each modeless dialog exists once; opening it again runs its init again.
#include <QPointer>
#include <memory>

#include "editor/qt/dlg_color_key.h"
#include "editor/qt/dlg_edit_form.h"
#include "editor/qt/dlg_hkl.h"
#include "editor/qt/face_editor.h"
#include "shell/folders.h"
#include "shell/qt/frmQV4.h"

namespace shell::qt {

void connectFormDialogs(frmQV4* w) {
    auto* ed = w->findChild<mQV4EDITOR::FaceEditor*>();
    if (!ed) return;
    mQV4EDITOR::EditorHooks& eh = ed->hooks();
    if (!eh.newFaceColor) eh.newFaceColor = [] { return mQV4EDITOR::newFaceColor(); };
    if (!eh.showAddFace)
        eh.showAddFace = [w, ed](int32_t colour, int pointGroup, const std::string& entry) {
            mQV4EDITOR::dlgHKL d(*ed, folders().DIR_APP, w);
            d.init(colour, static_cast<int16_t>(pointGroup), entry, "");
            d.exec();
        };
    auto enable = [w](bool on) { w->EnableEditor(on); };
    auto formEditor = std::make_shared<QPointer<mQV4EDITOR::dlgEditForm>>();
    if (!eh.showFormEditor)
        eh.showFormEditor = [w, ed, formEditor, enable](int pointGroup, const std::string& entry) {
            if (!*formEditor) {
                *formEditor = new mQV4EDITOR::dlgEditForm(*ed, enable, w);
                (*formEditor)->setAttribute(Qt::WA_DeleteOnClose);
            }
            mQV4EDITOR::dlgEditForm* d = *formEditor;
            const int32_t palette = ed->hooks().paletteColour ? ed->hooks().paletteColour() : 0;
            d->init(mQV4EDITOR::newFaceColor() ? mQV4EDITOR::newFaceColor() : palette, static_cast<int16_t>(pointGroup),
                    entry, ed->controls().grid1, "");
            if (d->isClosed()) return;
            d->show();
            d->raise();
            d->activateWindow();
        };
    auto colourKey = std::make_shared<QPointer<mQV4EDITOR::dlgEBSDColors>>();
    if (!eh.showColorKey)
        eh.showColorKey = [w, ed, colourKey, enable](int pointGroup, const std::string& entry) {
            if (!*colourKey) {
                *colourKey = new mQV4EDITOR::dlgEBSDColors(*ed, enable, w);
                (*colourKey)->setAttribute(Qt::WA_DeleteOnClose);
            }
            mQV4EDITOR::dlgEBSDColors* d = *colourKey;
            d->init(0, static_cast<int16_t>(pointGroup), entry, ed->controls().grid1, "");
            if (d->isClosed()) return;
            d->show();
            d->raise();
            d->activateWindow();
        };
}

}  // namespace shell::qt
