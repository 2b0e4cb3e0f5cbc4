#pragma once
#include "platform/services.h"

namespace platform::qt {
// Installs the Qt dialogs and desktop; call once after the QApplication exists.
void installQtServices();
// Escape filter: records Esc presses for the Esc poll and holds back other input while a
// computation runs (platform::Interruptible).
void installEscWatcher();
}  // namespace platform::qt
