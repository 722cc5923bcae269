/*
 * Sends a window's drawing to a memory DC between BeginPaint and EndPaint, then copies the touched
 * rectangle to the real target in one blit. BeginPaint points the inherited handles at the memory
 * DC or at a printer's handles, and a depth counter tells the outermost paint from those begun
 * inside it. Each BeginPaint that accepts its target needs a matching EndPaint, because the
 * counter and the target pointer outlive the call.
 */
#include "framework/graphics/CKvBackPersDC.h"

#include "framework/graphics/CKvComponentI.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/DibSection.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>

CKvBackPersDC::CKvBackPersDC(CKvComponentI* window)
    : m_window(window)
{
}

CKvBackPersDC::~CKvBackPersDC()
{
    Detach();
    // GDI does not delete a bitmap that is still selected into a DC, so the old bitmap goes back
    // in first.
    DeselectBackBuffer();
    if (m_dibSection)
        ::DeleteObject(m_dibSection);
    if (m_memoryDc)
        ::DeleteDC(m_memoryDc);
}

void CKvBackPersDC::DeselectBackBuffer()
{
    if (m_backBufferSelected && m_memoryDc)
        ::SelectObject(m_memoryDc, m_previousBitmap);
    m_backBufferSelected = false;
}

void CKvBackPersDC::DetachFromTarget()
{
    if (m_backBufferMode)
        DeselectBackBuffer();
    Detach();
    m_target = nullptr;
}

void CKvBackPersDC::BeginPaint(CDC* target)
{
    if (!target || !m_window)
        return;
    const bool nested = m_paintDepth > 0 && m_target;
    ++m_paintDepth;
    if (!nested) {
        DetachFromTarget();
        m_target = target;
        m_backBufferMode = !target->IsPrinting();
    }
    if (!m_backBufferMode) {
        m_hDC = target->m_hDC;
        m_hAttribDC = target->m_hAttribDC;
        return;
    }
    RECT clip {};
    ::GetClipBox(target->GetSafeHdc(), &clip);
    if (nested) {
        // Nested clip boxes grow the rectangle to their union: (0, 0, 50, 50) and (40, 40, 100,
        // 80) give (0, 0, 100, 80).
        m_paintedRect.left = std::min(m_paintedRect.left, clip.left);
        m_paintedRect.top = std::min(m_paintedRect.top, clip.top);
        m_paintedRect.right = std::max(m_paintedRect.right, clip.right);
        m_paintedRect.bottom = std::max(m_paintedRect.bottom, clip.bottom);
    } else {
        m_paintedRect = clip;
    }
    m_window->GetClientRect(&m_clientRect);
    const int width = m_clientRect.right - m_clientRect.left;
    const int height = m_clientRect.bottom - m_clientRect.top;
    // A nested paint keeps a buffer that is large enough, since replacing the bitmap would lose
    // what the outer paint has drawn so far.
    if (nested && m_keptWidth >= width && m_keptHeight >= height)
        return;
    if (!nested) {
        if (!m_memoryDc)
            m_memoryDc = ::CreateCompatibleDC(target->m_hAttribDC);
        m_hDC = m_hAttribDC = m_memoryDc;
    }
    // An outermost paint needs an exact match, so a shrunken window gets a new buffer too.
    if (m_dibSection && (m_keptWidth != width || m_keptHeight != height)) {
        DeselectBackBuffer();
        ::DeleteObject(m_dibSection);
        m_dibSection = nullptr;
    }
    if (m_dibSection) {
        if (!m_backBufferSelected) {
            m_previousBitmap = ::SelectObject(m_memoryDc, m_dibSection);
            m_backBufferSelected = true;
        }
        return;
    }
    // Screens of more than 24 bits get a 24-bit buffer.
    const HBITMAP made = CreateDibSection(target->m_hAttribDC, width, height,
        DibDepthFor(::GetDeviceCaps(target->m_hAttribDC, BITSPIXEL)));
    if (!made)
        return; // the next paint tries again
    m_dibSection = made;
    m_previousBitmap = ::SelectObject(m_memoryDc, m_dibSection);
    m_backBufferSelected = true;
    m_keptWidth = width;
    m_keptHeight = height;
}

HFONT CKvBackPersDC::SelectObject(HFONT font)
{
    HGDIOBJ previous = nullptr;
    // With one shared handle this step is skipped: a second selection would answer the font just
    // selected instead of the one held before.
    if (m_hDC && m_hDC != m_hAttribDC)
        previous = ::SelectObject(m_hDC, font);
    if (m_hAttribDC)
        previous = ::SelectObject(m_hAttribDC, font);
    return static_cast<HFONT>(previous);
}

void CKvBackPersDC::EndPaint()
{
    const bool outermost = m_paintDepth <= 1;
    m_paintDepth = std::max(m_paintDepth - 1, 0);
    if (m_backBufferMode && m_target) {
        m_window->AfterPaint(m_target);
        CKvGUIUtils::BitBlt(m_target, m_paintedRect.left, m_paintedRect.top,
            m_paintedRect.right - m_paintedRect.left, m_paintedRect.bottom - m_paintedRect.top,
            this, m_paintedRect.left, m_paintedRect.top);
    }
    // The target was the paint's own DC: a later paint must never reach it.
    if (outermost)
        m_target = nullptr;
}
