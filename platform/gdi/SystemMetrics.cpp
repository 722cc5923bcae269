// Metrics, colours, the monitor and parameters of the virtual screen.
#include "platform/gdi/SystemMetrics.h"

#include "platform/base/Platform.h"
#include "platform/base/WinError.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"
#include "platform/gdi/SurfaceDc.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string_view>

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

// One mutex guards all the fields. It is released before calling another function that takes it,
// because std::mutex can't be locked twice by one thread.
struct Settings {
    std::mutex mutex;
    std::array<COLORREF, kClassicColours.size()> colours = kClassicColours;
    UINT doubleClickTime = kDefaultDoubleClickTime;
    RECT workArea {0, 0, 0, 0}; // empty: the whole screen
    std::vector<MonitorLayout> monitors; // empty: the virtual screen is the one monitor
};

// Created on first use and never destroyed, so calls from static initialisers and from destructors
// at exit still find live settings.
Settings& Current()
{
    static Settings* settings = new Settings;
    return *settings;
}

// Restores the fields one by one, since the mutex held here is itself a member and can't be
// assigned; a new field needs its own line.
void ResetSettings()
{
    Settings& settings = Current();
    std::lock_guard lock(settings.mutex);
    settings.colours = kClassicColours;
    settings.doubleClickTime = kDefaultDoubleClickTime;
    settings.workArea = RECT {0, 0, 0, 0};
    settings.monitors.clear();
}

// Only the initialiser's side effect matters: it registers the reset hook during static
// initialisation.
const bool kResetRegistered = [] {
    PlatformRegisterReset(&ResetSettings);
    return true;
}();

// Monitor handles: addresses of objects that live as long as the program, one per position in
// the layout.
constexpr std::size_t kMostMonitors = 16;

// A handle stands for a position in the layout, not for a display: after SetMonitorLayout it names
// whatever monitor has that position. The index must be below kMostMonitors.
HMONITOR MonitorHandle(std::size_t index)
{
    static std::array<HMONITOR__, kMostMonitors> monitors {};
    return &monitors[index];
}

// Compares addresses without following the pointer, so a null or unknown handle simply gives -1.
int IndexOfHandle(HMONITOR monitor)
{
    for (std::size_t index = 0; index < kMostMonitors; ++index) {
        if (MonitorHandle(index) == monitor)
            return int(index);
    }
    return -1;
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
    // A work area of {0, 0, 1024, 740} on a screen now 800 x 600 is cut to {0, 0, 800, 600}.
    const RECT screen = ScreenRect();
    Settings& settings = Current();
    std::lock_guard lock(settings.mutex);
    RECT work;
    if (!IntersectRect(&work, &settings.workArea, &screen))
        return screen;
    return work;
}

// The first monitor marked primary wins; with none marked, the first in the list counts as
// primary.
std::size_t PrimaryIndex(const std::vector<MonitorLayout>& monitors)
{
    for (std::size_t index = 0; index < monitors.size(); ++index) {
        if (monitors[index].primary)
            return index;
    }
    return 0;
}

// Needs a non-empty list, which GetMonitorLayout guarantees. Monitors at {0, 0, 1024, 768} and
// {1024, 0, 2048, 768} give {0, 0, 2048, 768}.
RECT VirtualScreen(const std::vector<MonitorLayout>& monitors)
{
    RECT bounds = monitors.front().monitor;
    for (const MonitorLayout& monitor : monitors)
        UnionRect(&bounds, &bounds, &monitor.monitor);
    return bounds;
}

long long Overlap(const RECT& first, const RECT& second)
{
    RECT common;
    if (!IntersectRect(&common, &first, &second))
        return 0;
    // The cast applies before the multiplication, so an area beyond 32 bits, such as 65536 x
    // 65536, doesn't overflow.
    return (long long)(common.right - common.left) * (common.bottom - common.top);
}

// Measures to the nearest pixel inside the rectangle, 0 when the point is inside. The right and
// bottom edges are exclusive, hence the + 1: for a rectangle ending at 1024, x = 1023 is inside
// and x = 1024 is one pixel away.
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

} // namespace

void SetMonitorLayout(std::vector<MonitorLayout> monitors)
{
    // Each position needs a handle of its own, so monitors past the sixteenth are dropped, even a
    // primary one.
    if (monitors.size() > kMostMonitors)
        monitors.resize(kMostMonitors);
    Settings& settings = Current();
    std::lock_guard lock(settings.mutex);
    settings.monitors = std::move(monitors);
}

std::vector<MonitorLayout> GetMonitorLayout()
{
    {
        Settings& settings = Current();
        std::lock_guard lock(settings.mutex);
        if (!settings.monitors.empty())
            return settings.monitors;
    }
    // Reached only after the block above has released the mutex, because WorkArea locks it again;
    // holding it here would deadlock. The area from SPI_SETWORKAREA therefore shows only while no
    // layout is set.
    return {MonitorLayout {ScreenRect(), WorkArea(), true}};
}

int GetSystemMetrics(int index)
{
    const std::vector<MonitorLayout> monitors = GetMonitorLayout();
    const RECT primary = monitors[PrimaryIndex(monitors)].monitor;
    const RECT all = VirtualScreen(monitors);
    switch (index) {
    case SM_CXSCREEN:
        return primary.right - primary.left;
    case SM_CYSCREEN:
        return primary.bottom - primary.top;
    case SM_XVIRTUALSCREEN:
        return all.left;
    case SM_YVIRTUALSCREEN:
        return all.top;
    case SM_CXVIRTUALSCREEN:
        return all.right - all.left;
    case SM_CYVIRTUALSCREEN:
        return all.bottom - all.top;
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
        return int(monitors.size());
    default:
        // The frames, borders and caption: none is drawn.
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
        // Masking clears the top byte, so reads give a plain 0x00BBGGRR value.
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
    // 0 becomes 500, 300 stays 300 and 7000 becomes 5000.
    settings.doubleClickTime = milliseconds == 0 ? kDefaultDoubleClickTime
                                                 : std::min(milliseconds, kLongestDoubleClickTime);
    return TRUE;
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags)
{
    if (!rect)
        return nullptr;
    // An empty or inverted rectangle is widened to one pixel from its top-left corner; with no
    // area it could overlap no monitor.
    RECT probe = *rect;
    probe.right = std::max(probe.right, probe.left + 1);
    probe.bottom = std::max(probe.bottom, probe.top + 1);
    const std::vector<MonitorLayout> monitors = GetMonitorLayout();
    std::size_t best = monitors.size();
    long long bestOverlap = 0;
    for (std::size_t index = 0; index < monitors.size(); ++index) {
        const long long overlap = Overlap(monitors[index].monitor, probe);
        // The strict comparison gives a tie to the earlier monitor and leaves `best` at the list's
        // size when nothing overlaps. A rectangle from x = 1000 to 1100 over monitors meeting at
        // 1024 has 24 columns on the first and 76 on the second, so the second wins.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = index;
        }
    }
    if (best < monitors.size())
        return MonitorHandle(best);
    if (flags == MONITOR_DEFAULTTONULL)
        return nullptr;
    // Any flag value other than the null and nearest ones is treated as asking for the primary.
    if (flags != MONITOR_DEFAULTTONEAREST)
        return MonitorHandle(PrimaryIndex(monitors));
    const POINT centre {
        probe.left + (probe.right - probe.left) / 2, probe.top + (probe.bottom - probe.top) / 2};
    // The list is never empty, so this loop always sets `best`. With monitors ending at 1024 and
    // 2048, a centre at x = 2100 on their level is 1077 and 53 pixels away, and the second is
    // chosen.
    long long nearest = LLONG_MAX;
    for (std::size_t index = 0; index < monitors.size(); ++index) {
        const long long distance = DistanceSquared(monitors[index].monitor, centre);
        if (distance < nearest) {
            nearest = distance;
            best = index;
        }
    }
    return MonitorHandle(best);
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    const RECT probe {point.x, point.y, point.x + 1, point.y + 1};
    return MonitorFromRect(&probe, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info)
{
    // The index is checked against the current layout, so a handle obtained under a longer layout
    // fails once its position is gone.
    const std::vector<MonitorLayout> monitors = GetMonitorLayout();
    const int index = IndexOfHandle(monitor);
    if (index < 0 || std::size_t(index) >= monitors.size() || !info
        || info->cbSize < sizeof(MONITORINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->rcMonitor = monitors[std::size_t(index)].monitor;
    info->rcWork = monitors[std::size_t(index)].work;
    info->dwFlags = monitors[std::size_t(index)].primary ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

void GetIconTitleLogFont(LOGFONTW* font)
{
    if (!font)
        return;
    *font = LOGFONTW {};
    // Nine points in pixels: 12 at 96 dots per inch, 15 at 120, 24 at 192. The minus sign asks for
    // character height rather than cell height.
    font->lfHeight = -MulDiv(9, GetScreenConfig().dpi, 72);
    font->lfWeight = FW_NORMAL;
    font->lfCharSet = DEFAULT_CHARSET;
    font->lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    constexpr std::u16string_view kFace = u"DejaVu Sans";
    // The copy brings no terminator; the zeroed structure supplies it after the 11 characters.
    std::copy(kFace.begin(), kFace.end(), font->lfFaceName);
}

// Each case returns TRUE itself when it succeeds; a break leads to the shared error exit at the
// end.
BOOL SystemParametersInfoW(UINT action, UINT parameter, void* value, UINT)
{
    switch (action) {
    case SPI_GETICONTITLELOGFONT:
        if (!value || (parameter != 0 && parameter != sizeof(LOGFONTW)))
            break;
        GetIconTitleLogFont(static_cast<LOGFONTW*>(value));
        return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
        auto* metrics = static_cast<NONCLIENTMETRICSW*>(value);
        // Callers built for the structure without its last field pass a cbSize that ends where
        // that field starts. Both sizes are accepted, and the answer is built in a local copy so
        // that no more than cbSize bytes are written to the caller.
        const UINT withoutPadding = UINT(offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth));
        if (!metrics || (metrics->cbSize != sizeof(NONCLIENTMETRICSW) && metrics->cbSize != withoutPadding))
            break;
        const UINT size = metrics->cbSize;
        NONCLIENTMETRICSW answer {};
        answer.cbSize = size;
        answer.iBorderWidth = GetSystemMetrics(SM_CXBORDER);
        answer.iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
        answer.iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
        answer.iCaptionHeight = answer.iCaptionWidth = GetSystemMetrics(SM_CYCAPTION);
        answer.iSmCaptionHeight = answer.iSmCaptionWidth = GetSystemMetrics(SM_CYCAPTION);
        answer.iMenuHeight = answer.iMenuWidth = GetSystemMetrics(SM_CYCAPTION);
        for (LOGFONTW* font : {&answer.lfCaptionFont, &answer.lfSmCaptionFont, &answer.lfMenuFont,
                 &answer.lfStatusFont, &answer.lfMessageFont})
            GetIconTitleLogFont(font);
        std::memcpy(metrics, &answer, size); // the caller's size: without the padding if it asks so
        return TRUE;
    }
    case SPI_GETWORKAREA: {
        if (!value)
            break;
        const std::vector<MonitorLayout> monitors = GetMonitorLayout();
        *static_cast<RECT*>(value) = monitors[PrimaryIndex(monitors)].work;
        return TRUE;
    }
    case SPI_SETWORKAREA: {
        const RECT screen = ScreenRect();
        RECT work {0, 0, 0, 0};
        // Null skips the intersection and stores the empty rectangle, which means the whole
        // screen. A rectangle wholly off the screen is refused and the old area stays; one partly
        // outside is stored clipped.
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
