/*
 * Turns a point size and a face list into a GDI font, and a font's height back into points. Create
 * fills the LOGFONTW once, then tries the faces in turn, changing only the face name, so the
 * description kept is that of the last try. A borrowed font takes its description from the handle
 * instead, and the destructor leaves that handle alone.
 */
#include "framework/graphics/CKvFont.h"

#include "framework/graphics/ScreenResolution.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Text.h"

#include <cstdlib>

// out needs room for limit + 1 units. A null text gives an empty string; out may be text itself,
// which cuts and measures it in place.
int CopyBounded(WCHAR* out, const WCHAR* text, int limit, WCHAR stop)
{
    int count = 0;
    for (; text && count < limit && text[count] && (stop == 0 || text[count] != stop); ++count)
        out[count] = text[count];
    out[count] = 0;
    return count;
}

CKvFont::CKvFont(HFONT borrowed)
    : m_font(borrowed)
    , m_borrowed(true)
{
    if (GetObjectW(borrowed, sizeof(m_logFont), &m_logFont) != sizeof(m_logFont))
        m_logFont = LOGFONTW {};
    CopyBounded(m_faceList.data(), m_logFont.lfFaceName, kFaceUnits);
}

CKvFont::~CKvFont()
{
    if (m_font && !m_borrowed)
        DeleteObject(m_font);
}

bool CKvFont::Create(const WCHAR* faceList, INT points, INT width, BYTE charSet, LONG weight,
    BYTE italic, BYTE underline, BYTE strikeOut, INT pixelsPerInch, const WCHAR* tag)
{
    m_logFont = LOGFONTW {};
    if (pixelsPerInch == -1)
        pixelsPerInch = GetScreenLogPixelsY();
    m_pixelsPerInch = pixelsPerInch;
    // A negative height asks GDI for character height, not cell height: 12 points at 96 pixels per
    // inch give -16.
    m_logFont.lfHeight = -RoundedScale(points * double(pixelsPerInch) / 72.0);
    m_logFont.lfWidth = width;
    m_logFont.lfOrientation = 100;
    m_logFont.lfWeight = weight;
    m_logFont.lfItalic = italic;
    m_logFont.lfUnderline = underline;
    m_logFont.lfStrikeOut = strikeOut;
    m_logFont.lfCharSet = charSet;
    m_logFont.lfQuality = PROOF_QUALITY;
    if (tag && *tag)
        SetTag(tag);
    CopyBounded(m_faceList.data(), faceList, kFaceListUnits);

    const WCHAR* face = m_faceList.data();
    while (true) {
        const WCHAR* end = face;
        while (*end && *end != u',')
            ++end;
        CopyBounded(m_logFont.lfFaceName, face, kFaceUnits, u',');
        m_font = CreateFontIndirectW(&m_logFont);
        if (m_font || *end != u',')
            break;
        face = end + 1;
        while (*face == u' ')
            ++face;
    }
    return m_font != nullptr;
}

INT CKvFont::GetPointSize()
{
    // A borrowed font has no resolution yet, so the screen's is taken.
    if (m_pixelsPerInch == -1)
        m_pixelsPerInch = GetScreenLogPixelsY();
    return std::abs(RoundedScale(m_logFont.lfHeight * 72.0 / m_pixelsPerInch));
}

void CKvFont::SetTag(const WCHAR* tag)
{
    m_hasTag = tag != nullptr;
    CopyBounded(m_tag.data(), tag, kTagUnits);
}
