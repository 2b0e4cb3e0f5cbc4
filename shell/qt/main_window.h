// frmQV4: the program's main window.
#pragma once
// The main window: a frame of menus, two tab strips, a toolbar, a status line and the
// side pages and display area laid out by the twips arithmetic of shell/layout.h. The work
// of its commands belongs to the other parts of the program, reached through hooks().
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "shell/layout.h"
#include "shell/settings.h"

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QSlider;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace shell::qt {

class frmQV4 : public QMainWindow, public platform::MainFrame {
    Q_OBJECT
  public:
    explicit frmQV4(QWidget* parent = nullptr);
    ~frmQV4() override;

    // The load handler: folders, settings, placement, canvas, editor, layout.
    void Form_Load();
    // Shows the window in its restored state.
    void showRestored();

    // platform::MainFrame
    void Msg(const std::string& text, const std::string& tooltip = "") override;
    void setPanelText(int panel, const std::string& text) override;
    void showFaceCount(int count) override;
    std::string panelText(int panel) const override;
    void setMessageArea(const std::string& text) override;
    std::string messageArea() const override;

    // Public methods other parts call; each forwards to the part that does the work.
    void EnableEditor(bool enable);
    void ie5_remoteLoad(const std::string& path, bool force);
    void ShowHelp(int topic);
    long getNewColor(long color);
    void initOptionTree();
    void Display2();
    void initOptionColors();
    void doneEditCell();
    void SaveMovie(int16_t type);
    void SaveImage(const std::string& file = "", int quality = 0, int width = 0,
                   bool resize = false);
    void SaveOpenGLimage(const std::string& file);
    void OpenFile0(const std::string& path, int source);
    void remoteShowUrl(const std::string& url);
    void toggleProjection();
    void hideTwinDialog();
    std::array<float, 6> getUnitCell();
    void BFDH2Editor();
    void ReadRegistry();
    void SaveRegistry();
    void AddHKL(int16_t h, int16_t k, int16_t l, float d, int16_t clearAfter);
    void RemoveHKL(int16_t h, int16_t k, int16_t l, float d);
    void HookAction(int16_t direction);

    // Handlers, public so tests drive them as the user would.
    void Form_Resize();
    void mnu1_Click(int index);
    void mnu3_Click(int index);
    void mnu4_Click(int index);
    void tb1_ButtonClick(int button);
    void tb1_MouseUp(int x);              // right button, toolbar pixels
    void selectSideTab(int position);     // 1-based, as a click on tab1
    void selectDisplayTab(int position);  // 1-based, as a click on tab2
    // Shows the recent files as History items 0..9 (captions "1. name" ...).
    void showHistory(const std::vector<std::string>& captions);

    // State read by tests and other parts.
    MainLayout& layoutModel() { return L_; }
    bool showEditorControls() const { return showEditorControls_; }
    int sidePage() const;
    int displayMode() const;
    QAction* menuAction(const std::string& id) const;  // "mnu1(5)", "mnu10"
    QAction* toolAction(int button) const;             // 1..23
    QWidget* control(const std::string& name) const;   // by objectName
    QToolBar* toolbar() const { return tb1_; }
    QTabWidget* sideTabStrip() const { return tab1_; }
    QTabWidget* displayTabStrip() const { return tab2_; }
    const StoredSettings& settings() const { return settings_; }
    int twipsX() const { return tppX_; }
    int twipsY() const { return tppY_; }

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void buildMenus();
    void buildToolbar();
    void buildClient();
    void buildSidePages();
    void buildDisplayArea();
    void applyGeometry();
    void layOut();  // one run of the layout with the client area's current size
    void place(QWidget* w, const TwRect& r);
    void tab1_Click();
    void tab2_Click();
    void writeAppletPreview();
    void formKeyDown(QKeyEvent* e, bool* swallow);
    void formKeyUp(QKeyEvent* e);
    void flipEditorControls();
    void showStereoMode();
    void menuTriggered(const std::string& id);
    void setDefaults();
    void initCursors();
    bool textInputHasFocus() const;

    MainLayout L_;
    StoredSettings settings_;
    bool showEditorControls_ = true;
    bool loaded_ = false;
    bool inResize_ = false;
    bool resizeAgain_ = false;
    bool previewDue_ = false;
    int tppX_ = 15, tppY_ = 15;
    int16_t sidePage_ = 1;

    QWidget* client_ = nullptr;
    QToolBar* tb1_ = nullptr;
    QFrame* frMSG_ = nullptr;
    QLabel* lbTIT_ = nullptr;
    QFrame* line_[2] = {nullptr, nullptr};
    QTabWidget* tab1_ = nullptr;
    QTabWidget* tab2_ = nullptr;
    QFrame* fr_[5] = {};
    QStatusBar* stb_ = nullptr;
    std::vector<QLabel*> panels_;
    QAction* mnuMSG_ = nullptr;
    std::map<std::string, QAction*> menuActions_;
    std::vector<QAction*> toolActions_;  // index 0 = button 1
    std::map<QObject*, Panel> panelWidgets_;
    QSlider* slANI_ = nullptr;
    QWidget* glxCtl1_ = nullptr;
};

// The one main window (null before it is created).
frmQV4* mainWindow();

}  // namespace shell::qt
