/*
 * Ties window handles to CWnd objects and routes window messages through them. Two maps hold the
 * link: permanent entries for objects that created or attached a window, and owned temporary
 * wrappers for other handles. CreateEx and SubclassWindow install AfxWndProc, which looks up the
 * object and calls its WindowProc; unhandled messages continue to the saved earlier procedure.
 * WM_NCDESTROY breaks the link. Most of the remaining methods forward to the window function of
 * the same name with m_hWnd.
 */
#include "platform/mfc/Wnd.h"

#include "platform/base/Platform.h"
#include "platform/mfc/TemporaryObjects.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/Monitors.h"
#include "platform/win/WindowClasses.h"
#include "platform/win/WindowCore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>

namespace {

struct HandleMaps {
    // Borrowed pointers: an object removes its own entry by Detach, which its destructor reaches,
    // or loses it at WM_NCDESTROY.
    std::map<HWND, CWnd*> permanent;
    std::map<HWND, std::unique_ptr<CWnd>> temporary;
    // A deque, because push_back leaves existing strings in place. Callers hold c_str pointers,
    // and a vector that grew would move short strings along with their characters.
    std::deque<std::u16string> classNames; // the names AfxRegisterWndClass handed out
};

HandleMaps& Maps()
{
    // Allocated and never deleted, so a CWnd with static lifetime can still use the maps from its
    // destructor at exit.
    static HandleMaps* maps = new HandleMaps;
    return *maps;
}

// Deletes the wrappers but merely forgets the permanent objects, which belong to others. The class
// names stay, since callers keep pointers to them.
void ResetHandleMaps()
{
    Maps().temporary.clear();
    Maps().permanent.clear();
}

// The initialiser runs for its side effect, registering the reset during static initialisation;
// the value itself carries nothing.
const bool kResetRegistered = [] {
    PlatformRegisterReset(&ResetHandleMaps);
    return true;
}();

void ApplyWaitCursor()
{
    // Sets the cursor at once, so a change of the wait count shows without waiting for the mouse
    // to move.
    SetCursor(WindowCore::Get().CurrentCursor());
}

} // namespace

void DeleteTemporaryWindows()
{
    Maps().temporary.clear();
}

void AfxDeleteTemporaryObjects()
{
    DeleteTemporaryWindows();
    DeleteTemporaryDcs();
    DeleteTemporaryGdiObjects();
}

CWnd::~CWnd()
{
    if (m_hWnd) {
        // The object goes first: its window lives on without it.
        UnsubclassWindow();
    }
}

// Finds the object by handle for each message, so a window whose object has detached falls back to
// DefWindowProcW. The message is recorded in m_current for Default to replay, and the previous one
// is put back afterwards because a handler can send further messages to the same window.
LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* object = CWnd::FromHandlePermanent(window);
    if (!object)
        return DefWindowProcW(window, message, wParam, lParam);
    const MSG saved = object->m_current;
    object->m_current = MSG {window, message, wParam, lParam, 0, {}, 0};
    const LRESULT result = object->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The application's main window is gone: its message loop ends.
        if (CWinApp* application = AfxGetApp(); application && application->m_pMainWnd == object) {
            application->m_pMainWnd = nullptr;
            PostQuitMessage(0);
        }
        // The last message: the object lets go of the window, then may delete itself.
        Maps().permanent.erase(window);
        object->m_hWnd = nullptr;
        object->m_pfnSuper = nullptr;
        // PostNcDestroy may delete the object, so it comes after the last write to it and only the
        // local result is used afterwards.
        object->PostNcDestroy();
        return result;
    }
    // A window destroyed while its message was handled may have taken its object with it.
    if (Maps().permanent.contains(window))
        object->m_current = saved;
    return result;
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
    CWnd* parent, UINT id, LPVOID parameter)
{
    // Turns the rectangle's edges into a size: left 10, top 20, right 110, bottom 70 gives 100 by
    // 50 at (10, 20). A child window carries its id in the menu argument.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
        reinterpret_cast<HMENU>(ULONG_PTR(id)), parameter);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
    int width, int height, HWND parent, HMENU idOrMenu, LPVOID parameter)
{
    // CREATESTRUCTW lists height before width and y before x, so this order must stay as it is.
    CREATESTRUCTW create {parameter, nullptr, idOrMenu, parent, height, width, y, x, LONG(style),
        windowName, className, exStyle};
    // PreCreateWindow may edit the structure or veto the creation; the call below therefore reads
    // its values from create, not from the parameters.
    if (!PreCreateWindow(create))
        return FALSE;
    // The hook links object and window while CreateWindowExW is still running, so handlers of
    // creation messages can already use m_hWnd. The class's own procedure is saved as the default.
    WindowCore::Get().SetCreationHook([this](HWND window) {
        m_hWnd = window;
        Maps().permanent[window] = this;
        m_pfnSuper = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    });
    const HWND window = CreateWindowExW(create.dwExStyle, create.lpszClass, create.lpszName,
        DWORD(create.style), create.x, create.y, create.cx, create.cy, create.hwndParent,
        create.hMenu, create.hInstance, create.lpCreateParams);
    // The hook captured this object and must not remain for a window created later.
    WindowCore::Get().SetCreationHook(nullptr);
    return window ? TRUE : FALSE;
}

BOOL CWnd::CreateControl(LPCWSTR, LPCWSTR, DWORD, const RECT&, CWnd*, UINT)
{
    return FALSE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTW&)
{
    return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Calling AfxWndProc from here would come straight back through WindowProc and recurse without
    // end.
    if (m_pfnSuper && m_pfnSuper != &AfxWndProc)
        return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Replays the message as it arrived, even if the handler changed its own copies of the
    // parameters.
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

void CWnd::PostNcDestroy()
{
}

// Links the object without touching the window procedure, so messages are not routed here;
// SubclassWindow adds that. It refuses a null or dead handle, an object that already has a window,
// and a window that already has a permanent object.
BOOL CWnd::Attach(HWND window)
{
    if (!window || m_hWnd || !IsWindow(window) || FromHandlePermanent(window))
        return FALSE;
    // The wrapper must go before the new entry is written: its destructor reaches Detach, which
    // erases the permanent entry of the same handle.
    Maps().temporary.erase(window);
    m_hWnd = window;
    Maps().permanent[window] = this;
    return TRUE;
}

// Breaks the link but leaves the window procedure installed. UnsubclassWindow restores the
// procedure first and then calls this.
HWND CWnd::Detach()
{
    const HWND window = m_hWnd;
    if (window)
        Maps().permanent.erase(window);
    m_hWnd = nullptr;
    return window;
}

BOOL CWnd::SubclassWindow(HWND window)
{
    // Attaching first means the object can be found as soon as AfxWndProc receives a message.
    if (!Attach(window))
        return FALSE;
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    return TRUE;
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    // Null for a window that was merely attached and for a temporary wrapper, so deleting either
    // leaves the window's procedure alone.
    if (m_pfnSuper)
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND window)
{
    const auto found = Maps().permanent.find(window);
    return found == Maps().permanent.end() ? nullptr : found->second;
}

CWnd* CWnd::FromHandle(HWND window)
{
    if (!window)
        return nullptr;
    if (CWnd* permanent = FromHandlePermanent(window))
        return permanent;
    // The lookup creates an empty slot for a new handle, which is filled in place. Later calls
    // answer the same wrapper until the temporary map is cleared, so callers should store the
    // handle, not this pointer.
    std::unique_ptr<CWnd>& temporary = Maps().temporary[window];
    if (!temporary) {
        temporary = std::make_unique<CWnd>();
        temporary->m_hWnd = window;
    }
    return temporary.get();
}

CWnd* CWnd::SetFocus()
{
    // Answers the window that had the focus before, which may be a temporary wrapper, or null if
    // there was none.
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::GetOwner() const
{
    return m_owner ? m_owner : GetParent();
}

// Works with two rectangles: centre is what the window is centred in, and bounds is what it must
// stay inside. For a child both are the parent's client area, because SetWindowPos places children
// in client coordinates, and alternateOwner plays no part.
void CWnd::CenterWindow(CWnd* alternateOwner)
{
    RECT rect;
    ::GetWindowRect(m_hWnd, &rect);
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    const bool isChild = (GetStyle() & WS_CHILD) != 0;
    RECT centre {};
    RECT bounds {};
    if (isChild) {
        const HWND parent = ::GetParent(m_hWnd);
        ::GetClientRect(parent, &centre);
        bounds = centre;
    } else {
        HWND owner = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
        RECT ownerRect {};
        // The rectangle is fetched last, so ownerRect holds real values only when overOwner is
        // true.
        const bool overOwner = owner && ::IsWindowVisible(owner) && !::IsIconic(owner)
            && ::GetWindowRect(owner, &ownerRect);
        const MonitorLayout monitor = NearestMonitor(overOwner ? ownerRect : rect);
        centre = overOwner ? ownerRect : monitor.work;
        bounds = monitor.work;
    }
    // With an owner from 1700 to 1900, a width of 400 and a work area from 0 to 1920, x is 1700 +
    // (200 - 400) / 2 = 1600, which the clamp below reduces to 1520.
    LONG x = centre.left + (centre.right - centre.left - width) / 2;
    LONG y = centre.top + (centre.bottom - centre.top - height) / 2;
    // The left and top limits are applied last, so they win when the window is larger than the
    // bounds. A width of 1000 in 0 to 800 gives -200 from the inner step and then 0, keeping the
    // top left corner in view.
    x = std::max(bounds.left, std::min(x, bounds.right - width));
    y = std::max(bounds.top, std::min(y, bounds.bottom - height));
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::Invalidate(BOOL erase)
{
    ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CWnd::InvalidateRect(const RECT* rect, BOOL erase)
{
    ::InvalidateRect(m_hWnd, rect, erase);
}

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(const RECT* rect, HRGN region, UINT flags)
{
    return ::RedrawWindow(m_hWnd, rect, region, flags);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags)
{
    // The special positions (wndTop, wndTopMost ...) are handle values, not objects.
    const auto value = reinterpret_cast<std::intptr_t>(insertAfter);
    // The range -2 to 1 covers HWND_NOTOPMOST, HWND_TOPMOST, HWND_TOP and HWND_BOTTOM. A null
    // pointer falls in it as HWND_TOP and is never dereferenced.
    const HWND after
        = value >= -2 && value <= 1 ? reinterpret_cast<HWND>(value) : insertAfter->m_hWnd;
    return ::SetWindowPos(m_hWnd, after, x, y, width, height, flags);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(const RECT& rect, BOOL repaint)
{
    ::MoveWindow(
        m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

BOOL CWnd::ShowWindow(int command)
{
    return ::ShowWindow(m_hWnd, command);
}

void CWnd::GetClientRect(RECT* rect) const
{
    ::GetClientRect(m_hWnd, rect);
}

void CWnd::GetWindowRect(RECT* rect) const
{
    ::GetWindowRect(m_hWnd, rect);
}

void CWnd::ClientToScreen(POINT* point) const
{
    ::ClientToScreen(m_hWnd, point);
}

void CWnd::ClientToScreen(RECT* rect) const
{
    // A RECT has the layout of two POINTs, top left and bottom right, hence the count of 2.
    MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rect), 2);
}

void CWnd::ScreenToClient(POINT* point) const
{
    ::ScreenToClient(m_hWnd, point);
}

void CWnd::ScreenToClient(RECT* rect) const
{
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rect), 2);
}

DWORD CWnd::GetStyle() const
{
    return DWORD(GetWindowLongPtrW(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const
{
    return DWORD(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE));
}

namespace {

BOOL ModifyStyleField(HWND window, int field, DWORD remove, DWORD add, UINT flags)
{
    const auto style = DWORD(GetWindowLongPtrW(window, field));
    // Removal comes first, so a bit named in both masks ends up set: style 0110, remove 0010, add
    // 1001 gives 1101.
    const DWORD changed = (style & ~remove) | add;
    // FALSE means that nothing changed, not that the call failed; the window is not repositioned
    // either.
    if (changed == style)
        return FALSE;
    SetWindowLongPtrW(window, field, LONG_PTR(changed));
    // Extra flags such as SWP_FRAMECHANGED ask for a SetWindowPos call that keeps size, place and
    // order. With 0 the new style is stored without it.
    if (flags != 0) {
        ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
            SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    }
    return TRUE;
}

} // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    return ModifyStyleField(m_hWnd, GWL_STYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    return ModifyStyleField(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    return ::EnableWindow(m_hWnd, enable);
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::SetMenu(HMENU menu)
{
    return ::SetMenu(m_hWnd, menu);
}

void CWnd::SetWindowText(LPCWSTR text)
{
    ::SetWindowTextW(m_hWnd, text);
}

int CWnd::GetWindowText(LPWSTR text, int size) const
{
    return ::GetWindowTextW(m_hWnd, text, size);
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLengthW(m_hWnd);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    return ::SetTimer(m_hWnd, id, elapse, procedure);
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    return ::KillTimer(m_hWnd, id);
}

CWnd* CWnd::SetCapture()
{
    return FromHandle(::SetCapture(m_hWnd));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // AfxWndProc handles WM_NCDESTROY during this call, so a subclass may have deleted itself by
    // the time it returns; no member may be used afterwards.
    return ::DestroyWindow(m_hWnd);
}

HICON CWnd::SetIcon(HICON icon, BOOL big)
{
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

void CWnd::BeginWaitCursor()
{
    WindowCore::Get().BeginWaitCursor();
    ApplyWaitCursor();
}

void CWnd::EndWaitCursor()
{
    WindowCore::Get().EndWaitCursor();
    ApplyWaitCursor();
}

void CWnd::RestoreWaitCursor()
{
    // Shows the cursor again after other code has changed it, leaving the count as it was.
    ApplyWaitCursor();
}

// The name encodes the arguments, so equal arguments share one class: style 3, cursor 0x10005,
// background 6 and no icon give "Afx:3:10005:6:0".
LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "Afx:%x:%llx:%llx:%llx", classStyle,
        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(cursor)),
        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(background)),
        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(icon)));
    const std::u16string name(buffer, buffer + std::strlen(buffer));
    // Registration and the stored name are checked separately, so a class that no longer exists is
    // registered again while callers keep the same name pointer.
    if (!FindWindowClass(name.c_str())) {
        WNDCLASSW windowClass {};
        windowClass.style = classStyle;
        // CreateEx replaces this with AfxWndProc for each window and keeps it as the fallback in
        // m_pfnSuper.
        windowClass.lpfnWndProc = &DefWindowProcW;
        windowClass.hCursor = cursor;
        windowClass.hbrBackground = background;
        windowClass.hIcon = icon;
        windowClass.lpszClassName = name.c_str();
        RegisterClassW(&windowClass);
    }
    // The caller keeps the pointer: the names live as long as the process.
    std::deque<std::u16string>& names = Maps().classNames;
    const auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end())
        return found->c_str();
    names.push_back(name);
    return names.back().c_str();
}
