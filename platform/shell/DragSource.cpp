/*
 * Turns mouse and key messages into steps of one drag and hands each step to one of two receivers:
 * this program's drop targets, or the window backend when none of our windows is under the
 * pointer. DragRun remembers whether the backend took the last move, so the side left behind hears
 * of it before the other goes on. The loop swallows the mouse and key messages it names and
 * dispatches the rest, so windows keep working during the drag. Answers are masked with `allowed`,
 * so a target cannot pick an effect that was not offered.
 */
#include "platform/shell/DragSource.h"

#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"

namespace {

// Drops the other bits a mouse message may carry, such as those of the extra buttons.
DWORD KeysOf(WPARAM mouseKeys)
{
    return DWORD(mouseKeys & (MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL | MK_MBUTTON));
}

// Key messages carry no MK_ flags, so the keys are read from the key state, whose high bit means
// down.
DWORD CurrentKeys()
{
    DWORD keys = 0;
    if (GetKeyState(VK_LBUTTON) & 0x8000)
        keys |= MK_LBUTTON;
    if (GetKeyState(VK_SHIFT) & 0x8000)
        keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) & 0x8000)
        keys |= MK_CONTROL;
    return keys;
}

HWND CaptureWindow()
{
    if (const HWND captured = GetCapture())
        return captured;
    POINT cursor {};
    GetCursorPos(&cursor);
    if (const HWND under = WindowFromPoint(cursor))
        return under;
    return GetActiveWindow();
}

class DragRun {
public:
    DragRun(const FormatSet& data, DROPEFFECT allowed)
        : m_data(data)
        , m_formats(data.Data())
        , m_allowed(allowed)
    {
    }

    void MoveTo(POINT screen, DWORD keys)
    {
        if (IsOwnDropTargetAt(screen)) {
            LeaveOther();
            m_effect = OwnDragOver(m_data, keys, screen) & m_allowed;
            return;
        }
        OwnDragLeave();
        WindowBackend* backend = WindowCore::Get().Backend();
        // Recorded so that a later move onto our own window, or a cancel, tells the backend that
        // the drag has gone.
        m_overOther = backend != nullptr;
        m_effect = backend
            ? backend->OutgoingDrag(OutgoingDragStep::Move, screen, keys, m_formats, m_allowed)
                & m_allowed
            : DROPEFFECT_NONE;
    }

    DROPEFFECT DropAt(POINT screen, DWORD keys)
    {
        if (IsOwnDropTargetAt(screen)) {
            LeaveOther();
            return OwnDrop(m_data, keys, screen) & m_allowed;
        }
        OwnDragLeave();
        WindowBackend* backend = WindowCore::Get().Backend();
        // The drop ends the backend's part, so no leave or cancel may follow it.
        m_overOther = false;
        return backend
            ? backend->OutgoingDrag(OutgoingDragStep::Drop, screen, keys, m_formats, m_allowed)
                & m_allowed
            : DROPEFFECT_NONE;
    }

    void Cancel(POINT screen, DWORD keys)
    {
        OwnDragLeave();
        if (!m_overOther)
            return;
        m_overOther = false;
        if (WindowBackend* backend = WindowCore::Get().Backend())
            backend->OutgoingDrag(OutgoingDragStep::Cancel, screen, keys, m_formats, m_allowed);
    }

private:
    void LeaveOther()
    {
        if (!m_overOther)
            return;
        m_overOther = false;
        if (WindowBackend* backend = WindowCore::Get().Backend())
            backend->OutgoingDrag(OutgoingDragStep::Leave, POINT {}, 0, m_formats, m_allowed);
    }

    // Held by reference: the data must outlive the run.
    const FormatSet& m_data;
    const std::vector<FormatData>& m_formats;
    DROPEFFECT m_allowed;
    DROPEFFECT m_effect = DROPEFFECT_NONE;
    bool m_overOther = false;
};

} // namespace

DROPEFFECT RunDragSource(const FormatSet& data, DROPEFFECT allowed)
{
    const HWND window = CaptureWindow();
    if (!window || allowed == DROPEFFECT_NONE)
        return DROPEFFECT_NONE;
    SetCapture(window);
    if (GetCapture() != window)
        return DROPEFFECT_NONE;
    DragRun run(data, allowed);
    POINT point {};
    GetCursorPos(&point);
    DWORD keys = CurrentKeys();
    // The target under the pointer is entered at once, without waiting for the mouse to move.
    run.MoveTo(point, keys);
    DROPEFFECT result = DROPEFFECT_NONE;
    for (;;) {
        MSG message {};
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // The quit request belongs to the loop outside.
            if (got == 0)
                PostQuitMessage(int(message.wParam));
            run.Cancel(point, keys);
            break;
        }
        // The capture can be lost while GetMessageW waits, since it also delivers sent messages.
        // The message already taken is dispatched, so that it is not lost with the drag.
        if (GetCapture() != window) {
            run.Cancel(point, keys);
            DispatchMessageW(&message);
            break;
        }
        bool done = false;
        switch (message.message) {
        case WM_MOUSEMOVE:
            point = message.pt;
            keys = KeysOf(message.wParam);
            run.MoveTo(point, keys);
            break;
        case WM_LBUTTONUP:
            point = message.pt;
            result = run.DropAt(point, KeysOf(message.wParam));
            done = true;
            break;
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
                run.Cancel(point, keys);
                done = true;
                break;
            }
            // Pressing Ctrl or Shift may change the effect while the mouse stands still, so the
            // move is repeated at the last point with the new keys.
            keys = CurrentKeys();
            run.MoveTo(point, keys);
            break;
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            break; // the drag owns the mouse and the keys
        default:
            TranslateMessage(&message);
            DispatchMessageW(&message);
            // A handler that just ran may have taken or released the capture.
            if (GetCapture() != window) {
                run.Cancel(point, keys);
                done = true;
            }
            break;
        }
        if (done)
            break;
    }
    // Released only if still held by the drag's window, so a capture that another window has taken
    // since is left alone.
    if (GetCapture() == window)
        ReleaseCapture();
    return result;
}
