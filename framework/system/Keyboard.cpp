/*
 * Reads modifier keys, activates a keyboard layout by its hexadecimal name, and turns virtual keys
 * into characters. Only TranslateKeyToChar reads the shared fallback table, so the table must be
 * set before the keys that need it arrive.
 */
#include "framework/system/Keyboard.h"

#include "framework/system/SystemInfo.h"
#include "platform/base/WideString.h"
#include "platform/kbd/KeyboardLayout.h"
#include "platform/win/WinUser.h"

namespace {

const KvKeyChar* g_fallback = nullptr;

bool Down(int key)
{
    // The top bit means the key is down at the moment of the call; the rest of the value is masked
    // off.
    return (static_cast<unsigned>(GetAsyncKeyState(key)) & 0x8000) != 0;
}

} // namespace

bool IsCtrlDownWithoutAlt()
{
    return Down(VK_CONTROL) && !Down(VK_MENU);
}

bool IsShiftDown()
{
    return Down(VK_SHIFT);
}

bool IsCapsLockSet()
{
    BYTE state[256] = {};
    return GetKeyboardState(state) && state[VK_CAPITAL] != 0;
}

bool ActivateKeyboardLayoutFor(INT language, INT sublanguage, INT device)
{
    // Language 9, sublanguage 1 and device 0 give 0x0409, written as "00000409"; the mask keeps a
    // large sublanguage out of the device's half.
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
    // A handle alone proves little, since Windows may load a substitute layout, so the active name
    // is read again.
    return GetKeyboardLayoutNameW(active) && _wcsicmp(active, name) == 0;
}

void SetKeyCharFallbackTable(const KvKeyChar* table)
{
    g_fallback = table;
}

void TranslateKeyToChar(UINT virtualKey, HKL layout, WCHAR* out)
{
    if (!out)
        return;
    BYTE state[256] = {};
    GetKeyboardState(state);
    const UINT scanCode = MapVirtualKeyExW(virtualKey, MAPVK_VK_TO_VSC, layout);
    if (!IsWindowsNT()) {
        WORD character = 0;
        const int result = ToAsciiEx(virtualKey, scanCode, state, &character, 0, layout);
        out[0] = static_cast<WCHAR>(character);
        out[1] = 0;
        // out is already filled, so this call serves only to clear the pending accent.
        if (result < 0)
            ToAsciiEx(virtualKey, scanCode, state, &character, 0, layout);
        return;
    }
    const int result = ToUnicodeEx(virtualKey, scanCode, state, out, 1, 0, layout);
    if (result < 0) {
        // A dead key: pressed once more, it gives its accent and leaves nothing pending.
        ToUnicodeEx(virtualKey, scanCode, state, out, 1, 0, layout);
        return;
    }
    if (result > 0)
        return;
    // Reached only when the layout gave nothing; the first entry for the key wins.
    for (const KvKeyChar* pair = g_fallback; pair && pair->virtualKey != 0; ++pair) {
        if (pair->virtualKey == virtualKey) {
            out[0] = pair->character;
            out[1] = 0;
            return;
        }
    }
}
