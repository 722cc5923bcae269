/*
 * Holds pixels in one of three formats and converts spans of them to and from 0x00RRGGBB words. A
 * surface either owns zeroed memory, made by Create, or refers to rows the caller supplies to
 * Wrap. Writes go through WriteSpan, which also grows one damage rectangle that TakeDamage hands
 * over and resets. Spans are not clipped here, so callers must keep them inside the surface.
 */
#include "platform/gdi/Surface.h"

#include "platform/gdi/Rect.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Rows of at most this many bytes and at most this many in all keep every offset within int and
// every allocation sane, whatever size a caller or a file asks for.
constexpr std::size_t kMaxSurfaceBytes = std::size_t{1} << 30;
// The side limit alone is not enough: 65536 by 65536 at 4 bytes a pixel would be 16 GiB, so Create
// checks the total as well.
constexpr int kMaxSide = 1 << 16;

std::size_t RowBytes(int width, PixelFormat format)
{
    switch (format) {
    case PixelFormat::Xrgb32:
        return std::size_t(width) * 4;
    case PixelFormat::Rgb24:
        // Rows are padded to a multiple of 4 bytes: 5 pixels need 15 bytes and take 16.
        return (std::size_t(width) * 3 + 3) & ~std::size_t{3};
    case PixelFormat::Mono1:
        // One bit a pixel, in whole 32-bit words: 33 pixels take 8 bytes.
        return ((std::size_t(width) + 31) / 32) * 4;
    }
    return 0;
}

} // namespace

bool IsLightColour(std::uint32_t rgb)
{
    const unsigned red = (rgb >> 16) & 0xFF;
    const unsigned green = (rgb >> 8) & 0xFF;
    const unsigned blue = rgb & 0xFF;
    // The weights add up to 100, so comparing with 128 * 100 tests for at least half brightness
    // without a division. Pure green gives 15045 and is light; pure red gives 7650 and is dark.
    return red * 30 + green * 59 + blue * 11 >= 128 * 100;
}

Surface::Surface(std::uint8_t* firstRow, int width, int height, std::ptrdiff_t stride,
                 PixelFormat format)
    : m_firstRow(firstRow), m_width(width), m_height(height), m_stride(stride), m_format(format)
{
}

std::unique_ptr<Surface> Surface::Create(int width, int height, PixelFormat format)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    const std::size_t rowBytes = RowBytes(width, format);
    if (rowBytes * std::size_t(height) > kMaxSurfaceBytes)
        return nullptr;
    std::unique_ptr<Surface> surface(
        new Surface(nullptr, width, height, std::ptrdiff_t(rowBytes), format));
    // Zero bytes make a new surface black with alpha 0. The first-row pointer can be set only once
    // this buffer exists.
    surface->m_owned.assign(rowBytes * std::size_t(height), 0);
    surface->m_firstRow = surface->m_owned.data();
    return surface;
}

std::unique_ptr<Surface> Surface::Wrap(std::uint8_t* firstRow, int width, int height,
                                       std::ptrdiff_t stride, PixelFormat format)
{
    if (!firstRow || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    // The stride may be negative, for rows stored bottom-up, so its magnitude is what must hold a
    // full row.
    const std::size_t magnitude = std::size_t(stride < 0 ? -stride : stride);
    if (magnitude < RowBytes(width, format))
        return nullptr;
    // The pixels stay the caller's and must outlive this surface.
    return std::unique_ptr<Surface>(new Surface(firstRow, width, height, stride, format));
}

std::uint32_t Surface::Pixel(int x, int y) const
{
    std::uint32_t pixel = 0;
    ReadSpan(x, y, 1, &pixel);
    return pixel;
}

void Surface::SetPixel(int x, int y, std::uint32_t rgb)
{
    // Goes through WriteSpan so that the pixel is converted and counted as damage.
    WriteSpan(x, y, 1, &rgb);
}

void Surface::ReadSpan(int x, int y, int count, std::uint32_t* out) const
{
    const std::uint8_t* row = Row(y);
    switch (m_format) {
    case PixelFormat::Xrgb32:
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* p = row + std::size_t(x + i) * 4;
            // Memory holds blue, green, red in that order. The fourth byte is left out, so the
            // word's top byte is 0.
            out[i] = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
        }
        return;
    case PixelFormat::Rgb24:
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* p = row + std::size_t(x + i) * 3;
            out[i] = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
        }
        return;
    case PixelFormat::Mono1:
        for (int i = 0; i < count; ++i) {
            const int column = x + i;
            // The leftmost pixel is the highest bit: column 10 is bit 5 of byte 1.
            const bool set = (row[column >> 3] >> (7 - (column & 7))) & 1;
            out[i] = set ? 0xFFFFFF : 0;
        }
        return;
    }
}

void Surface::ReadArgbSpan(int x, int y, int count, std::uint32_t* out) const
{
    // The other formats store no alpha, so their pixels are reported as opaque.
    if (m_format != PixelFormat::Xrgb32) {
        ReadSpan(x, y, count, out);
        for (int i = 0; i < count; ++i)
            out[i] |= 0xFF000000u;
        return;
    }
    // Here the fourth byte is the alpha as stored, which is 0 for pixels set by WriteSpan.
    const std::uint8_t* row = Row(y) + std::size_t(x) * 4;
    for (int i = 0; i < count; ++i, row += 4)
        out[i] = std::uint32_t(row[0]) | (std::uint32_t(row[1]) << 8) |
                 (std::uint32_t(row[2]) << 16) | (std::uint32_t(row[3]) << 24);
}

void Surface::WriteSpan(int x, int y, int count, const std::uint32_t* pixels)
{
    if (count <= 0)
        return;
    std::uint8_t* row = Row(y);
    switch (m_format) {
    case PixelFormat::Xrgb32:
        for (int i = 0; i < count; ++i) {
            std::uint8_t* p = row + std::size_t(x + i) * 4;
            p[0] = std::uint8_t(pixels[i]);
            p[1] = std::uint8_t(pixels[i] >> 8);
            p[2] = std::uint8_t(pixels[i] >> 16);
            // Clears any alpha the pixel had before.
            p[3] = 0;
        }
        break;
    case PixelFormat::Rgb24:
        for (int i = 0; i < count; ++i) {
            std::uint8_t* p = row + std::size_t(x + i) * 3;
            p[0] = std::uint8_t(pixels[i]);
            p[1] = std::uint8_t(pixels[i] >> 8);
            p[2] = std::uint8_t(pixels[i] >> 16);
        }
        break;
    case PixelFormat::Mono1:
        for (int i = 0; i < count; ++i) {
            const int column = x + i;
            const std::uint8_t bit = std::uint8_t(0x80 >> (column & 7));
            // The colour is reduced to light or dark, and only this pixel's bit changes, so its
            // neighbours in the byte are kept.
            if (IsLightColour(pixels[i] & 0xFFFFFF))
                row[column >> 3] |= bit;
            else
                row[column >> 3] &= std::uint8_t(~bit);
        }
        break;
    }
    // Damage is one bounding rectangle: writing pixels (0,0) and (9,9) marks the whole 10 by 10
    // square. UnionRect ignores the empty start value, so the first write sets it exactly.
    const RECT written{x, y, x + count, y + 1};
    UnionRect(&m_damage, &m_damage, &written);
}

RECT Surface::TakeDamage()
{
    const RECT damage = m_damage;
    // Starting over from empty means each call reports only what changed since the last one.
    m_damage = RECT{0, 0, 0, 0};
    return damage;
}

void Surface::AddDamage(const RECT& area)
{
    RECT clipped;
    const RECT bounds = Bounds();
    // An area reaching past the surface is cut to its bounds, and one wholly outside leaves the
    // damage as it was.
    if (IntersectRect(&clipped, &area, &bounds))
        UnionRect(&m_damage, &m_damage, &clipped);
}
