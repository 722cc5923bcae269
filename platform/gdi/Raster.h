#pragma once
// The software rasteriser's core: raster operations over spans of 0x00RRGGBB words, and the
// drawing target a DC resolves to for one call.

#include "platform/gdi/GdiObject.h"

#include <cstdint>

// The ternary ROP code (the truth table in bits 16-23 of a ROP value).
constexpr std::uint8_t Rop3Code(DWORD rop) { return std::uint8_t((rop >> 16) & 0xFF); }
// The ternary code of a binary (pen) mix mode R2_*.
std::uint8_t Rop2ToRop3(int rop2);
bool RopUsesSource(std::uint8_t code);
bool RopUsesPattern(std::uint8_t code);
bool RopUsesDestination(std::uint8_t code);
// Evaluates the code bitwise over pattern, source and destination.
std::uint32_t ApplyRop3(std::uint8_t code, std::uint32_t pattern, std::uint32_t source,
                        std::uint32_t destination);
// Combines one span in place: destination[i] = rop(pattern, source[i], destination[i]); a null
// source counts as 0.
void ApplyRop3Span(std::uint8_t code, std::uint32_t pattern, const std::uint32_t* source,
                   std::uint32_t* destination, int count);

// One drawing call's target: the surface, the area it may touch (surface coordinates) and the
// offset from logical to surface coordinates.
struct DrawTarget {
    DcObject* dc = nullptr;
    Surface* surface = nullptr;
    PixelRegion clip;
    int dx = 0;
    int dy = 0;

    // A solid colour as this surface stores it (monochrome surfaces: black or white).
    std::uint32_t Colour(COLORREF colour) const;
};
// False when the handle is not a DC or the DC draws nowhere.
bool BeginDraw(HDC dc, DrawTarget& target);

// Fills `area` (surface coordinates, already clipped) with a solid pattern through a ROP code.
void FillArea(Surface& surface, const PixelRegion& area, std::uint32_t pattern, std::uint8_t code);
