/*
 * Keeps the two handles and the ownership flag in step, so that one party deletes the DC: Attach
 * sets all three, and Detach clears them without deleting anything.
 */
#include "framework/graphics/CDC.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDc.h"

CDC::~CDC()
{
    if (m_owned && m_hDC)
        ::DeleteDC(m_hDC);
}

BOOL CDC::Attach(HDC dc)
{
    if (!dc || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = dc;
    m_owned = true;
    return TRUE;
}

HDC CDC::Detach()
{
    const HDC dc = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    m_owned = false;
    return dc;
}

BOOL CDC::IsPrinting() const
{
    return IsPrinterDC(m_hDC);
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    return ::SelectObject(m_hDC, object);
}
