#pragma once
// The browser plug-in's one component, as its hosts see it: the module's identifiers and the
// component interface. The browser-side extension hands the text under the pointer to
// `PassText`; one second later, while the pointer still rests over a browser window, the text goes
// on to the word-capture object.

#include "platform/xpcom/Xpcom.h"

#include <cstdint>

// The module's one class.
inline constexpr nsCID kBriselCID {
    0x93cacc9f, 0x4c7d, 0x4a40, {0x8c, 0x12, 0xa1, 0x7c, 0xc4, 0x37, 0x18, 0x0c}};
inline constexpr const char* kBriselContractID = "@kelvor.example/XPCOMPlugin/Brisel;1";
inline constexpr const char* kBriselDescription = "Kelvor XPCOM Plugin";

// The class of a browser's top-level windows: the module delivers only while the pointer rests
// over a window whose class begins with it.
inline constexpr char16_t kBrowserWindowClass[] = u"MozillaWindowClass";

// The component's interface.
inline constexpr nsIID kBriselComponentIID {
    0x3fa6f620, 0x0df8, 0x48d8, {0xa9, 0xe4, 0xd1, 0xcd, 0x75, 0x4e, 0x84, 0x62}};

class IBriselComponent : public nsISupports {
public:
    // `utf8` with `length` bytes (cut at 1023 and always terminated), `value` passed on with it;
    // `*result` is 1 when a delivery was scheduled, 0 for a null or empty text. Always NS_OK.
    virtual nsresult PassText(
        const char* utf8, std::uint32_t length, std::int32_t value, std::int32_t* result) = 0;

protected:
    ~IBriselComponent() = default;
};

// The library's entry point.
using BriselGetModule = NSGetModuleFunction;
