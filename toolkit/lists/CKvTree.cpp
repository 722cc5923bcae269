/*
 * Turns keys, clicks and scroll bar moves into selection, expansion and scrolling of a tree whose
 * rows all have one height. The scroll position is held as the first visible item: vertical scroll
 * notifications set that item, and UpdateScrollRange brings the bar back in line with it. Row
 * arithmetic goes through RowIndex, which maps items to row numbers and back. The view that shows
 * the rows exists only after Create, so the measuring code copes with its absence. Editing
 * remembers the item it began on until it is committed or cancelled.
 */
#include "toolkit/lists/CKvTree.h"

#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUIManager.h"
#include "toolkit/cells/CKvTreeCellEditor.h"
#include "toolkit/controls/CKvScrollBar.h"
#include "toolkit/layout/CKvBorderLayout2.h"
#include "toolkit/lists/CKvTreeCellRenderer.h"
#include "toolkit/lists/CKvTreeListener.h"
#include "toolkit/lists/CKvTreeView.h"
#include "toolkit/lists/KvTreeCellRendererFactory.h"
#include "toolkit/models/CKvTreeDataModel.h"

#include <algorithm>
#include <string>

namespace {

// Used while the view reports no letter width, so the column counts do not divide by zero.
constexpr INT kUnmeasuredLetterWidth = 12;

bool IsCtrlWithoutAlt()
{
    // GetAsyncKeyState returns a negative value while the key is down. Alt is excluded because
    // AltGr arrives as Ctrl plus Alt on many keyboard layouts.
    return GetAsyncKeyState(VK_CONTROL) < 0 && (GetAsyncKeyState(VK_MENU) & 0x8000) == 0;
}

} // namespace

CKvTree::CKvTree(INT id, INT verticalPolicy, INT horizontalPolicy)
    : CKvScrollPanel(id, verticalPolicy, horizontalPolicy)
    , CKvTreeItems(static_cast<CKvActionClutch&>(*this))
{
    SetStateBits(kFocusMarkWanted);
}

CKvTree::~CKvTree()
{
    // An editor or renderer that is not owned can outlive the tree, so both are made to drop their
    // pointer to it whether or not they are deleted here.
    if (m_editor)
        m_editor->RemoveEditorListener(this);
    if (m_ownsEditor)
        delete m_editor;
    if (m_renderer)
        m_renderer->ForgetTree(this);
    if (m_ownsRenderer)
        delete m_renderer;
}

BOOL CKvTree::Create(const RECT& rect, CWnd* parent)
{
    if (!CKvScrollPanel::Create(rect, parent, WS_CHILD | WS_VISIBLE, u"KvTree"))
        return FALSE;
    m_view = new CKvTreeView(this);
    m_view->SetDoubleBuffered(IsDoubleBuffered());
    const RECT viewRect {0, 0, 10, 10};
    if (m_view->CKvWndSimple::Create(viewRect, this, u"CKvTreeView", u"", WS_CHILD | WS_VISIBLE)) {
        AddChild(m_view, CKvBorderLayout2::kCenter, true);
    } else {
        // With m_view null, GetViewHeight gives 0 and UpdateScrollRange returns at once.
        delete m_view;
        m_view = nullptr;
    }
    // The tree walks its rows itself: it follows the bars, no viewport moves the view.
    for (INT which : {kVerticalBar, kHorizontalBar})
        if (CKvScrollBar* bar = GetScrollBar(which))
            bar->AddScrollListener(this);
    // Without a renderer from SetRenderer the tree takes the shared default. It is registered
    // before the lookup, and it is not owned because it comes from the UI defaults that other
    // trees use too.
    if (!m_renderer) {
        RegisterDefaultTreeCellRenderer();
        m_renderer = static_cast<CKvTreeCellRenderer*>(
            GetUIDefault(u"tree.cellRenderer.default").AsObject());
        m_ownsRenderer = false;
        if (m_renderer)
            UpdateRowHeight();
    }
    UpdateScrollRange();
    return TRUE;
}

void CKvTree::SetRenderer(CKvTreeCellRenderer* renderer, bool owns)
{
    // Passing the present renderer again deletes nothing: it only updates the ownership and
    // measures the rows anew.
    if (m_renderer && m_renderer != renderer) {
        m_renderer->ForgetTree(this);
        if (m_ownsRenderer)
            delete m_renderer;
    }
    m_renderer = renderer;
    m_ownsRenderer = owns;
    UpdateRowHeight();
}

void CKvTree::SetEditor(CKvTreeCellEditor* editor, bool owns)
{
    // Comes first because cancelling calls the old editor, which may be deleted just below.
    CancelEditing();
    if (m_editor && m_editor != editor) {
        m_editor->RemoveEditorListener(this);
        if (m_ownsEditor)
            delete m_editor;
    }
    m_editor = editor;
    m_ownsEditor = owns;
    if (m_editor)
        m_editor->AddEditorListener(this);
}

void CKvTree::UpdateRowHeight()
{
    // The renderer needs a font to measure with. Until both are there the row height keeps its
    // value, and SetFont measures again.
    if (!m_renderer || !GetFont(0))
        return;
    SetRowHeight(m_renderer->GetRowHeight(this));
}

void CKvTree::SetRowHeight(INT height)
{
    // Every row walk divides by the row height.
    SetRowHeightValue(std::max(height, 1));
}

void CKvTree::SetFont(CKvFont* font, bool repaint, INT)
{
    CKvScrollPanel::SetFont(font, false, 0);
    // The letter size belongs to the old font. It has to be dropped before UpdateScrollRange, at
    // the end of this method, computes columns from it.
    if (m_view)
        m_view->ForgetLetterSize();
    // The renderer's height takes precedence; without a renderer the font's point size, converted
    // to pixels, serves as the row height.
    if (m_renderer)
        SetRowHeight(m_renderer->GetRowHeight(this));
    else if (font)
        SetRowHeight(CKvGUIUtils::PointsToPixels(font->GetPointSize()));
    if (m_view)
        m_view->SetFont(font, repaint, 0);
    if (repaint)
        Repaint();
    UpdateScrollRange();
}

// ---- Rows ----

INT CKvTree::GetViewHeight() const
{
    if (!m_view || !m_view->GetSafeHwnd())
        return 0;
    RECT client;
    m_view->GetClientRect(&client);
    return client.bottom - client.top;
}

void CKvTree::UpdateScrollRange()
{
    if (!m_view)
        return;
    SIZE letter = m_view->GetLetterSize();
    const INT letterWidth = letter.cx > 0 ? letter.cx : kUnmeasuredLetterWidth;
    RECT viewClient {};
    if (m_view->GetSafeHwnd())
        m_view->GetClientRect(&viewClient);
    const INT totalRows = CountVisibleRows(nullptr);
    const INT visibleRows = GetVisibleRowCount();
    // Horizontal amounts are in letters, vertical ones in rows. With letters 8 pixels wide, a
    // widest row of 300 pixels gives 300 / 8 + 1 = 38 columns, and a view 200 pixels wide gives a
    // page of 26. The added 1 covers the remainder of the division.
    const SIZE content {GetMaxRowWidth() / letterWidth + 1, totalRows};
    const SIZE page {(viewClient.right - viewClient.left) / letterWidth + 1, visibleRows};
    const SIZE line {letterWidth, 1};
    SetScrollMetrics(content.cx, content.cy, page, line);
    // A removal on the model moves the first shown row, not the bar: the bar follows it here.
    const INT firstRow = FirstVisibleRow();
    if (GetScrollPosition(kVerticalBar) != firstRow)
        ScrollTo(kVerticalBar, firstRow, false);
    // Once the last item is gone, rows still on the screen need a repaint to disappear.
    if (GetModel() && GetModel()->GetCount() == 0)
        Repaint();
}

void CKvTree::RecomputeScrollRanges()
{
    UpdateScrollRange();
}

bool CKvTree::ScrollsVertically() const
{
    return GetVerticalPolicy() != kVerticalNever;
}

void CKvTree::KeepHorizontalPosition()
{
    ScrollTo(kHorizontalBar, GetScrollPosition(kHorizontalBar), false);
}

void CKvTree::SetHelpId(const WCHAR* helpId)
{
    CKvScrollPanel::SetHelpId(helpId);
    if (m_view)
        m_view->SetHelpId(helpId);
}

void CKvTree::SetDoubleBuffered(bool on)
{
    CKvScrollPanel::SetDoubleBuffered(on);
    if (m_view)
        m_view->SetDoubleBuffered(on);
}

void CKvTree::EnableToolTip(bool on)
{
    CKvScrollPanel::EnableToolTip(on);
    if (m_view)
        m_view->EnableToolTip(on);
}

void CKvTree::SetColor(INT state, CKvColor* foreground, CKvColor* background)
{
    // The view shares the colours: one more reference each.
    if (m_view) {
        if (foreground)
            foreground->AddRef();
        if (background)
            background->AddRef();
        m_view->SetColor(state, foreground, background);
    }
    CKvScrollPanel::SetColor(state, foreground, background);
}

void CKvTree::Repaint()
{
    InvalidateWindow(false);
}

void CKvTree::InvalidateAll()
{
    InvalidateWindow(true);
}

void CKvTree::InvalidateWindow(bool erase)
{
    CKvScrollPanel::InvalidateWindow(erase);
    // The rows are drawn in the view's own window, so it is invalidated along with the panel and
    // in the same mode.
    if (m_view)
        m_view->InvalidateWindow(erase);
}

void CKvTree::ItemsRemoving(KvTreeNode subtreeRoot)
{
    if (m_renderer)
        m_renderer->ItemsRemoving(this, subtreeRoot);
}

void CKvTree::OnSize(UINT type, INT width, INT height, bool relayout)
{
    // The panel lays the view and the bars out.
    CKvScrollPanel::OnSize(type, width, height, relayout);
    // Page sizes come from the view's client area, which has its new size only after the layout
    // above.
    UpdateScrollRange();
}

void CKvTree::SetPaintedRowWidth(INT width)
{
    // The widest row only grows here, and a narrower one returns without touching the bars.
    // SetItemText resets the width so that it can become smaller again.
    if (width <= GetMaxRowWidth())
        return;
    SetMaxRowWidth(width);
    UpdateScrollRange();
}

INT CKvTree::GetVisibleRowCount() const
{
    // The 2 extra pixels let a last row that lacks up to 2 pixels count as whole: 158 pixels with
    // rows of 20 give 160 / 20 = 8, not 7.
    return (GetViewHeight() + 2) / GetRowHeight();
}

// The rectangle counts from row 0 of the tree, not from the first visible row: at a height of 20,
// row 12 begins 240 pixels below the client top however far the tree is scrolled. A null item, an
// item without a row or a null rect gives false and writes nothing.
bool CKvTree::GetItemRect(KvTreeNode item, RECT* rect, bool withTextLeft)
{
    const INT row = item ? RowIndex().RowOf(item) : -1;
    if (row < 0 || !rect)
        return false;
    RECT client {};
    CKvContainer::GetClientRect(&client);
    rect->left = client.left;
    rect->right = client.right;
    rect->top = client.top + row * GetRowHeight();
    rect->bottom = rect->top + GetRowHeight();
    if (withTextLeft && m_renderer) {
        const bool leaf = GetModel()->IsLeaf(item);
        rect->left = m_renderer->GetTextOffset(this, item, GetModel()->IsExpanded(item), leaf);
    }
    return true;
}

INT CKvTree::FirstVisibleRow()
{
    const INT row = RowIndex().RowOf(GetFirstVisibleItem());
    // A first visible item without a row gives a negative number, which counts as row 0.
    return std::max(row, 0);
}

// The index counts from the first visible row and is limited to the rows that exist from there on.
// The rectangle is cut at the client bottom: with a client height of 100 and rows of 30, index 3
// gives 90 to 100, and index 4 gives an empty rectangle at 100.
void CKvTree::GetRowRect(INT rowIndex, RECT* rect)
{
    RECT client {};
    CKvContainer::GetClientRect(&client);
    const INT first = FirstVisibleRow();
    const INT shown = RowIndex().RowCount() - first;
    const INT rowsToSkip = std::clamp(rowIndex, 0, std::max(shown - 1, 0));
    const INT top = client.top + rowsToSkip * GetRowHeight();
    *rect = {client.left, std::min(top, client.bottom), client.right,
        std::min(top + GetRowHeight(), client.bottom)};
}

KvTreeNode CKvTree::GetItemAtPoint(INT y, INT* rowIndex)
{
    RECT client {};
    CKvContainer::GetClientRect(&client);
    const CKvTreeRowIndex& rows = RowIndex();
    const INT first = FirstVisibleRow();
    INT passed = 0;
    if (y >= client.top)
        passed = (y - client.top) / GetRowHeight();
    // The rows end at the client bottom: the last row is the one that begins above it.
    const INT lastStarting
        = client.bottom > client.top ? (client.bottom - client.top - 1) / GetRowHeight() : 0;
    // A point below the client area counts as its last row: with a height of 100 and rows of 30, y
    // = 250 would be row 8 but is limited to 99 / 30 = 3. A point above the client area gives row
    // 0. The number handed back is relative to the first visible row, as GetRowRect expects it.
    passed = std::min(passed, lastStarting);
    if (rowIndex)
        *rowIndex = passed;
    return rows.NodeAt(first + passed);
}

KvTreeNode CKvTree::GetLastVisibleItem()
{
    const CKvTreeRowIndex& rows = RowIndex();
    const KvTreeNode first = GetFirstVisibleItem();
    if (!first)
        return nullptr;
    const INT firstRow = FirstVisibleRow();
    // Rows ending strictly above the view's bottom: (k + 1) * height < bottom.
    const INT fitting = (GetViewHeight() - 1) / GetRowHeight();
    // A view of 100 pixels with rows of 20 gives 99 / 20 = 4, so from first row 10 the last one is
    // 13. The fifth row, whose bottom touches the edge, does not count. A view lower than one row
    // still yields the first row.
    const INT lastRow = std::min(firstRow + std::max(fitting - 1, 0), rows.RowCount() - 1);
    return rows.NodeAt(lastRow) ? rows.NodeAt(lastRow) : first;
}

void CKvTree::Scrolled(UINT message, INT, INT position)
{
    if (message == WM_VSCROLL) {
        // The position is a row number; one without an item leaves the first visible item as it
        // is.
        if (const KvTreeNode item = RowIndex().NodeAt(position))
            SetFirstVisibleItem(item);
    }
    if (m_view)
        m_view->InvalidateWindow(FALSE);
}

void CKvTree::ScrolledTo(UINT, INT, INT newValue)
{
    // The wheel moved the bar: the rows follow the thumb.
    Scrolled(WM_VSCROLL, SB_THUMBPOSITION, newValue);
}

void CKvTree::SetScrollPosition(INT x, INT y, bool repaint)
{
    // Moves the rows directly through the row number y, without relying on a notification from the
    // bar.
    Scrolled(WM_VSCROLL, 0, y);
    CKvScrollPanel::SetScrollPosition(x, y, repaint);
}

void CKvTree::EnsureVisible(KvTreeNode item)
{
    const CKvTreeRowIndex& rows = RowIndex();
    const INT itemRow = rows.RowOf(item);
    // An item under a collapsed ancestor has no row: there is nothing to scroll to.
    if (itemRow < 0)
        return;
    // Positions are rows counted from the top item, whatever the bar says since a removal.
    INT topRow = FirstVisibleRow();
    if (itemRow < topRow) {
        ScrollTo(kVerticalBar, itemRow, 1);
        // Set as well as the bar, because the rows follow the first visible item and not the bar's
        // position.
        SetFirstVisibleItem(item);
        topRow = itemRow;
        Repaint();
    }
    const INT viewHeight = GetViewHeight();
    if ((itemRow + 1 - topRow) * GetRowHeight() > viewHeight) {
        // The first top row that shows the item's bottom, not past the last row.
        const INT wanted = itemRow + 1 - viewHeight / GetRowHeight();
        // With a view of 100 pixels, rows of 20, top row 3 and the item in row 10, the new top is
        // 10 + 1 - 5 = 6, so rows 6 to 10 fill the view.
        const INT newTop = std::min(std::max(wanted, topRow), rows.RowCount() - 1);
        ScrollTo(kVerticalBar, newTop, 1);
        SetFirstVisibleItem(rows.NodeAt(newTop));
        Repaint();
    }
}

// ---- Keys ----

void CKvTree::OnKeyDown(UINT virtualKey, UINT repeat, UINT flags)
{
    // Handling a key can run listeners that destroy the tree. The handle is taken beforehand, so
    // the check afterwards does not have to read the tree itself.
    const HWND window = GetSafeHwnd();
    HandleKey(virtualKey);
    // The container's own handling, not the scroll panel's: the keys moved the rows already.
    if (IsWindow(window))
        CKvPanel::OnKeyDown(virtualKey, repeat, flags);
}

void CKvTree::HandleKey(UINT virtualKey)
{
    // With Ctrl the keys only scroll, leaving the current item and the selection alone. If the
    // vertical bar is absent or hidden they do nothing.
    if (IsCtrlWithoutAlt()) {
        CKvScrollBar* bar = GetScrollBar(kVerticalBar);
        if (!bar || !bar->IsVisible())
            return;
        switch (virtualKey) {
        case VK_DOWN:
            bar->LineStep(false);
            break;
        case VK_UP:
            bar->LineStep(true);
            break;
        case VK_NEXT:
            bar->PageStep(SB_PAGEDOWN);
            break;
        case VK_PRIOR:
            bar->PageStep(SB_PAGEUP);
            break;
        default:
            break;
        }
        return;
    }
    CKvTreeDataModel* model = GetModel();
    // The first top-level item is where several keys go when there is no current item or no row
    // further up.
    const KvTreeNode top = model->GetFirstChild(kTreeNodeRoot);
    const auto select = [&](KvTreeNode item) {
        SelectItem(item, false);
        EnsureVisible(item);
        Repaint();
    };
    switch (virtualKey) {
    case VK_ESCAPE:
        if (IsMultiSelection()) {
            ClearSelection();
            Repaint();
        }
        break;
    case VK_SPACE:
        if (!IsMultiSelection())
            break;
        if (GetSelectionMode() == kSelectByCheckBox) {
            ToggleItemSelection(GetCurrentItem());
            Repaint();
            break;
        }
        // The selection flips only when it agrees with the mark, and then both flip together. If
        // they differ, flipping the mark alone brings them in line: a selected but unmarked item
        // ends up selected and marked.
        if (IsCurrentMarked() == IsItemSelected(GetCurrentItem())) {
            ToggleItemSelection(GetCurrentItem());
            Repaint();
        }
        SetCurrentMarked(!IsCurrentMarked());
        break;
    case VK_PRIOR: {
        // The first press goes to the top of the visible rows; only when the current item is
        // already there does a press move a page up.
        if (!GetCurrentItem() || GetCurrentItem() != GetFirstVisibleItem()) {
            SelectItem(GetFirstVisibleItem(), false);
            Repaint();
            break;
        }
        KvTreeNode target = GetCurrentItem();
        // Counting from 1 makes a page of 10 move 9 rows, so one row is shared by the old and the
        // new page. Running out of rows ends at the first top-level item.
        for (INT step = 1; step < GetPage(kVerticalBar); ++step) {
            const KvTreeNode previous = GetPrevVisibleItem(target);
            if (!previous) {
                target = top;
                break;
            }
            target = previous;
        }
        select(target);
        break;
    }
    case VK_NEXT: {
        const KvTreeNode last = GetLastVisibleItem();
        // The mirror of Page Up: first to the last visible row, then a page less one row further
        // down.
        if (!GetCurrentItem() || GetCurrentItem() != last) {
            SelectItem(last, false);
            Repaint();
            break;
        }
        KvTreeNode target = GetCurrentItem();
        for (INT step = 1; step < GetPage(kVerticalBar); ++step) {
            const KvTreeNode next = GetNextVisibleItem(target);
            // Fewer rows than a page remain, so the last item reached becomes the target.
            if (!next)
                break;
            target = next;
        }
        select(target);
        break;
    }
    case VK_LEFT: {
        if (!GetCurrentItem()) {
            SelectItem(top, false);
            Repaint();
            break;
        }
        // Left first collapses an expanded item. On a collapsed item or a leaf it goes to the
        // parent.
        if (IsExpandable(GetCurrentItem(), false) && model->IsExpanded(GetCurrentItem())) {
            CollapseNode(GetCurrentItem());
            Repaint();
            break;
        }
        const KvTreeNode parent = model->GetParent(GetCurrentItem());
        // The model's root is not selected: from an item directly under it, Left goes to the first
        // top-level item instead.
        if (!parent || parent == model->GetRoot()) {
            if (top)
                SelectItem(top, false);
            Repaint();
            break;
        }
        select(parent);
        break;
    }
    case VK_UP:
    case VK_DOWN: {
        KvTreeNode target = top;
        if (GetCurrentItem())
            target = virtualKey == VK_UP ? GetPrevVisibleItem(GetCurrentItem())
                                         : GetNextVisibleItem(GetCurrentItem());
        // At the first or last row there is no neighbour, the target is null and the selection
        // stays.
        if (target) {
            SelectItem(target, false);
            EnsureVisible(target);
        }
        Repaint();
        break;
    }
    case VK_RIGHT:
        if (!GetCurrentItem()) {
            SelectItem(top, false);
        } else if (IsExpandable(GetCurrentItem(), false)) {
            // The first press expands the item, the next one goes to its first child.
            if (!model->IsExpanded(GetCurrentItem())) {
                ExpandItem(GetCurrentItem());
            } else if (const KvTreeNode child = model->GetFirstChild(GetCurrentItem())) {
                SelectItem(child, false);
                EnsureVisible(child);
            }
        }
        Repaint();
        break;
    default:
        break;
    }
}

// ---- Clicks ----

void CKvTree::OnItemClick(KvTreeNode item, POINT point, INT rowIndex, bool isDouble)
{
    const bool expanderSelects = GetUIDefault(u"tree.collapsibleRect.selects").IsSet();
    // Read before anything is selected, because the listeners are given the former current item.
    const KvTreeNode oldCurrent = GetCurrentItem();
    const bool byMouse = GetSelectionMode() == kSelectByMouse;
    // A click on no item drops the current item, and clears a multiple selection made by mouse
    // unless Ctrl is held. It returns before the listeners and the event.
    if (!item) {
        if (IsMultiSelection() && byMouse && !IsCtrlWithoutAlt())
            ClearSelection();
        SelectItem(nullptr, false);
        Repaint();
        return;
    }
    RECT expander {};
    if (m_renderer && IsExpandable(item, false)) {
        GetRowRect(rowIndex, &expander);
        m_renderer->GetExpanderRect(this, item, &expander);
    }
    // Without an expander the rectangle stays 0 to 0, and no x lies strictly between equal edges.
    // Only x is compared, because the row is already known.
    const bool inExpander = expander.left < point.x && point.x < expander.right;
    // A click on the expander always asks for a toggle; elsewhere on the row the expansion mode
    // has to match the kind of click.
    const bool toggleDue = inExpander || (!isDouble && GetExpansionMode() == kExpandOnSingleClick)
        || (isDouble && GetExpansionMode() == kExpandOnDoubleClick);
    if (toggleDue && IsExpandable(item, true)) {
        if (GetModel()->IsExpanded(item)) {
            CollapseNode(item);
        } else {
            ExpandItem(item);
            EnsureVisible(item);
        }
    }
    // Only a click on the expander can leave the selection alone, and only if the UI default for
    // it is not set. The listeners still hear of that click.
    const bool selects = !(toggleDue && inExpander && !expanderSelects);
    if (selects) {
        const bool ctrl = IsCtrlWithoutAlt();
        const bool multiByMouse = IsMultiSelection() && byMouse;
        if (multiByMouse && !ctrl)
            ClearSelection();
        // Read before SelectItem can add the item. With Ctrl, an item that was listed before is
        // taken out again below, so the click toggles it and the mark shows the result.
        const bool wasListed = IsItemSelected(item);
        SelectItem(item, byMouse && ctrl);
        if (multiByMouse && ctrl) {
            if (wasListed)
                std::erase(Selection(), item);
            SetCurrentMarked(!wasListed);
        }
    }
    Repaint();
    // A copy of the list, so a listener that adds or removes listeners during its call does not
    // disturb the loop.
    const std::vector<CKvTreeListener*> listeners = Listeners();
    for (CKvTreeListener* listener : listeners) {
        if (isDouble)
            listener->TreeItemDoubleClicked(this, item);
        else
            listener->TreeItemClicked(this, item, oldCurrent);
    }
    // The variables have to be in place before the event fires, because its handlers find the item
    // through them.
    SetItemVariables(item);
    FireEvent(isDouble ? u"itemDoubleClicked" : u"itemClicked", this, false);
    FreeItemVariables();
}

// ---- In-place editing ----

void CKvTree::StartEditing()
{
    if (!GetCurrentItem() || !m_editor)
        return;
    CKvContainer* edit = m_editor->StartEditing(this, m_view, GetModel(), GetCurrentItem());
    if (!edit)
        return;
    // Recorded only once the editor has supplied its window object. Without this item
    // CancelEditing returns at once and EditingCommitted stores nothing.
    SetEditingItem(GetCurrentItem());
    RECT item {};
    RECT top {};
    // Both rectangles count from row 0 of the tree, so their difference is the position in the
    // view: at a height of 20, item row 12 with first row 10 gives 240 - 200 = 40.
    GetItemRect(GetCurrentItem(), &item, true);
    GetItemRect(GetFirstVisibleItem(), &top, true);
    if (CWnd* window = edit->GetWnd()) {
        window->SetWindowPos(nullptr, item.left, item.top - top.top,
            std::max<INT>(item.right - item.left, 1), std::max<INT>(item.bottom - item.top, 1),
            SWP_NOZORDER);
        edit->SetVisible(true, false, true);
        window->SetFocus();
    }
}

void CKvTree::CancelEditing()
{
    if (!GetEditingItem())
        return;
    // Cleared before the editor is called, so a commit or another cancel arising from that call
    // finds no item and changes nothing.
    SetEditingItem(nullptr);
    if (m_editor)
        m_editor->Cancel();
}

void CKvTree::EditingCommitted(const WCHAR* text)
{
    // The text belongs to the node the editing began on, wherever the current item went since.
    const KvTreeNode item = GetEditingItem();
    // Cleared before the text is stored, so code run by the itemSetText event no longer meets the
    // finished editing.
    SetEditingItem(nullptr);
    if (item)
        SetItemText(item, text);
}

INT CKvTree::SetItemText(KvTreeNode item, const WCHAR* text)
{
    if (!GetModel())
        return -1;
    const WCHAR* stored = GetModel()->GetItemText(item, nullptr, -1);
    // Copied before the model changes, because the stored pointer may not outlive the new text.
    const std::u16string oldText = stored ? stored : u"";
    const bool hadText = stored != nullptr;
    GetModel()->SetItemText(item, text);
    // The changed item may have been the widest row, so the width starts over and grows again as
    // rows are painted.
    ResetMaxRowWidth();
    SetVariableInt(u"bIsLeaf", GetModel()->IsLeaf(item) ? 1 : 0);
    SetVariableInt(u"nItem", static_cast<INT>(IdOfItem(item)));
    SetVariable(u"strText", text ? text : u"");
    SetVariable(u"strOldText", hadText ? oldText.c_str() : u"");
    FireEvent(u"itemSetText", this, false);
    FreeVariable(u"nItem");
    FreeVariable(u"strText");
    FreeVariable(u"strOldText");
    FreeVariable(u"bIsLeaf");
    return 1;
}
