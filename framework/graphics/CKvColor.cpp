/*
 * Creates the colour's brush on demand and deletes it with the colour.
 */
#include "framework/graphics/CKvColor.h"

#include "platform/gdi/Gdi.h"

CKvColor::~CKvColor()
{
    if (m_brush)
        DeleteObject(m_brush);
}

HBRUSH CKvColor::GetBrush()
{
    if (!m_brush)
        m_brush = CreateSolidBrush(m_colour);
    return m_brush;
}
