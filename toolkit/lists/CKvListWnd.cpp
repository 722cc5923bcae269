/*
 * Runs a drop-down: a popup that makes one list its centre child, sizes itself by a row count and
 * passes the list's events on to a single listener. Mouse moves select rows in the list, which
 * come back as ListItemSelected and go on to the listener; releasing the left button reports the
 * choice, sets the close code and hides the popup. The list object exists from construction, but
 * Create has to give it a window before the popup can be sized, and that window also decides who
 * frees the list.
 */
#include "toolkit/lists/CKvListWnd.h"

#include "framework/base/KvAlloc.h"
#include "framework/graphics/CKvBorderI.h"
#include "framework/graphics/CKvColor.h"
#include "platform/gdi/Rect.h"
#include "toolkit/controls/CKvScrollPanel.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/layout/CKvBorderLayout.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListExtView.h"
#include "toolkit/lists/CKvListWndListener.h"
#include "toolkit/models/CKvListDataModel.h"

#include <algorithm>

namespace {

constexpr INT kVerticalBar = 1;
// Create copies the colours of states 0 to 3 to the list.
constexpr INT kFirstColourState = 0;
constexpr INT kLastColourState = 3;

bool HasSlices(const CKvBorderI& border)
{
    INT left = 0;
    INT top = 0;
    INT right = 0;
    INT bottom = 0;
    border.GetImageSlices(&left, &top, &right, &bottom);
    return left || top || right || bottom;
}

void CopySlices(const CKvBorderI& from, CKvBorderI& to)
{
    INT left = 0;
    INT top = 0;
    INT right = 0;
    INT bottom = 0;
    from.GetImageSlices(&left, &top, &right, &bottom);
    to.SetImageSlices(left, top, right, bottom);
}

// Either colour may be null; it is then passed on as null and no reference is taken.
void GiveColours(CKvContainer& to, CKvColor* foreground, CKvColor* background, INT state)
{
    // The receiver holds references of its own.
    if (foreground)
        foreground->AddRef();
    if (background)
        background->AddRef();
    to.SetColor(state, foreground, background);
}

} // namespace

CKvListWnd::CKvListWnd(INT verticalPolicy)
    : CKvWndPopup(nullptr, kComponentId)
    , m_list(new CKvListExt(0, verticalPolicy, CKvScrollPanel::kHorizontalNever))
{
    SetName(KvDuplicateWide(kComponentName));
}

CKvListWnd::~CKvListWnd()
{
    TellDestroyed();
    // Without a window nothing else frees the list; with one, deleting it here would free it
    // twice.
    if (!m_listHasWindow)
        delete m_list;
}

void CKvListWnd::TellDestroyed()
{
    // The pointer is cleared before the call, so the destructor running after OnDestroy does not
    // tell the listener a second time.
    if (CKvListWndListener* listener = m_listener) {
        m_listener = nullptr;
        listener->ListWndDestroyed(this);
    }
}

void CKvListWnd::OnDestroy()
{
    TellDestroyed();
    CKvWndPopup::OnDestroy();
}

void CKvListWnd::RemoveListener(CKvListWndListener*)
{
    m_listener = nullptr;
}

void CKvListWnd::SetMinimumWidth(INT width)
{
    CKvWndPopup::SetMinimumWidth(width);
    m_minimumWidth = width;
}

BOOL CKvListWnd::Create(const RECT& rect, CWnd* parent)
{
    if (!CreatePopup(rect, parent))
        return FALSE;
    auto* layout = new CKvBorderLayout(0, 0);
    layout->SetUserValue(2);
    SetLayout(layout, true);
    SetMinimumWidth(rect.right - rect.left);
    for (INT state = kFirstColourState; state <= kLastColourState; ++state) {
        CKvColor* foreground = GetForeground(state);
        CKvColor* background = GetBackground(state);
        // Only a complete pair is handed on: a state that lacks one colour leaves the list's own
        // colours in place.
        if (foreground && background)
            GiveColours(*m_list, foreground, background, state);
    }
    const BOOL made = m_list->Create(rect, this, WS_CHILD | WS_VISIBLE);
    // Recorded before the result is tested: even after a failed Create, an existing window owns
    // the list and the destructor must leave it alone.
    m_listHasWindow = IsWindow(m_list->GetSafeHwnd());
    if (!made)
        return FALSE;
    m_list->AddListListener(this);
    // A border set before this point has not reached the list, because SetBorder skips a list
    // without a window.
    if (CKvBorderI* border = GetBorder(false))
        GiveBorderToList(border, true);
    m_list->SetMouseListener(this);
    // Sets the flag to the value it has already, for the side effect: now that the list has a
    // window, its row area takes over the focus setting.
    SetActivateOnClick(IsActivateOnClick());
    AddChild(m_list, CKvBorderLayout::kCenter, true);
    DoLayout();
    return TRUE;
}

void CKvListWnd::GiveBorderToList(CKvBorderI* border, bool withImage)
{
    // Stays null when nothing is passed on: a plain border whose slices are all zero, or an image
    // border without a name or with withImage cleared. The insets are then left alone too.
    CKvBorderI* listBorder = nullptr;
    if (!border->IsImageMode()) {
        if (HasSlices(*border)) {
            listBorder = m_list->GetBorder(true);
            CopySlices(*border, *listBorder);
        }
    } else if (withImage) {
        const WCHAR* name = border->GetImageName();
        if (name && *name) {
            listBorder = m_list->GetBorder(true);
            listBorder->SetImageByName(name);
        }
    }
    if (!withImage || !listBorder)
        return;
    INT left = 0;
    INT right = 0;
    INT top = 0;
    INT bottom = 0;
    // Insets run left, right, top, bottom, whereas image slices run left, top, right, bottom.
    border->GetInsets(&left, &right, &top, &bottom);
    listBorder->SetInsets(left, right, top, bottom);
}

void CKvListWnd::SetRenderer(CKvListCellRenderer* renderer)
{
    m_list->SetRenderer(renderer, false);
    m_list->UpdateRowHeight();
}

void CKvListWnd::SetVisibleRowCount(INT rows)
{
    // Kept even when the list has no window yet, so that a later SetFont can apply it; the rest
    // needs a window.
    m_visibleRowCount = rows;
    const HWND listWindow = m_list->GetSafeHwnd();
    if (!IsWindow(listWindow))
        return;
    // A missing border leaves its values at zero. Eight rows of 20 pixels, no slices and insets of
    // 1 at the top and bottom of both borders give 160 + 4 + 2 = 166 pixels.
    INT slices[4] {};
    INT ownInsets[4] {}; // left, right, top, bottom
    INT listInsets[4] {};
    if (CKvBorderI* border = GetBorder(false)) {
        border->GetImageSlices(&slices[0], &slices[1], &slices[2], &slices[3]);
        border->GetInsets(&ownInsets[0], &ownInsets[1], &ownInsets[2], &ownInsets[3]);
    }
    if (CKvBorderI* border = m_list->GetBorder(false))
        border->GetInsets(&listInsets[0], &listInsets[1], &listInsets[2], &listInsets[3]);
    // Two more pixels than the rows and frames: the row area shows its last row whole.
    const INT height = rows * m_list->GetRowHeight() + std::max(slices[0], slices[1]) / 2
        + std::max(slices[2], slices[3]) / 2 + ownInsets[2] + ownInsets[3] + listInsets[2]
        + listInsets[3] + 2;
    // A widest item of 90 pixels with insets of 2 on both sides of both borders needs 98 pixels; a
    // minimum width of 120 would win over that.
    const INT width = std::max(
        m_list->GetWidestItem() + ownInsets[0] + ownInsets[1] + listInsets[0] + listInsets[1],
        m_minimumWidth);
    m_popupHeight = std::max(height, 1);
    if (IsWindow(GetSafeHwnd()))
        ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, std::max(width, 1), m_popupHeight,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const INT count = m_list->GetModel()->GetCount();
    // The vertical bar counts rows, not pixels: 30 items give the range 0 to 29, and one line step
    // is one row.
    m_list->SetRange(kVerticalBar, 0, count - 1, true);
    m_list->SetPage(kVerticalBar, rows, true);
    m_list->SetLineStep(kVerticalBar, 1);
}

void CKvListWnd::SetVisible(bool show, bool activate, bool repaint)
{
    // The close code tells how the last showing ended.
    if (show)
        SetCloseCode(0);
    // Saved and restored rather than cleared, so a nested call does not end the marking of an
    // outer hiding.
    const bool wasHiding = m_hiding;
    m_hiding = !show;
    CKvWndPopup::SetVisible(show, activate, repaint);
    m_hiding = wasHiding;
    // Read after the popup has changed, so a listener removed during the change is not called.
    if (!m_listener)
        return;
    if (show)
        m_listener->ListWndShown(this);
    else
        m_listener->ListWndHidden(this);
}

void CKvListWnd::SetFont(CKvFont* font, bool repaint, INT)
{
    m_list->SetFont(font, repaint, 0);
    // A count of 0 means no size was asked for yet. Otherwise the widest item is measured again
    // first, because the popup's width is computed from it.
    if (m_visibleRowCount > 0) {
        m_list->ComputeMaxItemWidth();
        SetVisibleRowCount(m_visibleRowCount);
    }
}

void CKvListWnd::SetBorder(CKvBorderI* border, bool relayout)
{
    CKvWndPopup::SetBorder(border, relayout);
    if (border && m_listHasWindow && HasSlices(*border))
        CopySlices(*border, *m_list->GetBorder(true));
}

void CKvListWnd::SetColor(INT state, CKvColor* foreground, CKvColor* background)
{
    CKvWndPopup::SetColor(state, foreground, background);
    GiveColours(*m_list, foreground, background, state);
}

void CKvListWnd::FocusList()
{
    // The row area is preferred because it reports focus changes to the list; the list's own
    // window is the fallback. With neither window the focus stays where it is.
    CKvListExtView* rows = m_list->GetRowArea();
    if (rows && IsWindow(rows->GetSafeHwnd()))
        ::SetFocus(rows->GetSafeHwnd());
    else if (IsWindow(m_list->GetSafeHwnd()))
        ::SetFocus(m_list->GetSafeHwnd());
}

void CKvListWnd::SetActivateOnClick(bool on)
{
    CKvWndPopup::SetActivateOnClick(on);
    // Before the list has a window only the popup's flag changes; Create repeats the call for the
    // row area.
    if (CKvListExtView* rows = m_listHasWindow ? m_list->GetRowArea() : nullptr)
        rows->SetFocusTraversable(on);
}

void CKvListWnd::OnSize(UINT type, INT width, INT height, bool relayout)
{
    CKvWndPopup::OnSize(type, width, height, relayout);
    // A size change can arrive before the list has a window, and there is nothing to lay out then.
    if (m_listHasWindow)
        DoLayout();
}

void CKvListWnd::OnActivate(UINT state, CWnd* other, bool minimized)
{
    if (m_hiding) {
        // Goes past CKvWndPopup on purpose, so the popup's own reaction to a deactivation is left
        // out while it hides.
        CKvWndSimple::OnActivate(state, other, minimized);
        return;
    }
    CKvWndPopup::OnActivate(state, other, minimized);
}

void CKvListWnd::OnFocusGained(CWnd* losing)
{
    if (!m_listHasWindow) {
        CKvWndPopup::OnFocusGained(losing);
        return;
    }
    FocusList();
}

LRESULT CKvListWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEACTIVATE:
        // MA_NOACTIVATE leaves the window inactive but still delivers the click to it.
        return MA_NOACTIVATE;
    // A zero wParam means the application is losing the activation.
    case WM_ACTIVATEAPP:
        // Never active itself, the drop-down is deactivated with the application.
        if (!wParam && IsVisible()) {
            BeginUse();
            OnActivate(WA_INACTIVE, nullptr, false);
            EndUse();
        }
        break;
    default:
        break;
    }
    return CKvWndPopup::WindowProc(message, wParam, lParam);
}

// ---- Selection ----

INT CKvListWnd::GetSelectedIndex()
{
    return m_list->GetSelectedIndex();
}

void CKvListWnd::SetSelectedIndex(INT index, bool)
{
    m_list->SetSelectedIndex(index);
}

void CKvListWnd::ClearSelection()
{
}

bool CKvListWnd::HasSelection()
{
    return m_list->HasSelection();
}

// ---- The list's mouse and notifications ----

void CKvListWnd::MouseButton(CWnd*, UINT message, UINT, POINT)
{
    if (message != WM_LBUTTONUP)
        return;
    // A listener may destroy the drop-down: it lives until the hiding is done.
    UseScope keep(*this);
    const INT selected = m_list->GetSelectedIndex();
    if (selected >= 0 && m_listener)
        m_listener->ListWndItemSelected(this, selected, -1);
    // Set before the hiding, so the listener can read it in ListWndHidden; SetVisible resets the
    // code only when showing.
    SetCloseCode(selected >= 0 ? kClosedOnItem : kClosedByDeactivation);
    SetVisible(false, false, false);
}

void CKvListWnd::MouseMoved(CWnd*, UINT, POINT screenPoint)
{
    // Windows can send a move although the pointer rests, for instance when a window appears
    // beneath it. Such a message must not replace a selection made by other means.
    if (screenPoint.x == m_lastMouseX && screenPoint.y == m_lastMouseY)
        return;
    m_lastMouseX = screenPoint.x;
    m_lastMouseY = screenPoint.y;
    CKvListDataModel* model = m_list->GetModel();
    const INT count = model->GetCount();
    const INT top = m_list->GetTopIndex();
    // Goes one row beyond the visible count: with top row 5 and 8 visible rows the search covers 5
    // to 13. An empty model gives -1, so the loop does not run.
    const INT last = std::min(count - 1, top + m_list->GetVisibleRows());
    for (INT row = std::max(top, 0); row <= last; ++row) {
        RECT rect {};
        if (m_list->GetItemRect(row, &rect) != 0)
            break;
        ::MapWindowPoints(m_list->GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
        // MapWindowPoints with a null target has turned the row's corners into screen coordinates,
        // the same system as the pointer's.
        if (!PtInRect(&rect, screenPoint))
            continue;
        // A disabled item cannot be chosen, so hovering passes over it.
        if (model->GetItemFlag(row) != 0 && row != m_list->GetSelectedIndex())
            m_list->SetSelectedIndex(row);
        // The row under the pointer is found, so the search ends here even if the row was disabled
        // or already selected.
        break;
    }
    if (IsActivateOnClick())
        FocusList();
}

void CKvListWnd::ListItemSelected(CKvListExt*, INT index, INT oldIndex)
{
    // A negative index means no item and is not passed on.
    if (index >= 0 && m_listener)
        m_listener->ListWndItemSelected(this, index, oldIndex);
}

void CKvListWnd::ListItemClicked(CKvListExt*, INT index, INT oldIndex)
{
    if (index >= 0 && m_listener)
        m_listener->ListWndItemClicked(this, index, oldIndex);
}

void CKvListWnd::ListItemDoubleClicked(CKvListExt*, INT index)
{
    if (index >= 0 && m_listener)
        m_listener->ListWndItemDoubleClicked(this, index);
}
