/*
 * Builds a two-coloured picture in memory, asks for its size, and draws it whole and in part into
 * a 40 by 40 bitmap whose pixels are read back. The colours differ left and right, so a wrong
 * source rectangle shows up as a wrong pixel.
 */
#include "framework/base/PictureHelpers.h"

#include "framework/base/CKvRect.h"
#include "platform/gdi/Gdi.h"
#include "platform/image/Picture.h"

#include <gtest/gtest.h>

namespace {

// Picture pixels are 0xAARRGGBB while COLORREF is 0x00BBGGRR, so the same red is 0xFFFF0000 in one
// and 0x000000FF in the other.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr COLORREF kRedRef = 0x000000FF;
constexpr COLORREF kBlueRef = 0x00FF0000;

// A 20 by 10 picture: the left half red, the right half blue.
IPicture HalfAndHalf()
{
    DecodedImage image;
    image.width = 20;
    image.height = 10;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x)
            image.argb.push_back(x < 10 ? kRed : kBlue);
    }
    return IPicture(std::move(image));
}

TEST(PictureHelpers, SizesAndRendersParts)
{
    const IPicture picture = HalfAndHalf();
    SIZE size {-1, -1};
    GetPictureSize(&picture, nullptr, &size);
    EXPECT_EQ(size.cx, 20);
    EXPECT_EQ(size.cy, 10);
    // The size still holds 20 by 10 here, so the zeros prove that a null picture overwrites it.
    GetPictureSize(nullptr, nullptr, &size);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);

    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 40;
    info.bmiHeader.biHeight = 40;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const CKvRect none;
    EXPECT_EQ(RenderPicture(&picture, dc, nullptr, &none), 1); // whole picture at 0,0
    EXPECT_EQ(GetPixel(dc, 2, 2), kRedRef);
    EXPECT_EQ(GetPixel(dc, 15, 8), kBlueRef);

    const CKvRect rightHalf(10, 0, 20, 10);
    const CKvRect target(0, 20, 10, 30);
    // Source and target are both 10 by 10. Drawing the whole picture into the target would leave
    // red at x 2.
    EXPECT_EQ(RenderPicture(&picture, dc, &target, &rightHalf), 1);
    EXPECT_EQ(GetPixel(dc, 2, 22), kBlueRef);
    EXPECT_EQ(GetPixel(dc, 8, 28), kBlueRef);
    EXPECT_EQ(RenderPicture(nullptr, dc, &target, nullptr), 1);
    // The bitmap has to leave the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

} // namespace
