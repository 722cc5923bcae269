#pragma once
// The painted row area of a tree: paints the shown rows through the tree's renderer, hands left
// clicks to the tree and shows the item under the pointer in the shared tooltip. It keeps no item
// state: everything comes from its tree.

#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/models/KvTreeNode.h"

#include <string>

class CKvTree;

class CKvTreeView : public CKvWndSimple {
public:
    explicit CKvTreeView(CKvTree* tree);

    CKvTree* GetTree() const { return m_tree; }
    // The size of "X" in the component's font, measured once; the horizontal scroll unit.
    SIZE GetLetterSize();
    void ForgetLetterSize() { m_letterWidth = m_letterHeight = 0; }

    void PaintComponent(CDC* dc) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    // Shows the shared tooltip exactly over the text of the item under the pointer.
    void ShowToolTip(bool show) override;
    // The tooltip text of an item: the UTF-16 text in its data object's block (read within the
    // block, terminated or not), else its own text.
    std::u16string ToolTipTextOf(KvTreeNode item);

private:
    void Click(POINT point, bool isDouble);

    CKvTree* m_tree;
    INT m_letterWidth = 0;
    INT m_letterHeight = 0;
};
