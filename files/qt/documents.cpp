#include "files/qt/documents.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "editor/qt/face_editor.h"
#include "engine/apply.h"
#include "engine/links.h"
#include "engine/loaded.h"
#include "engine/model.h"
#include "files/native_file.h"
#include "files/record_model.h"
#include "files/text_file.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/frame.h"
#include "platform/services.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"

namespace mQV4IMPORT {
namespace {

constexpr int kColourCol = 1;
constexpr char kOpenFilter[] =
    "Habitor Files (*.hbr)|*.hbr|Crystallographic Information File (*.cif)|*.cif|Quarvel Files "
    "(*.hkl,*.qvr,*.txt)|*.hkl;*.qvr;*.txt|All Files (*.*)|*.*";

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A text as the editor reads it: blanks around and decimal commas do not count.
std::string entryText(const std::string& s) {
    return conv::fixDecimalPoint(conv::trim(s));
}

std::string withoutExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// "/", "\", "<", ">", ":", "*", "?" and "|" become blanks; double quotes go.
std::string safeFileName(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"') continue;
        out += std::string_view("/\\<>:*?|").find(c) != std::string_view::npos ? ' ' : c;
    }
    return out;
}

// Face rows of the table for a document of n faces: ten spare rows above 99 faces.
int16_t tableRowsFor(int n) {
    return static_cast<int16_t>(n > 99 ? std::min(n + 10, 32766) : 99);
}

bool existsNotEmpty(const std::string& path) {
    return platform::fileExists(path);
}

std::string savingFolder() {
    const std::string& cur = links::documentState().currentFile;
    return cur.empty() ? platform::folders().DIR_HKL : folderOf(cur);
}

// The editor's own busy flag, set while code rewrites the table.
struct BusyTable {
    int16_t before = links::editorState().busy;
    BusyTable() { links::editorState().busy = -1; }
    ~BusyTable() { links::editorState().busy = before; }
};

using platform::BusyPointer;

}  // namespace

DocumentCommands::DocumentCommands(mQV4EDITOR::FaceEditor& editor, DocumentHooks hooks)
    : editor_(editor), hooks_(std::move(hooks)) {
    // The window starts with no document: what it shows now is nothing to save.
    savedContent_ = contentKey();
    calculatedTable_ = tableKey();
    editor_.hooks().tableCalculated = [this] {
        calculatedTable_ = tableKey();
        // The engine marks every recomputation as a change; only this document knows whether
        // it now differs from the one saved (a Recalculate of an unchanged table does not).
        links::documentState().dataEdited = dataEdited() ? -1 : 0;
    };
}

DocumentCommands::~DocumentCommands() {
    editor_.hooks().tableCalculated = nullptr;
}

void DocumentCommands::redrawScene(bool fit) {
    if (!views::glScene) return;
    views::glScene->setBFDHData();
    if (fit)
        views::glScene->fitView();
    else
        views::glScene->Refresh();
}

bool DocumentCommands::askOverwrite(const std::string& path) {
    if (!existsNotEmpty(path)) return true;
    return platform::dialogs().msgBox("File already exists. Do you want to overwrite it?\n" + path,
                                      platform::vbYesNo | platform::vbQuestion,
                                      "") == platform::vbYes;
}

void DocumentCommands::showFailure(const std::string& action, const std::string& path,
                                   const std::string& why) {
    platform::dialogs().msgBox(action + " " + fileNameOf(path) + "\n" + why,
                               platform::vbOKOnly | platform::vbCritical, "");
}

// ---- opening ---------------------------------------------------------------------------------

void DocumentCommands::OpenFile0(const std::string& path, int flag) {
    // The question comes before anything changes: Cancel leaves the program as it was, the
    // number being typed into the table included (it is committed, so it counts as an edit).
    editor_.doneEditCell();
    if (!askSaveEditedData()) return;
    const std::string ext = path.size() >= 4 ? upper(path.substr(path.size() - 4)) : upper(path);
    auto& e = mBFDHQV4::engine();
    const int16_t twinApplied = e.twinApplied;
    bool read = false;
    {
        BusyPointer busy;
        if (hooks_.hideTwinDialog) hooks_.hideTwinDialog();
        editor_.hideCellEditor();
        // The new crystal is no twin: its calculation must not offer the old one's twin again.
        e.twinApplied = 0;
        try {
            if (ext == ".HBR") {
                readHBRFile(path);
                read = true;
            } else if (ext == ".CIF") {
                read = hooks_.importCIF && hooks_.importCIF(path);
            } else if (ext == ".FAC" || ext == ".SHP") {
                err::raise(err::InvalidCall,
                           "This version of Habitor does not read *" + lower(ext) + " files.");
            } else {
                read = readTextDataFile(path);
            }
        } catch (const HabError& ex) {
            showFailure("Unable to open", path, ex.description);
        }
    }
    // A file that cannot be opened leaves the document as it was, edits and all, and does not
    // join History.
    if (!read) {
        e.twinApplied = twinApplied;
        return;
    }
    if (hooks_.pointFileList) hooks_.pointFileList(folderOf(path));
    addToHistory(path);
    if (platform::shellState().sidePage == 5 && hooks_.drawStereoNet) hooks_.drawStereoNet();
    if (hooks_.fillFolderList) hooks_.fillFolderList(path, flag);
    auto* g = editor_.controls().grid1;
    // Filling and tinting the rows left the current cell far down, where the table scrolls
    // back to as soon as it takes the focus: the document starts at its first row.
    g->setCol(0);
    if (g->rowCount() > 1) g->setRow(1);
    g->scrollToTop();
    editor_.grid1_LeaveCell();
    markSaved();
    try {
        if (hooks_.closeFormDialogs) hooks_.closeFormDialogs();
    } catch (...) {
    }
}

void DocumentCommands::readHBRFile(const std::string& path) {
    std::optional<FileRecord> record = readNativeFile(path);
    if (!record) err::raise(err::FileNotFound, err::describe(err::FileNotFound));
    loadFileRecord(path, *record);
}

void DocumentCommands::loadFileRecord(const std::string& path, const FileRecord& r) {
    const auto& c = editor_.controls();
    c.tfGRID->setEnabled(false);
    editor_.setupGrid();
    mBFDHQV4::setPointGroup(r.pointGroup);
    editor_.selectPointGroup(r.pointGroup);
    editor_.setGridRows(tableRowsFor(r.nRows));
    mBFDHQV4::engine().crystalTitle = r.title;
    showTitle(c.tfTIT, r.title);
    for (int i = 0; i < 6; ++i) c.tfUC[i]->setText(QString::fromStdString(conv::str(r.cell[i])));
    {
        BusyTable busy;
        auto* g = c.grid1;
        g->setRedraw(false);
        g->setCol(kColourCol);
        for (int row = 0; row < r.nRows; ++row) {
            for (int k = 0; k < 4; ++k) g->setTextMatrix(row + 1, 2 + k, conv::str(r.row(row, k)));
            if (row < r.nPolygons) g->setBackColor(row + 1, kColourCol, r.polygons[row].colour);
        }
        editor_.fixDecimalCommas();
        g->setRedraw(true);
        // Writing the rows moved the current cell down; the document shows from its top.
        g->scrollToTop();
    }
    loadRecordIntoModel(r);
    mBFDHQV4::CellArray cell = r.cell;
    mBFDHQV4::rebuildFromFileRecord(cell);
    calculatedTable_ = tableKey();
    redrawScene(true);
    platform::mainFrame().Msg(fileNameOf(path), path);
    platform::mainFrame().setPanelText(3, mBFDHQV4::getCellText());
    c.tfGRID->setEnabled(true);
    links::documentState().currentFile = path;
}

void showTitle(QLineEdit* box, const std::string& title) {
    box->setText(QString::fromStdString(title));
    box->setCursorPosition(0);
}

std::string textFileProblem(const HabError& e) {
    if (e.number == kTextFormatError) return "Error: Input File Format Error\n" + e.description;
    return "Error: " + e.description;
}

bool DocumentCommands::readTextDataFile(const std::string& path) {
    TextCrystal t;
    try {
        t = readTextCrystalFile(path);
        // More faces than a crystal may have is refused here, while the open document is
        // still whole, not by the calculation after the table has been filled.
        if (t.count > mBFDHQV4::kMaxFaces)
            err::raise(err::Overflow, "Too many faces: a crystal holds at most " +
                                          conv::str(mBFDHQV4::kMaxFaces) +
                                          " faces, the file holds " + conv::str(t.count));
    } catch (const HabError& e) {
        // The whole file is read and checked before the editor changes, so a broken one (or
        // one that cannot be read: missing, no permission, too large) leaves it alone.
        platform::dialogs().msgBox(textFileProblem(e), platform::vbOKOnly, "");
        return false;
    }
    loadTextCrystal(path, t);
    return true;
}

void DocumentCommands::loadTextCrystal(const std::string& path, const TextCrystal& t) {
    const auto& c = editor_.controls();
    editor_.setupGrid();
    showTitle(c.tfTIT, t.title);
    for (int i = 0; i < 6; ++i) c.tfUC[i]->setText(QString::fromStdString(t.cell[i]));
    mBFDHQV4::setPointGroup(t.pointGroup);
    editor_.selectPointGroup(t.pointGroup);
    editor_.setGridRows(tableRowsFor(t.count));
    {
        BusyTable busy;
        auto* g = c.grid1;
        for (size_t r = 0; r < t.faces.size(); ++r) {
            const auto& f = t.faces[r];
            int row = static_cast<int>(r) + 1;
            g->setTextMatrix(row, 2, f.h);
            g->setTextMatrix(row, 3, f.k);
            g->setTextMatrix(row, 4, f.l);
            g->setTextMatrix(row, 5, f.d);
            if (f.colour) g->setBackColor(row, kColourCol, *f.colour);
        }
        g->scrollToTop();
    }
    editor_.applyEditor(0);
    // A crystal opened shows whole, whatever the zoom of the one before.
    if (views::glScene) views::glScene->fitView();
    // Faces that built no crystal keep the reason on the status line; the file is named in
    // its tip.
    if (mBFDHQV4::engine().solidValid != 0 || t.faces.empty())
        platform::mainFrame().Msg(path, fileNameOf(path));
    else
        platform::mainFrame().Msg(platform::mainFrame().panelText(1), path);
    platform::mainFrame().setPanelText(3, mBFDHQV4::getCellText());
    c.tfGRID->setEnabled(true);
    links::documentState().currentFile = path;
}

// ---- New, Open, Reload ---------------------------------------------------------------------

std::string DocumentCommands::contentKey() const {
    const auto& c = editor_.controls();
    std::string key = entryText(c.tfTIT->text().toStdString()) + "\n";
    key += tableKey();
    // A twin lives in the crystal only, not in the table.
    const auto& e = mBFDHQV4::engine();
    if (e.twinApplied != 0) {
        const auto& t = e.twinSettings;
        key += "twin " + std::to_string(t.twinType) + " " + std::to_string(t.randomShift) + " " +
               std::to_string(t.useTwinColor) + " " + std::to_string(t.twinColor) + " " +
               conv::str(t.twinAngle) + " " + std::to_string(t.compositionPlane);
        for (float v : t.twinVector) key += " " + conv::str(v);
        for (int16_t v : t.twinHKL) key += " " + std::to_string(v);
        key += " " + std::to_string(e.faceCount);
    }
    return key;
}

std::string DocumentCommands::tableKey() const {
    const auto& c = editor_.controls();
    std::string key = std::to_string(c.cmbPG->currentIndex()) + "\n";
    for (auto* f : c.tfUC) key += entryText(f->text().toStdString()) + " ";
    key += "\n";
    const auto* g = c.grid1;
    std::string rows, pending;
    for (int r = 1; r < g->rowCount(); ++r) {
        std::string row;
        for (int col = 2; col <= 5; ++col) row += entryText(g->textMatrix(r, col)) + " ";
        pending += row;
        if (row == "    ") {
            pending += "\n";
            continue;
        }
        // Only a filled row has a colour of the document's; empty rows at the end are no rows.
        rows += pending + std::to_string(g->backColor(r, kColourCol)) + "\n";
        pending.clear();
    }
    key += rows;
    return key;
}

bool DocumentCommands::holdsNoFaces() const {
    const auto* g = editor_.controls().grid1;
    return mBFDHQV4::engine().faceCount == 0 && (g->rowCount() < 2 || g->textMatrix(1, 5).empty());
}

bool DocumentCommands::dataEdited() const {
    // A document without faces that is still without them holds nothing a save could write
    // (a title or cell typed into a new document); a crystal whose faces were all cleared
    // away is an edit like any other, or its file's faces would go without a question.
    if (!savedHeldFaces_ && holdsNoFaces()) return false;
    return contentKey() != savedContent_;
}

void DocumentCommands::markSaved() {
    savedContent_ = contentKey();
    savedHeldFaces_ = !holdsNoFaces();
    links::documentState().dataEdited = 0;
}

bool DocumentCommands::askSaveEditedData() {
    auto& doc = links::documentState();
    doc.dataEdited = dataEdited() ? -1 : 0;
    if (doc.dataEdited == 0) return true;
    // Cancel, Esc and the box's close button keep everything as it is.
    const int answer = platform::dialogs().msgBox(
        "Do you want to save edited data?", platform::vbYesNoCancel | platform::vbQuestion,
        "Data was edited!  [" + fileNameOf(doc.currentFile) + "]");
    if (answer == platform::vbNo) return true;
    // A save that failed or was cancelled keeps the edits: going on would throw them away.
    return answer == platform::vbYes && SaveFile();
}

void DocumentCommands::newDocument() {
    const auto& c = editor_.controls();
    auto& e = mBFDHQV4::engine();
    editor_.doneEditCell();
    if (!askSaveEditedData()) return;
    editor_.setupGrid();
    e.twinApplied = 0;
    // The previous crystal must not be what a Save of the new document writes.
    e.faceCount = 0;
    e.faceList.clear();
    e.planeCount = 0;
    e.vertexCount = 0;
    e.solidValid = 0;
    editor_.selectPointGroup(0);
    c.tfTIT->setText("New Document");
    auto& doc = links::documentState();
    doc.currentFile =
        (doc.currentFile.empty() ? platform::folders().DIR_HKL : folderOf(doc.currentFile)) +
        "new.hbr";
    for (int i = 0; i < 6; ++i) c.tfUC[i]->setText(i < 3 ? "5" : "90");
    platform::mainFrame().Msg("Starting New Document", "");
    // Nothing of the previous crystal may stay on the status line.
    platform::mainFrame().showFaceCount(0);
    platform::mainFrame().setPanelText(3, "");
    if (views::glScene) {
        views::glScene->clearScene();
        views::glScene->Refresh();
    }
    if (platform::shellState().sidePage != 1 && hooks_.showEditorPage) hooks_.showEditorPage();
    mBFDHQV4::CellArray cell = editor_.getUnitCell();
    mBFDHQV4::setCellParameters(cell);
    calculatedTable_ = tableKey();
    markSaved();
    if (hooks_.beep) hooks_.beep();
}

void DocumentCommands::openFileDialog() {
    platform::Dialogs::FileDialog d;
    d.title = "Open Input File";
    const std::string& cur = links::documentState().currentFile;
    d.initDir = cur.empty() ? platform::folders().DIR_EXE + "Data/" : folderOf(cur);
    d.filter = kOpenFilter;
    d.fileName = lastOpenedName_;
    if (hooks_.setCanvasTag) hooks_.setCanvasTag("!");
    if (platform::dialogs().openFile(d)) {
        lastOpenedName_ = d.fileName;
        platform::desktop().processEvents();
        platform::desktop().pause(0.1);
        OpenFile0(d.fileName, 1);
    }
    if (hooks_.setCanvasTag) hooks_.setCanvasTag("");
}

void DocumentCommands::reloadDocument() {
    const std::string path = links::documentState().currentFile;
    if (!path.empty() && existsNotEmpty(path)) {
        OpenFile0(path, 0);
        return;
    }
    // A new or imported crystal names a document not saved yet: there is nothing to read
    // again, and opening the missing file would only put it at the head of History. The
    // command still answers, or it would look broken.
    std::error_code ec;
    std::string why;
    if (path.empty())
        why = "Nothing to reload: no document has been opened.";
    else if (std::filesystem::exists(path, ec))
        why = "Nothing to reload: the file is empty.\n" + path;
    else
        why =
            "Nothing to reload: there is no file\n" + path +
            "\nThe crystal is new or imported and has not been saved yet, or its file was removed.";
    platform::dialogs().msgBox(why, platform::vbOKOnly | platform::vbInformation, "Reload");
}

// ---- Save and export -------------------------------------------------------------------------

void DocumentCommands::EXPORT_editorHBR(const std::string& path, bool asText) {
    const auto& c = editor_.controls();
    try {
        FileRecord r = collectRecord(c.tfTIT->text().toStdString(),
                                     static_cast<int16_t>(c.cmbPG->currentIndex()));
        if (asText)
            writeQVRFile(path, firstIndividualOnly(r));
        else
            saveNativeFile(path, r);
    } catch (const HabError& ex) {
        platform::writeLog("Error in EXPORT_editorHBR: " + ex.description);
        throw;
    }
}

bool DocumentCommands::askSavePath(const std::string& filter, const std::string& ext,
                                   const std::string& proposal, std::string& path) {
    platform::Dialogs::FileDialog d;
    d.title = "Save Data File";
    d.initDir = savingFolder();
    d.filter = filter;
    d.defaultExt = ext;
    d.fileName = proposal;
    bool chosen = platform::dialogs().saveFile(d);
    platform::desktop().processEvents();
    if (!chosen || !askOverwrite(d.fileName)) return false;
    path = d.fileName;
    return true;
}

void DocumentCommands::writeDocument(const std::string& path, bool asText) {
    platform::writeLog("Saving File ... " + path);
    BusyPointer busy;
    editor_.doneEditCell();
    // The file keeps the engine's crystal: a table typed but never calculated, or changed
    // since its last calculation, is calculated first, so the file holds what the table shows
    // and the document is not marked saved with the typed numbers missing from its file.
    if (mBFDHQV4::getVertexCount() == 0 || tableKey() != calculatedTable_) {
        editor_.applyEditor(0);
        // The calculation said why it refused the table (or Esc stopped it).
        if (tableKey() != calculatedTable_)
            err::raise(err::InvalidCall, "The table could not be calculated; nothing was written.");
    }
    EXPORT_editorHBR(path, asText);
}

bool DocumentCommands::SaveFile() {
    lastSaveFailed_ = false;
    const auto& c = editor_.controls();
    auto& doc = links::documentState();
    std::string proposal = withoutExtension(fileNameOf(doc.currentFile));
    const std::string title = c.tfTIT->text().toStdString();
    if (proposal == "new" && title.find("New") == std::string::npos)
        proposal = safeFileName(conv::trim(title));
    std::string path;
    if (!askSavePath("Habitor Files (*.hbr)|*.hbr", "hbr", proposal, path)) return false;

    try {
        writeDocument(path, false);
    } catch (const HabError& ex) {
        // The file on disk, the History and the open document stay as they were.
        lastSaveFailed_ = true;
        platform::writeLog("Error in SaveFile: " + ex.description);
        showFailure("Unable to save", path, ex.description);
        return false;
    }
    addToHistory(path);
    doc.currentFile = path;
    markSaved();
    if (hooks_.pointFileList) hooks_.pointFileList(folderOf(path));
    if (hooks_.refreshFileList) hooks_.refreshFileList();
    if (hooks_.fillFolderList) hooks_.fillFolderList(path, 1);
    platform::mainFrame().Msg("Saved " + fileNameOf(path), path);
    platform::writeLog("Saved " + path);
    return true;
}

bool DocumentCommands::exportQVR() {
    auto& doc = links::documentState();
    // Told before a name is even asked for: a text crystal file cannot hold the twin.
    if (crystalHoldsTwin() &&
        platform::dialogs().msgBox(
            "A text crystal file holds no twin: only the faces of the first individual are "
            "written, and the file opens as one crystal without its twin.\n\nExport the crystal "
            "without its twin?",
            platform::vbOKCancel | platform::vbExclamation, "Save Data File") != platform::vbOK)
        return false;
    std::string path;
    if (!askSavePath("Quarvel Files (*.qvr)|*.qvr", "qvr",
                     withoutExtension(fileNameOf(doc.currentFile)), path))
        return false;

    try {
        writeDocument(path, true);
    } catch (const HabError& ex) {
        platform::writeLog("Error in SaveFile: " + ex.description);
        showFailure("Unable to export", path, ex.description);
        return false;
    }
    markSaved();
    if (hooks_.refreshFileList) hooks_.refreshFileList();
    if (hooks_.fillFolderList) hooks_.fillFolderList(path, 1);
    platform::mainFrame().Msg("Exported " + path, "");
    platform::writeLog("Exported " + path);
    return true;
}

// ---- recent files ------------------------------------------------------------------------------

void DocumentCommands::addToHistory(const std::string& path) {
    try {
        historyList().add(path);
    } catch (...) {
    }
    if (hooks_.historyChanged) hooks_.historyChanged();
}

void DocumentCommands::mnu5_Click(int index) {
    const bool changed = historyList().click(
        index,
        [](const std::string& p) {
            if (existsNotEmpty(p)) return true;
            std::error_code ec;
            const std::string what =
                std::filesystem::exists(p, ec) ? "The file is empty" : "File not found";
            platform::dialogs().msgBox(what + "\n" + p + "\n\nIt is taken off the History list.",
                                       platform::vbOKOnly | platform::vbExclamation, "History");
            return false;
        },
        [this](const std::string& p) { OpenFile0(p, 0); });
    if (changed && hooks_.historyChanged) hooks_.historyChanged();
}

// ---- joining the main window -------------------------------------------------------------------

std::map<std::string, std::function<void()>> documentCommandTable(DocumentCommands& docs) {
    std::map<std::string, std::function<void()>> t;
    t["mnu1(0)"] = [&docs] { docs.newDocument(); };
    t["mnu1(1)"] = [&docs] { docs.openFileDialog(); };
    t["mnu1(2)"] = [&docs] { docs.SaveFile(); };
    t["mnu1(3)"] = [&docs] { docs.reloadDocument(); };
    t["mnuE3D(3)"] = [&docs] { docs.exportQVR(); };
    for (int i = 0; i <= 11; ++i)
        t["mnu5(" + std::to_string(i) + ")"] = [&docs, i] { docs.mnu5_Click(i); };
    return t;
}

std::unique_ptr<FileCipher> startCipherControl(const std::string& programFolder,
                                               const std::string& scratchFolder) {
    auto control = cipherControlOnFirstUse(programFolder + "libsealkit1.so");
    auto& ctx = nativeFileContext();
    ctx.cipherControl = control.get();
    ctx.scratchFolder = scratchFolder;
    return control;
}

}  // namespace mQV4IMPORT
