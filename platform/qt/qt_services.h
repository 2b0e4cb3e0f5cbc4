#pragma once
#include "platform/services.h"

namespace platform::qt {
// Installs the Qt dialogs and desktop; call once after the QApplication exists.
void installQtServices();
// Escape filter: records Esc presses anywhere in the application for the Esc poll.
void installEscWatcher();
}  // namespace platform::qt
