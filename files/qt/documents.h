// DocumentCommands, DocumentHooks: the crystal document commands of the main window.
#pragma once
// The crystal document commands of the main window (mQV4IMPORT and the File menu's share of
// frmQV4): New, Open, Reload, Save, Export as text, the one opening road OpenFile0, the
// native and text readers that fill the face editor, and the recent-files list with its
// History menu. The main window creates one DocumentCommands after the face editor and
// routes its menus, toolbar and public methods here.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "files/file_record.h"
#include "files/history.h"
#include "files/native_file.h"
#include "files/text_file.h"
#include "platform/errors.h"

class QLineEdit;

namespace mQV4EDITOR {
class FaceEditor;
}

namespace mQV4IMPORT {

// What the commands ask of the main window and its other parts. Empty entries are skipped.
struct DocumentHooks {
    // The twin dialog dlgTWIN is hidden before an open.
    std::function<void()> hideTwinDialog;
    // Select the side panel's first page ("Edit Crystal Shape").
    std::function<void()> showEditorPage;
    // WULFF_draw into pbSP (called when the side panel shows the stereographic net).
    std::function<void()> drawStereoNet;
    // The data-file browser: point File1 at a folder, refresh it, refresh its folder list.
    std::function<void(const std::string& folder)> pointFileList;
    std::function<void()> refreshFileList;
    std::function<void(const std::string& path, int flag)> fillFolderList;
    // The History menu must show historyList() again.
    std::function<void()> historyChanged;
    // Close dlgEditForm and dlgEBSDColors when they are open.
    std::function<void()> closeFormDialogs;
    // CIF import of a path (".CIF"); false when the file gave no crystal (the user was told
    // why and nothing changed).
    std::function<bool(const std::string& path)> importCIF;
    // The 3D canvas's tag: "!" while the open dialog is shown.
    std::function<void(const std::string& tag)> setCanvasTag;
    // The system beep of New.
    std::function<void()> beep;
};

class DocumentCommands {
  public:
    explicit DocumentCommands(mQV4EDITOR::FaceEditor& editor, DocumentHooks hooks = {});
    ~DocumentCommands();
    DocumentCommands(const DocumentCommands&) = delete;
    DocumentCommands& operator=(const DocumentCommands&) = delete;

    DocumentHooks& hooks() { return hooks_; }

    // ---- File menu ----
    void OpenFile0(const std::string& path, int flag);
    void newDocument();
    void openFileDialog();
    void reloadDocument();
    // True when the document was written.
    bool SaveFile();
    // Before the open crystal goes (Open, New, Reload, History, Exit, the close box): when it
    // was edited, asks "Do you want to save edited data?" with Yes, No and Cancel; Yes saves.
    // True when the caller may go on: no edits, No, or a save that was written; false after
    // Cancel (Esc, the box's close button) or a failed or cancelled save.
    bool askSaveEditedData();
    // The document differs from the one last opened, saved or started: its title, point
    // group, cell, face rows and their colours, or a twin. A recomputation alone changes none.
    bool dataEdited() const;
    // True when the text file was written.
    bool exportQVR();

    // ---- readers and writer ----
    // Throws HabError when the file is refused or missing; the open document is then unchanged.
    void readHBRFile(const std::string& path);
    // Reads the text crystal file whole; a file that cannot be read, is broken or holds more
    // faces than a crystal may have is told and changes nothing (false). Otherwise
    // loadTextCrystal.
    bool readTextDataFile(const std::string& path);
    // Puts a read text crystal file into the editor and applies it; path becomes current.
    void loadTextCrystal(const std::string& path, const TextCrystal& crystal);
    void loadFileRecord(const std::string& path, const FileRecord& record);
    // Collects the crystal and writes it (asText: as text crystal file). HabError on failure.
    void EXPORT_editorHBR(const std::string& path, bool asText);

    // ---- recent files ----
    void addToHistory(const std::string& path);
    // History menu item index (0..9 entries, 11 "Clear History").
    void mnu5_Click(int index);
    // "1. name" ... for the History menu items 0..9.
    std::vector<std::string> historyCaptions() const { return historyList().captions(); }

  private:
    // The save dialog and the overwrite question; false when the user backs out.
    bool askSavePath(const std::string& filter, const std::string& ext, const std::string& proposal,
                     std::string& path);
    // Writes the open document (native or text), computing its solid first when needed.
    void writeDocument(const std::string& path, bool asText);
    bool askOverwrite(const std::string& path);
    void showFailure(const std::string& action, const std::string& path, const std::string& why);
    void redrawScene(bool fit);
    // What a save would keep of the document, as one text to compare.
    std::string contentKey() const;
    // The part of it the calculation reads: cell, point group and the table's rows.
    std::string tableKey() const;
    // The document shown now is the one on disk (opened, saved, started anew).
    void markSaved();
    // No face in the table and no crystal built.
    bool holdsNoFaces() const;

    mQV4EDITOR::FaceEditor& editor_;
    DocumentHooks hooks_;
    bool lastSaveFailed_ = false;  // the last SaveFile ended in an error (not a cancel)
    std::string lastOpenedName_;   // the Open dialog offers the file it opened last
    std::string savedContent_;     // contentKey() when the document was last opened or saved
    bool savedHeldFaces_ = false;  // that document had faces
    // tableKey() when the engine's crystal was last made from the table: a save writes the
    // engine's crystal, so a table changed since is calculated before it is written.
    std::string calculatedTable_;
};

// The message of a text crystal file that cannot be opened: "Error: Input File Format Error"
// and the line for a broken file, else "Error: " and what happened.
std::string textFileProblem(const HabError& e);

// Puts an opened document's title into the title box, showing its beginning: a long title
// would otherwise be scrolled to its end and read cut off at the front.
void showTitle(QLineEdit* box, const std::string& title);

// The commands by the main window's control ids, for its command table: "mnu1(0)" New,
// "mnu1(1)" Open, "mnu1(2)" Save, "mnu1(3)" Reload, "mnuE3D(3)" the text export,
// "mnu5(0)" .. "mnu5(11)" the History menu.
std::map<std::string, std::function<void()>> documentCommandTable(DocumentCommands& docs);

// Points the native files at the cipher control of the program folder (libsealkit1.so
// beside the executable, loaded by the first native file read or written) and at the
// private scratch folder. The pass phrase stays the setting's value
// (nativeFileContext().passPhrase). When the library cannot be used, native files cannot be
// opened or saved.
std::unique_ptr<FileCipher> startCipherControl(const std::string& programFolder,
                                               const std::string& scratchFolder);

}  // namespace mQV4IMPORT
