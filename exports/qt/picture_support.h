// PictureHooks, FolderGuard, ScratchFile: what the picture commands share.
#pragma once
// What the picture commands share: the window services they call through hooks, and three
// guards that undo what a command set up however it ends (busy pointer, current folder,
// scratch picture).
#include <functional>
#include <string>

#include "platform/services.h"

class QPrinter;

namespace exports {

class dlgMOVIE;
class dlgPDF;

struct PictureHooks {
    // Text of the crystal title box (tfTIT).
    std::function<std::string()> crystalTitle;
    // Brings the main display (the 3D canvas) forward and redraws it, when another is shown.
    std::function<void()> showMainDisplay;
    // Shows a file or address on the program's own web page.
    std::function<void(const std::string&)> remoteShowUrl;
    // The document code's import of OBJ and OFF files.
    std::function<void(const std::string&)> import3DFile;
    // The printer dialog; false when cancelled. Empty: the platform's print dialog.
    std::function<bool(QPrinter&)> printerDialog;
    // The system beep. Empty: the desktop's.
    std::function<void()> beep;
    // Shows a dialog modally. Empty: exec(). Tests answer the real dialog here.
    std::function<void(dlgMOVIE&)> runMovieDialog;
    std::function<void(dlgPDF&)> runPdfDialog;
};
PictureHooks& pictureHooks();

using platform::BusyPointer;

// Makes the program's folder current and goes back to the folder there was.
class FolderGuard {
  public:
    FolderGuard();
    ~FolderGuard();
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;

  private:
    std::string previous_;
};

// A new, empty file of a unique name in the private scratch folder, removed with the guard.
class ScratchFile {
  public:
    explicit ScratchFile(const std::string& extension);  // ".bmp"
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// "Error - " and the text, in a message box (the picture library's failures).
void showLibraryError(const std::string& text);
void beep();

}  // namespace exports
