// Editing in place: the grid's mouse and cell events, and the line edit tfGRID that is laid
// over the current cell, with the keys that store its text and move on.

#include <QKeyEvent>
#include <QMenu>

#include "editor/qt/face_editor.h"
#include "editor/qt/face_editor_rows.h"
#include "engine/apply.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/frame.h"
#include "platform/services.h"

namespace mQV4EDITOR {

using namespace rows;

bool CellEditor::event(QEvent* e) {
    // Tab would move the focus out of the editor before keyPressEvent sees it.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab && k->modifiers() == Qt::NoModifier && onKeyDown &&
            onKeyDown(KeyTab))
            return true;
    }
    return QLineEdit::event(e);
}

void CellEditor::keyPressEvent(QKeyEvent* e) {
    int code = 0;
    switch (e->key()) {
        case Qt::Key_Left:
            code = KeyLeft;
            break;
        case Qt::Key_Up:
            code = KeyUp;
            break;
        case Qt::Key_Right:
            code = KeyRight;
            break;
        case Qt::Key_Down:
            code = KeyDown;
            break;
        default:
            break;
    }
    if (code && onKeyDown && onKeyDown(code)) return;
    if (onKeyPress && onKeyPress(e)) return;
    QLineEdit::keyPressEvent(e);
}

void FaceEditor::doneEditCell() {
    grid1_LeaveCell();
    c_.tfGRID->hide();
    c_.tfGRID->setEnabled(false);
    c_.tfGRID->clear();
}

void FaceEditor::selectCellAt(const QPoint& p) {
    const QPoint cell = c_.grid1->cellAt(p);
    if (cell.y() >= 1) c_.grid1->moveTo(cell.y(), cell.x());
}

bool FaceEditor::modifierHeld(Qt::KeyboardModifiers m) const {
    const auto& s = platform::shellState();
    return (m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) || s.keyShift ||
           s.keyCtrl || s.keyAlt;
}

void FaceEditor::grid1_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    if (button == Qt::RightButton) return;
    auto* g = c_.grid1;
    const int r0 = g->row();
    // The row after the last face is where a new face is typed: its number cells open the
    // editor, so an empty table can be filled by hand. Other rows without a distance are
    // left alone.
    const bool nextFace = r0 >= 1 && r0 == tableFaceRows() + 1 && g->col() >= 2;
    if (conv::val(g->textMatrix(r0, kDistanceCol)) == 0 && !nextFace) return;
    const bool editable = g->row() > 0 && g->col() > 1;
    c_.tfGRID->setEnabled(editable);
    c_.tfGRID->setVisible(editable);
    if (editable) grid1_EnterCell();
    const bool modifier = modifierHeld(mods);
    if (modifier) g->setRedraw(false);
    if (g->col() == 0) {
        const bool tick = g->text() != kTick;
        const int32_t c0 = g->backColor(r0, kColourCol);
        g->setText(tick ? std::string(kTick) : conv::str(r0));
        setRowTint(r0, tick ? kTickTint : kWhite);
        if (modifier)
            for (int i = 1; i < g->rowCount(); ++i)
                if (g->backColor(i, kColourCol) == c0 &&
                    conv::val(g->textMatrix(i, kDistanceCol)) > 0) {
                    g->setTextMatrix(i, 0, tick ? std::string(kTick) : conv::str(i));
                    setRowTint(i, tick ? kTickTint : kWhite);
                }
    }
    g->setRedraw(true);
    refreshDistancePanel();
}

void FaceEditor::grid1_MouseUp(Qt::MouseButton button, const QPoint& p) {
    if (button == Qt::RightButton && mnu20_) mnu20_->popup(c_.grid1->viewport()->mapToGlobal(p));
}

void FaceEditor::grid1_Scroll() {
    c_.tfGRID->hide();
}

void FaceEditor::grid1_SelChange() {
    auto* g = c_.grid1;
    if (g->col() != kColourCol || g->row() < 1) return;
    const bool ctrl = (g->lastModifiers & Qt::ControlModifier) || platform::shellState().keyCtrl;
    if (ctrl) {
        if (hooks_.takePaletteColour) hooks_.takePaletteColour(g->cellBackColor());
    } else if (hooks_.paletteColour) {
        g->setCellBackColor(hooks_.paletteColour());
    }
}

void FaceEditor::grid1_EnterCell() {
    if (busy() != 0) return;
    auto* g = c_.grid1;
    auto* ed = c_.tfGRID;
    if (!ed->isEnabled() || !g->isEnabled()) {
        ed->setText(qs(g->text()));
        return;
    }
    if (g->mouseRow() <= 0 || g->mouseCol() < 2) {
        ed->hide();
        return;
    }
    ed->clear();
    ed->hide();
    g->ensureCurrentVisible();
    ed->hide();
    const QRect global = g->currentCellGlobalRect();
    QWidget* parent = ed->parentWidget();
    const QPoint topLeft = parent ? parent->mapFromGlobal(global.topLeft()) : global.topLeft();
    ed->setGeometry(QRect(topLeft, global.size()));
    ed->setText(qs(g->text()));
    ed->setSelection(0, static_cast<int>(ed->text().size()));
    ed->show();
    ed->raise();
    trySetFocus(ed);
}

void FaceEditor::grid1_LeaveCell() {
    auto* g = c_.grid1;
    auto* ed = c_.tfGRID;
    if (busy() != 0 || !ed->isEnabled() || !g->isEnabled()) return;
    if (g->row() < 1 || g->col() < 2) return;
    ed->setText(qs(conv::fixDecimalPoint(ed->text().toStdString())));
    commitCell();
}

bool FaceEditor::commitCell() {
    auto* g = c_.grid1;
    const std::string typed = c_.tfGRID->text().toStdString();
    const auto s = filterCellText(typed);
    const conv::Field field = mBFDHQV4::faceTableField(g->col());
    if (!s) {
        // Nothing left to store: a cleared cell keeps its number; letters are no number.
        if (conv::trim(typed).empty()) return true;
        platform::showError(HabError(err::TypeMismatch, conv::takes(field)),
                            platform::kProgramTitle);
        c_.tfGRID->setText(qs(g->text()));
        return false;
    }
    try {
        conv::entry(*s, field);
    } catch (const HabError& ex) {
        platform::showError(ex, platform::kProgramTitle);
        c_.tfGRID->setText(qs(g->text()));
        return false;
    }
    if (g->text() != *s) g->setText(*s);
    return true;
}

bool FaceEditor::tfGRID_KeyDown(int keyCode) {
    auto* g = c_.grid1;
    auto* ed = c_.tfGRID;
    if (busy() != 0 || !ed->isEnabled() || !g->isEnabled()) return false;
    if (keyCode != KeyTab && (keyCode < KeyLeft || keyCode > KeyDown)) return false;
    // Every key that moves on stores what was typed first, whether it can move or not; Tab
    // goes on to the next cell as Right does.
    if (g->row() >= 1 && g->col() >= 2) {
        ed->setText(qs(conv::fixDecimalPoint(ed->text().toStdString())));
        if (!commitCell()) {
            trySetFocus(ed);
            return true;
        }
    }
    const CellPos to = cellKeyMove(keyCode == KeyTab ? int(KeyRight) : keyCode,
                                   {g->row(), g->col()}, g->rowCount() - 1);
    if (to.row != g->row() || to.col != g->col()) g->moveTo(to.row, to.col);
    ed->setText(qs(g->text()));
    trySetFocus(ed);
    return true;
}

bool FaceEditor::tfGRID_KeyPress(QKeyEvent* e) {
    auto* g = c_.grid1;
    auto* ed = c_.tfGRID;
    if (!ed->isEnabled() || !g->isEnabled()) return false;
    if (e->key() == Qt::Key_Escape) {
        // Esc drops what was typed: the cell keeps its text and the table takes the keys again.
        hideCellEditor();
        trySetFocus(g);
        return true;
    }
    if (e->text() == ",") {
        ed->insert(".");
        return true;
    }
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
    int r = g->row();
    int c = g->col();
    // Enter stores what leaving the cell would store, and nothing when that is empty.
    if (r >= 1 && c >= 2 && !commitCell()) {
        trySetFocus(ed);
        return true;
    }
    if (c < kDistanceCol) {
        ++c;
    } else if (r < g->rowCount() - 1) {
        ++r;
        c = kColourCol;
    }
    g->moveTo(r, c);
    ed->setText(qs(g->text()));
    trySetFocus(ed);
    return true;
}

}  // namespace mQV4EDITOR
