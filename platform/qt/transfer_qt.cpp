#include "platform/qt/transfer_qt.h"

#include <algorithm>

#include "platform/qt/program_module.h"
#include "platform/qt/transfer_module.h"
#include "platform/services.h"

namespace platform::qt {
namespace {

// The transfer's state: the network module as loaded (tried with the first request, then kept
// for the run) and the cap tests put on every deadline.
struct TransferState {
    ProgramModule module{kTransferModule, kTransferEntry};
    Transfer* real = nullptr;  // the module's transfer, once made
    std::string why;           // why the module gave none
    int deadlineCapMs = 0;
};
TransferState g_state;

struct Wait {
    BusyPointer busy;
    Interruptible userMayStop;
};

const TransferHost kHost{
    [] { return platform::escPressed(); },
    []() -> void* { return new Wait; },
    [](void* token) { delete static_cast<Wait*>(token); },
    [] { return g_state.deadlineCapMs; },
};

// The transfer of the network module, loaded with the first request: most starts fetch
// nothing, and Qt Network with the libraries behind it costs the start time and memory.
class LazyTransfer final : public Transfer {
  public:
    Download openURL(const std::string& url, size_t maxBytes, int deadlineMs) override {
        if (!load())
            return failedDownload(Download::Failure::network,
                                  "The network module cannot be loaded: " + g_state.why);
        return g_state.real->openURL(url, maxBytes, deadlineMs);
    }

  private:
    static bool load() {
        TransferState& s = g_state;
        if (s.real || s.module.tried) return s.real != nullptr;
        auto make = reinterpret_cast<MakeTransfer>(programModuleEntry(s.module));
        if (make) s.real = make(&kHost);
        if (!s.real) s.why = make ? "its transfer could not be made" : s.module.why.toStdString();
        return s.real != nullptr;
    }
};

LazyTransfer g_lazy;

}  // namespace

void installQtTransfer() {
    installTransfer(&g_lazy);
}

void capTransferDeadline(int milliseconds) {
    g_state.deadlineCapMs = std::max(milliseconds, 0);
}

}  // namespace platform::qt
