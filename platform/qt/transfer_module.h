// TransferHost: what the program and its network module hand each other.
#pragma once
// What the program and its network module (habitor_network, beside the program) hand each
// other. The module holds the transfer on Qt Network; the program lends it its busy pointer
// and its Esc.
#include "platform/qt/transfer_qt.h"

namespace platform::qt {

struct TransferHost {
    bool (*escPressed)();
    // The busy pointer and Esc, as during a calculation, from begin to end.
    void* (*beginWait)();
    void (*endWait)(void* token);
    // Every request's deadline is at most this; 0 leaves each request its own.
    int (*deadlineCapMs)();
};

inline constexpr const char* kTransferModule = "habitor_network";
inline constexpr const char* kTransferEntry = "habitorMakeTransfer";
using MakeTransfer = Transfer* (*)(const TransferHost* host);

}  // namespace platform::qt
