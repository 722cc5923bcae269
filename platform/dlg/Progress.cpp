// "msctls_progress32": a bar filled in proportion to its position within its range; positions
// are clamped to the range.

#include "platform/dlg/DialogControls.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <map>

namespace dlgcontrols {

namespace {

struct ProgressState {
    int low = 0;
    int high = 100;
    int position = 0;
};

std::map<HWND, ProgressState>& Bars()
{
    // Allocated once and never deleted, so the map outlives static destruction and can still
    // answer a late window message.
    static auto* bars = new std::map<HWND, ProgressState>;
    return *bars;
}

// Answers the previous position.
int SetPosition(HWND bar, ProgressState& state, long long position)
{
    const int previous = state.position;
    // std::clamp needs its lower limit not above its upper one, so a reversed range collapses to
    // low: with low 50 and high 20 the position becomes 50.
    state.position = int(std::clamp<long long>(position, state.low, std::max(state.low, state.high)));
    if (state.position != previous)
        InvalidateRect(bar, nullptr, FALSE);
    return previous;
}

} // namespace

LRESULT ProgressProcedure(HWND bar, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        Bars()[bar] = ProgressState {};
        return 0;
    // The entry goes with the window, and the break still hands the message to DefWindowProcW.
    case WM_NCDESTROY:
        Bars().erase(bar);
        ForgetControl(bar);
        break;
    case WM_SETFONT:
        SetControlFont(bar, reinterpret_cast<HFONT>(wParam));
        return 0;
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        ProgressState& state = Bars()[bar];
        const LRESULT previous = MAKELONG(state.low, state.high);
        if (message == PBM_SETRANGE) {
            state.low = LOWORD(lParam);
            state.high = HIWORD(lParam);
        } else {
            state.low = int(INT_PTR(wParam));
            state.high = int(lParam);
        }
        // Brings the kept position into the new range: 80 becomes 50 under 0..50. The repaint
        // below is unconditional because even an unchanged position fills a different share of the
        // bar.
        SetPosition(bar, state, state.position);
        InvalidateRect(bar, nullptr, FALSE);
        return previous;
    }
    case PBM_GETRANGE:
        return wParam ? Bars()[bar].low : Bars()[bar].high;
    case PBM_SETPOS:
        return SetPosition(bar, Bars()[bar], int(INT_PTR(wParam)));
    case PBM_DELTAPOS: {
        ProgressState& state = Bars()[bar];
        // The sum is 64-bit, so a step near the int limits is clamped instead of overflowing.
        return SetPosition(bar, state, (long long)state.position + int(INT_PTR(wParam)));
    }
    case PBM_GETPOS:
        return Bars()[bar].position;
    case WM_ERASEBKGND:
        // WM_PAINT covers the whole client area, so erasing first would only add flicker.
        return TRUE;
    case WM_PAINT: {
        const ProgressState& state = Bars()[bar];
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(bar, &paint);
        RECT client;
        GetClientRect(bar, &client);
        FillWithColour(dc, client, COLOR_BTNFACE);
        FrameWithColour(dc, client, COLOR_GRAYTEXT);
        const long long span = (long long)state.high - state.low;
        // An empty or reversed range draws no bar and avoids dividing by zero.
        if (span > 0) {
            RECT filled = client;
            InflateRect(&filled, -1, -1);
            const long long width = filled.right - filled.left;
            // Multiplies before dividing to keep the fraction: with width 100, range 0..200 and
            // position 50, 100 * 50 / 200 fills 25 pixels.
            filled.right = filled.left + LONG(width * (state.position - state.low) / span);
            FillWithColour(dc, filled, COLOR_HIGHLIGHT);
        }
        EndPaint(bar, &paint);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(bar, message, wParam, lParam);
}

} // namespace dlgcontrols
