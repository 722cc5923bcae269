/*
 * Exercises borders and the paint back buffer against real pixels, regions and GDI object counts.
 * The border tests cover insets, who owns an image, and the frame drawn around a component's
 * regions. The buffer tests drive BeginPaint, drawing and EndPaint by hand, with FakeComponent
 * supplying the client size and the painting flag that tells an outer paint from a nested one.
 * Object counts are compared with a baseline taken after the first frame, so a bitmap or DC left
 * behind by a later frame shows up.
 */
#include "framework/graphics/BorderList.h"
#include "framework/graphics/CKvBackPersDC.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvEmptyBorder.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvImageIcon.h"
#include "framework/graphics/CKvLineBorder.h"
#include "framework/graphics/CKvUIManager.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SystemMetrics.h"
#include "tests/framework/graphics/FakeComponent.h"
#include "tests/framework/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using graphicstest::Canvas;
using graphicstest::FakeComponent;
using graphicstest::TestSkin;

constexpr COLORREF kWhite = RGB(255, 255, 255);

TEST(Border, InsetsInTheirTwoOrders)
{
    CKvEmptyBorder border;
    // Four different values reveal a mix-up of the two orders: the setter and the rectangle go
    // left, top, right, bottom, but GetInsets hands out left, right, top, bottom.
    border.SetInsetsLTRB(1, 2, 3, 4);
    RECT rect {};
    border.GetInsetsRect(&rect);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 3);
    EXPECT_EQ(rect.bottom, 4);
    INT left = 0;
    INT right = 0;
    INT top = 0;
    INT bottom = 0;
    border.GetInsets(&left, &right, &top, &bottom);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 3);
    EXPECT_EQ(top, 2);
    EXPECT_EQ(bottom, 4);
    border.SetInset(5);
    EXPECT_EQ(border.GetInsetLeft(), 5);
    // Outputs that the caller does not want may be null and are skipped.
    border.GetInsets(nullptr, &right, nullptr, nullptr);
    EXPECT_EQ(right, 5);

    // The list of created borders is shared, so this holds only if nothing earlier has left a
    // border in it.
    EXPECT_EQ(GetBorderCount(), 0);
    CKvBorderI* empty = CreateEmptyBorder(3);
    CKvBorderI* line = CreateLineBorder(2);
    CKvBorderI* coloured = CreateColorLineBorder(GetColorRGB(1, 2, 3));
    EXPECT_EQ(GetBorderCount(), 3);
    EXPECT_EQ(empty->GetInsetLeft(), 3);
    EXPECT_EQ(line->GetInsetLeft(), 2);
    // The coloured variant takes no width and gets an inset of 1.
    EXPECT_EQ(coloured->GetInsetLeft(), 1);
    EXPECT_EQ(
        static_cast<CKvLineBorder*>(line)->GetColor()->GetColor(), GetSysColor(COLOR_ACTIVEBORDER));
    // The three pointers above are dead after this call, because the list owns the borders it
    // created.
    DestroyBorderList();
    EXPECT_EQ(GetBorderCount(), 0);
}

TEST(Border, ImageOwnership)
{
    TestSkin skin;
    CKvEmptyBorder border;
    border.SetImageByName(u"images/face.bmp");
    EXPECT_TRUE(border.IsImageMode());
    EXPECT_TRUE(border.OwnsImage());
    EXPECT_EQ(std::u16string(border.GetImageName()), u"images/face.bmp");
    // Setting slices ends image mode without dropping the image, so the two are separate states.
    border.SetImageSlices(1, 2, 3, 4);
    EXPECT_FALSE(border.IsImageMode());
    ASSERT_NE(border.GetImage(), nullptr); // slices keep the image
    INT top = 0;
    border.GetImageSlices(nullptr, &top, nullptr, nullptr);
    EXPECT_EQ(top, 2);
    EXPECT_EQ(border.GetImageSlicesPtr()[3], 4);

    // An image set by the caller stays the caller's, and the border's own one is deleted.
    CKvImageIcon callers(u"images/small.gif");
    border.SetImage(&callers);
    EXPECT_FALSE(border.OwnsImage());
    EXPECT_TRUE(border.IsImageMode());
    EXPECT_EQ(border.GetImage(), &callers);
    {
        // The inner scope runs the destructor of a border that only borrows its image; deleting it
        // there would leave callers dangling for the check below.
        CKvEmptyBorder other;
        other.SetImage(&callers);
    }
    EXPECT_TRUE(callers.IsValid()); // still alive after the border's end
    border.SetImageByName(u"images/app.ico");
    EXPECT_TRUE(border.OwnsImage());
}

TEST(LineBorder, FramesTheUnionOfShapeAndWindowRegion)
{
    Canvas canvas(40, 30, kWhite);
    FakeComponent component;
    component.paintDc = canvas.Dc();
    // GDI regions leave out their right and bottom edges, so this square covers 2 to 11 and the
    // next one 8 to 19 on both axes. They overlap, which puts part of each outline inside the
    // other square, where no frame may appear.
    component.shape = CreateRectRgn(2, 2, 12, 12);
    component.window = CreateRectRgn(8, 8, 20, 20);
    CKvLineBorder border(GetColorRGB(255, 0, 0));
    border.SetInset(1);
    border.Paint(&component, 0, 0, 40, 30);
    // Golden: the outline of the union of the two squares, one pixel wide.
    std::vector<COLORREF> expected(40 * 30, kWhite);
    const HRGN united = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(united, component.shape, component.window, RGN_OR);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = PtInRegion(united, x, y);
            // A pixel is on the edge if it is inside and one of its four direct neighbours is not.
            // Pixel (11, 9) ends the first square, but (12, 9) lies in the second, so it stays
            // white.
            const bool edge = inside
                && (!PtInRegion(united, x - 1, y) || !PtInRegion(united, x + 1, y)
                    || !PtInRegion(united, x, y - 1) || !PtInRegion(united, x, y + 1));
            if (edge)
                expected[std::size_t(y * 40 + x)] = RGB(255, 0, 0);
        }
    EXPECT_EQ(canvas.Pixels(), expected);

    // Without a shape: the client rectangle; a move by (x, y); no colour paints nothing.
    canvas.Fill(kWhite);
    DeleteObject(component.shape);
    // The handle was just deleted, so the component must stop handing it out before the next
    // paint.
    component.shape = nullptr;
    component.client = RECT {0, 0, 5, 5};
    // With inset 2 the 5 by 5 client rectangle, moved by (3, 4), covers x 3 to 7 and y 4 to 8. Its
    // two outer rings are red, which leaves only the middle pixel (5, 6) white.
    border.SetInset(2);
    border.Paint(&component, 3, 4, 5, 5);
    EXPECT_EQ(canvas.Pixel(3, 4), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(4, 5), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(5, 6), kWhite);
    EXPECT_EQ(canvas.Pixel(11, 12), RGB(255, 0, 0)); // the window region, moved too
    EXPECT_EQ(canvas.Pixel(10, 11), kWhite);
    canvas.Fill(kWhite);
    // From here GetClientRect fails with an empty rectangle, while the window region is still
    // handed out.
    component.hasWindow = false;
    CKvLineBorder colourless(nullptr);
    colourless.Paint(&component, 0, 0, 40, 30);
    EXPECT_EQ(canvas.Pixels(), std::vector<COLORREF>(40 * 30, kWhite));
    // FakeComponent does not delete its regions, so the test has to.
    DeleteObject(component.window);
    DeleteObject(united);
}

// Paints one frame through the back buffer: a fill of the colour over the whole client area.
void PaintFrame(CKvBackPersDC& buffer, FakeComponent& window, CDC* target, COLORREF colour)
{
    // The painting flag is still down when BeginPaint runs and drops again after EndPaint, so each
    // call is a complete outer paint and not a nested one.
    buffer.BeginPaint(target);
    window.painting = true;
    const HBRUSH brush = CreateSolidBrush(colour);
    const RECT all {0, 0, window.client.right, window.client.bottom};
    FillRect(buffer.GetSafeHdc(), &all, brush);
    DeleteObject(brush);
    buffer.EndPaint();
    window.painting = false;
}

TEST(BackBuffer, KeptAtTheSameSizeAndReplacedWhenTheSizeChanges)
{
    Canvas screen(60, 40, kWhite);
    FakeComponent window;
    window.client = RECT {0, 0, 30, 20};
    CKvBackPersDC buffer(&window);
    PaintFrame(buffer, window, screen.Dc(), RGB(0, 0, 255));
    EXPECT_TRUE(buffer.IsBackBufferMode());
    EXPECT_EQ(window.afterPaints, 1);
    // The client area is 30 by 20, so (29, 19) is the last pixel copied and column 30 stays
    // untouched.
    EXPECT_EQ(screen.Pixel(29, 19), RGB(0, 0, 255));
    EXPECT_EQ(screen.Pixel(30, 19), kWhite);
    const HBITMAP first = buffer.GetBackBuffer();
    const HDC memory = buffer.GetMemoryDC();
    ASSERT_NE(first, nullptr);

    // Counted after the first frame, when the memory DC and the bitmap already exist; an earlier
    // baseline would be too low.
    const std::size_t objects = CountGdiObjects();
    for (int paint = 0; paint < 1000; ++paint)
        PaintFrame(buffer, window, screen.Dc(), RGB(0, 0, 255));
    EXPECT_EQ(CountGdiObjects(), objects);
    EXPECT_EQ(buffer.GetBackBuffer(), first);
    EXPECT_EQ(buffer.GetMemoryDC(), memory);

    // Each step changes one dimension by one pixel: the width grows from 30 to 31, then the height
    // shrinks from 20 to 19. A smaller client area therefore replaces the bitmap too, though the
    // old one would be big enough.
    for (const RECT size : {RECT {0, 0, 31, 20}, RECT {0, 0, 31, 19}}) {
        window.client = size;
        const HBITMAP before = buffer.GetBackBuffer();
        PaintFrame(buffer, window, screen.Dc(), RGB(0, 128, 0));
        EXPECT_NE(buffer.GetBackBuffer(), before);
        BITMAP description {};
        GetObjectW(buffer.GetBackBuffer(), sizeof(description), &description);
        EXPECT_EQ(description.bmWidth, size.right);
        EXPECT_EQ(description.bmHeight, size.bottom);
        EXPECT_EQ(description.bmBitsPixel, 24);
        // An equal count means that the replaced bitmap was deleted when the new one was made.
        EXPECT_EQ(CountGdiObjects(), objects);
    }
}

TEST(BackBuffer, PrintersAreDrawnDirectlyAndNestedPaintsCopyBothAreas)
{
    FakeComponent window;
    window.client = RECT {0, 0, 30, 20};
    CKvBackPersDC buffer(&window);
    const HDC printer = CreatePrinterDC(SIZE {30, 20}, 300);
    CDC printing;
    printing.Attach(printer);
    EXPECT_TRUE(printing.IsPrinting());
    buffer.BeginPaint(&printing);
    EXPECT_FALSE(buffer.IsBackBufferMode());
    // For a printer the caller draws on the printer's own handle, and no memory DC is made.
    EXPECT_EQ(buffer.GetSafeHdc(), printer);
    EXPECT_EQ(buffer.GetMemoryDC(), nullptr);
    buffer.EndPaint();
    EXPECT_EQ(window.afterPaints, 0);
    // Takes the handle out of the wrapper before DeleteDC destroys it, so printing does not end
    // its life holding a dead handle.
    printing.Detach();
    DeleteDC(printer);

    // A nested paint unites its clip box with the painted rectangle.
    Canvas screen(60, 40, kWhite);
    IntersectClipRect(screen.Handle(), 0, 0, 10, 10);
    buffer.BeginPaint(screen.Dc());
    // Marks the outer paint as running, which makes the next BeginPaint a nested one.
    window.painting = true;
    // IntersectClipRect can only narrow a clip. Without this reset, the second area would be cut
    // against the first 10 by 10 square and come out empty.
    SelectClipRgn(screen.Handle(), nullptr);
    IntersectClipRect(screen.Handle(), 20, 12, 25, 18);
    buffer.BeginPaint(screen.Dc());
    // The union of (0, 0, 10, 10) and (20, 12, 25, 18) takes the smaller left and top and the
    // larger right and bottom: (0, 0, 25, 18).
    const RECT painted = buffer.GetPaintedRect();
    EXPECT_EQ(painted.left, 0);
    EXPECT_EQ(painted.top, 0);
    EXPECT_EQ(painted.right, 25);
    EXPECT_EQ(painted.bottom, 18);
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT all {0, 0, 30, 20};
    FillRect(buffer.GetSafeHdc(), &all, red);
    DeleteObject(red);
    // Lifts the clip of the second area; otherwise the copy to the screen could not reach (5, 5).
    SelectClipRgn(screen.Handle(), nullptr);
    // One EndPaint after two BeginPaint calls already brings the picture to the screen.
    buffer.EndPaint();
    window.painting = false;
    EXPECT_EQ(screen.Pixel(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(screen.Pixel(22, 15), RGB(255, 0, 0));
    // The fill reached this pixel in the buffer, but the united rectangle ends at 25 and 18, so it
    // was not copied.
    EXPECT_EQ(screen.Pixel(28, 19), kWhite); // outside both areas
}

} // namespace
