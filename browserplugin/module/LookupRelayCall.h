#pragma once
// What the plug-in uses of the word-capture object: its class, its interface and the slot order
// of that interface (one operation after IUnknown's, then LookupText, AttachWindow, DetachWindow).

#include "platform/com/Unknown.h"
#include "platform/win/WinUserTypes.h"

namespace brisel {

inline constexpr CLSID kLookupRelayCLSID {
    0x5E685892, 0xF4B3, 0x11DB, {0x8F, 0x4D, 0x28, 0x5A, 0x55, 0xD8, 0x95, 0x93}};
inline constexpr IID kLookupRelayIID {
    0xD91857A0, 0xF4B2, 0x11DB, {0xA6, 0x46, 0xAE, 0x59, 0x55, 0xD8, 0x95, 0x93}};

class ILookupRelaySlots : public IUnknown {
public:
    virtual HRESULT Reserved() = 0;
    virtual HRESULT LookupText(LPCOLESTR text, LONG characters, LONG value, LONG flags) = 0;
    virtual HRESULT AttachWindow(HWND window, LONG flags) = 0;
    virtual HRESULT DetachWindow(HWND window) = 0;

protected:
    ~ILookupRelaySlots() = default;
};

} // namespace brisel
