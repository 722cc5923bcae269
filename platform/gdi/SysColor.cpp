/*
 * Keeps a table of system colours and answers reads and writes by index. The table starts as a
 * copy of a constant scheme; GetSysColor and SetSysColors work on that copy under one mutex. A
 * reset hook registered during static initialisation copies the constants back.
 */
#include "platform/gdi/SysColor.h"

#include "platform/base/Platform.h"

#include <array>
#include <mutex>

namespace {

// An entry's position is its colour index, so entries can't be moved or dropped: entry 5,
// COLOR_WINDOW, is white.
constexpr std::array<COLORREF, 31> kClassicColours = {
    RGB(212, 208, 200), RGB(58, 110, 165), RGB(10, 36, 106), RGB(128, 128, 128),
    RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128),
    RGB(10, 36, 106), RGB(255, 255, 255), RGB(212, 208, 200), RGB(128, 128, 128),
    RGB(128, 128, 128), RGB(0, 0, 0), RGB(212, 208, 200), RGB(255, 255, 255), RGB(64, 64, 64),
    RGB(212, 208, 200), RGB(0, 0, 0), RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 128),
    RGB(166, 202, 240), RGB(192, 192, 192), RGB(49, 106, 197), RGB(236, 233, 216)};

struct SysColours {
    std::mutex mutex;
    std::array<COLORREF, kClassicColours.size()> colours = kClassicColours;
};

SysColours& Colours()
{
    // Never deleted, so the table and its mutex outlive every static destructor.
    static SysColours* colours = new SysColours;
    return *colours;
}

const bool kResetRegistered = [] {
    PlatformRegisterReset([] {
        std::lock_guard lock(Colours().mutex);
        Colours().colours = kClassicColours;
    });
    return true;
}();

} // namespace

DWORD GetSysColor(int index)
{
    SysColours& colours = Colours();
    std::lock_guard lock(colours.mutex);
    if (index < 0 || index >= int(colours.colours.size()))
        return 0;
    return colours.colours[std::size_t(index)];
}

BOOL SetSysColors(int count, const INT* elements, const COLORREF* values)
{
    if (count < 0 || (count > 0 && (!elements || !values)))
        return FALSE;
    SysColours& colours = Colours();
    std::lock_guard lock(colours.mutex);
    // An index outside the table is skipped; the other entries are still set.
    for (int i = 0; i < count; ++i)
        if (elements[i] >= 0 && elements[i] < int(colours.colours.size()))
            colours.colours[std::size_t(elements[i])] = values[i];
    return TRUE;
}
