// The commands on the faces the user ticked: selecting, copying and pasting, deleting, and
// moving their distances (the distance panel's slider, randomising, scaling).

#include <QCursor>
#include <QSlider>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <limits>

#include "editor/clipboard.h"
#include "editor/qt/face_editor.h"
#include "editor/qt/face_editor_rows.h"
#include "engine/apply.h"
#include "engine/links.h"
#include "engine/model.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/services.h"

namespace mQV4EDITOR {

using namespace rows;

namespace {

// Whether face r - 1 of the last solid was cut by the plane row r holds now.
bool rowMadeFace(const links::Grid& g, int r) {
    const auto& e = mBFDHQV4::engine();
    const auto i = static_cast<size_t>(r - 1);
    if (r - 1 >= e.planeCount || i >= e.planeH.size() || i >= e.planeK.size() ||
        i >= e.planeL.size() || i >= e.planeDistance.size())
        return false;
    try {
        return num(g.textMatrix(r, 2)) == e.planeH[i] && num(g.textMatrix(r, 3)) == e.planeK[i] &&
               num(g.textMatrix(r, 4)) == e.planeL[i] &&
               num(g.textMatrix(r, kDistanceCol)) == e.planeDistance[i];
    } catch (const HabError&) {
        return false;
    }
}

}  // namespace

void FaceEditor::selectAllFaces() {
    auto* g = c_.grid1;
    hideCellEditor();
    HiddenGrid hidden(g);
    BusyPass pass;
    for (int r = 1; r < g->rowCount(); ++r) {
        const std::string joined = g->textMatrix(r, 2) + g->textMatrix(r, 3) + g->textMatrix(r, 4);
        if (joined.size() < 3) break;
        g->setTextMatrix(r, 0, kTick);
        setRowTint(r, kTickTint);
    }
}

void FaceEditor::unselectAllFaces() {
    auto* g = c_.grid1;
    hideCellEditor();
    HiddenGrid hidden(g);
    BusyPass pass;
    for (int r = 1; r < g->rowCount(); ++r) {
        g->setTextMatrix(r, 0, conv::str(r));
        setRowTint(r, kWhite);
    }
    // With no face ticked the slider has nothing left to move.
    refreshDistancePanel();
}

void FaceEditor::tickFace(int16_t h, int16_t k, int16_t l) {
    auto* g = c_.grid1;
    HiddenGrid hidden(g);
    g->setCol(kColourCol);
    for (int r = 1; r < g->rowCount(); ++r) {
        if (g->textMatrix(r, kDistanceCol).empty()) break;
        if (num(g->textMatrix(r, 2)) == h && num(g->textMatrix(r, 3)) == k &&
            num(g->textMatrix(r, 4)) == l) {
            g->setTextMatrix(r, 0, kTick);
            break;
        }
    }
}

bool FaceEditor::copyFacesToClipboard() {
    auto* g = c_.grid1;
    hideCellEditor();
    std::vector<ClipFace> faces;
    {
        HiddenGrid hidden(g);
        BusyPass pass;
        g->setCol(kColourCol);
        for (int r = 1; r < g->rowCount(); ++r)
            if (isTicked(r))
                faces.push_back({g->textMatrix(r, 2), g->textMatrix(r, 3), g->textMatrix(r, 4),
                                 g->textMatrix(r, 5), g->backColor(r, kColourCol)});
    }
    if (faces.empty()) {
        platform::dialogs().msgBox("No faces selected for copying!",
                                   platform::vbOKOnly | platform::vbInformation);
        return false;
    }
    try {
        clipboard().setText(buildFaceClipboardText(faces));
    } catch (const std::exception& ex) {
        platform::dialogs().msgBox(std::string("Copy: Error ") + ex.what(), platform::vbOKOnly);
        return false;
    }
    beep();
    return true;
}

bool FaceEditor::pasteFacesFromClipboard() {
    const std::string t = clipboard().text();
    if (!hasFaceClipboardMarker(t)) {
        platform::dialogs().msgBox("No face data on the clipboard",
                                   platform::vbOKOnly | platform::vbInformation);
        return false;
    }
    auto* g = c_.grid1;
    hideCellEditor();
    std::vector<ClipFace> faces;
    std::string fault;
    try {
        parseFaceClipboardText(t, &faces);
    } catch (const HabError& ex) {
        fault = ex.description;
    }
    if (faces.empty() && fault.empty()) {
        platform::dialogs().msgBox("No face data on the clipboard",
                                   platform::vbOKOnly | platform::vbInformation);
        return false;
    }
    // Faces go into free rows only: a filled row is never overwritten. A table without room
    // for them all grows as it does for a document of many faces; more faces than a crystal
    // holds are refused before any row changes.
    int filled = 0;
    for (int r = 1; r < g->rowCount(); ++r) filled += !hklEmpty(r);
    const int freeRows = g->rowCount() - 1 - filled;
    const int pasting = static_cast<int>(faces.size());
    if (filled + pasting > mBFDHQV4::kMaxFaces) {
        platform::dialogs().msgBox("Paste: " + conv::str(pasting) + " faces on the clipboard and " +
                                       conv::str(filled) + " in the table are more than the " +
                                       conv::str(mBFDHQV4::kMaxFaces) +
                                       " faces a crystal holds.\nNothing was pasted.",
                                   platform::vbOKOnly | platform::vbExclamation);
        return false;
    }
    if (pasting > freeRows)
        setGridRows(static_cast<int16_t>(g->rowCount() - 1 + pasting - freeRows + 10));
    {
        HiddenGrid hidden(g);
        BusyPass pass;
        g->setCol(kColourCol);
        int r = 1;
        for (const auto& f : faces) {
            while (!hklEmpty(r)) ++r;
            g->setTextMatrix(r, 2, f.h);
            g->setTextMatrix(r, 3, f.k);
            g->setTextMatrix(r, 4, f.l);
            g->setTextMatrix(r, 5, f.distance);
            g->setBackColor(r, kColourCol, f.colour);
            ++r;
        }
    }
    if (!fault.empty()) {
        platform::dialogs().msgBox("Paste: Error " + fault, platform::vbOKOnly);
        return false;
    }
    beep();
    return true;
}

void FaceEditor::deleteRows(const std::vector<int>& rows, bool noApply) {
    auto* g = c_.grid1;
    hideCellEditor();
    std::vector<KeptRow> kept;
    {
        HiddenGrid hidden(g);
        for (int r = 1; r < g->rowCount(); ++r) {
            if (std::find(rows.begin(), rows.end(), r) != rows.end()) continue;
            if (hklEmpty(r) && g->textMatrix(r, kDistanceCol).empty()) continue;
            kept.push_back({g->backColor(r, kColourCol), g->textMatrix(r, 2), g->textMatrix(r, 3),
                            g->textMatrix(r, 4), g->textMatrix(r, 5), isTicked(r)});
        }
        rewriteRows(kept);
        refreshDistancePanel();
    }
    if (!noApply) applyEditor(0);
}

void FaceEditor::deleteFaces(bool deleteAbsent, bool noApply) {
    auto* g = c_.grid1;
    hideCellEditor();
    const auto& e = mBFDHQV4::engine();
    std::vector<KeptRow> kept;
    int removed = 0;
    {
        HiddenGrid hidden(g);
        g->setCol(kColourCol);
        int r = 1;
        for (; r < g->rowCount(); ++r) {
            if (g->textMatrix(r, kDistanceCol).empty()) break;
            const int face = r - 1;
            // Rows added or changed since the last recomputation, and every row while the view
            // shows a solid the table did not make (a BFDH prediction the user kept out of
            // the table), have no face record: they stay.
            const bool absent = face < e.faceCount && face < static_cast<int>(e.faceList.size()) &&
                                e.faceList[static_cast<size_t>(face)].present == 0 &&
                                rowMadeFace(*g, r);
            if (deleteAbsent ? absent : isTicked(r)) {
                ++removed;
                continue;
            }
            kept.push_back({g->backColor(r, kColourCol), g->textMatrix(r, 2), g->textMatrix(r, 3),
                            g->textMatrix(r, 4), g->textMatrix(r, 5)});
        }
        // Rows typed after the end of the list are the user's too: they move up with it.
        for (; r < g->rowCount(); ++r)
            if (!hklEmpty(r) || !g->textMatrix(r, kDistanceCol).empty())
                kept.push_back({g->backColor(r, kColourCol), g->textMatrix(r, 2),
                                g->textMatrix(r, 3), g->textMatrix(r, 4), g->textMatrix(r, 5)});
        if (removed > 0) {
            // The rows come back unticked: the slider goes with the faces it was moving.
            rewriteRows(kept);
            refreshDistancePanel();
        }
        beep();
    }
    if (!noApply) applyEditor(0);
}

void FaceEditor::refreshDistancePanel() {
    auto* g = c_.grid1;
    bool ticked = false;
    for (int r = 1; r < g->rowCount() && !ticked; ++r)
        ticked = isTicked(r) && conv::val(g->textMatrix(r, kDistanceCol)) > 0;
    setDistancePanelOpen(ticked);
}

// The panel's tag says it is open, so that the main window shows it again when the editor's
// page or the 3D view comes back after another page or tab hid it.
void FaceEditor::setDistancePanelOpen(bool open) {
    c_.frDS->setVisible(open);
    c_.frDS->setProperty("tag", open ? QStringLiteral("1") : QString());
}

void FaceEditor::shiftDistances(float delta) {
    try {
        auto& e = mBFDHQV4::engine();
        auto* g = c_.grid1;
        // A table the recomputation would refuse is not shifted at all.
        mBFDHQV4::checkFaceTable(*g);
        // The base belongs to the faces of the table as it is now: rows added since the last
        // recomputation rebuild it too, so every ticked row has its base distance.
        const int rows = tableFaceRows();
        if (static_cast<int>(baseDistances_.size()) - 1 != e.faceCount || e.faceCount != rows) {
            mBFDHQV4::CellArray cell = checkedCell();
            mBFDHQV4::applyEditorFaces(cell, *g, 0);
            baseDistances_.assign(static_cast<size_t>(e.faceCount) + 1, 0.f);
            for (int16_t i = 0; i < e.faceCount; ++i)
                baseDistances_[static_cast<size_t>(i)] = mBFDHQV4::getBFDHDistance(i);
        }
        hideCellEditor();
        int n = 0;
        {
            HiddenGrid hidden(g);
            g->setCol(kDistanceCol);
            BusyPass pass;
            for (int r = 1; r < g->rowCount(); ++r) {
                if (g->textMatrix(r, kDistanceCol).empty()) break;
                if (!isTicked(r)) continue;
                const size_t face = static_cast<size_t>(r - 1);
                if (face + 1 >= baseDistances_.size()) break;
                ++n;
                const float d = shiftedDistance(baseDistances_[face], delta);
                g->setTextMatrix(r, kDistanceCol, conv::str(d));
                g->setBackColor(r, kDistanceCol, kTickTint);
            }
        }
        if (n != 0) {
            doneEditCell();
            applyEditor(0);
        }
    } catch (const HabError& ex) {
        platform::showError(ex, platform::kProgramTitle);
    }
}

void FaceEditor::randomizeDistances() {
    auto* g = c_.grid1;
    hideCellEditor();
    // Only rows the table has: a short table after a larger recomputation ends early.
    const int n = std::min<int>(mBFDHQV4::engine().faceCount, g->rowCount() - 1);
    float m = 0;
    for (int r = 1; r <= n; ++r) {
        const float d = num(g->textMatrix(r, kDistanceCol));
        if (d > 0 && d > m) m = d;
    }
    const float a = std::fabs(static_cast<float>(0.2f * m));
    UniformSource u = uniform ? uniform : clockSeededUniform();
    for (int r = 1; r <= n; ++r) {
        float d = num(g->textMatrix(r, kDistanceCol));
        if (!(d > 0)) continue;
        d = randomizedDistance(d, a, u());
        g->setTextMatrix(r, kDistanceCol, conv::format(d, "0.0###"));
    }
    applyEditor(0);
}

void FaceEditor::scaleDistances() {
    const auto answer =
        platform::dialogs().inputBox("Enter scale factor", "Scale Central Distances", "10");
    if (!answer) return;
    auto* g = c_.grid1;
    // Every scaled distance must still be a number the table can hold, which bounds the factor
    // by the largest distance.
    double largest = 1;
    try {
        for (int r = 1; r < g->rowCount(); ++r) {
            const double d = std::fabs(conv::val(g->textMatrix(r, kDistanceCol)));
            if (d == 0) break;
            largest = std::max(largest, d);
        }
    } catch (const HabError&) {
        // A distance beyond any number: the scaling below refuses it.
    }
    // A factor of 0 or below would leave nothing to scale (the sign was once dropped, so -1
    // quietly kept every distance): only a factor above 0 is taken.
    const double limit = std::numeric_limits<float>::max() / largest;
    const conv::Field field{.name = "Scale factor", .low = 0, .high = limit, .aboveLow = true};
    float f = 0;
    try {
        f = conv::entry(*answer, field);
        conv::asField(field, [&] {
            for (int r = 1; r < g->rowCount(); ++r) {
                const std::string d = g->textMatrix(r, kDistanceCol);
                if (conv::val(d) == 0) break;
                conv::entry(scaledDistanceText(d, f));
            }
        });
    } catch (const HabError& ex) {
        platform::showError(ex, "Scale Central Distances");
        return;
    }
    for (int r = 1; r < g->rowCount(); ++r) {
        const std::string d = g->textMatrix(r, kDistanceCol);
        if (conv::val(d) == 0) break;
        g->setTextMatrix(r, kDistanceCol, scaledDistanceText(d, f));
    }
    applyEditor(0);
}

void FaceEditor::toggleDistancePanel() {
    setDistancePanelOpen(c_.frDS->isHidden());
    platform::desktop().processEvents();
}

void FaceEditor::sliderChanged(int value) {
    const float delta = sliderDelta(value);
    thumbText_ = qs(sliderText(delta));
    if (c_.slD->isSliderDown()) QToolTip::showText(QCursor::pos(), thumbText_, c_.slD);
    shiftDistances(delta);
}

void FaceEditor::btDS_Click() {
    {
        QSignalBlocker block(c_.slD);
        c_.slD->setValue(0);
    }
    thumbText_ = qs(sliderText(0));
    shiftDistances(0);
}

void FaceEditor::btDS2_Click() {
    toggleDistancePanel();
}

}  // namespace mQV4EDITOR
