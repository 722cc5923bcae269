// Blits: every ternary ROP with a source, stretching, colour keys, alpha, and the colour <->
// monochrome conversions between source and destination.
#include "platform/gdi/Gdi.h"

#include "platform/base/WinError.h"
#include "platform/gdi/DibFormat.h"
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Chosen from the two surfaces' formats. When both are monochrome or both are colour, pixels pass
// unchanged.
enum class Conversion { None, MonoToColour, ColourToMono };

// Where Blit reads from. The surface is borrowed, from a DC or from the temporary image in
// StretchDIBits, and must outlive the blit. The rectangle may reach past the surface; Blit leaves
// the matching destination pixels alone.
struct BlitSource {
    const Surface* surface = nullptr;
    RECT rect{}; // source surface coordinates, normalised
    bool mirrorX = false;
    bool mirrorY = false;
    Conversion conversion = Conversion::None;
    std::uint32_t oneColour = 0;  // mono -> colour: what a 1 bit becomes
    std::uint32_t zeroColour = 0; // mono -> colour: what a 0 bit becomes
    std::uint32_t sourceBack = 0; // colour -> mono: the source colour that becomes 1
};

enum class BlendKind { Rop, ColourKey, Alpha };

// What Blit does with each pixel. `kind` decides which fields count: `code` and `pattern` for Rop,
// `key` for ColourKey, `blend` for Alpha. The default code 0xCC is that of SRCCOPY.
struct BlitOperation {
    BlendKind kind = BlendKind::Rop;
    std::uint8_t code = 0xCC;
    std::uint32_t pattern = 0;
    std::uint32_t key = 0; // ColourKey: the source colour left out
    BLENDFUNCTION blend{};
};

// Normalises a rectangle given by origin and signed size; answers whether it was mirrored.
bool Normalise(int x, int y, int width, int height, RECT& rect, bool& mirrorX, bool& mirrorY)
{
    mirrorX = width < 0;
    mirrorY = height < 0;
    // A negative size runs back from the origin pixel and includes it: x 10 with width -3 covers
    // pixels 10, 9 and 8, so left is 8 and right is 11. The sums use long long because they could
    // overflow an int.
    const long long left = mirrorX ? (long long)x + width + 1 : x;
    const long long top = mirrorY ? (long long)y + height + 1 : y;
    const long long absWidth = std::llabs((long long)width);
    const long long absHeight = std::llabs((long long)height);
    constexpr long long kLimit = 1 << 27;
    // False means an empty or oversized rectangle; mirroring is told only by the two flags.
    // Keeping every value within 2^27 lets the edges fit an int and the products in MapIndex fit
    // 64 bits.
    if (absWidth == 0 || absHeight == 0 || absWidth > kLimit || absHeight > kLimit ||
        std::llabs(left) > kLimit || std::llabs(top) > kLimit)
        return false;
    rect = RECT{int(left), int(top), int(left + absWidth), int(top + absHeight)};
    return true;
}

// Maps destination index i (0..destCount-1) to a source index, nearest-neighbour at pixel
// centres.
int MapIndex(int i, int destCount, int sourceCount, bool mirror)
{
    // Doubling both sides expresses the half-pixel centre in whole numbers. Stretching 2 pixels to
    // 4 gives 0, 0, 1, 1; shrinking 4 to 2 picks 1 and 3; equal counts give i itself. The index
    // stays below sourceCount, so the mirrored one never goes negative.
    const long long index = ((2LL * i + 1) * sourceCount) / (2LL * destCount);
    return mirror ? sourceCount - 1 - int(index) : int(index);
}

// Turns a source pixel into what the destination format needs, before any raster operation. Going
// to monochrome, only an exact match with the source background becomes white; every other colour
// becomes black.
std::uint32_t Convert(const BlitSource& source, std::uint32_t pixel)
{
    switch (source.conversion) {
    case Conversion::MonoToColour:
        return pixel ? source.oneColour : source.zeroColour;
    case Conversion::ColourToMono:
        return pixel == source.sourceBack ? 0xFFFFFF : 0;
    case Conversion::None:
        return pixel;
    }
    return pixel;
}

// Source-over for one channel whose source value is already multiplied by its alpha. Source 100,
// destination 200 and alpha 128 give 100 + 100 = 200. The cap matters when a colour exceeds its
// alpha: 200 over 100 with alpha 0 would be 300.
std::uint32_t BlendChannel(std::uint32_t source, std::uint32_t destination, std::uint32_t alpha)
{
    const std::uint32_t value = source + (destination * (255 - alpha) + 127) / 255;
    return std::min<std::uint32_t>(value, 255);
}

// Multiplies two values in 0..255 as fractions of 255, rounded to nearest. Scaling 255 by a factor
// returns the factor, and 200 by 128 gives 100.
std::uint32_t Scale(std::uint32_t channel, std::uint32_t factor)
{
    return (channel * factor + 127) / 255;
}

// The shared pixel loop behind the stretching, colour-key, alpha and DIB calls. For each clipped
// destination row it finds the source row, reads both, combines them pixel by pixel and writes the
// row back. Both rectangles must come from Normalise, so neither is empty.
void Blit(DrawTarget& target, const RECT& destRect, bool destMirrorX, bool destMirrorY,
          const BlitSource& source, const BlitOperation& operation)
{
    Surface& surface = *target.surface;
    // Clipping limits which pixels are written, while the mapping below still uses the full
    // destRect, so a partly covered blit does not shift or rescale the image.
    PixelRegion area = target.clip;
    area.Intersect(destRect);
    if (area.IsEmpty())
        return;
    const int destWidth = destRect.right - destRect.left;
    const int destHeight = destRect.bottom - destRect.top;
    const int sourceWidth = source.rect.right - source.rect.left;
    const int sourceHeight = source.rect.bottom - source.rect.top;
    // Mirroring on both sides cancels out, so only a difference between the flags flips the image.
    const bool mirrorX = source.mirrorX != destMirrorX;
    const bool mirrorY = source.mirrorY != destMirrorY;

    // Source column for every destination column, worked out once because it is the same for each
    // row. -1 marks a column that falls outside the source surface.
    std::vector<int> columns(static_cast<std::size_t>(destWidth));
    for (int i = 0; i < destWidth; ++i) {
        const int x = source.rect.left + MapIndex(i, destWidth, sourceWidth, mirrorX);
        columns[std::size_t(i)] = (x >= 0 && x < source.surface->Width()) ? x : -1;
    }

    // Copying within one surface downwards must read rows before they are overwritten.
    std::vector<RECT> rects = area.Rects();
    const bool sameSurface = source.surface == &surface;
    // Otherwise, scrolling down by one row would copy the first row over and over. The rectangles
    // are reversed as well as the rows inside them, since one rectangle may hold the source of
    // another.
    const bool bottomUp = sameSurface && source.rect.top < destRect.top;
    if (bottomUp)
        std::reverse(rects.begin(), rects.end());

    // Holds a full source row because `columns` stores surface coordinates. Reading it whole
    // before writing also keeps a sideways overlap within the row from feeding on its own output.
    std::vector<std::uint32_t> sourceRow(std::size_t(source.surface->Width()));
    std::vector<std::uint32_t> destination;
    std::vector<std::uint32_t> converted;
    for (const RECT& rect : rects) {
        const int width = rect.right - rect.left;
        destination.resize(std::size_t(width));
        converted.resize(std::size_t(width));
        for (int step = 0; step < rect.bottom - rect.top; ++step) {
            const int y = bottomUp ? rect.bottom - 1 - step : rect.top + step;
            const int sourceY =
                source.rect.top + MapIndex(y - destRect.top, destHeight, sourceHeight, mirrorY);
            // A row with no source leaves the destination as it was.
            if (sourceY < 0 || sourceY >= source.surface->Height())
                continue;
            // Per-pixel alpha is taken from the top byte, so that mode needs the reading that
            // delivers it.
            if (operation.kind == BlendKind::Alpha)
                source.surface->ReadArgbSpan(0, sourceY, source.surface->Width(), sourceRow.data());
            else
                source.surface->ReadSpan(0, sourceY, source.surface->Width(), sourceRow.data());
            // Read even for a plain copy: the whole span is written back, and pixels without a
            // source column must keep their old value.
            surface.ReadSpan(rect.left, y, width, destination.data());
            for (int i = 0; i < width; ++i) {
                const int sourceX = columns[std::size_t(rect.left - destRect.left + i)];
                if (sourceX < 0)
                    continue;
                const std::uint32_t raw = sourceRow[std::size_t(sourceX)];
                std::uint32_t& out = destination[std::size_t(i)];
                switch (operation.kind) {
                case BlendKind::Rop:
                    out = ApplyRop3(operation.code, operation.pattern, Convert(source, raw), out);
                    break;
                case BlendKind::ColourKey:
                    // The key is compared with the pixel before conversion, so it is always a
                    // colour of the source.
                    if (raw != operation.key)
                        out = Convert(source, raw);
                    break;
                case BlendKind::Alpha: {
                    const std::uint32_t constant = operation.blend.SourceConstantAlpha;
                    const bool perPixel = operation.blend.AlphaFormat & AC_SRC_ALPHA;
                    // Without AC_SRC_ALPHA the pixel counts as opaque and the result is the
                    // constant alpha itself. With it the two are multiplied: 128 and 128 give 64.
                    const std::uint32_t sourceAlpha =
                        Scale(perPixel ? (raw >> 24) : 255, constant);
                    std::uint32_t result = 0;
                    for (int shift = 0; shift <= 16; shift += 8) {
                        // Colours are scaled by the constant alone, because with AC_SRC_ALPHA they
                        // are expected to be premultiplied by their own alpha already.
                        const std::uint32_t s = Scale((raw >> shift) & 0xFF, constant);
                        const std::uint32_t d = (out >> shift) & 0xFF;
                        result |= BlendChannel(s, d, sourceAlpha) << shift;
                    }
                    out = result;
                    break;
                }
                }
            }
            surface.WriteSpan(rect.left, y, width, destination.data());
        }
    }
}

// Resolves a source DC for a blit into the target.
bool PrepareSource(const DrawTarget& target, HDC sourceDc, int xSrc, int ySrc, int srcWidth,
                   int srcHeight, BlitSource& source)
{
    const DcObject* dc = FindDc(sourceDc);
    if (!dc)
        return false;
    // May be the very surface the target draws on; Blit detects that and orders its rows
    // accordingly.
    source.surface = dc->SurfaceDrawn();
    if (!source.surface)
        return false;
    // The source rectangle is shifted by the source DC's own viewport and origin, not by those of
    // the target.
    const int dx = dc->state.viewport.x + dc->origin.x;
    const int dy = dc->state.viewport.y + dc->origin.y;
    if (!Normalise(xSrc + dx, ySrc + dy, srcWidth, srcHeight, source.rect, source.mirrorX,
                   source.mirrorY))
        return false;
    const bool sourceMono = source.surface->Format() == PixelFormat::Mono1;
    const bool destMono = target.surface->Format() == PixelFormat::Mono1;
    // The colours come from different DCs. Expanding monochrome uses the destination's background
    // for 1 bits and its text colour for 0 bits; reducing to monochrome compares with the source
    // DC's background.
    if (sourceMono && !destMono) {
        source.conversion = Conversion::MonoToColour;
        source.oneColour = ColorRefToRgb(target.dc->state.backColour);
        source.zeroColour = ColorRefToRgb(target.dc->state.textColour);
    } else if (!sourceMono && destMono) {
        source.conversion = Conversion::ColourToMono;
        source.sourceBack = ColorRefToRgb(dc->state.backColour);
    }
    return true;
}

// The selected brush as a pattern; false for a null brush.
bool BrushPattern(const DrawTarget& target, std::uint32_t& pattern)
{
    const BrushObject* brush = FindGdiObjectOf<BrushObject>(target.dc->state.brush);
    // Callers treat false as success with nothing drawn, so a raster operation that needs a
    // pattern is skipped under a null brush.
    if (!brush || brush->style == BS_NULL)
        return false;
    pattern = target.Colour(brush->colour);
    return true;
}

// Common path of BitBlt and StretchBlt. An operation that ignores the source goes to PatBlt before
// the source DC is looked up, so that handle may be null there.
BOOL StretchWithRop(HDC dest, int x, int y, int width, int height, HDC sourceDc, int xSrc,
                    int ySrc, int srcWidth, int srcHeight, DWORD rop)
{
    const std::uint8_t code = Rop3Code(rop);
    if (!RopUsesSource(code))
        return PatBlt(dest, x, y, width, height, rop);
    DrawTarget target;
    // BeginDraw can also fail for a DC that exists but has nothing to draw on. That counts as
    // success; only an unknown handle returns FALSE.
    if (!BeginDraw(dest, target))
        return FindDc(dest) ? TRUE : FALSE;
    BlitOperation operation;
    operation.code = code;
    if (RopUsesPattern(code) && !BrushPattern(target, operation.pattern))
        return TRUE;
    BlitSource source;
    if (!PrepareSource(target, sourceDc, xSrc, ySrc, srcWidth, srcHeight, source))
        return FALSE;
    RECT destRect;
    bool mirrorX = false;
    bool mirrorY = false;
    if (!Normalise(x + target.dx, y + target.dy, width, height, destRect, mirrorX, mirrorY))
        return FALSE;
    Blit(target, destRect, mirrorX, mirrorY, source, operation);
    return TRUE;
}

} // namespace

// Fills with the brush, the destination or constants. Operations that read a source are refused,
// since there is none here; StretchWithRop forwards only the others.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    const std::uint8_t code = Rop3Code(rop);
    if (RopUsesSource(code))
        return FALSE;
    DrawTarget target;
    if (!BeginDraw(dc, target))
        return FindDc(dc) ? TRUE : FALSE;
    std::uint32_t pattern = 0;
    if (RopUsesPattern(code) && !BrushPattern(target, pattern))
        return TRUE;
    RECT rect;
    bool mirrorX = false;
    bool mirrorY = false;
    if (!Normalise(x + target.dx, y + target.dy, width, height, rect, mirrorX, mirrorY))
        return FALSE;
    // The mirror flags go unused: the pattern is a single colour, so a rectangle with negative
    // size fills the same way once normalised.
    PixelRegion area = target.clip;
    area.Intersect(rect);
    FillArea(*target.surface, area, pattern, code);
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
            DWORD rop)
{
    // Passing one size for both sides makes the mapping one to one. A negative width or height
    // mirrors source and destination alike, which cancels out.
    return StretchWithRop(dest, x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop)
{
    return StretchWithRop(dest, x, y, width, height, source, xSrc, ySrc, srcWidth, srcHeight, rop);
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC sourceDc, int xSrc,
                    int ySrc, int srcWidth, int srcHeight, UINT transparent)
{
    // This call does not mirror, so negative sizes are refused; zero sizes fail later in
    // Normalise.
    if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0)
        return FALSE;
    DrawTarget target;
    if (!BeginDraw(dest, target))
        return FindDc(dest) ? TRUE : FALSE;
    BlitSource source;
    if (!PrepareSource(target, sourceDc, xSrc, ySrc, srcWidth, srcHeight, source))
        return FALSE;
    BlitOperation operation;
    operation.kind = BlendKind::ColourKey;
    operation.key = ColorRefToRgb(transparent & 0xFFFFFF);
    // A monochrome source holds just two colours, so the key is moved to the nearer of black and
    // white. An in-between key would match no pixel and nothing would be left out.
    if (source.surface->Format() == PixelFormat::Mono1)
        operation.key = IsLightColour(operation.key) ? 0xFFFFFF : 0;
    RECT destRect;
    bool mirrorX = false;
    bool mirrorY = false;
    if (!Normalise(x + target.dx, y + target.dy, width, height, destRect, mirrorX, mirrorY))
        return FALSE;
    Blit(target, destRect, mirrorX, mirrorY, source, operation);
    return TRUE;
}

BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC sourceDc, int xSrc, int ySrc,
                int srcWidth, int srcHeight, BLENDFUNCTION blend)
{
    if (blend.BlendOp != AC_SRC_OVER || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0)
        return FALSE;
    DrawTarget target;
    if (!BeginDraw(dest, target))
        return FindDc(dest) ? TRUE : FALSE;
    BlitSource source;
    if (!PrepareSource(target, sourceDc, xSrc, ySrc, srcWidth, srcHeight, source))
        return FALSE;
    // The alpha branch of Blit does not call Convert, so mixed monochrome and colour surfaces are
    // refused. Per-pixel alpha also needs a format that has a fourth byte.
    if (source.conversion != Conversion::None ||
        ((blend.AlphaFormat & AC_SRC_ALPHA) && source.surface->Format() != PixelFormat::Xrgb32))
        return FALSE;
    // The source rectangle must lie inside the source, as under Win32.
    if (source.rect.left < 0 || source.rect.top < 0 || source.rect.right > source.surface->Width() ||
        source.rect.bottom > source.surface->Height())
        return FALSE;
    BlitOperation operation;
    operation.kind = BlendKind::Alpha;
    operation.blend = blend;
    RECT destRect;
    bool mirrorX = false;
    bool mirrorY = false;
    if (!Normalise(x + target.dx, y + target.dy, width, height, destRect, mirrorX, mirrorY))
        return FALSE;
    Blit(target, destRect, mirrorX, mirrorY, source, operation);
    return TRUE;
}

// Decodes the whole DIB into a temporary 32-bit surface, then blits from it like any other source.
// For a bottom-up DIB the source origin is turned over: with 100 rows, ySrc 10 and srcHeight 20,
// the top-down start is 100 - 10 - 20 = 70. The result is the DIB's full height, not the number of
// rows drawn.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop)
{
    DibLayout layout;
    if (!bits || !info || usage != DIB_RGB_COLORS || !DescribeDib(*info, layout))
        return 0;
    std::unique_ptr<Surface> image =
        Surface::Create(layout.width, layout.height, PixelFormat::Xrgb32);
    if (!image)
        return 0;
    std::vector<std::uint32_t> palette;
    // Depths up to 8 bits index the colour table. A biClrUsed of 0 stands for a full one, 256
    // entries at 8 bits, and larger counts are capped to the depth.
    if (layout.bitCount <= 8) {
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
    std::vector<std::uint32_t> pixels(std::size_t(layout.width));
    const auto* in = static_cast<const std::uint8_t*>(bits);
    for (int row = 0; row < layout.height; ++row) {
        // Memory order to top-down order: in a bottom-up DIB of 3 rows, the first stored row
        // becomes row 2.
        const int y = layout.bottomUp ? layout.height - 1 - row : row;
        UnpackDibRow(layout, in + std::size_t(row) * layout.stride, palette, pixels.data());
        image->WriteSpan(0, y, layout.width, pixels.data());
    }
    // Source coordinates of a bottom-up DIB count from its bottom row.
    if (layout.bottomUp)
        ySrc = layout.height - ySrc - srcHeight;

    const std::uint8_t code = Rop3Code(rop);
    DrawTarget target;
    if (!BeginDraw(dc, target))
        return 0;
    BlitSource source;
    // Borrowed from `image`, which stays alive until the function returns.
    source.surface = image.get();
    if (!Normalise(xSrc, ySrc, srcWidth, srcHeight, source.rect, source.mirrorX, source.mirrorY))
        return 0;
    // There is no source DC to supply a background colour, so the destination's decides which
    // pixels become 1.
    if (target.surface->Format() == PixelFormat::Mono1) {
        source.conversion = Conversion::ColourToMono;
        source.sourceBack = ColorRefToRgb(target.dc->state.backColour);
    }
    BlitOperation operation;
    operation.code = code;
    if (RopUsesPattern(code) && !BrushPattern(target, operation.pattern))
        return layout.height;
    RECT destRect;
    bool mirrorX = false;
    bool mirrorY = false;
    if (!Normalise(xDest + target.dx, yDest + target.dy, destWidth, destHeight, destRect, mirrorX,
                   mirrorY))
        return 0;
    Blit(target, destRect, mirrorX, mirrorY, source, operation);
    return layout.height;
}

// Coordinates are moved to the surface before the clip test. A pixel outside the clip answers
// CLR_INVALID even when the surface has it.
COLORREF GetPixel(HDC dc, int x, int y)
{
    DrawTarget target;
    if (!BeginDraw(dc, target))
        return CLR_INVALID;
    const int sx = x + target.dx;
    const int sy = y + target.dy;
    if (!target.clip.Contains(sx, sy))
        return CLR_INVALID;
    return RgbToColorRef(target.surface->Pixel(sx, sy));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour)
{
    DrawTarget target;
    if (!BeginDraw(dc, target))
        return CLR_INVALID;
    const int sx = x + target.dx;
    const int sy = y + target.dy;
    if (!target.clip.Contains(sx, sy))
        return CLR_INVALID;
    target.surface->SetPixel(sx, sy, target.Colour(colour));
    // Reads the pixel back, so the caller learns the colour the surface really stored, which may
    // differ from the one asked for, as on a monochrome surface.
    return RgbToColorRef(target.surface->Pixel(sx, sy));
}
