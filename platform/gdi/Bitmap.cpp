// Bitmaps: compatible and monochrome bitmaps, DIB sections, and their bits in the formats callers
// ask for.
#include "platform/gdi/Gdi.h"

#include "platform/base/WinError.h"
#include "platform/gdi/DibFormat.h"
#include "platform/gdi/GdiObject.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Null when the handle does not stand for a bitmap; the public functions test for that before
// touching the object.
BitmapObject* FindBitmap(HBITMAP bitmap)
{
    return FindGdiObjectOf<BitmapObject>(bitmap);
}

// Takes over the surface and hands the new object to the handle table. A null surface is reported
// as ERROR_NOT_ENOUGH_MEMORY, so callers can pass the result of Surface::Create straight in.
HBITMAP MakeBitmap(std::unique_ptr<Surface> surface)
{
    if (!surface) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto object = std::make_unique<BitmapObject>();
    object->surface = std::move(surface);
    return RegisterAs<HBITMAP>(std::move(object));
}

// GetBitmapBits' layout: rows top-down, padded to an even byte count, in the bitmap's own format.
int BitmapBitCount(const BitmapObject& bitmap)
{
    // Sections made by CreateDIBSection record their depth, 24 or 32. Other bitmaps take it from
    // their surface.
    if (bitmap.dibBitCount != 0)
        return bitmap.dibBitCount;
    return bitmap.surface->Format() == PixelFormat::Mono1 ? 1 : 32;
}

std::size_t BitmapBitsStride(const BitmapObject& bitmap)
{
    // Rounds the row's bits up to whole 16-bit words, then counts two bytes for each. A monochrome
    // row of 17 pixels takes 4 bytes; a 24-bit row of 3 pixels has 72 bits, so 5 words or 10
    // bytes, the last one padding.
    return ((std::size_t(bitmap.surface->Width()) * std::size_t(BitmapBitCount(bitmap)) + 15) /
            16) *
           2;
}

// The bitmap may be read or written by a DC other than `dc` only when no DC holds it.
bool UsableWith(const BitmapObject& bitmap, HDC dc)
{
    return !bitmap.selectedInto || bitmap.selectedInto == dc;
}

} // namespace

// The new bitmap is monochrome only when the DC currently draws on a monochrome surface; a DC
// without a surface gets 32-bit colour.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    const DcObject* object = FindDc(dc);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An empty size yields the stock bitmap, which SetBitmapBits, SetDIBits and
    // SetBitmapDimensionEx refuse to change.
    if (width == 0 || height == 0)
        return StockMonoBitmap();
    const Surface* surface = object->SurfaceDrawn();
    const bool mono = surface && surface->Format() == PixelFormat::Mono1;
    return MakeBitmap(Surface::Create(width, height, mono ? PixelFormat::Mono1 : PixelFormat::Xrgb32));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    // Tested before planes and depth, so an empty size succeeds even with a depth that would be
    // rejected below.
    if (width == 0 || height == 0)
        return StockMonoBitmap();
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool mono = bitsPerPixel == 1;
    const HBITMAP bitmap =
        MakeBitmap(Surface::Create(width, height, mono ? PixelFormat::Mono1 : PixelFormat::Xrgb32));
    if (bitmap && bits) {
        const BitmapObject* object = FindBitmap(bitmap);
        SetBitmapBits(bitmap, DWORD(BitmapBitsStride(*object) * std::size_t(height)), bits);
    }
    return bitmap;
}

// The object owns the pixel memory in dibBits, and the surface only wraps it. Drawing through a DC
// and writing through the pointer in *bits therefore touch the same bytes, and dibBits must not be
// resized while the object lives.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD)
{
    // Cleared first, so every failure below leaves the caller with a null pointer.
    if (bits)
        *bits = nullptr;
    DibLayout layout;
    // Only layouts that a surface can wrap in place are taken: 24 bits without masks, or 32 bits
    // with red in 0xFF0000, green in 0xFF00 and blue in 0xFF.
    if (!info || !DescribeDib(*info, layout) || (layout.bitCount != 24 && layout.bitCount != 32) ||
        layout.redMask != (layout.bitCount == 32 ? 0xFF0000u : 0u) ||
        (layout.bitCount == 32 && (layout.greenMask != 0xFF00 || layout.blueMask != 0xFF))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The limit is 1 GiB of pixels. A 32-bit section of 16384 by 16384 is exactly that and passes;
    // one more row fails.
    if (layout.stride * std::size_t(layout.height) > (std::size_t{1} << 30)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto object = std::make_unique<BitmapObject>();
    object->dibBits.assign(layout.stride * std::size_t(layout.height), 0);
    object->dibBitCount = layout.bitCount;
    std::uint8_t* firstRow = object->dibBits.data();
    std::ptrdiff_t stride = std::ptrdiff_t(layout.stride);
    // A bottom-up section stores its top row last, so the surface starts there and steps
    // backwards. With 3 rows of 8 bytes, row 0 lies at offset 16, row 1 at 8 and row 2 at 0.
    if (layout.bottomUp) {
        firstRow += layout.stride * std::size_t(layout.height - 1);
        stride = -stride;
    }
    object->surface =
        Surface::Wrap(firstRow, layout.width, layout.height, stride,
                      layout.bitCount == 32 ? PixelFormat::Xrgb32 : PixelFormat::Rgb24);
    if (!object->surface) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The caller gets the start of the memory, which for a bottom-up section is the bottom row,
    // not the surface's row 0.
    if (bits)
        *bits = object->dibBits.data();
    return RegisterAs<HBITMAP>(std::move(object));
}

// Copies whole rows only and returns the bytes written: a 100-byte buffer with a 40-byte stride
// receives 2 rows and the result is 80. With null `bits` it returns the size needed for the full
// bitmap.
LONG GetBitmapBits(HBITMAP bitmap, LONG bufferSize, void* bits)
{
    const BitmapObject* object = FindBitmap(bitmap);
    if (!object || bufferSize < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const Surface& surface = *object->surface;
    const std::size_t stride = BitmapBitsStride(*object);
    const std::size_t total = stride * std::size_t(surface.Height());
    if (!bits)
        return LONG(total);
    const std::size_t rows = std::min<std::size_t>(std::size_t(bufferSize) / stride,
                                                   std::size_t(surface.Height()));
    auto* out = static_cast<std::uint8_t*>(bits);
    // Bits of real pixels in a row; rounded up to bytes below, so a monochrome width of 10 copies
    // 2 bytes.
    const std::size_t used = std::size_t(surface.Width()) * std::size_t(BitmapBitCount(*object));
    for (std::size_t y = 0; y < rows; ++y) {
        std::uint8_t* row = out + y * stride;
        std::memcpy(row, surface.Row(int(y)), (used + 7) / 8);
        // Padding is zeroed so that the caller does not see leftover buffer contents in it.
        std::memset(row + (used + 7) / 8, 0, stride - (used + 7) / 8);
    }
    return LONG(rows * stride);
}

// The reverse of GetBitmapBits, with the same row layout and depth. Bytes after the last whole row
// are ignored, rows beyond the bitmap's height are not read, and stock bitmaps are refused.
LONG SetBitmapBits(HBITMAP bitmap, DWORD bufferSize, const void* bits)
{
    BitmapObject* object = FindBitmap(bitmap);
    if (!object || !bits || object->isStock) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    Surface& surface = *object->surface;
    const std::size_t stride = BitmapBitsStride(*object);
    const std::size_t rows =
        std::min<std::size_t>(bufferSize / stride, std::size_t(surface.Height()));
    const auto* in = static_cast<const std::uint8_t*>(bits);
    const std::size_t used = std::size_t(surface.Width()) * std::size_t(BitmapBitCount(*object));
    for (std::size_t y = 0; y < rows; ++y)
        std::memcpy(surface.Row(int(y)), in + y * stride, (used + 7) / 8);
    // The rows were written through raw pointers, so the changed area has to be reported to the
    // surface by hand.
    surface.AddDamage(RECT{0, 0, surface.Width(), int(rows)});
    return LONG(rows * stride);
}

// Works in one of three ways: a header with biBitCount 0 is filled in to describe the bitmap, null
// `bits` completes the header and colour table, and otherwise scan lines are converted into the
// requested format. The bitmap must not be selected into a DC other than `dc`.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT)
{
    const BitmapObject* object = FindBitmap(bitmap);
    if (!FindDc(dc) || !object || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
        !UsableWith(*object, dc)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Surface& surface = *object->surface;
    BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biBitCount == 0) {
        // Describe the bitmap in its own format.
        header.biWidth = surface.Width();
        header.biHeight = surface.Height();
        header.biPlanes = 1;
        header.biBitCount = WORD(BitmapBitCount(*object));
        header.biCompression = BI_RGB;
        // DIB rows are sized by DibStride; the stride of GetBitmapBits pads only to an even byte
        // count and would not fit here.
        header.biSizeImage =
            DWORD(DibStride(surface.Width(), header.biBitCount) * std::size_t(surface.Height()));
        header.biClrUsed = 0;
        header.biClrImportant = 0;
        return surface.Height();
    }
    // No scaling takes place, so the width must match. The height must merely be nonzero, because
    // the line count and image size come from the surface.
    if (header.biWidth != surface.Width() || header.biHeight == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DibLayout layout;
    if (!DescribeDib(*info, layout)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::span<const std::uint32_t> palette = StandardPalette(layout.bitCount);
    // The size and the colour table are filled in even when no pixels are wanted. The caller's
    // BITMAPINFO must have room in bmiColors for every entry of the standard palette.
    header.biSizeImage = DWORD(layout.stride * std::size_t(surface.Height()));
    for (std::size_t i = 0; i < palette.size(); ++i)
        info->bmiColors[i] = RGBQUAD{BYTE(palette[i]), BYTE(palette[i] >> 8),
                                     BYTE(palette[i] >> 16), 0};
    if (!bits)
        return surface.Height();
    if (start >= UINT(surface.Height()))
        return 0;
    // The test above keeps this subtraction from wrapping. With 100 rows, start 90 and 20 lines
    // asked for, 10 are returned.
    const UINT count = std::min<UINT>(lines, UINT(surface.Height()) - start);
    std::vector<std::uint32_t> pixels(std::size_t(surface.Width()));
    const bool keepsAlpha = layout.bitCount == 32 && header.biCompression == BI_RGB;
    auto* out = static_cast<std::uint8_t*>(bits);
    for (UINT line = 0; line < count; ++line) {
        // Scan line numbers count from the bottom in a bottom-up DIB.
        const int y = layout.bottomUp ? surface.Height() - 1 - int(start + line) : int(start + line);
        std::uint8_t* row = out + std::size_t(line) * layout.stride;
        if (keepsAlpha) {
            surface.ReadArgbSpan(0, y, surface.Width(), pixels.data());
            // Only a 32-bit section has a fourth byte that belongs to the caller; for other
            // bitmaps it is cleared.
            if (object->dibBitCount != 32)
                for (std::uint32_t& pixel : pixels)
                    pixel &= 0xFFFFFF;
            std::memcpy(row, pixels.data(), pixels.size() * 4);
            continue;
        }
        surface.ReadSpan(0, y, surface.Width(), pixels.data());
        PackDibRow(layout, pixels.data(), palette, row);
    }
    return int(count);
}

// Writes DIB scan lines into the bitmap and returns how many landed on it. The widths must agree,
// but the DIB may be taller or shorter than the bitmap.
int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage)
{
    BitmapObject* object = FindBitmap(bitmap);
    DibLayout layout;
    if (!object || object->isStock || !bits || !info || usage != DIB_RGB_COLORS ||
        !DescribeDib(*info, layout) || layout.width != object->surface->Width()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Surface& surface = *object->surface;
    std::vector<std::uint32_t> palette;
    if (layout.bitCount <= 8) {
        // A biClrUsed of 0 means a full table, such as 16 entries at 4 bits. Larger counts are
        // capped to that, so no more of bmiColors is read than the depth can index.
        const std::size_t entries = info->bmiHeader.biClrUsed != 0
                                        ? std::min<std::size_t>(info->bmiHeader.biClrUsed,
                                                                std::size_t{1} << layout.bitCount)
                                        : std::size_t{1} << layout.bitCount;
        for (std::size_t i = 0; i < entries; ++i) {
            const RGBQUAD& entry = info->bmiColors[i];
            palette.push_back((std::uint32_t(entry.rgbRed) << 16) |
                              (std::uint32_t(entry.rgbGreen) << 8) | entry.rgbBlue);
        }
    }
    if (start >= UINT(layout.height))
        return 0;
    const UINT count = std::min<UINT>(lines, UINT(layout.height) - start);
    std::vector<std::uint32_t> pixels(std::size_t(layout.width));
    const auto* in = static_cast<const std::uint8_t*>(bits);
    int written = 0;
    for (UINT line = 0; line < count; ++line) {
        const int y = layout.bottomUp ? layout.height - 1 - int(start + line) : int(start + line);
        if (y < 0 || y >= surface.Height())
            continue;
        UnpackDibRow(layout, in + std::size_t(line) * layout.stride, palette, pixels.data());
        surface.WriteSpan(0, y, layout.width, pixels.data());
        ++written;
    }
    return written;
}

// Only stores the pair for GetBitmapDimensionEx; the pixel size is unaffected. The old value is
// handed out before it is overwritten.
BOOL SetBitmapDimensionEx(HBITMAP bitmap, int width, int height, SIZE* previous)
{
    BitmapObject* object = FindBitmap(bitmap);
    if (!object || object->isStock)
        return FALSE;
    if (previous)
        *previous = object->dimension;
    object->dimension = SIZE{width, height};
    return TRUE;
}

BOOL GetBitmapDimensionEx(HBITMAP bitmap, SIZE* dimension)
{
    const BitmapObject* object = FindBitmap(bitmap);
    if (!object || !dimension)
        return FALSE;
    *dimension = object->dimension;
    return TRUE;
}
