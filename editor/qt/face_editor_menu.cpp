// The Edit menu and what it and the Add button open: the recomputation commands, the BFDH
// prediction, and the add-face, form, colour-key, twin and angle dialogs.

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>

#include "editor/qt/face_editor.h"
#include "editor/qt/face_editor_rows.h"
#include "engine/apply.h"
#include "engine/bfdh.h"
#include "engine/model.h"
#include "engine/twin.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/frame.h"
#include "platform/services.h"
#include "views/view_state.h"

namespace mQV4EDITOR {

using namespace rows;

namespace {

// The form dialogs work on the table's faces: with an empty first row there are none.
bool firstRowFilled(const links::Grid& g) {
    // Row 1 is the first face row, since row 0 holds the headers. Columns 2 to 5 are H, K, L and
    // Distance, and text in one of them is enough: a row holding just a distance counts as filled.
    for (int c = 2; c <= kDistanceCol; ++c)
        if (!conv::trim(g.textMatrix(1, c)).empty()) return true;
    return false;
}

}  // namespace

QMenu* FaceEditor::createEditMenu(QWidget* parent) {
    struct Item {
        const char* caption;
        const char* shortcut;
    };
    // An entry's position here is its number everywhere else: in its object name, in mnu2_ and in
    // the switch of mnu2_Click. Separators take a number too, so inserting or moving an entry
    // means renumbering those cases and the menuItem calls.
    static const Item items[20] = {{"Recalculate", "Ctrl+Z"},
                                   {"-", ""},
                                   {"Clear Table", "Ctrl+D"},
                                   {"Select All Faces", "Ctrl+A"},
                                   {"Unselect All Faces", "Ctrl+X"},
                                   {"Delete Selected Faces", "Del"},
                                   {"Delete Absent Faces", ""},
                                   {"-", ""},
                                   {"BFDH Prediction", ""},
                                   {"Randomize Distances", ""},
                                   {"Auto-Adjust Distances", ""},
                                   {"Scale Distances", ""},
                                   {"-", ""},
                                   {"Make Twin", "Ctrl+T"},
                                   {"-", ""},
                                   {"Copy Selected Faces ", ""},
                                   {"Paste Copied Faces", ""},
                                   {"-", ""},
                                   {"Edit Form", "Ctrl+F"},
                                   {"Color Key", "Ctrl+K"}};
    mnu20_ = new QMenu("Edit", parent);
    mnu20_->setObjectName("mnu20");
    mnu2_.clear();
    for (int i = 0; i < 20; ++i) {
        QAction* a = std::string(items[i].caption) == "-" ? mnu20_->addSeparator()
                                                          : mnu20_->addAction(items[i].caption);
        a->setObjectName(QString("mnu2(%1)").arg(i));
        if (*items[i].shortcut) a->setShortcut(QKeySequence(items[i].shortcut));
        connect(a, &QAction::triggered, this, [this, i] { mnu2_Click(i); });
        mnu2_.push_back(a);
    }
    // The twin entry and the separator above it are hidden rather than left out, so that the
    // entries after them keep their numbers.
    mnu2_[12]->setVisible(false);
    mnu2_[13]->setVisible(false);
    connect(mnu20_, &QMenu::aboutToShow, this, [this] { mnu20_Click(); });
    return mnu20_;
}

// Takes over a menu built elsewhere, finding its entries by object names of the form
// createEditMenu gives. Slots without a matching action stay null. Only aboutToShow is connected
// here, not the clicks of the entries.
void FaceEditor::attachEditMenu(QMenu* menu) {
    mnu20_ = menu;
    mnu2_.assign(20, nullptr);
    for (QAction* a : menu->findChildren<QAction*>()) {
        const QString n = a->objectName();
        if (!n.startsWith("mnu2(")) continue;
        // Cuts out the number between the brackets: "mnu2(13)" has 8 characters, so 2 are taken
        // from position 5, giving 13.
        const int i = n.mid(5, n.size() - 6).toInt();
        if (i >= 0 && i < 20) mnu2_[static_cast<size_t>(i)] = a;
    }
    // The first pass finds actions that are children of the menu object. An action can also be
    // listed in a menu while another object owns it, and this pass picks those up. For the same
    // number, the later find wins.
    for (QAction* a : menu->actions()) {
        const QString n = a->objectName();
        if (!n.startsWith("mnu2(")) continue;
        const int i = n.mid(5, n.size() - 6).toInt();
        if (i >= 0 && i < 20) mnu2_[static_cast<size_t>(i)] = a;
    }
    connect(menu, &QMenu::aboutToShow, this, [this] { mnu20_Click(); });
}

// Returns null for a number out of range and for a slot attachEditMenu found no action for, so
// callers test the result before using it.
QAction* FaceEditor::menuItem(int index) const {
    return index >= 0 && index < static_cast<int>(mnu2_.size()) ? mnu2_[static_cast<size_t>(index)]
                                                                : nullptr;
}

void FaceEditor::mnu2_Click(int index) {
    // Entries 0 to 2 recalculate or clear the table, so the editor's page is brought up first if
    // another side page is showing.
    if (index <= 2 && platform::shellState().sidePage != 1 && hooks_.showEditorPage)
        hooks_.showEditorPage();
    switch (index) {
        case 0:
            // applyEditor begins by clearing and hiding the cell's text field, so an edit in
            // progress has to be finished before it.
            doneEditCell();
            applyEditor(0);
            break;
        case 2:
            clearTable();
            break;
        case 3:
            selectAllFaces();
            break;
        case 4:
            unselectAllFaces();
            break;
        case 5:
            deleteFaces(false, false);
            break;
        case 6:
            deleteFaces(true, false);
            break;
        case 8:
            runBFDHPrediction();
            break;
        case 9: {
            doneEditCell();
            randomizeDistances();
            auto& sw = views::viewState().optionSwitch;
            if (sw[11] != 0) {
                sw[11] = 0;
                sw[8] = 0;
                if (hooks_.untickBlockModelNodes) hooks_.untickBlockModelNodes();
                scene(hooks_.setBFDHData);
                scene(hooks_.Refresh);
                scene(hooks_.Refresh);
            }
            break;
        }
        case 10:
            doneEditCell();
            // A non-zero argument makes fillMissingDistances stricter: a distance of "0" or "-2"
            // becomes "1" here, while Recalculate passes 0 and fills in just the empty ones.
            applyEditor(-1);
            break;
        case 11:
            scaleDistances();
            break;
        case 13:
            if (hooks_.showTwinDialog) hooks_.showTwinDialog();
            break;
        case 15:
            platform::mainFrame().Msg(copyFacesToClipboard() ? "Selected faces copied to clipboard"
                                                             : "");
            break;
        case 16:
            platform::mainFrame().Msg(pasteFacesFromClipboard() ? "Faces pasted from clipboard"
                                                                : "Nothing pasted");
            break;
        case 18:
            doneEditCell();
            showFormEditor();
            break;
        case 19:
            doneEditCell();
            showColorKey();
            break;
        default:
            break;
    }
}

// Runs each time the menu is about to open. With index 3 in the point group list, Edit Form is
// enabled and Color Key greyed; from 6 to 32 both are enabled.
void FaceEditor::mnu20_Click() {
    const int p = c_.cmbPG->currentIndex();
    if (QAction* a = menuItem(18)) a->setEnabled(p > 0 && p < 33);
    if (QAction* a = menuItem(19)) a->setEnabled(p >= 6 && p < 33);
}

void FaceEditor::enableEditorControls(bool enable) {
    if (mnu20_) mnu20_->setEnabled(enable);
    c_.cmbPG->setEnabled(enable);
    for (auto* f : c_.tfUC) f->setEnabled(enable);
    c_.grid1->setEnabled(enable);
    c_.btADD->setEnabled(enable);
    // Has to follow the general enabling above, which it narrows: with the list at index 0 or with
    // nothing selected, the Add button stays off.
    if (enable) c_.btADD->setEnabled(c_.cmbPG->currentIndex() >= 1);
}

void FaceEditor::btADD_Click() {
    mBFDHQV4::setCellParameters(getUnitCell());
    int32_t colour = hooks_.paletteColour ? hooks_.paletteColour() : 0;
    // A new-face colour other than 0 takes precedence over the palette's. Zero stands for no
    // choice, so the palette colour remains, or 0 without a palette hook.
    if (hooks_.newFaceColor && hooks_.newFaceColor() != 0) colour = hooks_.newFaceColor();
    if (hooks_.showAddFace)
        hooks_.showAddFace(colour, pointGroupNumber(), c_.cmbPG->currentText().toStdString());
}

// Hands the cell fields' values straight to the dialog; unlike the add-face, form and colour-key
// commands, it does not set the engine's cell.
void FaceEditor::showAngleCalculator() {
    if (hooks_.showAngleCalculator) hooks_.showAngleCalculator(readCellFields());
}

// Copies the dialog's values into the engine's twin settings, runs the operation for the twin type
// and then redraws. If the operation throws, the user gets a message and the redraw is skipped,
// but the settings already copied stay.
void FaceEditor::hideTwinDialog() {
    if (!hooks_.twinDialogValues) return;  // no twin dialog: nothing to apply
    try {
        const TwinDialogValues v = hooks_.twinDialogValues();
        auto& t = mBFDHQV4::engine().twinSettings;
        t.twinType = v.twinType;
        // Flags are stored as -1 or 0, whatever non-zero value the dialog reports: 1 becomes -1.
        t.randomShift = v.randomShift != 0 ? -1 : 0;
        t.useTwinColor = v.useTwinColor != 0 ? -1 : 0;
        t.twinColor = v.twinColor;
        t.twinAngle = v.twinAngle;
        // The plane matters to the half turn alone, so the other types store 0 instead of a
        // leftover choice.
        t.compositionPlane = t.twinType == 2 ? v.compositionPlane : int16_t(0);
        t.twinVector = v.twinVector;
        t.twinHKL = v.twinHKL;
        switch (t.twinType) {
            case 0:
                mBFDHQV4::twinByTranslation(t.twinVector);
                break;
            case 1:
                mBFDHQV4::twinByRotation(t.twinVector, t.twinAngle);
                break;
            case 2:
                mBFDHQV4::twinByHalfTurn(t.compositionPlane);
                break;
            default:
                break;
        }
        scene(hooks_.setBFDHData);
        scene(hooks_.setCellFrameData);
        scene(hooks_.zoomOrtho);
        scene(hooks_.Refresh);
    } catch (const std::exception& ex) {
        platform::dialogs().msgBox(std::string("Error: ") + ex.what(), platform::vbOKOnly);
    }
}

void FaceEditor::showFormEditor() {
    // The engine receives the cell even when the first row is empty and no dialog opens.
    mBFDHQV4::setCellParameters(getUnitCell());
    if (firstRowFilled(*c_.grid1) && hooks_.showFormEditor)
        hooks_.showFormEditor(pointGroupNumber(), c_.cmbPG->currentText().toStdString());
}

void FaceEditor::showColorKey() {
    mBFDHQV4::setCellParameters(getUnitCell());
    if (firstRowFilled(*c_.grid1) && hooks_.showColorKey)
        hooks_.showColorKey(pointGroupNumber(), c_.cmbPG->currentText().toStdString());
}

void FaceEditor::runBFDHPrediction() {
    auto& e = mBFDHQV4::engine();
    if (e.bfdhOptions.maxIndex == 0) e.bfdhOptions.maxIndex = 2;
    mBFDHQV4::CellArray cell{};
    try {
        // The cell is checked before the engine's state is copied or a run started, so a refused
        // cell costs nothing but the message.
        cell = checkedCell();
    } catch (const HabError& ex) {
        refuseCell(ex);
        return;
    }
    // The crystal shown stays until the prediction is taken over: a run without a solid, or
    // "Cancel" to the question below, leaves the engine, the view and the status line as they
    // were, and while the question waits the engine holds the crystal on view, which every
    // repaint draws from. The options chosen for the run are kept.
    const mBFDHQV4::EngineState shown = e;
    // Assigning the saved state overwrites the options as well, so they are set aside first and
    // put back. The saved state is copied, not moved, and stays usable for a further call.
    auto keepShown = [&e, &shown] {
        const mBFDHQV4::BFDHOptions chosen = e.bfdhOptions;
        e = shown;
        e.bfdhOptions = chosen;
    };
    try {
        mBFDHQV4::runBFDH(cell, hooks_.owner, 0);
    } catch (const HabError& ex) {
        // A cell whose planes cannot be counted (an edge so long that the index limit
        // overflows): the table keeps its faces.
        keepShown();
        platform::showError(ex);
        return;
    }
    if (e.solidValid == 0) {
        keepShown();
        return;
    }
    // A positive distance in row 4 is the sign of a list worth asking about: with three faces d4
    // is 0 and the table is replaced without a question. The row count is tested first because
    // textMatrix raises an error for a row outside the table.
    const double d4 =
        c_.grid1->rowCount() > 4 ? conv::val(c_.grid1->textMatrix(4, kDistanceCol)) : 0;
    if (c_.tfGRID->isVisible()) doneEditCell();
    if (!c_.tfGRID->isEnabled()) c_.tfGRID->setEnabled(true);
    if (d4 > 0) {
        // After the move the engine's state is not usable until keepShown assigns it again, so
        // nothing may read it between these two lines. On Cancel the prediction is simply dropped
        // with this local.
        mBFDHQV4::EngineState predicted = std::move(e);
        keepShown();
        const int answer =
            platform::dialogs().msgBox("This will replace current hkl list in the editor.",
                                       platform::vbOKCancel | platform::vbInformation);
        if (answer == platform::vbCancel) return;
        e = std::move(predicted);
    }
    // The call toggles, so the test makes sure it closes an open panel and does not open a closed
    // one.
    if (!c_.frDS->isHidden()) toggleDistancePanel();
    unselectAllFaces();
    e.crystalTitle = c_.tfTIT->text().toStdString();
    // Needs the prediction back in the engine: it clears the table, writes the engine's present
    // faces into it and then recalculates from those rows through applyEditor.
    BFDH2Editor();
    // A new crystal, shown whole.
    scene(hooks_.fitView);
}

}  // namespace mQV4EDITOR
