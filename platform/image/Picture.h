#pragma once
// The picture object the bitmap cache loads images with: bytes in memory in, sizes in HIMETRIC
// (0.01 mm) and drawing of a source rectangle out, in the shape of OLE's IPicture.

#include "platform/base/WinError.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/image/Image.h"

#include <memory>
#include <span>

using OLE_XPOS_HIMETRIC = LONG;
using OLE_YPOS_HIMETRIC = LONG;
using OLE_XSIZE_HIMETRIC = LONG;
using OLE_YSIZE_HIMETRIC = LONG;

inline constexpr HRESULT CTL_E_INVALIDPICTURE = static_cast<HRESULT>(0x800A01E1);

class IPicture {
public:
    explicit IPicture(DecodedImage image);

    // The size at the screen's dots per inch, in HIMETRIC.
    HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) const;
    HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) const;
    // Draws the source rectangle, stretched (nearest), into (x, y, cx, cy) of the DC. Source
    // coordinates are HIMETRIC measured from the picture's bottom edge, so the usual call passes
    // (0, height, width, -height) for the whole picture upright. Transparent pixels (GIF
    // transparency, icon masks, PNG alpha) are blended; `bounds` must be null (metafiles only).
    HRESULT Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc,
                   OLE_YPOS_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc,
                   const RECT* bounds) const;

    const DecodedImage& Image() const { return m_image; }

private:
    DecodedImage m_image;
};

// Decodes a picture from bytes in memory (BMP, ICO, CUR, PNG, JPEG, GIF). On failure answers
// CTL_E_INVALIDPICTURE and leaves *picture null.
HRESULT OleLoadPicture(std::span<const std::uint8_t> bytes, std::unique_ptr<IPicture>* picture);
