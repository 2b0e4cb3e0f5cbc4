// The face table: its set-up, the rows the program writes (added, predicted and kept faces),
// and handing the table to the engine for a recomputation.

#include <algorithm>

#include "editor/qt/face_editor.h"
#include "editor/qt/face_editor_rows.h"
#include "engine/apply.h"
#include "engine/bfdh.h"
#include "engine/links.h"
#include "engine/model.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/frame.h"
#include "platform/services.h"
#include "views/qt/frame_hold.h"

namespace mQV4EDITOR {

using namespace rows;

namespace {

constexpr int kResetRows = 199;

struct Column {
    const char* header;
    int twips;
};
constexpr Column kColumns[6] = {{"#", 360}, {"", 250},  {"H", 450},
                                {"K", 450}, {"L", 450}, {"Distance", 1050}};

}  // namespace

bool FaceEditor::isTicked(int row) const {
    return c_.grid1->textMatrix(row, 0) == kTick;
}

bool FaceEditor::hklEmpty(int row) const {
    const auto* g = c_.grid1;
    return conv::trim(g->textMatrix(row, 2)).empty() && conv::trim(g->textMatrix(row, 3)).empty() &&
           conv::trim(g->textMatrix(row, 4)).empty();
}

void FaceEditor::setRowTint(int row, int32_t colour) {
    for (int c = 2; c <= kDistanceCol; ++c) c_.grid1->setBackColor(row, c, colour);
}

int FaceEditor::tableFaceRows() const {
    int n = 0;
    for (int r = 1; r < c_.grid1->rowCount(); ++r) {
        if (c_.grid1->textMatrix(r, kDistanceCol).empty()) break;
        ++n;
    }
    return n;
}

void FaceEditor::hideCellEditor() {
    c_.tfGRID->clear();
    c_.tfGRID->setEnabled(false);
    c_.tfGRID->hide();
}

void FaceEditor::setupGrid() {
    auto* g = c_.grid1;
    hideCellEditor();
    {
        HiddenGrid hidden(g);
        BusyPass pass;
        g->clearAll();
        g->setColumnCount(6);
        g->setRowCount(kResetRows);
        for (int c = 0; c < 6; ++c) {
            g->setColWidthTwips(c, kColumns[c].twips);
            g->setTextMatrix(0, c, kColumns[c].header);
        }
        g->setCol(0);
        const int32_t face = FaceGrid::buttonFaceColour();
        for (int r = 1; r < g->rowCount(); ++r) {
            g->setRow(r);
            g->setText(conv::str(r));
            g->setCellBackColor(face);
        }
    }
    g->setText("");
    c_.tfGRID->clear();
    c_.tfGRID->setEnabled(false);
    baseDistances_.assign(1, 0.f);
}

void FaceEditor::clearTable() {
    hideCellEditor();
    setupGrid();
}

void FaceEditor::setGridRows(int16_t n) {
    auto* g = c_.grid1;
    BusyPass pass;
    // Rows the table keeps keep their "#" cells: a tick there is the user's.
    const int kept = g->rowCount();
    g->setRowCount(n + 1);
    g->setCol(0);
    const int32_t face = FaceGrid::buttonFaceColour();
    for (int r = std::max(kept, 1); r <= n; ++r) {
        g->setRow(r);
        g->setText(conv::str(r));
        g->setCellBackColor(face);
    }
}

int32_t FaceEditor::gridCellIndex(int16_t row, int16_t col) const {
    const long long i = static_cast<long long>(row) * c_.grid1->colCount() + col;
    if (i > INT32_MAX || i < INT32_MIN) err::raise(err::Overflow);
    return static_cast<int32_t>(i);
}

void FaceEditor::setFaceColor(float h, float k, float l, int32_t colour) {
    auto* g = c_.grid1;
    HiddenGrid hidden(g);
    g->setCol(kColourCol);
    for (int r = 1; r < g->rowCount(); ++r) {
        if (g->textMatrix(r, kDistanceCol).empty()) break;
        g->setRow(r);
        if (num(g->textMatrix(r, 2)) == h && num(g->textMatrix(r, 3)) == k &&
            num(g->textMatrix(r, 4)) == l) {
            g->setCellBackColor(colour);
            break;
        }
    }
}

void FaceEditor::addFace(float h, float k, float l, float d, int32_t colour) {
    auto* g = c_.grid1;
    g->setRedraw(false);
    try {
        for (bool again = true; again;) {
            again = false;
            hideCellEditor();
            g->setCol(kColourCol);
            bool placed = false;
            for (int r = 1; r < g->rowCount(); ++r) {
                g->setTextMatrix(r, 0, conv::str(r));
                placed = true;
                if (hklEmpty(r)) {
                    g->setBackColor(r, kColourCol, colour);
                    g->setTextMatrix(r, 0, conv::str(r));
                    g->setTextMatrix(r, 2, formatValue(h));
                    g->setTextMatrix(r, 3, formatValue(k));
                    g->setTextMatrix(r, 4, formatValue(l));
                    g->setTextMatrix(r, 5, formatValue(d));
                    if (!(d > 0)) g->setTextMatrix(r, 5, "1");
                    break;
                }
                if (num(g->textMatrix(r, 2)) == h && num(g->textMatrix(r, 3)) == k &&
                    num(g->textMatrix(r, 4)) == l) {
                    const int answer = platform::dialogs().msgBox(
                        "Do you want to replace the existing face\n" + formatValue(h) +
                            formatValue(k) + formatValue(l) + " ?",
                        platform::vbYesNo | platform::vbExclamation, "Face already exists");
                    if (answer != platform::vbYes) break;
                    // Only the matching face goes; faces the user ticked stay.
                    std::vector<KeptRow> kept;
                    const int n = g->rowCount();
                    for (int i = 1; i < n; ++i) {
                        if (i == r) continue;
                        const bool filled = !hklEmpty(i) || !g->textMatrix(i, 5).empty();
                        if (filled)
                            kept.push_back({g->backColor(i, kColourCol), g->textMatrix(i, 2),
                                            g->textMatrix(i, 3), g->textMatrix(i, 4),
                                            g->textMatrix(i, 5)});
                    }
                    rewriteRows(kept);
                    g->setRedraw(false);
                    again = true;
                    break;
                }
                placed = false;
            }
            if (!placed) {
                // A full table grows, as it does for a document of many faces, so the faces
                // of a large form are not dropped without a word.
                setGridRows(conv::toInt16(static_cast<long long>(g->rowCount()) - 1 + 10));
                again = true;
            }
        }
    } catch (const std::exception&) {
    }
    fixDecimalCommas();
    g->setRedraw(true);
    g->viewport()->update();
}

void FaceEditor::rewriteRows(const std::vector<KeptRow>& rows) {
    auto* g = c_.grid1;
    setupGrid();
    if (static_cast<int>(rows.size()) >= g->rowCount())
        setGridRows(conv::toInt16(static_cast<long long>(rows.size()) + 10));
    HiddenGrid hidden(g);
    BusyPass pass;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        g->setBackColor(r, kColourCol, rows[i].colour);
        g->setTextMatrix(r, 0, conv::str(r));
        g->setTextMatrix(r, 2, rows[i].h);
        g->setTextMatrix(r, 3, rows[i].k);
        g->setTextMatrix(r, 4, rows[i].l);
        g->setTextMatrix(r, 5, rows[i].d);
        if (rows[i].ticked) {
            g->setTextMatrix(r, 0, kTick);
            setRowTint(r, kTickTint);
        }
    }
}

void FaceEditor::fixDecimalCommas() {
    for (auto* f : c_.tfUC)
        if (f->text().contains(',')) f->setText(f->text().replace(',', '.'));
    auto* g = c_.grid1;
    for (int r = 1; r < g->rowCount(); ++r)
        for (int c = 2; c <= kDistanceCol; ++c) {
            const std::string t = g->textMatrix(r, c);
            if (t.find(',') != std::string::npos) g->setTextMatrix(r, c, conv::fixDecimalPoint(t));
        }
}

void FaceEditor::fillMissingDistances(int16_t autoAdjust) {
    auto* g = c_.grid1;
    for (int r = 1; r < g->rowCount(); ++r) {
        if (g->textMatrix(r, 2).empty() || g->textMatrix(r, 3).empty() ||
            g->textMatrix(r, 4).empty())
            continue;
        const std::string d = g->textMatrix(r, kDistanceCol);
        if (autoAdjust == 0 ? d.empty() : !(conv::val(d) > 0))
            g->setTextMatrix(r, kDistanceCol, "1");
    }
}

void FaceEditor::applyEditor(int16_t autoAdjust) {
    // The engine calls back the editor whose table it calculates, whichever window came last.
    if (links::editorState().grid != c_.grid1) installLinks();
    mBFDHQV4::CellArray cell{};
    try {
        hideCellEditor();
        fixDecimalCommas();
        fillMissingDistances(autoAdjust);
        cell = checkedCell();
    } catch (const HabError& ex) {
        refuseCell(ex);
        return;
    }
    try {
        // A table the calculation refuses as it stands (too many faces, a number too large)
        // leaves the crystal on view, its count and its status as they are.
        mBFDHQV4::checkFaceTable(*c_.grid1);
    } catch (const HabError& ex) {
        platform::showError(ex);
        return;
    }
    auto& e = mBFDHQV4::engine();
    try {
        {
            // The view shows the new crystal once, when it is built, not at every look for Esc.
            views::FrameHold hold(c_.grid1);
            const bool finished = mBFDHQV4::applyEditorFaces(cell, *c_.grid1, autoAdjust);
            if (finished && hooks_.tableCalculated) hooks_.tableCalculated();
            if (e.solidValid != 0) {
                e.crystalTitle = c_.tfTIT->text().toStdString();
                // The status bar shows the cell of the crystal on view, not the one it was
                // opened with.
                platform::mainFrame().setPanelText(3, mBFDHQV4::getCellText());
                scene(hooks_.setBFDHData);
                scene(hooks_.setCellFrameData);
                scene(hooks_.zoomOrtho);
                scene(hooks_.Refresh);
            } else if (finished) {
                // An empty table, faces that enclose nothing, a cell the matrices refused: no
                // crystal, so the one calculated before does not stay on view. The engine put
                // the reason on the status line.
                showNoCrystal();
            }
        }
        if (e.twinApplied != 0) {
            const int answer = platform::dialogs().msgBox("Reapply Twinning Operators ?",
                                                          platform::vbYesNo | platform::vbQuestion);
            // Only No drops the twin: Esc or the close button leave the question unanswered,
            // and an unanswered question must not throw the twin away.
            if (answer == platform::vbNo) {
                e.twinApplied = 0;
            } else if (links::mainWindow().hideTwinDialog) {
                links::mainWindow().hideTwinDialog();
            }
        }
    } catch (const HabError& ex) {
        // The build itself failed: the engine holds the table's faces and no solid. The view,
        // the face count and the status line say so, as the table does, and the user learns
        // why.
        e.solidValid = 0;
        for (auto& face : e.faceList) face.present = 0;
        showNoCrystal();
        platform::mainFrame().Msg(ex.description, ex.description);
        platform::showError(ex);
    }
}

void FaceEditor::showNoCrystal() {
    scene(hooks_.clearScene);
    scene(hooks_.Refresh);
    platform::mainFrame().showFaceCount(0);
    if (mBFDHQV4::engine().faceCount > 0)
        platform::mainFrame().setPanelText(3, mBFDHQV4::getCellText());
}

void FaceEditor::BFDH2Editor() {
    auto& e = mBFDHQV4::engine();
    auto* g = c_.grid1;
    clearTable();
    int present = 0;
    for (int16_t i = 0; i < e.faceCount; ++i)
        if (e.faceList[static_cast<size_t>(i)].present != 0) ++present;
    // A prediction with more faces than the table's rows gets a table that holds them.
    if (present >= g->rowCount()) setGridRows(conv::toInt16(present + 10));
    {
        HiddenGrid hidden(g);
        BusyPass pass;
        g->setCol(kColourCol);
        int r = 0;
        for (int16_t i = 0; i < e.faceCount; ++i) {
            const auto& f = e.faceList[static_cast<size_t>(i)];
            if (f.present == 0) continue;
            ++r;
            g->setBackColor(r, kColourCol, f.colour);
            for (int16_t col = 0; col < 4; ++col)
                g->setTextMatrix(r, 2 + col, conv::str(mBFDHQV4::getPlaneValue(i, col)));
        }
    }
    applyEditor(0);
}

void FaceEditor::AddHKL(int16_t h, int16_t k, int16_t l, float d, int16_t clearAfter) {
    auto* g = c_.grid1;
    int row = 0;
    for (int r = 1; r < g->rowCount(); ++r) {
        if (conv::trim(g->textMatrix(r, 2) + g->textMatrix(r, 3) + g->textMatrix(r, 4)).empty()) {
            row = r;
            break;
        }
        try {
            if (conv::cint(conv::val(g->textMatrix(r, 2))) == h &&
                conv::cint(conv::val(g->textMatrix(r, 3))) == k &&
                conv::cint(conv::val(g->textMatrix(r, 4))) == l &&
                num(g->textMatrix(r, kDistanceCol)) == d)
                return;
        } catch (const HabError&) {
            // An index too large for a face index is not this face.
        }
    }
    if (row == 0) return;  // every row holds a face: there is nowhere to cut from
    g->setTextMatrix(row, 2, conv::str(static_cast<long long>(h)));
    g->setTextMatrix(row, 3, conv::str(static_cast<long long>(k)));
    g->setTextMatrix(row, 4, conv::str(static_cast<long long>(l)));
    g->setTextMatrix(row, kDistanceCol, conv::str(d));
    mBFDHQV4::CellArray cell = getUnitCell();
    mBFDHQV4::applyEditorFaces(cell, *g, 0);
    if (clearAfter != 0)
        for (int c = 2; c <= kDistanceCol; ++c) g->setTextMatrix(row, c, "");
}

void FaceEditor::RemoveHKL(int16_t h, int16_t k, int16_t l, float d) {
    auto* g = c_.grid1;
    for (int r = 1; r < g->rowCount(); ++r)
        if (num(g->textMatrix(r, 2)) == h && num(g->textMatrix(r, 3)) == k &&
            num(g->textMatrix(r, 4)) == l && num(g->textMatrix(r, kDistanceCol)) == d) {
            for (int c = 2; c <= kDistanceCol; ++c) g->setTextMatrix(r, c, "");
            return;
        }
}

}  // namespace mQV4EDITOR
