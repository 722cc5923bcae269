#include "toolkit/core/CKvWndSimple.h"

#include "platform/mfc/Dc.h"
#include "platform/win/Cursors.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/layout/CKvLayoutManager.h"

CKvWndSimple::CKvWndSimple(INT id, const WCHAR* text)
    : CKvContainer(this, id, text)
{
}

CKvWndSimple::CKvWndSimple(CKvWndSettings* settings)
    : CKvContainer(settings, this)
{
}

CKvWndSimple::~CKvWndSimple() = default;

BOOL CKvWndSimple::Create(CWnd* parent)
{
    return Create(
        RECT {0, 0, kDefaultWidth, kDefaultHeight}, parent, u"", u"", WS_CHILD | WS_VISIBLE);
}

BOOL CKvWndSimple::Create(
    const RECT& rect, CWnd* parent, const WCHAR* typeName, const WCHAR* windowName, DWORD style)
{
    if (!CWnd::Create(kClassName, windowName, style, rect, parent, static_cast<UINT>(GetId())))
        return FALSE;
    AfterCreate(rect, style, typeName);
    return TRUE;
}

BOOL CKvWndSimple::CreateEx(DWORD exStyle, const WCHAR* typeName, const WCHAR* windowName,
    DWORD style, const RECT& rect, CWnd* parent)
{
    if (!CWnd::CreateEx(exStyle, kClassName, windowName, style, rect.left, rect.top,
            rect.right - rect.left, rect.bottom - rect.top,
            parent ? parent->GetSafeHwnd() : nullptr,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(GetId()))))
        return FALSE;
    AfterCreate(rect, style, typeName);
    return TRUE;
}

void CKvWndSimple::AfterCreate(const RECT& rect, DWORD style, const WCHAR* typeName)
{
    if (typeName && *typeName)
        m_typeName = typeName;
    SetVisibleFlag((style & WS_VISIBLE) != 0);
    if (GetPreferredWidth() == -1 || GetPreferredHeight() == -1)
        SetPreferredSize(GetPreferredWidth() == -1 ? rect.right - rect.left : GetPreferredWidth(),
            GetPreferredHeight() == -1 ? rect.bottom - rect.top : GetPreferredHeight());
    OnSize(0, rect.right - rect.left, rect.bottom - rect.top, true);
}

BOOL CKvWndSimple::PreCreateWindow(CREATESTRUCTW& create)
{
    create.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    WNDCLASSW known {};
    if (!create.lpszClass || !GetClassInfoW(nullptr, create.lpszClass, &known))
        create.lpszClass = AfxRegisterWndClass(
            CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_PARENTDC, LoadCursorW(nullptr, IDC_ARROW));
    return CWnd::PreCreateWindow(create);
}

LRESULT CKvWndSimple::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // An action run from here may destroy the window: the object lives until this call ends.
    BeginUse();
    LRESULT result = 0;
    switch (message) {
    case WM_CREATE:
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
    case WM_PAINT:
        OnPaint();
        break;
    case WM_ERASEBKGND: {
        CDC dc;
        dc.Attach(reinterpret_cast<HDC>(wParam));
        result = OnEraseBackground(&dc) ? TRUE : FALSE;
        dc.Detach();
        break;
    }
    default:
        result = CWnd::WindowProc(message, wParam, lParam);
        break;
    }
    EndUse();
    return result;
}

void CKvWndSimple::PostNcDestroy()
{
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
