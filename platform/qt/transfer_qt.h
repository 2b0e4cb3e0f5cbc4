#pragma once
#include "platform/transfer.h"

namespace platform::qt {
// Installs the transfer on Qt's network access; call once after the QApplication exists.
void installQtTransfer();
// Per-request time-out of the installed transfer (no data for this long ends the request).
void setTransferTimeout(int milliseconds);
}  // namespace platform::qt
