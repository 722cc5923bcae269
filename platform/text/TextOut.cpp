// Drawing text: glyph coverage blended in the text colour, backgrounds, underline, strike-out.
#include "platform/text/Text.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Raster.h"
#include "platform/text/FontInternal.h"

#include <algorithm>
#include <vector>

namespace {

std::uint32_t Blend(std::uint32_t destination, std::uint32_t colour, std::uint32_t coverage)
{
    std::uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = int((destination >> shift) & 0xFF);
        const int c = int((colour >> shift) & 0xFF);
        // Adding 127 with the sign of the change rounds to nearest, since the division truncates
        // toward zero. From 0 to 255 at coverage 128, (32640 + 127) / 255 gives 128. Coverage 255
        // gives exactly `c`.
        const int mixed = d + ((c - d) * int(coverage) + (c > d ? 127 : -127)) / 255;
        result |= std::uint32_t(std::clamp(mixed, 0, 255)) << shift;
    }
    return result;
}

// Works in surface coordinates, reading, mixing and writing back one row of each visible rectangle
// at a time.
void DrawGlyph(Surface& surface, const PixelRegion& clip, const Glyph& glyph, int originX,
               int baseline, std::uint32_t colour)
{
    if (glyph.width == 0 || glyph.height == 0)
        return;
    const RECT box{originX + glyph.left, baseline - glyph.top, originX + glyph.left + glyph.width,
                   baseline - glyph.top + glyph.height};
    if (!clip.Overlaps(box))
        return;
    PixelRegion area = clip;
    area.Intersect(box);
    const bool mono = surface.Format() == PixelFormat::Mono1;
    std::vector<std::uint32_t> span;
    for (const RECT& rect : area.Rects()) {
        const int width = rect.right - rect.left;
        span.resize(std::size_t(width));
        for (int y = rect.top; y < rect.bottom; ++y) {
            surface.ReadSpan(rect.left, y, width, span.data());
            // Skips the rows and columns that were clipped away. With a glyph 8 wide, the second
            // row and three columns cut off at the left, the offset is 8 + 3 = 11.
            const std::uint8_t* coverage =
                glyph.coverage.data() + std::size_t(y - box.top) * std::size_t(glyph.width) +
                std::size_t(rect.left - box.left);
            for (int i = 0; i < width; ++i) {
                if (coverage[i] == 0)
                    continue;
                // A bilevel surface has no shades to blend, so coverage from 128 up sets the pixel
                // and less leaves it.
                if (mono)
                    span[std::size_t(i)] = coverage[i] >= 128 ? colour : span[std::size_t(i)];
                else
                    span[std::size_t(i)] = Blend(span[std::size_t(i)], colour, coverage[i]);
            }
            surface.WriteSpan(rect.left, y, width, span.data());
        }
    }
}

void FillSolid(Surface& surface, const PixelRegion& clip, const RECT& rect, std::uint32_t colour)
{
    // Intersecting a copy leaves the caller's clip intact for later drawing.
    PixelRegion area = clip;
    area.Intersect(rect);
    FillArea(surface, area, colour, 0xF0);
}

} // namespace

// Measures the text, places it by the alignment flags, then paints backgrounds, glyphs and lines
// in that order, so that the backgrounds do not cover the ink.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length,
                 const int* dx)
{
    DcObject* object = FindDc(dc);
    // Null text is accepted with length 0, so a caller can use ETO_OPAQUE just to fill a
    // rectangle.
    if (!object || (length > 0 && !text))
        return FALSE;
    FontInstance* font = DcFontInstance(*object);
    if (!font)
        return FALSE;
    const std::u16string_view units(text ? text : u"", length);
    const std::u32string codes = CodePoints(units);

    // Advances: from dx (one per UTF-16 unit) or from the font.
    std::vector<int> advances;
    advances.reserve(codes.size());
    std::size_t unit = 0;
    for (char32_t code : codes) {
        // A surrogate pair takes the entry of its first unit and skips the second. For A, a pair
        // and B, the entries used are dx[0], dx[1] and dx[3].
        advances.push_back(dx ? dx[unit] : font->Advance(code));
        unit += code >= 0x10000 ? 2 : 1;
    }
    long width = 0;
    for (int advance : advances)
        width += advance;

    DcState& state = object->state;
    const UINT align = state.textAlign;
    // The DC's current position replaces the x and y passed in.
    if (align & TA_UPDATECP) {
        x = state.position.x;
        y = state.position.y;
    }
    const TEXTMETRICW& metrics = font->Metrics();
    int left = x;
    // TA_CENTER includes the TA_RIGHT bit, so it must be compared in full and tested first.
    // TA_BASELINE and TA_BOTTOM below overlap in the same way.
    if ((align & TA_CENTER) == TA_CENTER)
        left = x - int(width / 2);
    else if (align & TA_RIGHT)
        left = x - int(width);
    // With y 100, ascent 12 and descent 3, the baseline is 112 for top alignment, 100 for
    // TA_BASELINE and 97 for TA_BOTTOM.
    int baseline = y + metrics.tmAscent;
    if ((align & TA_BASELINE) == TA_BASELINE)
        baseline = y;
    else if (align & TA_BOTTOM)
        baseline = y - metrics.tmDescent;
    // Done before BeginDraw, so the position advances even when there is nothing to draw on.
    // Centred text leaves x unchanged.
    if (align & TA_UPDATECP) {
        if ((align & TA_CENTER) != TA_CENTER)
            state.position.x = (align & TA_RIGHT) ? x - int(width) : x + int(width);
    }

    DrawTarget target;
    if (!BeginDraw(dc, target))
        return TRUE;
    const std::uint32_t backColour = target.Colour(state.backColour);
    if (rect && (options & ETO_OPAQUE)) {
        const RECT opaque{rect->left + target.dx, rect->top + target.dy, rect->right + target.dx,
                          rect->bottom + target.dy};
        FillSolid(*target.surface, target.clip, opaque, backColour);
    }
    // ETO_CLIPPED narrows this copy, which then limits the text background, glyphs and lines
    // alike.
    PixelRegion clip = target.clip;
    if (rect && (options & ETO_CLIPPED))
        clip.Intersect(RECT{rect->left + target.dx, rect->top + target.dy,
                            rect->right + target.dx, rect->bottom + target.dy});
    const int originX = left + target.dx;
    const int surfaceBaseline = baseline + target.dy;
    if (state.backMode == OPAQUE) {
        const RECT cell{originX, surfaceBaseline - metrics.tmAscent, originX + int(width),
                        surfaceBaseline + metrics.tmDescent};
        FillSolid(*target.surface, clip, cell, backColour);
    }
    const std::uint32_t colour = target.Colour(state.textColour);
    int penX = originX;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // Control characters draw nothing but still move the pen by their advance.
        if (codes[i] >= 0x20)
            DrawGlyph(*target.surface, clip, font->GlyphOf(codes[i]), penX, surfaceBaseline,
                      colour);
        penX += advances[i];
    }
    if (metrics.tmUnderlined) {
        // Centres the line on the underline position: at 2 pixels with thickness 2, it covers the
        // rows 1 and 2 below the baseline.
        const int top = surfaceBaseline + font->UnderlinePosition() - font->UnderlineThickness() / 2;
        FillSolid(*target.surface, clip,
                  RECT{originX, top, originX + int(width), top + font->UnderlineThickness()}, colour);
    }
    if (metrics.tmStruckOut) {
        // Here the position is the line's top edge, not its centre.
        const int top = surfaceBaseline - font->StrikeoutPosition();
        FillSolid(*target.surface, clip,
                  RECT{originX, top, originX + int(width), top + font->StrikeoutThickness()}, colour);
    }
    return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length)
{
    // A negative length would become a huge count when converted to UINT.
    if (length < 0)
        return FALSE;
    return ExtTextOutW(dc, x, y, 0, nullptr, text, UINT(length), nullptr);
}
