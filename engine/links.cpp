/*
 * Keeps one process-wide instance of each link state; resets assign into it, so references handed
 * out earlier stay valid.
 */
#include "engine/links.h"

#include "engine/model.h"

namespace links {

namespace {

MainWindow defaults() {
    MainWindow w;
    // Calling an empty std::function throws, hence the do-nothing lambdas.
    w.doneEditCell = [] {};
    w.AddHKL = [](int16_t, int16_t, int16_t, float, int16_t) {};
    w.getUnitCell = [] {
        std::array<float, 6> cell{};
        // Looked up at each call, not when defaults() runs.
        const auto& unitCell = mBFDHQV4::engine().unitCell;
        for (int i = 0; i < 6; ++i) cell[i] = unitCell[i];
        return cell;
    };
    w.hideTwinDialog = [] {};
    return w;
}

EditorState g_editor;
DocumentState g_document;
MainWindow g_mainWindow = defaults();

}  // namespace

EditorState& editorState() {
    return g_editor;
}
DocumentState& documentState() {
    return g_document;
}
MainWindow& mainWindow() {
    return g_mainWindow;
}

void resetLinks() {
    // The grid pointer becomes null; the grid itself is not deleted.
    g_editor = EditorState{};
    g_document = DocumentState{};
    g_mainWindow = defaults();
}

void resetMainWindow() {
    g_mainWindow = defaults();
}

}  // namespace links
