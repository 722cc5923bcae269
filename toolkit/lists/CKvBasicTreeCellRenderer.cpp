/*
 * Paints tree rows from left to right and, for trees with multiple selection, lays real check box
 * windows over them. A paint runs BeginPaint, then PaintCell for the rows, then EndPaint: the
 * first resets the tree's pool counter, a row with a check box takes the next pool entry, and the
 * last hides the entries left over. An entry links a check box id to the node it stands for at the
 * moment, which is how a tick reported later by id finds its tree and node. ItemsRemoving and
 * ForgetTree cut these links when nodes or whole trees go.
 */
#include "toolkit/lists/CKvBasicTreeCellRenderer.h"

#include "framework/base/CKvString.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvIcon.h"
#include "framework/graphics/CKvUIManager.h"
#include "platform/mfc/Dc.h"
#include "platform/win/WinUser.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/models/CKvTreeDataModel.h"

#include <algorithm>

namespace {

// Pool check boxes carry ids from here on, so a notice names its entry.
constexpr INT kFirstPoolId = 20000;
constexpr INT kTextGap = 2;
constexpr INT kTextGapWithCheckBox = 19;
constexpr INT kCheckBoxLeft = 7;

// A missing or invalid icon counts as 0 wide, so the parts after it close up.
INT WidthOf(const CKvIcon* icon)
{
    return icon && icon->IsValid() ? icon->GetWidth() : 0;
}

// The tree's depth of a node: top-level nodes are at 0.
INT DepthOf(CKvTree* tree, KvTreeNode node)
{
    return std::max(tree->GetItemLevel(node), 0);
}

} // namespace

CKvBasicTreeCellRenderer::CKvBasicTreeCellRenderer()
    : m_text(std::make_unique<CKvString>())
{
    // Virtual calls made in a constructor stay within this class, so a subclass that overrides
    // LoadIcon does not change these defaults; it has to use the setters.
    m_line = LoadIcon(u"basicTreeCellRenderer.icon.line");
    m_lastLine = LoadIcon(u"basicTreeCellRenderer.icon.line_bottom");
    // The order in the three groups is that of ConnectorKind (top, middle, bottom, alone), because
    // the kind is used directly as the array index.
    m_branch = {LoadIcon(u"basicTreeCellRenderer.icon.branchTop"),
        LoadIcon(u"basicTreeCellRenderer.icon.branch"),
        LoadIcon(u"basicTreeCellRenderer.icon.branchBottom"),
        LoadIcon(u"basicTreeCellRenderer.icon.branchAlone")};
    m_collapsed = {LoadIcon(u"basicTreeCellRenderer.icon.collapsedTop"),
        LoadIcon(u"basicTreeCellRenderer.icon.collapsed"),
        LoadIcon(u"basicTreeCellRenderer.icon.collapsedBottom"),
        LoadIcon(u"basicTreeCellRenderer.icon.collapsedAlone")};
    m_expanded = {LoadIcon(u"basicTreeCellRenderer.icon.expandedTop"),
        LoadIcon(u"basicTreeCellRenderer.icon.expanded"),
        LoadIcon(u"basicTreeCellRenderer.icon.expandedBottom"),
        LoadIcon(u"basicTreeCellRenderer.icon.expandedAlone")};
    m_leafIcon = LoadIcon(u"basicTreeCellRenderer.icon.leaf");
}

CKvBasicTreeCellRenderer::~CKvBasicTreeCellRenderer()
{
    if (m_ownsCollapsed)
        DeleteGroup(m_collapsed);
    if (m_ownsExpanded)
        DeleteGroup(m_expanded);
    if (m_ownsBranch)
        DeleteGroup(m_branch);
    if (m_ownsLines) {
        delete m_line;
        delete m_lastLine;
    }
    if (m_ownsExpandedIcon)
        delete m_expandedIcon;
    if (m_ownsCollapsedIcon)
        delete m_collapsedIcon;
    if (m_ownsLeafIcon)
        delete m_leafIcon;
    // The boxes belong to their trees and may outlive the renderer, so they are not destroyed
    // here; they just must not report to it any more.
    for (auto& [tree, pool] : m_pools)
        for (PoolEntry& entry : pool.entries)
            if (CKvCheckBox* box = BoxOf(entry))
                box->RemoveCheckBoxListener(this);
}

void CKvBasicTreeCellRenderer::DeleteGroup(Connectors& group)
{
    // With ownership each slot is deleted on its own, so a group handed over as owned needs four
    // distinct icons.
    for (CKvIcon*& icon : group) {
        delete icon;
        icon = nullptr;
    }
}

CKvIcon* CKvBasicTreeCellRenderer::LoadIcon(const WCHAR* key)
{
    CKvIcon* icon = GetUIDefault(key).AsIcon();
    // The copy gives this renderer an icon it may delete without touching the one held by the UI
    // defaults.
    return icon ? static_cast<CKvIcon*>(icon->Clone()) : nullptr;
}

// ---- Icons ----

void CKvBasicTreeCellRenderer::SetExpandedIcon(CKvIcon* icon, bool owns)
{
    m_expandedIcon = icon;
    m_ownsExpandedIcon = owns;
}

void CKvBasicTreeCellRenderer::SetCollapsedIcon(CKvIcon* icon, bool owns)
{
    m_collapsedIcon = icon;
    m_ownsCollapsedIcon = owns;
}

void CKvBasicTreeCellRenderer::SetLeafIcon(CKvIcon* icon, bool owns)
{
    m_leafIcon = icon;
    m_ownsLeafIcon = owns;
}

void CKvBasicTreeCellRenderer::SetCollapsedConnectors(
    CKvIcon* top, CKvIcon* middle, CKvIcon* bottom, CKvIcon* alone, bool owns)
{
    m_collapsed = {top, middle, bottom, alone};
    m_ownsCollapsed = owns;
}

void CKvBasicTreeCellRenderer::SetExpandedConnectors(
    CKvIcon* top, CKvIcon* middle, CKvIcon* bottom, CKvIcon* alone, bool owns)
{
    m_expanded = {top, middle, bottom, alone};
    m_ownsExpanded = owns;
}

void CKvBasicTreeCellRenderer::SetBranchConnectors(
    CKvIcon* top, CKvIcon* middle, CKvIcon* bottom, CKvIcon* alone, bool owns)
{
    m_branch = {top, middle, bottom, alone};
    m_ownsBranch = owns;
}

void CKvBasicTreeCellRenderer::SetLineIcons(CKvIcon* line, CKvIcon* lastLine, bool owns)
{
    m_line = line;
    m_lastLine = lastLine;
    m_ownsLines = owns;
}

CKvBasicTreeCellRenderer::ConnectorKind CKvBasicTreeCellRenderer::GetConnectorKind(
    CKvTree* tree, KvTreeNode node)
{
    CKvTreeDataModel* model = tree->GetModel();
    const KvTreeNode parent = model->GetParent(node);
    // The model's root is never shown: a top-level node has no parent to connect to.
    const bool hasParent = parent && parent != model->GetRoot();
    // Two examples: the first of several top-level nodes is kTop, but the first of several
    // children is kMiddle, as its line also runs up to the parent. An only child is kBottom, and a
    // single top-level node is kAlone.
    const bool hasPrevious = model->GetPrevSibling(node) != nullptr;
    if (model->GetNextSibling(node))
        return !hasPrevious && !hasParent ? kTop : kMiddle;
    return hasPrevious || hasParent ? kBottom : kAlone;
}

CKvIcon* CKvBasicTreeCellRenderer::ConnectorIcon(
    CKvTree* tree, KvTreeNode node, bool expanded, bool leaf) const
{
    const Connectors& group = leaf ? m_branch : expanded ? m_expanded : m_collapsed;
    return group[static_cast<std::size_t>(GetConnectorKind(tree, node))];
}

CKvIcon* CKvBasicTreeCellRenderer::NodeIcon(bool expanded, bool leaf) const
{
    return leaf ? m_leafIcon : expanded ? m_expandedIcon : m_collapsedIcon;
}

INT CKvBasicTreeCellRenderer::DrawBranchConnector(
    CDC* dc, INT kind, POINT point, INT offset, bool expanded, bool leaf)
{
    const Connectors& group = leaf ? m_branch : expanded ? m_expanded : m_collapsed;
    // The kind comes from callers as a plain number, so one outside 0 to 3 draws nothing and
    // returns 0.
    CKvIcon* icon = kind >= 0 && kind < 4 ? group[static_cast<std::size_t>(kind)] : nullptr;
    if (!icon || !icon->IsValid())
        return 0;
    icon->Paint(dc, point.x + offset, point.y, icon->GetWidth(), icon->GetHeight(), 0, 0);
    return icon->GetWidth();
}

// ---- Painting ----

void CKvBasicTreeCellRenderer::BeginPaint(CKvTree* tree)
{
    // Sets the counter before the first entry; the entries and their windows stay for reuse. The
    // first paint of a tree also creates its pool here.
    m_pools[tree].lastUsed = -1;
}

void CKvBasicTreeCellRenderer::EndPaint(CKvTree* tree)
{
    Pool& pool = m_pools[tree];
    // With eight entries and lastUsed at 4, entries 5 to 7 are cleared and hidden. When the tree
    // has left multiple selection no row took an entry, lastUsed is still -1, and the whole pool
    // is hidden.
    for (std::size_t index = std::size_t(pool.lastUsed + 1); index < pool.entries.size(); ++index) {
        pool.entries[index].node = nullptr;
        if (IsWindow(pool.entries[index].window))
            ::ShowWindow(pool.entries[index].window, SW_HIDE);
    }
}

CKvCheckBox* CKvBasicTreeCellRenderer::BoxOf(const PoolEntry& entry)
{
    // The stored handle may outlive its window, for example when the tree has destroyed its
    // children, so it is tested before the object is looked up.
    return IsWindow(entry.window)
        ? dynamic_cast<CKvCheckBox*>(CKvContainer::FromWindow(entry.window))
        : nullptr;
}

CKvCheckBox* CKvBasicTreeCellRenderer::MakeBox(CKvTree* tree, INT id)
{
    auto* box = new CKvCheckBox(nullptr, id, CKvCheckBox::kBoxLeft, 0);
    CKvToggleButton* part = box->GetCheckButton();
    part->SetMinimumSize(kCheckBoxSize, kCheckBoxSize);
    for (const auto& [name, state] :
        {std::pair {u"check_empty", 0}, std::pair {u"check_empty_push", 2},
            std::pair {u"check_checked", CKvToggleButton::kOnLookStates},
            std::pair {u"check_checked_push", CKvToggleButton::kOnLookStates + 2}})
        part->AddLookImage(name, nullptr, state);
    const RECT rect {0, 0, kCheckBoxSize, kCheckBoxSize};
    // Created without WS_VISIBLE: the box stays hidden until PaintCell moves it to its row and
    // shows it.
    if (!box->CKvWndSimple::Create(rect, tree, u"KvCheckBox", u"checkBox", WS_CHILD)) {
        delete box;
        return nullptr;
    }
    box->AddCheckBoxListener(this);
    return box;
}

void CKvBasicTreeCellRenderer::PaintCell(CKvWndSettings* settings, CKvTree* tree, KvTreeNode node,
    RECT* row, const WCHAR* text, CKvTreeDataItem*, INT, bool expanded, bool leaf, bool selected,
    bool)
{
    const HDC hdc = settings ? settings->GetCurrentDC() : nullptr;
    if (!hdc || !tree || !row)
        return;
    CDC* dc = CDC::FromHandle(hdc);
    CKvFont* font = tree->GetFont(0);
    if (CKvColor* background = settings->GetBackground(0))
        CKvGUIUtils::FillRect(dc, row, background);
    CKvTreeDataModel* model = tree->GetModel();
    // The width of the line icon is the indent of one level, so that the guides and connectors of
    // neighbouring rows meet. Without that icon the step is 0 and the rows are not indented.
    const INT step = WidthOf(m_line);
    const INT depth = DepthOf(tree, node);
    // Guides, outwards from the parent, one step further left each.
    INT guideX = (depth - 1) * step;
    // At depth 3 with a step of 16 the parent's guide is at 32, the next ancestor's at 16 and the
    // top-level one's at 0; the node's own connector follows at 48. An ancestor with a later
    // sibling gets the running line, one without gets the ending line.
    for (KvTreeNode ancestor = model->GetParent(node); ancestor && ancestor != model->GetRoot();
         ancestor = model->GetParent(ancestor)) {
        CKvIcon* guide = model->GetNextSibling(ancestor) ? m_line : m_lastLine;
        if (guide && guide->IsValid())
            guide->Paint(
                dc, row->left + guideX, row->top, guide->GetWidth(), guide->GetHeight(), 0, 0);
        guideX -= step;
    }
    INT x = row->left + depth * step;
    x += DrawBranchConnector(
        dc, GetConnectorKind(tree, node), POINT {x, row->top}, 0, expanded, leaf);
    if (CKvIcon* icon = NodeIcon(expanded, leaf); icon && icon->IsValid()) {
        icon->Paint(dc, x, row->top, icon->GetWidth(), icon->GetHeight(), 0, 0);
        x += icon->GetWidth();
    }
    const bool withCheckBox = tree->IsMultiSelection();
    if (withCheckBox) {
        Pool& pool = m_pools[tree];
        // Entries are handed out in painting order, so a box may stand for another node after
        // scrolling. The id stays with the entry and, as m_nextId is shared by the pools, no two
        // trees use the same one, which EntryOf depends on.
        const auto index = std::size_t(++pool.lastUsed);
        if (index >= pool.entries.size())
            pool.entries.push_back(PoolEntry {nullptr, kFirstPoolId + m_nextId++, nullptr});
        PoolEntry& entry = pool.entries[index];
        CKvCheckBox* box = BoxOf(entry);
        // A new entry has no window yet and an old one may have lost its own; both get a box with
        // the entry's id.
        if (!box && (box = MakeBox(tree, entry.id)))
            entry.window = box->GetSafeHwnd();
        // Stored even if no box could be made, and before the box is used, so a notice from it
        // finds the node of this row.
        entry.node = node;
        if (box) {
            // Set quietly: a reused box changing its tick must not reach the selection.
            const bool wasQuiet = box->SetQuiet(true);
            box->SetSelected(selected, true);
            box->SetQuiet(wasQuiet);
            box->SetWindowPos(nullptr, x + kCheckBoxLeft, row->top + 1, kCheckBoxSize,
                kCheckBoxSize, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        }
    }
    // The band starts after the icons, leaving the connectors on the plain background. It needs
    // the incoming right edge of the row, which the end of this method overwrites.
    if (selected) {
        RECT band {x, row->top, row->right, row->bottom};
        if (CKvColor* background = settings->GetBackground(2))
            CKvGUIUtils::FillRect(dc, &band, background);
    }
    CKvColor* foreground = settings->GetForeground(selected ? 2 : 0);
    const COLORREF oldColor = foreground ? dc->SetTextColor(foreground->GetColor()) : 0;
    RECT textRect {
        x + (withCheckBox ? kTextGapWithCheckBox : kTextGap), row->top, row->right, row->bottom};
    // One string object serves all rows, so its text has to be set before both the drawing and the
    // measuring.
    m_text->SetText(text);
    m_text->Draw(hdc, &textRect, -1, font);
    if (foreground)
        dc->SetTextColor(oldColor);
    INT textWidth = 0;
    m_text->GetExtent(font, &textWidth, nullptr);
    // What was drawn, however far past the view it reaches: the tree scrolls by it.
    row->right = textRect.left + textWidth;
}

void CKvBasicTreeCellRenderer::GetExpanderRect(CKvTree* tree, KvTreeNode node, RECT* rect)
{
    if (!tree || !rect)
        return;
    const INT indent = tree->GetIndent();
    INT x = DepthOf(tree, node) * indent;
    const bool expanded = tree->IsExpanded(node);
    const bool leaf = tree->IsLeaf(node);
    // The icon is centred in its indent column: at depth 2 with an indent of 16, an icon 10 wide
    // covers 35 to 45. Without a usable icon the area is as wide as the tree's client area.
    if (CKvIcon* icon = ConnectorIcon(tree, node, expanded, leaf); icon && icon->IsValid()) {
        x += (indent - icon->GetWidth()) / 2;
        rect->left = x;
        rect->right = x + icon->GetWidth();
    } else {
        RECT client {};
        tree->CKvContainer::GetClientRect(&client);
        rect->left = x;
        rect->right = x + (client.right - client.left);
    }
    // This method works out the horizontal extent alone; -1 marks the vertical one as not filled
    // in.
    rect->top = -1;
    rect->bottom = -1;
}

INT CKvBasicTreeCellRenderer::GetTextOffset(
    CKvTree* tree, KvTreeNode node, bool expanded, bool leaf)
{
    if (!tree)
        return 0;
    INT offset = DepthOf(tree, node) * tree->GetIndent();
    if (leaf)
        offset += WidthOf(m_leafIcon);
    else
        offset += WidthOf(ConnectorIcon(tree, node, expanded, false))
            + WidthOf(NodeIcon(expanded, false));
    return offset + kTextGap;
}

void CKvBasicTreeCellRenderer::ItemsRemoving(CKvTree* tree, KvTreeNode subtreeRoot)
{
    const auto found = m_pools.find(tree);
    if (found == m_pools.end())
        return;
    CKvTreeDataModel* model = tree->GetModel();
    for (PoolEntry& entry : found->second.entries) {
        bool inside = subtreeRoot == nullptr;
        // Climbs from the entry's node to see whether it lies under subtreeRoot, so the nodes must
        // still be linked to their parents when this is called. A null subtreeRoot clears every
        // entry of the tree.
        for (KvTreeNode walk = entry.node; !inside && walk; walk = model->GetParent(walk))
            inside = walk == subtreeRoot;
        // The box may stay visible until the next paint, but EntryOf skips entries without a node,
        // so a tick on it then does nothing.
        if (inside)
            entry.node = nullptr;
    }
}

void CKvBasicTreeCellRenderer::ForgetTree(CKvTree* tree)
{
    const auto found = m_pools.find(tree);
    if (found == m_pools.end())
        return;
    // The windows go first, as their handles are known only from the pool that is erased below.
    for (PoolEntry& entry : found->second.entries)
        if (IsWindow(entry.window))
            ::DestroyWindow(entry.window);
    m_pools.erase(found);
}

// ---- Check boxes ----

CKvBasicTreeCellRenderer::PoolEntry* CKvBasicTreeCellRenderer::EntryOf(
    INT checkBoxId, CKvTree** tree)
{
    for (auto& [owner, pool] : m_pools) {
        for (PoolEntry& entry : pool.entries) {
            if (entry.id != checkBoxId || !entry.node)
                continue;
            *tree = owner;
            // Points into the pool's vector, so it is valid only until a paint adds an entry or
            // the pool is erased.
            return &entry;
        }
    }
    return nullptr;
}

CKvCheckBox* CKvBasicTreeCellRenderer::GetPoolCheckBox(CKvTree* tree, INT index) const
{
    const auto found = m_pools.find(tree);
    if (found == m_pools.end() || index < 0 || std::size_t(index) >= found->second.entries.size())
        return nullptr;
    return BoxOf(found->second.entries[std::size_t(index)]);
}

INT CKvBasicTreeCellRenderer::GetPoolSize(CKvTree* tree) const
{
    const auto found = m_pools.find(tree);
    return found == m_pools.end() ? 0 : static_cast<INT>(found->second.entries.size());
}

void CKvBasicTreeCellRenderer::CheckBoxSelected(INT id)
{
    CKvTree* tree = nullptr;
    if (PoolEntry* entry = EntryOf(id, &tree))
        tree->AddSelectedItem(entry->node, false);
}

void CKvBasicTreeCellRenderer::CheckBoxDeselected(INT id)
{
    CKvTree* tree = nullptr;
    PoolEntry* entry = EntryOf(id, &tree);
    if (!entry)
        return;
    CKvTreeDataModel* model = tree->GetModel();
    // Copied because a repaint may give the entry another node, while the loop below must climb
    // from the one that was unticked.
    const KvTreeNode node = entry->node;
    tree->RemoveSelectedItem(node, false);
    // An ancestor does not stay selected once a node below it is deselected, so the selection is
    // taken off the whole chain below the root.
    for (KvTreeNode ancestor = model->GetParent(node); ancestor && ancestor != model->GetRoot();
         ancestor = model->GetParent(ancestor))
        tree->RemoveSelectedItem(ancestor, false);
}
