/*
 * Serves the object side of late-bound calls: turns member names into ids, passes on failure
 * messages and keeps one event sink. Advise stores the sink, fire calls it, and Unadvise drops it
 * when the cookie matches. The connection point counts references on its owner, so holding the
 * point holds the owner.
 */
#include "platform/com/dispatch.h"

namespace com {

namespace {

char16_t lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// ASCII letters match in either case. A null name matches nothing, and both strings must end
// together: "Val" does not match "Value".
bool sameName(const char16_t* a, const char* b) {
    if (!a) return false;
    for (; *a && *b; ++a, ++b) {
        if (lower(*a) != lower(static_cast<char16_t>(static_cast<unsigned char>(*b)))) return false;
    }
    return *a == 0 && *b == 0;
}

}  // namespace

HRESULT lookupNames(std::span<const MemberName> table, const char16_t* const* names, uint32_t count,
                    DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (uint32_t i = 0; i < count; ++i) {
        // -1 marks a miss; the loop goes on after one, so later names still get their ids.
        ids[i] = -1;
        for (const MemberName& m : table) {
            if (sameName(names[i], m.name)) {
                ids[i] = m.id;
                break;
            }
        }
        if (ids[i] == -1) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT reportFailure(HRESULT status, std::string_view description, EXCEPINFO* excep) {
    setErrorInfo(description);
    // The caller hands in an empty EXCEPINFO and frees what it gets back.
    if (excep) *excep = EXCEPINFO{status, sysAllocStringUtf8(description), nullptr};
    return status;
}

HRESULT SingleSinkPoint::QueryInterface(const GUID& iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT SingleSinkPoint::GetConnectionInterface(GUID* iid) {
    if (!iid) return E_POINTER;
    *iid = iid_;
    return S_OK;
}

HRESULT SingleSinkPoint::Advise(IUnknown* sink, uint32_t* cookie) {
    if (!sink || !cookie) return E_POINTER;
    if (sink_) return CONNECT_E_ADVISELIMIT;
    ComPtr<IDispatch> d;
    // A sink may answer either for the event interface itself or as a plain dispatch.
    if (failed(sink->QueryInterface(iid_, d.putVoid())) &&
        failed(sink->QueryInterface(IID_IDispatch, d.putVoid())))
        return E_NOINTERFACE;
    // The cookie counts up per connection: once sink 1 is dropped and sink 2 connected, Unadvise
    // refuses cookie 1.
    sink_ = std::move(d);
    *cookie = ++cookie_;
    return S_OK;
}

HRESULT SingleSinkPoint::Unadvise(uint32_t cookie) {
    if (!sink_ || cookie != cookie_) return CONNECT_E_NOCONNECTION;
    sink_.reset();
    return S_OK;
}

void SingleSinkPoint::fire(DISPID id, std::vector<VARIANT> args) {
    if (sink_) {
        // Hold the sink for the call: its handler may disconnect it.
        ComPtr<IDispatch> s = sink_;
        DISPPARAMS p{args.data(), static_cast<uint32_t>(args.size())};
        s->Invoke(id, DISPATCH_METHOD, &p, nullptr, nullptr);
    }
    // The arguments are owned here, so they are cleared even when no sink is connected.
    for (VARIANT& v : args) variantClear(v);
}

}  // namespace com
