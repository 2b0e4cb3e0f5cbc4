// The CIF import of the main window (functions).
#pragma once
// The CIF import (mQV4IMPORT): the cell and title of a CIF file go into the editor's fields,
// the BFDH rule predicts the faces from that cell without asking for options, and the file
// itself is shown with the desktop's program for it.
#include <string>

namespace mQV4EDITOR {
class FaceEditor;
}

namespace mQV4IMPORT {

// OpenFile0 calls this for every ".CIF" path. A file the reader refuses, or one without a
// cell, is told with the reason and changes nothing else (false).
bool importCIF(const std::string& path, mQV4EDITOR::FaceEditor& editor, void* owner = nullptr);

}  // namespace mQV4IMPORT
