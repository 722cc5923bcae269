#pragma once
// The display row of every shown node of a tree, so that finding a node's row, and the node of a
// row, costs no walk from the top. The tree fills it in display order and empties it whenever
// the shown rows change (expansion, collapse, insertion, removal); it is rebuilt on next use.

#include "platform/base/WinTypes.h"
#include "toolkit/models/KvTreeNode.h"

#include <unordered_map>
#include <vector>

class CKvTreeRowIndex {
public:
    bool IsBuilt() const { return m_built; }
    void Invalidate();
    // Starts a new fill; rows are then appended in display order.
    void BeginBuild();
    void Append(KvTreeNode node);
    void EndBuild(INT modelCount);
    // The model's node count when the index was built: an insertion made on the model directly
    // changes it, so the index can tell it is stale.
    INT BuiltForCount() const { return m_modelCount; }
    INT RowCount() const { return static_cast<INT>(m_rows.size()); }
    // -1 for a node that is not shown.
    INT RowOf(KvTreeNode node) const;
    // nullptr outside 0..RowCount()-1.
    KvTreeNode NodeAt(INT row) const;

private:
    std::vector<KvTreeNode> m_rows;
    std::unordered_map<KvTreeNode, INT> m_rowOf;
    INT m_modelCount = -1;
    bool m_built = false;
};
