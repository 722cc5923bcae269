/*
 * Supplies neutral defaults for a row renderer: the paint and mouse hooks do nothing, and the
 * header and both measurements answer 0. A derived renderer has to add only PaintCell and
 * GetCellSize.
 */
#include "toolkit/cells/CKvListCellRenderer.h"

#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "toolkit/core/CKvContainer.h"

#include <algorithm>

void CKvListCellRenderer::BeginPaint(CKvContainer*)
{
}

void CKvListCellRenderer::EndPaint(CKvContainer*)
{
}

INT CKvListCellRenderer::PaintItemHeader(CKvWndSettings*, CKvContainer*, INT, INT, INT, INT, INT)
{
    return 0;
}

INT CKvListCellRenderer::MeasureItem(HDC, CKvContainer*, const WCHAR*, CKvListDataItem*, INT, SIZE*)
{
    // size is left untouched, so a caller cannot rely on its contents after this default.
    return 0;
}

INT CKvListCellRenderer::MeasureText(HDC, const WCHAR*, INT, CKvFont*, SIZE*)
{
    return 0;
}

INT CKvListCellRenderer::GetRowHeight(CKvContainer* component)
{
    CKvFont* font = component ? component->GetFont(0) : nullptr;
    if (!font)
        return kMinimumRowHeight;
    // A font of 12 pixels still gives a row of 16, while one of 20 gives 20.
    return std::max(CKvGUIUtils::PointsToPixels(font->GetPointSize()), kMinimumRowHeight);
}

void CKvListCellRenderer::OnMouseDown(CKvContainer*, INT, UINT, POINT)
{
}
