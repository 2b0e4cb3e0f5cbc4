// "Convert to *.hbr": every text crystal file of the current document's folder, taken by
// the current document's extension, is read with the text reader and saved as a native
// file of the same base name beside it. Only files that read as crystals are converted; the
// others are listed with the reason in the closing message. The open document stays as it
// was: the files are calculated apart from the window's table, fields and view.
#pragma once
namespace platform {
class FileListBox;
}

namespace mQV4IMPORT {

using platform::FileListBox;

// File1 is the data browser's hidden file list; it keeps the folder and pattern set here.
// Returns the number of native files written (-1 when the command stopped early).
long convertToHBR(FileListBox& File1);

}  // namespace mQV4IMPORT
