/*
 * Paints the shown rows of a tree and turns clicks and tooltip requests into tree items. Items,
 * selection and scroll position come from the tree given to the constructor. Painting walks down
 * from the tree's first visible item and hands the widest row back to the tree; clicks and
 * tooltips go the other way, from a point in the tree's coordinates to an item.
 */
#include "toolkit/lists/CKvTreeView.h"

#include "framework/graphics/CKvGUIUtils.h"
#include "platform/mfc/Dc.h"
#include "toolkit/controls/CKvToolTip.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/core/KvToolkitState.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/lists/CKvTreeCellRenderer.h"
#include "toolkit/models/CKvTreeDataItem.h"
#include "toolkit/models/CKvTreeDataModel.h"

#include <algorithm>
#include <string>

CKvTreeView::CKvTreeView(CKvTree* tree)
    : CKvWndSimple(0, nullptr)
    , m_tree(tree)
{
}

// Measures one letter and keeps the result. A width of 0 means not measured yet, so without a
// window the answer is 0 by 0 and a later call tries again.
SIZE CKvTreeView::GetLetterSize()
{
    if (m_letterWidth == 0 && GetSafeHwnd()) {
        SIZE extent {};
        CClientDC dc(this);
        CKvGUIUtils::GetTextExtent(u"X", 1, GetFont(0), &dc, &extent);
        m_letterWidth = extent.cx;
        m_letterHeight = extent.cy;
    }
    return SIZE {m_letterWidth, m_letterHeight};
}

void CKvTreeView::PaintComponent(CDC* dc)
{
    CKvTreeDataModel* model = m_tree->GetModel();
    CKvTreeCellRenderer* renderer = m_tree->GetRenderer();
    if (!dc || !GetSafeHwnd() || !model || !renderer)
        return;
    const INT letterWidth = GetLetterSize().cx;
    RECT client {};
    GetClientRect(&client);
    const INT rowHeight = m_tree->GetRowHeight();
    RECT row = client;
    // The scroll position counts letters, not pixels: with letters 8 wide and position 3, rows
    // start 24 pixels left of the client edge while their right edge stays.
    row.left = client.left - letterWidth * m_tree->GetScrollPosition(CKvTree::kHorizontalBar);
    CKvWndSettings* settings = m_tree->CKvContainer::GetSettings();
    if (!settings)
        return;
    // The early returns all lie above, so BeginPaint is matched by EndPaint and the settings do
    // not keep this DC after the pass.
    settings->SetCurrentDC(dc->GetSafeHdc());
    renderer->BeginPaint(m_tree);
    INT widest = 0;
    INT rowIndex = 0;
    std::u16string text;
    for (KvTreeNode item = m_tree->GetFirstVisibleItem(); item && row.top < client.bottom;
         item = m_tree->GetNextVisibleItem(item), ++rowIndex) {
        const WCHAR* stored = model->GetItemText(item, nullptr, -1);
        text.assign(stored ? stored : u"");
        const bool leaf = model->IsLeaf(item);
        const bool expanded = !leaf && model->IsExpanded(item);
        RECT cell {row.left, row.top, row.right, row.top + rowHeight};
        renderer->PaintCell(settings, m_tree, item, &cell, text.c_str(), model->GetItemData(item),
            rowIndex, expanded, leaf, m_tree->IsItemSelected(item),
            item == m_tree->GetCurrentItem());
        // The renderer gets the cell by address, so the width is read after painting. Left
        // unchanged, a 200-pixel client shifted by 24 gives 224.
        widest = std::max<INT>(widest, cell.right - cell.left);
        row.top += rowHeight;
    }
    renderer->EndPaint(m_tree);
    settings->SetCurrentDC(nullptr);
    m_tree->SetPaintedRowWidth(widest);
}

void CKvTreeView::Click(POINT point, bool isDouble)
{
    ::MapWindowPoints(GetSafeHwnd(), m_tree->GetSafeHwnd(), &point, 1);
    // The point is in the tree's coordinates by now, which both GetItemAtPoint and OnItemClick are
    // given.
    INT rowIndex = 0;
    const KvTreeNode item = m_tree->GetItemAtPoint(point.y, &rowIndex);
    m_tree->OnItemClick(item, point, rowIndex, isDouble);
    InvalidateWindow(false);
}

void CKvTreeView::OnLButtonDown(UINT flags, POINT point)
{
    CKvWndSimple::OnLButtonDown(flags, point);
    Click(point, false);
}

void CKvTreeView::OnLButtonDblClk(UINT flags, POINT point)
{
    CKvWndSimple::OnLButtonDblClk(flags, point);
    Click(point, true);
}

// Text in the item's data block wins over the model's item text; a null text becomes an empty one.
std::u16string CKvTreeView::ToolTipTextOf(KvTreeNode item)
{
    CKvTreeDataModel* model = m_tree->GetModel();
    if (const CKvTreeDataItem* data = model->GetItemData(item); data && data->Block().Data())
        return data->Block().Text();
    const WCHAR* stored = model->GetItemText(item, nullptr, -1);
    return stored ? stored : u"";
}

void CKvTreeView::ShowToolTip(bool show)
{
    if (!show) {
        CKvWndSimple::ShowToolTip(false);
        return;
    }
    auto* toolTip = dynamic_cast<CKvToolTip*>(GetSharedToolTip());
    if (!toolTip || !IsToolTipEnabled())
        return;
    toolTip->MakeWindow();
    toolTip->SetFont(GetFont(0), false, 0);
    toolTip->SetEnabled(false);
    POINT cursor {};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(m_tree->GetSafeHwnd(), &cursor);
    INT rowIndex = 0;
    const KvTreeNode item = m_tree->GetItemAtPoint(cursor.y, &rowIndex);
    if (!item)
        return;
    // For row index 3 and rows 20 high, the tooltip corner lies at y 59, one pixel above the row.
    RECT rect {};
    m_tree->GetItemRect(item, &rect, true);
    // Item rectangles count from the top item; the tooltip goes on the row as painted, counted
    // from the first visible row.
    POINT corner {rect.left - 2, rowIndex * m_tree->GetRowHeight() - 1};
    ::ClientToScreen(GetSafeHwnd(), &corner);
    CKvContainer* frame = GetFrame();
    toolTip->ShowFor(GetSafeHwnd(), ToolTipTextOf(item).c_str(), frame != nullptr,
        frame ? frame->GetWnd() : nullptr, corner, 0, 0);
}
