/*
 * Checks how a component's border decides its outline, what is painted and hit inside it, and how
 * much room is left for content. The tests give a 100 x 50 child a border with radii, insets or an
 * image, then compare the region handles, the window's own region, cursor hits and rendered
 * pixels. Setting a border rebuilds the regions at once, but a later change to that border needs
 * Relayout before they are read. Printer device contexts and copied components are covered too,
 * since they use other regions than the live window.
 */
#include "framework/graphics/BorderList.h"
#include "framework/graphics/CKvBorderI.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/CKvImageIcon.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDc.h"
#include "platform/mfc/Dc.h"
#include "tests/toolkit/ComponentFixture.h"
#include "tools/imagebuilder/BmpBuilder.h"

namespace toolkittest {
namespace {

// Written as 0xRRGGBB, the form in which headless::Pixel answers: a frame coloured with
// GetColorRGB(255, 0, 0) reads back as 0xFF0000.
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kBlack = 0x000000;

// A 20 x 10 picture whose top-left pixel colour (magenta) is transparent: only the rectangle
// (5, 2)-(15, 8) is opaque.
std::unique_ptr<CKvBufferedImage> WindowPicture(const WCHAR* key)
{
    // The upper limits are exclusive, so the opaque pixels are columns 5 to 14 and rows 2 to 7. A
    // region's box also excludes its right and bottom edge, which is why the tests expect (5,
    // 2)-(15, 8).
    return CKvBufferedImage::CreateFromMemory(key, BuildBmp(RgbDib(20, 10, [](int x, int y) {
        return x >= 5 && x < 15 && y >= 2 && y < 8 ? 0x000000u : 0xFF00FFu;
    })));
}

// Gives the tests a frame with one child to shape. ShapedChild makes a new frame at each call and
// overwrites m_frame, so a test calling it in a loop must destroy the old frame first.
class Shape : public ToolkitTest {
protected:
    // A child of 100 x 50 in a frame, with its own border.
    CKvWndSimple* ShapedChild()
    {
        m_frame = MakeFrame(u"frame", 200, 100);
        if (!m_frame)
            return nullptr;
        return MakeChild(m_frame, u"shaped", RECT {10, 10, 110, 60});
    }

    static bool Inside(HRGN region, POINT at) { return PtInRegion(region, at.x, at.y) != FALSE; }

    // The window's own region's box; false when the window has none.
    static bool WindowRegionBox(HWND window, RECT* box)
    {
        // GetWindowRgn copies into a region that must already exist, hence the empty one made
        // here. Without a window region it answers ERROR and the box stays empty. The temporary
        // region belongs to this function, which deletes it.
        const HRGN region = CreateRectRgn(0, 0, 0, 0);
        const bool has = GetWindowRgn(window, region) != ERROR;
        GetRgnBox(region, box);
        DeleteObject(region);
        return has;
    }

    TestFrame* m_frame = nullptr;
    // The border list owns it and outlives the windows.
    CKvBorderI& m_border = *CreateEmptyBorder(0);
};

TEST_F(Shape, CornerRadiiShapeTheWindow)
{
    struct Case {
        const char* name;
        // The bottom pair runs left then right, not clockwise, and SetCornerRadii takes the four
        // values in this same order.
        INT radii[4]; // top-left, top-right, bottom-left, bottom-right
        bool shaped;
        std::vector<POINT> inside;
        std::vector<POINT> outside;
    };
    // With a radius of 8 the corner's centre is (8, 8). Point (3, 3) is about 7.1 away and so
    // inside, while (0, 0) is about 11.3 away and cut off. On the right side a radius of 6 leaves
    // (94, 0) inside, because 100 - 6 = 94.
    const Case cases[] = {
        {"square", {0, 0, 0, 0}, false, {{0, 0}, {99, 49}}, {{100, 25}}},
        {"all rounded", {8, 8, 8, 8}, true, {{50, 0}, {0, 25}, {99, 25}, {50, 49}, {3, 3}},
            {{0, 0}, {99, 0}, {0, 49}, {99, 49}, {100, 25}, {50, 50}}},
        {"top-left only", {8, 0, 0, 0}, true, {{99, 0}, {0, 49}, {99, 49}, {8, 0}, {0, 8}},
            {{0, 0}, {1, 0}, {0, 1}, {100, 0}, {0, 50}}},
        {"right side", {0, 6, 0, 6}, true, {{0, 0}, {0, 49}, {94, 0}}, {{99, 0}, {99, 49}}},
        {"bottom-left only", {0, 0, 10, 0}, true, {{0, 0}, {99, 0}, {99, 49}, {0, 40}},
            {{0, 49}, {100, 49}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKvWndSimple* child = ShapedChild();
        ASSERT_NE(child, nullptr);
        CKvBorderI* border = CreateEmptyBorder(0);
        border->SetCornerRadii(c.radii[0], c.radii[1], c.radii[2], c.radii[3]);
        child->SetBorder(border, true);
        const HRGN shape = child->GetShapeRegion(false);
        // Four zero radii give no region at all, not a rectangular one. The cursor test must then
        // fall back on the plain client rectangle.
        ASSERT_EQ(shape != nullptr, c.shaped);
        for (POINT at : c.inside) {
            EXPECT_TRUE(child->IsCursorInside(&at)) << at.x << "," << at.y;
            EXPECT_TRUE(!shape || Inside(shape, at)) << at.x << "," << at.y;
        }
        for (POINT at : c.outside)
            EXPECT_FALSE(child->IsCursorInside(&at)) << at.x << "," << at.y;
        if (shape) {
            // The rounding reaches exactly the client's right and bottom, past the ellipse's.
            RECT box {};
            GetRgnBox(shape, &box);
            EXPECT_EQ(Sides(box), Sides(RECT {0, 0, 100, 50}));
            // The window is clipped to it: the frame shows through a cut-off corner.
            EXPECT_NE(child->GetWindowRegion(), nullptr);
            RECT windowBox {};
            EXPECT_TRUE(WindowRegionBox(child->GetSafeHwnd(), &windowBox));
            EXPECT_EQ(Sides(windowBox), Sides(box));
        }
        // The next case builds a frame of the same name and overwrites m_frame, so this one is
        // destroyed while it can still be reached.
        m_frame->DestroyWindow();
    }
}

TEST_F(Shape, RoundedChildLetsItsParentShowInTheCorners)
{
    CKvWndSimple* child = ShapedChild();
    ASSERT_NE(child, nullptr);
    m_frame->SetColor(0, nullptr, GetColorRGB(255, 0, 0));
    child->SetColor(0, nullptr, GetColorRGB(0, 0, 255));
    m_border.SetCornerRadii(12, 12, 12, 12);
    child->SetBorder(&m_border, true);
    InvalidateRect(m_frame->GetSafeHwnd(), nullptr, TRUE);
    const HWND frame = m_frame->GetSafeHwnd();
    // The child sits at (10, 10) in the frame, so this pixel is the child's (0, 0) and (109, 59)
    // is its (99, 49), both cut off. Pixel (60, 10) is the child's (50, 0), on the straight part
    // of the top edge.
    EXPECT_EQ(headless::Pixel(frame, POINT {10, 10}), kRed);
    EXPECT_EQ(headless::Pixel(frame, POINT {109, 59}), kRed);
    EXPECT_EQ(headless::Pixel(frame, POINT {60, 10}), kBlue);
    EXPECT_EQ(headless::Pixel(frame, POINT {60, 35}), kBlue);

    // Without its border the window is a rectangle again.
    child->SetBorder(nullptr, true);
    EXPECT_EQ(child->GetShapeRegion(false), nullptr);
    EXPECT_EQ(child->GetWindowRegion(), nullptr);
    EXPECT_EQ(child->GetWindowShape(), nullptr);
    RECT windowBox {};
    EXPECT_FALSE(WindowRegionBox(child->GetSafeHwnd(), &windowBox));
    InvalidateRect(frame, nullptr, TRUE);
    EXPECT_EQ(headless::Pixel(frame, POINT {10, 10}), kBlue);
    const POINT corner {0, 0};
    EXPECT_TRUE(child->IsCursorInside(&corner));
}

TEST_F(Shape, InnerRegionAndTheLineBorderFramingIt)
{
    CKvWndSimple* child = ShapedChild();
    ASSERT_NE(child, nullptr);
    // Neither rounding nor insets: no inner region, so the window shape is the outline.
    m_border.SetInsets(0, 0, 0, 0);
    child->SetBorder(&m_border, true);
    EXPECT_EQ(child->GetWindowShape(), child->GetShapeRegion(false));
    EXPECT_EQ(child->GetWindowShape(), nullptr);

    // Square corners with a 2-pixel frame: the inner region is the whole client.
    CKvBorderI& line = *CreateColorLineBorder(GetColorRGB(0, 0, 0));
    line.SetInset(2);
    child->SetColor(0, nullptr, GetColorRGB(0, 0, 255));
    child->SetBorder(&line, true);
    ASSERT_NE(child->GetWindowShape(), nullptr);
    RECT box {};
    GetRgnBox(child->GetWindowShape(), &box);
    EXPECT_EQ(Sides(box), Sides(RECT {0, 0, 100, 50}));
    InvalidateRect(child->GetSafeHwnd(), nullptr, TRUE);
    const HWND window = child->GetSafeHwnd();
    // The inset of 2 makes the frame cover columns 0 and 1, and column 2 is the first to show the
    // background. The right and bottom samples take the last column and row, 99 and 49.
    EXPECT_EQ(headless::Pixel(window, POINT {0, 25}), kBlack);
    EXPECT_EQ(headless::Pixel(window, POINT {1, 25}), kBlack);
    EXPECT_EQ(headless::Pixel(window, POINT {2, 25}), kBlue);
    EXPECT_EQ(headless::Pixel(window, POINT {99, 25}), kBlack);
    EXPECT_EQ(headless::Pixel(window, POINT {50, 49}), kBlack);

    // Rounded: the frame follows the rounding and the cut-off corner stays unpainted by it.
    line.SetCornerRadii(16, 16, 16, 16);
    // The radii changed on a border that is already set, so the regions have to be rebuilt before
    // they are read.
    child->Relayout();
    ASSERT_NE(child->GetWindowShape(), nullptr);
    EXPECT_FALSE(Inside(child->GetWindowShape(), POINT {0, 0}));
    EXPECT_TRUE(Inside(child->GetWindowShape(), POINT {50, 0}));
    InvalidateRect(child->GetSafeHwnd(), nullptr, TRUE);
    EXPECT_EQ(headless::Pixel(window, POINT {50, 0}), kBlack);
    EXPECT_EQ(headless::Pixel(window, POINT {50, 25}), kBlue);
}

TEST_F(Shape, ImageBorderShapesByItsOpaquePixels)
{
    const auto picture = WindowPicture(u"shape-window");
    ASSERT_TRUE(picture->IsLoaded());
    CKvWndSimple* child = ShapedChild();
    ASSERT_NE(child, nullptr);
    m_border.SetImageByName(u"shape-window");
    ASSERT_TRUE(m_border.IsImageMode());
    child->SetBorder(&m_border, true);
    const HRGN shape = child->GetShapeRegion(false);
    ASSERT_NE(shape, nullptr);
    RECT box {};
    GetRgnBox(shape, &box);
    // The picture keeps its own size and place: the box is that of its opaque pixels, not
    // stretched to the 100 x 50 client.
    EXPECT_EQ(Sides(box), Sides(RECT {5, 2, 15, 8}));
    const POINT clear {0, 0};
    const POINT opaque {10, 5};
    EXPECT_FALSE(child->IsCursorInside(&clear));
    EXPECT_TRUE(child->IsCursorInside(&opaque));
    // Without the image-shape flag the inside is built from the (zero) radii and insets.
    EXPECT_EQ(child->GetWindowShape(), shape);

    // With this flag the window shape becomes a separate region, also built from the image. Its
    // handle differs from the outline's, but its box is the same.
    m_border.SetImageShape(true);
    child->Relayout();
    ASSERT_NE(child->GetWindowShape(), nullptr);
    EXPECT_NE(child->GetWindowShape(), child->GetShapeRegion(false));
    GetRgnBox(child->GetWindowShape(), &box);
    EXPECT_EQ(Sides(box), Sides(RECT {5, 2, 15, 8}));

    // The cursor itself, in screen coordinates, is tested when no point is given.
    POINT screen = opaque;
    // SetCursorPos takes screen coordinates, so the client point is converted first. The null
    // argument below then makes the component look up the cursor itself.
    ClientToScreen(child->GetSafeHwnd(), &screen);
    SetCursorPos(screen.x, screen.y);
    EXPECT_TRUE(child->IsCursorInside(nullptr));
    screen = clear;
    ClientToScreen(child->GetSafeHwnd(), &screen);
    SetCursorPos(screen.x, screen.y);
    EXPECT_FALSE(child->IsCursorInside(nullptr));
}

TEST_F(Shape, SecondKindAndPrinterDeviceContexts)
{
    CKvWndSimple* child = ShapedChild();
    ASSERT_NE(child, nullptr);
    m_border.SetCornerRadii(8, 8, 8, 8);
    child->SetBorder(&m_border, true);
    EXPECT_EQ(child->GetShapeRegion(true), nullptr);
    // The second region does not exist until it is asked for with true. It is kept beside the
    // first, which stays in place under its own handle.
    child->UpdateShape(0, 0, 400, 300, true);
    const HRGN second = child->GetShapeRegion(true);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, child->GetShapeRegion(false));

    const HDC printer = CreatePrinterDC(SIZE {5100, 6600}, 600);
    CDC printing;
    printing.Attach(printer);
    EXPECT_EQ(child->GetShapeRegionFor(&printing), second);
    EXPECT_EQ(child->GetShapeRegionFor(nullptr), child->GetShapeRegion(false));
    // An attached CDC deletes its handle when destroyed. Detaching gives the handle back, so that
    // DeleteDC releases it exactly once.
    printing.Detach();
    DeleteDC(printer);
}

TEST_F(Shape, ContentRectanglesKeepClearOfRoundedCorners)
{
    // Mode 0 applies the plain insets: 100 - 5 = 95 and 50 - 6 = 44. Where a corner reaches
    // further in than the inset, the corner wins: mode 1 does this at the sides (left is 7, not
    // 3), mode 2 at top and bottom (5, and 50 - 7 = 43), and mode 3 in both directions. Other
    // modes give the whole client.
    struct Case {
        INT mode;
        RECT expected;
    };
    // Insets 3, 4, 5, 6 (left, top, right, bottom); radii 8, 0, 12, 4 reach in 5, 0, 7 and 3.
    const Case cases[] = {
        {0, {3, 4, 95, 44}},
        {1, {7, 4, 95, 44}},
        {2, {3, 5, 95, 43}},
        {3, {7, 5, 95, 43}},
        {4, {0, 0, 100, 50}},
        {-1, {0, 0, 100, 50}},
    };
    CKvWndSimple* child = ShapedChild();
    ASSERT_NE(child, nullptr);
    // At 6 x 6 the insets pass each other: 3 + 5 = 8 across and 4 + 6 = 10 down.
    CKvWndSimple* narrow = MakeChild(m_frame, u"narrow", RECT {0, 0, 6, 6});
    ASSERT_NE(narrow, nullptr);
    m_border.SetInsetsLTRB(3, 4, 5, 6);
    m_border.SetCornerRadii(8, 0, 12, 4);
    child->SetBorder(&m_border, false);
    narrow->SetBorder(&m_border, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        RECT rect {};
        child->GetContentRect(&rect, c.mode, nullptr);
        EXPECT_EQ(Sides(rect), Sides(c.expected));
        // Insets that pass each other leave an empty rectangle, never a negative one.
        narrow->GetContentRect(&rect, c.mode, nullptr);
        const bool inset = c.mode >= 0 && c.mode <= 3;
        EXPECT_EQ(rect.right - rect.left, inset ? 0 : 6);
        EXPECT_EQ(rect.bottom - rect.top, inset ? 0 : 6);
    }

    // A printer's page: a quarter inch at the sides, an inch and a half at the bottom.
    const HDC printer = CreatePrinterDC(SIZE {5100, 6600}, 600);
    CDC printing;
    printing.Attach(printer);
    RECT page {};
    // At 600 dots per inch the margins are 150 at the sides and 900 at the bottom, giving 5100 -
    // 150 = 4950 and 6600 - 900 = 5700. The border's own insets play no part here.
    child->GetContentRect(&page, 0, &printing);
    EXPECT_EQ(Sides(page), Sides(RECT {150, 0, 4950, 5700}));
    printing.Detach();
    DeleteDC(printer);
}

TEST_F(Shape, DeepCopiesBuildTheirOwnRegions)
{
    CKvWndSimple* child = ShapedChild();
    ASSERT_NE(child, nullptr);
    m_border.SetCornerRadii(8, 8, 8, 8);
    m_border.SetInset(2);
    child->SetBorder(&m_border, true);
    ASSERT_NE(child->GetShapeRegion(false), nullptr);
    {
        CKvWndSimple copy(0, nullptr);
        // The deep copy has no window to take an outline from, so both outline regions are null.
        // Its window shape is a region of its own, but an empty one.
        copy.CopyFrom(child, true, false);
        EXPECT_EQ(copy.GetShapeRegion(false), nullptr);
        EXPECT_EQ(copy.GetWindowRegion(), nullptr);
        ASSERT_NE(copy.GetWindowShape(), nullptr);
        EXPECT_NE(copy.GetWindowShape(), child->GetWindowShape());
        RECT box {};
        EXPECT_EQ(GetRgnBox(copy.GetWindowShape(), &box), NULLREGION);
    }
    {
        // A shallow copy borrows the regions and frees none of them.
        CKvWndSimple shallow(0, nullptr);
        shallow.CopyFrom(child, false, false);
        EXPECT_EQ(shallow.GetShapeRegion(false), child->GetShapeRegion(false));
    }
    RECT box {};
    // Both copies are gone by now. GetRgnBox answers ERROR for a deleted region, so this would
    // show a copy that had freed the child's handle.
    EXPECT_NE(GetRgnBox(child->GetShapeRegion(false), &box), ERROR);
}

} // namespace
} // namespace toolkittest
