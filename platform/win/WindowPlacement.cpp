// Placement: SetWindowPos and everything built on it (moving, sizing, showing, hiding,
// z-order, maximising, minimising). Every change runs WM_WINDOWPOSCHANGING, the change and
// WM_WINDOWPOSCHANGED before the call returns, and invalidates what it exposed.
#include "platform/base/WinError.h"
#include "platform/gdi/Rect.h"
#include "platform/win/Monitors.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"

#include <algorithm>

namespace {

// Compares extents only, so a rectangle that has merely moved counts as the same size: (0, 0, 100,
// 50) and (30, 10, 130, 60) are both 100 by 50.
bool SameSize(const RECT& first, const RECT& second)
{
    return first.right - first.left == second.right - second.left
        && first.bottom - first.top == second.bottom - second.top;
}

// The shape a window occupies, in the coordinates of its rect. The region is held relative to the
// window's own corner, so a copy is shifted by left and top before it is intersected; the stored
// region must stay unshifted.
PixelRegion WholeShape(const Window& window)
{
    PixelRegion shape(window.rect);
    if (window.region) {
        PixelRegion region = *window.region;
        region.Translate(window.rect.left, window.rect.top);
        shape.Intersect(region);
    }
    return shape;
}

} // namespace

// Takes the window out of its sibling list, works out an index in what remains and inserts it
// there; index 0 is the front. Top-levels then go through NormaliseTopLevelOrder, so for them the
// index chosen here need not be the final one.
void WindowCore::ApplyZOrder(Window* window, HWND insertAfter)
{
    std::vector<Window*>& siblings = SiblingList(window);
    // Removing the window first keeps the index right. With siblings 1, 2, 3 and window 1 to go
    // behind 3, the list shrinks to 2, 3; window 3 is found at index 1, the position becomes 2 and
    // the result is 2, 3, 1.
    std::erase(siblings, window);
    std::size_t position = 0;
    if (insertAfter == HWND_TOP) {
        position = 0;
    } else if (insertAfter == HWND_BOTTOM) {
        position = siblings.size();
    } else if (insertAfter == HWND_TOPMOST) {
        if (!window->IsChild())
            window->exStyle |= WS_EX_TOPMOST;
        position = 0;
    } else if (insertAfter == HWND_NOTOPMOST) {
        if (!window->IsChild())
            window->exStyle &= ~WS_EX_TOPMOST;
        position = 0;
        // Steps over the leading run of topmost windows: with two of them in front, the position
        // becomes 2.
        while (position < siblings.size() && siblings[position]->IsTopmost())
            ++position;
    } else {
        const Window* after = Peek(insertAfter);
        const auto found = std::find(siblings.begin(), siblings.end(), after);
        // A window that is not among the siblings, which includes the moved window itself now that
        // it is erased, puts the window at the front instead of failing.
        position = found == siblings.end() ? 0 : std::size_t(found - siblings.begin()) + 1;
    }
    siblings.insert(siblings.begin() + std::ptrdiff_t(position), window);
    if (!window->IsChild()) {
        NormaliseTopLevelOrder();
        if (m_backend)
            m_backend->SetHostTopmost(window->host, window->IsTopmost());
    }
}

// Clamps the corner to plus or minus the limit and each extent to between 0 and the limit. Right
// and bottom therefore stay within twice the limit, and a negative width or height gives an empty
// rectangle, not an inverted one.
RECT BoundedWindowRect(int x, int y, int width, int height)
{
    const int left = std::clamp(x, -kWindowCoordinateLimit, kWindowCoordinateLimit);
    const int top = std::clamp(y, -kWindowCoordinateLimit, kWindowCoordinateLimit);
    return RECT {left, top, left + std::clamp(width, 0, kWindowCoordinateLimit),
        top + std::clamp(height, 0, kWindowCoordinateLimit)};
}

// Takes the structure by value because the message carries a pointer to it: what a handler writes
// there stays in this copy, and the pointer is good only until Send returns.
void WindowCore::SendWindowPosChanged(HWND window, WINDOWPOS position)
{
    Send(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
}

// Asks the window, commits the rectangle, order and visibility to it, then repaints, activates and
// notifies. A handler may destroy the window during any message, so the pointer is looked up again
// from the handle before it is used after one. The result is false only when the window is gone
// before the commit.
bool WindowCore::SetPosition(
    HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    Window* window = Find(handle);
    if (!window)
        return false;
    const RECT asked = BoundedWindowRect(x, y, width, height);
    WINDOWPOS position {handle, insertAfter, asked.left, asked.top, asked.right - asked.left,
        asked.bottom - asked.top, flags};
    // The caller's numbers mean nothing under SWP_NOMOVE or SWP_NOSIZE, so the handler is shown
    // the current values instead.
    if ((flags & SWP_NOMOVE) != 0) {
        position.x = window->rect.left;
        position.y = window->rect.top;
    }
    if ((flags & SWP_NOSIZE) != 0) {
        position.cx = window->Width();
        position.cy = window->Height();
    }
    Send(handle, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    window = Find(handle);
    if (!window)
        return false;
    // A window sets its limits late (after its content is built): a top-level shown after its
    // creation has them published again.
    if (m_backend && !window->IsChild() && (position.flags & SWP_SHOWWINDOW) != 0
        && !window->IsVisibleFlag() && !window->limitsFresh) {
        PublishSizeLimits(handle, QueryMinMaxInfo(handle));
        window = Find(handle);
        if (!window)
            return false;
    }
    // Read after WM_WINDOWPOSCHANGING, since a handler can set or clear flags through the
    // structure.
    const UINT applied = position.flags;
    // Taken only now because a handler may have moved the window with a nested call; an earlier
    // copy would spoil the moved, resized and exposed results.
    const RECT oldRect = window->rect;
    const bool wasVisible = IsVisible(window);
    // While SWP_NOMOVE stays set, a handler's x and y are ignored, and SWP_NOSIZE does the same to
    // cx and cy; the handler has to clear the flag to make its values count.
    const int placedX = (applied & SWP_NOMOVE) == 0 ? position.x : int(oldRect.left);
    const int placedY = (applied & SWP_NOMOVE) == 0 ? position.y : int(oldRect.top);
    RECT newRect = (applied & SWP_NOSIZE) == 0
        ? BoundedWindowRect(placedX, placedY, position.cx, position.cy)
        : BoundedWindowRect(placedX, placedY, int(oldRect.right - oldRect.left),
              int(oldRect.bottom - oldRect.top));
    if (!window->IsChild()) {
        // A top-level window is never larger than the desktop's maximum tracking size, whatever a
        // program or script asks: its surface holds every pixel of it.
        const SIZE largest = MaxTopLevelSize();
        // Only right and bottom are cut, so the corner stays as asked: a width of 5000 at left 100
        // with a largest width of 3000 ends at 3100.
        newRect.right = newRect.left + std::min(newRect.right - newRect.left, largest.cx);
        newRect.bottom = newRect.top + std::min(newRect.bottom - newRect.top, largest.cy);
    }
    // Written back so that WM_WINDOWPOSCHANGED reports the rectangle after clamping, not the one
    // requested.
    position.x = newRect.left;
    position.y = newRect.top;
    position.cx = newRect.right - newRect.left;
    position.cy = newRect.bottom - newRect.top;
    const bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
    const bool resized = !SameSize(newRect, oldRect);
    // Showing a window whose flag is already set, or hiding one whose flag is clear, is no change
    // and skips the show and hide steps below.
    const bool show = (applied & SWP_SHOWWINDOW) != 0 && !window->IsVisibleFlag();
    const bool hide = (applied & SWP_HIDEWINDOW) != 0 && window->IsVisibleFlag();
    const bool restack = (applied & SWP_NOZORDER) == 0;
    const bool isChild = window->IsChild();

    // What the window covered before, in its parent's client coordinates.
    const PixelRegion oldShape = WholeShape(*window);
    window->rect = newRect;
    if (restack)
        ApplyZOrder(window, position.hwndInsertAfter);
    if (show)
        window->style |= WS_VISIBLE;
    if (hide)
        window->style &= ~WS_VISIBLE;

    // A top-level draws on its own surface, so this branch repaints only the window itself. The
    // surface is replaced first, and the host is moved before it is shown so that it appears in
    // its final place.
    if (!isChild) {
        if (resized) {
            AllocateSurface(*window);
            window->update = PixelRegion();
            Invalidate(window, nullptr, true, RDW_ALLCHILDREN);
        }
        if (m_backend && (moved || resized))
            m_backend->MoveHost(window->host, window->rect);
        if (m_backend && show)
            m_backend->ShowHost(window->host, true);
        if (m_backend && hide)
            m_backend->ShowHost(window->host, false);
        if (show)
            Invalidate(window, nullptr, true, RDW_ALLCHILDREN);
    } else if ((applied & SWP_NOREDRAW) == 0) {
        Window* parent = window->parent;
        const bool nowVisible = IsVisible(window);
        if (wasVisible && (hide || moved || resized || restack)) {
            // The parent repaints what the child no longer covers. A 100 by 50 child moved 10 to
            // the right exposes a strip 10 wide on its left; a hidden child exposes its whole old
            // shape.
            PixelRegion exposed = oldShape;
            if (nowVisible)
                exposed.Subtract(WholeShape(*window));
            Invalidate(parent, &exposed, true, RDW_ALLCHILDREN);
        }
        // A child that moved or changed order is repainted whole; the cheaper path below serves
        // only a change of size in place.
        if (nowVisible && (show || moved || restack)) {
            Invalidate(window, nullptr, true, RDW_ALLCHILDREN);
        } else if (nowVisible && resized) {
            const UINT classStyle = window->windowClass->style;
            const bool widthChanged = newRect.right - newRect.left != oldRect.right - oldRect.left;
            const bool heightChanged = newRect.bottom - newRect.top != oldRect.bottom - oldRect.top;
            if (((classStyle & CS_HREDRAW) != 0 && widthChanged)
                || ((classStyle & CS_VREDRAW) != 0 && heightChanged)) {
                Invalidate(window, nullptr, true, RDW_ALLCHILDREN);
            } else {
                // Only the area gained is invalidated, in the child's own coordinates. Growing
                // from 100 by 50 to 120 by 50 leaves a strip 20 wide starting at x 100; shrinking
                // leaves nothing.
                PixelRegion grown(window->ClientRect());
                grown.Subtract(PixelRegion(
                    RECT {0, 0, oldRect.right - oldRect.left, oldRect.bottom - oldRect.top}));
                Invalidate(window, &grown, true, RDW_ALLCHILDREN);
            }
        }
    }

    // Only a window that has just become visible is activated; moving or restacking a visible one
    // does not activate it, even without SWP_NOACTIVATE.
    if (show && !isChild && (applied & SWP_NOACTIVATE) == 0
        && (window->exStyle & WS_EX_NOACTIVATE) == 0)
        Activate(handle, WA_ACTIVE);
    if (Peek(handle))
        SendWindowPosChanged(handle,
            WINDOWPOS {handle, position.hwndInsertAfter, position.x, position.y, position.cx,
                position.cy, flags});
    if (hide) {
        if (Window* live = Peek(handle))
            PassFocusAndActivation(live);
    }
    // Runs even if a handler destroyed the window, because what lies under the pointer may have
    // changed either way.
    RecomputeMouseLeave();
    if ((moved || resized) && m_locationObserver && Peek(handle))
        m_locationObserver(handle);
    return true;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    if (RemoteWindows* remote = RemoteFor(window))
        return remote->SetPosition(window, insertAfter, x, y, width, height, flags) ? TRUE : FALSE;
    return WindowCore::Get().SetPosition(window, insertAfter, x, y, width, height, flags);
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    // The null insertAfter equals HWND_TOP, so it is SWP_NOZORDER that keeps the window's place in
    // the stack.
    return SetWindowPos(window, nullptr, x, y, width, height,
        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

namespace {

struct DeferredBatch {
    std::vector<WINDOWPOS> positions;
};

} // namespace

HDWP BeginDeferWindowPos(int count)
{
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* batch = new DeferredBatch; // owned by the caller until EndDeferWindowPos
    // The count is only a hint: it is capped at 1024 to avoid a huge reservation, and the vector
    // grows past it when needed.
    batch->positions.reserve(std::size_t(std::min(count, 1024)));
    return reinterpret_cast<HDWP>(batch);
}

// Only records the request; nothing moves until EndDeferWindowPos. For an unknown window nothing
// is added and the batch comes back unchanged, so its other entries still apply.
HDWP DeferWindowPos(
    HDWP batch, HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    if (!batch || !WindowCore::Get().Find(window))
        return batch;
    reinterpret_cast<DeferredBatch*>(batch)->positions.push_back(
        WINDOWPOS {window, insertAfter, x, y, std::max(0, width), std::max(0, height), flags});
    return batch;
}

// Applies the entries in the order they were added. One whose window has since been destroyed does
// nothing and does not stop the rest. The batch is freed on return, so its handle must not be used
// again.
BOOL EndDeferWindowPos(HDWP batch)
{
    if (!batch)
        return FALSE;
    const std::unique_ptr<DeferredBatch> owned(reinterpret_cast<DeferredBatch*>(batch));
    for (const WINDOWPOS& position : owned->positions) {
        WindowCore::Get().SetPosition(position.hwnd, position.hwndInsertAfter, position.x,
            position.y, position.cx, position.cy, position.flags);
    }
    return TRUE;
}

namespace {

void Restore(HWND handle, UINT extraFlags)
{
    WindowCore& core = WindowCore::Get();
    Window* window = core.Peek(handle);
    if (!window)
        return;
    const RECT normal = window->normalRect;
    // Both flags are cleared before the move, so handlers that ask during it already see a normal
    // window.
    window->maximized = false;
    window->minimized = false;
    core.SetPosition(handle, nullptr, normal.left, normal.top, normal.right - normal.left,
        normal.bottom - normal.top, SWP_NOZORDER | extraFlags);
}

// The window about to be maximised or minimised, its normal rectangle remembered.
Window* LeaveNormalState(HWND handle)
{
    Window* window = WindowCore::Get().Peek(handle);
    // Saved only from the normal state. A 400 by 300 window that is maximised and then minimised
    // keeps 400 by 300 here; saving again would make Restore return to the maximised size.
    if (window && !window->maximized && !window->minimized)
        window->normalRect = window->rect;
    return window;
}

void Maximise(HWND handle, UINT extraFlags)
{
    WindowCore& core = WindowCore::Get();
    Window* window = LeaveNormalState(handle);
    if (!window)
        return;
    window->maximized = true;
    window->minimized = false;
    // The monitor is chosen by the normal rectangle, which stays meaningful when the window is
    // already maximised or minimised.
    const RECT work = NearestMonitor(window->normalRect).work;
    core.SetPosition(handle, nullptr, work.left, work.top, work.right - work.left,
        work.bottom - work.top, SWP_NOZORDER | extraFlags);
}

void Minimise(HWND handle, UINT extraFlags)
{
    WindowCore& core = WindowCore::Get();
    Window* window = LeaveNormalState(handle);
    if (!window)
        return;
    // The maximized flag is left as it is, so both flags can be set at once; Restore clears the
    // two together.
    window->minimized = true;
    if (core.Backend() && !window->IsChild())
        core.Backend()->IconifyHost(window->host);
    // The size stays; WM_SIZE still goes out (SWP_NOSIZE clear) with SIZE_MINIMIZED.
    core.SetPosition(handle, nullptr, 0, 0, window->Width(), window->Height(),
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | extraFlags);
    if (Window* live = core.Peek(handle); live && core.ActiveHandle() == handle)
        core.PassFocusAndActivation(live);
}

} // namespace

// The result tells whether the window's visible flag was set before the call, not whether the
// command worked.
BOOL ShowWindow(HWND handle, int command)
{
    if (RemoteWindows* remote = RemoteFor(handle))
        return remote->Show(handle, command) ? TRUE : FALSE;
    WindowCore& core = WindowCore::Get();
    Window* window = core.Find(handle);
    if (!window)
        return FALSE;
    const bool wasVisible = window->IsVisibleFlag();
    const bool isTopLevel = !window->IsChild();
    // Shows a hidden window, or just activates one already visible. Without activation, and for
    // children, the z-order is left alone too. The window is looked up afresh because Restore may
    // have run handlers before this.
    const auto showIfHidden = [&](bool activate) {
        Window* live = core.Peek(handle);
        if (!live)
            return;
        if (!live->IsVisibleFlag()) {
            core.Send(handle, WM_SHOWWINDOW, TRUE, 0);
            core.SetPosition(handle, HWND_TOP, 0, 0, 0, 0,
                SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE
                    | (activate && isTopLevel ? 0 : SWP_NOACTIVATE | SWP_NOZORDER));
        } else if (activate && isTopLevel && (live->exStyle & WS_EX_NOACTIVATE) == 0) {
            core.Activate(handle, WA_ACTIVE);
        }
    };
    switch (command) {
    case SW_HIDE:
        if (!wasVisible)
            return FALSE;
        core.Send(handle, WM_SHOWWINDOW, FALSE, 0);
        core.SetPosition(handle, nullptr, 0, 0, 0, 0,
            SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    case SW_SHOWMAXIMIZED:
        showIfHidden(true);
        Maximise(handle, 0);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        showIfHidden(false);
        Minimise(handle, 0);
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        // Restoring comes before showing, so a hidden window appears at its normal rectangle.
        // SW_SHOWNA skips this step and keeps the maximised or minimised state.
        if (window->minimized || window->maximized)
            Restore(handle, 0);
        showIfHidden(true);
        break;
    case SW_SHOWNOACTIVATE:
        if (window->minimized || window->maximized)
            Restore(handle, SWP_NOACTIVATE);
        showIfHidden(false);
        break;
    case SW_SHOWNA:
        showIfHidden(false);
        break;
    case SW_SHOW:
    default:
        showIfHidden(true);
        break;
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL ShowOwnedPopups(HWND owner, BOOL show)
{
    WindowCore& core = WindowCore::Get();
    Window* window = core.Find(owner);
    if (!window)
        return FALSE;
    // Handles are gathered first because ShowWindow runs handlers that can change the top-level
    // list during the walk.
    std::vector<HWND> owned;
    for (const Window* top : core.TopLevels()) {
        if (top->owner == window && (top->style & WS_POPUP) != 0)
            owned.push_back(top->handle);
    }
    for (const HWND popup : owned)
        ShowWindow(popup, show ? SW_SHOWNA : SW_HIDE);
    return TRUE;
}

BOOL IsZoomed(HWND window)
{
    const Window* found = WindowCore::Get().Find(window);
    return found && found->maximized ? TRUE : FALSE;
}

BOOL IsIconic(HWND window)
{
    const Window* found = WindowCore::Get().Find(window);
    return found && found->minimized ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    const Window* found = WindowCore::Get().Find(window);
    if (!found || !placement)
        return FALSE;
    placement->flags = 0;
    // The order of the tests matters: hidden wins over everything, and minimised is tested before
    // maximised because both flags can be set.
    placement->showCmd = !found->IsVisibleFlag() ? UINT(SW_HIDE)
        : found->minimized                       ? UINT(SW_SHOWMINIMIZED)
        : found->maximized                       ? UINT(SW_SHOWMAXIMIZED)
                                                 : UINT(SW_SHOWNORMAL);
    placement->ptMinPosition = POINT {-1, -1};
    placement->ptMaxPosition = POINT {-1, -1};
    placement->rcNormalPosition
        = found->minimized || found->maximized ? found->normalRect : found->rect;
    return TRUE;
}

BOOL IsWindowVisible(HWND window)
{
    if (RemoteWindows* remote = RemoteFor(window))
        return remote->IsVisible(window) ? TRUE : FALSE;
    WindowCore& core = WindowCore::Get();
    const Window* found = core.Peek(window);
    return found && core.IsVisible(found) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window)
{
    const Window* found = WindowCore::Get().Peek(window);
    return found && !found->IsDisabledFlag() ? TRUE : FALSE;
}

BOOL EnableWindow(HWND handle, BOOL enable)
{
    WindowCore& core = WindowCore::Get();
    Window* window = core.Find(handle);
    if (!window)
        return FALSE;
    const BOOL wasDisabled = window->IsDisabledFlag() ? TRUE : FALSE;
    // Nothing is sent when the window is already in the state asked for. The result is the old
    // disabled state, so TRUE means it was disabled.
    if (bool(enable) == !wasDisabled)
        return wasDisabled;
    if (enable) {
        window->style &= ~WS_DISABLED;
    } else {
        window->style |= WS_DISABLED;
        // A disabled window must not keep the keyboard or the mouse, so focus and capture are
        // dropped when the window or one of its descendants holds them.
        if (Window* focused = core.Peek(core.FocusHandle());
            focused && (focused == window || core.IsDescendant(window, focused)))
            SetFocus(nullptr);
        if (Window* holder = core.Peek(core.CaptureHandle());
            holder && (holder == window || core.IsDescendant(window, holder)))
            ReleaseCapture();
    }
    core.Send(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}
