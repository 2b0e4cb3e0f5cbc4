#pragma once
// "Convert to *.hbr": every text crystal file of the current document's folder, taken by
// the current document's extension, is read with the text reader and saved as a native
// file of the same base name beside it. Only files that read as crystals are converted; the
// others are listed with the reason in the closing message.
namespace platform {
class FileListBox;
}

namespace mQV4IMPORT {

class DocumentCommands;
using platform::FileListBox;

// File1 is the data browser's hidden file list; it keeps the folder and pattern set here.
// Returns the number of native files written (-1 when the command stopped early).
long convertToHBR(DocumentCommands& docs, FileListBox& File1);

}  // namespace mQV4IMPORT
