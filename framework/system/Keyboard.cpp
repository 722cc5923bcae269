#include "framework/system/Keyboard.h"

#include "platform/base/WideString.h"
#include "platform/kbd/KeyboardLayout.h"

bool ActivateKeyboardLayoutFor(INT language, INT sublanguage, INT device)
{
    const DWORD klid = static_cast<DWORD>(device) << 16
        | ((static_cast<DWORD>(sublanguage) << 10) & 0xFFFF)
        | (static_cast<DWORD>(language) & 0xFFFF);
    static constexpr char16_t hex[] = u"0123456789abcdef";
    WCHAR name[KL_NAMELENGTH];
    DWORD value = klid;
    for (int index = 7; index >= 0; --index, value >>= 4)
        name[index] = hex[value & 0xF];
    name[8] = 0;
    WCHAR active[KL_NAMELENGTH];
    if (GetKeyboardLayoutNameW(active) && _wcsicmp(active, name) == 0)
        return true;
    const HKL layout = LoadKeyboardLayoutW(name, KLF_ACTIVATE);
    if (!layout)
        return false;
    ActivateKeyboardLayout(layout, 0);
    return GetKeyboardLayoutNameW(active) && _wcsicmp(active, name) == 0;
}
