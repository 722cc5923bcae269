/*
 * Strokes a frame along the inside of a region built fresh for each paint and deleted afterwards.
 * Nothing is drawn without a component, a colour, a brush and a live device context.
 */
#include "framework/graphics/CKvLineBorder.h"

#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvComponentI.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Dc.h"

void CKvLineBorder::Paint(CKvComponentI* component, INT x, INT y, INT, INT)
{
    if (!component || !m_colour)
        return;
    CDC* dc = component->GetPaintDC();
    const HBRUSH brush = m_colour->GetBrushHandle();
    if (!dc || !dc->GetSafeHdc() || !brush)
        return;
    const INT thickness = GetInsetLeft();
    RECT client {};
    HRGN frame = nullptr;
    if (const HRGN shape = component->GetShapeRegion()) {
        // CombineRgn needs an existing destination region, so an empty one is made first. Working
        // on a copy keeps the union and the offset below away from the component's own region.
        frame = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(frame, shape, nullptr, RGN_COPY);
    } else {
        if (!component->GetClientRect(&client))
            client = RECT {};
        frame = CreateRectRgnIndirect(&client);
    }
    if (!frame)
        return;
    if (const HRGN window = component->GetWindowRegion())
        CombineRgn(frame, frame, window, RGN_OR);
    if (x != 0 || y != 0)
        OffsetRgn(frame, x, y);
    FrameRgn(dc->GetSafeHdc(), frame, brush, thickness, thickness);
    DeleteObject(frame);
}
