// Hooks: what the main window asks of the other parts of the program.
#pragma once
// What the main window asks of the other parts of the program. The window's menus, buttons,
// keys and public methods call these; a part fills its entries when it joins the program
// (shell/qt/subsystems.cpp). An empty entry means the part is not there yet: the command
// does nothing and a query answers with the given fallback.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QWidget;

namespace shell::qt {

struct Hooks {
    // Commands by control id: "mnu1(0)", "mnu2(5)", "mnuE2D(3)", "mnu5(2)", "mnuLINK(4)",
    // "tb1(10)" (left click), "tb1R(10)" (right click) ... The window's own commands are not here.
    std::map<std::string, std::function<void()>> commands;

    // documents and recent files
    std::function<void(const std::string& path, int source)> OpenFile0;
    std::function<std::vector<std::string>()> historyList;
    std::function<void(const std::vector<std::string>&)> setHistoryList;  // then rebuilds the menu
    std::function<std::string()> dataFolder;                              // File1's folder
    std::function<void(const std::string&)> setDataFolder;
    std::function<void()> refreshFileList;  // F5 on the browse page
    std::function<void()> fillFolderList;   // browse page shown
    // Before the window closes: false keeps it open (the edited crystal was not saved).
    std::function<bool()> confirmClose;

    // face editor
    std::function<void()> doneEditCell;
    std::function<void(int16_t autoAdjust)> applyEditor;
    std::function<bool()> editorTextFocus;
    std::function<bool()> copyFacesToClipboard;
    std::function<bool()> pasteFacesFromClipboard;
    std::function<void()> deleteSelectedFaces;
    std::function<void()> SaveFile;
    std::function<std::array<float, 6>()> getUnitCell;
    std::function<void(int16_t, int16_t, int16_t, float, int16_t)> AddHKL;
    std::function<void(int16_t, int16_t, int16_t, float)> RemoveHKL;
    std::function<void()> BFDH2Editor;
    std::function<void()> hideTwinDialog;
    std::function<void()> unloadTwinDialog;
    std::function<void()> showTwinDialog;
    std::function<void(bool)> enableEditorControls;  // cmbPG, cell fields, grid1, btADD

    // scene and view settings
    std::function<void()> Refresh;
    std::function<void()> zoomOrtho;
    std::function<void(int16_t)> zoomInOut;
    std::function<void()> toggleFog;
    std::function<void(int16_t)> toggleStereo;
    std::function<void()> showStereoMode;  // the stereo mode's name on the status line
    std::function<void(int16_t)> animate;
    std::function<void(int16_t)> rotate90;
    std::function<void()> clinoGraphic;
    std::function<void()> resetView;  // stop animation, zoom 0, zoomReset
    std::function<void()> toggleProjection;
    std::function<bool()> orthoProjection;
    std::function<void(int)> flipSwitch;  // display switch n, as a click on its tree node
    std::function<void(int)> applyDisplayStyle;
    std::function<void()> applyLightColors;
    std::function<void()> drawLightPosition;
    std::function<void()> drawStereoNet;  // WULFF_draw into pbSP
    std::function<void()> Display2;
    std::function<std::array<int32_t, 21>()> sceneColors;
    std::function<void(const std::array<int32_t, 21>&)> setSceneColors;
    std::function<std::array<int32_t, 3>()> lightColors;
    std::function<void(const std::array<int32_t, 3>&)> setLightColors;
    std::function<void()> initOptionTree;
    std::function<void()> initOptionColors;

    // applet page and browser pages
    std::function<bool()> getAppletOptions;  // false when a size was refused
    std::function<void()> fillAppletPanel;   // the applet panel shows the settings just read
    std::function<void(const std::string& path, int16_t flag)> writeAppletPage;
    std::function<void(const std::string& path, bool force)> ie5_remoteLoad;
    std::function<void(const std::string& url)> remoteShowUrl;
    std::function<void(int topic)> ShowHelp;
    std::function<void(const std::string& file, int quality, int width, bool resize)> SaveImage;
    std::function<void(int16_t type)> SaveMovie;
    std::function<void(const std::string& file)> SaveOpenGLimage;
};

Hooks& hooks();

// Runs a command of hooks().commands; false when nobody provides it.
bool runCommand(const std::string& id);

// Called by the main window once its containers exist: every part creates its controls
// inside the containers it owns (found by objectName) and fills its hooks.
void connectSubsystems(QWidget* mainWindow);
// The window is going: nothing may call into it any more.
void disconnectSubsystems();

}  // namespace shell::qt
