/*
 * Wraps the platform's window calls so that they accept a null CWnd or one without a handle.
 * Operations that are given a window turn it into a handle through HandleOf; a missing one means
 * the desktop for point mapping, and an early exit with zero, false or an emptied result
 * elsewhere.
 */
#include "framework/graphics/KvWindowOps.h"

#include "framework/graphics/CKvComponentI.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/KvToolkitServices.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Wnd.h"
#include "platform/win/WinUser.h"

#include <algorithm>

namespace {

HWND HandleOf(CWnd* window)
{
    return window ? window->GetSafeHwnd() : nullptr;
}

} // namespace

int KvWindowOps::MapWindowPoints(CWnd* from, CWnd* to, POINT* points, UINT count)
{
    if (!points)
        return 0;
    return ::MapWindowPoints(HandleOf(from), HandleOf(to), points, count);
}

void KvWindowOps::GetClientRect(CWnd* window, RECT* rect)
{
    if (!rect)
        return;
    *rect = RECT {};
    if (HandleOf(window))
        ::GetClientRect(HandleOf(window), rect);
}

int KvWindowOps::SetWindowRgn(CWnd* window, HRGN region, bool redraw)
{
    if (!HandleOf(window))
        return 0;
    return ::SetWindowRgn(HandleOf(window), region, redraw ? TRUE : FALSE);
}

bool KvWindowOps::SetWindowPos(
    CWnd* window, int order, CWnd* after, int x, int y, int width, int height, UINT flags)
{
    if (!HandleOf(window))
        return false;
    HWND insertAfter = HandleOf(after);
    // Any other order keeps the handle of the window given. A null one equals HWND_TOP, so
    // kAfterWindow with nullptr asks for the top.
    if (order == CKvGUIUtils::kTop)
        insertAfter = HWND_TOP;
    else if (order == CKvGUIUtils::kTopmost)
        insertAfter = HWND_TOPMOST;
    else if (order == CKvGUIUtils::kNotTopmost)
        insertAfter = HWND_NOTOPMOST;
    return ::SetWindowPos(
               HandleOf(window), insertAfter, x, y, std::max(width, 1), std::max(height, 1), flags)
        != FALSE;
}

CWnd* KvWindowOps::GetFocusedWndSimple()
{
    // GetFocus sees only windows of the calling thread's message queue; focus held by another
    // thread gives nullptr here.
    const HWND focus = GetFocus();
    const auto wndSimpleOf = GetToolkitServices().wndSimpleOf;
    return focus && wndSimpleOf ? wndSimpleOf(focus) : nullptr;
}

void KvWindowOps::GetWindowTextExtent(CWnd* window, const WCHAR* text, int length, SIZE* size)
{
    if (!size)
        return;
    *size = SIZE {0, 0};
    const HWND handle = HandleOf(window);
    if (!handle)
        return;
    // A window that is no component yields nullptr here and is measured with a null font.
    const auto* component = dynamic_cast<CKvComponentI*>(window);
    CDC dc;
    dc.Attach(GetDC(handle));
    CKvGUIUtils::GetTextExtent(
        text, length, component ? component->GetComponentFont() : nullptr, &dc, size);
    // Detach must come first: a handle from GetDC goes back through ReleaseDC, while the CDC's
    // destructor would call DeleteDC on one it still held.
    ReleaseDC(handle, dc.Detach());
}

