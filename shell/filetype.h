// FileTypeFiles: registering the native document type with the desktop.
#pragma once
// Registers the native document type with the desktop: a shared-mime-info package for
// "*.hbr" and a .desktop entry that opens such files with this program. Written at every
// start under $XDG_DATA_HOME; the desktop's caches are refreshed when the files changed.
// Every failure is ignored.
#include <string>

namespace shell {

inline constexpr const char* kHbrMimeType = "application/x-winhbr";

struct FileTypeFiles {
    std::string mimePackage;   // <data>/mime/packages/habitor-winhbr.xml
    std::string desktopEntry;  // <data>/applications/habitor.desktop
};

// Where the files go for a data home (a folder ending in "/").
FileTypeFiles fileTypeFiles(const std::string& dataHome);
// The texts written; the program is programFolder + "Habitor" whatever the running name.
std::string mimePackageText();
std::string desktopEntryText(const std::string& programFolder);
// Writes both files under dataHome and, when one changed, runs update-mime-database and
// update-desktop-database (when installed). Returns true when both files are in place.
bool registerFileType(const std::string& dataHome, const std::string& programFolder);

}  // namespace shell
