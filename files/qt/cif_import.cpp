#include "files/qt/cif_import.h"

#include <QComboBox>
#include <QLineEdit>
#include <array>
#include <cmath>

#include "editor/point_groups.h"
#include "editor/qt/face_editor.h"
#include "engine/bfdh.h"
#include "engine/fields.h"
#include "engine/links.h"
#include "engine/model.h"
#include "files/cif_reader.h"
#include "files/qt/documents.h"
#include "platform/conv.h"
#include "platform/frame.h"
#include "platform/services.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"

namespace mQV4IMPORT {

namespace {

// Why the reader refused a file, in the user's words. Its other reasons (no such file, no
// permission, too large, not cleanable) say so themselves.
std::string refusalReason(const std::string& status) {
    if (status == "No Atoms") return "It lists no atom positions (_atom_site_fract_x).";
    if (status == "No Spacegroup")
        return "It names no space group (_symmetry_space_group_name_H-M), and its symmetry "
               "operators give none.";
    if (status == "No xyz found") return "Its atom list gives no coordinates.";
    return status;
}

// The list's point group, when the cell is already in that group's axes: selecting it
// rewrites the cell fields by the group's crystal system, which must not change the cell
// read from the file (a trigonal group on rhombohedral axes, a monoclinic cell with its
// unique axis not along b). Else "No Symmetry Specified".
int pointGroupFor(int16_t group, const std::array<float, 7>& cell) {
    if (group <= 0 || group >= mQV4EDITOR::kPointGroupCount) return 0;
    std::array<std::string, 6> fields;
    for (int i = 0; i < 6; ++i) fields[i] = conv::fixDecimalPoint(conv::str(cell[i]));
    mQV4EDITOR::applyCellConstraints(
        mQV4EDITOR::crystalSystemOf(mQV4EDITOR::pointGroupEntries()[static_cast<size_t>(group)]),
        fields);
    for (int i = 0; i < 6; ++i) {
        const double want = cell[i];
        if (std::fabs(conv::val(fields[i]) - want) > 1e-4 * std::max(1.0, std::fabs(want)))
            return 0;
    }
    return group;
}

std::string withoutExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash)
               ? path
               : path.substr(0, dot);
}

}  // namespace

bool importCIF(const std::string& path, mQV4EDITOR::FaceEditor& editor, void* owner) {
    std::string why;
    if (!mCIF::readCIF(path))
        why = refusalReason(mCIF::cifRecord().status);
    else if (!mCIF::cifRecord().cellLengthGiven)
        // A cell made up of the defaults would be a crystal the file does not describe.
        why = "It gives no unit cell (_cell_length_a).";
    const mCIF::CIFRecord& r = mCIF::cifRecord();
    const int group = why.empty() ? pointGroupFor(r.pointGroup, r.cell) : 0;
    std::array<std::string, 6> fields;
    mBFDHQV4::CellArray cell{};
    if (why.empty()) {
        // The cell as its fields will hold it, judged as typing judges it.
        for (int i = 0; i < 6; ++i) fields[i] = conv::fixDecimalPoint(conv::str(r.cell[i]));
        if (group > 0)
            mQV4EDITOR::applyCellConstraints(
                mQV4EDITOR::crystalSystemOf(
                    mQV4EDITOR::pointGroupEntries()[static_cast<size_t>(group)]),
                fields);
        try {
            for (int i = 0; i < 6; ++i) cell[i] = conv::entry(fields[i], mBFDHQV4::cellField(i));
            mBFDHQV4::checkCell(cell);
        } catch (const HabError& ex) {
            why = "Its unit cell cannot be used: " + ex.description;
        }
    }
    if (!why.empty()) {
        platform::dialogs().msgBox("An error occurred reading the CIF file.\n" + path + "\n" + why,
                                   platform::vbOKOnly | platform::vbCritical, "CIF Import");
        return false;
    }

    // The crystal is predicted before anything is taken over: a cell no crystal comes from
    // leaves the document, the table and the view as they were.
    auto& e = mBFDHQV4::engine();
    const mBFDHQV4::EngineState shown = e;
    if (e.bfdhOptions.maxIndex == 0) e.bfdhOptions.maxIndex = 3;
    e.bfdhOptions.randomColors = 1;
    try {
        mBFDHQV4::CellArray working = cell;
        mBFDHQV4::runBFDH(working, owner, 1);
        if (e.solidValid == 0) why = "No crystal came of its cell.";
    } catch (const HabError& ex) {
        why = ex.description;
    }
    if (!why.empty()) {
        e = shown;
        platform::dialogs().msgBox(
            "No crystal could be predicted from the CIF file.\n" + path + "\n" + why,
            platform::vbOKOnly | platform::vbCritical, "CIF Import");
        return false;
    }

    const auto& c = editor.controls();
    for (int i = 0; i < 6; ++i)
        c.tfUC[i]->setText(QString::fromStdString(conv::fixDecimalPoint(conv::str(r.cell[i]))));
    std::string title = r.title;
    if (title.empty()) title = mCIF::fileNameOfPath(path);
    showTitle(c.tfTIT, title);
    // The crystal now is the CIF's: its point group, and a document of its name beside it.
    editor.selectPointGroup(group);
    links::documentState().currentFile = withoutExtension(path) + ".hbr";
    // The status line names the crystal shown, as after any other open, not the one before;
    // a report of absent faces from the prediction may still replace it.
    platform::mainFrame().Msg(mCIF::fileNameOfPath(path), path);
    if (views::glScene) {
        views::glScene->setBFDHData();
        views::glScene->setCellFrameData();
        views::glScene->fitView();
    }
    editor.BFDH2Editor();
    platform::mainFrame().setPanelText(3, mBFDHQV4::getCellText());
    // The source data beside the shape, where the desktop has a program for it; the import
    // has succeeded either way.
    platform::showOnDesktopIfPossible(path);
    return true;
}

}  // namespace mQV4IMPORT
