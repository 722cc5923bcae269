/*
 * Runs a top-level skin window from creation through placement, resizing, tray use and modal runs
 * to closing. OnSize rebuilds the handle rectangles, and HandleAt searches them whenever a move, a
 * resize or a cursor change starts. Centering, topmost changes and tray placement go through
 * SetWindowPosInScreen, which keeps a moved frame inside the work area. DoModal pumps messages
 * until the result, the visibility or the window changes, so a RequestClose that merely hides the
 * frame still ends its run. The parent is held as a window handle and looked up again at each use.
 */
#include "toolkit/windows/CKvFrame.h"

#include "framework/base/CKvString.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Icon.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/Cursors.h"
#include "toolkit/core/CKvLayoutManager.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/core/KvToolkitState.h"

#include <algorithm>
#include <string_view>

namespace {

// The hit-test code of each resize handle, in the order of the handles.
constexpr std::array<LRESULT, 8> kHandleCodes {
    HTTOP, HTRIGHT, HTBOTTOM, HTLEFT, HTTOPLEFT, HTTOPRIGHT, HTBOTTOMRIGHT, HTBOTTOMLEFT};
constexpr INT kTrayIconSize = 16;

// True for an empty name as well, which SetIcon then reads as number 0 and ignores.
bool IsDigitsOnly(std::u16string_view name)
{
    return std::ranges::all_of(name, [](char16_t unit) { return unit >= u'0' && unit <= u'9'; });
}

// Twice the border of the style: a sizing border, a dialog border or a thin one.
SIZE BorderGrowth(DWORD style)
{
    // The order matters: a sizing border wins over a dialog border. WS_DLGFRAME is one of the two
    // bits of WS_CAPTION, so a captioned window that cannot be sized gets the dialog border.
    if (style & WS_THICKFRAME)
        return SIZE {2 * GetSystemMetrics(SM_CXFRAME), 2 * GetSystemMetrics(SM_CYFRAME)};
    if (style & WS_DLGFRAME)
        return SIZE {2 * GetSystemMetrics(SM_CXDLGFRAME), 2 * GetSystemMetrics(SM_CYDLGFRAME)};
    return SIZE {2 * GetSystemMetrics(SM_CXBORDER), 2 * GetSystemMetrics(SM_CYBORDER)};
}

bool HasCaptionOrSizingBorder(DWORD style)
{
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a plain
    // WS_BORDER does not count as a caption.
    return (style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME) != 0;
}

CKvAppSI* Script()
{
    return CKvAppSI::Get();
}

// The caller owns the icon and must destroy it.
HICON IconOfImage(const WCHAR* name, INT size)
{
    return CKvGUIUtils::CreateIconFromImage(name, true, 0, 0, size, size);
}

} // namespace

CKvFrame::CKvFrame(CKvWndSettings* settings)
    : CKvWndSimple(settings)
{
    if (const CKvString* text = settings ? settings->GetText() : nullptr)
        if (text->GetText())
            m_title = text->GetText();
    // The index is the hit-test code itself; the highest one used, HTBOTTOMRIGHT, is 17, the last
    // slot of the array. Slots without a resize cursor stay null. These are shared system cursors,
    // so the destructor leaves them alone.
    m_cursors[HTLEFT] = m_cursors[HTRIGHT] = LoadCursorW(nullptr, IDC_SIZEWE);
    m_cursors[HTTOP] = m_cursors[HTBOTTOM] = LoadCursorW(nullptr, IDC_SIZENS);
    m_cursors[HTTOPLEFT] = m_cursors[HTBOTTOMRIGHT] = LoadCursorW(nullptr, IDC_SIZENWSE);
    m_cursors[HTTOPRIGHT] = m_cursors[HTBOTTOMLEFT] = LoadCursorW(nullptr, IDC_SIZENESW);
}

CKvFrame::~CKvFrame()
{
    // The window icon and the tray icon are separate handles, each destroyed once.
    if (m_icon)
        DestroyIcon(m_icon);
    if (m_tray.hIcon)
        DestroyIcon(m_tray.hIcon);
}

BOOL CKvFrame::CreateFrame(DWORD style, CWnd* parent)
{
    if (style == 0)
        style = WS_POPUP;
    m_style = style;
    auto* parentFrame = dynamic_cast<CKvFrame*>(parent);
    // A parent that is not a CKvFrame is dropped here, and the window is then created without an
    // owner.
    m_parentFrame = parentFrame ? parentFrame->GetSafeHwnd() : nullptr;
    SIZE minimum {};
    GetMinimumSize(&minimum);
    // -1 means no preferred size, judged for each dimension alone: a preferred 400 by -1 with a
    // minimum of 200 by 150 gives 400 by 150.
    const INT width = GetPreferredWidth() == -1 ? minimum.cx : GetPreferredWidth();
    const INT height = GetPreferredHeight() == -1 ? minimum.cy : GetPreferredHeight();
    return CreateEx(0, u"", m_title && !m_title->empty() ? m_title->c_str() : u"KvFrame", style,
        RECT {0, 0, width, height}, parentFrame);
}

BOOL CKvFrame::PreCreateWindow(CREATESTRUCTW& create)
{
    create.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    create.hMenu = nullptr;
    if (m_title && !m_title->empty())
        create.lpszName = m_title->c_str();
    // No class style: a frame sees no double clicks.
    create.lpszClass = AfxRegisterWndClass(0);
    return CWnd::PreCreateWindow(create);
}

INT CKvFrame::OnCreate(CREATESTRUCTW*)
{
    ::SetMenu(m_hWnd, nullptr);
    return 0;
}

void CKvFrame::OnDestroy()
{
    // The shell knows the icon by window handle and id, so it is removed while the window still
    // exists.
    if (m_trayShown)
        Shell_NotifyIconW(NIM_DELETE, &m_tray);
    m_trayShown = false;
    CKvWndSimple::OnDestroy();
}

CKvFrame* CKvFrame::GetParentFrame() const
{
    return dynamic_cast<CKvFrame*>(WndSimpleOf(m_parentFrame));
}

LRESULT CKvFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETCURSOR:
        // Answering TRUE ends the cursor handling here; passing the message on could put another
        // cursor in place of the hourglass.
        if (m_waitCount > 0) {
            RestoreWaitCursor();
            return TRUE;
        }
        break;
    case WM_ACTIVATEAPP: {
        // Default handling runs first, then a frame in tray mode hides when the whole application
        // loses activation (wParam is 0).
        const LRESULT result = Default();
        if (m_trayMode && !wParam && IsVisible())
            SetVisible(false, false, false);
        return result;
    }
    case kTrayCallback:
        OnTrayCallback(wParam, lParam);
        return 0;
    case kDestroyMessage:
        DestroyWindow();
        return 0;
    default:
        break;
    }
    return CKvWndSimple::WindowProc(message, wParam, lParam);
}

void CKvFrame::SetTitle(const CKvString* text)
{
    // A missing text changes nothing, but an empty one is accepted and clears the window text.
    if (!text || !text->GetText())
        return;
    m_title = text->GetText();
    if (IsWindow(m_hWnd))
        SetWindowTextW(m_hWnd, m_title->c_str());
    // The settings receive a clone of their own, so the caller keeps the text it passed in.
    if (GetSettings())
        GetSettings()->SetText(text->Clone().release(), true);
}

void CKvFrame::Relocalize(bool repaint)
{
    // The base class goes first, and the title is then copied afresh from the settings' text.
    CKvWndSimple::Relocalize(repaint);
    const CKvString* text = GetSettings() ? GetSettings()->GetText() : nullptr;
    if (!text || !text->GetText())
        return;
    m_title = text->GetText();
    if (IsWindow(m_hWnd))
        SetWindowTextW(m_hWnd, m_title->c_str());
}

void CKvFrame::SetIcon(const WCHAR* name)
{
    const std::u16string_view view = name ? std::u16string_view(name) : std::u16string_view();
    HICON icon = nullptr;
    if (IsDigitsOnly(view)) {
        // Resource numbers are 16-bit: a longer number names none.
        ULONG_PTR number = 0;
        // The cap is applied at every digit, so a number of any length cannot wrap round to a
        // small valid one: "70000" sticks at 65536 and loads nothing.
        for (const char16_t digit : view)
            number = std::min<ULONG_PTR>(number * 10 + (digit - u'0'), 0x10000);
        // Loaded without LR_SHARED, so the handle belongs to the frame and may be destroyed when
        // it is replaced.
        if (number > 0 && number < 0x10000)
            icon = static_cast<HICON>(
                LoadImageW(nullptr, MAKEINTRESOURCEW(number), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    } else {
        icon = CKvGUIUtils::CreateIconFromImage(name, true, -1, -1, -1, -1);
    }
    if (!icon)
        return;
    if (m_icon)
        DestroyIcon(m_icon);
    m_icon = icon;
    if (IsWindow(m_hWnd))
        SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
}

void CKvFrame::Minimize()
{
    if (IsWindow(m_hWnd))
        SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void CKvFrame::MaximizeRestore()
{
    if (!IsWindow(m_hWnd))
        return;
    // The command is sent, not posted, so it has been handled when this returns. A handler may
    // have destroyed the window meanwhile, hence the second IsWindow test.
    SendMessageW(m_hWnd, WM_SYSCOMMAND, m_maximized ? SC_RESTORE : SC_MAXIMIZE, 0);
    // The window's own state, whatever the command did.
    if (IsWindow(m_hWnd))
        m_maximized = IsZoomed(m_hWnd) != FALSE;
}

void CKvFrame::SetOnTop(bool on)
{
    if (on || m_onTop)
        SetWindowPosInScreen(this, on ? CKvGUIUtils::kTopmost : CKvGUIUtils::kNotTopmost, 0, 0,
            SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE, 0, 0);
    // RestoreAfterModal reads this flag to put a parent frame back on top after a modal run.
    m_onTop = on;
}

void CKvFrame::SetWaitCursor(bool on)
{
    // Each hourglass of the window system's count is given back once.
    if (on) {
        // Calls nest: after two calls with on and one with off the count is 1 and the hourglass
        // stays.
        ++m_waitCount;
        BeginWaitCursor();
        return;
    }
    if (m_waitCount > 0) {
        --m_waitCount;
        EndWaitCursor();
    }
    // Reached by a surplus off as well, which just sets the arrow again.
    if (m_waitCount == 0)
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void CKvFrame::CenterWindow()
{
    if (!IsWindow(m_hWnd))
        return;
    const CKvFrame* parent = GetParentFrame();
    // A minimised window's rectangle is not where the user sees the frame, so such a parent cannot
    // serve as the centre.
    if (!parent || !parent->IsVisible() || IsIconic(parent->GetSafeHwnd())) {
        CWnd::CenterWindow(nullptr);
        return;
    }
    RECT outer {};
    RECT own {};
    ::GetWindowRect(parent->GetSafeHwnd(), &outer);
    ::GetWindowRect(m_hWnd, &own);
    // The midpoint of the parent less half the own width: a parent from 100 to 900 and a frame 300
    // wide give 500 - 150 = 350.
    const INT x = (outer.left + outer.right) / 2 - (own.right - own.left) / 2;
    const INT y = (outer.top + outer.bottom) / 2 - (own.bottom - own.top) / 2;
    SetWindowPosInScreen(this, CKvGUIUtils::kAfterWindow, x, y, SWP_NOSIZE | SWP_NOZORDER, 0, 0);
}

// Answers false for a missing frame or one without a window. The width and height passed in leave
// out the border, which is added here for styles where the window system draws one.
bool CKvFrame::SetWindowPosInScreen(
    CKvFrame* frame, int order, INT x, INT y, UINT flags, INT width, INT height)
{
    if (!frame || !IsWindow(frame->GetSafeHwnd()))
        return false;
    const DWORD style = DWORD(GetWindowLongPtrW(frame->GetSafeHwnd(), GWL_STYLE));
    if (!(flags & SWP_NOSIZE) && HasCaptionOrSizingBorder(style)) {
        const SIZE growth = BorderGrowth(style);
        width += growth.cx;
        height += growth.cy;
    }
    RECT current {};
    ::GetWindowRect(frame->GetSafeHwnd(), &current);
    // With SWP_NOSIZE the callers pass 0 for the size, so the clamping below has to use the
    // window's current one.
    const INT placedWidth = flags & SWP_NOSIZE ? current.right - current.left : width;
    const INT placedHeight = flags & SWP_NOSIZE ? current.bottom - current.top : height;
    RECT area {};
    // With SWP_NOMOVE the position means nothing and is left alone; it is also kept as given when
    // no work area is found. In an area ending at 1920, a frame 400 wide asked for at 1700 lands
    // at 1520. One 1000 wide in an area from 0 to 800 lands at -200, so its right edge stays
    // visible.
    if (!(flags & SWP_NOMOVE) && CKvGUIUtils::GetWorkArea(POINT {x, y}, &area)) {
        // The right and bottom edges win over the left and top ones.
        x = std::max<INT>(x, area.left);
        if (x + placedWidth > area.right)
            x = area.right - placedWidth;
        y = std::max<INT>(y, area.top);
        if (y + placedHeight > area.bottom)
            y = area.bottom - placedHeight;
    }
    return CKvGUIUtils::SetWindowPos(frame, order, nullptr, x, y, width, height, flags);
}

void CKvFrame::ShowTrayIcon(bool show)
{
    // The mode is stored even without a window; no icon is added until a later call finds one.
    m_trayMode = show;
    if (!IsWindow(m_hWnd))
        return;
    // A zero cbSize marks the first use. The structure is filled once and serves later adds and
    // deletes.
    if (!m_trayShown && !m_tray.cbSize) {
        m_tray.cbSize = sizeof(m_tray);
        m_tray.hWnd = m_hWnd;
        m_tray.uID = kTrayIconId;
        m_tray.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        m_tray.uCallbackMessage = kTrayCallback;
        // The same image is made twice because the tray and the window each own a handle, and
        // SetIcon may destroy the window's one at any time.
        m_tray.hIcon = IconOfImage(u"icons", kTrayIconSize);
        if (const HICON icon = IconOfImage(u"icons", kTrayIconSize)) {
            if (m_icon)
                DestroyIcon(m_icon);
            m_icon = icon;
            SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
        }
        const CKvString* text = GetSettings() ? GetSettings()->GetText() : nullptr;
        const std::u16string_view tip
            = text && text->GetText() ? std::u16string_view(text->GetText()) : u"Unknown";
        // szTip holds 128 units, so a tip of 200 is cut to 127 and the terminator goes in the last
        // place.
        const size_t length = std::min(tip.size(), kTrayTipLength);
        std::copy_n(tip.begin(), length, m_tray.szTip);
        m_tray.szTip[length] = 0;
    }
    if (show) {
        // Adding an icon that is already there fails, so the flag keeps its earlier true value;
        // otherwise OnDestroy would leave the icon behind.
        m_trayShown = Shell_NotifyIconW(NIM_ADD, &m_tray) != FALSE || m_trayShown;
    } else if (m_trayShown) {
        Shell_NotifyIconW(NIM_DELETE, &m_tray);
        m_trayShown = false;
    }
}

void CKvFrame::OnTrayCallback(WPARAM id, LPARAM mouseMessage)
{
    // Only a right-button press on the frame's own icon counts. It toggles the frame: a visible
    // one hides, a hidden one appears at the pointer.
    if (id != kTrayIconId || UINT(mouseMessage) != WM_RBUTTONDOWN)
        return;
    if (IsVisible()) {
        SetWindowPosInScreen(
            this, CKvGUIUtils::kNotTopmost, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE, 0, 0);
        SetVisible(false, false, false);
        return;
    }
    POINT pointer {};
    GetCursorPos(&pointer);
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    // A client rectangle starts at (0, 0), so right and bottom are its size. The frame opens up
    // and to the left of the pointer: a pointer at (1900, 1060) and a client of 300 by 200 ask for
    // (1600, 860), before clamping.
    SetWindowPosInScreen(this, CKvGUIUtils::kTopmost, pointer.x - client.right,
        pointer.y - client.bottom, SWP_NOSIZE, 0, 0);
    SetVisible(true, true, false);
}

void CKvFrame::SetResizeBorders(INT top, INT bottom, INT left, INT right)
{
    m_borderTop = top;
    m_borderBottom = bottom;
    m_borderLeft = left;
    m_borderRight = right;
    // Without a window the new widths are just stored, and the first OnSize that is not a minimise
    // uses them.
    if (IsWindow(m_hWnd)) {
        RECT client {};
        ::GetClientRect(m_hWnd, &client);
        UpdateResizingBorders(client.right, client.bottom);
    }
}

void CKvFrame::UpdateResizingBorders(INT w, INT h)
{
    const INT top = m_borderTop;
    const INT bottom = m_borderBottom;
    const INT left = m_borderLeft;
    const INT right = m_borderRight;
    // The order must match kHandleCodes, since HandleAt pairs the two by index. Edges stop where
    // the corners begin: at 400 by 300 with borders of 20, the right edge is (380, 20) to (400,
    // 280) and the bottom-right corner (380, 280) to (400, 300).
    m_handles = {{
        {left, 0, w - right, top},
        {w - right, top, w, h - bottom},
        {left, h - bottom, w - right, h},
        {0, top, left, h - bottom},
        {0, 0, left, top},
        {w - right, 0, w, top},
        {w - right, h - bottom, w, h},
        {0, h - bottom, left, h},
    }};
}

INT CKvFrame::HandleAt(POINT clientPoint) const
{
    // PtInRect leaves out the right and bottom sides of a rectangle, so a point on a shared line
    // belongs to one handle. A point in none of them counts as caption, which lets the frame be
    // dragged by its body.
    for (size_t index = 0; index < m_handles.size(); ++index)
        if (PtInRect(&m_handles[index], clientPoint))
            return INT(kHandleCodes[index]);
    return INT(HTCAPTION);
}

INT CKvFrame::HitTestBorder(INT x, INT y, INT defaultCode)
{
    // A border drawn by the window system is hit-tested by it too, so the caller's default is
    // passed back.
    if (HasCaptionOrSizingBorder(DWORD(GetWindowLongPtrW(m_hWnd, GWL_STYLE))))
        return defaultCode;
    // 0 is HTNOWHERE: a maximised frame offers no handle to resize by.
    if (m_maximized)
        return 0;
    POINT point {x, y};
    ::ScreenToClient(m_hWnd, &point);
    return HandleAt(point);
}

POINT CKvFrame::CursorInClient() const
{
    POINT cursor {};
    GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    return cursor;
}

bool CKvFrame::StartMover()
{
    if (m_maximized || !IsWindow(m_hWnd))
        return true;
    // A press on a resize handle must not start a move, so only the caption area goes on.
    if (HandleAt(CursorInClient()) == HTCAPTION) {
        // The window system's move loop needs the mouse for itself. Adding HTCAPTION to SC_MOVE
        // starts the drag under the pointer at once, where plain SC_MOVE would first wait for a
        // key or a mouse move.
        ReleaseCapture();
        SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
    }
    return true;
}

bool CKvFrame::StartResizing()
{
    if (!IsWindow(m_hWnd))
        return false;
    POINT cursor {};
    GetCursorPos(&cursor);
    // The default of -1 lies outside the range tested next, so frames with a system border or
    // caption are refused.
    const INT code = HitTestBorder(cursor.x, cursor.y, -1);
    if (code < HTLEFT || code > HTBOTTOMRIGHT)
        return false;
    // Capture is given up before the sizing loop takes the mouse. As an example of the mapping,
    // HTBOTTOMRIGHT is 17, and 17 - 10 + 1 gives 8, WMSZ_BOTTOMRIGHT.
    ReleaseCapture();
    // HTLEFT to HTBOTTOMRIGHT map onto WMSZ_LEFT to WMSZ_BOTTOMRIGHT in order.
    SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_SIZE + WPARAM(code - HTLEFT + WMSZ_LEFT), 0);
    return true;
}

INT CKvFrame::SetResizingCursor()
{
    if (!IsWindow(m_hWnd))
        return -1;
    POINT cursor {};
    GetCursorPos(&cursor);
    const INT code = HitTestBorder(cursor.x, cursor.y, -1);
    // The range test comes before the lookup because the code may be -1. Codes such as HTCAPTION
    // have a null slot and leave the cursor unchanged.
    if (code >= 0 && size_t(code) < m_cursors.size() && m_cursors[code])
        SetCursor(m_cursors[code]);
    return code;
}

void CKvFrame::SetVisible(bool visible, bool activate, bool repaint)
{
    // There is no return between BeginUse and EndUse, so the two stay paired.
    BeginUse();
    CKvWndSimple::SetVisible(visible, activate, repaint);
    if (CKvAppSI* script = Script()) {
        // Showing without activation leaves the script's active component alone. Hiding hands it
        // to the parent frame, if there is one.
        if (visible && activate)
            script->SetActiveComponent(this);
        else if (!visible)
            if (CKvFrame* parent = GetParentFrame())
                script->SetActiveComponent(parent);
    }
    EndUse();
}

void CKvFrame::OnActivate(UINT state, CWnd* other, bool minimized)
{
    CKvWndSimple::OnActivate(state, other, minimized);
    if (m_trayMode) {
        // Losing activation can arrive here and through WM_ACTIVATEAPP; the visibility test keeps
        // the frame from being hidden twice.
        if (state == WA_INACTIVE && IsVisible())
            SetVisible(false, false, false);
    } else if (state == WA_ACTIVE || state == WA_CLICKACTIVE) {
        if (CKvAppSI* script = Script())
            script->SetActiveComponent(this);
    }
}

bool CKvFrame::OnCopyData(COPYDATASTRUCT* data)
{
    if (CKvAppSI* script = Script())
        script->OnCopyData(GetId(), this, data);
    return true;
}

void CKvFrame::OnSize(UINT type, INT width, INT height, bool redraw)
{
    // Both flags are set before the base class runs, so code it calls already sees the new state.
    m_maximized = type == SIZE_MAXIMIZED;
    m_minimized = type == SIZE_MINIMIZED;
    CKvWndSimple::OnSize(type, width, height, redraw);
    // A minimised window has no useful client size, so the handles and the layout keep those of
    // the last real one.
    if (m_minimized)
        return;
    UpdateResizingBorders(width, height);
    if (GetLayout())
        GetLayout()->LayoutContainer(this, -1, -1);
}

void CKvFrame::OnSizing(UINT edge, RECT* rect)
{
    if (!rect)
        return;
    SIZE minimum {};
    GetMinimumSize(&minimum);
    const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
    const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
    // The dragged sides give way; a bare left or top edge holds only its own dimension.
    if (rect->right - rect->left < minimum.cx && edge != WMSZ_TOP) {
        // With a minimum width of 200 and a rectangle from 500 to 600, dragging the left edge
        // moves left to 400, while dragging the right one moves right to 700.
        if (left)
            rect->left = rect->right - minimum.cx;
        else
            rect->right = rect->left + minimum.cx;
    }
    if (rect->bottom - rect->top < minimum.cy && edge != WMSZ_LEFT) {
        if (top)
            rect->top = rect->bottom - minimum.cy;
        else
            rect->bottom = rect->top + minimum.cy;
    }
}

// The base class fills the structure first, and only the maximised size is replaced, so that a
// frame without a caption does not cover the taskbar. The borders are added on top: a work area of
// 1920 by 1040 with sizing borders of 4 gives 1928 by 1048.
void CKvFrame::OnGetMinMaxInfo(MINMAXINFO* info)
{
    CKvWndSimple::OnGetMinMaxInfo(info);
    RECT own {};
    ::GetWindowRect(m_hWnd, &own);
    RECT area {};
    if (!CKvGUIUtils::GetWorkArea(POINT {own.left, own.top}, &area))
        return;
    const SIZE growth = BorderGrowth(DWORD(GetWindowLongPtrW(m_hWnd, GWL_STYLE)));
    info->ptMaxSize
        = POINT {area.right - area.left + growth.cx, area.bottom - area.top + growth.cy};
}

bool CKvFrame::IsMainFrame() const
{
    const CKvAppSI* script = Script();
    const CKvContainer* main = script ? script->GetMainObject() : nullptr;
    // The match is by id, not by address.
    return main && main->GetId() == GetId();
}

bool CKvFrame::RequestClose()
{
    // A refusal stops everything before the script hears of a close.
    if (!AskClose())
        return false;
    // Script() is not null here, because IsMainFrame is true only when a script names a main
    // object.
    if (IsMainFrame())
        Script()->OnClose();
    if (m_closesForReal)
        return CKvWndSimple::RequestClose();
    // The base class takes its close steps here too, but its answer is dropped: the frame is
    // hidden and false tells the caller it was not closed.
    CKvWndSimple::RequestClose();
    SetVisible(false, false, false);
    // A modal loop waiting on the dialog wakes up and sees it hidden.
    if (m_dialog && IsWindow(m_hWnd))
        PostMessageW(m_hWnd, WM_NULL, 0, 0);
    return false;
}

// The frame's own close handling takes a close of itself or of a window inside it.
bool CKvFrame::HandlesClose(HWND target) const
{
    return target == m_hWnd || IsChild(m_hWnd, target);
}

INT CKvFrame::DoModal()
{
    // Without a window there is nothing to run, and the result of the last run is given back.
    if (!IsWindow(m_hWnd))
        return m_modalResult;
    BeginUse();
    // 0 means still running, so a caller has to set some other value to end the loop.
    m_modalResult = 0;
    const HWND parent = ::GetParent(m_hWnd);
    // A kept frame disabled by an outer modal run must be usable in its own.
    ::EnableWindow(m_hWnd, TRUE);
    bool parentWasDisabled = false;
    // EnableWindow answers whether the window was disabled before. That is kept so that an inner
    // run does not enable a parent an outer run had disabled.
    if (parent)
        parentWasDisabled = ::EnableWindow(parent, FALSE) != FALSE;
    else if (GetShellHooks().enableOtherFrames)
        GetShellHooks().enableOtherFrames(this, true);
    // The innermost run is at the back, where RestoreAfterModal looks for the outer one.
    ModalFrames().push_back(this);

    bool escaped = false;
    std::optional<int> quitCode;
    // The end conditions come before each fetch, so no fetched message is dropped.
    while (!escaped && IsVisible() && m_modalResult == 0 && IsWindow(m_hWnd)) {
        MSG message {};
        const BOOL fetched = GetMessageW(&message, nullptr, 0, 0);
        // GetMessageW has taken WM_QUIT off the queue, so its code is kept and posted again after
        // the cleanup; otherwise the outer loops would never see it.
        if (fetched == 0) {
            quitCode = int(message.wParam);
            break;
        }
        // On an error the message holds nothing to dispatch.
        if (fetched == -1)
            break;
        // The window system uses the low four bits of the command itself, so they are masked off.
        // Only posted commands pass through here; sent ones go straight to the window procedure.
        if (message.message == WM_SYSCOMMAND && (message.wParam & 0xFFF0) == SC_CLOSE) {
            const CKvAppSI* script = Script();
            const CKvContainer* main = script ? script->GetMainObject() : nullptr;
            const auto* target = FromWindow(message.hwnd);
            // A close aimed at the main window while another frame runs modally quits the program.
            if (main && target == main && !HandlesClose(message.hwnd)) {
                Script()->Quit();
                break;
            }
            if (HandlesClose(message.hwnd)) {
                SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
                break;
            }
        }
        if (message.message == WM_KEYDOWN) {
            const CKvWndSimple* target = WndSimpleOf(message.hwnd);
            const std::u16string_view type
                = target ? std::u16string_view(target->GetTypeName()) : std::u16string_view();
            // The edit controls keep Ctrl+C and Ctrl+V for their own text.
            const bool inEdit = type == u"KvEditClass" || type == u"KvMultiEditClass";
            // Alt must be up because AltGr is reported as Ctrl and Alt together, and would
            // otherwise trigger the shortcuts while typing.
            const bool ctrl = GetAsyncKeyState(VK_CONTROL) < 0 && GetAsyncKeyState(VK_MENU) >= 0;
            const KvShellHooks& hooks = GetShellHooks();
            // The key is still dispatched below; the loop ends at its next test, with the result
            // at 0 unless a handler sets it.
            if (message.wParam == VK_ESCAPE && IsCloseOnEsc())
                escaped = true;
            else if (ctrl && !inEdit && message.wParam == 'C' && hooks.copyDocument)
                hooks.copyDocument();
            else if (ctrl && !inEdit && message.wParam == 'V' && hooks.pasteDocument)
                hooks.pasteDocument();
        }
        CWinApp* application = AfxGetApp();
        // A message the application has consumed must not be dispatched a second time.
        if (!application || !application->PreTranslateMessage(&message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    // Taken out before RestoreAfterModal runs, so that the back of the list is then the enclosing
    // run.
    std::erase(ModalFrames(), this);
    const bool wasVisible = IsVisible();
    if (IsWindow(m_hWnd))
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
            SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    // Hiding through its close handling already told of it.
    if (wasVisible)
        FireEvent(u"onWndHide", this, false);
    // The window was hidden directly, not through SetVisible, so the flag is brought in line by
    // hand.
    SetVisibleFlag(false);
    RestoreAfterModal(parent, parentWasDisabled);
    if (quitCode)
        PostQuitMessage(*quitCode);
    // Copied before EndUse, so that no member is read after the frame is let go.
    const INT result = m_modalResult;
    EndUse();
    return result;
}

void CKvFrame::RestoreAfterModal(HWND parent, bool parentWasDisabled)
{
    // With a parent only that window was disabled, so only it is restored, to the state it had
    // before the run. Without one the hook had disabled the other frames, and it is called to undo
    // that.
    if (parent) {
        if (IsWindow(parent)) {
            ::EnableWindow(parent, parentWasDisabled ? FALSE : TRUE);
            ::UpdateWindow(parent);
        }
        if (auto* parentFrame = dynamic_cast<CKvFrame*>(WndSimpleOf(parent)))
            if (parentFrame->IsOnTop())
                SetWindowPosInScreen(
                    parentFrame, CKvGUIUtils::kTopmost, 0, 0, SWP_NOMOVE | SWP_NOSIZE, 0, 0);
        return;
    }
    const KvShellHooks& hooks = GetShellHooks();
    if (!hooks.enableOtherFrames)
        return;
    // If A runs and then B, both without a parent, the end of B first enables all the others and
    // then disables them again on behalf of A.
    hooks.enableOtherFrames(this, false);
    // An outer modal run still going keeps the others disabled.
    if (!ModalFrames().empty())
        hooks.enableOtherFrames(ModalFrames().back(), true);
}
