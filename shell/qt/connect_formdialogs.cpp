// The form dialogs join the main window: the face editor's Add button opens the add-face
// dialog modally, the Edit menu's "Edit Form" and "Color Key" open their dialogs modeless.
// Each modeless dialog exists once; opening it again runs its init again.
#include <QPointer>
#include <functional>
#include <memory>

#include "editor/qt/add_face_dialog.h"
#include "editor/qt/color_key_dialog.h"
#include "editor/qt/face_editor.h"
#include "editor/qt/form_editor_dialog.h"
#include "platform/folders.h"
#include "shell/qt/main_window.h"

namespace shell::qt {

namespace {

// Made on first use; every opening runs its init again and shows it, unless init closed it.
template <class Dialog, class Init>
void showModeless(QPointer<Dialog>& dialog, mQV4EDITOR::FaceEditor& ed,
                  const std::function<void(bool)>& enable, QWidget* owner, Init init) {
    if (!dialog) {
        dialog = new Dialog(ed, enable, owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    init(*dialog);
    if (dialog->isClosed()) return;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace

void connectFormDialogs(frmQV4* w) {
    auto* ed = w->findChild<mQV4EDITOR::FaceEditor*>();
    if (!ed) return;
    mQV4EDITOR::EditorHooks& eh = ed->hooks();
    if (!eh.newFaceColor) eh.newFaceColor = [] { return mQV4EDITOR::newFaceColor(); };
    if (!eh.showAddFace)
        eh.showAddFace = [w, ed](int32_t colour, int pointGroup, const std::string& entry) {
            mQV4EDITOR::dlgHKL d(*ed, platform::folders().DIR_APP, w);
            d.init(colour, static_cast<int16_t>(pointGroup), entry, "");
            d.exec();
        };
    std::function<void(bool)> enable = [w](bool on) { w->EnableEditor(on); };
    auto formEditor = std::make_shared<QPointer<mQV4EDITOR::dlgEditForm>>();
    if (!eh.showFormEditor)
        eh.showFormEditor = [w, ed, formEditor, enable](int pointGroup, const std::string& entry) {
            showModeless(*formEditor, *ed, enable, w, [&](mQV4EDITOR::dlgEditForm& d) {
                const int32_t palette = ed->hooks().paletteColour ? ed->hooks().paletteColour() : 0;
                d.init(mQV4EDITOR::newFaceColor() ? mQV4EDITOR::newFaceColor() : palette,
                       static_cast<int16_t>(pointGroup), entry, ed->controls().grid1, "");
            });
        };
    auto colourKey = std::make_shared<QPointer<mQV4EDITOR::dlgEBSDColors>>();
    if (!eh.showColorKey)
        eh.showColorKey = [w, ed, colourKey, enable](int pointGroup, const std::string& entry) {
            showModeless(*colourKey, *ed, enable, w, [&](mQV4EDITOR::dlgEBSDColors& d) {
                d.init(0, static_cast<int16_t>(pointGroup), entry, ed->controls().grid1, "");
            });
        };
}

}  // namespace shell::qt
