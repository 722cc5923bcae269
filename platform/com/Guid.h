#pragma once
// Globally unique identifiers: the 16-byte GUID with its Windows layout, and its text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include "platform/base/WinTypes.h"

#include <cstdint>

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPCLSID = CLSID*;
using LPIID = IID*;

using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

constexpr bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i])
            return false;
    }
    return true;
}

inline BOOL IsEqualGUID(REFGUID a, REFGUID b)
{
    return a == b ? TRUE : FALSE;
}
inline BOOL IsEqualIID(REFIID a, REFIID b)
{
    return IsEqualGUID(a, b);
}
inline BOOL IsEqualCLSID(REFCLSID a, REFCLSID b)
{
    return IsEqualGUID(a, b);
}

inline constexpr GUID GUID_NULL {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// The braced text form; CO_E_CLASSSTRING for anything else (the CLSID is then GUID_NULL).
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
// The same; E_INVALIDARG for text that is not a GUID.
HRESULT IIDFromString(LPCOLESTR text, LPIID iid);
// Writes the braced form (upper-case digits) and answers its length with the NUL (39), or 0
// when `size` is below 39.
int StringFromGUID2(REFGUID guid, LPOLESTR text, int size);
