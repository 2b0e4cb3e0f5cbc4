/*
 * Loads a server library, creates objects through its class factory, calls their members and
 * receives their events. Calls by name or with text arguments both end in invokeDispatch, which
 * takes over the arguments and turns the member's exception text into a CallResult. Events travel
 * the other way: connectEvents hands a sink to the object's connection point, and
 * EventSink::Invoke passes what arrives to the handler.
 */
#include "platform/com/host.h"

#include <dlfcn.h>

namespace com {

std::unique_ptr<ServerLibrary> ServerLibrary::load(const std::string& path, std::string* error) {
    // RTLD_LOCAL keeps the library's own copy of this layer apart from the program's.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        if (error) {
            // dlerror forgets its message once read, so it is fetched once and kept.
            const char* e = dlerror();
            *error = e ? e : "cannot load " + path;
        }
        return nullptr;
    }
    // From here lib owns the handle, so the early return below goes through the destructor and its
    // unload test.
    std::unique_ptr<ServerLibrary> lib(new ServerLibrary(h));
    lib->getClassObject_ = reinterpret_cast<DllGetClassObjectFn>(dlsym(h, "DllGetClassObject"));
    if (!lib->getClassObject_) {
        if (error) *error = path + " has no DllGetClassObject";
        return nullptr;
    }
    return lib;
}

ServerLibrary::~ServerLibrary() {
    // Code of the library may still run behind objects the program keeps; unload only
    // when the library says nothing of it is in use.
    if (canUnloadNow() == S_OK) dlclose(handle_);
}

void* ServerLibrary::symbol(const char* name) const {
    return dlsym(handle_, name);
}

HRESULT ServerLibrary::canUnloadNow() const {
    auto fn = reinterpret_cast<DllCanUnloadNowFn>(symbol("DllCanUnloadNow"));
    // A library without this export counts as in use, so the destructor leaves it loaded.
    return fn ? fn() : S_FALSE;
}

HRESULT ServerLibrary::getClassObject(const GUID& clsid, ComPtr<IClassFactory>& out) const {
    return getClassObject_(&clsid, &IID_IClassFactory, out.putVoid());
}

HRESULT ServerLibrary::createInstance(const GUID& clsid, ComPtr<IDispatch>& out) const {
    ComPtr<IClassFactory> factory;
    HRESULT hr = getClassObject(clsid, factory);
    if (failed(hr)) return hr;
    return factory->CreateInstance(nullptr, IID_IDispatch, out.putVoid());
}

CallResult invokeDispatch(IDispatch* obj, DISPID id, uint16_t kind, std::vector<VARIANT> args,
                          VARIANT* result) {
    CallResult r;
    if (!obj) {
        r.status = E_POINTER;
    } else {
        // Starts empty, so a description found after Invoke came from the member. Its text is
        // copied to r.error before the structure is cleared.
        EXCEPINFO ex{S_OK, nullptr, nullptr};
        DISPPARAMS p{args.data(), static_cast<uint32_t>(args.size())};
        r.status = obj->Invoke(id, kind, &p, result, &ex);
        if (ex.description) r.error = utf16ToUtf8(bstrView(ex.description));
        excepInfoClear(ex);
    }
    // Runs for a null object too: the caller has given up the arguments whatever the outcome.
    for (VARIANT& v : args) variantClear(v);
    return r;
}

CallResult callDispatch(IDispatch* obj, DISPID id, const std::vector<std::string>& args,
                        uint16_t kind) {
    std::vector<VARIANT> vs;
    vs.reserve(args.size());
    for (const std::string& a : args) vs.push_back(variantFromUtf8(a));
    VARIANT result;
    // Initialised first because the clearing below also runs when the call failed or wrote no
    // answer.
    variantInit(result);
    CallResult r = invokeDispatch(obj, id, kind, std::move(vs), &result);
    // Only a string answer becomes text; with another type r.text stays empty and status alone
    // tells the outcome.
    if (result.vt == VT_BSTR) r.text = utf16ToUtf8(bstrView(result.bstrVal));
    variantClear(result);
    return r;
}

CallResult invokeByName(IDispatch* obj, const std::string& name, uint16_t kind,
                        std::vector<VARIANT> args, VARIANT* result) {
    if (!obj) {
        // Paths that end before invokeDispatch must free the arguments themselves; past that call
        // it does so.
        for (VARIANT& v : args) variantClear(v);
        return CallResult{E_POINTER, {}, {}};
    }
    std::u16string wide = utf8ToUtf16(name);
    const char16_t* names[1] = {wide.c_str()};
    DISPID id = -1;
    HRESULT hr = obj->GetIDsOfNames(names, 1, &id);
    if (failed(hr)) {
        for (VARIANT& v : args) variantClear(v);
        return CallResult{hr, {}, {}};
    }
    return invokeDispatch(obj, id, kind, std::move(args), result);
}

ComPtr<EventSink> EventSink::create(Handler handler, const GUID& eventIid) {
    // refs_ starts at 1, and attach takes over that reference without a further AddRef.
    return ComPtr<EventSink>::attach(new EventSink(std::move(handler), eventIid));
}

HRESULT EventSink::QueryInterface(const GUID& iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == iid_) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG EventSink::Release() {
    // The new count is kept in n because refs_ no longer exists after the delete.
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT EventSink::Invoke(DISPID id, uint16_t, DISPPARAMS* params, VARIANT*, EXCEPINFO*) {
    if (!handler_) return S_OK;
    std::span<const VARIANT> args;
    // The handler gets a view of the caller's array, not a copy, so it must not keep the span
    // after returning. Missing arguments arrive as an empty span.
    if (params && params->args) args = std::span<const VARIANT>(params->args, params->count);
    // No exception may cross back into the object that raised the event.
    try {
        handler_(id, args);
    } catch (...) {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT connectEvents(IUnknown* obj, const GUID& eventIid, IUnknown* sink, uint32_t& cookie) {
    if (!obj) return E_POINTER;
    ComPtr<IConnectionPointContainer> cpc;
    HRESULT hr = obj->QueryInterface(IID_IConnectionPointContainer, cpc.putVoid());
    if (failed(hr)) return hr;
    ComPtr<IConnectionPoint> cp;
    hr = cpc->FindConnectionPoint(eventIid, cp.put());
    if (failed(hr)) return hr;
    // cp and cpc are released on return. disconnectEvents looks the point up again, so the caller
    // must keep the same eventIid along with the cookie.
    return cp->Advise(sink, &cookie);
}

HRESULT disconnectEvents(IUnknown* obj, const GUID& eventIid, uint32_t cookie) {
    if (!obj) return E_POINTER;
    ComPtr<IConnectionPointContainer> cpc;
    HRESULT hr = obj->QueryInterface(IID_IConnectionPointContainer, cpc.putVoid());
    if (failed(hr)) return hr;
    ComPtr<IConnectionPoint> cp;
    hr = cpc->FindConnectionPoint(eventIid, cp.put());
    if (failed(hr)) return hr;
    return cp->Unadvise(cookie);
}

}  // namespace com
