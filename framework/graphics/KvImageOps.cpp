/*
 * Draws bitmaps by selecting them into short-lived memory DCs and blitting from there to the
 * caller's DC. Opaque drawing is a single blit; transparent drawing goes through the platform's
 * transparent blit when that is available and otherwise through a monochrome mask built from a key
 * colour, which tiling uses as well. The same key colour separates the shape from its surroundings
 * when a bitmap becomes a region or an icon. The scratch DC is kept between calls, and its bitmap
 * and size are held in the shared CKvGUIUtils object.
 */
#include "framework/graphics/KvImageOps.h"

#include "framework/graphics/BitmapRegion.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/DibSection.h"
#include "framework/graphics/ScreenResolution.h"
#include "framework/system/SystemInfo.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Icon.h"
#include "platform/mfc/Dc.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// A memory DC holding a bitmap for the length of a drawing call.
class BitmapDc {
public:
    BitmapDc(HDC reference, HBITMAP bitmap)
        : m_dc(CreateCompatibleDC(reference))
    {
        m_previous = m_dc ? SelectObject(m_dc, bitmap) : nullptr;
    }
    ~BitmapDc()
    {
        if (!m_dc)
            return;
        // The bitmap has to leave the DC before the DC goes, because a bitmap can be selected into
        // only one DC at a time and cannot be deleted while selected.
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
    }
    BitmapDc(const BitmapDc&) = delete;
    BitmapDc& operator=(const BitmapDc&) = delete;
    // Null when either the DC could not be made or the bitmap could not be selected, so callers
    // need this one test for both failures.
    HDC Get() const { return m_previous ? m_dc : nullptr; }

private:
    HDC m_dc;
    HGDIOBJ m_previous = nullptr;
};

HBITMAP CreateMonoMask(int width, int height)
{
    // A zero or negative size becomes 1, so a bitmap is still asked for with valid dimensions.
    return CreateBitmap(std::max(width, 1), std::max(height, 1), 1, 1, nullptr);
}

// Stretches (or copies, at the same size) part of the source.
void Blit(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource,
    int sourceWidth, int sourceHeight, DWORD rop)
{
    if (width == sourceWidth && height == sourceHeight)
        ::BitBlt(dest, x, y, width, height, source, xSource, ySource, rop);
    else
        StretchBlt(
            dest, x, y, width, height, source, xSource, ySource, sourceWidth, sourceHeight, rop);
}

// Image with SRCINVERT, mask with SRCAND, image with SRCINVERT: the destination stays under the
// mask's set pixels and shows the image elsewhere.
void MaskedBlit(HDC dest, int x, int y, int width, int height, HDC image, int xSource, int ySource,
    int sourceWidth, int sourceHeight, HDC mask)
{
    // When a monochrome bitmap is blitted to a colour DC, its clear bits take the text colour and
    // its set bits the background colour. Black and white make SRCAND clear the pixels to be
    // painted and keep the others. With destination 5A and image 0F the first step gives 55; under
    // a set bit the last step gives 5A again, under a clear bit 00 becomes 0F.
    const COLORREF text = ::SetTextColor(dest, RGB(0, 0, 0));
    const COLORREF back = ::SetBkColor(dest, RGB(255, 255, 255));
    Blit(dest, x, y, width, height, image, xSource, ySource, sourceWidth, sourceHeight, SRCINVERT);
    ::BitBlt(dest, x, y, width, height, mask, 0, 0, SRCAND);
    Blit(dest, x, y, width, height, image, xSource, ySource, sourceWidth, sourceHeight, SRCINVERT);
    ::SetTextColor(dest, text);
    ::SetBkColor(dest, back);
}

// A mask DC whose set pixels are the image's pixels of the key colour, at the drawn size.
class MaskDc {
public:
    // The mask is built at the drawn size, already stretched, so MaskedBlit can copy it one to one
    // from 0, 0 for each drawing.
    MaskDc(HDC image, COLORREF key, int xSource, int ySource, int sourceWidth, int sourceHeight,
        int width, int height)
        : m_bitmap(CreateMonoMask(width, height))
        , m_dc(CreateCompatibleDC(image))
    {
        m_previous = SelectObject(m_dc, m_bitmap);
        // A blit from colour to monochrome sets the bits whose pixels equal the source DC's
        // background colour and clears the rest, so the key has to be that colour during the copy.
        const COLORREF back = ::SetBkColor(image, key);
        Blit(
            m_dc, 0, 0, width, height, image, xSource, ySource, sourceWidth, sourceHeight, SRCCOPY);
        ::SetBkColor(image, back);
    }
    ~MaskDc()
    {
        // The order matters: the mask bitmap can be deleted only after it has been selected out of
        // its DC.
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    MaskDc(const MaskDc&) = delete;
    MaskDc& operator=(const MaskDc&) = delete;
    HDC Get() const { return m_dc; }

private:
    HBITMAP m_bitmap;
    HDC m_dc;
    HGDIOBJ m_previous = nullptr;
};

} // namespace

void KvImageOps::DrawImage(CDC* dc, HBITMAP bitmap, SIZE imageSize, CKvColor* transparent,
    int xSource, int ySource, UINT mode, POINT destination, const SIZE* destinationSize)
{
    if (!dc || !dc->GetSafeHdc() || !bitmap || imageSize.cx <= 0 || imageSize.cy <= 0)
        return;
    const HDC target = dc->GetSafeHdc();
    SIZE source = imageSize;
    SIZE drawn = imageSize;
    // Three cases follow, shown for a 16 x 16 image. No size, 0 x 0 or 16 x 16 draws it at the
    // screen scale, so 32 x 32 at scale 2. A size of 10 x 10 copies that part of the image without
    // scaling. A size of 40 x 40 stretches the whole image to it.
    if (!destinationSize || (destinationSize->cx == 0 && destinationSize->cy == 0)
        || (destinationSize->cx == imageSize.cx && destinationSize->cy == imageSize.cy)) {
        const INT scale = GetScreenScale();
        drawn = SIZE {imageSize.cx * scale, imageSize.cy * scale};
    } else if (destinationSize->cx < imageSize.cx && destinationSize->cy <= imageSize.cy) {
        source = drawn = *destinationSize; // a clip of the image, unscaled
    } else {
        drawn = *destinationSize;
    }
    BitmapDc image(target, bitmap);
    if (!image.Get())
        return;
    if (!(mode & CKvGUIUtils::kTransparent)) {
        // Inverting combines the image with the destination by exclusive or, so drawing it a
        // second time restores what was there. On a printer the image is copied instead.
        const DWORD rop = (mode & CKvGUIUtils::kInvert) && !dc->IsPrinting() ? SRCINVERT : SRCCOPY;
        Blit(target, destination.x, destination.y, drawn.cx, drawn.cy, image.Get(), xSource,
            ySource, source.cx, source.cy, rop);
        return;
    }
    // The caller's colour is the key, or the bitmap's top-left pixel when there is none. That
    // pixel is taken at 0, 0 of the whole bitmap, not at xSource, ySource.
    COLORREF key = transparent ? transparent->GetColor() : ::GetPixel(image.Get(), 0, 0);
    // The corner flag wins over a colour that the caller passed.
    if (mode & CKvGUIUtils::kCornerIsTransparent)
        key = ::GetPixel(image.Get(), 0, 0);
    CKvGUIUtils* utils = CKvGUIUtils::Get();
    if (IsWindows2000() && utils->m_transparentBlt) {
        utils->m_transparentBlt(target, destination.x, destination.y, drawn.cx, drawn.cy,
            image.Get(), xSource, ySource, source.cx, source.cy, key);
        return;
    }
    // Without the platform's function the same result is composed from a mask that lives until the
    // end of this call.
    MaskDc mask(image.Get(), key, xSource, ySource, source.cx, source.cy, drawn.cx, drawn.cy);
    MaskedBlit(target, destination.x, destination.y, drawn.cx, drawn.cy, image.Get(), xSource,
        ySource, source.cx, source.cy, mask.Get());
}

void KvImageOps::DrawImageTiled(SIZE imageSize, HBITMAP bitmap, UINT mode, CDC* dc,
    const RECT& rect, CKvColor* transparent, CKvColor* background, const POINT* sourceOrigin)
{
    if (!dc || !dc->GetSafeHdc() || !bitmap || imageSize.cx <= 0 || imageSize.cy <= 0
        || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const HDC target = dc->GetSafeHdc();
    const INT scale = GetScreenScale();
    const SIZE tile {imageSize.cx * scale, imageSize.cy * scale};
    // A missing or negative source coordinate counts as 0, separately for x and y.
    const int xSource = sourceOrigin && sourceOrigin->x >= 0 ? sourceOrigin->x : 0;
    const int ySource = sourceOrigin && sourceOrigin->y >= 0 ? sourceOrigin->y : 0;
    BitmapDc image(target, bitmap);
    if (!image.Get())
        return;
    const bool isTransparent = (mode & CKvGUIUtils::kTransparent) != 0;
    COLORREF key = transparent ? transparent->GetColor() : ::GetPixel(image.Get(), 0, 0);
    if (mode & CKvGUIUtils::kCornerIsTransparent)
        key = ::GetPixel(image.Get(), 0, 0);
    // One mask serves every tile, since it depends on the image, key and tile size but not on the
    // position.
    std::unique_ptr<MaskDc> mask;
    if (isTransparent)
        mask = std::make_unique<MaskDc>(
            image.Get(), key, xSource, ySource, imageSize.cx, imageSize.cy, tile.cx, tile.cy);

    // Tiles are drawn whole; the clip cuts the last row and column at the rectangle.
    const int saved = SaveDC(target);
    // The clip is added inside the saved DC state, so RestoreDC gives the caller back the former
    // clip region.
    IntersectClipRect(target, rect.left, rect.top, rect.right, rect.bottom);
    const auto drawTile = [&](int x, int y) {
        // The background is filled tile by tile just before the image, and shows through where the
        // mask keeps the destination.
        if (isTransparent && background) {
            const RECT area {x, y, x + tile.cx, y + tile.cy};
            CKvGUIUtils::FillRect(dc, &area, background);
        }
        if (isTransparent)
            MaskedBlit(target, x, y, tile.cx, tile.cy, image.Get(), xSource, ySource, imageSize.cx,
                imageSize.cy, mask->Get());
        else
            Blit(target, x, y, tile.cx, tile.cy, image.Get(), xSource, ySource, imageSize.cx,
                imageSize.cy, SRCCOPY);
    };
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // Either each tile is drawn from the image, or one tile is drawn and then multiplied by
    // copying within the target, which takes far fewer blits for a large area.
    if (!(mode & CKvGUIUtils::kCopyWithin)) {
        for (int y = rect.top; y < rect.bottom; y += tile.cy)
            for (int x = rect.left; x < rect.right; x += tile.cx)
                drawTile(x, y);
    } else {
        drawTile(rect.left, rect.top);
        const int bandWidth = std::min(int(tile.cx), width);
        // The finished part of the first column doubles with each copy, and the last copy is cut
        // to what is left. A tile 16 high in a rectangle 50 high copies 16 rows, then 18. A tile
        // at least as high as the rectangle needs no copy.
        for (int done = std::min(int(tile.cy), height); done < height; done *= 2)
            ::BitBlt(target, rect.left, rect.top + done, bandWidth, std::min(done, height - done),
                target, rect.left, rect.top, SRCCOPY);
        // The finished column is now full height and doubles to the right in the same way: from 16
        // of 40 columns it copies 16, then 8. This has to follow the vertical pass, which fills
        // the column it copies.
        for (int done = bandWidth; done < width; done *= 2)
            ::BitBlt(target, rect.left + done, rect.top, std::min(done, width - done), height,
                target, rect.left, rect.top, SRCCOPY);
    }
    RestoreDC(target, saved);
}

CKvColor* KvImageOps::GetCornerColor(HBITMAP bitmap)
{
    // Answers null without a bitmap, and also when the bitmap cannot be selected into a DC.
    if (!bitmap)
        return nullptr;
    BitmapDc image(nullptr, bitmap);
    if (!image.Get())
        return nullptr;
    return GetColorFromColorRef(::GetPixel(image.Get(), 0, 0));
}

HRGN KvImageOps::CreateBitmapRgn(CKvColor* transparent, HBITMAP bitmap)
{
    BITMAP description {};
    if (!bitmap || GetObjectW(bitmap, sizeof(description), &description) == 0)
        return nullptr;
    const HDC display = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    // Room for the header and a full table of 256 colours behind it, as BITMAPINFO itself declares
    // just one entry.
    std::vector<std::uint8_t> infoBytes(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(infoBytes.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = description.bmWidth;
    info->bmiHeader.biHeight = description.bmHeight;
    info->bmiHeader.biPlanes = 1;
    // Bitmaps below 24 bits are read as 32 bits, so the pixels arrive as colours and not as
    // palette indexes.
    info->bmiHeader.biBitCount = description.bmBitsPixel >= 24 ? description.bmBitsPixel : 32;
    info->bmiHeader.biCompression = BI_RGB;
    // DIB rows are padded to a multiple of 4 bytes. A row 5 pixels wide at 24 bits is 120 bits,
    // which rounds up to 4 double words or 16 bytes.
    const std::size_t stride
        = ((std::size_t(description.bmWidth) * info->bmiHeader.biBitCount + 31) / 32) * 4;
    std::vector<std::uint8_t> bits(stride * std::size_t(description.bmHeight));
    HRGN region = nullptr;
    // The bits are read before the bitmap is selected below, because GetDIBits requires a bitmap
    // that is not selected into a DC.
    if (display
        && GetDIBits(
               display, bitmap, 0, UINT(description.bmHeight), bits.data(), info, DIB_RGB_COLORS)
            > 0) {
        COLORREF key = 0;
        if (transparent) {
            key = transparent->GetColor();
        } else {
            BitmapDc image(display, bitmap);
            key = image.Get() ? ::GetPixel(image.Get(), 0, 0) : 0;
        }
        region = RegionFromDib(*info, bits, key);
    }
    if (display)
        DeleteDC(display);
    return region;
}

HRGN KvImageOps::CreateImageRgn(CKvImage* image)
{
    // The cast also gives null for a null image, so that case ends here too.
    auto* buffered = dynamic_cast<CKvBufferedImage*>(image);
    if (!buffered || !buffered->IsLoaded())
        return nullptr;
    const HRGN region
        = CKvGUIUtils::CreateBitmapRgn(buffered->GetTransparentColor(), buffered->GetBitmap());
    const POINT origin = buffered->GetOrigin();
    // The region was made in the bitmap's coordinates. With an origin of 20, 0 a pixel at column
    // 25 moves to column 5 of the image.
    if (region && (origin.x != 0 || origin.y != 0))
        OffsetRgn(region, -origin.x, -origin.y);
    return region;
}

HICON KvImageOps::CreateIconFromImage(
    const WCHAR* name, bool isIcon, INT x, INT y, INT width, INT height)
{
    CKvBufferedImage image(name, x, y, width, height);
    if (!image.IsLoaded())
        return nullptr;
    // The key is set from the top-left pixel before it is read below.
    image.SetTransparentFromPixel(0, 0);
    const SIZE size = image.GetPartSize();
    const POINT origin = image.GetOrigin();
    if (size.cx <= 0 || size.cy <= 0)
        return nullptr;
    const COLORREF key = image.GetTransparentColor() ? image.GetTransparentColor()->GetColor() : 0;
    const HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    const HBITMAP mask = CreateMonoMask(size.cx, size.cy);
    const HBITMAP colour = CreateCompatibleBitmap(display, size.cx, size.cy);
    // The block ends the three memory DCs before the icon is made, so that the mask and colour
    // bitmaps are no longer selected when they are used and deleted.
    HICON icon = nullptr;
    {
        BitmapDc source(display, image.GetBitmap());
        BitmapDc colourDc(display, colour);
        BitmapDc maskDc(display, mask);
        if (source.Get() && colourDc.Get() && maskDc.Get()) {
            for (int row = 0; row < size.cy; ++row)
                for (int column = 0; column < size.cx; ++column) {
                    // Transparent pixels become black in the colour bitmap. Where the mask is set
                    // the platform keeps the screen and combines it with the colour by exclusive
                    // or, so any other value would discolour the background.
                    const COLORREF pixel
                        = ::GetPixel(source.Get(), origin.x + column, origin.y + row);
                    ::SetPixel(colourDc.Get(), column, row, pixel == key ? RGB(0, 0, 0) : pixel);
                }
            // As in MaskDc, the key as background colour makes the blit set the mask bits of the
            // transparent pixels.
            const COLORREF back = ::SetBkColor(source.Get(), key);
            ::BitBlt(
                maskDc.Get(), 0, 0, size.cx, size.cy, source.Get(), origin.x, origin.y, SRCCOPY);
            ::SetBkColor(source.Get(), back);
        }
    }
    ICONINFO info {};
    info.fIcon = isIcon ? TRUE : FALSE;
    info.hbmMask = mask;
    info.hbmColor = colour;
    if (mask && colour)
        icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so these are still owned here and deleted whether or
    // not an icon was made.
    if (mask)
        DeleteObject(mask);
    if (colour)
        DeleteObject(colour);
    if (display)
        DeleteDC(display);
    return icon;
}

// The DC remains owned by CKvGUIUtils, so callers must not delete it. A later call that needs more
// room replaces the bitmap and with it the earlier contents.
HDC KvImageOps::GetScratchDC(int width, int height, CDC* dc)
{
    CKvGUIUtils* utils = CKvGUIUtils::Get();
    if (!utils->m_scratchDc)
        utils->m_scratchDc = CreateCompatibleDC(nullptr);
    if (!utils->m_scratchDc)
        return nullptr;
    if (width <= utils->m_scratchWidth && height <= utils->m_scratchHeight)
        return utils->m_scratchDc;
    // Neither side ever shrinks: a 100 x 50 bitmap asked for 80 x 60 becomes 100 x 60.
    width = std::max(width, utils->m_scratchWidth);
    height = std::max(height, utils->m_scratchHeight);
    const int depth = dc && dc->m_hAttribDC ? GetDeviceCaps(dc->m_hAttribDC, BITSPIXEL) : 32;
    // The new bitmap is made before the old one is given up, so a failure leaves the DC, its
    // bitmap and the recorded size consistent.
    const HBITMAP made = CreateDibSection(utils->m_scratchDc, width, height, DibDepthFor(depth));
    if (!made)
        return utils->m_scratchDc;
    if (utils->m_scratchBitmap) {
        // The bitmap the DC had at first goes back in, which frees the old section for deletion
        // and keeps the saved handle valid for the next growth.
        SelectObject(utils->m_scratchDc, utils->m_scratchPrevious);
        DeleteObject(utils->m_scratchBitmap);
    }
    utils->m_scratchPrevious = SelectObject(utils->m_scratchDc, made);
    utils->m_scratchBitmap = made;
    utils->m_scratchWidth = width;
    utils->m_scratchHeight = height;
    return utils->m_scratchDc;
}

