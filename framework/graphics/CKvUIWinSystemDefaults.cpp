/*
 * Answers look-and-feel keys from the platform: values put earlier win, then come the table of
 * system colours and the icon-title font, and any other key gives the empty value. No platform
 * result is stored in this class, so a lookup that gets past the put values queries the system
 * again.
 */
#include "framework/graphics/CKvUIWinSystemDefaults.h"

#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/ScreenResolution.h"
#include "platform/gdi/SystemMetrics.h"

bool SameKeyIgnoringCase(const WCHAR* text, const WCHAR* key)
{
    const auto fold = [](WCHAR c) { return c >= u'A' && c <= u'Z' ? WCHAR(c - u'A' + u'a') : c; };
    for (; *text && *key; ++text, ++key)
        if (fold(*text) != fold(*key))
            return false;
    // Equal only when both strings end together: "window" against "window.font" leaves the dot
    // unmatched and fails. Neither pointer may be null.
    return *text == *key;
}

KvUIValue CKvUIWinSystemDefaults::Get(const WCHAR* key)
{
    if (!key)
        return {};
    if (const KvUIValue put = FindPut(key); put.IsSet())
        return put;
    struct SystemColour {
        const WCHAR* key;
        int index;
    };
    static constexpr SystemColour kColours[] = {
        {u"window.text.color", COLOR_WINDOWTEXT},
        {u"window.background.color", COLOR_WINDOW},
        {u"window.border.color", COLOR_ACTIVEBORDER},
        {u"window.text_select.color", COLOR_HIGHLIGHTTEXT},
        {u"window.background_select.color", COLOR_HIGHLIGHT},
        {u"button.text_dis.color", COLOR_GRAYTEXT},
        {u"button.background_dis.color", COLOR_WINDOW},
        {u"button.border_dis.color", COLOR_INACTIVEBORDER},
    };
    for (const SystemColour& colour : kColours)
        if (SameKeyIgnoringCase(key, colour.key)) {
            const COLORREF value = GetSysColor(colour.index);
            // The table match ignores case, but the cache receives the key in the caller's
            // spelling.
            return KvUIValue::Color(GetColorCache()->GetColor(
                key, GetRValue(value), GetGValue(value), GetBValue(value)));
        }
    if (SameKeyIgnoringCase(key, u"button.text.font") || SameKeyIgnoringCase(key, u"window.font")) {
        LOGFONTW logFont {};
        if (!SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(logFont), &logFont, 0))
            return {};
        WCHAR face[LF_FACESIZE];
        CopyBounded(face, logFont.lfFaceName, CKvFont::kFaceUnits);
        // A negative lfHeight is a character height in pixels, and a point is 1/72 inch. At 96
        // pixels per inch, -12 gives -12 * 72 / 96 = -9, negated to 9 points.
        const INT points = -RoundedScale(logFont.lfHeight * 72.0 / GetScreenLogPixelsY());
        return KvUIValue::Font(
            GetFontCache()->GetFont(face, points, 0, 0, FW_NORMAL, 0, 0, 0, -1, key));
    }
    return {};
}

UINT CKvUIWinSystemDefaults::GetDoubleClickTime()
{
    // The leading :: selects the Windows function; without it the method would call itself.
    return ::GetDoubleClickTime();
}
