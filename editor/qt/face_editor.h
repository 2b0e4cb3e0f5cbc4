// FaceEditor, EditorControls, EditorHooks: the face editor of the main window.
#pragma once
// The face editor of the main window (mQV4EDITOR): the face table grid1 with its in-place
// editor tfGRID, the cell fields, the title field, the point-group list, the Add button, the
// distance panel and the Edit menu, and every command that works on them. The main window
// creates it once with createEditorControls and calls its commands from its menus, toolbar,
// keys and public methods. One class, its rooms in files of their own:
//   face_editor.cpp           the controls, their wiring, the engine's callbacks, field focus
//   face_editor_table.cpp     the table's set-up, faces written in, applying it to the engine
//   face_editor_editing.cpp   editing in place: grid events, tfGRID and its keys
//   face_editor_commands.cpp  selection, clipboard, deleting, the distance panel and scaling
//   face_editor_menu.cpp      the Edit menu and the dialogs it and the Add button open
//   face_editor_cell.cpp      the cell fields and the point-group list
//   face_editor_rows.h        what these files share about the table's rows
#include <QFrame>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/face_text.h"
#include "editor/qt/face_grid.h"
#include "platform/errors.h"

class QComboBox;
class QMenu;
class QAction;
class QPushButton;
class QSlider;

namespace mQV4EDITOR {

// The in-place editor: hands Tab, arrows, "," and Enter to the editor before the line edit.
class CellEditor : public QLineEdit {
    Q_OBJECT
  public:
    using QLineEdit::QLineEdit;
    // Returns true when the key was handled and must be swallowed.
    std::function<bool(int keyCode)> onKeyDown;
    std::function<bool(QKeyEvent*)> onKeyPress;

  protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// The editor's controls, each a child of the parent the main window passes and named as the
// main window's layout knows it.
struct EditorControls {
    FaceGrid* grid1 = nullptr;         // "grid1"
    CellEditor* tfGRID = nullptr;      // "tfGRID"
    std::array<QLineEdit*, 6> tfUC{};  // "tfUC(0)" .. "tfUC(5)": a, b, c, alpha, beta, gamma
    QLineEdit* tfTIT = nullptr;        // "tfTIT"
    QComboBox* cmbPG = nullptr;        // "cmbPG"
    QPushButton* btADD = nullptr;      // "btADD"
    QFrame* frDS = nullptr;            // "frDS": holds slD, btDS and btDS2
    QSlider* slD = nullptr;            // "slD"
    QPushButton* btDS = nullptr;       // "btDS"
    QPushButton* btDS2 = nullptr;      // "btDS2"
};
// All controls in one parent; the distance panel gets a layout of its own.
EditorControls createEditorControls(QWidget* parent);
// The controls in the main window's frames: the table and its editor, the cell fields, the
// point-group list with title and Add button, and the distance panel's slider and buttons
// inside the window's own frDS (positioned by the window's layout). A null frame falls back
// to `table`; a null distancePanel gets a panel of the editor's own.
struct EditorParents {
    QWidget* table = nullptr;
    QWidget* cellFields = nullptr;
    QWidget* classTitle = nullptr;
    QFrame* distancePanel = nullptr;
};
EditorControls createEditorControls(const EditorParents& parents);

// What the twin dialog hands over when its settings are taken (its getVector and getHKL
// already applied).
struct TwinDialogValues {
    int16_t twinType = 0;
    int32_t randomShift = 0;
    int32_t useTwinColor = 0;
    int32_t twinColor = 0;
    float twinAngle = 0;
    int16_t compositionPlane = 0;
    std::array<float, 3> twinVector{};
    std::array<int16_t, 3> twinHKL{};
};

// What the editor needs from the rest of the program. Every hook may stay empty: the
// editor then skips that step (the dialogs that are not there yet, a scene without GL).
struct EditorHooks {
    // glScene
    std::function<void()> setBFDHData, setCellFrameData, zoomOrtho, Refresh, clearScene;
    // Zoom and pan back to 0 and the projection fitted: the whole crystal in the view.
    std::function<void()> fitView;
    // The palette pbCOL: its current colour, and taking a face's colour into it (the
    // swatch is repainted by the main window).
    std::function<int32_t()> paletteColour;
    std::function<void(int32_t)> takePaletteColour;
    // Shows the "Edit Crystal Shape" page (first tab of tab1).
    std::function<void()> showEditorPage;
    // Unticks nodes 8 and 11 of the display-switch tree after the block-model reset.
    std::function<void()> untickBlockModelNodes;
    // The editor's dialogs: add face, edit form, colour key, twin, angle calculator.
    std::function<void(int32_t colour, int pointGroup, const std::string& entry)> showAddFace;
    std::function<void(int pointGroup, const std::string& entry)> showFormEditor;
    std::function<void(int pointGroup, const std::string& entry)> showColorKey;
    std::function<void()> showTwinDialog;
    // The twin dialog's current settings (hideTwinDialog reads them); HabError on failure.
    std::function<TwinDialogValues()> twinDialogValues;
    // The angle calculator, shown modal with the six cell values.
    std::function<void(const std::array<float, 6>& cell)> showAngleCalculator;
    // The colour the add-face dialog chose last (newFaceColor; 0 none).
    std::function<int32_t()> newFaceColor;
    // The table was just calculated into the crystal: what the engine holds is what the
    // table shows (a save writes the engine's crystal).
    std::function<void()> tableCalculated;
    // The main window that owns the editor's dialogs (BFDH options).
    QWidget* owner = nullptr;
};

class FaceEditor : public QObject {
    Q_OBJECT
  public:
    FaceEditor(const EditorControls& controls, EditorHooks hooks, QObject* parent = nullptr);
    ~FaceEditor() override;

    const EditorControls& controls() const { return c_; }
    EditorHooks& hooks() { return hooks_; }
    // Routes the engine's callbacks (doneEditCell, AddHKL, getUnitCell, hideTwinDialog) and
    // its grid here.
    void installLinks();
    // The desktop clipboard, the links and an empty table.
    void initEditor();

    // ---- the Edit menu's items (face_editor_menu.cpp) ----
    // The Edit menu mnu20 with its items "mnu2(0)" .. "mnu2(19)", dispatching to mnu2_Click.
    QMenu* createEditMenu(QWidget* parent);
    // Adopts a menu the main window built (items named "mnu2(<index>)"): the editor then
    // sets the items' enabling when it opens and pops it up on the table; the main window
    // dispatches the items to mnu2_Click.
    void attachEditMenu(QMenu* menu);
    QMenu* editMenu() const { return mnu20_; }
    QAction* menuItem(int index) const;

    // ---- face table (face_editor_table.cpp) ----
    void setupGrid();
    void clearTable();
    // The table holds n face rows; rows it had already keep what they hold, ticks included.
    void setGridRows(int16_t n);
    int32_t gridCellIndex(int16_t row, int16_t col) const;
    void setFaceColor(float h, float k, float l, int32_t colour);
    void addFace(float h, float k, float l, float d, int32_t colour);
    void fixDecimalCommas();
    void fillMissingDistances(int16_t autoAdjust);
    void hideCellEditor();
    void applyEditor(int16_t autoAdjust);
    // The table's faces built no crystal: the view is emptied and the face count is 0.
    void showNoCrystal();
    void BFDH2Editor();
    void AddHKL(int16_t h, int16_t k, int16_t l, float d, int16_t clearAfter);
    void RemoveHKL(int16_t h, int16_t k, int16_t l, float d);

    // ---- selection, clipboard, distances (face_editor_commands.cpp) ----
    void selectAllFaces();
    void unselectAllFaces();
    bool copyFacesToClipboard();
    bool pasteFacesFromClipboard();
    void deleteFaces(bool deleteAbsent, bool noApply);
    void tickFace(int16_t h, int16_t k, int16_t l);
    // Removes exactly the given table rows (1-based); every other row keeps its place in the
    // order, its colour and its tick. Recomputes unless noApply.
    void deleteRows(const std::vector<int>& rows, bool noApply);
    void shiftDistances(float delta);
    void randomizeDistances();
    void scaleDistances();
    void toggleDistancePanel();
    void sliderChanged(int value);
    void btDS_Click();
    void btDS2_Click();
    const std::vector<float>& baseDistances() const { return baseDistances_; }
    QString sliderThumbText() const { return thumbText_; }
    // Uniform numbers for randomising (tests script them).
    UniformSource uniform;

    // ---- in-place editing (face_editor_editing.cpp) ----
    void doneEditCell();
    void selectCellAt(const QPoint& viewportPos);
    void grid1_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void grid1_MouseUp(Qt::MouseButton button, const QPoint& viewportPos);
    void grid1_Scroll();
    void grid1_SelChange();
    void grid1_EnterCell();
    void grid1_LeaveCell();
    bool tfGRID_KeyDown(int keyCode);
    bool tfGRID_KeyPress(QKeyEvent* e);

    // ---- Edit menu and main-window commands (face_editor_menu.cpp) ----
    void mnu2_Click(int index);
    void mnu20_Click();
    // The editor's share of EnableEditor: the Edit menu, the point-group list, the cell
    // fields, the grid and the Add button.
    void enableEditorControls(bool enable);
    void btADD_Click();
    void showAngleCalculator();
    // Takes the twin dialog's settings into TwinSettings and applies the twin.
    void hideTwinDialog();
    void showFormEditor();
    void showColorKey();
    void runBFDHPrediction();

    // ---- cell fields and point groups (face_editor_cell.cpp) ----
    // The numbers of the six cell fields as they read (a number too large for a field gives
    // an infinity, which no cell accepts).
    std::array<float, 6> readCellFields() const;
    // The cell of the fields when it is usable, else HabError with the reason (a number that
    // does not fit, "Invalid unit cell parameters").
    std::array<float, 6> checkedCell() const;
    // A cell field loses the focus or Enter is pressed in it: a typed cell that is not usable
    // is refused with its message, and the fields show the last good cell again.
    void tfUC_Commit();
    std::array<float, 6> getUnitCell() const;
    int16_t pointGroupNumber() const;
    void initPointGroupList();
    // Selects entry n and runs the selection handler, also when n is already selected.
    void selectPointGroup(int n);
    void cmbPG_Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    struct KeptRow {
        int32_t colour;
        std::string h, k, l, d;
        bool ticked = false;  // written back ticked (rewriteRows)
    };
    bool isTicked(int row) const;
    bool hklEmpty(int row) const;
    void setRowTint(int row, int32_t colour);
    void rewriteRows(const std::vector<KeptRow>& rows);
    int tableFaceRows() const;
    void scene(const std::function<void()>& f) const;
    void refreshDistancePanel();
    void setDistancePanelOpen(bool open);
    bool modifierHeld(Qt::KeyboardModifiers mods) const;
    void tfUC_Changed();
    void acceptCell();
    void refuseCell(const HabError& why);
    // Commits the in-place editor's text into the current cell: an unusable number is refused
    // with its message and the cell keeps its text. False when refused.
    bool commitCell();

    EditorControls c_;
    EditorHooks hooks_;
    QMenu* mnu20_ = nullptr;
    std::vector<QAction*> mnu2_;
    std::vector<float> baseDistances_{0.f};
    QString thumbText_;
    int pressRow_ = 0;
    std::array<QString, 6> goodCell_;
};

}  // namespace mQV4EDITOR
