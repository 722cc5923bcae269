#pragma once
// The scopes the text and mark-up operations of the GUI utilities measure in: the given DC or an
// information DC on the screen, a font selected for the length of a measurement, and the extent
// of a run of units. Private to framework/graphics.

#include "framework/base/KvAlloc.h"
#include "framework/graphics/CKvFont.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Dc.h"
#include "platform/text/Text.h"

namespace kvtext {

// A DC that is the given one, or an information DC on the screen made for the call.
class DcOrScreen {
public:
    explicit DcOrScreen(CDC* dc)
        : m_dc(dc && dc->m_hAttribDC ? dc->m_hAttribDC : nullptr)
    {
        if (!m_dc) {
            m_dc = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
            m_owned = true;
        }
    }
    ~DcOrScreen()
    {
        if (m_owned)
            DeleteDC(m_dc);
    }
    DcOrScreen(const DcOrScreen&) = delete;
    DcOrScreen& operator=(const DcOrScreen&) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
    bool m_owned = false;
};

// Selects a font into a DC for a measurement and puts the previous one back.
class FontSelection {
public:
    FontSelection(HDC dc, CKvFont* font)
        : m_dc(dc)
    {
        if (font && font->GetFontHandle())
            m_previous = SelectObject(dc, font->GetFontHandle());
    }
    ~FontSelection()
    {
        if (m_previous)
            SelectObject(m_dc, m_previous);
    }
    FontSelection(const FontSelection&) = delete;
    FontSelection& operator=(const FontSelection&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous = nullptr;
};

// Length -1: up to the terminator; no text: 0.
inline int TextLength(const WCHAR* text, int length)
{
    if (!text)
        return 0;
    return length < 0 ? int(WideLength(text)) : length;
}

inline SIZE Measure(HDC dc, const WCHAR* text, int length)
{
    SIZE size {0, 0};
    if (length > 0)
        GetTextExtentPoint32W(dc, text, length, &size);
    return size;
}

} // namespace kvtext
