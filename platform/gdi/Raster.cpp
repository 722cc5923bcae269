/*
 * Evaluates raster operations on 0x00RRGGBB words and applies them to surfaces. A ROP code is an
 * eight-entry truth table, and the RopUses functions tell which inputs it depends on, so that a
 * caller can skip reading the others. BeginDraw resolves a DC into a DrawTarget, and FillArea runs
 * a code over an area row by row. Surface converts the pixel formats, so the operations here see
 * only RGB words.
 */
#include "platform/gdi/Raster.h"

#include <cstring>
#include <vector>

std::uint8_t Rop2ToRop3(int rop2)
{
    // R2 codes 1..16 are 1 + a truth table over (pen, destination): bit (pen << 1 | dest).
    const unsigned table = unsigned(rop2 - 1) & 0xF;
    std::uint8_t code = 0;
    // The source bit of the index is not looked at, so the code ignores the source. R2_XORPEN (7)
    // has table 0110, which sets bits 1, 3, 4 and 6 and gives 0x5A, the PATINVERT code.
    for (unsigned index = 0; index < 8; ++index) {
        const unsigned pen = (index >> 2) & 1;
        const unsigned destination = index & 1;
        if ((table >> ((pen << 1) | destination)) & 1)
            code |= std::uint8_t(1u << index);
    }
    return code;
}

// In a ternary code, bit (P << 2 | S << 1 | D) is the result for those inputs; an input is used
// when flipping it changes some result.
bool RopUsesSource(std::uint8_t code)
{
    // Shifts the results for S = 1 onto those for S = 0 and compares them. For 0xCC that is 0x33
    // against 0, so the source matters; for 0xF0 both are 0x30.
    return ((code >> 2) & 0x33) != (code & 0x33);
}

bool RopUsesPattern(std::uint8_t code)
{
    // Compares the upper four results (P = 1) with the lower four (P = 0).
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}

bool RopUsesDestination(std::uint8_t code)
{
    // Compares the odd entries (D = 1) with the even ones (D = 0).
    return ((code >> 1) & 0x55) != (code & 0x55);
}

std::uint32_t ApplyRop3(std::uint8_t code, std::uint32_t pattern, std::uint32_t source,
                        std::uint32_t destination)
{
    std::uint32_t result = 0;
    for (unsigned index = 0; index < 8; ++index) {
        // Each set bit adds the positions where the inputs match its index, for all colour bits at
        // once. Code 0x88 has bits 3 and 7, which together make S & D whatever P is.
        if (!((code >> index) & 1))
            continue;
        const std::uint32_t p = (index & 4) ? pattern : ~pattern;
        const std::uint32_t s = (index & 2) ? source : ~source;
        const std::uint32_t d = (index & 1) ? destination : ~destination;
        result |= p & s & d;
    }
    // The complements set the top byte, which must stay 0 in these words.
    return result & 0xFFFFFF;
}

void ApplyRop3Span(std::uint8_t code, std::uint32_t pattern, const std::uint32_t* source,
                   std::uint32_t* destination, int count)
{
    switch (code) {
    case 0xCC: // SRCCOPY
        std::memcpy(destination, source, std::size_t(count) * sizeof(std::uint32_t));
        return;
    case 0xF0: // PATCOPY
        for (int i = 0; i < count; ++i)
            destination[i] = pattern;
        return;
    case 0x66: // SRCINVERT
        for (int i = 0; i < count; ++i)
            destination[i] ^= source[i];
        return;
    case 0x88: // SRCAND
        for (int i = 0; i < count; ++i)
            destination[i] &= source[i];
        return;
    case 0xEE: // SRCPAINT
        for (int i = 0; i < count; ++i)
            destination[i] |= source[i];
        return;
    case 0x55: // DSTINVERT
        for (int i = 0; i < count; ++i)
            destination[i] = ~destination[i] & 0xFFFFFF;
        return;
    case 0x5A: // PATINVERT
        for (int i = 0; i < count; ++i)
            destination[i] ^= pattern;
        return;
    default:
        for (int i = 0; i < count; ++i)
            destination[i] = ApplyRop3(code, pattern, source ? source[i] : 0, destination[i]);
        return;
    }
}

std::uint32_t DrawTarget::Colour(COLORREF colour) const
{
    const std::uint32_t rgb = ColorRefToRgb(colour & 0xFFFFFF);
    // Reduces the colour to one of the two values a monochrome surface reads back, so that bitwise
    // operations work on like values.
    if (surface && surface->Format() == PixelFormat::Mono1)
        return IsLightColour(rgb) ? 0xFFFFFF : 0;
    return rgb;
}

bool BeginDraw(HDC dc, DrawTarget& target)
{
    target.dc = FindDc(dc);
    if (!target.dc)
        return false;
    // After a false answer the remaining fields are not filled in, so the target is usable only
    // after true.
    target.surface = target.dc->SurfaceDrawn();
    if (!target.surface)
        return false;
    target.clip = DrawableRegion(*target.dc);
    target.dx = target.dc->state.viewport.x + target.dc->origin.x;
    target.dy = target.dc->state.viewport.y + target.dc->origin.y;
    return true;
}

void FillArea(Surface& surface, const PixelRegion& area, std::uint32_t pattern, std::uint8_t code)
{
    std::vector<std::uint32_t> span;
    // When the code ignores the destination, the read is skipped and old values left in the span
    // cannot affect the result.
    const bool readsDestination = RopUsesDestination(code);
    for (const RECT& rect : area.Rects()) {
        const int width = rect.right - rect.left;
        span.resize(std::size_t(width));
        for (int y = rect.top; y < rect.bottom; ++y) {
            if (readsDestination)
                surface.ReadSpan(rect.left, y, width, span.data());
            ApplyRop3Span(code, pattern, nullptr, span.data(), width);
            surface.WriteSpan(rect.left, y, width, span.data());
        }
    }
}
