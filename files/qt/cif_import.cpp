#include "files/qt/cif_import.h"

#include <QLineEdit>

#include "editor/qt/face_editor.h"
#include "engine/bfdh.h"
#include "engine/model.h"
#include "files/cif_reader.h"
#include "platform/conv.h"
#include "platform/services.h"
#include "views/qt/cxxx.h"
#include "views/qt/scene_globals.h"

namespace mQV4IMPORT {

void importCIF(const std::string& path, mQV4EDITOR::FaceEditor& editor, void* owner) {
    if (!mCIF::readCIF(path)) {
        platform::dialogs().msgBox("An error occurred reading the CIF file.",
                                   platform::vbOKOnly | platform::vbCritical, "CIF Import");
        return;
    }
    const mCIF::CIFRecord& r = mCIF::cifRecord();
    const auto& c = editor.controls();
    for (int i = 0; i < 6; ++i)
        c.tfUC[i]->setText(QString::fromStdString(conv::fixDecimalPoint(conv::str(r.cell[i]))));
    std::string title = r.title;
    if (title.empty()) title = mCIF::fileNameOfPath(path);
    c.tfTIT->setText(QString::fromStdString(title));

    auto& e = mBFDHQV4::engine();
    if (e.bfdhOptions.maxIndex == 0) e.bfdhOptions.maxIndex = 3;
    e.bfdhOptions.randomColors = 1;
    mBFDHQV4::CellArray cell = editor.getUnitCell();
    mBFDHQV4::runBFDH(cell, owner, 1);
    if (e.solidValid != 0) {
        if (views::glScene) {
            views::glScene->setBFDHData();
            views::glScene->setCellFrameData();
            views::glScene->Refresh();
        }
        editor.BFDH2Editor();
    }
    // The source data beside the shape: the desktop's program for the file, never a shell.
    platform::desktop().openWithAssociated(path);
}

}  // namespace mQV4IMPORT
