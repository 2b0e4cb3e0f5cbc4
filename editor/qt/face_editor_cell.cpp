// The cell fields tfUC and the point-group list cmbPG: what a typed cell may be, and the
// constraints a point group puts on the cell.

#include <QComboBox>
#include <QPushButton>
#include <cmath>

#include "editor/point_groups.h"
#include "editor/qt/face_editor.h"
#include "editor/qt/face_editor_rows.h"
#include "engine/apply.h"
#include "engine/model.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/services.h"

namespace mQV4EDITOR {

using namespace rows;

std::array<float, 6> FaceEditor::readCellFields() const {
    std::array<float, 6> cell{};
    for (int i = 0; i < 6; ++i) {
        // A number too large for the cell gives no cell at all; its users refuse that.
        try {
            cell[i] = num(c_.tfUC[i]->text().toStdString());
        } catch (const HabError&) {
            cell[i] = HUGE_VALF;
        }
    }
    return cell;
}

std::array<float, 6> FaceEditor::checkedCell() const {
    std::array<float, 6> cell{};
    for (int i = 0; i < 6; ++i)
        cell[i] = conv::entry(conv::fixDecimalPoint(c_.tfUC[i]->text().toStdString()),
                              mBFDHQV4::cellField(i));
    mBFDHQV4::checkCell(cell);
    return cell;
}

void FaceEditor::acceptCell() {
    for (int i = 0; i < 6; ++i) {
        goodCell_[static_cast<size_t>(i)] = c_.tfUC[i]->text();
        c_.tfUC[i]->setModified(false);
    }
}

void FaceEditor::refuseCell(const HabError& why) {
    // The fields go back to the last cell that was good, so what they show is what a
    // recomputation will use.
    for (int i = 0; i < 6; ++i) {
        if (c_.tfUC[i]->text() != goodCell_[static_cast<size_t>(i)])
            c_.tfUC[i]->setText(goodCell_[static_cast<size_t>(i)]);
        c_.tfUC[i]->setModified(false);
    }
    platform::showError(why, platform::kProgramTitle);
}

void FaceEditor::tfUC_Commit() {
    bool typed = false;
    for (auto* f : c_.tfUC) typed = typed || f->isModified();
    if (!typed) return;
    try {
        checkedCell();
        acceptCell();
    } catch (const HabError& ex) {
        refuseCell(ex);
    }
}

void FaceEditor::tfUC_Changed() {
    // Texts put in by the program (a document, New, the point group's constraints) are the
    // cell from then on when they hold one; what the user types waits for its commit.
    for (auto* f : c_.tfUC)
        if (f->isModified()) return;
    try {
        checkedCell();
        for (int i = 0; i < 6; ++i) goodCell_[static_cast<size_t>(i)] = c_.tfUC[i]->text();
    } catch (const HabError&) {
    }
}

std::array<float, 6> FaceEditor::getUnitCell() const {
    return readCellFields();
}

int16_t FaceEditor::pointGroupNumber() const {
    return static_cast<int16_t>(std::max(0, c_.cmbPG->currentIndex()));
}

void FaceEditor::initPointGroupList() {
    {
        QSignalBlocker block(c_.cmbPG);
        c_.cmbPG->clear();
        for (const auto& entry : pointGroupEntries()) c_.cmbPG->addItem(qs(entry));
    }
    selectPointGroup(0);
}

void FaceEditor::selectPointGroup(int n) {
    if (c_.cmbPG->currentIndex() == n)
        cmbPG_Click();
    else
        c_.cmbPG->setCurrentIndex(n);
}

void FaceEditor::cmbPG_Click() {
    const CrystalSystem system = crystalSystemOf(c_.cmbPG->currentText().toStdString());
    std::array<std::string, 6> fields;
    for (int i = 0; i < 6; ++i) fields[i] = c_.tfUC[i]->text().toStdString();
    const auto before = fields;
    applyCellConstraints(system, fields);
    // Written in the order alpha, beta, gamma, b, c.
    for (int i : {3, 4, 5, 1, 2})
        if (fields[i] != before[i]) c_.tfUC[i]->setText(qs(fields[i]));
    try {
        mBFDHQV4::setCellParameters(getUnitCell());
    } catch (const HabError&) {
        // Angles that cannot close a cell: the next recomputation reports it.
    }
    mBFDHQV4::setPointGroup(pointGroupNumber());
    c_.btADD->setEnabled(c_.cmbPG->currentIndex() > 0);
    // Edit Form and Color Key answer their shortcuts by the group chosen now, not by the one
    // the Edit menu was last opened with.
    mnu20_Click();
}

}  // namespace mQV4EDITOR
