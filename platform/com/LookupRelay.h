#pragma once
// The word-capture object: a window attaches to it and receives, as WM_COPYDATA word messages
// (flags 2, the parameter, UTF-16 text with its terminator; the format the lookup server sends),
// the text another program selects (the PRIMARY selection, taken when another program owns it)
// and the texts callers hand it with LookupText. The attachment is recorded in the per-user
// folder of our programs, so LookupText reaches the attached window from any process of the
// user (the browser plug-in's host) through platform/ipc. Built in: CoCreateInstance with
// CLSID_LookupRelay and IID_ILookupRelay makes one in every process that links the platform.
// CLSID_LookupRelayAux is a companion class that is only ever created.

#include "platform/com/Unknown.h"
#include "platform/win/WinUserTypes.h"

#include <cstddef>
#include <optional>
#include <string>

inline constexpr CLSID CLSID_LookupRelay {
    0x5E685892, 0xF4B3, 0x11DB, {0x8F, 0x4D, 0x28, 0x5A, 0x55, 0xD8, 0x95, 0x93}};
inline constexpr IID IID_ILookupRelay {
    0xD91857A0, 0xF4B2, 0x11DB, {0xA6, 0x46, 0xAE, 0x59, 0x55, 0xD8, 0x95, 0x93}};
inline constexpr CLSID CLSID_LookupRelayAux {
    0x16402682, 0xF4BB, 0x11DB, {0xB5, 0x29, 0x5B, 0x67, 0x55, 0xD8, 0x95, 0x93}};
inline constexpr IID IID_ILookupRelayAux {
    0xDD27D188, 0xF4BA, 0x11DB, {0xBF, 0xD5, 0xF6, 0x66, 0x55, 0xD8, 0x95, 0x93}};

class ILookupRelay : public IUnknown {
public:
    // Reserved; answers E_NOTIMPL.
    virtual HRESULT Reserved() = 0;
    // Hands `length` units of `text` (no terminator needed) to the attached window, cut to its
    // first line and at most kLookupRelayMaxUnits units; `position` is the unit of the word in
    // the text (the word message's parameter, 0 when beyond 255). S_FALSE when no window of the
    // user is attached or the text is empty, E_POINTER for a null text with a length.
    virtual HRESULT LookupText(const WCHAR* text, LONG length, LONG position, LONG reserved) = 0;
    // Attaches the window (a window of this process): the selection is watched for it and
    // LookupText of any process reaches it. E_INVALIDARG for a window that does not exist.
    virtual HRESULT AttachWindow(HWND window, LONG reserved) = 0;
    // Detaches the window when it is the attached one; S_FALSE when it was not attached.
    virtual HRESULT DetachWindow(HWND window) = 0;

protected:
    ~ILookupRelay() = default;
};

// The longest word a word message carries, in UTF-16 units without the terminator.
inline constexpr std::size_t kLookupRelayMaxUnits = 254;

// The text a capture hands on: up to the first line end, blanks around it trimmed, at most
// kLookupRelayMaxUnits units (never ending inside a surrogate pair); none when nothing remains.
std::optional<std::u16string> LookupRelayWord(std::u16string_view text);

// Whether captured selections are handed on (the hook library's action: 0 pauses, anything else
// enables). Answers the previous mode. Process-wide; enabled at start.
int LookupRelaySetCaptureMode(int mode);
