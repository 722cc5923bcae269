#pragma once
// A shared font: the HFONT made from a face list (the first face of the list that exists), the
// LOGFONTW it was made from, the resolution its height was computed for, and an optional tag (a
// text-shadow specification) that is part of its cache key.

#include "framework/graphics/CKvCacheAble.h"
#include "platform/gdi/GdiTypes.h"

#include <array>

class CKvFont : public CKvCacheAble {
public:
    // Units kept of a face list and of one face (terminators not counted).
    static constexpr int kFaceListUnits = 127;
    static constexpr int kFaceUnits = LF_FACESIZE - 1;
    // Units kept of a tag: a shadow specification "x,y,RR-GG-BB" takes at most 32.
    static constexpr int kTagUnits = 32;

    CKvFont() = default;
    // Wraps a font owned elsewhere: its description is read, the handle is never deleted.
    explicit CKvFont(HFONT borrowed);
    ~CKvFont() override;

    // Makes the font from the first face of the comma-separated list that can be created (faces
    // cut at 31 units, the list at 127). pixelsPerInch -1 means the screen's. False when no face
    // could be created; the font then has no handle.
    bool Create(const WCHAR* faceList, INT points, INT width, BYTE charSet, LONG weight,
        BYTE italic, BYTE underline, BYTE strikeOut, INT pixelsPerInch, const WCHAR* tag);
    // The height in points, always positive.
    INT GetPointSize();
    void SetTag(const WCHAR* tag);

    HFONT GetFontHandle() const { return m_font; }
    const LOGFONTW& GetLogFont() const { return m_logFont; }
    const WCHAR* GetFaceList() const { return m_faceList.data(); }
    // nullptr without a tag.
    const WCHAR* GetTag() const { return m_hasTag ? m_tag.data() : nullptr; }
    bool IsBorrowed() const { return m_borrowed; }
    INT GetPixelsPerInch() const { return m_pixelsPerInch; }

private:
    HFONT m_font = nullptr;
    std::array<WCHAR, kFaceListUnits + 1> m_faceList {};
    LOGFONTW m_logFont {};
    bool m_borrowed = false;
    INT m_pixelsPerInch = -1;
    bool m_hasTag = false;
    std::array<WCHAR, kTagUnits + 1> m_tag {};
};

// Copies at most limit units of text (up to its terminator or stop, when stop is not 0) into out
// and terminates it; answers the units copied.
int CopyBounded(WCHAR* out, const WCHAR* text, int limit, WCHAR stop = 0);
