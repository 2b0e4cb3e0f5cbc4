// EditorState, DocumentState, MainWindow: what the engine calls outside itself.
#pragma once
// What the engine calls of the face editor, the main window and the document, kept as the
// least each of them has to offer. The main window installs the real operations when it
// loads; until then every callback is a harmless default, so the engine runs headless.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/grid.h"

namespace links {

// The face editor's module data as far as the engine touches it.
struct EditorState {
    // All bits set while code rewrites the face table: the table's own cell handlers then
    // stand still.
    int16_t busy = 0;
    // Set while a text field of the editor has the focus.
    int16_t textFocus = 0;
    // The face table the editor hands to the engine.
    Grid* grid = nullptr;
};

// The open document.
struct DocumentState {
    // All bits set when the crystal changed since the last open or save. The engine sets it at
    // every recomputation; whether the change made the document differ from its saved one is
    // for the document commands of the table recomputed to judge, and they clear it when not.
    int16_t dataEdited = 0;
    std::string currentFile;
};

// Public operations of the main window that the engine calls back.
struct MainWindow {
    // Commits the in-place cell editor into the current cell. Default: nothing to commit.
    std::function<void()> doneEditCell;
    // Puts (h k l) at distance d into the face table and rebuilds the solid from it; with
    // clearAfter the row is emptied again. Default: no table, nothing happens.
    std::function<void(int16_t h, int16_t k, int16_t l, float d, int16_t clearAfter)> AddHKL;
    // The six cell fields (a, b, c, alpha, beta, gamma in degrees). Default: the engine's cell.
    std::function<std::array<float, 6>()> getUnitCell;
    // Takes the twin dialog's settings and applies the twin. Default: no twin dialog.
    std::function<void()> hideTwinDialog;
};

EditorState& editorState();
DocumentState& documentState();
MainWindow& mainWindow();
// Clean editor and document state and the default callbacks (tests start from here).
void resetLinks();
// The default callbacks of the main window alone: a window that goes takes its own along.
void resetMainWindow();

}  // namespace links
