// installQtTransfer: the internet transfer through the network module.
#pragma once
#include <cstdint>

#include "platform/transfer.h"

namespace platform::qt {
// Installs the transfer on Qt's network access; call once after the QApplication exists.
void installQtTransfer();
// Shortens every request's deadline to at most this (0: each request's own deadline). Tests
// use it to meet a deadline without waiting for it.
void capTransferDeadline(int milliseconds);
// What the network may have read ahead of the program: a reply that never ends fills no
// more than this of memory beyond what the program keeps.
inline constexpr int64_t kReadBufferBytes = 256 * 1024;
}  // namespace platform::qt
