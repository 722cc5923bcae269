// "SCROLLBAR" (SBS_VERT, SBS_HORZ) and the scroll information calls. The bar keeps range, page
// and position; its parent moves the position. Arrows and page areas send WM_VSCROLL or
// WM_HSCROLL (SB_LINEUP ... SB_PAGEDOWN) and repeat by timer while held; the thumb sends
// SB_THUMBTRACK while dragged and SB_THUMBPOSITION where it is let go; every release ends with
// SB_ENDSCROLL.

#include "platform/dlg/DialogControls.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"

#include <algorithm>
#include <map>

namespace dlgcontrols {

namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeat = 400; // ms before a held arrow repeats
constexpr UINT kRepeat = 50;
// Pixels; keeps the thumb large enough to grab when the page is tiny compared with the range.
constexpr int kMinThumb = 8;

enum class Part { None, LineUp, LineDown, PageUp, PageDown, Thumb };

// State of one bar. The Set calls store position, while trackPosition follows the pointer during a
// thumb drag; the two differ until the parent sets the position.
struct ScrollState {
    int minimum = 0;
    int maximum = 100;
    UINT page = 0;
    int position = 0;
    int trackPosition = 0;
    Part held = Part::None;
    int grabOffset = 0; // pointer to thumb start while dragging
    // False until the first timer tick, which swaps the long first delay for the short interval.
    bool repeating = false;
};

// Scroll information of windows: bars of their own (SB_CTL) and the kept SB_VERT/SB_HORZ of
// others.
std::map<std::pair<HWND, int>, ScrollState>& Infos()
{
    static auto* infos = new std::map<std::pair<HWND, int>, ScrollState>;
    return *infos;
}

bool IsScrollBarControl(HWND window)
{
    // A longer class name is cut to 15 characters, which still cannot equal the nine of SCROLLBAR.
    WCHAR className[16];
    return GetClassNameW(window, className, 16) > 0 && std::u16string_view(className) == u"SCROLLBAR";
}

// Answers null for a dead window, or when SB_CTL is asked of a window that is no scroll bar. With
// create, a missing entry is added with the default range 0..100. Adding other entries to a
// std::map leaves the returned pointer valid; erasing this one at WM_NCDESTROY ends it.
ScrollState* InfoOf(HWND window, int bar, bool create)
{
    if (!IsWindow(window))
        return nullptr;
    if (bar == SB_CTL && !IsScrollBarControl(window))
        return nullptr;
    const auto key = std::make_pair(window, bar == SB_CTL ? SB_CTL : bar);
    const auto found = Infos().find(key);
    if (found != Infos().end())
        return &found->second;
    return create ? &Infos()[key] : nullptr;
}

// The highest position is the one where the last page ends on maximum: 0..100 with page 10 gives
// 100 - 10 + 1 = 91. Page 0 counts as 1 and gives 100. The result never falls below minimum, which
// ClampPosition relies on for a valid std::clamp.
int MaxPosition(const ScrollState& state)
{
    const long long last = (long long)state.maximum - std::max<long long>(state.page, 1) + 1;
    return int(std::max<long long>(state.minimum, last));
}

void ClampPosition(ScrollState& state)
{
    state.position = std::clamp(state.position, state.minimum, MaxPosition(state));
}

bool IsVertical(HWND bar)
{
    return (GetWindowLongW(bar, GWL_STYLE) & SBS_VERT) != 0;
}

// Pixel measures along the bar's long axis, so vertical and horizontal bars share the same
// arithmetic. A thumbSize of 0 means there is no thumb.
struct Geometry {
    int length = 0; // along the bar
    int arrow = 0;
    int thumbStart = 0;
    int thumbSize = 0;
};

Geometry GeometryOf(HWND bar, const ScrollState& state)
{
    RECT client;
    GetClientRect(bar, &client);
    const bool vertical = IsVertical(bar);
    Geometry geometry;
    geometry.length = vertical ? client.bottom : client.right;
    const int across = vertical ? client.right : client.bottom;
    // Arrows are square until the bar gets too short: one 30 long and 20 thick has two arrows of
    // 15 and no track.
    geometry.arrow = std::min(across, geometry.length / 2);
    const int track = std::max(0, geometry.length - 2 * geometry.arrow);
    const long long range = (long long)state.maximum - state.minimum + 1;
    if (range <= 0 || (state.page > 0 && state.page >= range)) {
        geometry.thumbSize = 0; // nothing to scroll: no thumb
        geometry.thumbStart = geometry.arrow;
        return geometry;
    }
    // The thumb is to the track as the page is to the range: track 160, page 10 and range 101 give
    // 15 pixels. Page 1 would give 1, raised to kMinThumb. Without a page the thumb is as long as
    // an arrow. The next line keeps it inside a short track.
    geometry.thumbSize = state.page > 0 ? int(std::max<long long>(kMinThumb, track * state.page / range))
                                        : std::min(track, geometry.arrow);
    geometry.thumbSize = std::min(geometry.thumbSize, track);
    const long long steps = (long long)MaxPosition(state) - state.minimum;
    // During a drag the thumb is drawn from trackPosition, since the parent may leave position
    // alone until the release.
    const int position = state.held == Part::Thumb ? state.trackPosition : state.position;
    // Spreads the positions over the thumb's free travel. With arrow 20, track 160, thumb 15 and
    // 91 steps, position 45 lies at 20 + 145 * 45 / 91 = 91, and position 91 puts the thumb
    // against the far arrow.
    geometry.thumbStart = geometry.arrow
        + (steps > 0 ? int((track - geometry.thumbSize) * ((long long)position - state.minimum) / steps) : 0);
    return geometry;
}

Part PartAt(HWND bar, const ScrollState& state, POINT point)
{
    const Geometry geometry = GeometryOf(bar, state);
    const int along = IsVertical(bar) ? point.y : point.x;
    if (along < geometry.arrow)
        return Part::LineUp;
    if (along >= geometry.length - geometry.arrow)
        return Part::LineDown;
    // Must come before the page tests: without a thumb the track is dead, and a press there does
    // nothing.
    if (geometry.thumbSize == 0)
        return Part::None;
    if (along < geometry.thumbStart)
        return Part::PageUp;
    if (along >= geometry.thumbStart + geometry.thumbSize)
        return Part::PageDown;
    return Part::Thumb;
}

// SendMessageW runs the parent's handler before returning, so the parent may already have changed
// the position when this comes back. The message has only 16 bits for the position: 70000 arrives
// as 4464. During a drag the parent can get the full value from GetScrollInfo with SIF_TRACKPOS.
void Send(HWND bar, INT code, int position = 0)
{
    const HWND parent = GetParent(bar);
    if (!parent)
        return;
    SendMessageW(parent, IsVertical(bar) ? WM_VSCROLL : WM_HSCROLL,
        MAKEWPARAM(WORD(code), WORD(position)), reinterpret_cast<LPARAM>(bar));
}

// Callers rule out None and Thumb first, because both would come out as SB_PAGEDOWN. Horizontal
// bars use the same codes, as SB_LINELEFT and its fellows have the same values.
INT CodeOf(Part part)
{
    switch (part) {
    case Part::LineUp:
        return SB_LINEUP;
    case Part::LineDown:
        return SB_LINEDOWN;
    case Part::PageUp:
        return SB_PAGEUP;
    default:
        return SB_PAGEDOWN;
    }
}

// The reverse of the thumb placement in GeometryOf. Adding half the travel before dividing rounds
// to the nearest position: with 91 steps over 145 pixels, a thumb moved 72 pixels gives (91 * 72 +
// 72) / 145 = 45. Pointers beyond either end are clamped to the first or last position.
int TrackPositionAt(HWND bar, const ScrollState& state, POINT point)
{
    const Geometry geometry = GeometryOf(bar, state);
    // Here track is the thumb's free travel, not the whole track; with none left there is nothing
    // to divide by.
    const int track = geometry.length - 2 * geometry.arrow - geometry.thumbSize;
    if (track <= 0)
        return state.minimum;
    const int along = (IsVertical(bar) ? point.y : point.x) - state.grabOffset - geometry.arrow;
    const long long steps = (long long)MaxPosition(state) - state.minimum;
    const long long position = state.minimum + (steps * std::clamp(along, 0, track) + track / 2) / track;
    return int(position);
}

void Paint(HWND bar)
{
    ScrollState* state = InfoOf(bar, SB_CTL, true);
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(bar, &paint);
    RECT client;
    GetClientRect(bar, &client);
    FillWithColour(dc, client, COLOR_SCROLLBAR);
    const Geometry geometry = GeometryOf(bar, *state);
    const bool vertical = IsVertical(bar);
    // Turns a stretch along the bar into a rectangle across its full thickness, in either
    // direction.
    const auto span = [&](int from, int to) {
        return vertical ? RECT {0, from, client.right, to} : RECT {from, 0, to, client.bottom};
    };
    const bool enabled = IsWindowEnabled(bar) != FALSE;
    for (const RECT& arrow : {span(0, geometry.arrow), span(geometry.length - geometry.arrow, geometry.length)}) {
        FillWithColour(dc, arrow, COLOR_BTNFACE);
        FrameWithColour(dc, arrow, enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    }
    // A disabled bar shows its arrows with grey frames and no thumb.
    if (enabled && geometry.thumbSize > 0) {
        const RECT thumb = span(geometry.thumbStart, geometry.thumbStart + geometry.thumbSize);
        FillWithColour(dc, thumb, COLOR_BTNFACE);
        FrameWithColour(dc, thumb, COLOR_BTNTEXT);
    }
    EndPaint(bar, &paint);
}

} // namespace

LRESULT ScrollBarProcedure(HWND bar, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        Infos()[std::make_pair(bar, SB_CTL)] = ScrollState {};
        return 0;
    case WM_NCDESTROY:
        Infos().erase(std::make_pair(bar, SB_CTL));
        ForgetControl(bar);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        ScrollState* state = InfoOf(bar, SB_CTL, true);
        const POINT point {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const Part part = PartAt(bar, *state, point);
        if (part == Part::None)
            return 0;
        // With the capture, moves and the release reach the bar even when the pointer has left it.
        SetCapture(bar);
        state->held = part;
        if (part == Part::Thumb) {
            const Geometry geometry = GeometryOf(bar, *state);
            state->grabOffset = (IsVertical(bar) ? point.y : point.x) - geometry.thumbStart;
            state->trackPosition = state->position;
            return 0;
        }
        // The press itself makes the first step; the timer adds more only if the button stays
        // down.
        Send(bar, CodeOf(part));
        state->repeating = false;
        SetTimer(bar, kRepeatTimer, kFirstRepeat, nullptr);
        return 0;
    }
    case WM_TIMER: {
        ScrollState* state = InfoOf(bar, SB_CTL, false);
        if (wParam != kRepeatTimer || !state || state->held == Part::None || state->held == Part::Thumb)
            return 0;
        if (!state->repeating) {
            state->repeating = true;
            // Setting a timer with the same id replaces the 400 ms one, so later ticks come every
            // 50 ms.
            SetTimer(bar, kRepeatTimer, kRepeat, nullptr);
        }
        // WM_TIMER carries no pointer position, so it is asked for here. This also stops paging
        // once the thumb has come under the pointer, as PartAt then answers Thumb instead of the
        // held page area.
        POINT cursor;
        GetCursorPos(&cursor);
        ScreenToClient(bar, &cursor);
        if (PartAt(bar, *state, cursor) == state->held) // held but moved off: no repeat
            Send(bar, CodeOf(state->held));
        return 0;
    }
    case WM_MOUSEMOVE: {
        ScrollState* state = InfoOf(bar, SB_CTL, false);
        if (!state || state->held != Part::Thumb)
            return 0;
        const int position = TrackPositionAt(bar, *state, POINT {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // Small moves that round to the same position send nothing to the parent.
        if (position != state->trackPosition) {
            state->trackPosition = position;
            InvalidateRect(bar, nullptr, FALSE);
            Send(bar, SB_THUMBTRACK, position);
        }
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
        ScrollState* state = InfoOf(bar, SB_CTL, false);
        if (!state || state->held == Part::None)
            return 0;
        const Part held = state->held;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this case. The
        // nested call finds None and returns, so the parent gets SB_ENDSCROLL once.
        state->held = Part::None;
        KillTimer(bar, kRepeatTimer);
        // On WM_CAPTURECHANGED the capture has already gone, possibly to another window, and must
        // not be released here.
        if (message == WM_LBUTTONUP && GetCapture() == bar)
            ReleaseCapture();
        if (held == Part::Thumb)
            Send(bar, SB_THUMBPOSITION, state->trackPosition);
        Send(bar, SB_ENDSCROLL);
        // With the drag over, the thumb is drawn from position again and jumps back if the parent
        // did not take the tracked one.
        InvalidateRect(bar, nullptr, FALSE);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_ENABLE:
        InvalidateRect(bar, nullptr, FALSE);
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
        Paint(bar);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(bar, message, wParam, lParam);
}

} // namespace dlgcontrols

using dlgcontrols::ScrollState;

// Range, page and position are stored first and clamped together at the end, so a position sent
// along with a new range is judged by the new limits. Answers the position after clamping, or 0
// without info or state.
int SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    ScrollState* state = info ? dlgcontrols::InfoOf(window, bar, true) : nullptr;
    if (!state)
        return 0;
    if ((info->fMask & SIF_RANGE) != 0) {
        state->minimum = info->nMin;
        // A maximum below the minimum becomes the minimum, leaving a range of one value.
        state->maximum = std::max(info->nMin, info->nMax);
    }
    if ((info->fMask & SIF_PAGE) != 0)
        state->page = info->nPage;
    // Checked even without SIF_PAGE, because a new range may have shrunk below the old page: page
    // 25 on 0..9 becomes 10, and the only position left is 0.
    const long long range = (long long)state->maximum - state->minimum + 1;
    if (state->page > range)
        state->page = UINT(range); // a page larger than the range is the range
    if ((info->fMask & SIF_POS) != 0)
        state->position = info->nPos;
    dlgcontrols::ClampPosition(*state);
    // Only a bar that is its own window can be enabled or repainted here; for SB_VERT and SB_HORZ
    // the values are just kept.
    if (bar == SB_CTL) {
        const bool scrollable = state->page < range && state->maximum > state->minimum;
        // With SIF_DISABLENOSCROLL the bar is enabled or disabled to match. Without it, a bar that
        // can scroll is enabled but one that cannot is left as it is.
        if ((info->fMask & SIF_DISABLENOSCROLL) != 0)
            EnableWindow(window, scrollable ? TRUE : FALSE);
        else if (scrollable && !IsWindowEnabled(window))
            EnableWindow(window, TRUE);
        if (redraw)
            InvalidateRect(window, nullptr, FALSE);
    }
    return state->position;
}

BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info)
{
    // A scroll bar control without an entry gets the defaults; another window whose values were
    // never set gets FALSE.
    const ScrollState* state = info ? dlgcontrols::InfoOf(window, bar, bar == SB_CTL) : nullptr;
    if (!state)
        return FALSE;
    if ((info->fMask & SIF_RANGE) != 0) {
        info->nMin = state->minimum;
        info->nMax = state->maximum;
    }
    if ((info->fMask & SIF_PAGE) != 0)
        info->nPage = state->page;
    if ((info->fMask & SIF_POS) != 0)
        info->nPos = state->position;
    if ((info->fMask & SIF_TRACKPOS) != 0)
        info->nTrackPos = state->held == dlgcontrols::Part::Thumb ? state->trackPosition : state->position;
    return TRUE;
}

int SetScrollPos(HWND window, int bar, int position, BOOL redraw)
{
    ScrollState* state = dlgcontrols::InfoOf(window, bar, true);
    if (!state)
        return 0;
    // Copied before SetScrollInfo overwrites it, since this call answers the old position and
    // SetScrollInfo the new one.
    const int previous = state->position;
    SCROLLINFO info {sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, position, 0};
    SetScrollInfo(window, bar, &info, redraw);
    return previous;
}

int GetScrollPos(HWND window, int bar)
{
    const ScrollState* state = dlgcontrols::InfoOf(window, bar, false);
    return state ? state->position : 0;
}

BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw)
{
    SCROLLINFO info {sizeof(SCROLLINFO), SIF_RANGE, minimum, maximum, 0, 0, 0};
    // The comma drops SetScrollInfo's answer, a position that may well be 0, so the result depends
    // only on the state being found.
    return dlgcontrols::InfoOf(window, bar, true) && (SetScrollInfo(window, bar, &info, redraw), true);
}

BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum)
{
    const ScrollState* state = dlgcontrols::InfoOf(window, bar, false);
    // Both outputs are required, and neither is written on failure.
    if (!state || !minimum || !maximum)
        return FALSE;
    *minimum = state->minimum;
    *maximum = state->maximum;
    return TRUE;
}
