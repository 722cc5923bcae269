#pragma once
// The built-in tree painter: guide lines for the ancestors, a connector per row (by whether the
// node has siblings before and after it and a parent; the invisible root is no parent), the node
// icon and the text, and a check box per row while the tree has multiple selection. The check
// boxes come from a pool reused from paint to paint; they are set quietly, so painting never
// changes the selection, and ticking one adds its node to the tree's selection list.

#include "platform/win/WinUserTypes.h"
#include "toolkit/controls/CKvCheckBoxListener.h"
#include "toolkit/lists/CKvTreeCellRenderer.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

class CDC;
class CKvCheckBox;
class CKvIcon;
class CKvString;

class CKvBasicTreeCellRenderer : public CKvTreeCellRenderer, public CKvCheckBoxListener {
public:
    enum ConnectorKind : INT { kTop = 0, kMiddle = 1, kBottom = 2, kAlone = 3 };
    static constexpr INT kCheckBoxSize = 14;

    // Icons from the "basicTreeCellRenderer.icon.*" UI defaults; a missing one stays empty.
    CKvBasicTreeCellRenderer();
    ~CKvBasicTreeCellRenderer() override;

    void BeginPaint(CKvTree* tree) override;
    void EndPaint(CKvTree* tree) override;
    void PaintCell(CKvWndSettings* settings, CKvTree* tree, KvTreeNode node, RECT* row,
        const WCHAR* text, CKvTreeDataItem* data, INT rowIndex, bool expanded, bool leaf,
        bool selected, bool current) override;
    void GetExpanderRect(CKvTree* tree, KvTreeNode node, RECT* rect) override;
    INT GetTextOffset(CKvTree* tree, KvTreeNode node, bool expanded, bool leaf) override;
    void ItemsRemoving(CKvTree* tree, KvTreeNode subtreeRoot) override;
    // Destroys the tree's pooled check boxes that still have windows.
    void ForgetTree(CKvTree* tree) override;

    // Setters replace the icons without deleting the previous ones.
    virtual void SetExpandedIcon(CKvIcon* icon, bool owns);
    virtual void SetCollapsedIcon(CKvIcon* icon, bool owns);
    virtual void SetLeafIcon(CKvIcon* icon, bool owns);
    virtual CKvIcon* GetExpandedIcon() const { return m_expandedIcon; }
    virtual CKvIcon* GetCollapsedIcon() const { return m_collapsedIcon; }
    virtual CKvIcon* GetLeafIcon() const { return m_leafIcon; }
    virtual void SetCollapsedConnectors(
        CKvIcon* top, CKvIcon* middle, CKvIcon* bottom, CKvIcon* alone, bool owns);
    virtual void SetExpandedConnectors(
        CKvIcon* top, CKvIcon* middle, CKvIcon* bottom, CKvIcon* alone, bool owns);
    virtual void SetBranchConnectors(
        CKvIcon* top, CKvIcon* middle, CKvIcon* bottom, CKvIcon* alone, bool owns);
    virtual void SetLineIcons(CKvIcon* line, CKvIcon* lastLine, bool owns);
    // Draws connector kind of the expanded, collapsed or leaf group at the point moved right by
    // offset; its width, 0 when it is missing.
    virtual INT DrawBranchConnector(
        CDC* dc, INT kind, POINT point, INT offset, bool expanded, bool leaf);
    // A copy of the UI default's icon; nullptr when the key names none.
    virtual CKvIcon* LoadIcon(const WCHAR* key);

    static ConnectorKind GetConnectorKind(CKvTree* tree, KvTreeNode node);

    void CheckBoxSelected(INT id) override;
    void CheckBoxDeselected(INT id) override;

    // The tree's pooled check box of a row painted last (index from the first shown row).
    CKvCheckBox* GetPoolCheckBox(CKvTree* tree, INT index) const;
    INT GetPoolSize(CKvTree* tree) const;

private:
    using Connectors = std::array<CKvIcon*, 4>;
    // The pool of one tree: its boxes are child windows of that tree, which owns them.
    struct PoolEntry {
        HWND window;
        INT id;
        KvTreeNode node;
    };
    struct Pool {
        std::vector<PoolEntry> entries;
        INT lastUsed = -1;
    };

    CKvIcon* ConnectorIcon(CKvTree* tree, KvTreeNode node, bool expanded, bool leaf) const;
    CKvIcon* NodeIcon(bool expanded, bool leaf) const;
    // The entry of a check box id and its tree; nullptr when none or its node is gone.
    PoolEntry* EntryOf(INT checkBoxId, CKvTree** tree);
    static CKvCheckBox* BoxOf(const PoolEntry& entry);
    CKvCheckBox* MakeBox(CKvTree* tree, INT id);
    static void DeleteGroup(Connectors& group);

    std::unique_ptr<CKvString> m_text;
    CKvIcon* m_expandedIcon = nullptr;
    CKvIcon* m_collapsedIcon = nullptr;
    CKvIcon* m_leafIcon = nullptr;
    Connectors m_collapsed {};
    Connectors m_expanded {};
    Connectors m_branch {};
    CKvIcon* m_line = nullptr;
    CKvIcon* m_lastLine = nullptr;
    bool m_ownsCollapsed = true;
    bool m_ownsExpanded = true;
    bool m_ownsBranch = true;
    bool m_ownsLines = true;
    bool m_ownsExpandedIcon = true;
    bool m_ownsCollapsedIcon = true;
    bool m_ownsLeafIcon = true;
    std::map<CKvTree*, Pool> m_pools;
    INT m_nextId = 0;
};
