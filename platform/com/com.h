// GUID, IUnknown, IDispatch, VARIANT, IClassFactory: a small COM-style object layer.
#pragma once
// A small COM-style object layer: reference-counted interfaces found by interface id, class
// factories, late-bound dispatch by member id or name, variants, length-prefixed UTF-16
// strings and per-thread error information. The program and the sealkit1 library share it,
// so both sides of the library boundary agree on the layout of every type here.
//
// Interfaces are C++ classes of pure virtual functions without a virtual destructor, so
// their vtables hold exactly the declared slots in order and an object lives until its
// last Release.
#include <cstdint>
#include <string>
#include <string_view>

namespace com {

using HRESULT = int32_t;
using DISPID = int32_t;
using VARIANT_BOOL = int16_t;
using ULONG = uint32_t;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT CONNECT_E_ADVISELIMIT = static_cast<HRESULT>(0x80040201u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);

inline bool succeeded(HRESULT hr) {
    return hr >= 0;
}
inline bool failed(HRESULT hr) {
    return hr < 0;
}

// ---- identities --------------------------------------------------------------------------

struct GUID {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
    friend bool operator==(const GUID&, const GUID&) = default;
};

// Reads the registry form "{9DF6D79C-4D02-44EE-882A-FFC52039BF3E}" (braces optional).
// Returns false and leaves `out` alone on any other text.
bool parseGuid(std::string_view text, GUID& out);
// Writes the registry form with braces and upper-case digits.
std::string guidToString(const GUID& g);

extern const GUID IID_NULL;
extern const GUID IID_IUnknown;
extern const GUID IID_IClassFactory;
extern const GUID IID_IDispatch;
extern const GUID IID_IConnectionPointContainer;
extern const GUID IID_IConnectionPoint;

// ---- strings -------------------------------------------------------------------------------

// A COM string: UTF-16 code units, preceded in memory by their byte count (uint32) and
// followed by a 0 unit. A null BSTR is the empty string. Allocate and free only with the
// functions below; the side that receives a returned BSTR frees it.
using BSTR = char16_t*;

BSTR sysAllocString(std::u16string_view s);
BSTR sysAllocStringUtf8(std::string_view utf8);
void sysFreeString(BSTR s);
uint32_t sysStringLen(const char16_t* s);  // in code units
std::u16string_view bstrView(const char16_t* s);

std::u16string utf8ToUtf16(std::string_view s);
std::string utf16ToUtf8(std::u16string_view s);

// Text handed to the cipher becomes single-byte Windows-1252 text, as the stored files were
// made on Windows with that code page; characters it lacks become "?".
std::string utf16ToAnsi(std::u16string_view s);
std::u16string ansiToUtf16(std::string_view s);
// Windows-1252 bytes to UTF-8, for handing a single-byte file name to the file system.
std::string ansiToUtf8(std::string_view s);
// True when a UTF-8 text survives the trip through Windows-1252 unchanged: a path the
// cipher control is handed can then be reached by it.
bool ansiRepresentable(std::string_view utf8);

// ---- variants ------------------------------------------------------------------------------

enum VARTYPE : uint16_t {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
};

struct IUnknown;
struct IDispatch;

struct VARIANT {
    VARTYPE vt;
    union {
        int16_t iVal;
        int32_t lVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
    };
};

void variantInit(VARIANT& v);
// Frees what the variant owns (its string, its reference) and leaves it empty.
void variantClear(VARIANT& v);
VARIANT variantFromBool(bool b);
VARIANT variantFromI4(int32_t x);
VARIANT variantFromR8(double x);
VARIANT variantFromUtf8(std::string_view s);  // owns a new BSTR

// Coercions a member applies to an argument; false when the variant holds another kind.
bool variantToBool(const VARIANT& v, bool& out);
bool variantToI4(const VARIANT& v, int32_t& out);
bool variantToString(const VARIANT& v, std::u16string& out);

// ---- interfaces ----------------------------------------------------------------------------

struct IUnknown {
    virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) = 0;
    virtual HRESULT LockServer(bool lock) = 0;
};

enum InvokeKind : uint16_t {
    DISPATCH_METHOD = 1,
    DISPATCH_PROPERTYGET = 2,
    DISPATCH_PROPERTYPUT = 4,
};

// Arguments of a late-bound call in the order the member declares them (first argument
// first), which keeps callers and members plain; the count is the number present. A property
// put carries the new value as its only argument.
struct DISPPARAMS {
    VARIANT* args;
    uint32_t count;
};

// Filled by a member that failed with an error: the status and the error's message.
struct EXCEPINFO {
    HRESULT scode;
    BSTR description;
    BSTR source;
};

struct IDispatch : IUnknown {
    // Names are matched without regard to letter case, as late-bound callers expect.
    virtual HRESULT GetIDsOfNames(const char16_t* const* names, uint32_t count, DISPID* ids) = 0;
    // `result` may be null when the caller does not want the value.
    virtual HRESULT Invoke(DISPID id, uint16_t kind, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excep) = 0;
};

struct IConnectionPoint;

struct IConnectionPointContainer : IUnknown {
    virtual HRESULT FindConnectionPoint(const GUID& iid, IConnectionPoint** out) = 0;
};

struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(GUID* iid) = 0;
    virtual HRESULT Advise(IUnknown* sink, uint32_t* cookie) = 0;
    virtual HRESULT Unadvise(uint32_t cookie) = 0;
};

// ---- per-thread error information -----------------------------------------------------------

// What the last failing member of this thread reported. Each copy of this layer (the
// program, a loaded library) keeps its own; across a library boundary the description
// travels in EXCEPINFO.
void setErrorInfo(std::string_view description);
void clearErrorInfo();
std::string errorInfo();

void excepInfoClear(EXCEPINFO& e);

// ---- signature of the exported entry points of a server library ---------------------------

using DllGetClassObjectFn = HRESULT (*)(const GUID* clsid, const GUID* iid, void** out);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();

}  // namespace com
