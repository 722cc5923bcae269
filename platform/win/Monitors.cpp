// Screen metrics and monitors. There is no non-client area, so every frame and caption metric
// is 0 and the size arithmetic of the callers gives the client exactly the size they ask for.
#include "platform/win/Monitors.h"

#include "platform/gdi/SurfaceDc.h"
#include "platform/text/Text.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"

#include <algorithm>
#include <climits>

namespace {

MonitorDescription DefaultMonitor()
{
    const ScreenConfig screen = GetScreenConfig();
    MonitorDescription monitor;
    monitor.monitor = RECT {0, 0, screen.width, screen.height};
    monitor.work = monitor.monitor;
    monitor.primary = true;
    return monitor;
}

HMONITOR HandleOf(std::size_t index)
{
    return reinterpret_cast<HMONITOR>(index + 1);
}

long long Overlap(const RECT& first, const RECT& second)
{
    const long long width = std::min(first.right, second.right) - std::max(first.left, second.left);
    const long long height
        = std::min(first.bottom, second.bottom) - std::max(first.top, second.top);
    return width > 0 && height > 0 ? width * height : 0;
}

long long DistanceSquared(const RECT& rect, POINT point)
{
    const long long dx = point.x < rect.left ? rect.left - point.x
        : point.x >= rect.right              ? point.x - rect.right + 1
                                             : 0;
    const long long dy = point.y < rect.top ? rect.top - point.y
        : point.y >= rect.bottom            ? point.y - rect.bottom + 1
                                            : 0;
    return dx * dx + dy * dy;
}

RECT VirtualScreen()
{
    RECT bounds {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const MonitorDescription& monitor : CurrentMonitors()) {
        bounds.left = std::min(bounds.left, monitor.monitor.left);
        bounds.top = std::min(bounds.top, monitor.monitor.top);
        bounds.right = std::max(bounds.right, monitor.monitor.right);
        bounds.bottom = std::max(bounds.bottom, monitor.monitor.bottom);
    }
    return bounds;
}

// Index of the monitor for a rectangle, or -1 (MONITOR_DEFAULTTONULL and no overlap).
int MonitorIndexOf(const RECT& rect, DWORD flags)
{
    const std::vector<MonitorDescription> monitors = CurrentMonitors();
    int best = -1;
    long long bestOverlap = 0;
    for (std::size_t index = 0; index < monitors.size(); ++index) {
        const long long overlap = Overlap(monitors[index].monitor, rect);
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = int(index);
        }
    }
    if (best >= 0 || flags == MONITOR_DEFAULTTONULL)
        return best;
    if (flags == MONITOR_DEFAULTTONEAREST) {
        const POINT centre {
            rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2};
        long long nearest = LLONG_MAX;
        for (std::size_t index = 0; index < monitors.size(); ++index) {
            const long long distance = DistanceSquared(monitors[index].monitor, centre);
            if (distance < nearest) {
                nearest = distance;
                best = int(index);
            }
        }
        return best;
    }
    for (std::size_t index = 0; index < monitors.size(); ++index) {
        if (monitors[index].primary)
            return int(index);
    }
    return 0;
}

} // namespace

std::vector<MonitorDescription> CurrentMonitors()
{
    std::vector<MonitorDescription> monitors;
    if (WindowBackend* backend = WindowCore::Get().Backend())
        monitors = backend->Monitors();
    if (monitors.empty())
        monitors.push_back(DefaultMonitor());
    return monitors;
}

RECT PrimaryWorkArea()
{
    for (const MonitorDescription& monitor : CurrentMonitors()) {
        if (monitor.primary)
            return monitor.work;
    }
    return CurrentMonitors().front().work;
}

MonitorDescription NearestMonitor(const RECT& rect)
{
    const int index = MonitorIndexOf(rect, MONITOR_DEFAULTTONEAREST);
    return CurrentMonitors()[std::size_t(std::max(0, index))];
}

int GetSystemMetrics(int index)
{
    const WindowMetrics& metrics = WindowCore::Get().metrics;
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN:
        for (const MonitorDescription& monitor : CurrentMonitors()) {
            if (monitor.primary)
                return index == SM_CXSCREEN ? monitor.monitor.right - monitor.monitor.left
                                            : monitor.monitor.bottom - monitor.monitor.top;
        }
        return 0;
    case SM_XVIRTUALSCREEN:
        return VirtualScreen().left;
    case SM_YVIRTUALSCREEN:
        return VirtualScreen().top;
    case SM_CXVIRTUALSCREEN:
        return VirtualScreen().right - VirtualScreen().left;
    case SM_CYVIRTUALSCREEN:
        return VirtualScreen().bottom - VirtualScreen().top;
    case SM_CMONITORS:
        return int(CurrentMonitors().size());
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return metrics.scrollBarSize;
    case SM_CXDOUBLECLK:
        return metrics.doubleClickWidth;
    case SM_CYDOUBLECLK:
        return metrics.doubleClickHeight;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        return 0; // frames, borders and captions: there is no non-client area
    }
}

UINT GetDoubleClickTime()
{
    return WindowCore::Get().metrics.doubleClickTime;
}

BOOL SetDoubleClickTime(UINT milliseconds)
{
    WindowCore::Get().metrics.doubleClickTime = milliseconds == 0 ? 500 : milliseconds;
    return TRUE;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    const int index = MonitorIndexOf(RECT {point.x, point.y, point.x + 1, point.y + 1}, flags);
    return index < 0 ? nullptr : HandleOf(std::size_t(index));
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags)
{
    if (!rect)
        return nullptr;
    RECT probe = *rect;
    if (probe.right <= probe.left)
        probe.right = probe.left + 1;
    if (probe.bottom <= probe.top)
        probe.bottom = probe.top + 1;
    const int index = MonitorIndexOf(probe, flags);
    return index < 0 ? nullptr : HandleOf(std::size_t(index));
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    RECT rect;
    if (!GetWindowRect(window, &rect))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint(POINT {0, 0}, flags);
    return MonitorFromRect(&rect, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info)
{
    const std::vector<MonitorDescription> monitors = CurrentMonitors();
    const auto index = reinterpret_cast<std::uintptr_t>(monitor);
    if (!info || index == 0 || index > monitors.size())
        return FALSE;
    const MonitorDescription& found = monitors[index - 1];
    info->rcMonitor = found.monitor;
    info->rcWork = found.work;
    info->dwFlags = found.primary ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC, const RECT* clip, MONITORENUMPROC callback, LPARAM data)
{
    if (!callback)
        return FALSE;
    const std::vector<MonitorDescription> monitors = CurrentMonitors();
    for (std::size_t index = 0; index < monitors.size(); ++index) {
        RECT area = monitors[index].monitor;
        if (clip && Overlap(area, *clip) == 0)
            continue;
        if (!callback(HandleOf(index), nullptr, &area, data))
            break;
    }
    return TRUE;
}

BOOL SystemParametersInfoW(UINT action, UINT, PVOID parameter, UINT)
{
    if (!parameter)
        return FALSE;
    switch (action) {
    case SPI_GETWORKAREA:
        *static_cast<RECT*>(parameter) = PrimaryWorkArea();
        return TRUE;
    case SPI_GETICONTITLELOGFONT:
        GetIconTitleLogFont(static_cast<LOGFONTW*>(parameter));
        return TRUE;
    default:
        return FALSE;
    }
}
