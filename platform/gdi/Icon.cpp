// Icons and cursors: premultiplied ARGB images with a hotspot, made from a mask and a colour
// bitmap (or from a decoded picture).
#include "platform/gdi/Icon.h"

#include "platform/base/WinError.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"

#include <vector>

namespace {

// Local to this file, so other code reaches the picture through GetIconImage. Its own kKind makes
// FindGdiObjectOf turn down handles of other kinds.
class IconObject final : public GdiObject {
public:
    static constexpr GdiKind kKind = GdiKind::Icon;
    IconObject()
        : GdiObject(kKind)
    {
    }
    int Describe(int, void*) const override { return 0; }

    IconImage image;
};

// Scales each colour byte by alpha / 255; the + 127 rounds to nearest. 0x80FF4000 has alpha 128,
// so 255 becomes 128 and 64 becomes 32, giving 0x80802000.
std::uint32_t Premultiply(std::uint32_t argb)
{
    const std::uint32_t alpha = argb >> 24;
    std::uint32_t result = alpha << 24;
    for (int shift = 0; shift <= 16; shift += 8)
        result |= ((((argb >> shift) & 0xFF) * alpha + 127) / 255) << shift;
    return result;
}

// Divides the alpha back out: 0x80802000 gives 0x80FF4000 again. Alpha 0 is answered early because
// it would divide by zero. The cap at 255 matters when a channel exceeds its alpha: 200 at alpha
// 100 gives 510, which would spill into the next byte.
std::uint32_t Unpremultiply(std::uint32_t argb)
{
    const std::uint32_t alpha = argb >> 24;
    if (alpha == 0)
        return 0;
    std::uint32_t result = alpha << 24;
    for (int shift = 0; shift <= 16; shift += 8)
        result |= std::min<std::uint32_t>(255, (((argb >> shift) & 0xFF) * 255 + alpha / 2) / alpha)
            << shift;
    return result;
}

// Copies whole rows into a packed array, row y starting at y * width. The caller must keep top +
// height within the surface.
std::vector<std::uint32_t> Rows(const Surface& surface, int top, int height, bool withAlpha)
{
    std::vector<std::uint32_t> pixels(std::size_t(surface.Width()) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels.data() + std::size_t(y) * std::size_t(surface.Width());
        if (withAlpha)
            surface.ReadArgbSpan(0, top + y, surface.Width(), row);
        else
            surface.ReadSpan(0, top + y, surface.Width(), row);
    }
    return pixels;
}

} // namespace

HICON CreateIconFromImage(IconImage image)
{
    // GetIconInfo indexes argb by y * width + x without checking, so the array must match the size
    // exactly.
    if (image.width <= 0 || image.height <= 0
        || image.argb.size() != std::size_t(image.width) * std::size_t(image.height))
        return nullptr;
    auto icon = std::make_unique<IconObject>();
    icon->image = std::move(image);
    return RegisterAs<HICON>(std::move(icon));
}

HICON CreateIconIndirect(const ICONINFO* info)
{
    const BitmapObject* mask = info ? FindGdiObjectOf<BitmapObject>(info->hbmMask) : nullptr;
    const BitmapObject* colour = info ? FindGdiObjectOf<BitmapObject>(info->hbmColor) : nullptr;
    // A null hbmColor means monochrome, but a colour handle that is not a live bitmap is an error.
    // With a null info, mask is null too, so info is not dereferenced here.
    if (!mask || (info->hbmColor && !colour)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const Surface& maskSurface = *mask->surface;
    IconImage image;
    image.width = maskSurface.Width();
    // Without a colour bitmap the mask holds two images, so a 32 by 64 mask makes a 32 by 32 icon.
    // A mask one row high gives 0 and is refused below.
    image.height = colour ? maskSurface.Height() : maskSurface.Height() / 2;
    if (image.height <= 0
        || (colour
            && (colour->surface->Width() != image.width
                || colour->surface->Height() != image.height))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    image.isIcon = info->fIcon != FALSE;
    image.hotspot = image.isIcon ? POINT {image.width / 2, image.height / 2}
                                 : POINT {LONG(info->xHotspot), LONG(info->yHotspot)};
    const std::vector<std::uint32_t> andMask = Rows(maskSurface, 0, image.height, false);
    image.argb.resize(andMask.size());
    if (colour) {
        const bool hasAlphaChannel = colour->dibBitCount == 32;
        const std::vector<std::uint32_t> pixels
            = Rows(*colour->surface, 0, image.height, hasAlphaChannel);
        // One nonzero alpha byte makes alpha decide for the whole image, and the mask is then
        // ignored. If all are zero, using them would make the icon invisible, so the mask decides
        // instead.
        bool anyAlpha = false;
        for (std::uint32_t pixel : pixels)
            anyAlpha = anyAlpha || (pixel >> 24) != 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            if (anyAlpha)
                image.argb[i] = Premultiply(pixels[i]);
            else
                image.argb[i] = andMask[i] ? 0 : (0xFF000000u | pixels[i]);
        }
    } else {
        // A monochrome icon: the AND mask above the XOR image. Pixels that would invert the
        // screen have no ARGB form; they are drawn black.
        const std::vector<std::uint32_t> xorImage
            = Rows(maskSurface, image.height, image.height, false);
        // AND 0 shows the XOR pixel opaque; AND 1 with XOR 0 is transparent.
        for (std::size_t i = 0; i < andMask.size(); ++i) {
            if (!andMask[i])
                image.argb[i] = 0xFF000000u | xorImage[i];
            else
                image.argb[i] = xorImage[i] ? 0xFF000000u : 0;
        }
    }
    return CreateIconFromImage(std::move(image));
}

BOOL DestroyIcon(HICON icon)
{
    const IconObject* object = FindGdiObjectOf<IconObject>(icon);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (object->isStock)
        return TRUE; // shared system cursors and icons live as long as the process
    // The image dies with the object, so pointers from GetIconImage are no longer valid after
    // this.
    return DestroyGdiObject(icon) ? TRUE : FALSE;
}

// The pointer is borrowed from the icon and must not outlive it.
const IconImage* GetIconImage(HICON icon)
{
    const IconObject* object = FindGdiObjectOf<IconObject>(icon);
    return object ? &object->image : nullptr;
}

// Makes two new bitmaps on each call and passes them to the caller. On failure `info` is left
// untouched.
BOOL GetIconInfo(HICON icon, ICONINFO* info)
{
    const IconImage* image = GetIconImage(icon);
    if (!image || !info)
        return FALSE;
    BITMAPINFO header {};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = image->width;
    // Negative for top-down rows, so that one index i fits both the DIB and image->argb. At 32
    // bits the rows need no padding either.
    header.bmiHeader.biHeight = -image->height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP colour = CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HBITMAP mask = CreateBitmap(image->width, image->height, 1, 1, nullptr);
    // One of the two may have been made, so both are given to DeleteObject to avoid a leak.
    if (!colour || !mask) {
        DeleteObject(colour);
        DeleteObject(mask);
        return FALSE;
    }
    auto* pixels = static_cast<std::uint32_t*>(bits);
    const BitmapObject* maskBitmap = FindGdiObjectOf<BitmapObject>(mask);
    std::vector<std::uint32_t> maskRow(std::size_t(image->width));
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(image->width) + std::size_t(x);
            // Colours go out without premultiplication because CreateIconIndirect multiplies them
            // by alpha again.
            pixels[i] = Unpremultiply(image->argb[i]);
            // Only alpha 0 sets the mask; a faint pixel with alpha 1 counts as covered. A wholly
            // transparent icon has no alpha left to go by, and this mask keeps it transparent when
            // CreateIconIndirect reads it back.
            maskRow[std::size_t(x)] = (image->argb[i] >> 24) == 0 ? 0xFFFFFF : 0;
        }
        maskBitmap->surface->WriteSpan(0, y, image->width, maskRow.data());
    }
    info->fIcon = image->isIcon ? TRUE : FALSE;
    info->xHotspot = DWORD(image->hotspot.x);
    info->yHotspot = DWORD(image->hotspot.y);
    info->hbmMask = mask;
    info->hbmColor = colour;
    return TRUE;
}
