/*
 * Creates a component's window and carries its messages to the component's own operations. Both
 * creation paths go through PreCreateWindow, handle WM_CREATE while the platform call is still
 * running, and finish in AfterCreate. From then on WindowProc unpacks the arguments, combines
 * default handling with the matching On... operation, and holds a use count so that the object
 * outlasts its own handlers. TrackMouse and OnLeave share the tracking and mouse-over flags, and
 * the double-click time kept by one message decides whether a later press is a triple click.
 * Destruction leaves the parent's layout first and ends in PostNcDestroy.
 */
#include "toolkit/core/CKvWndSimple.h"

#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvUIManager.h"
#include "framework/graphics/ScreenResolution.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Dc.h"
#include "platform/win/Cursors.h"
#include "toolkit/core/CKvDragTargetListener.h"
#include "toolkit/core/CKvLayoutManager.h"
#include "toolkit/core/CKvWndSettings.h"

namespace {

// Unpacks signed words, so a low word of 0xFFF6 gives x = -10. Negative values occur while the
// mouse is captured outside the window or on a monitor left of the primary one. Nothing is
// converted: for wheel messages the result is in screen coordinates.
POINT ClientPointOf(LPARAM lParam)
{
    return POINT {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

} // namespace

CKvWndSimple::CKvWndSimple(INT id, const WCHAR* text)
    : CKvContainer(this, id, text)
{
}

CKvWndSimple::CKvWndSimple(CKvWndSettings* settings)
    : CKvContainer(settings, this)
{
}

CKvWndSimple::~CKvWndSimple() = default;

CKvWndSimple* CKvWndSimple::WndSimpleOf(HWND window)
{
    // The permanent lookup makes no temporary wrapper for a foreign window, and the cast turns
    // away a plain CWnd that is not a component.
    return window ? dynamic_cast<CKvWndSimple*>(CWnd::FromHandlePermanent(window)) : nullptr;
}

BOOL CKvWndSimple::Create(CWnd* parent)
{
    return Create(
        RECT {0, 0, kDefaultWidth, kDefaultHeight}, parent, u"", u"", WS_CHILD | WS_VISIBLE);
}

BOOL CKvWndSimple::Create(
    const RECT& rect, CWnd* parent, const WCHAR* typeName, const WCHAR* windowName, DWORD style)
{
    // WM_CREATE arrives inside this call, so OnCreate runs before the type name, visible flag and
    // preferred size are set by AfterCreate. On failure none of them is touched.
    if (!CWnd::Create(kClassName, windowName, style, rect, parent, static_cast<UINT>(GetId())))
        return FALSE;
    AfterCreate(rect, style, typeName);
    return TRUE;
}

BOOL CKvWndSimple::CreateEx(DWORD exStyle, const WCHAR* typeName, const WCHAR* windowName,
    DWORD style, const RECT& rect, CWnd* parent)
{
    // Unlike Create, this takes a width and height instead of a rectangle and allows a null
    // parent. For a child window the menu argument carries the control id.
    if (!CWnd::CreateEx(exStyle, kClassName, windowName, style, rect.left, rect.top,
            rect.right - rect.left, rect.bottom - rect.top,
            parent ? parent->GetSafeHwnd() : nullptr,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(GetId()))))
        return FALSE;
    AfterCreate(rect, style, typeName);
    return TRUE;
}

BOOL CKvWndSimple::CreateControl(const WCHAR* controlClass, const WCHAR* windowName, DWORD style,
    const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::CreateControl(controlClass, windowName, style, rect, parent, id);
}

void CKvWndSimple::AfterCreate(const RECT& rect, DWORD style, const WCHAR* typeName)
{
    // A null or empty name keeps the current type name; a longer one is cut to kTypeNameLength
    // characters.
    if (typeName && *typeName)
        m_typeName = std::u16string(typeName).substr(0, kTypeNameLength);
    SetVisibleFlag((style & WS_VISIBLE) != 0);
    // -1 marks an unset dimension, and the two are filled independently: a preferred size of -1 by
    // 40 with a rectangle 100 wide and 20 high becomes 100 by 40.
    if (GetPreferredWidth() == -1 || GetPreferredHeight() == -1)
        SetPreferredSize(GetPreferredWidth() == -1 ? rect.right - rect.left : GetPreferredWidth(),
            GetPreferredHeight() == -1 ? rect.bottom - rect.top : GetPreferredHeight());
    OnSize(0, rect.right - rect.left, rect.bottom - rect.top, true);
}

BOOL CKvWndSimple::PreCreateWindow(CREATESTRUCTW& create)
{
    // Clipping keeps this window's painting off its siblings and children.
    create.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    WNDCLASSW known {};
    // A missing or unknown class name is replaced by a registered class. CS_DBLCLKS matters here:
    // without it no double-click messages arrive, and triple-click detection, which starts from
    // one, would not work. A cursor set before creation becomes the class cursor.
    if (!create.lpszClass || !GetClassInfoW(nullptr, create.lpszClass, &known))
        create.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_PARENTDC,
            m_cursor ? m_cursor : LoadCursorW(nullptr, IDC_ARROW));
    return CWnd::PreCreateWindow(create);
}

LRESULT CKvWndSimple::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // An action run from here may destroy the window: the object lives until this call ends.
    BeginUse();
    LRESULT result = 0;
    switch (message) {
    case WM_CREATE:
        // If default handling refuses the creation, OnCreate is skipped; a result of -1 from
        // either makes the creation fail.
        result = Default() == -1 ? -1 : OnCreate(reinterpret_cast<CREATESTRUCTW*>(lParam));
        break;
    case WM_DESTROY:
        // No layout keeps a child whose window is gone, whatever OnDestroy does.
        if (CKvContainer* parent = FromWindow(::GetParent(m_hWnd)))
            if (parent->GetLayout())
                parent->GetLayout()->RemoveComponent(this);
        OnDestroy();
        result = Default();
        break;
    case WM_CLOSE:
        // Default handling of WM_CLOSE destroys the window, so a refused request must not reach
        // it.
        if (RequestClose())
            result = Default();
        break;
    case WM_ACTIVATE:
        OnActivate(
            LOWORD(wParam), WndSimpleOf(reinterpret_cast<HWND>(lParam)), HIWORD(wParam) != 0);
        // OnActivate may have destroyed the window, in which case there is nothing left for
        // default handling.
        if (IsWindow(m_hWnd))
            result = Default();
        break;
    case WM_MOUSEACTIVATE:
        // MA_NOACTIVATE leaves the window inactive but still lets the click through.
        result = IsActivateOnClick() ? Default() : MA_NOACTIVATE;
        break;
    case WM_SETFOCUS:
        Default();
        OnFocusGained(WndSimpleOf(reinterpret_cast<HWND>(wParam)));
        break;
    case WM_KILLFOCUS:
        Default();
        OnFocusLost(WndSimpleOf(reinterpret_cast<HWND>(wParam)));
        break;
    case WM_CHAR:
        Default();
        // The low word of lParam is the repeat count, the high word the key flags.
        OnKeyTyped(UINT(wParam & 0xFFFF), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_KEYDOWN:
        Default();
        OnKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_KEYUP:
        Default();
        OnKeyUp(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_LBUTTONDOWN:
        Default();
        OnLButtonDown(UINT(wParam), ClientPointOf(lParam));
        // Runs after the ordinary press, so a triple click is reported in addition to it. The
        // press may already have destroyed the window, which TestTripleClick checks for.
        TestTripleClick(UINT(wParam), ClientPointOf(lParam));
        break;
    case WM_LBUTTONUP:
        Default();
        OnLButtonUp(UINT(wParam), ClientPointOf(lParam));
        break;
    case WM_LBUTTONDBLCLK:
        // Stored before any handler runs, as the reference point for the next left press.
        m_lastDoubleClick = GetMessageTime();
        Default();
        OnLButtonDblClk(UINT(wParam), ClientPointOf(lParam));
        break;
    case WM_RBUTTONDOWN:
        Default();
        OnRButtonDown(UINT(wParam), ClientPointOf(lParam));
        break;
    case WM_RBUTTONUP:
        Default();
        OnRButtonUp(UINT(wParam), ClientPointOf(lParam));
        break;
    case WM_RBUTTONDBLCLK:
        Default();
        OnRButtonDblClk(UINT(wParam), ClientPointOf(lParam));
        break;
    case WM_MBUTTONDOWN:
        Default();
        OnMButtonDown(UINT(wParam), ClientPointOf(lParam));
        break;
    case WM_MBUTTONUP:
        Default();
        OnMButtonUp(UINT(wParam), ClientPointOf(lParam));
        break;
    case WM_MBUTTONDBLCLK:
        Default();
        OnMButtonDblClk(UINT(wParam), ClientPointOf(lParam));
        break;
    case WM_MOUSEMOVE:
        Default();
        OnMouseMove(UINT(wParam), ClientPointOf(lParam));
        break;
    case WM_MOUSEWHEEL: {
        // No parent gets the wheel as well; a window that has nothing to scroll sends it on to
        // the one under the pointer.
        const HWND window = m_hWnd;
        // The handle was saved beforehand because an action run here can destroy the window and
        // clear m_hWnd; the test below needs the old value.
        OnMouseWheel(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam), ClientPointOf(lParam));
        if (!ScrollsByWheel() && !IsDeletePending() && ::IsWindow(window))
            PassWheelOn(wParam, lParam);
        break;
    }
    case WM_MOUSELEAVE:
        OnLeave();
        break;
    case WM_TIMER:
        OnTimer(wParam);
        break;
    case WM_MOVE:
        Default();
        OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), true);
        break;
    case WM_WINDOWPOSCHANGED: {
        const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
        // Layouts rely on a size message even when the size is the same; a pure move is not
        // passed on at all.
        if (!position || (position->flags & SWP_NOSIZE))
            break;
        Default();
        // Default handling sends further messages, whose handlers may destroy the window.
        if (!IsWindow(m_hWnd))
            break;
        const UINT type = IsIconic(m_hWnd) ? SIZE_MINIMIZED
            : IsZoomed(m_hWnd)             ? SIZE_MAXIMIZED
                                           : SIZE_RESTORED;
        OnSize(type, position->cx, position->cy, true);
        break;
    }
    case WM_SIZING:
        OnSizing(UINT(wParam), reinterpret_cast<RECT*>(lParam));
        result = TRUE;
        break;
    case WM_PAINT:
        // No default handling is needed, since the CPaintDC in OnPaint validates the update
        // region.
        OnPaint();
        break;
    case WM_ERASEBKGND: {
        CDC dc;
        // The device context belongs to the sender. It is detached again so that the CDC
        // destructor does not delete it.
        dc.Attach(reinterpret_cast<HDC>(wParam));
        result = OnEraseBackground(&dc) ? TRUE : FALSE;
        dc.Detach();
        break;
    }
    case WM_SETFONT:
        OnSetFont(reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
        break;
    case WM_GETMINMAXINFO:
        if (lParam)
            OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case WM_COPYDATA:
        // The sender learns whether the word was taken.
        result = OnCopyData(reinterpret_cast<COPYDATASTRUCT*>(lParam)) ? TRUE : FALSE;
        break;
    case WM_SETCURSOR:
        if (m_cursor) {
            // Answering TRUE stops further cursor handling, which would otherwise put the class
            // cursor back.
            SetCursor(m_cursor);
            result = TRUE;
        } else {
            result = Default();
        }
        break;
    default:
        result = CWnd::WindowProc(message, wParam, lParam);
        break;
    }
    // Every case leaves by break, so this balances BeginUse on each path. A pending deletion can
    // happen here; after it only the local result may be used.
    EndUse();
    return result;
}

// The wheel's target is the window under the pointer or its nearest ancestor that scrolls by the
// wheel; none when the pointer is over this window (or a part of it that does not scroll), and
// none in a disabled window, which hears no mouse input (the owner of a modal dialog).
void CKvWndSimple::PassWheelOn(WPARAM wParam, LPARAM lParam)
{
    const HWND under = ::WindowFromPoint(ClientPointOf(lParam));
    HWND target = nullptr;
    // The walk goes on to the top even after a target is found, because a disabled window or this
    // window further up still cancels the forwarding. The first match is kept, so the innermost
    // scrolling component wins. As the target scrolls by the wheel itself, it does not pass the
    // message on again.
    for (HWND window = under; window; window = ::GetAncestor(window, GA_PARENT)) {
        if (window == m_hWnd || !::IsWindowEnabled(window))
            return;
        if (!target)
            if (const CKvWndSimple* component = WndSimpleOf(window))
                if (component->ScrollsByWheel())
                    target = window;
    }
    // Through the target's own message handling, which keeps it alive while its actions run.
    if (target)
        ::SendMessageW(target, WM_MOUSEWHEEL, wParam, lParam);
}

// A left press within the double-click time after a double click is also a triple click. Both
// moments are message times of the one clock.
void CKvWndSimple::TestTripleClick(UINT flags, POINT point)
{
    if (!m_lastDoubleClick || IsDeletePending())
        return;
    // Without a UI manager the time is 0, and no press counts as a triple click.
    const INT doubleClickTime
        = GetUIManager() ? FindUIDefault(u"system.mouse.doubleClickTime").AsNumber() : 0;
    // Unsigned subtraction stays right when the message clock wraps around. With a limit of 500, a
    // double click at 10000 and a press at 10400 give 400, a triple click; a press at 10600 does
    // not.
    const DWORD elapsed = DWORD(GetMessageTime()) - DWORD(*m_lastDoubleClick);
    if (doubleClickTime > 0 && elapsed <= DWORD(doubleClickTime))
        OnLButtonTripleClk(flags, point);
}

void CKvWndSimple::RedrawForMouseOver()
{
    // The look of the mouse-over state shows at once.
    if (GetSettings() && GetSettings()->HasStateBit(1) && IsWindow(m_hWnd))
        ::RedrawWindow(
            m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CKvWndSimple::TrackMouse()
{
    // A TME_LEAVE request is used up by one WM_MOUSELEAVE. The flag keeps moves from asking again
    // until OnLeave clears it. A disabled component is tracked too, but gets no mouse-over state.
    if (!IsMouseTracking() && IsWindow(m_hWnd)) {
        TRACKMOUSEEVENT track {sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&track);
        SetMouseTracking(true);
        if (!IsDisabled()) {
            SetMouseOver(true);
            RedrawForMouseOver();
        }
    }
    // Outside the test above, so the cursor is set again on every call and not just on entry.
    if (m_cursor)
        SetCursor(m_cursor);
}

void CKvWndSimple::OnLeave()
{
    // WM_MOUSELEAVE carries no position, so the current one is fetched and converted to client
    // coordinates.
    POINT cursor {};
    GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    // Runs while the tracking and mouse-over flags are still set; they are cleared afterwards.
    OnMouseLeave(0, cursor);
    SetMouseTracking(false);
    if (!IsDisabled() && GetSettings()) {
        SetMouseOver(false);
        RedrawForMouseOver();
    }
    if (m_cursor)
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void CKvWndSimple::OnSetFont(HFONT font, bool redraw)
{
    LOGFONTW description {};
    // A null or unreadable font leaves the current one in place.
    if (!font || !GetObjectW(font, sizeof(description), &description))
        return;
    // A negative lfHeight is a character height in pixels: -16 at 96 pixels per inch gives 12
    // points.
    const INT points = -MulDiv(description.lfHeight, 72, GetScreenLogPixelsY());
    // The component uses a font from the cache that matches the description; the handle passed in
    // is read but not kept.
    CKvFont* shared = GetFontCache()->GetFont(description.lfFaceName, points, description.lfWidth,
        description.lfCharSet, description.lfWeight, description.lfItalic, description.lfUnderline,
        description.lfStrikeOut);
    SetFont(shared, false, 0);
    if (redraw)
        InvalidateWindow(true);
}

void CKvWndSimple::InvalidateWindow(bool erase)
{
    if (IsWindow(m_hWnd))
        ::InvalidateRect(m_hWnd, nullptr, erase ? TRUE : FALSE);
}

void CKvWndSimple::SetCursorResource(const WCHAR* id)
{
    // System cursors are shared, so there is nothing to destroy when the cursor is replaced.
    m_cursor = LoadCursorW(nullptr, id);
}

void CKvWndSimple::CopyFrom(const CKvCloneable* source, bool deep, bool skip)
{
    // The container part goes first, so that the owner window and tracking flag set below have the
    // last word over whatever it copied.
    CKvContainer::CopyFrom(source, deep, skip);
    if (skip)
        return;
    const auto* other = dynamic_cast<const CKvWndSimple*>(source);
    if (!other || other == this)
        return;
    // The copy is a component without a window of its own yet.
    SetOwnerWindow(this);
    SetMouseTracking(false);
    m_typeName = other->m_typeName;
    // Both components then share one listener; it is not cloned, even for a deep copy.
    m_dragListener = other->m_dragListener;
    m_cursor = nullptr;
    m_lastDoubleClick.reset();
}

CKvContainer* CKvWndSimple::GetFrame()
{
    if (IsFrame())
        return this;
    // Climbs parent by parent. It stops at a frame, or at the last component whose platform parent
    // is not a component window or which has no window yet.
    CKvContainer* parent = IsWindow(m_hWnd) ? FromWindow(::GetParent(m_hWnd)) : nullptr;
    return parent ? parent->GetFrame() : this;
}

void CKvWndSimple::PostNcDestroy()
{
    // Deletion waits until the use counts taken by running WindowProc calls are released, so an
    // object that gets a window must be allocated with new.
    DeleteWhenUnused();
}

INT CKvWndSimple::OnCreate(CREATESTRUCTW*)
{
    return 0;
}

void CKvWndSimple::OnDestroy()
{
}

void CKvWndSimple::OnPaint()
{
    CPaintDC dc(this);
    PaintWindow(&dc);
}

DROPEFFECT CKvWndSimple::OnDragEnter(COleDataObject* data, DWORD keyState, POINT point)
{
    // The listener is told but has no say in the answer, which is copy even without a listener.
    if (m_dragListener)
        m_dragListener->DragEnter(this, data, keyState, point);
    return DROPEFFECT_COPY;
}

void CKvWndSimple::OnDragLeave()
{
    if (m_dragListener)
        m_dragListener->DragLeave(this);
}

DROPEFFECT CKvWndSimple::OnDragOver(COleDataObject* data, DWORD keyState, POINT point)
{
    if (m_dragListener)
        m_dragListener->DragOver(this, data, keyState, point);
    return DROPEFFECT_COPY;
}

BOOL CKvWndSimple::OnDrop(COleDataObject* data, DROPEFFECT effect, POINT point)
{
    if (m_dragListener)
        m_dragListener->Drop(this, data, effect, point);
    // The drop counts as accepted whether or not a listener is set.
    return TRUE;
}

DROPEFFECT CKvWndSimple::OnDropEx(
    COleDataObject* data, DROPEFFECT defaultEffect, DROPEFFECT, POINT point)
{
    // Passes on the default effect and ignores the list of allowed ones. The answer 1 equals
    // DROPEFFECT_COPY.
    OnDrop(data, defaultEffect, point);
    return 1;
}

void CKvWndSimple::OnGetMinMaxInfo(MINMAXINFO* info)
{
    SIZE minimum {};
    GetMinimumSize(&minimum);
    // The other limits stay as the system filled them in. This message can arrive while the window
    // is still being created, so GetMinimumSize must work at that point.
    info->ptMinTrackSize = POINT {minimum.cx, minimum.cy};
}

void CKvWndSimple::OnSizing(UINT, RECT*)
{
}
