/*
 * Handles a resize in two steps: the base class first, then a layout pass, skipped without a
 * layout manager.
 */
#include "toolkit/windows/CKvPanel.h"

#include "toolkit/core/CKvLayoutManager.h"

CKvPanel::CKvPanel(INT id)
    : CKvWndSimple(id, nullptr)
{
}

void CKvPanel::OnSize(UINT type, INT width, INT height, bool relayout)
{
    CKvWndSimple::OnSize(type, width, height, relayout);
    if (CKvLayoutManager* layout = GetLayout())
        layout->LayoutContainer(this, -1, -1);
}
