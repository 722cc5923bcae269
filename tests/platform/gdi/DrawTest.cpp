/*
 * Draws with GDI calls on small in-memory canvases and compares the outcome pixel by pixel,
 * usually as a text picture with one character per pixel. A test fills its canvas with one colour,
 * draws through the canvas's device context and reads the pixels back, so later steps build on
 * what earlier ones left until the canvas is filled again. Pens and brushes that were selected go
 * back out of the context before they are deleted. The last test works at the limits of int and
 * checks single pixels instead.
 */
#include "platform/gdi/Gdi.h"

#include "platform/text/Text.h"
#include "tests/platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace gditest;

namespace {

HBRUSH Black()
{
    return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
}

TEST(Draw, FillFrameAndInvertRectangles)
{
    Canvas canvas(5, 4);
    canvas.Fill(kWhite);
    // Right and bottom are exclusive: the frame covers columns 1 to 3 and rows 0 to 2, one pixel
    // thick, so inside it just (2, 1) stays white.
    const RECT rect {1, 0, 4, 3};
    FrameRect(canvas.Dc(), &rect, Black());
    EXPECT_EQ(canvas.Picture(Legend()), ".###.\n.#.#.\n.###.\n.....\n");
    const RECT band {0, 1, 5, 2};
    InvertRect(canvas.Dc(), &band);
    EXPECT_EQ(canvas.Picture(Legend()), ".###.\n#.#.#\n.###.\n.....\n");
    const RECT corner {3, 2, 5, 4};
    FillRect(canvas.Dc(), &corner, Black());
    EXPECT_EQ(canvas.Picture(Legend()), ".###.\n#.#.#\n.####\n...##\n");
}

TEST(Draw, FocusRectangleIsDottedAndUndoesItself)
{
    Canvas canvas(6, 4);
    canvas.Fill(kWhite);
    canvas.Set(2, 2, kRed);
    const RECT rect {0, 0, 6, 4};
    ASSERT_TRUE(DrawFocusRect(canvas.Dc(), &rect));
    // A border pixel is flipped where x + y is even: (0, 0) and (5, 1) turn black, (1, 0) does
    // not. The red pixel lies inside the border and is untouched.
    EXPECT_EQ(canvas.Picture(Legend({{kRed, 'r'}})), "#.#.#.\n.....#\n#.r...\n.#.#.#\n");
    // The dots are mixed in by XOR, so drawing the same rectangle again restores the pixels.
    DrawFocusRect(canvas.Dc(), &rect);
    EXPECT_EQ(canvas.Picture(Legend({{kRed, 'r'}})), "......\n......\n..r...\n......\n");
}

TEST(Draw, LinesExcludeTheirEndPoint)
{
    Canvas canvas(5, 5);
    canvas.Fill(kWhite);
    const HDC dc = canvas.Dc();
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 4, 0);
    LineTo(dc, 4, 4);
    LineTo(dc, 0, 0);
    // Each segment starts where the last one left off, so the triangle closes without gaps.
    EXPECT_EQ(canvas.Picture(Legend()), "#####\n.#..#\n..#.#\n...##\n....#\n");
    POINT position;
    GetCurrentPositionEx(dc, &position);
    EXPECT_EQ(position.x, 0);
    EXPECT_EQ(position.y, 0);

    canvas.Fill(kWhite);
    // The first segment paints (0, 4) and (0, 3), the second (0, 2) to (2, 2); the final point (3,
    // 2) stays white.
    const POINT points[] = {{0, 4}, {0, 2}, {3, 2}};
    const HPEN red = CreatePen(PS_SOLID, 1, kRed);
    const HGDIOBJ old = SelectObject(dc, red);
    ASSERT_TRUE(Polyline(dc, points, 3));
    SelectObject(dc, old);
    DeleteObject(red);
    EXPECT_EQ(canvas.Picture(Legend({{kRed, 'r'}})), ".....\n.....\nrrr..\nr....\nr....\n");

    // An end point millions of pixels away still gives the line its slope across the surface.
    canvas.Fill(kWhite);
    // One pixel down for two across, with halves rounded downwards: (0, 0), (1, 1), (2, 1), (3,
    // 2), (4, 2). The second line keeps x + y at 4 and so gives the other diagonal.
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 4000000, 2000000);
    MoveToEx(dc, -3000000, 4 + 3000000, nullptr);
    LineTo(dc, 5, -1);
    EXPECT_EQ(canvas.Picture(Legend()), "#...#\n.###.\n..###\n.#...\n#....\n");
}

TEST(Draw, DottedPensAndXorMixing)
{
    Canvas canvas(8, 1);
    canvas.Fill(kWhite);
    const HDC dc = canvas.Dc();
    const HPEN dotted = CreatePen(PS_DOT, 1, kBlack);
    const HGDIOBJ old = SelectObject(dc, dotted);
    // A transparent background leaves the pen's three-pixel gaps as they were; OPAQUE further down
    // fills them with the background colour.
    SetBkMode(dc, TRANSPARENT);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 8, 0);
    EXPECT_EQ(canvas.Picture(Legend()), "###...##\n");
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, kRed);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 8, 0);
    EXPECT_EQ(canvas.Picture(Legend({{kRed, 'r'}})), "###rrr##\n");
    SelectObject(dc, GetStockObject(WHITE_PEN));
    // XOR with white flips every bit of a colour: black turns white and red (255, 0, 0) turns into
    // (0, 255, 255).
    SetROP2(dc, R2_XORPEN);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 8, 0);
    EXPECT_EQ(canvas.Picture(Legend({{RGB(0, 255, 255), 'c'}})), "...ccc..\n");
    SelectObject(dc, old);
    DeleteObject(dotted);
}

TEST(Draw, RectangleOutlinesWithThePenAndFillsWithTheBrush)
{
    Canvas canvas(5, 4);
    canvas.Fill(kWhite);
    const HDC dc = canvas.Dc();
    const HBRUSH red = CreateSolidBrush(kRed);
    const HGDIOBJ oldBrush = SelectObject(dc, red);
    Rectangle(dc, 0, 0, 4, 4);
    EXPECT_EQ(canvas.Picture(Legend({{kRed, 'r'}})), "####.\n#rr#.\n#rr#.\n####.\n");
    canvas.Fill(kWhite);
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    // Without a pen the shape is one pixel smaller to the right and below: 3 by 3 instead of 4 by
    // 4.
    Rectangle(dc, 0, 0, 4, 4);
    EXPECT_EQ(canvas.Picture(Legend({{kRed, 'r'}})), "rrr..\nrrr..\nrrr..\n.....\n");
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(red);
}

TEST(Draw, FillsOnMonochromeBitmapsTakeTheNearestOfBlackAndWhite)
{
    Canvas mono(3, 1, 1);
    mono.Fill(kBlack);
    // All three channels are closer to 255 than to 0, so the one-bit surface shows this colour as
    // white.
    const HBRUSH light = CreateSolidBrush(RGB(200, 220, 180));
    const RECT rect {1, 0, 3, 1};
    FillRect(mono.Dc(), &rect, light);
    DeleteObject(light);
    EXPECT_EQ(mono.Picture(Legend()), "#..\n");
}

} // namespace

namespace {

TEST(Draw, ExtremeCoordinatesAreClippedNotOverflowed)
{
    Canvas canvas(4, 4);
    canvas.Fill(kWhite);
    const HDC dc = canvas.Dc();
    // A non-zero origin matters here: kMax plus 1 no longer fits an int when logical coordinates
    // become device ones.
    SetViewportOrgEx(dc, 1, 1, nullptr);
    constexpr int kMin = INT32_MIN;
    constexpr int kMax = INT32_MAX;
    const RECT everything {kMin, kMin, kMax, kMax};
    EXPECT_EQ(FillRect(dc, &everything, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
    EXPECT_EQ(canvas.At(0, 0), kBlack);
    EXPECT_EQ(canvas.At(3, 3), kBlack);
    FrameRect(dc, &everything, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawFocusRect(dc, &everything);
    // The edges of the huge rectangle lie off the surface, so the frame and the focus dots leave
    // (2, 2) black and the inversion makes it white.
    InvertRect(dc, &everything);
    EXPECT_EQ(canvas.At(2, 2), kWhite);
    Canvas source(2, 2);
    // No result is checked for these calls; they have to cope with sums such as kMax plus kMax and
    // with the extent kMin, whose negation does not fit an int.
    BitBlt(dc, kMax, kMax, kMax, kMax, source.Dc(), kMin, kMin, SRCCOPY);
    StretchBlt(dc, kMin, kMin, kMax, kMax, source.Dc(), 0, 0, kMin, kMin, SRCCOPY);
    PatBlt(dc, kMin, kMin, kMax, kMax, PATCOPY);
    MoveToEx(dc, kMin, kMin, nullptr);
    LineTo(dc, kMax, kMax);
    Rectangle(dc, kMin, kMin, kMax, kMax);
    ExtTextOutW(dc, kMin, kMax, ETO_OPAQUE | ETO_CLIPPED, &everything, u"x", 1, nullptr);
    OffsetViewportOrgEx(dc, kMax, kMax, nullptr);
    IntersectClipRect(dc, kMin, kMin, kMax, kMax);
    EXPECT_EQ(GetPixel(dc, kMax, kMin), CLR_INVALID);
}

} // namespace
