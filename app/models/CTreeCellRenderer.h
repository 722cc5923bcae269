#pragma once
// The application's default tree row. Each level takes one indent of the tree; an item's expander
// (11 x 11, cut from the skin image "buttons": collapsed at (103, 70), expanded at (103, 82)) is
// centred in its level's column, and dotted lines in RGB(180, 180, 180) join it to its parent's
// column, run on to its next sibling, and carry on for the ancestors that have further siblings.
// An item with an icon (ListIcons.h: an entry or lesson whose icon number has a picture) shows it
// in a 16-pixel box after the item's column, 3 pixels before its text; the text starts after the
// item's column (and its icon). An item whose text holds entry mark-up is laid out
// through the entry layout as one formatted line; its measure is kept per item until the item's
// text or the tree's font changes. The selected item's text lies on a rounded band (corner
// ellipse 5 x 5): the tree's selected colours while the tree has the focus, light grey
// otherwise. Rows are never lower than 16 pixels. A tree with multiple selection keeps the basic
// painter's rows, whose check boxes it needs.

#include "toolkit/lists/CKvBasicTreeCellRenderer.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

class CDC;
class CKvFont;
class CKvImageIcon;

class CTreeCellRenderer : public CKvBasicTreeCellRenderer {
public:
    static constexpr const WCHAR* kName = u"CTreeCellRenderer";
    static constexpr INT kMinimumRowHeight = 16;
    static constexpr INT kExpanderSize = 11;
    static constexpr POINT kCollapsedAt {103, 70};
    static constexpr POINT kExpandedAt {103, 82};
    static constexpr COLORREF kLineColour = RGB(180, 180, 180);
    static constexpr COLORREF kUnfocusedSelection = RGB(230, 230, 230);
    static constexpr INT kCornerEllipse = 5;
    static constexpr INT kTextGap = 2;
    // The character that starts every code of entry mark-up.
    static constexpr WCHAR kMarkupCode = 0x7F;

    // Cuts both expander groups from the skin image "buttons" (a missing image leaves them
    // empty: no expanders are drawn).
    CTreeCellRenderer();
    ~CTreeCellRenderer() override;

    void PaintCell(CKvWndSettings* settings, CKvTree* tree, KvTreeNode node, RECT* row,
        const WCHAR* text, CKvTreeDataItem* data, INT rowIndex, bool expanded, bool leaf,
        bool selected, bool current) override;
    // The height of "X" in the tree's font plus its external leading; an entry item's formatted
    // height when that is larger; never less than 16.
    INT GetCellHeight(CKvTree* tree, KvTreeNode node) override;
    // GetCellHeight without an item.
    INT GetRowHeight(CKvTree* tree) override;
    // The expander's columns within the item's level column (rows: top and bottom -1).
    void GetExpanderRect(CKvTree* tree, KvTreeNode node, RECT* rect) override;
    // The item's column plus a gap, and the icon's box and gap when the item has one: where its
    // text starts.
    INT GetTextOffset(CKvTree* tree, KvTreeNode node, bool expanded, bool leaf) override;
    void ItemsRemoving(CKvTree* tree, KvTreeNode subtreeRoot) override;
    void ForgetTree(CKvTree* tree) override;

    // Draws the item's connecting lines and then its expander (none for a leaf) into the row.
    virtual void DrawExpander(
        CDC* dc, CKvTree* tree, KvTreeNode node, const RECT& row, bool expanded, bool leaf);
    // Forgets the entry measures, so the next paint lays every entry item out again (the
    // painter keeps no item under the pointer: the tree tracks hovering itself).
    virtual void ResetHoverState();

    // Whether a text is entry mark-up (holds a code).
    static bool IsEntryMarkup(const WCHAR* text);
    // How many entry items have a measure kept (for the tests of the cache).
    std::size_t CachedEntryCount() const { return m_entries.size(); }
    // How many times an entry item was laid out to be measured.
    INT EntryLayoutCount() const { return m_entryLayouts; }

private:
    struct EntryMeasure {
        std::u16string text;
        CKvFont* font = nullptr;
        SIZE size {};
    };
    using EntryKey = std::pair<CKvTree*, KvTreeNode>;

    // The measure of the item's formatted text, laid out when none is kept for this text and
    // font.
    SIZE MeasureEntry(CKvTree* tree, KvTreeNode node, const WCHAR* text, CKvFont* font);

    static bool IsPlainTree(CKvTree* tree);

    std::unique_ptr<CKvImageIcon> m_collapsedExpander;
    std::unique_ptr<CKvImageIcon> m_expandedExpander;
    std::map<EntryKey, EntryMeasure> m_entries;
    INT m_entryLayouts = 0;
};
