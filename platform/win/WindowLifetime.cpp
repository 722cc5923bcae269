// Creating and destroying windows, in the message orders the callers rely on.
#include "platform/base/WinError.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDc.h"
#include "platform/win/Monitors.h"
#include "platform/win/WinUser.h"
#include "platform/win/CommonControls.h"
#include "platform/win/WindowClasses.h"
#include "platform/win/WindowCore.h"

#include <algorithm>
#include <utility>

namespace {

// Only tool popups bypass the window manager; a captionless frame is managed, just undecorated,
// so it still gets the focus, a taskbar entry and the window manager's stacking.
HostKind HostKindOf(DWORD style, DWORD exStyle)
{
    // A tool window without WS_POPUP still counts as HostKind::Tool; both bits are needed for
    // HostKind::Popup.
    if ((exStyle & WS_EX_TOOLWINDOW) != 0)
        return (style & WS_POPUP) != 0 ? HostKind::Popup : HostKind::Tool;
    return HostKind::Managed;
}

// An overlapped window always has a caption.
bool IsDecorated(DWORD style)
{
    // WS_CAPTION is two bits (WS_BORDER and WS_DLGFRAME), so the whole mask is compared: WS_BORDER
    // alone is not a caption.
    return (style & WS_CAPTION) == WS_CAPTION || (style & (WS_POPUP | WS_CHILD)) == 0;
}

MINMAXINFO DefaultMinMaxInfo()
{
    const RECT work = PrimaryWorkArea();
    MINMAXINFO info {};
    info.ptMaxSize = POINT {work.right - work.left, work.bottom - work.top};
    info.ptMaxPosition = POINT {work.left, work.top};
    info.ptMinTrackSize = POINT {0, 0};
    // Each extent is clamped to a quarter of the limit before it is multiplied, so the product can
    // neither overflow nor pass kWindowCoordinateLimit. A virtual screen 1920 wide gives 7680; a
    // reported width of 0 counts as 1 and gives 4.
    info.ptMaxTrackSize = POINT {
        std::clamp(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1, kWindowCoordinateLimit / 4) * 4,
        std::clamp(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1, kWindowCoordinateLimit / 4) * 4};
    return info;
}

// A surface that DCs of destroyed windows are pointed at, so a DC kept past its window's end
// draws nowhere instead of into freed memory.
Surface& OrphanSurface()
{
    // Made on first use and kept for the life of the process, so any number of leftover DCs can
    // share it.
    static std::unique_ptr<Surface> surface = Surface::Create(1, 1, PixelFormat::Xrgb32);
    return *surface;
}

} // namespace

MINMAXINFO QueryMinMaxInfo(HWND window)
{
    const MINMAXINFO defaults = DefaultMinMaxInfo();
    MINMAXINFO info = defaults;
    // The handler may destroy the window. The answer lives in this frame and stays usable, but
    // callers must look the handle up again afterwards.
    WindowCore::Get().Send(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // A window narrows its limits, never widens them past the desktop's, and its minimum never
    // passes its maximum.
    info.ptMaxTrackSize.x = std::clamp<LONG>(info.ptMaxTrackSize.x, 0, defaults.ptMaxTrackSize.x);
    // The maximum is settled before the minimum, because the minimum is clamped against it. With a
    // default of 7680, a window asking for a maximum of 500 and a minimum of 800 ends with 500 for
    // both; negative values become 0.
    info.ptMaxTrackSize.y = std::clamp<LONG>(info.ptMaxTrackSize.y, 0, defaults.ptMaxTrackSize.y);
    info.ptMinTrackSize.x = std::clamp<LONG>(info.ptMinTrackSize.x, 0, info.ptMaxTrackSize.x);
    info.ptMinTrackSize.y = std::clamp<LONG>(info.ptMinTrackSize.y, 0, info.ptMaxTrackSize.y);
    return info;
}

SIZE MaxTopLevelSize()
{
    const POINT largest = DefaultMinMaxInfo().ptMaxTrackSize;
    return SIZE {largest.x, largest.y};
}

void PublishSizeLimits(HWND window, const MINMAXINFO& info)
{
    WindowCore& core = WindowCore::Get();
    const Window* live = core.Peek(window);
    // Callers come here straight after WM_GETMINMAXINFO, whose handler may have destroyed the
    // window, so a missing window is quietly ignored. Child windows get no host at creation and
    // stop here too.
    if (!live || !live->host || !core.Backend())
        return;
    const POINT unbounded = DefaultMinMaxInfo().ptMaxTrackSize;
    // Stays empty while both axes equal the desktop default, which tells the backend there is no
    // maximum. Narrowing one axis passes both.
    std::optional<SIZE> maximum;
    if (info.ptMaxTrackSize.x != unbounded.x || info.ptMaxTrackSize.y != unbounded.y)
        maximum = SIZE {info.ptMaxTrackSize.x, info.ptMaxTrackSize.y};
    core.Backend()->SetHostSizeLimits(
        live->host, SIZE {info.ptMinTrackSize.x, info.ptMinTrackSize.y}, maximum);
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter)
{
    WindowCore& core = WindowCore::Get();
    std::shared_ptr<WindowClass> windowClass = FindWindowClass(className);
    if (!windowClass && RegisterStandardControls())
        windowClass = FindWindowClass(className); // a control class, made on first use
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parentWindow = nullptr;
    // HWND_MESSAGE counts as no parent: the window becomes a top-level without an owner, and
    // together with WS_CHILD it fails below. For any other stale parent, Find has already set the
    // last error.
    if (parent && parent != HWND_MESSAGE) {
        parentWindow = core.Find(parent);
        if (!parentWindow)
            return nullptr;
    }
    const bool isChild = (style & WS_CHILD) != 0;
    if (isChild && !parentWindow) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    const RECT work = PrimaryWorkArea();
    // CW_USEDEFAULT in x replaces y as well, whatever y holds; width does the same for height. On
    // a 1920 by 1040 work area a top-level gets 960 by 520, a child 0 by 0.
    if (x == CW_USEDEFAULT) {
        x = isChild ? 0 : work.left;
        y = isChild ? 0 : work.top;
    }
    if (width == CW_USEDEFAULT) {
        width = isChild ? 0 : (work.right - work.left) / 2;
        height = isChild ? 0 : (work.bottom - work.top) / 2;
    }

    auto made = std::make_unique<Window>();
    made->windowClass = windowClass;
    made->procedure = windowClass->procedure;
    // The show bits are held back until ShowWindow at the end, so the window does not count as
    // visible while its creation messages run. The untouched `style` parameter still carries them
    // for CREATESTRUCTW and the final show.
    made->style = style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
    made->exStyle = exStyle;
    made->instance = instance;
    made->extraBytes.assign(std::size_t(windowClass->windowExtraBytes), 0);
    // For a child the menu argument carries its control id, not a menu.
    made->id = isChild ? LONG_PTR(reinterpret_cast<ULONG_PTR>(menu)) : 0;
    made->rect = BoundedWindowRect(x, y, width, height);
    if (!isChild) {
        const SIZE largest = MaxTopLevelSize();
        made->rect.right
            = made->rect.left + std::min(made->rect.right - made->rect.left, largest.cx);
        made->rect.bottom
            = made->rect.top + std::min(made->rect.bottom - made->rect.top, largest.cy);
    }
    made->normalRect = made->rect;
    if (windowName)
        made->text = windowName;
    if (isChild) {
        made->parent = parentWindow;
    } else if (parentWindow) {
        // The owner is always a top-level: naming a child control as parent makes its top-level
        // the owner.
        made->owner = core.TopLevelOf(parentWindow);
    }
    Window* window = core.Insert(std::move(made));
    const HWND handle = window->handle;
    if (isChild) {
        // A new child goes to the end of its parent's list. A top-level enters at the front, and
        // NormaliseTopLevelOrder then moves it to its band, once the host exists.
        core.Link(window, window->parent->children.size());
    } else {
        core.Link(window, 0);
        AllocateSurface(*window);
        if (WindowBackend* backend = core.Backend()) {
            HostDescription description;
            description.kind = HostKindOf(style, exStyle);
            description.decorated = IsDecorated(style);
            description.topmost = window->IsTopmost();
            description.owner = window->owner ? window->owner->host : 0;
            description.rect = window->rect;
            description.title = window->text;
            window->host = backend->CreateHost(description);
        }
        core.NormaliseTopLevelOrder();
    }

    // Taking the hook empties it before it runs, so windows created inside the hook or by later
    // messages do not trigger it again. From here on handlers may destroy the window, so it is
    // looked up by handle after each send.
    if (const std::function<void(HWND)> hook = core.TakeCreationHook())
        hook(handle);

    // The structure's order is height before width and y before x. Negative sizes are reported as
    // 0.
    CREATESTRUCTW create {parameter, instance, menu, parent, std::max(0, height),
        std::max(0, width), y, x, LONG(style), windowName, className, exStyle};
    if (!isChild) {
        // WM_GETMINMAXINFO reaches a top-level before WM_NCCREATE, so procedures must cope with it
        // before their own setup has run.
        const MINMAXINFO info = QueryMinMaxInfo(handle);
        if (Window* live = core.Peek(handle)) {
            const LONG clampedWidth
                = std::clamp<LONG>(live->Width(), info.ptMinTrackSize.x, info.ptMaxTrackSize.x);
            const LONG clampedHeight
                = std::clamp<LONG>(live->Height(), info.ptMinTrackSize.y, info.ptMaxTrackSize.y);
            // A requested width of 300 with a minimum of 400 becomes 400. The surface, the restore
            // rectangle and the CREATESTRUCTW sizes must all follow, or WM_NCCREATE and WM_CREATE
            // would report a size the window does not have.
            live->rect.right = live->rect.left + clampedWidth;
            live->rect.bottom = live->rect.top + clampedHeight;
            live->normalRect = live->rect;
            AllocateSurface(*live);
            create.cx = clampedWidth;
            create.cy = clampedHeight;
        }
        PublishSizeLimits(handle, info);
        // Holds for the rest of a top-level's creation and is cleared after the window has been
        // shown.
        if (Window* live = core.Peek(handle))
            live->limitsFresh = true;
    }
    // `created` is still false here, so DestroyTree frees a refused window without sending it
    // WM_NCDESTROY.
    if (core.Send(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == 0) {
        if (core.Peek(handle))
            core.DestroyTree(handle);
        return nullptr;
    }
    // From this point teardown includes WM_NCDESTROY, also when WM_CREATE answers -1.
    if (Window* live = core.Peek(handle))
        live->created = true;
    else
        return nullptr;
    NCCALCSIZE_PARAMS calc {};
    calc.rgrc[0] = core.Peek(handle)->rect;
    core.Send(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc.rgrc[0]));
    if (core.Send(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        if (core.Peek(handle))
            core.DestroyTree(handle);
        return nullptr;
    }
    // Size and position are read afresh before each message, because the handler of the one before
    // may have moved, resized or destroyed the window.
    Window* live = core.Peek(handle);
    if (!live)
        return nullptr;
    core.Send(handle, WM_SIZE, SIZE_RESTORED,
        MAKELPARAM(unsigned(live->Width()), unsigned(live->Height())));
    live = core.Peek(handle);
    if (!live)
        return nullptr;
    core.Send(handle, WM_MOVE, 0, MAKELPARAM(unsigned(live->rect.left), unsigned(live->rect.top)));
    if (!core.Peek(handle))
        return nullptr;
    // WS_MAXIMIZE and WS_MINIMIZE take effect only together with WS_VISIBLE, and maximizing wins
    // when both are set. `quiet` matters only for the plain show.
    if ((style & WS_VISIBLE) != 0) {
        const bool quiet = (exStyle & WS_EX_NOACTIVATE) != 0
            || ((exStyle & WS_EX_TOOLWINDOW) != 0 && (style & WS_POPUP) != 0);
        if ((style & WS_MAXIMIZE) != 0)
            ShowWindow(handle, SW_SHOWMAXIMIZED);
        else if ((style & WS_MINIMIZE) != 0)
            ShowWindow(handle, SW_SHOWMINNOACTIVE);
        else
            ShowWindow(handle, quiet ? SW_SHOWNA : SW_SHOW);
    }
    Window* shown = core.Peek(handle);
    if (!shown)
        return nullptr;
    shown->limitsFresh = false;
    return handle;
}

// Works in phases: owned windows, hiding, capture and focus, WM_DESTROY down the tree, then
// WM_NCDESTROY and release from the leaves up. Handlers run in between, so the window is looked up
// again after each phase that can send.
void WindowCore::DestroyTree(HWND handle)
{
    Window* window = Peek(handle);
    if (!window || window->destroying)
        return;
    // Set before anything is sent, so a handler that destroys the same window again returns at
    // once instead of starting a second teardown.
    window->destroying = true;

    // Owned top-levels go first, each with its whole sequence.
    std::vector<HWND> owned;
    // Handles are collected first because destroying an owned window changes m_topLevels, which
    // would break this iteration.
    for (const Window* top : m_topLevels) {
        if (top->owner == window)
            owned.push_back(top->handle);
    }
    for (const HWND ownedHandle : owned)
        DestroyTree(ownedHandle);

    window = Peek(handle);
    if (!window)
        return;
    if (window->IsVisibleFlag()) {
        const UINT quiet
            = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | (m_active == handle ? 0 : SWP_NOACTIVATE);
        SetPosition(handle, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | quiet);
    }
    window = Peek(handle);
    if (!window)
        return;
    // A descendant's capture counts too. It is released while the holder still exists, so the
    // holder can receive WM_CAPTURECHANGED.
    if (Window* holder = Peek(m_capture);
        holder && (holder == window || IsDescendant(window, holder)))
        ReleaseCapture();
    window = Peek(handle);
    if (!window)
        return;
    PassFocusAndActivation(window);

    // WM_DESTROY top-down, pre-order.
    std::vector<HWND> pending {handle};
    while (!pending.empty()) {
        const HWND current = pending.back();
        pending.pop_back();
        if (!Peek(current))
            continue;
        Send(current, WM_DESTROY, 0, 0);
        // Children are read after the parent's handler ran, so those it destroyed are skipped and
        // those it added are included. Pushing in reverse keeps list order: P with children A and
        // B, and A1 under A, gives P, A, A1, B.
        if (Window* live = Peek(current)) {
            for (auto child = live->children.rbegin(); child != live->children.rend(); ++child)
                pending.push_back((*child)->handle);
        }
    }

    // WM_NCDESTROY deepest first, the window last; then the window is gone.
    struct Frame {
        HWND handle;
        bool expanded;
    };
    std::vector<Frame> stack {{handle, false}};
    while (!stack.empty()) {
        // This reference dies with any push or pop on the stack, so `expanded` is set before the
        // children are pushed and the handle is copied before the pop.
        Frame& frame = stack.back();
        Window* live = Peek(frame.handle);
        if (!live) {
            stack.pop_back();
            continue;
        }
        // The first visit only marks the window and stacks its children; the second, once they are
        // gone, tears it down. The same tree gives A1, A, B, P.
        if (!frame.expanded) {
            frame.expanded = true;
            live->destroying = true;
            const std::vector<Window*> children = live->children;
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                stack.push_back(Frame {(*child)->handle, false});
            continue;
        }
        const HWND current = frame.handle;
        stack.pop_back();
        if (live->created) {
            Send(current, WM_NCDESTROY, 0, 0);
            live = Peek(current);
            if (!live)
                continue;
        }
        // Done after WM_NCDESTROY, so timers set and messages posted by that last handler go as
        // well.
        m_timers.KillAllOf(current);
        m_queue.DropPostedTo(current);
        // Must come before Release. A top-level's DCs include those of windows still beneath it,
        // since they draw on its surface.
        for (const auto& [dc, owner] : m_dcs) {
            Window* dcWindow = Peek(owner);
            if (owner == current
                || (dcWindow && TopLevelOf(dcWindow) == live && !live->IsChild())) {
                SetSurfaceDCSurface(dc, OrphanSurface());
                SetSurfaceDCArea(dc, POINT {0, 0}, nullptr);
            }
        }
        // No messages are sent here; this only drops handles that a handler may have set back to
        // the dying window.
        if (m_focus == current)
            m_focus = nullptr;
        if (m_active == current)
            m_active = nullptr;
        if (m_capture == current)
            m_capture = nullptr;
        // Children that a handler created during destruction go with their parent.
        while (!live->children.empty()) {
            Window* orphan = live->children.back();
            orphan->created = false;
            DestroyTree(orphan->handle);
            // DestroyTree returns at once for a child already marked as destroying. Without this
            // removal by hand it would stay in the list and the loop would never end.
            if (!live->children.empty() && live->children.back() == orphan) {
                Unlink(orphan);
                Release(orphan);
            }
        }
        // Catches owned windows that appeared during the teardown; their owner pointer would
        // otherwise dangle after Release.
        for (Window* top : m_topLevels) {
            if (top->owner == live)
                top->owner = nullptr;
        }
        Unlink(live);
        if (!live->IsChild() && live->host && m_backend)
            m_backend->DestroyHost(live->host);
        Release(live);
    }
    RecomputeMouseLeave();
}

BOOL DestroyWindow(HWND window)
{
    WindowCore& core = WindowCore::Get();
    Window* found = core.Find(window);
    // An unknown handle sets the last error through Find. A window already being torn down answers
    // FALSE, which is what a handler gets when it destroys its own window again.
    if (!found || found->destroying)
        return FALSE;
    core.DestroyTree(window);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    // A foreign handle is answered by the remote interface. Otherwise Peek is used, so asking
    // about a stale handle leaves the last error alone.
    if (RemoteWindows* remote = RemoteFor(window))
        return remote->Exists(window) ? TRUE : FALSE;
    return WindowCore::Get().Peek(window) != nullptr;
}
