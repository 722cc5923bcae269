/*
 * Builds icons and cursors from a mask bitmap and an optional colour bitmap, then inspects the
 * stored ARGB image, the hotspot and the bitmaps handed back. It also pins down which inputs are
 * refused and that such handles end with DestroyIcon.
 */
#include "platform/gdi/Icon.h"

#include "platform/gdi/Gdi.h"
#include "tests/platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

using namespace gditest;

namespace {

TEST(Icon, ColourAndMaskBecomeAnImageWithAHotspot)
{
    Canvas colour(2, 2);
    colour.Fill(kRed);
    Canvas mask(2, 2, 1);
    mask.Fill(kBlack);
    mask.Set(1, 1, kWhite); // transparent
    // FALSE makes this a cursor, which keeps the given hotspot (1, 0).
    ICONINFO info {FALSE, 1, 0, mask.Bitmap(), colour.Bitmap()};
    const HICON cursor = CreateIconIndirect(&info);
    ASSERT_NE(cursor, nullptr);
    const IconImage* image = GetIconImage(cursor);
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isIcon);
    EXPECT_EQ(image->hotspot.x, 1);
    EXPECT_EQ(image->hotspot.y, 0);
    // Pixels are stored row by row: index 3 is (1, 1), where the white mask gives alpha 0, while
    // index 0 is opaque red.
    EXPECT_EQ(image->argb[0], 0xFFFF0000u);
    EXPECT_EQ(image->argb[3], 0u);

    ICONINFO back {};
    ASSERT_TRUE(GetIconInfo(cursor, &back));
    EXPECT_EQ(back.xHotspot, 1u);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, back.hbmMask);
    EXPECT_EQ(GetPixel(dc, 1, 1), kWhite);
    EXPECT_EQ(GetPixel(dc, 0, 0), kBlack);
    SelectObject(dc, old);
    DeleteDC(dc);
    // The bitmaps from GetIconInfo belong to the caller and must be deleted here.
    DeleteObject(back.hbmMask);
    DeleteObject(back.hbmColor);

    EXPECT_FALSE(DeleteObject(cursor)) << "icons are destroyed, not deleted";
    EXPECT_TRUE(DestroyIcon(cursor));
    EXPECT_FALSE(DestroyIcon(cursor));
    EXPECT_EQ(GetIconImage(cursor), nullptr);
}

TEST(Icon, MonochromeIconsAndMismatchedMasks)
{
    // AND mask above XOR image: pixel 0 white, pixel 1 transparent.
    Canvas mask(2, 2, 1);
    // Without a colour bitmap the mask holds two halves, so 2 by 2 gives a 2 by 1 icon. Pixel 0
    // has AND 0 and XOR 1, opaque white; pixel 1 has AND 1 and XOR 0, transparent.
    mask.Fill(kBlack);
    mask.Set(1, 0, kWhite);
    mask.Set(0, 1, kWhite);
    ICONINFO info {TRUE, 0, 0, mask.Bitmap(), nullptr};
    const HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    const IconImage* image = GetIconImage(icon);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(image->argb[0], 0xFFFFFFFFu);
    EXPECT_EQ(image->argb[1], 0u);
    // The hotspot passed in was 0; half the width of 2 gives 1.
    EXPECT_EQ(image->hotspot.x, 1) << "an icon's hotspot is its centre";
    DestroyIcon(icon);

    Canvas colour(3, 3);
    ICONINFO mismatched {TRUE, 0, 0, mask.Bitmap(), colour.Bitmap()};
    EXPECT_EQ(CreateIconIndirect(&mismatched), nullptr);
    ICONINFO missing {TRUE, 0, 0, nullptr, colour.Bitmap()};
    EXPECT_EQ(CreateIconIndirect(&missing), nullptr);
}

} // namespace
