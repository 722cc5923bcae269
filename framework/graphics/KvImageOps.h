#pragma once
// The drawing operations of the user interface on images: drawn opaque, inverted, transparent and
// tiled; regions and icons made from images; the scratch DC. Static, reached as
// CKvGUIUtils::<operation> (CKvGUIUtils.h gathers every subject) or through this struct.

#include "platform/gdi/GdiTypes.h"

class CDC;
class CKvColor;
class CKvImage;

struct KvImageOps {
    // Image drawing modes.
    static constexpr UINT kTransparent = 1;
    static constexpr UINT kTransparentFromImage = 3;
    static constexpr UINT kCornerIsTransparent = 4;
    static constexpr UINT kCopyWithin = 16;
    static constexpr UINT kInvert = 32;
    static void DrawImage(CDC* dc, HBITMAP bitmap, SIZE imageSize, CKvColor* transparent,
        int xSource, int ySource, UINT mode, POINT destination, const SIZE* destinationSize);
    static void DrawImageTiled(SIZE imageSize, HBITMAP bitmap, UINT mode, CDC* dc, const RECT& rect,
        CKvColor* transparent, CKvColor* background, const POINT* sourceOrigin);
    static CKvColor* GetCornerColor(HBITMAP bitmap);
    // The pixels that differ from the transparent colour (the top-left pixel's when none), as a
    // region the caller owns.
    static HRGN CreateBitmapRgn(CKvColor* transparent, HBITMAP bitmap);
    // The region of a buffered image's opaque pixels, in the image's own coordinates; nullptr for
    // other images or an image that is not loaded.
    static HRGN CreateImageRgn(CKvImage* image);
    // An icon (isIcon) or cursor (hot spot 0, 0) of the named image or part (-1 = whole), its
    // top-left pixel's colour transparent; the caller owns it (DestroyIcon). Null when the image
    // is not loaded.
    static HICON CreateIconFromImage(
        const WCHAR* name, bool isIcon, INT x, INT y, INT width, INT height);
    // A memory DC with a DIB section at least width x height for the depth of dc, kept and grown.
    static HDC GetScratchDC(int width, int height, CDC* dc);
};
