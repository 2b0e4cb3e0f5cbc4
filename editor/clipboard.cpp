/*
 * Holds one process-wide clipboard; an installed object is borrowed, so it must outlive its use.
 */
#include "editor/clipboard.h"

namespace mQV4EDITOR {

namespace {
MemoryClipboard g_memory;
TextClipboard* g_installed = nullptr;
}  // namespace

TextClipboard& clipboard() {
    return g_installed ? *g_installed : g_memory;
}
void installClipboard(TextClipboard* c) {
    g_installed = c;
}

}  // namespace mQV4EDITOR
