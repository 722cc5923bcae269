#include "framework/graphics/CDC.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDc.h"

void CDC::Attach(HDC dc)
{
    SetHandles(dc, dc, dc && IsPrinterDC(dc));
}

HDC CDC::Detach()
{
    const HDC output = m_outputDc;
    SetHandles(nullptr, nullptr, false);
    return output;
}

HFONT CDC::SelectObject(HFONT font)
{
    HGDIOBJ previous = nullptr;
    if (m_outputDc && m_outputDc != m_attributeDc)
        previous = ::SelectObject(m_outputDc, font);
    if (m_attributeDc)
        previous = ::SelectObject(m_attributeDc, font);
    return static_cast<HFONT>(previous);
}

void CDC::SetHandles(HDC output, HDC attribute, bool printing)
{
    m_outputDc = output;
    m_attributeDc = attribute;
    m_printing = printing;
}
