// MemberName, SingleSinkPoint: helpers for late-bound objects and their events.
#pragma once
// Helpers for objects that answer late-bound calls and raise events.
#include <span>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/com_ptr.h"

namespace com {

struct MemberName {
    DISPID id;
    const char* name;  // ASCII
};

// Fills `ids` for every name; unknown names get -1 and the call answers DISP_E_UNKNOWNNAME.
HRESULT lookupNames(std::span<const MemberName> table, const char16_t* const* names, uint32_t count,
                    DISPID* ids);

// Hands a failing member's message to the caller and to this thread's error information.
HRESULT reportFailure(HRESULT status, std::string_view description, EXCEPINFO* excep);

// The one event sink a control keeps: the container connects a dispatch sink for the event
// interface and the control raises events on it by member id. A second connection is refused,
// as the control raises every event on exactly one container.
class SingleSinkPoint final : public IConnectionPoint {
  public:
    SingleSinkPoint(IUnknown& owner, const GUID& eventIid) : owner_(owner), iid_(eventIid) {}

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    ULONG AddRef() override { return owner_.AddRef(); }
    ULONG Release() override { return owner_.Release(); }
    HRESULT GetConnectionInterface(GUID* iid) override;
    HRESULT Advise(IUnknown* sink, uint32_t* cookie) override;
    HRESULT Unadvise(uint32_t cookie) override;

    bool connected() const { return static_cast<bool>(sink_); }
    IDispatch* sink() const { return sink_.get(); }
    const GUID& iid() const { return iid_; }
    // Raises an event; without a sink the event has nobody to reach and is skipped.
    void fire(DISPID id, std::vector<VARIANT> args = {});
    void disconnect() { sink_.reset(); }

  private:
    IUnknown& owner_;
    GUID iid_;
    ComPtr<IDispatch> sink_;
    uint32_t cookie_ = 0;
};

}  // namespace com
