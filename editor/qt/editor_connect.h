// Joins the face editor to the main window (free functions).
#pragma once
// Puts the face editor into the main window: its controls into the window's frames, the Edit
// menu's enabling, the palette, the 3D scene and the engine's callbacks.
#include "editor/qt/face_editor.h"

namespace mQV4EDITOR {

// Finds the window's frames "fr(0)" (face table), "fr02" (cell fields), "fr03" (point
// group, title, Add), "frDS" (distance panel), the menu "mnu20" and the palette "pbCOL"
// (its "tag" property holds the colour as decimal text) by object name, creates the
// controls there and the editor as a child of the window, and runs initEditor and
// initPointGroupList. Hooks left empty are filled: the scene calls go to views::glScene,
// the palette to pbCOL's tag, and the BFDH options dialog is owned by the window.
FaceEditor* connectFaceEditor(QWidget* mainWindow, EditorHooks hooks = {});

}  // namespace mQV4EDITOR
