#include "platform/image/Picture.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDc.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kHimetricPerInch = 2540;

int ToHimetric(int pixels)
{
    return MulDiv(pixels, kHimetricPerInch, GetScreenConfig().dpi);
}

} // namespace

IPicture::IPicture(DecodedImage image)
    : m_image(std::move(image))
{
}

HRESULT IPicture::get_Width(OLE_XSIZE_HIMETRIC* width) const
{
    if (!width)
        return E_POINTER;
    *width = ToHimetric(m_image.width);
    return S_OK;
}

HRESULT IPicture::get_Height(OLE_YSIZE_HIMETRIC* height) const
{
    if (!height)
        return E_POINTER;
    *height = ToHimetric(m_image.height);
    return S_OK;
}

HRESULT IPicture::Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc,
    OLE_YPOS_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc,
    const RECT* bounds) const
{
    if (bounds || cx == 0 || cy == 0 || cxSrc == 0 || cySrc == 0)
        return E_INVALIDARG;
    const int himetricWidth = ToHimetric(m_image.width);
    const int himetricHeight = ToHimetric(m_image.height);
    if (himetricWidth <= 0 || himetricHeight <= 0)
        return E_FAIL;
    // HIMETRIC to the picture's pixels; y counts up from the bottom edge.
    int left = MulDiv(xSrc, m_image.width, himetricWidth);
    int width = MulDiv(cxSrc, m_image.width, himetricWidth);
    int top = m_image.height - MulDiv(ySrc, m_image.height, himetricHeight);
    int height = -MulDiv(cySrc, m_image.height, himetricHeight);
    // Callers convert pixels to HIMETRIC and back at their DC's resolution, which can round a
    // source edge one pixel past the picture; blending needs the source inside it.
    if (width > 0 && height > 0) {
        const int right = std::clamp(left + width, 1, m_image.width);
        const int bottom = std::clamp(top + height, 1, m_image.height);
        left = std::clamp(left, 0, right - 1);
        top = std::clamp(top, 0, bottom - 1);
        width = right - left;
        height = bottom - top;
    }

    // The picture as a 32-bit DIB section with premultiplied alpha.
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_image.width;
    info.bmiHeader.biHeight = -m_image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return E_FAIL;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (std::size_t i = 0; i < m_image.argb.size(); ++i) {
        const std::uint32_t pixel = m_image.argb[i];
        const std::uint32_t alpha = pixel >> 24;
        std::uint32_t premultiplied = alpha << 24;
        for (int shift = 0; shift <= 16; shift += 8)
            premultiplied |= ((((pixel >> shift) & 0xFF) * alpha + 127) / 255) << shift;
        pixels[i] = premultiplied;
    }
    const HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BOOL drawn = FALSE;
    if (m_image.hasAlpha) {
        drawn = AlphaBlend(dc, x, y, cx, cy, memory, left, top, width, height,
            BLENDFUNCTION {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
        // Mirrored source rectangles are beyond AlphaBlend; draw them opaque.
        if (!drawn)
            drawn = StretchBlt(dc, x, y, cx, cy, memory, left, top, width, height, SRCCOPY);
    } else {
        drawn = StretchBlt(dc, x, y, cx, cy, memory, left, top, width, height, SRCCOPY);
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return drawn ? S_OK : E_FAIL;
}

HRESULT OleLoadPicture(std::span<const std::uint8_t> bytes, std::unique_ptr<IPicture>* picture)
{
    if (!picture)
        return E_POINTER;
    picture->reset();
    Expected<DecodedImage, ImageError> image = DecodeImage(bytes);
    if (!image)
        return CTL_E_INVALIDPICTURE;
    *picture = std::make_unique<IPicture>(std::move(*image));
    return S_OK;
}
