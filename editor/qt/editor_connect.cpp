/*
 * Builds the face editor inside the main window: finds the frames by object name, creates the
 * controls, fills the hooks the caller left empty and starts the editor. The hooks must be
 * complete before the editor is constructed, because they are moved into it.
 */
#include "editor/qt/editor_connect.h"

#include <QMenu>
#include <QVariant>

#include "engine/qt/bfdh_options_dialog.h"
#include "platform/conv.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"

namespace mQV4EDITOR {

namespace {

// The scene pointer is looked up at each call, not when the hook is made, so a hook can be created
// before the scene exists and does nothing while there is none.
std::function<void()> onScene(void (views::CXXX::*member)()) {
    return [member] {
        if (views::glScene) (views::glScene->*member)();
    };
}

}  // namespace

FaceEditor* connectFaceEditor(QWidget* w, EditorHooks hooks) {
    auto find = [w](const char* name) { return w->findChild<QWidget*>(name); };
    EditorParents p;
    p.table = find("fr(0)");
    if (!p.table) p.table = w;
    p.cellFields = find("fr02");
    p.classTitle = find("fr03");
    p.distancePanel = w->findChild<QFrame*>("frDS");
    const EditorControls c = createEditorControls(p);

    if (!hooks.setBFDHData) hooks.setBFDHData = onScene(&views::CXXX::setBFDHData);
    if (!hooks.setCellFrameData) hooks.setCellFrameData = onScene(&views::CXXX::setCellFrameData);
    if (!hooks.zoomOrtho) hooks.zoomOrtho = onScene(&views::CXXX::zoomOrtho);
    if (!hooks.Refresh) hooks.Refresh = onScene(&views::CXXX::Refresh);
    if (!hooks.fitView) hooks.fitView = onScene(&views::CXXX::fitView);
    if (!hooks.clearScene) hooks.clearScene = onScene(&views::CXXX::clearScene);
    // Without a palette widget both colour hooks stay as the caller gave them, possibly empty.
    if (QWidget* pbCOL = find("pbCOL")) {
        if (!hooks.paletteColour)
            hooks.paletteColour = [pbCOL] {
                return static_cast<int32_t>(
                    conv::val(pbCOL->property("tag").toString().toStdString()));
            };
        if (!hooks.takePaletteColour)
            hooks.takePaletteColour = [pbCOL](int32_t colour) {
                pbCOL->setProperty("tag", QString::fromStdString(conv::str(colour)));
                // Setting a dynamic property does not repaint a widget, so the new colour needs
                // this call to show.
                pbCOL->update();
            };
    }
    if (!hooks.owner) hooks.owner = w;

    // Edit > BFDH Prediction shows its options over the main window.
    mBFDHQV4::qt::installBFDHDialog();
    // The window is the editor's QObject parent and deletes it; callers must not.
    auto* ed = new FaceEditor(c, std::move(hooks), w);
    if (auto* menu = w->findChild<QMenu*>("mnu20")) ed->attachEditMenu(menu);
    ed->initEditor();
    ed->initPointGroupList();
    return ed;
}

}  // namespace mQV4EDITOR
