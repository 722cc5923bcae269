// The default handling of messages, including the move and size loops.
#include "platform/base/WideString.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"

#include <algorithm>

namespace {

WindowCore& Core()
{
    return WindowCore::Get();
}

bool IsMouseMessage(UINT message)
{
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}

// The rectangle a size gesture gives: the edges named by `edge` follow the pointer, the size
// stays within the track sizes.
RECT SizedRect(const RECT& start, WPARAM edge, POINT delta)
{
    // A corner sets one horizontal and one vertical flag: WMSZ_TOPLEFT moves left and top
    // together, while right and bottom stay where they were.
    const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
    const bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
    const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
    const bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
    RECT rect = start;
    if (left)
        rect.left += delta.x;
    if (right)
        rect.right += delta.x;
    if (top)
        rect.top += delta.y;
    if (bottom)
        rect.bottom += delta.y;
    return rect;
}

// Limits the size while holding the edge opposite the dragged one. Dragging the left edge of
// 100..300 by +150 gives 250..300; with a minimum width of 120 the left edge becomes 300 - 120 =
// 180, and the right edge does not move.
RECT ClampToTrackSize(RECT rect, WPARAM edge, const MINMAXINFO& limits)
{
    const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
    const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
    // The upper limit is raised to the minimum when the window answers with a smaller maximum,
    // because std::clamp needs its bounds in order. A rectangle turned inside out has a negative
    // width and comes back at the minimum.
    const LONG width
        = std::clamp<LONG>(rect.right - rect.left, std::max<LONG>(0, limits.ptMinTrackSize.x),
            std::max<LONG>(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x));
    const LONG height
        = std::clamp<LONG>(rect.bottom - rect.top, std::max<LONG>(0, limits.ptMinTrackSize.y),
            std::max<LONG>(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y));
    if (left)
        rect.left = rect.right - width;
    else
        rect.right = rect.left + width;
    if (top)
        rect.top = rect.bottom - height;
    else
        rect.bottom = rect.top + height;
    return rect;
}

void Place(HWND window, const RECT& rect)
{
    SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left,
        rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The nested loop of a move (edge 0) or size gesture; other messages are dispatched meanwhile.
void RunSizeMoveLoop(HWND window, WPARAM edge)
{
    WindowCore& core = Core();
    const Window* found = core.Peek(window);
    if (!found)
        return;
    // Every step is worked out from this rectangle and pointer position, not from the last step,
    // so clamping and handler changes do not add up and Esc can go back exactly.
    const RECT start = found->rect;
    const POINT origin = core.PointerPos();
    SetCapture(window);
    core.Send(window, WM_ENTERSIZEMOVE, 0, 0);
    const MINMAXINFO limits = QueryMinMaxInfo(window);
    for (;;) {
        // Checked on every pass, since any message sent or dispatched below can destroy the window
        // or move the capture.
        if (!core.Peek(window) || core.CaptureHandle() != window)
            break; // WM_CANCELMODE or another window took the capture
        MSG message;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // An empty queue waits here instead of spinning; a false answer ends the gesture.
            if (!core.WaitForWork())
                break;
            continue;
        }
        if (message.message == WM_QUIT) {
            // The quit message has been taken out of the queue, so it is posted again for the
            // outer message loop to see.
            PostQuitMessage(int(message.wParam));
            break;
        }
        if (message.hwnd == window && IsMouseMessage(message.message)) {
            // Releasing either button ends the gesture at the last placed rectangle; the release
            // itself is not dispatched.
            if (message.message == WM_LBUTTONUP || message.message == WM_RBUTTONUP)
                break;
            // Other mouse messages for the window are swallowed, so its own handlers do not act on
            // clicks during the gesture.
            if (message.message != WM_MOUSEMOVE)
                continue;
            const POINT delta {message.pt.x - origin.x, message.pt.y - origin.y};
            RECT rect;
            if (edge == 0) {
                rect = start;
                OffsetRect(&rect, delta.x, delta.y);
                // The handler may rewrite the rectangle in place, and a move takes its answer as
                // it stands.
                core.Send(window, WM_MOVING, 0, reinterpret_cast<LPARAM>(&rect));
            } else {
                rect = ClampToTrackSize(SizedRect(start, edge, delta), edge, limits);
                core.Send(window, WM_SIZING, edge, reinterpret_cast<LPARAM>(&rect));
                // Clamped a second time because the WM_SIZING handler may have changed the
                // rectangle beyond the track sizes.
                rect = ClampToTrackSize(rect, edge, limits);
            }
            Place(window, rect);
            continue;
        }
        // Enter keeps the position reached so far.
        if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN)
            break;
        if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
            Place(window, start);
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Only a capture still held by this window is released; one that another window has taken
    // stays with it.
    if (core.CaptureHandle() == window)
        ReleaseCapture();
    core.Send(window, WM_EXITSIZEMOVE, 0, 0);
}

LRESULT SystemCommand(HWND window, WPARAM command)
{
    // The low four bits carry a detail, not the command: SC_MOVE with HTCAPTION is 0xF012 and is
    // matched as 0xF010.
    switch (command & 0xFFF0) {
    case SC_MOVE:
        // A move from the caption follows the held left button: with none held there is no
        // gesture to follow (and nothing would ever end the loop).
        if ((command & 0x0F) == HTCAPTION && !(GetKeyState(VK_LBUTTON) & 0x8000))
            return 0;
        RunSizeMoveLoop(window, 0);
        return 0;
    case SC_SIZE:
        // Without an edge in the low bits there is nothing to drag, so the command does nothing.
        // The range check also keeps edge 0, which the loop takes for a move, from getting
        // through.
        if ((command & 0x0F) >= WMSZ_LEFT && (command & 0x0F) <= WMSZ_BOTTOMRIGHT)
            RunSizeMoveLoop(window, command & 0x0F);
        return 0;
    case SC_MINIMIZE:
        ShowWindow(window, SW_MINIMIZE);
        return 0;
    case SC_MAXIMIZE:
        ShowWindow(window, SW_MAXIMIZE);
        return 0;
    case SC_RESTORE:
        ShowWindow(window, SW_RESTORE);
        return 0;
    case SC_CLOSE:
        // Sent as a message so that the window procedure can refuse to close; only the default
        // handling of WM_CLOSE destroys the window.
        Core().Send(window, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}

// Turns one position change into WM_SIZE and then WM_MOVE, leaving out the part its flags say did
// not change. The values come from the window's current state, not from the WINDOWPOS.
void SendSizeAndMove(HWND handle, const WINDOWPOS& position)
{
    WindowCore& core = Core();
    if ((position.flags & SWP_NOSIZE) == 0) {
        const Window* window = core.Peek(handle);
        if (!window)
            return;
        const WPARAM kind = window->minimized ? SIZE_MINIMIZED
            : window->maximized               ? SIZE_MAXIMIZED
                                              : SIZE_RESTORED;
        const LPARAM size = window->minimized
            ? 0
            : MAKELPARAM(unsigned(window->Width()), unsigned(window->Height()));
        core.Send(handle, WM_SIZE, kind, size);
    }
    if ((position.flags & SWP_NOMOVE) == 0) {
        // Looked up again, because the WM_SIZE handler may have destroyed the window.
        const Window* window = core.Peek(handle);
        if (!window)
            return;
        // Coordinates travel as 16-bit words: a left of -8 is sent as 0xFFF8, and the receiver has
        // to read it back as signed.
        core.Send(handle, WM_MOVE, 0,
            MAKELPARAM(unsigned(window->rect.left) & 0xFFFF, unsigned(window->rect.top) & 0xFFFF));
    }
}

} // namespace

LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowCore& core = Core();
    Window* window = core.Peek(handle);
    if (!window)
        return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(handle);
        return 0;
    case WM_WINDOWPOSCHANGED:
        // WM_SIZE and WM_MOVE arise only from here, so a window procedure that handles this
        // message without passing it on does not get them from the default handling.
        if (lParam)
            SendSizeAndMove(handle, *reinterpret_cast<const WINDOWPOS*>(lParam));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // The empty pair stands for a paint that draws nothing; by the Win32 rules BeginPaint
        // validates the update region, and without that WM_PAINT would keep coming back.
        BeginPaint(handle, &paint);
        EndPaint(handle, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        const HBRUSH brush = window->windowClass->background;
        if (!brush)
            return 0;
        const RECT client = window->ClientRect();
        // A class may name a system colour as its index + 1 instead of a brush.
        const auto value = reinterpret_cast<std::uintptr_t>(brush);
        // Null was turned away above, so the value is at least 1: COLOR_WINDOW, index 5, is stored
        // as 6 and becomes 5 again on the next line. The temporary brush belongs to this case and
        // is deleted after the fill, while a real class brush is left alone.
        if (value <= std::uintptr_t(COLOR_MENUBAR) + 1) {
            const HBRUSH colour = CreateSolidBrush(GetSysColor(int(value) - 1));
            FillRect(reinterpret_cast<HDC>(wParam), &client, colour);
            DeleteObject(colour);
            return TRUE;
        }
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return TRUE;
    }
    case WM_SETTEXT:
        window->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
        // Only a top-level window has a title to show on its host; a child just keeps the text.
        if (!window->IsChild() && core.Backend())
            core.Backend()->SetHostTitle(window->host, window->text);
        return TRUE;
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        // One unit is reserved for the terminator: a buffer of 5 and the text "Window" copy "Wind"
        // and return 4. A size of 0 was refused above, so the subtraction cannot wrap.
        const std::size_t count = std::min<std::size_t>(window->text.size(), wParam - 1);
        std::copy_n(window->text.begin(), count, buffer);
        buffer[count] = 0;
        return LRESULT(count);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(window->text.size());
    case WM_SETICON: {
        HICON& slot = wParam == ICON_BIG ? window->iconBig : window->iconSmall;
        // The old icon goes back to the sender, and nothing here destroys it.
        const HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        if (!window->IsChild() && core.Backend() && wParam == ICON_BIG)
            core.Backend()->SetHostIcon(window->host, slot);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? window->iconBig : window->iconSmall);
    case WM_SETCURSOR:
        // The parent is asked first and can settle the cursor for its children; passing through
        // each parent's default handling, the question climbs to the top-level.
        if (window->IsChild() && core.Send(window->parent->handle, message, wParam, lParam))
            return TRUE;
        // The lookup is repeated because the parent's handler may have destroyed this window.
        if (LOWORD(lParam) == HTCLIENT && core.Peek(handle)) {
            if (const HCURSOR cursor = core.Peek(handle)->windowClass->cursor) {
                SetCursor(cursor);
                return TRUE;
            }
        }
        return FALSE;
    case WM_MOUSEACTIVATE:
        if (window->IsChild()) {
            // A non-zero answer from the parent wins; zero means it had no opinion.
            if (const LRESULT answer = core.Send(window->parent->handle, message, wParam, lParam))
                return answer;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // A minimised window gets no focus when it is activated.
        if (LOWORD(wParam) != WA_INACTIVE && !window->minimized)
            SetFocus(handle);
        return 0;
    case WM_MOUSEWHEEL:
        // An unhandled wheel turn climbs parent by parent, so a scrolling container can serve the
        // controls inside it.
        if (window->IsChild())
            return core.Send(window->parent->handle, message, wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        return SystemCommand(handle, wParam);
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_SETREDRAW:
        window->redrawDisabled = wParam == FALSE;
        return 0;
    case WM_CANCELMODE:
        if (core.CaptureHandle() == handle)
            ReleaseCapture();
        return 0;
    default:
        return 0;
    }
}

BOOL TranslateMessage(const MSG* message)
{
    if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
        return FALSE;
    // The characters were stored when the key message was made, and lPrivate is the key to them. A
    // copy of the message that loses lPrivate loses its text.
    const std::u16string characters = Core().Queue().CharactersOf(message->lPrivate);
    if (characters.empty())
        return FALSE;
    const UINT charMessage = message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // One message goes out per UTF-16 unit, so a character outside the basic plane arrives as two,
    // high surrogate first.
    for (const char16_t unit : characters)
        PostMessageW(message->hwnd, charMessage, WPARAM(unit), message->lParam);
    return TRUE;
}
