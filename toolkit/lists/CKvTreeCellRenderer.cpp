/*
 * Gives a cell renderer its default answers: the painting and removal hooks do nothing, text is
 * not shifted, and row height follows the tree's state 0 font.
 */
#include "toolkit/lists/CKvTreeCellRenderer.h"

#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "toolkit/lists/CKvTree.h"

namespace {

constexpr INT kDefaultRowHeight = 20;

} // namespace

void CKvTreeCellRenderer::BeginPaint(CKvTree*)
{
}

void CKvTreeCellRenderer::EndPaint(CKvTree*)
{
}

INT CKvTreeCellRenderer::GetCellHeight(CKvTree* tree, KvTreeNode)
{
    // The node plays no part, so all rows are equally high unless a renderer overrides this.
    return GetRowHeight(tree);
}

INT CKvTreeCellRenderer::GetRowHeight(CKvTree* tree)
{
    CKvFont* font = tree ? tree->GetFont(0) : nullptr;
    if (!font)
        return kDefaultRowHeight;
    return CKvGUIUtils::PointsToPixels(font->GetPointSize());
}

INT CKvTreeCellRenderer::GetTextOffset(CKvTree*, KvTreeNode, bool, bool)
{
    return 0;
}

void CKvTreeCellRenderer::ItemsRemoving(CKvTree*, KvTreeNode)
{
}

void CKvTreeCellRenderer::ForgetTree(CKvTree*)
{
}
