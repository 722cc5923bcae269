// Metrics, colours, the monitor and parameters of the virtual screen.
#include "platform/gdi/SystemMetrics.h"

#include "platform/base/Platform.h"
#include "platform/base/WinError.h"
#include "platform/gdi/Rect.h"
#include "platform/gdi/SurfaceDc.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace {

constexpr UINT kDefaultDoubleClickTime = 500;
constexpr UINT kLongestDoubleClickTime = 5000;

// The classic scheme: grey faces, navy selection.
constexpr std::array<COLORREF, COLOR_MENUBAR + 1> kClassicColours {
    RGB(212, 208, 200), // scroll bar
    RGB(58, 110, 165), // desktop
    RGB(10, 36, 106), // active caption
    RGB(128, 128, 128), // inactive caption
    RGB(212, 208, 200), // menu
    RGB(255, 255, 255), // window
    RGB(0, 0, 0), // window frame
    RGB(0, 0, 0), // menu text
    RGB(0, 0, 0), // window text
    RGB(255, 255, 255), // caption text
    RGB(212, 208, 200), // active border
    RGB(212, 208, 200), // inactive border
    RGB(128, 128, 128), // application workspace
    RGB(10, 36, 106), // highlight
    RGB(255, 255, 255), // highlighted text
    RGB(212, 208, 200), // button face
    RGB(128, 128, 128), // button shadow
    RGB(128, 128, 128), // grey text
    RGB(0, 0, 0), // button text
    RGB(212, 208, 200), // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(64, 64, 64), // 3D dark shadow
    RGB(212, 208, 200), // 3D light
    RGB(0, 0, 0), // tooltip text
    RGB(255, 255, 225), // tooltip background
    RGB(181, 181, 181), // (unused slot)
    RGB(0, 0, 128), // hot-tracked item
    RGB(166, 202, 240), // active caption gradient
    RGB(192, 192, 192), // inactive caption gradient
    RGB(10, 36, 106), // menu highlight
    RGB(212, 208, 200), // menu bar
};

struct Settings {
    std::mutex mutex;
    std::array<COLORREF, kClassicColours.size()> colours = kClassicColours;
    UINT doubleClickTime = kDefaultDoubleClickTime;
    RECT workArea {0, 0, 0, 0}; // empty: the whole screen
};

Settings& Current()
{
    static Settings* settings = new Settings;
    return *settings;
}

void ResetSettings()
{
    Settings& settings = Current();
    std::lock_guard lock(settings.mutex);
    settings.colours = kClassicColours;
    settings.doubleClickTime = kDefaultDoubleClickTime;
    settings.workArea = RECT {0, 0, 0, 0};
}

const bool kResetRegistered = [] {
    PlatformRegisterReset(&ResetSettings);
    return true;
}();

// The one monitor's handle: the address of an object that lives as long as the program.
HMONITOR TheMonitor()
{
    static HMONITOR__ monitor {};
    return &monitor;
}

RECT ScreenRect()
{
    const ScreenConfig screen = GetScreenConfig();
    return RECT {0, 0, screen.width, screen.height};
}

// The work area set, within the screen as it is now; the whole screen when none is set or the
// screen shrank away from it.
RECT WorkArea()
{
    const RECT screen = ScreenRect();
    Settings& settings = Current();
    std::lock_guard lock(settings.mutex);
    RECT work;
    if (!IntersectRect(&work, &settings.workArea, &screen))
        return screen;
    return work;
}

} // namespace

int GetSystemMetrics(int index)
{
    const ScreenConfig screen = GetScreenConfig();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
        return screen.width;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return screen.height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CMONITORS:
        return 1;
    default:
        // The frames, borders and caption (none is drawn) and the virtual screen's origin.
        return 0;
    }
}

DWORD GetSysColor(int index)
{
    if (index < 0 || std::size_t(index) >= kClassicColours.size())
        return 0;
    Settings& settings = Current();
    std::lock_guard lock(settings.mutex);
    return settings.colours[std::size_t(index)];
}

BOOL SetSysColors(int count, const int* elements, const COLORREF* values)
{
    if (count < 0 || (count > 0 && (!elements || !values))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Settings& settings = Current();
    std::lock_guard lock(settings.mutex);
    for (int i = 0; i < count; ++i) {
        const int index = elements[i];
        if (index >= 0 && std::size_t(index) < settings.colours.size())
            settings.colours[std::size_t(index)] = values[i] & 0xFFFFFF;
    }
    return TRUE;
}

UINT GetDoubleClickTime()
{
    Settings& settings = Current();
    std::lock_guard lock(settings.mutex);
    return settings.doubleClickTime;
}

BOOL SetDoubleClickTime(UINT milliseconds)
{
    Settings& settings = Current();
    std::lock_guard lock(settings.mutex);
    settings.doubleClickTime = milliseconds == 0 ? kDefaultDoubleClickTime
                                                 : std::min(milliseconds, kLongestDoubleClickTime);
    return TRUE;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    const RECT screen = ScreenRect();
    if (PtInRect(&screen, point) || flags != MONITOR_DEFAULTTONULL)
        return TheMonitor();
    return nullptr;
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info)
{
    if (monitor != TheMonitor() || !info || info->cbSize < sizeof(MONITORINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->rcMonitor = ScreenRect();
    info->rcWork = WorkArea();
    info->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
}

BOOL SystemParametersInfoW(UINT action, UINT parameter, void* value, UINT)
{
    switch (action) {
    case SPI_GETICONTITLELOGFONT:
        if (!value || (parameter != 0 && parameter != sizeof(LOGFONTW)))
            break;
        GetIconTitleLogFont(static_cast<LOGFONTW*>(value));
        return TRUE;
    case SPI_GETWORKAREA:
        if (!value)
            break;
        *static_cast<RECT*>(value) = WorkArea();
        return TRUE;
    case SPI_SETWORKAREA: {
        const RECT screen = ScreenRect();
        RECT work {0, 0, 0, 0};
        if (value && !IntersectRect(&work, static_cast<const RECT*>(value), &screen))
            break;
        Settings& settings = Current();
        std::lock_guard lock(settings.mutex);
        settings.workArea = work;
        return TRUE;
    }
    default:
        break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
