// The entry points of the sealkit1 server library and its class factory.
#include <atomic>

#include "cipher/cipher_control.h"
#include "platform/com/cipher_ids.h"

using namespace com;

namespace {

// Hands out Tsealk objects to COM clients. It counts itself in the shared object count from
// construction to destruction, so DllCanUnloadNow answers S_FALSE while a client still holds a
// factory.
class SealkFactory final : public IClassFactory {
  public:
    SealkFactory() { ++cipher::serverState().objects; }
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        // The test uses the value the atomic decrement returned, so exactly one thread sees 0, and
        // refs_ is not read again once the object is gone.
        if (n == 0) delete this;
        return n;
    }
    HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        try {
            auto* obj = new cipher::Tsealk();
            HRESULT hr = obj->QueryInterface(iid, out);
            // Drops the reference the object was created with; after a successful query the
            // caller's own reference keeps it alive.
            obj->Release();
            return hr;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    HRESULT LockServer(bool lock) override {
        // Locks and unlocks must balance, because DllCanUnloadNow tests for exactly zero.
        if (lock)
            ++cipher::serverState().locks;
        else
            --cipher::serverState().locks;
        return S_OK;
    }

  private:
    ~SealkFactory() { --cipher::serverState().objects; }
    std::atomic<ULONG> refs_{1};
};

}  // namespace

#define SEALKIT1_EXPORT extern "C" __attribute__((visibility("default")))

SEALKIT1_EXPORT HRESULT DllGetClassObject(const GUID* clsid, const GUID* iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!clsid || !iid) return E_POINTER;
    if (*clsid != sealkid::CLSID_sealk) return CLASS_E_CLASSNOTAVAILABLE;
    // Exceptions must not cross the C boundary, so a failed allocation becomes a result code.
    try {
        auto* f = new SealkFactory();
        HRESULT hr = f->QueryInterface(*iid, out);
        // The factory starts at 1 reference. A successful query makes it 2 and this leaves the
        // caller's 1; an unsupported iid leaves it at 1, so this deletes the factory.
        f->Release();
        return hr;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

SEALKIT1_EXPORT HRESULT DllCanUnloadNow() {
    const cipher::ServerState& s = cipher::serverState();
    return s.objects == 0 && s.locks == 0 ? S_OK : S_FALSE;
}

// Linux has no system registry of classes: the program loads this file from its own folder
// and asks DllGetClassObject for the class directly, so there is nothing to record or remove.
SEALKIT1_EXPORT HRESULT DllRegisterServer() {
    return S_OK;
}
SEALKIT1_EXPORT HRESULT DllUnregisterServer() {
    return S_OK;
}
