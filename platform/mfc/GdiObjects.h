/*
 * Declares a common base holding one untyped handle, and a class per object kind adding typed
 * conversion and creation. Ownership lives entirely in the base: a non-null m_hObject is deleted
 * on destruction, with no separate flag. Borrowed handles therefore need Detach before their
 * wrapper dies.
 */
#pragma once
// Owning wrappers of graphics objects: the object is deleted with its wrapper unless detached.

#include "platform/gdi/Gdi.h"
#include "platform/text/Text.h"

class CGdiObject {
public:
    CGdiObject() = default;
    // Virtual because temporary wrappers of derived classes are destroyed through base pointers,
    // and because the dynamic cast in FromHandle needs a polymorphic type.
    virtual ~CGdiObject();
    // A copy would delete the same object twice.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);
    // Returns the handle and leaves the wrapper empty, ready for another Attach.
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // A temporary wrapper that does not own the object, freed at idle time.
    static CGdiObject* FromHandle(HGDIOBJ object);

    // Null means empty. Writing it directly skips the check in Attach that protects a handle
    // already held.
    HGDIOBJ m_hObject = nullptr;
};

class CRgn : public CGdiObject {
public:
    // The cast does no checking, so attach only region handles here.
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN region);
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT* rect);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
    int CombineRgn(const CRgn* first, const CRgn* second, int mode);
    int CopyRgn(const CRgn* source);
    int OffsetRgn(int dx, int dy);
    BOOL PtInRegion(int x, int y) const;
    BOOL RectInRegion(const RECT* rect) const;
    int GetRgnBox(RECT* box) const;
    BOOL SetRectRgn(int left, int top, int right, int bottom);
    BOOL EqualRgn(const CRgn* other) const;
};

class CBitmap : public CGdiObject {
public:
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    BOOL CreateCompatibleBitmap(HDC dc, int width, int height);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    int GetBitmap(BITMAP* bitmap) const;
};

class CFont : public CGdiObject {
public:
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    BOOL CreateFontIndirect(const LOGFONTW* font);
    int GetLogFont(LOGFONTW* font) const;
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF colour);
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour);
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    BOOL CreatePen(int style, int width, COLORREF colour);
};
