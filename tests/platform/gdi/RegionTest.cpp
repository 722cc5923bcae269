/*
 * Checks regions as sets of pixels: combining, moving, comparing, exporting and rebuilding them,
 * and painting them on a small canvas. Results are judged by the returned kind, the bounding box
 * and single points inside and outside, since a box alone can't tell an L shape from a full
 * rectangle. Handles are deleted by hand at the end of a test, and one test uses a deleted handle
 * on purpose.
 */
#include "platform/gdi/Gdi.h"

#include "tests/platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gditest;

namespace {

// Drops the region kind that GetRgnBox returns; tests that care about the kind call it directly.
// The box is zeroed first, so it is defined even if the call fails.
RECT Box(HRGN region)
{
    RECT box{};
    GetRgnBox(region, &box);
    return box;
}

bool Same(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}

// One row of the combine table: the mode, the expected kind and box, and points that must lie in
// or out of the result.
struct CombineCase {
    const char* name;
    int mode;
    int kind;
    RECT box;
    std::vector<POINT> inside;
    std::vector<POINT> outside;
};

TEST(Region, CombineTable)
{
    // a = (0,0)-(10,10), b = (5,5)-(15,15).
    const CombineCase cases[] = {
        {"and", RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {{5, 5}, {9, 9}}, {{4, 4}, {10, 10}}},
        {"or", RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {{0, 0}, {14, 14}, {7, 7}},
         {{14, 0}, {0, 14}}},
        {"xor", RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {{0, 0}, {14, 14}},
         {{7, 7}, {14, 0}}},
        {"diff", RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {{0, 0}, {9, 4}}, {{5, 5}, {9, 9}}},
        {"copy", RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {{0, 0}, {9, 9}}, {{10, 10}}},
    };
    const HRGN a = CreateRectRgn(0, 0, 10, 10);
    const HRGN b = CreateRectRgn(5, 5, 15, 15);
    for (const CombineCase& test : cases) {
        SCOPED_TRACE(test.name);
        const HRGN result = CreateRectRgn(0, 0, 0, 0);
        // RGN_COPY takes a single source, so it is run without a second operand. The result region
        // must exist beforehand, as CombineRgn replaces its content and creates no handle.
        EXPECT_EQ(CombineRgn(result, a, test.mode == RGN_COPY ? nullptr : b, test.mode), test.kind);
        EXPECT_TRUE(Same(Box(result), test.box));
        for (const POINT& point : test.inside)
            EXPECT_TRUE(PtInRegion(result, point.x, point.y)) << point.x << "," << point.y;
        for (const POINT& point : test.outside)
            EXPECT_FALSE(PtInRegion(result, point.x, point.y)) << point.x << "," << point.y;
        DeleteObject(result);
    }
    // A region may be its own operand.
    EXPECT_EQ(CombineRgn(a, a, b, RGN_DIFF), COMPLEXREGION);
    // From here on region a has lost its overlap with b, where (7, 7) lies.
    EXPECT_FALSE(PtInRegion(a, 7, 7));
    const HRGN empty = CreateRectRgn(0, 0, 0, 0);
    // Combining a region with itself by XOR cancels every pixel and leaves an empty but valid
    // region.
    EXPECT_EQ(CombineRgn(empty, a, a, RGN_XOR), NULLREGION);
    EXPECT_EQ(CombineRgn(empty, a, nullptr, RGN_OR), ERROR) << "a missing operand fails";
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(empty);
}

TEST(Region, RoundRectangleLeavesOutRightAndBottomAndCutsCorners)
{
    const HRGN round = CreateRoundRectRgn(0, 0, 100, 100, 5, 5);
    // The correction the toolkit measures: 100 - right = 1.
    EXPECT_TRUE(Same(Box(round), RECT{0, 0, 99, 99}));
    EXPECT_FALSE(PtInRegion(round, 0, 0)) << "the corner is cut";
    EXPECT_FALSE(PtInRegion(round, 98, 98));
    EXPECT_TRUE(PtInRegion(round, 2, 0));
    EXPECT_TRUE(PtInRegion(round, 50, 50));
    EXPECT_TRUE(PtInRegion(round, 98, 50));
    DeleteObject(round);

    // Symmetric: the shape reads the same from every side.
    const HRGN shape = CreateRoundRectRgn(0, 0, 21, 13, 10, 8);
    // Right and bottom are left out, so the shape is 20 by 12 and (x, y) lies opposite (19 - x, 11
    // - y): (0, 0) is paired with (19, 11).
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(PtInRegion(shape, x, y), PtInRegion(shape, 19 - x, 11 - y)) << x << "," << y;
    DeleteObject(shape);
}

TEST(Region, OffsetSetAndRectTests)
{
    const HRGN region = CreateRectRgn(10, 10, 0, 0); // corners in any order
    EXPECT_TRUE(Same(Box(region), RECT{0, 0, 10, 10}));
    EXPECT_EQ(OffsetRgn(region, 5, -2), SIMPLEREGION);
    EXPECT_TRUE(Same(Box(region), RECT{5, -2, 15, 8}));
    // The region now ends before x = 15, so this rectangle only touches it, while the next one
    // shares the single pixel (14, 7).
    const RECT touching{15, 0, 20, 5};
    const RECT overlapping{14, 7, 20, 9};
    EXPECT_FALSE(RectInRegion(region, &touching));
    EXPECT_TRUE(RectInRegion(region, &overlapping));
    EXPECT_TRUE(SetRectRgn(region, 1, 2, 3, 4));
    EXPECT_TRUE(Same(Box(region), RECT{1, 2, 3, 4}));
    const HRGN same = CreateRectRgn(1, 2, 3, 4);
    EXPECT_TRUE(EqualRgn(region, same));
    // Equal corners empty the region; the handle stays valid and still has to be deleted.
    EXPECT_TRUE(SetRectRgn(region, 0, 0, 0, 0));
    RECT box;
    EXPECT_EQ(GetRgnBox(region, &box), NULLREGION);
    DeleteObject(region);
    DeleteObject(same);
}

TEST(Region, DataRoundTripAndDamagedData)
{
    const HRGN a = CreateRectRgn(0, 0, 10, 10);
    const HRGN b = CreateRectRgn(20, 5, 30, 15);
    CombineRgn(a, a, b, RGN_OR);
    // A call without a buffer returns the number of bytes needed, header and rectangles together.
    const DWORD size = GetRegionData(a, 0, nullptr);
    ASSERT_GT(size, sizeof(RGNDATAHEADER));
    std::vector<std::uint8_t> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    EXPECT_EQ(GetRegionData(a, size - 1, data), 0u) << "too small a buffer";
    ASSERT_EQ(GetRegionData(a, size, data), size);
    EXPECT_EQ(data->rdh.iType, RDH_RECTANGLES);
    // The bounds span both rectangles and the gap between them.
    EXPECT_TRUE(Same(data->rdh.rcBound, RECT{0, 0, 30, 15}));

    const HRGN copy = ExtCreateRegion(nullptr, size, data);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(EqualRgn(a, copy));
    DeleteObject(copy);

    // A count larger than the rectangles present, a short buffer, a wrong type all fail.
    RGNDATA* damaged = data;
    // damaged points into the same buffer as data, so the count is put back before the next case;
    // otherwise that case could fail for the wrong reason.
    damaged->rdh.nCount += 1;
    EXPECT_EQ(ExtCreateRegion(nullptr, size, damaged), nullptr);
    damaged->rdh.nCount -= 1;
    // One byte less cuts into the last rectangle; 4 bytes don't even hold the header.
    EXPECT_EQ(ExtCreateRegion(nullptr, size - 1, damaged), nullptr);
    EXPECT_EQ(ExtCreateRegion(nullptr, 4, damaged), nullptr);
    damaged->rdh.iType = 2;
    EXPECT_EQ(ExtCreateRegion(nullptr, size, damaged), nullptr);
    DeleteObject(a);
    DeleteObject(b);
}

TEST(Region, StaleHandlesFailCleanly)
{
    const HRGN region = CreateRectRgn(0, 0, 1, 1);
    ASSERT_TRUE(DeleteObject(region));
    RECT box;
    EXPECT_EQ(GetRgnBox(region, &box), ERROR);
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_FALSE(DeleteObject(region));
    // The handle is live but names a brush, so this checks the kind of object and not just whether
    // it exists.
    const HBRUSH brush = CreateSolidBrush(0);
    EXPECT_EQ(OffsetRgn(reinterpret_cast<HRGN>(brush), 1, 1), ERROR) << "a handle of another kind";
    DeleteObject(brush);
}

TEST(Region, FillAndFrameRegions)
{
    Canvas canvas(6, 5);
    canvas.Fill(kWhite);
    const HRGN region = CreateRectRgn(1, 1, 5, 4);
    const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // The region covers columns 1 to 4 and rows 1 to 3, so a one-pixel frame leaves (2, 2) and (3,
    // 2) white.
    ASSERT_TRUE(FrameRgn(canvas.Dc(), region, black, 1, 1));
    EXPECT_EQ(canvas.Picture(Legend()), "......\n.####.\n.#..#.\n.####.\n......\n");
    canvas.Fill(kWhite);
    // Two columns from the left and two from the right meet in the region's width of 4, so no hole
    // is left.
    ASSERT_TRUE(FrameRgn(canvas.Dc(), region, black, 2, 1));
    EXPECT_EQ(canvas.Picture(Legend()), "......\n.####.\n.####.\n.####.\n......\n");
    canvas.Fill(kWhite);
    ASSERT_TRUE(FillRgn(canvas.Dc(), region, black));
    EXPECT_EQ(canvas.Picture(Legend()), "......\n.####.\n.####.\n.####.\n......\n");
    DeleteObject(region);
}

} // namespace
