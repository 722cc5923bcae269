/*
 * Exercises the state a DC carries, from its device capabilities and selected objects to its
 * origin, clip and saved levels, and checks what each call returns once a handle is stale. Drawing
 * coordinates pass through the viewport origin first and are then limited by a clip that is kept
 * in device coordinates, which is why many expected boxes are shifted. Screen size and dpi are
 * process-wide state, set directly or taken from an environment variable after a platform reset.
 * Objects must be selected out of a DC, and out of its saved states, before they can be deleted.
 */
#include "platform/gdi/Gdi.h"

#include "platform/base/Platform.h"
#include "platform/gdi/SurfaceDc.h"

#include "tests/platform/gdi/GdiTestSupport.h"
#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace gditest;

namespace {

TEST(Dc, MulDivRoundsHalfAwayFromZero)
{
    struct Case {
        int number, numerator, denominator, expected;
    };
    // 8 * 96 / 72 is 10.67 and rounds to 11, and -5 / 2 is -2.5 and rounds to -3. A zero
    // denominator returns -1, as does 0x40000000 * 4 = 2^32, which does not fit in an int. The
    // last case also gives -1, but as a true result: -0.5 rounded away from zero.
    const Case cases[] = {
        {8, 96, 72, 11},
        {9, 96, 72, 12},
        {10, 120, 72, 17},
        {-8, 96, 72, -11},
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {5, -1, 2, -3},
        {7, 1, 0, -1},
        {0x40000000, 4, 1, -1},
        {1, 1, -2, -1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(
            testing::Message() << test.number << "*" << test.numerator << "/" << test.denominator);
        EXPECT_EQ(MulDiv(test.number, test.numerator, test.denominator), test.expected);
    }
}

TEST(Dc, DeviceCapsOfScreenMemoryInformationAndPrinterDcs)
{
    const HDC screen = CreateScreenDC();
    const HDC memory = CreateCompatibleDC(nullptr);
    const HDC information = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    // The size is in pixels, so 850 by 1100 at 100 dpi is a page of 8.5 by 11 inches.
    const HDC printer = CreatePrinterDC(SIZE {850, 1100}, 100);
    ASSERT_NE(information, nullptr);
    // A memory DC made from null reports the screen's values, including 32 bits per pixel, even
    // though the bitmap it starts with is monochrome.
    for (HDC dc : {screen, memory, information}) {
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1024);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 768);
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
        EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
        EXPECT_FALSE(IsPrinterDC(dc));
    }
    EXPECT_EQ(GetDeviceCaps(printer, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSY), 100);
    EXPECT_EQ(GetDeviceCaps(printer, HORZRES), 850);
    EXPECT_TRUE(IsPrinterDC(printer));
    EXPECT_EQ(CreateICW(u"PRINTER", nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetObjectType(memory), OBJ_MEMDC);
    EXPECT_EQ(GetObjectType(screen), OBJ_DC);
    for (HDC dc : {screen, memory, information, printer})
        EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(memory)) << "a second delete fails";
}

TEST(Dc, ScreenConfigurationSetsSizeAndDpi)
{
    SetScreenConfig(ScreenConfig {800, 600, 120});
    const HDC screen = CreateScreenDC();
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 120);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 800);
    EXPECT_EQ(ScreenSurface().Width(), 800);
    // A new screen DC has no clip of its own, so its clip box is the whole configured screen.
    RECT box;
    GetClipBox(screen, &box);
    EXPECT_EQ(box.right, 800);
    EXPECT_EQ(box.bottom, 600);
    DeleteDC(screen);
    // The size alone would be acceptable. Width is checked as well as dpi to show that no part of
    // a refused configuration is applied.
    SetScreenConfig(ScreenConfig {640, 480, 72});
    EXPECT_EQ(GetScreenConfig().dpi, 120) << "a screen below 96 dpi is refused whole";
    EXPECT_EQ(GetScreenConfig().width, 800);
}

TEST(Dc, TheEnvironmentOverridesTheDpiForScalingTests)
{
    struct Case {
        const char* value;
        int dpi;
    };
    // A value counts when the whole text is an integer of at least 96. Fractions, trailing
    // letters, negative numbers and an empty string fall back to 96.
    const Case cases[] = {{"120", 120}, {"192", 192}, {"96", 96}, {"abc", 96}, {"12", 96},
        {"95", 96}, {"72", 96}, {"96.5", 96}, {"120dpi", 96}, {"-192", 96}, {"", 96}};
    testsupport::ScopedVariable dpi("PANDRIK_SCREEN_DPI", std::nullopt);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.value);
        dpi.Set(test.value);
        // The reset has to follow the change of the variable for the new value to reach the next
        // screen DC.
        PlatformResetForTests();
        const HDC screen = CreateScreenDC();
        EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), test.dpi);
        DeleteDC(screen);
    }
    // The variable is cleared first so that the reset that follows starts from the default again.
    dpi.Set(std::nullopt);
    PlatformResetForTests();
    EXPECT_EQ(GetScreenConfig().dpi, 96);
}

TEST(Dc, SaveAndRestoreBringBackObjectsColoursOriginAndClip)
{
    Canvas canvas(10, 10);
    const HDC dc = canvas.Dc();
    const HBRUSH red = CreateSolidBrush(kRed);
    const HGDIOBJ firstBrush = SelectObject(dc, red);
    EXPECT_EQ(firstBrush, GetStockObject(WHITE_BRUSH));
    SetTextColor(dc, kBlue);
    // Level 1 captures blue text, the red brush, an origin of (0, 0) and an unrestricted clip. The
    // changes below must all be undone by restoring it.
    const int first = SaveDC(dc);
    EXPECT_EQ(first, 1);
    SetTextColor(dc, kGreen);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_BASELINE);
    SetViewportOrgEx(dc, 3, 4, nullptr);
    IntersectClipRect(dc, 0, 0, 2, 2);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // The black brush is the current one here, yet level 1 still refers to the red brush and would
    // restore a dead handle if the deletion went through.
    EXPECT_FALSE(DeleteObject(red)) << "still selected in the saved state";
    EXPECT_EQ(SaveDC(dc), 2);
    // Restoring level 1 from depth 2 discards both levels, so asking for level 1 again further
    // down fails.
    EXPECT_TRUE(RestoreDC(dc, first));
    EXPECT_EQ(GetTextColor(dc), kBlue);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetTextAlign(dc), TA_LEFT | TA_TOP);
    POINT origin;
    GetViewportOrgEx(dc, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), red);
    EXPECT_FALSE(RestoreDC(dc, 1)) << "that state was used up";
    // With the saved levels gone, the DC's current selection is the last hold on the red brush.
    // Selecting the first brush releases it.
    SelectObject(dc, firstBrush);
    EXPECT_TRUE(DeleteObject(red));
}

TEST(Dc, ABitmapSelectsIntoOneDcAtATime)
{
    Canvas canvas(2, 2);
    const HDC other = CreateCompatibleDC(nullptr);
    // The canvas's own DC already holds this bitmap, so the second DC refuses it and returns null.
    EXPECT_EQ(SelectObject(other, canvas.Bitmap()), nullptr);
    EXPECT_FALSE(DeleteObject(canvas.Bitmap())) << "selected bitmaps are not deleted";
    DeleteDC(other);
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH))) << "stock objects ignore deletion";
    EXPECT_NE(GetObjectType(GetStockObject(BLACK_BRUSH)), 0u);
}

TEST(Dc, ClipRegionsAreInDeviceCoordinates)
{
    Canvas canvas(6, 3);
    canvas.Fill(kWhite);
    const HDC dc = canvas.Dc();
    SetViewportOrgEx(dc, 2, 0, nullptr);
    const HRGN region = CreateRectRgn(0, 0, 3, 3);
    EXPECT_EQ(SelectClipRgn(dc, region), SIMPLEREGION);
    DeleteObject(region); // the DC keeps its own copy
    // Relative to the origin at column 2 this rectangle spans device columns 0 to 6, the whole
    // canvas. The region was not shifted by the origin, so columns 0 to 2 alone are painted.
    const RECT all {-2, 0, 4, 3};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(canvas.Picture(Legend()), "###...\n###...\n###...\n");
    // GetClipRgn fills a region that already exists, so an empty one is made first. It returns 1
    // when a clip is set and 0 when there is none.
    const HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, copy), 1);
    RECT box;
    GetRgnBox(copy, &box);
    EXPECT_EQ(box.right, 3);
    // This rectangle is logical, unlike the region above: x -2 to 0 is device 0 to 2. Cutting it
    // from the middle row leaves a shape that is no longer a rectangle.
    ExcludeClipRect(dc, -2, 1, 0, 2);
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    SelectClipRgn(dc, nullptr);
    EXPECT_EQ(GetClipRgn(dc, copy), 0);
    DeleteObject(copy);
}

TEST(Dc, SurfaceDcDrawsAtItsOriginInsideItsVisibleRegion)
{
    std::unique_ptr<Surface> surface = Surface::Create(8, 4, PixelFormat::Xrgb32);
    const HRGN visible = CreateRectRgn(2, 0, 6, 4);
    const HDC dc = CreateSurfaceDC(*surface, POINT {3, 1}, visible);
    DeleteObject(visible);
    // Clears damage recorded so far, so the next call reports the fill alone.
    surface->TakeDamage();
    // Much larger than the surface on purpose: shifted by (3, 1) it still covers all of it,
    // leaving the visible region, columns 2 to 5, as the limit.
    const RECT all {-10, -10, 10, 10};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(surface->Pixel(x, 2), (x >= 2 && x < 6) ? 0xFFFFFFu : 0u) << x;
    const RECT damage = surface->TakeDamage();
    EXPECT_EQ(damage.left, 2);
    EXPECT_EQ(damage.right, 6);
    RECT box;
    GetClipBox(dc, &box);
    // The visible region's left edge 2 minus the origin 3 is -1, its top 0 - 1 is -1 and its right
    // edge 6 - 3 is 3.
    EXPECT_EQ(box.left, -1) << "clip box in the DC's own coordinates";
    EXPECT_EQ(box.top, -1);
    EXPECT_EQ(box.right, 3);
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(1, 2, 3)), RGB(1, 2, 3));
    // The surface keeps red in the high byte, 0xRRGGBB, the reverse of a COLORREF, where the same
    // colour is 0x030201.
    EXPECT_EQ(surface->Pixel(3, 1), 0x010203u);

    // A null region lifts the limit to the old visible area. Pixel (0, 0) lay outside it, so it
    // can now be read and is still black from before the fill.
    ASSERT_TRUE(SetSurfaceDCArea(dc, POINT {0, 0}, nullptr));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetDCSurface(dc), surface.get());

    std::unique_ptr<Surface> larger = Surface::Create(16, 8, PixelFormat::Xrgb32);
    ASSERT_TRUE(SetSurfaceDCSurface(dc, *larger));
    // (12, 6) lies beyond the first surface's 8 by 4 pixels, so success shows that the drawing
    // limits follow the new surface.
    EXPECT_EQ(SetPixel(dc, 12, 6, RGB(0, 0, 255)), RGB(0, 0, 255));
    EXPECT_EQ(larger->Pixel(12, 6), 0x0000FFu);
    const HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(SetSurfaceDCSurface(memory, *larger)) << "only surface DCs";
    DeleteDC(memory);
    // The surfaces are owned by this function and were passed by reference, so the DC is deleted
    // before they are destroyed at its end.
    DeleteDC(dc);
}

TEST(Dc, StaleAndWrongHandlesFail)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    DeleteDC(dc);
    // Each call reports a dead handle with its own failure value: CLR_INVALID for colours, null
    // for selection, 0 for counts and levels, and FALSE for the blit.
    EXPECT_EQ(SetBkColor(dc, kRed), CLR_INVALID);
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), nullptr);
    EXPECT_EQ(SaveDC(dc), 0);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 0);
    const RECT rect {0, 0, 1, 1};
    EXPECT_EQ(FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
}

} // namespace
