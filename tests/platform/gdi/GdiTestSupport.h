#pragma once
// Small surfaces for pixel-exact tests: a memory DC holding a bitmap, filled and read back pixel
// by pixel.

#include "platform/gdi/Gdi.h"

#include <string>
#include <vector>

namespace gditest {

// A memory DC with its own bitmap selected; deletes both.
class Canvas {
public:
    // bitsPerPixel 1 (monochrome), 24 or 32 (DIB sections).
    Canvas(int width, int height, int bitsPerPixel = 32) : m_width(width), m_height(height)
    {
        m_dc = CreateCompatibleDC(nullptr);
        if (bitsPerPixel == 1) {
            m_bitmap = CreateBitmap(width, height, 1, 1, nullptr);
        } else {
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = width;
            info.bmiHeader.biHeight = height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = WORD(bitsPerPixel);
            info.bmiHeader.biCompression = BI_RGB;
            m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        }
        m_previous = SelectObject(m_dc, m_bitmap);
    }
    ~Canvas()
    {
        SelectObject(m_dc, m_previous);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return m_dc; }
    HBITMAP Bitmap() const { return m_bitmap; }
    void* Bits() const { return m_bits; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    void Fill(COLORREF colour)
    {
        const HBRUSH brush = CreateSolidBrush(colour);
        const RECT all{0, 0, m_width, m_height};
        POINT origin;
        SetViewportOrgEx(m_dc, 0, 0, &origin);
        const int saved = SaveDC(m_dc);
        SelectClipRgn(m_dc, nullptr);
        FillRect(m_dc, &all, brush);
        RestoreDC(m_dc, saved);
        SetViewportOrgEx(m_dc, origin.x, origin.y, nullptr);
        DeleteObject(brush);
    }
    // Reads through a fresh DC state (no origin, no clip).
    COLORREF At(int x, int y) const
    {
        const int saved = SaveDC(m_dc);
        SetViewportOrgEx(m_dc, 0, 0, nullptr);
        SelectClipRgn(m_dc, nullptr);
        const COLORREF colour = GetPixel(m_dc, x, y);
        RestoreDC(m_dc, saved);
        return colour;
    }
    void Set(int x, int y, COLORREF colour)
    {
        const int saved = SaveDC(m_dc);
        SetViewportOrgEx(m_dc, 0, 0, nullptr);
        SelectClipRgn(m_dc, nullptr);
        SetPixel(m_dc, x, y, colour);
        RestoreDC(m_dc, saved);
    }
    // Rows of characters: the character of each pixel's colour in `legend` (pairs of a colour
    // and a character; '?' for any other colour).
    std::string Picture(const std::vector<std::pair<COLORREF, char>>& legend) const
    {
        std::string picture;
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                char mark = '?';
                const COLORREF colour = At(x, y);
                for (const auto& [value, character] : legend)
                    if (value == colour)
                        mark = character;
                picture.push_back(mark);
            }
            picture.push_back('\n');
        }
        return picture;
    }

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    void* m_bits = nullptr;
};

inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kGreen = RGB(0, 255, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);
inline constexpr COLORREF kMagenta = RGB(255, 0, 255);

// Two-colour legend used by most pictures: '.' white, '#' black, plus the given extras.
inline std::vector<std::pair<COLORREF, char>> Legend(
    std::vector<std::pair<COLORREF, char>> extra = {})
{
    extra.emplace_back(kWhite, '.');
    extra.emplace_back(kBlack, '#');
    return extra;
}

} // namespace gditest
