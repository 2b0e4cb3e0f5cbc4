// Where the other parts of the program join the main window: each creates its controls in
// the containers it owns and fills its hooks.
#include <QSlider>
#include <QWidget>
#include <memory>

#include "editor/qt/editor_connect.h"
#include "engine/links.h"
#include "exports/qt/picture_support.h"
#include "exports/vrml.h"
#include "files/history.h"
#include "files/native_file.h"
#include "files/qt/documents.h"
#include "platform/folders.h"
#include "platform/frame.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"
#include "shell/registry.h"
#include "views/qt/main_view.h"
#include "views/qt/scene.h"
#include "views/qt/scene_commands.h"
#include "views/qt/scene_globals.h"
#include "views/view_state.h"

namespace shell::qt {

void connectCif(frmQV4* w, mQV4EDITOR::FaceEditor* ed, mQV4IMPORT::DocumentCommands* docs);
void connectOptionPages(frmQV4* w);
void untickBlockModelNodes();
void connectVectorView(frmQV4* w);
void connectNets(frmQV4* w);
void connectTextExports(frmQV4* w);
void connectPictures(frmQV4* w);
void connectPictureWindows(frmQV4* w);
void connectTwinDialogs(frmQV4* w);
void connectFormDialogs(frmQV4* w);
void connectWebPage(frmQV4* w);
void connectHelpMenu(frmQV4* w);
void connectAppletPanel(frmQV4* w);
namespace {

// A hook already set (by a test, or by a part that came first) is kept.
template <class F, class G>
void fill(F& hook, G&& f) {
    // The first to fill a hook wins, so connecting a second window without disconnectSubsystems in
    // between would leave hooks that still point at the first.
    if (!hook) hook = std::forward<G>(f);
}
void command(const std::string& id, std::function<void()> f) {
    // emplace leaves an existing entry alone, so commands follow the same rule as fill: the first
    // registration of an id stays.
    hooks().commands.emplace(id, std::move(f));
}

// Wraps an action on the scene as a hook without arguments. The scene pointer is read at each
// call, so the hook can be filled before a scene exists and does nothing while there is none.
template <class F>
std::function<void()> onScene(F f) {
    return [f] {
        if (views::glScene) f(*views::glScene);
    };
}

void connectViews(frmQV4* w) {
    Hooks& h = hooks();
    views::applyStartDefaults();
    views::createMainCanvas(w->centralWidget(), w->control("slANI"));
    fill(h.Refresh, onScene([](views::CXXX& s) { s.Refresh(); }));
    fill(h.zoomOrtho, onScene([](views::CXXX& s) { s.zoomOrtho(); }));
    fill(h.toggleFog, onScene([](views::CXXX& s) { s.toggleFog(); }));
    fill(h.clinoGraphic, onScene([](views::CXXX& s) { s.clinoGraphic(); }));
    // Stops the animation and clears the depth shift before the zoom is reset.
    fill(h.resetView, onScene([](views::CXXX& s) {
             s.bANIMATE = false;
             s.m_TranslateZ = 0;
             s.zoomReset();
         }));
    // This hook and the next three take an argument, which onScene cannot pass on, so each tests
    // for the scene itself.
    fill(h.zoomInOut, [](int16_t d) {
        if (views::glScene) views::glScene->zoomInOut(d);
    });
    fill(h.toggleStereo, [](int16_t step) {
        if (views::glScene) views::glScene->toggleStereo(step);
    });
    fill(h.animate, [](int16_t axis) {
        if (views::glScene) views::glScene->animate(axis);
    });
    fill(h.rotate90, [](int16_t axis) {
        if (views::glScene) views::glScene->rotate90(axis);
    });
    fill(h.toggleProjection, [] { views::toggleProjection(); });
    fill(h.showStereoMode, [] { views::showStereoMode(); });
    fill(h.orthoProjection, [] { return views::viewState().orthoProjection; });
    // Without the display-switch tree the switch itself is flipped and the scene rebuilt.
    fill(h.flipSwitch, [](int n) {
        auto& sw = views::viewState().optionSwitch;
        // Whatever nonzero value the switch holds becomes 0, and 0 becomes 1. The switch changes
        // even when there is no scene to rebuild.
        sw[n] = sw[n] ? 0 : 1;
        if (views::glScene) {
            views::glScene->setBFDHData();
            views::glScene->Refresh();
        }
    });
    fill(h.sceneColors, [] { return views::viewState().sceneColors; });
    // Only stores the colours; nothing here redraws the scene.
    fill(h.setSceneColors,
         [](const std::array<int32_t, 21>& c) { views::viewState().sceneColors = c; });
    fill(h.lightColors, [] { return views::viewState().lightSettings.lightColor; });
    fill(h.setLightColors,
         [](const std::array<int32_t, 3>& l) { views::viewState().lightSettings.lightColor = l; });
    views::sceneHooks().display2 = [w] { w->Display2(); };
    // The hook is looked up when the drawing is asked for, so one that is filled after
    // connectViews is still found.
    views::sceneHooks().wulffDraw = [] {
        if (hooks().drawStereoNet) hooks().drawStereoNet();
    };
}

// Joins the face editor and returns it, because connectFiles and connectCif need it. The hooks and
// commands filled here keep the editor as a bare pointer, so they may be called only while it
// lives.
mQV4EDITOR::FaceEditor* connectEditor(frmQV4* w) {
    Hooks& h = hooks();
    mQV4EDITOR::EditorHooks eh;
    eh.untickBlockModelNodes = untickBlockModelNodes;
    eh.showEditorPage = [w] { w->selectSideTab(1); };
    eh.showTwinDialog = [] {
        if (hooks().showTwinDialog) hooks().showTwinDialog();
    };
    auto* ed = mQV4EDITOR::connectFaceEditor(w, eh);
    ed->installLinks();
    fill(h.doneEditCell, [ed] { ed->doneEditCell(); });
    fill(h.applyEditor, [ed](int16_t a) { ed->applyEditor(a); });
    fill(h.editorTextFocus, [] { return links::editorState().textFocus != 0; });
    fill(h.copyFacesToClipboard, [ed] { return ed->copyFacesToClipboard(); });
    fill(h.pasteFacesFromClipboard, [ed] { return ed->pasteFacesFromClipboard(); });
    fill(h.deleteSelectedFaces, [ed] { ed->deleteFaces(false, false); });
    fill(h.getUnitCell, [ed] { return ed->getUnitCell(); });
    fill(h.AddHKL, [ed](int16_t a, int16_t b, int16_t c, float d, int16_t clear) {
        ed->AddHKL(a, b, c, d, clear);
    });
    fill(h.RemoveHKL,
         [ed](int16_t a, int16_t b, int16_t c, float d) { ed->RemoveHKL(a, b, c, d); });
    fill(h.BFDH2Editor, [ed] { ed->BFDH2Editor(); });
    fill(h.enableEditorControls, [ed](bool on) { ed->enableEditorControls(on); });
    // Registers "mnu2(0)" to "mnu2(19)"; each command keeps its own copy of i.
    for (int i = 0; i <= 19; ++i)
        command("mnu2(" + std::to_string(i) + ")", [ed, i] { ed->mnu2_Click(i); });
    command("mnu3(9)", [ed] { ed->toggleDistancePanel(); });
    command("mnu3(8)", [ed] { ed->showAngleCalculator(); });
    fill(h.hideTwinDialog, [ed] { ed->hideTwinDialog(); });
    return ed;
}

// The cipher is started once and survives disconnectSubsystems, while docs is made anew by each
// connectFiles and destroyed on disconnecting.
std::unique_ptr<mQV4IMPORT::FileCipher> cipher;
std::unique_ptr<mQV4IMPORT::DocumentCommands> docs;

void connectFiles(frmQV4* w, mQV4EDITOR::FaceEditor* ed) {
    Hooks& h = hooks();
    if (!cipher)
        cipher =
            mQV4IMPORT::startCipherControl(platform::folders().DIR_EXE, platform::folders().TMP);
    // The control lives as long as the program; a window made anew (tests make several) has
    // scratch folders of its own.
    mQV4IMPORT::nativeFileContext().scratchFolder = platform::folders().TMP;
    // Documents of another installation may be sealed with its own pass phrase. The value is
    // only ever read here: no command shows, logs or writes it back.
    std::string passPhrase = reg::queryValueHKCU(reg::kSettingsKey, "CPHR");
    // An empty value leaves the pass phrase already in the context as it is.
    if (!passPhrase.empty()) mQV4IMPORT::nativeFileContext().passPhrase = passPhrase;
    mQV4IMPORT::DocumentHooks dh;
    // Only hides the dialog: the window's hideTwinDialog would apply the twin again.
    dh.hideTwinDialog = [] {
        if (hooks().unloadTwinDialog) hooks().unloadTwinDialog();
    };
    dh.showEditorPage = [w] { w->selectSideTab(1); };
    dh.drawStereoNet = [] {
        if (hooks().drawStereoNet) hooks().drawStereoNet();
    };
    // The window is given the captions, whereas the historyList hook below hands out the entries
    // themselves.
    dh.historyChanged = [w] { w->showHistory(mQV4IMPORT::historyList().captions()); };
    dh.setCanvasTag = [](const std::string& tag) {
        if (views::glCanvas) views::glCanvas->tag = QString::fromStdString(tag);
    };
    docs = std::make_unique<mQV4IMPORT::DocumentCommands>(*ed, dh);
    // An id registered earlier, for instance by connectEditor, keeps its earlier command.
    for (auto& [id, f] : mQV4IMPORT::documentCommandTable(*docs)) command(id, f);
    // The hooks below hold this bare pointer, not docs itself, so they must be emptied before docs
    // is reset or replaced.
    mQV4IMPORT::DocumentCommands* d = docs.get();
    fill(h.OpenFile0, [d](const std::string& path, int source) { d->OpenFile0(path, source); });
    fill(h.SaveFile, [d] { d->SaveFile(); });
    // The cell being edited is finished before the question about saving is asked; the answer to
    // that question is what the caller gets.
    fill(h.confirmClose, [d, ed] {
        ed->doneEditCell();
        return d->askSaveEditedData();
    });
    fill(h.historyList, [] { return mQV4IMPORT::historyList().entries; });
    // Replacing the list also updates what the window shows, so the two do not drift apart.
    fill(h.setHistoryList, [w](const std::vector<std::string>& list) {
        mQV4IMPORT::historyList().assign(list);
        w->showHistory(mQV4IMPORT::historyList().captions());
    });
}

}  // namespace

// Joins all parts to one window, which must really be a frmQV4, as the cast does not check. The
// order matters: connectEditor yields the editor that connectFiles and connectCif take, and
// connectFiles creates the docs that connectCif is given. As fill and command keep what is already
// there, an earlier part also wins over a later one that uses them for the same hook or id. Call
// disconnectSubsystems before connecting another window.
void connectSubsystems(QWidget* mainWindow) {
    auto* w = static_cast<frmQV4*>(mainWindow);
    // While the BFDH option to launch the VRML viewer is set, every solid build writes BFDH.wrl.
    exports::installBFDHWorldWriter();
    connectViews(w);
    connectOptionPages(w);
    connectVectorView(w);
    connectNets(w);
    connectWebPage(w);
    connectHelpMenu(w);
    connectAppletPanel(w);
    connectTextExports(w);
    connectPictures(w);
    connectPictureWindows(w);
    auto* ed = connectEditor(w);
    connectTwinDialogs(w);
    connectFormDialogs(w);
    connectFiles(w, ed);
    connectCif(w, ed, docs.get());
}

void disconnectSubsystems() {
    // The hooks go first, since some hold a pointer to the object that docs owns and would
    // otherwise outlast it. Emptying them also lets the next connectSubsystems fill them for its
    // own window.
    hooks() = {};
    exports::pictureHooks() = {};
    views::sceneHooks() = {};
    docs.reset();
}

}  // namespace shell::qt
