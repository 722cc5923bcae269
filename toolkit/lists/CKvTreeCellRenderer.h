#pragma once
// What paints the rows of a tree and answers its hit tests: the tree calls BeginPaint, PaintCell
// for every shown row, then EndPaint, and asks for the expander, the text offset and the row
// height.

#include "platform/base/WinTypes.h"
#include "platform/win/WinUserTypes.h"
#include "toolkit/models/KvTreeNode.h"

class CKvTree;
class CKvTreeDataItem;
class CKvWndSettings;

class CKvTreeCellRenderer {
public:
    CKvTreeCellRenderer() = default;
    virtual ~CKvTreeCellRenderer() = default;
    CKvTreeCellRenderer(const CKvTreeCellRenderer&) = delete;
    CKvTreeCellRenderer& operator=(const CKvTreeCellRenderer&) = delete;

    virtual void BeginPaint(CKvTree* tree);
    virtual void EndPaint(CKvTree* tree);
    // Paints one row on the device context the tree put into the settings (GetCurrentDC), in
    // their colours; may narrow row to what it drew.
    virtual void PaintCell(CKvWndSettings* settings, CKvTree* tree, KvTreeNode node, RECT* row,
        const WCHAR* text, CKvTreeDataItem* data, INT rowIndex, bool expanded, bool leaf,
        bool selected, bool current)
        = 0;
    virtual INT GetCellHeight(CKvTree* tree, KvTreeNode node);
    // 20 without a tree or a tree font, else the font's point size in pixels.
    virtual INT GetRowHeight(CKvTree* tree);
    virtual void GetExpanderRect(CKvTree* tree, KvTreeNode node, RECT* rect) = 0;
    virtual INT GetTextOffset(CKvTree* tree, KvTreeNode node, bool expanded, bool leaf);
    // The tree's nodes under subtreeRoot (every node of the tree for nullptr) are about to go:
    // nothing the renderer keeps may still name them.
    virtual void ItemsRemoving(CKvTree* tree, KvTreeNode subtreeRoot);
    // The tree goes, or takes another renderer: nothing of it may be kept.
    virtual void ForgetTree(CKvTree* tree);
};
