/*
 * Paints tree rows, measures them and reports where expander and text lie, with all three jobs
 * working from the same column arithmetic: depth times the tree's indent. A null tree or one with
 * multiple selection is handed to the base class for painting, expander columns and text offset,
 * while the height methods treat every tree alike. Formatted items are measured through one cache
 * keyed by tree and node, which PaintCell and GetCellHeight both fill and read. ItemsRemoving,
 * ForgetTree and ResetHoverState drop its records, so they have to run when items or trees go
 * away.
 */
#include "app/models/CTreeCellRenderer.h"

#include "app/models/ListIcons.h"

#include "framework/base/KvAlloc.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvImageIcon.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiOwner.h"
#include "platform/mfc/Dc.h"
#include "platform/text/Text.h"
#include "platform/win/WinUser.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/models/CKvTreeDataModel.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr const WCHAR* kButtonsImage = u"buttons";

// A line in the DC's pen, its end point left out.
void DrawLine(HDC dc, INT x1, INT y1, INT x2, INT y2)
{
    MoveToEx(dc, x1, y1, nullptr);
    // LineTo leaves out the end pixel, so a caller that wants it drawn passes a coordinate one
    // further.
    LineTo(dc, x2, y2);
}

// No node, or a negative level from the tree, counts as depth 0, so the column arithmetic never
// goes left of the row.
INT DepthOf(CKvTree* tree, KvTreeNode node)
{
    return node ? std::max(tree->GetItemLevel(node), 0) : 0;
}

// One reference of a colour-cache colour, given back at the end of the scope.
class ColourRef {
public:
    // Takes over a reference the caller already holds and adds none; null is allowed and then
    // nothing is released.
    explicit ColourRef(CKvColor* colour)
        : m_colour(colour)
    {
    }
    ~ColourRef()
    {
        if (m_colour)
            m_colour->Release();
    }
    // A copy would release the same reference twice.
    ColourRef(const ColourRef&) = delete;
    ColourRef& operator=(const ColourRef&) = delete;
    CKvColor* Get() const { return m_colour; }

private:
    CKvColor* m_colour;
};

} // namespace

CTreeCellRenderer::CTreeCellRenderer()
    : m_collapsedExpander(std::make_unique<CKvImageIcon>(
        kButtonsImage, kCollapsedAt.x, kCollapsedAt.y, kExpanderSize, kExpanderSize))
    , m_expandedExpander(std::make_unique<CKvImageIcon>(
          kButtonsImage, kExpandedAt.x, kExpandedAt.y, kExpanderSize, kExpanderSize))
{
}

CTreeCellRenderer::~CTreeCellRenderer() = default;

bool CTreeCellRenderer::IsEntryMarkup(const WCHAR* text)
{
    return WideView(text).find(kMarkupCode) != std::u16string_view::npos;
}

bool CTreeCellRenderer::IsPlainTree(CKvTree* tree)
{
    return tree && !tree->IsMultiSelection();
}

// ---- Measures ----

SIZE CTreeCellRenderer::MeasureEntry(
    CKvTree* tree, KvTreeNode node, const WCHAR* text, CKvFont* font)
{
    const std::u16string_view markup = WideView(text);
    // Indexing creates an empty record for a new item; its null font and zero size make the test
    // below fail unless it has been measured.
    EntryMeasure& kept = m_entries[EntryKey {tree, node}];
    // The text is compared by content and the font by address. A kept size of 0 by 0 counts as no
    // measure, so such an item is laid out again on each call.
    if (kept.font == font && kept.text == markup && (kept.size.cx || kept.size.cy))
        return kept.size;
    kept.text.assign(markup);
    kept.font = font;
    // Cleared first, so a layout that writes nothing leaves no stale size behind.
    kept.size = SIZE {};
    CKvGUIUtils::MeasureFormattedText(nullptr, kept.text.c_str(), font, &kept.size);
    ++m_entryLayouts;
    return kept.size;
}

// Takes the larger of the plain line height, the formatted height and the minimum. With "X" 13
// high and no external leading, a plain item gives 16 and an entry measuring 30 gives 30.
INT CTreeCellRenderer::GetCellHeight(CKvTree* tree, KvTreeNode node)
{
    CKvFont* font = tree ? tree->GetFont(0) : nullptr;
    INT height = 0;
    {
        const HDC dc = GetDC(nullptr);
        // Without a usable font the screen DC's own font is measured and nothing needs putting
        // back.
        const HGDIOBJ previous
            = font && font->GetFontHandle() ? SelectObject(dc, font->GetFontHandle()) : nullptr;
        SIZE letter {};
        GetTextExtentPoint32W(dc, u"X", 1, &letter);
        TEXTMETRICW metrics {};
        GetTextMetricsW(dc, &metrics);
        height = letter.cy + metrics.tmExternalLeading;
        // The font is deselected before the DC is released, since the tree's font must not stay
        // selected in a DC given back.
        if (previous)
            SelectObject(dc, previous);
        ReleaseDC(nullptr, dc);
    }
    if (tree && node) {
        const WCHAR* text = tree->GetModel()->GetItemText(node, nullptr, -1);
        if (IsEntryMarkup(text))
            height = std::max<INT>(height, MeasureEntry(tree, node, text, font).cy);
    }
    return std::max(height, kMinimumRowHeight);
}

INT CTreeCellRenderer::GetRowHeight(CKvTree* tree)
{
    return GetCellHeight(tree, nullptr);
}

void CTreeCellRenderer::GetExpanderRect(CKvTree* tree, KvTreeNode node, RECT* rect)
{
    if (!IsPlainTree(tree)) {
        CKvBasicTreeCellRenderer::GetExpanderRect(tree, node, rect);
        return;
    }
    if (!rect)
        return;
    const INT indent = tree->GetIndent();
    // With an indent of 19 and depth 2 the left edge is 38 + 4 = 42 and the right 53. DrawExpander
    // repeats this formula, so the two must change together or the reported columns leave the
    // drawn picture.
    rect->left = DepthOf(tree, node) * indent + (indent - kExpanderSize) / 2;
    rect->right = rect->left + kExpanderSize;
    rect->top = -1;
    rect->bottom = -1;
}

INT CTreeCellRenderer::GetTextOffset(CKvTree* tree, KvTreeNode node, bool expanded, bool leaf)
{
    if (!IsPlainTree(tree))
        return CKvBasicTreeCellRenderer::GetTextOffset(tree, node, expanded, leaf);
    // At depth 1 with an indent of 19 this is 2 * 19 + 2 = 40; an icon moves the text on to 40 +
    // 16 + 3 = 59. PaintCell places the icon at the column without that shift.
    const INT column = (DepthOf(tree, node) + 1) * tree->GetIndent() + kTextGap;
    CKvTreeDataModel* model = node ? tree->GetModel() : nullptr;
    if (model && pdkmodels::TreeItemIcon(model->GetItemData(node)))
        return column + pdkmodels::kListIconSide + pdkmodels::kListIconGap;
    return column;
}

// ---- Items going ----

void CTreeCellRenderer::ItemsRemoving(CKvTree* tree, KvTreeNode subtreeRoot)
{
    // The parent walk below needs the removed nodes still linked in the model, so this has to run
    // before they are taken out.
    CKvBasicTreeCellRenderer::ItemsRemoving(tree, subtreeRoot);
    CKvTreeDataModel* model = tree ? tree->GetModel() : nullptr;
    for (auto kept = m_entries.begin(); kept != m_entries.end();) {
        // A null subtree root means the whole tree: each record of this tree goes, and no model is
        // needed.
        bool inside = kept->first.first == tree && !subtreeRoot;
        if (kept->first.first == tree && subtreeRoot && model) {
            // Climbs from the kept item itself, so the subtree's root is dropped along with its
            // descendants.
            for (KvTreeNode walk = kept->first.second; !inside && walk;
                 walk = model->GetParent(walk))
                inside = walk == subtreeRoot;
        }
        kept = inside ? m_entries.erase(kept) : std::next(kept);
    }
}

void CTreeCellRenderer::ForgetTree(CKvTree* tree)
{
    CKvBasicTreeCellRenderer::ForgetTree(tree);
    std::erase_if(m_entries, [tree](const auto& kept) { return kept.first.first == tree; });
}

void CTreeCellRenderer::ResetHoverState()
{
    // Clears the records of all trees this painter serves, not just one; the layout counter runs
    // on.
    m_entries.clear();
}

// ---- Painting ----

void CTreeCellRenderer::DrawExpander(
    CDC* dc, CKvTree* tree, KvTreeNode node, const RECT& row, bool expanded, bool leaf)
{
    if (!dc || !tree || !node)
        return;
    const HDC hdc = dc->GetSafeHdc();
    CKvTreeDataModel* model = tree->GetModel();
    const KvTreeNode root = model->GetRoot();
    const INT indent = tree->GetIndent();
    const INT depth = DepthOf(tree, node);
    const INT middle = (row.top + row.bottom) / 2;
    const auto columnCentre = [&](INT level) { return row.left + level * indent + indent / 2; };
    const KvTreeNode parent = model->GetParent(node);
    // Items directly under the model's root, or without a parent, get no lines, only their
    // expander.
    if (parent && parent != root) {
        const PenOwner pen(CreatePen(PS_DOT, 1, kLineColour));
        // The pen and the mode go back before the pen is deleted.
        const SavedDc saved(hdc);
        SelectObject(hdc, pen.Get());
        SetBkMode(hdc, TRANSPARENT);
        const INT parentColumn = columnCentre(depth - 1);
        // From the parent's column across to where the text starts.
        DrawLine(hdc, parentColumn, middle, row.left + (depth + 1) * indent, middle);
        // Up to the parent or the previous sibling, and on down to the next sibling.
        DrawLine(hdc, parentColumn, row.top, parentColumn,
            model->GetNextSibling(node) ? row.bottom : middle + 1);
        // The ancestors' own siblings still to come keep their columns' lines running.
        INT level = depth - 1;
        // Each ancestor's line belongs in the column of its own parent, hence level - 1. At depth
        // 3 the parent (level 2) may draw in column 1 and the grandparent (level 1) in column 0;
        // level 0 ends the walk.
        for (KvTreeNode ancestor = parent; ancestor && ancestor != root && level > 0;
             ancestor = model->GetParent(ancestor), --level) {
            if (model->GetNextSibling(ancestor))
                DrawLine(
                    hdc, columnCentre(level - 1), row.top, columnCentre(level - 1), row.bottom);
        }
    }
    // The leaf test comes after the lines, because leaves are joined to their parent too.
    if (leaf)
        return;
    CKvImageIcon* icon = expanded ? m_expandedExpander.get() : m_collapsedExpander.get();
    if (!icon || !icon->IsValid())
        return;
    icon->Paint(dc, row.left + depth * indent + (indent - kExpanderSize) / 2,
        middle - kExpanderSize / 2, kExpanderSize, kExpanderSize, 0, 0);
}

// The row rectangle is both input and result: its right edge is rewritten at the end, so
// everything that needs the original width comes before that. The order is background, lines and
// expander, icon, selection band, text, each over the last.
void CTreeCellRenderer::PaintCell(CKvWndSettings* settings, CKvTree* tree, KvTreeNode node,
    RECT* row, const WCHAR* text, CKvTreeDataItem* data, INT rowIndex, bool expanded, bool leaf,
    bool selected, bool current)
{
    if (!IsPlainTree(tree)) {
        CKvBasicTreeCellRenderer::PaintCell(
            settings, tree, node, row, text, data, rowIndex, expanded, leaf, selected, current);
        return;
    }
    const HDC hdc = settings ? settings->GetCurrentDC() : nullptr;
    if (!hdc || !row)
        return;
    CDC* dc = CDC::FromHandle(hdc);
    CKvFont* font = tree->GetFont(0);
    CKvGUIUtils::FillRect(dc, row, settings->GetBackground(0));
    DrawExpander(dc, tree, node, *row, expanded, leaf);
    // The item's icon, in front of its text.
    if (const IPicture* icon = pdkmodels::TreeItemIcon(data))
        pdkmodels::DrawListIcon(hdc, *icon,
            row->left + (DepthOf(tree, node) + 1) * tree->GetIndent() + kTextGap, row->top,
            row->bottom);

    const bool entry = IsEntryMarkup(text);
    SIZE extent {};
    if (entry)
        extent = MeasureEntry(tree, node, text, font);
    else
        CKvGUIUtils::GetTextExtent(text ? text : u"", -1, font, dc, &extent);
    const INT textLeft = row->left + GetTextOffset(tree, node, expanded, leaf);
    // Restores what the paint changes of the DC: font, pen, colours and background mode.
    const SavedDc state(hdc);
    CKvColor* foreground = settings->GetForeground(0);
    if (selected) {
        const HWND focus = GetFocus();
        const HWND window = tree->GetSafeHwnd();
        // Focus in a child window of the tree counts as the tree's own.
        const bool focused = focus && (focus == window || IsChild(window, focus));
        // Only the grey is fetched here and so released here; the focused band colour belongs to
        // the settings and is merely borrowed.
        const ColourRef grey(focused ? nullptr : GetColorFromColorRef(kUnfocusedSelection));
        CKvColor* band = focused ? settings->GetBackground(2) : grey.Get();
        if (focused && settings->GetForeground(2))
            foreground = settings->GetForeground(2);
        const POINT correction = CKvGUIUtils::GetRoundRegionCorrection();
        // The band hugs the text, not the row: text starting at 40 and 50 wide gives 38 to 92
        // before the correction is added.
        const RegionOwner region(CKvGUIUtils::CreateRoundRectRgn(textLeft - kTextGap, row->top,
            textLeft + extent.cx + kTextGap + correction.x, row->bottom + correction.y,
            kCornerEllipse, kCornerEllipse));
        CKvGUIUtils::FillRgn(dc, region.Get(), band);
    }
    SetBkMode(hdc, TRANSPARENT);
    if (foreground)
        SetTextColor(hdc, foreground->GetColor());
    if (entry) {
        // Centres the formatted block: 14 high in a row from 0 to 20 starts at 3.
        const INT top = row->top + (row->bottom - row->top - extent.cy) / 2;
        const RECT place {textLeft, top, row->right, top + extent.cy};
        CKvGUIUtils::DrawFormattedText(nullptr, dc, text, font, &place);
    } else {
        if (font && font->GetFontHandle())
            SelectObject(hdc, font->GetFontHandle());
        // Widened to the text's extent, so a line longer than the row is not cut at the row's
        // right edge.
        RECT place {
            textLeft, row->top, std::max<LONG>(row->right, textLeft + extent.cx), row->bottom};
        CKvGUIUtils::DrawText(
            dc, text, -1, &place, CKvGUIUtils::kSingleLine | CKvGUIUtils::kVCenter);
    }
    // What was drawn, however far past the view it reaches: the tree scrolls by it.
    row->right = textLeft + extent.cx;
}
