// ServerLibrary, EventSink, CallResult: the program's side of an in-process server library.
#pragma once
// The program's side of an in-process server library: load it from a path, make objects
// through its class factory, call them late-bound and receive their events.
#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/com_ptr.h"

namespace com {

class ServerLibrary {
  public:
    // Null when the file cannot be loaded or lacks the class-factory entry point; `error`
    // then says why.
    static std::unique_ptr<ServerLibrary> load(const std::string& path, std::string* error);
    ~ServerLibrary();
    ServerLibrary(const ServerLibrary&) = delete;
    ServerLibrary& operator=(const ServerLibrary&) = delete;

    HRESULT getClassObject(const GUID& clsid, ComPtr<IClassFactory>& out) const;
    HRESULT createInstance(const GUID& clsid, ComPtr<IDispatch>& out) const;
    // Null when the library does not export the entry point.
    void* symbol(const char* name) const;
    HRESULT canUnloadNow() const;

  private:
    explicit ServerLibrary(void* handle) : handle_(handle) {}
    void* handle_;
    DllGetClassObjectFn getClassObject_ = nullptr;
};

struct CallResult {
    HRESULT status = S_OK;
    std::string text;   // the text answer (UTF-8), empty when there is none
    std::string error;  // the failing member's message (UTF-8)
    bool ok() const { return succeeded(status); }
};

// Calls a member with text arguments and takes its answer as text.
CallResult callDispatch(IDispatch* obj, DISPID id, const std::vector<std::string>& args,
                        uint16_t kind = DISPATCH_METHOD);
// Calls a member with any arguments (it takes them over and frees them); the answer goes to
// `result` when given, which the caller then clears.
CallResult invokeDispatch(IDispatch* obj, DISPID id, uint16_t kind, std::vector<VARIANT> args,
                          VARIANT* result = nullptr);
// Looks a member up by name, then calls it like invokeDispatch.
CallResult invokeByName(IDispatch* obj, const std::string& name, uint16_t kind,
                        std::vector<VARIANT> args, VARIANT* result = nullptr);

// A container's event sink: every event arrives at the handler with its member id and
// arguments, on the thread that raised it.
class EventSink final : public IDispatch {
  public:
    using Handler = std::function<void(DISPID, std::span<const VARIANT>)>;
    static ComPtr<EventSink> create(Handler handler, const GUID& eventIid);

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    HRESULT GetIDsOfNames(const char16_t* const*, uint32_t, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, uint16_t kind, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep) override;

  private:
    EventSink(Handler h, const GUID& iid) : handler_(std::move(h)), iid_(iid) {}
    std::atomic<ULONG> refs_{1};
    Handler handler_;
    GUID iid_;
};

// Connects `sink` to the object's events of `eventIid`; the cookie undoes it.
HRESULT connectEvents(IUnknown* obj, const GUID& eventIid, IUnknown* sink, uint32_t& cookie);
HRESULT disconnectEvents(IUnknown* obj, const GUID& eventIid, uint32_t cookie);

}  // namespace com
