#pragma once
// A rectangle of pixels the rasteriser draws into: a window's back store, a bitmap, a DIB
// section, the virtual screen. Every drawing call of every device context ends in one of these,
// so the headless and X11 backends show identical pixels.

#include "platform/gdi/GdiTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

enum class PixelFormat {
    Xrgb32, // one 32-bit word per pixel, 0x00RRGGBB (bytes B, G, R, X in memory)
    Rgb24,  // three bytes per pixel, B, G, R (24-bit DIB sections)
    Mono1,  // one bit per pixel, most significant bit first; 1 = white, 0 = black
};

class Surface {
public:
    // A surface owning its pixels, rows top-down and 4-byte aligned, all black. Null when the size
    // is not positive or the pixels would not fit in memory.
    static std::unique_ptr<Surface> Create(int width, int height, PixelFormat format);
    // A surface over memory the caller owns and keeps alive (a DIB section's bits). `firstRow` is
    // the top row; `stride` is the distance in bytes to the next row down, negative for memory
    // that holds its rows bottom-up.
    static std::unique_ptr<Surface> Wrap(std::uint8_t* firstRow, int width, int height,
                                         std::ptrdiff_t stride, PixelFormat format);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    PixelFormat Format() const { return m_format; }
    std::ptrdiff_t Stride() const { return m_stride; }
    std::uint8_t* Row(int y) { return m_firstRow + y * m_stride; }
    const std::uint8_t* Row(int y) const { return m_firstRow + y * m_stride; }
    RECT Bounds() const { return RECT{0, 0, m_width, m_height}; }

    // A pixel as 0x00RRGGBB (a mono pixel reads 0x000000 or 0xFFFFFF); the point must lie inside.
    std::uint32_t Pixel(int x, int y) const;
    // Stores 0x00RRGGBB; a mono surface stores white for colours at least half bright.
    void SetPixel(int x, int y, std::uint32_t rgb);

    // Row spans, converted to and from 0x00RRGGBB words: the rasteriser's only way to pixels.
    void ReadSpan(int x, int y, int count, std::uint32_t* out) const;
    void WriteSpan(int x, int y, int count, const std::uint32_t* pixels);
    // 0xAARRGGBB including the fourth byte of a 32-bit surface (the alpha of premultiplied
    // pixels that callers wrote into a DIB section); other formats read as opaque.
    void ReadArgbSpan(int x, int y, int count, std::uint32_t* out) const;

    // The bounding rectangle of everything written since the last call (empty when nothing was),
    // so a backend pushes only what changed.
    RECT TakeDamage();
    void AddDamage(const RECT& area);

private:
    Surface(std::uint8_t* firstRow, int width, int height, std::ptrdiff_t stride,
            PixelFormat format);

    std::vector<std::uint8_t> m_owned;
    std::uint8_t* m_firstRow;
    int m_width;
    int m_height;
    std::ptrdiff_t m_stride;
    PixelFormat m_format;
    RECT m_damage{0, 0, 0, 0};
};

// What a colour becomes on a monochrome surface: white when at least half bright.
bool IsLightColour(std::uint32_t rgb);

// 0x00RRGGBB <-> COLORREF (0x00BBGGRR).
constexpr std::uint32_t ColorRefToRgb(COLORREF colour)
{
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}
constexpr COLORREF RgbToColorRef(std::uint32_t rgb)
{
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}
