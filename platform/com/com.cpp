/*
 * Implements the value handling of the COM-style layer: interface ids, length-prefixed strings,
 * text conversions, variants and per-thread error text. UTF-16 is the hub for text: UTF-8 is
 * decoded to it before it is stored in a BSTR or narrowed to Windows-1252, and both single-byte
 * directions share one table so that they mirror each other. Variants build on the strings, since
 * a text variant owns a BSTR allocated here and clearing the variant frees it. Ownership is
 * manual: what an allocating function returns must go back through the matching free or clear
 * function. The only mutable shared state is the error text, held separately for each thread.
 */
#include "platform/com/com.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace com {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Code points 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Only 0x80 to 0x9F need the table; every other byte equals its code point. Byte 0x80 gives
// U+20AC, while 0x81 has a 0 entry and stays U+0081.
char32_t ansiToCodePoint(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) {
        char16_t u = kCp1252High[b - 0x80];
        // Unassigned bytes pass through as the C1 control of the same number, as Windows does.
        return u ? u : b;
    }
    return b;
}

// Picks the shortest form for the code point: U+20AC falls in the three-byte range and becomes E2
// 82 AC. Surrogates are not checked here, so a caller must have paired or replaced them first.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

thread_local std::string tErrorDescription;

}  // namespace

// ---- identities --------------------------------------------------------------------------

const GUID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// These are the standard COM interface ids. An interface is found by comparing the whole id, so
// both sides of a library boundary need identical values.
const GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID IID_IConnectionPointContainer = {
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const GUID IID_IConnectionPoint = {
    0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

bool parseGuid(std::string_view text, GUID& out) {
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}') return false;
        text = text.substr(1, 36);
    }
    if (text.size() != 36) return false;
    uint8_t bytes[16];
    size_t k = 0;
    // The groups between dashes have even lengths, so a digit pair never straddles a dash and the
    // last pair sits at 34 and 35, which keeps i + 1 inside the text.
    for (size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return false;
            ++i;
            continue;
        }
        int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[k++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    GUID g;
    // The bytes are in text order, so shifting puts the first pair highest whatever the machine's
    // byte order: "9DF6D79C" becomes 0x9DF6D79C.
    g.data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
              bytes[3];
    g.data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    g.data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(g.data4, bytes + 8, 8);
    out = g;
    return true;
}

std::string guidToString(const GUID& g) {
    static const char kDigits[] = "0123456789ABCDEF";
    uint8_t bytes[16] = {uint8_t(g.data1 >> 24), uint8_t(g.data1 >> 16), uint8_t(g.data1 >> 8),
                         uint8_t(g.data1),       uint8_t(g.data2 >> 8),  uint8_t(g.data2),
                         uint8_t(g.data3 >> 8),  uint8_t(g.data3)};
    std::memcpy(bytes + 8, g.data4, 8);
    std::string s = "{";
    for (int i = 0; i < 16; ++i) {
        // A dash goes before bytes 4, 6, 8 and 10, which gives the 8-4-4-4-12 digit grouping that
        // parseGuid expects.
        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
        s += kDigits[bytes[i] >> 4];
        s += kDigits[bytes[i] & 15];
    }
    return s + "}";
}

// ---- strings -------------------------------------------------------------------------------

BSTR sysAllocString(std::u16string_view s) {
    // One block holds the count, the text and the final 0 unit: three units take 4 + 8 = 12 bytes
    // and store a count of 6, leaving out the terminator. The caller gets a pointer just past the
    // count, and an empty view still yields a real, non-null string.
    auto* block =
        static_cast<char*>(std::malloc(sizeof(uint32_t) + (s.size() + 1) * sizeof(char16_t)));
    if (!block) throw std::bad_alloc();
    uint32_t bytes = static_cast<uint32_t>(s.size() * sizeof(char16_t));
    std::memcpy(block, &bytes, sizeof bytes);
    auto* text = reinterpret_cast<char16_t*>(block + sizeof(uint32_t));
    if (!s.empty()) std::memcpy(text, s.data(), bytes);
    text[s.size()] = 0;
    return text;
}

BSTR sysAllocStringUtf8(std::string_view utf8) {
    return sysAllocString(utf8ToUtf16(utf8));
}

void sysFreeString(BSTR s) {
    // Steps back over the count to the address malloc returned, so only a pointer from
    // sysAllocString may come here; null is ignored.
    if (s) std::free(reinterpret_cast<char*>(s) - sizeof(uint32_t));
}

// Reads the stored count instead of searching for a 0 unit, so embedded zeros are kept. The
// pointer must be a BSTR: an ordinary UTF-16 literal has no count in front of it.
uint32_t sysStringLen(const char16_t* s) {
    if (!s) return 0;
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<const char*>(s) - sizeof(uint32_t), sizeof bytes);
    return bytes / sizeof(char16_t);
}

std::u16string_view bstrView(const char16_t* s) {
    // The view borrows the string's memory and must not be used after the string is freed.
    return s ? std::u16string_view(s, sysStringLen(s)) : std::u16string_view();
}

std::u16string utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t c;
        size_t extra;
        if (b < 0x80) {
            c = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // A multi-byte sequence must have its last byte inside the text, which also guards the
        // reads in the loop below. A single byte always passes.
        bool ok = i + extra < s.size() + (extra ? 0 : 1);
        for (size_t k = 1; ok && k <= extra; ++k) {
            unsigned char cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (cb & 0x3F);
        }
        // A bad sequence costs one replacement character and one byte, and decoding resumes at the
        // very next byte. A text ending in a lone E2 82 therefore yields two U+FFFD.
        if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        i += extra + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. A
            // surrogate without its partner becomes U+FFFD below.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string utf16ToAnsi(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k) {
            // The second test reverses the pass-through of unassigned bytes, so U+0081 returns to
            // byte 0x81. A 0 entry cannot match by the first test, because c is at least 0x80
            // here.
            if (kCp1252High[k] == c || (kCp1252High[k] == 0 && c == 0x80 + k)) {
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        }
        // A surrogate pair is one character, so it becomes one "?".
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF)
            ++i;
        out += mapped;
    }
    return out;
}

std::u16string ansiToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    // The cast to unsigned char matters where char is signed: without it, bytes from 0x80 up would
    // widen to wrong values. Each byte gives exactly one UTF-16 unit.
    for (char ch : s) out += static_cast<char16_t>(ansiToCodePoint(static_cast<unsigned char>(ch)));
    return out;
}

std::string ansiToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) appendUtf8(out, ansiToCodePoint(static_cast<unsigned char>(ch)));
    return out;
}

bool ansiRepresentable(std::string_view utf8) {
    // A character lacking in the code page comes back as "?" and so differs from the input, while
    // a genuine "?" compares equal. Malformed UTF-8 also fails, as it turns into U+FFFD and then
    // "?".
    return ansiToUtf8(utf16ToAnsi(utf8ToUtf16(utf8))) == utf8;
}

// ---- variants ------------------------------------------------------------------------------

void variantInit(VARIANT& v) {
    std::memset(&v, 0, sizeof v);
    v.vt = VT_EMPTY;
}

void variantClear(VARIANT& v) {
    // A dispatch pointer can be released through punkVal because IDispatch derives singly from
    // IUnknown and both share the union's storage.
    if (v.vt == VT_BSTR)
        sysFreeString(v.bstrVal);
    else if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal)
        v.punkVal->Release();
    // Emptying the variant drops the stale pointer, so clearing it a second time does nothing.
    variantInit(v);
}

VARIANT variantFromBool(bool b) {
    VARIANT v;
    variantInit(v);
    v.vt = VT_BOOL;
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

VARIANT variantFromI4(int32_t x) {
    VARIANT v;
    variantInit(v);
    v.vt = VT_I4;
    v.lVal = x;
    return v;
}

VARIANT variantFromR8(double x) {
    VARIANT v;
    variantInit(v);
    v.vt = VT_R8;
    v.dblVal = x;
    return v;
}

VARIANT variantFromUtf8(std::string_view s) {
    VARIANT v;
    variantInit(v);
    v.vt = VT_BSTR;
    v.bstrVal = sysAllocStringUtf8(s);
    return v;
}

// Any nonzero number counts as true. Other kinds, doubles and strings included, are refused and
// leave the output untouched.
bool variantToBool(const VARIANT& v, bool& out) {
    switch (v.vt) {
        case VT_BOOL:
            out = v.boolVal != 0;
            return true;
        case VT_I2:
            out = v.iVal != 0;
            return true;
        case VT_I4:
            out = v.lVal != 0;
            return true;
        default:
            return false;
    }
}

bool variantToI4(const VARIANT& v, int32_t& out) {
    switch (v.vt) {
        case VT_I4:
            out = v.lVal;
            return true;
        case VT_I2:
            out = v.iVal;
            return true;
        case VT_BOOL:
            // True arrives as -1, the value of VARIANT_TRUE, not as 1.
            out = v.boolVal;
            return true;
        default:
            return false;
    }
}

bool variantToString(const VARIANT& v, std::u16string& out) {
    if (v.vt != VT_BSTR) return false;
    // Copies the text, so the result outlives the variant; a null BSTR gives an empty string and
    // still succeeds.
    out = std::u16string(bstrView(v.bstrVal));
    return true;
}

// ---- error information ---------------------------------------------------------------------

void setErrorInfo(std::string_view description) {
    tErrorDescription = description;
}
void clearErrorInfo() {
    tErrorDescription.clear();
}
std::string errorInfo() {
    return tErrorDescription;
}

// Both strings are freed unconditionally, so the structure must have been initialised beforehand,
// with null for a missing string. The reset makes a repeated call harmless.
void excepInfoClear(EXCEPINFO& e) {
    sysFreeString(e.description);
    sysFreeString(e.source);
    e = EXCEPINFO{S_OK, nullptr, nullptr};
}

}  // namespace com
