/*
 * Measures pictures in pixels and draws them, converting between the HIMETRIC units a picture
 * reports and the pixels of a DC. Drawing takes its default rectangles from the measured size, so
 * both steps use the resolution of the same DC.
 */
#include "framework/base/PictureHelpers.h"

#include "framework/base/CKvRect.h"
#include "platform/gdi/Gdi.h"
#include "platform/image/Picture.h"

namespace {

// HIMETRIC units are hundredths of a millimetre, so a width of 5080 at 96 dots per inch is 5080 *
// 96 / 2540 = 192 pixels.
constexpr int kHimetricPerInch = 2540;

// A DC to measure with: the given one, or a screen DC made for the call.
class MeasuringDc {
public:
    explicit MeasuringDc(HDC dc)
        : m_dc(dc ? dc : CreateCompatibleDC(nullptr))
        , m_owned(!dc)
    {
    }
    // Only a DC created here is deleted; one passed in stays with the caller.
    ~MeasuringDc()
    {
        if (m_owned && m_dc)
            DeleteDC(m_dc);
    }
    MeasuringDc(const MeasuringDc&) = delete;
    MeasuringDc& operator=(const MeasuringDc&) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
    bool m_owned;
};

SIZE HimetricSize(const IPicture& picture)
{
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture.get_Width(&width);
    picture.get_Height(&height);
    return SIZE {width, height};
}

} // namespace

void GetPictureSize(const IPicture* picture, HDC dc, SIZE* size)
{
    if (!size)
        return;
    *size = SIZE {0, 0};
    if (!picture)
        return;
    const MeasuringDc measuring(dc);
    const SIZE himetric = HimetricSize(*picture);
    size->cx = MulDiv(himetric.cx, GetDeviceCaps(measuring.Get(), LOGPIXELSX), kHimetricPerInch);
    size->cy = MulDiv(himetric.cy, GetDeviceCaps(measuring.Get(), LOGPIXELSY), kHimetricPerInch);
}

INT RenderPicture(
    const IPicture* picture, HDC dc, const CKvRect* destination, const CKvRect* source)
{
    // The result is 1 on this path as well, so it does not tell the caller whether anything was
    // drawn.
    if (!picture || !dc)
        return 1;
    SIZE pixels {0, 0};
    GetPictureSize(picture, dc, &pixels);
    const CKvRect whole(0, 0, pixels.cx, pixels.cy);
    // A missing or null rectangle stands for the whole picture at its pixel size.
    const CKvRect& to = destination && !destination->IsNull() ? *destination : whole;
    const CKvRect& from = source && !source->IsNull() ? *source : whole;
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    const SIZE himetric = HimetricSize(*picture);
    const LONG left = MulDiv(from.left, kHimetricPerInch, dpiX);
    // With a picture 5080 high at 96 dots per inch, a source top of 48 pixels becomes 1270, and
    // Render starts at 5080 - 1270 = 3810 with a negated height.
    const LONG top = MulDiv(from.top, kHimetricPerInch, dpiY);
    const LONG width = MulDiv(from.Width(), kHimetricPerInch, dpiX);
    const LONG height = MulDiv(from.Height(), kHimetricPerInch, dpiY);
    // Picture sources are measured from the bottom edge, upwards.
    picture->Render(dc, to.left, to.top, to.Width(), to.Height(), left, himetric.cy - top, width,
        -height, nullptr);
    return 1;
}
