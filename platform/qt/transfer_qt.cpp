#include "platform/qt/transfer_qt.h"

#include <algorithm>

#include "platform/qt/program_module.h"
#include "platform/qt/transfer_module.h"
#include "platform/services.h"

namespace platform::qt {
namespace {

int g_deadlineCapMs = 0;

struct Wait {
    BusyPointer busy;
    Interruptible userMayStop;
};

const TransferHost kHost{
    [] { return platform::escPressed(); },
    []() -> void* { return new Wait; },
    [](void* token) { delete static_cast<Wait*>(token); },
    &g_deadlineCapMs,
};

// The transfer of the network module, loaded with the first request: most starts fetch
// nothing, and Qt Network with the libraries behind it costs the start time and memory.
class LazyTransfer final : public Transfer {
  public:
    Download openURL(const std::string& url, size_t maxBytes, int deadlineMs) override {
        if (!load())
            return failedDownload(Download::Failure::network,
                                  "The network module cannot be loaded: " + why_);
        return real_->openURL(url, maxBytes, deadlineMs);
    }

  private:
    bool load() {
        if (real_ || module_.tried) return real_ != nullptr;
        auto make = reinterpret_cast<MakeTransfer>(programModuleEntry(module_));
        if (make) real_ = make(&kHost);
        if (!real_) why_ = make ? "its transfer could not be made" : module_.why.toStdString();
        return real_ != nullptr;
    }

    ProgramModule module_{kTransferModule, kTransferEntry};
    Transfer* real_ = nullptr;
    std::string why_;
};

}  // namespace

void installQtTransfer() {
    static LazyTransfer t;
    installTransfer(&t);
}

void capTransferDeadline(int milliseconds) {
    g_deadlineCapMs = std::max(milliseconds, 0);
}

}  // namespace platform::qt
