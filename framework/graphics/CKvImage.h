#pragma once
// The image interface that components, borders and renderers draw: a view on a picture that can
// be measured (in screen pixels), drawn, tiled, asked for a pixel and made transparent.

#include "platform/gdi/GdiTypes.h"

class CDC;
class CKvColor;

class CKvImage {
public:
    virtual ~CKvImage() = default;

    virtual INT GetWidth() const = 0;
    virtual INT GetHeight() const = 0;
    // Draws at (x, y); width and height 0 draw the natural size.
    virtual void Draw(CDC* dc, INT x, INT y, INT width, INT height, INT offsetX, INT offsetY) = 0;
    virtual void DrawTiled(
        CDC* dc, INT left, INT top, INT right, INT bottom, bool copyWithin, CKvColor* background)
        = 0;
    // The colour of a pixel of the picture; nullptr outside it.
    virtual CKvColor* GetPixel(INT x, INT y) const = 0;
    // first[2] and second[2] are the margins (nullptr: none); drop forgets the picture first.
    virtual void Reload(const INT* first, const INT* second, bool drop) = 0;
    virtual void SetTransparentByText(const WCHAR* text) = 0;
    virtual void SetTransparentFromPixel(INT x, INT y) = 0;
    virtual void SetTransparentColor(CKvColor* colour) = 0;
    virtual CKvColor* GetTransparentColor() const = 0;
    virtual bool IsLoaded() const { return true; }
    // A deep copy the caller owns.
    virtual CKvImage* Clone() const = 0;
    virtual void CopyFrom(const CKvImage* source, bool deep, bool skip) = 0;
    virtual void GetBitmapInfo(BITMAP* info) const = 0;
    // Bytes of the picture's rows (GetBitmapBits); 0 without a picture.
    virtual LONG GetBits(LONG byteCount, void* buffer) const = 0;
};
