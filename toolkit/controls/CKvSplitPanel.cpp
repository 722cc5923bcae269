/*
 * Sends each divider move, whether from a caller, a drag or a resize, through SetDividerLocation,
 * which settles the position with the layout, lays out, stores it and tells of it. A drag runs
 * from StartResizing through DragTo to StopResizing; its mouse messages come either from the
 * divider, as screen points, or from the panel itself once it has the capture. Without continuous
 * mode only a line moves on the screen until the button is released.
 */
#include "toolkit/controls/CKvSplitPanel.h"

#include "platform/gdi/Gdi.h"
#include "toolkit/controls/CKvSplitListener.h"
#include "toolkit/layout/CKvSplitLayout.h"

#include <algorithm>

namespace {

// The all-zero rectangle is the mark for no line on the screen.
bool IsEmpty(const RECT& rect)
{
    return rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
}

} // namespace

CKvSplitPanel::CKvSplitPanel(INT id, INT orientation, INT dividerWidth)
    : CKvPanel(id)
    , m_orientation(orientation)
    , m_dividerWidth(dividerWidth)
    , m_layout(std::make_unique<CKvSplitLayout>(orientation))
    , m_divider(new CKvPanel(kDividerId))
{
    m_layout->SetDividerSize(dividerWidth);
    SetLayout(m_layout.get(), false);
    SetDividerLocation(0);
}

CKvSplitPanel::~CKvSplitPanel()
{
    if (!m_dividerHasWindow)
        delete m_divider;
    // The members are destroyed before the base class is, so the base must let go of the layout
    // here or keep a dangling pointer.
    SetLayout(nullptr, false);
}

BOOL CKvSplitPanel::Create(const RECT& rect, CWnd* parent)
{
    if (!CKvPanel::Create(rect, parent, u"KvSplitPanel", u"", WS_CHILD | WS_VISIBLE))
        return FALSE;
    m_divider->SetId(kDividerId);
    const RECT dividerRect {0, 0, 10, 10};
    // The panel stands even without a divider window; the flag then stays false and the destructor
    // deletes the divider.
    if (!m_divider->Create(dividerRect, this, u"KvSplitPanel", u"", WS_CHILD | WS_VISIBLE))
        return TRUE;
    m_dividerHasWindow = true;
    AddComponent(m_divider, CKvSplitLayout::kDivider);
    if (m_resizeAnywhere)
        m_divider->SetMouseListener(this);
    return TRUE;
}

void CKvSplitPanel::AddComponent(CKvWndSimple* component, INT constraint)
{
    AddChild(component, constraint, true);
}

void CKvSplitPanel::SetDividerWidth(INT width)
{
    m_dividerWidth = width;
    m_layout->SetDividerSize(width);
}

void CKvSplitPanel::SetDividerLocation(INT position)
{
    INT extent = 0;
    if (GetSafeHwnd()) {
        RECT client {};
        GetClientRect(&client);
        extent = m_orientation == kHorizontal ? client.bottom - client.top
                                              : client.right - client.left;
    }
    // With an extent of 300 and a width of 6 the position stays within 3 to 297. Before the window
    // exists the extent is 0, and the layout is asked for 0 whatever was passed.
    const INT half = m_dividerWidth / 2;
    if (position < half)
        position = extent <= half ? extent : half;
    const INT limit = extent - half;
    if (position > limit)
        position = limit <= 0 ? 0 : limit;
    m_layout->SetDividerLocation(position);
    position = m_layout->GetDividerLocation();
    if (GetSafeHwnd())
        Relayout();
    const INT previous = m_dividerPos;
    m_dividerPos = position;
    // Quiet mode silences the listeners but not the event below.
    if (!IsQuiet()) {
        // A copy, so a listener may register another during the round.
        const std::vector<CKvSplitListener*> listeners = m_listeners;
        for (CKvSplitListener* listener : listeners)
            listener->DividerMoved(position, previous);
    }
    SetVariableInt(u"nDividerPos", position);
    FireEvent(u"dividerPosChanged", this, false);
    FreeVariable(u"nDividerPos");
}

void CKvSplitPanel::SetResizeWeight(INT percent)
{
    m_layout->SetResizeWeight(std::clamp(percent / 100.0, 0.0, 1.0));
}

void CKvSplitPanel::AddSplitListener(CKvSplitListener* listener)
{
    m_listeners.push_back(listener);
}

void CKvSplitPanel::Relayout()
{
    m_layout->LayoutContainer(this, -1, -1);
}

// ---- Dragging ----

void CKvSplitPanel::ShowResizeCursor()
{
    ::SetCursor(::LoadCursorW(nullptr, m_orientation == kHorizontal ? IDC_SIZENS : IDC_SIZEWE));
}

void CKvSplitPanel::StartResizing()
{
    const HCURSOR cursor
        = ::LoadCursorW(nullptr, m_orientation == kHorizontal ? IDC_SIZENS : IDC_SIZEWE);
    ::SetCursor(cursor);
    m_dragging = true;
    SetCursorHandle(cursor);
    SetCapture();
}

void CKvSplitPanel::DragTo(POINT point)
{
    if (!m_dragging)
        return;
    if (m_continuous) {
        SetDividerLocation(Along(point));
        Relayout();
        InvalidateWindow(true);
        return;
    }
    DrawDragLine(point);
}

void CKvSplitPanel::EraseDragLine()
{
    if (IsEmpty(m_dragRect))
        return;
    // DrawFocusRect inverts pixels, so drawing the same rectangle a second time removes it;
    // m_dragRect must not change in between.
    const HDC screen = ::GetDC(nullptr);
    ::DrawFocusRect(screen, &m_dragRect);
    ::ReleaseDC(nullptr, screen);
}

void CKvSplitPanel::DrawDragLine(POINT point)
{
    EraseDragLine();
    RECT client {};
    GetClientRect(&client);
    // Under capture the pointer can be outside the panel; the line must not be.
    point.x = std::clamp<LONG>(point.x, 0, client.right);
    point.y = std::clamp<LONG>(point.y, 0, client.bottom);
    ClientToScreen(&point);
    ClientToScreen(&client);
    if (m_orientation == kHorizontal)
        m_dragRect = {client.left, point.y - 1, client.right, point.y + 1};
    else
        m_dragRect = {point.x - 1, client.top, point.x + 1, client.bottom};
    const HDC screen = ::GetDC(nullptr);
    ::DrawFocusRect(screen, &m_dragRect);
    ::ReleaseDC(nullptr, screen);
}

void CKvSplitPanel::StopResizing(POINT point)
{
    // The release may come through MouseButton or OnLButtonUp; if both are called, the second
    // finds the flag cleared and does nothing.
    if (!m_dragging)
        return;
    m_dragging = false;
    // The line goes before anything is repainted, as inverting changed pixels would leave a mark.
    if (!m_continuous)
        EraseDragLine();
    ::ReleaseCapture();
    ClearCursor();
    m_dragRect = {};
    SetDividerLocation(Along(point));
    Relayout();
    InvalidateWindow(true);
    UpdateWindow();
}

void CKvSplitPanel::OnSize(UINT type, INT width, INT height, bool relayout)
{
    // The layout moved its position by the resize weight's share; the panel clamps, stores and
    // tells of it.
    if (m_layout->ApplyResize(width, height))
        SetDividerLocation(m_layout->GetDividerLocation());
    CKvPanel::OnSize(type, width, height, relayout);
    // Needed even when the divider kept its position, because the components have a new size to
    // fill.
    if (GetSafeHwnd())
        Relayout();
}

void CKvSplitPanel::OnLButtonUp(UINT flags, POINT point)
{
    StopResizing(point);
    CKvPanel::OnLButtonUp(flags, point);
}

void CKvSplitPanel::OnMouseMove(UINT flags, POINT point)
{
    DragTo(point);
    CKvPanel::OnMouseMove(flags, point);
}

void CKvSplitPanel::MouseButton(CWnd*, UINT message, UINT, POINT screenPoint)
{
    if (message == WM_LBUTTONDOWN) {
        StartResizing();
    } else if (message == WM_LBUTTONUP) {
        ScreenToClient(&screenPoint);
        StopResizing(screenPoint);
    }
}

void CKvSplitPanel::MouseMoved(CWnd*, UINT, POINT screenPoint)
{
    ShowResizeCursor();
    ScreenToClient(&screenPoint);
    DragTo(screenPoint);
}
