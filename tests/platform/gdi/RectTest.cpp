/*
 * Exercises the rectangle helpers on plain coordinates, with no device context involved. Right and
 * bottom edges are exclusive throughout, which decides the results for touching, empty and
 * inverted rectangles.
 */
#include "platform/gdi/Rect.h"

#include <gtest/gtest.h>

namespace {

bool Is(const RECT& rect, LONG left, LONG top, LONG right, LONG bottom)
{
    return rect.left == left && rect.top == top && rect.right == right && rect.bottom == bottom;
}

TEST(Rect, IntersectAndUnion)
{
    struct Case {
        const char* name;
        RECT a;
        RECT b;
        BOOL overlaps;
        RECT overlap;
        RECT bounds;
    };
    // Rectangles that meet at x = 10 share no pixel, so their overlap is empty. The operand from
    // 30 to 30 has no width, and the union ignores it instead of growing towards it.
    const Case cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, {0, 0, 15, 15}},
        {"touching edges", {0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, {0, 0, 20, 10}},
        {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, TRUE, {2, 3, 4, 5}, {0, 0, 10, 10}},
        {"empty operand", {0, 0, 10, 10}, {30, 30, 30, 40}, FALSE, {0, 0, 0, 0}, {0, 0, 10, 10}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Starts as something other than the expected values, so a result that was never written
        // shows up, also where the overlap is all zeros.
        RECT result{1, 1, 1, 1};
        EXPECT_EQ(IntersectRect(&result, &test.a, &test.b), test.overlaps);
        EXPECT_TRUE(EqualRect(&result, &test.overlap));
        EXPECT_TRUE(UnionRect(&result, &test.a, &test.b));
        EXPECT_TRUE(EqualRect(&result, &test.bounds));
    }
}

TEST(Rect, Helpers)
{
    RECT rect;
    SetRect(&rect, 1, 2, 5, 6);
    EXPECT_TRUE(PtInRect(&rect, POINT{1, 2}));
    EXPECT_FALSE(PtInRect(&rect, POINT{5, 2})) << "right is exclusive";
    EXPECT_FALSE(PtInRect(&rect, POINT{1, 6})) << "bottom is exclusive";
    OffsetRect(&rect, -1, 1);
    EXPECT_TRUE(Is(rect, 0, 3, 4, 7));
    // Grows by 2 on the left and right and shrinks by 1 at the top and bottom: (0, 3, 4, 7)
    // becomes (-2, 4, 6, 6).
    InflateRect(&rect, 2, -1);
    EXPECT_TRUE(Is(rect, -2, 4, 6, 6));
    RECT copy;
    CopyRect(&copy, &rect);
    EXPECT_TRUE(EqualRect(&copy, &rect));
    EXPECT_FALSE(IsRectEmpty(&rect));
    SetRectEmpty(&rect);
    EXPECT_TRUE(IsRectEmpty(&rect));
    // Right below left counts as empty, not as a rectangle to be normalised.
    const RECT inverted{5, 5, 1, 1};
    EXPECT_TRUE(IsRectEmpty(&inverted));
    EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
}

TEST(Rect, Subtract)
{
    const RECT whole{0, 0, 10, 10};
    const RECT top{0, 0, 10, 4};
    const RECT middle{2, 2, 8, 8};
    RECT result;
    // The cut spans the full width, so what remains, rows 4 to 9, is still one rectangle.
    EXPECT_TRUE(SubtractRect(&result, &whole, &top));
    EXPECT_TRUE(Is(result, 0, 4, 10, 10));
    EXPECT_TRUE(SubtractRect(&result, &whole, &middle));
    EXPECT_TRUE(Is(result, 0, 0, 10, 10)) << "a hole leaves the rectangle whole";
    // Nothing of the smaller rectangle is left, which is reported as FALSE.
    EXPECT_FALSE(SubtractRect(&result, &top, &whole));
}

} // namespace
