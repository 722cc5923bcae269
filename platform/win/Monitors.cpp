/*
 * Answers monitor and work-area queries: the two rectangle lookups go through MonitorFromRect,
 * while enumeration walks the monitor layout and hands each match to a callback.
 */
#include "platform/win/Monitors.h"

#include "platform/gdi/Rect.h"
#include "platform/win/WinUser.h"

RECT PrimaryWorkArea()
{
    RECT work {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

MonitorLayout NearestMonitor(const RECT& rect)
{
    MONITORINFO info {sizeof info, {}, {}, 0};
    GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info);
    return MonitorLayout {info.rcMonitor, info.rcWork, (info.dwFlags & MONITORINFOF_PRIMARY) != 0};
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    RECT rect;
    // Without a window rectangle the flag decides: null for MONITOR_DEFAULTTONULL, else the
    // monitor found from the origin.
    if (!GetWindowRect(window, &rect))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint(POINT {0, 0}, flags);
    return MonitorFromRect(&rect, flags);
}

BOOL EnumDisplayMonitors(HDC, const RECT* clip, MONITORENUMPROC callback, LPARAM data)
{
    if (!callback)
        return FALSE;
    for (const MonitorLayout& monitor : GetMonitorLayout()) {
        RECT area = monitor.monitor;
        RECT common;
        // Touching edges don't count: a clip starting at x 1920 misses a monitor spanning 0 to
        // 1920.
        if (clip && !IntersectRect(&common, &area, clip))
            continue;
        if (!callback(MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST), nullptr, &area, data))
            break;
    }
    return TRUE;
}
