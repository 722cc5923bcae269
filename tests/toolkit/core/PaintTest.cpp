/*
 * Paints small component trees on the headless platform and reads single pixels back to check
 * backgrounds, transparency, back buffers, focus marks, button frames and image layouts. A test
 * builds a frame with children in plain, distinct colours, invalidates the window in question and
 * asks headless::Pixel for points relative to that window, so a colour tells what covered the
 * point. Pictures go into the bitmap cache under a key, which a CKvImageIcon then names; the tests
 * hold the picture object while they paint. Tests that build a frame for each row of a table
 * destroy it at the end of the row, so the next one starts afresh.
 */
#include "framework/graphics/CKvBackPersDC.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/CKvImageIcon.h"
#include "framework/graphics/CKvLineBorder.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "platform/gdi/Gdi.h"
#include "tests/toolkit/ComponentFixture.h"
#include "toolkit/layout/CKvBorderLayout.h"
#include "tools/imagebuilder/BmpBuilder.h"

namespace toolkittest {
namespace {

// Colours as 0xRRGGBB, the form headless::Pixel is compared with. RGB() and GetPixel use the Win32
// order with blue in the high byte, so the two kinds must not be mixed.
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kCyan = 0x00FFFF;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kGreen = 0x00FF00;

// A plain green picture of 20 x 10 pixels, in the bitmap cache under its key.
std::unique_ptr<CKvBufferedImage> GreenPicture(const WCHAR* key)
{
    return CKvBufferedImage::CreateFromMemory(
        key, BuildBmp(RgbDib(20, 10, [](int, int) { return kGreen; })));
}

// A picture of the size given in the bitmap cache under its key; its left half takes the first
// colour, its right half the second.
std::unique_ptr<CKvBufferedImage> Picture(
    const WCHAR* key, int width, int height, std::uint32_t left, std::uint32_t right)
{
    // Splits at width / 2, rounded down: with a width of 20, columns 0 to 9 take the first colour
    // and 10 to 19 the second. At a width of 1 the left half is empty, so narrow parts are made
    // with the same colour twice.
    return CKvBufferedImage::CreateFromMemory(key,
        BuildBmp(RgbDib(width, height, [&](int x, int) { return x < width / 2 ? left : right; })));
}

class Paint : public ToolkitTest {
protected:
    static void SetBackground(CKvContainer* component, INT red, INT green, INT blue)
    {
        component->SetColor(0, nullptr, GetColorRGB(red, green, blue));
    }

    // A white child in a new white frame of 120 x 80.
    static CKvWndSimple* WhiteChild(const WCHAR* name, RECT rect)
    {
        // Gives null when the frame or the child could not be made, so callers assert on the
        // result before they use it.
        TestFrame* frame = MakeFrame(u"frame", 120, 80);
        if (!frame)
            return nullptr;
        SetBackground(frame, 255, 255, 255);
        CKvWndSimple* child = MakeChild(frame, name, rect);
        if (child)
            SetBackground(child, 255, 255, 255);
        return child;
    }

    // Finds the frame again through the child's parent handle, as WhiteChild hands out just the
    // child. Destroying the frame destroys the child window with it, so the child must not be used
    // afterwards.
    static void CloseFrameOf(CKvWndSimple* child)
    {
        DestroyWindow(GetParent(child->GetSafeHwnd()));
    }

    static void PutDefault(const WCHAR* key, INT value)
    {
        // The defaults belong to the UI manager, so it is created before they are looked up.
        CreateUIManager();
        GetUIManager()->GetDefaults()->Put(key, KvUIValue::Number(value));
    }
};

// A red frame holds an opaque blue child and a transparent one, in four arrangements. The
// transparent child must show the frame's red, not its own green, whether or not a buffer or
// another transparent component lies between.
TEST_F(Paint, ChildrenPaintOverTheirParentAndTransparentOnesShowIt)
{
    struct Case {
        const char* name;
        bool parentBuffered;
        bool transparentPanel; // the transparent child sits in a transparent panel
    };
    const Case cases[] = {
        {"opaque parent", false, false},
        {"double-buffered parent", true, false},
        {"chain of transparent components", false, true},
        {"chain over a double-buffered frame", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFrame* frame = MakeFrame(u"frame", 200, 100);
        ASSERT_NE(frame, nullptr);
        SetBackground(frame, 255, 0, 0);
        frame->SetDoubleBuffered(c.parentBuffered);
        CKvWndSimple* opaque = MakeChild(frame, u"opaque", RECT {10, 10, 60, 40});
        SetBackground(opaque, 0, 0, 255);
        CWnd* holder = frame;
        RECT place {80, 10, 130, 40};
        if (c.transparentPanel) {
            CKvWndSimple* panel = MakeChild(frame, u"panel", RECT {70, 5, 190, 95});
            panel->SetTransparent(true);
            holder = panel;
            // Now relative to the panel at (70, 5), which puts glass at (80, 15) in the frame. The
            // size stays 50 x 30, so (49, 29) is still its last pixel.
            place = RECT {10, 10, 60, 40};
        }
        CKvWndSimple* glass = MakeChild(holder, u"glass", place);
        glass->SetTransparent(true);
        // Its own colour must not cover what lies behind.
        SetBackground(glass, 0, 255, 0);

        EXPECT_EQ(headless::Pixel(frame->GetSafeHwnd(), POINT {5, 5}), kRed);
        EXPECT_EQ(headless::Pixel(opaque->GetSafeHwnd(), POINT {20, 10}), kBlue);
        EXPECT_EQ(headless::Pixel(glass->GetSafeHwnd(), POINT {0, 0}), kRed);
        EXPECT_EQ(headless::Pixel(glass->GetSafeHwnd(), POINT {49, 29}), kRed);

        // Repainted alone, the transparent child repaints what lies behind it, or copies it
        // from the frame's back buffer, which still holds the colour the frame last painted.
        SetBackground(frame, 0, 255, 255);
        InvalidateRect(glass->GetSafeHwnd(), nullptr, TRUE);
        EXPECT_EQ(
            headless::Pixel(glass->GetSafeHwnd(), POINT {25, 15}), c.parentBuffered ? kRed : kCyan);
        // The frame was not invalidated and still shows its old red here: what glass has repainted
        // behind it must not spill over the rest of the frame.
        EXPECT_EQ(headless::Pixel(frame->GetSafeHwnd(), POINT {5, 5}), kRed);
        frame->DestroyWindow();
    }
}

// Paints a transparent child into a bitmap at an offset. Its parent has to be painted behind it
// first, which moves the drawing origin; the child's own drawing must then land at the right place
// again.
TEST_F(Paint, PaintTreeAtAnOffsetKeepsTheOriginAcrossTheParentRepaint)
{
    TestFrame* frame = MakeFrame(u"frame", 120, 80);
    ASSERT_NE(frame, nullptr);
    CKvWndSimple* panel = MakeChild(frame, u"panel", RECT {10, 10, 60, 40});
    SetBackground(panel, 0, 0, 255);
    CKvWndSimple* glass = MakeChild(panel, u"glass", RECT {10, 10, 30, 20});
    glass->SetTransparent(true);
    // The default-button frame is a black outline around glass and so makes the child's origin
    // visible in the bitmap.
    glass->SetDefaultButton(true);

    const HDC screen = GetDC(nullptr);
    CDC memory;
    memory.Attach(::CreateCompatibleDC(screen));
    // The bitmap is 60 x 40 and the panel 50 x 30, so a strip stays white and shows if the
    // parent's repaint goes too far.
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 60, 40);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ previous = memory.SelectObject(bitmap);
    const RECT all {0, 0, 60, 40};
    memory.FillSolidRect(&all, RGB(255, 255, 255));
    // The glass's (0, 0) lands on (10, 10) of the bitmap, where the panel's (10, 10) lands too.
    const POINT offset {-10, -10};
    glass->PaintTree(&memory, &offset);

    EXPECT_EQ(memory.GetPixel(0, 0), RGB(0, 0, 255));
    // (49, 29) is the panel's last pixel and (50, 30) the first point beyond it.
    EXPECT_EQ(memory.GetPixel(49, 29), RGB(0, 0, 255));
    EXPECT_EQ(memory.GetPixel(50, 30), RGB(255, 255, 255));
    // The frame after the panel's repaint is drawn at the glass's own origin.
    EXPECT_EQ(memory.GetPixel(10, 10), RGB(0, 0, 0));
    // Glass is 20 x 10 and starts at (10, 10), so its outline ends at (29, 19). The points (20,
    // 15) inside it and (9, 9) outside it keep the panel's blue.
    EXPECT_EQ(memory.GetPixel(29, 19), RGB(0, 0, 0));
    EXPECT_EQ(memory.GetPixel(20, 15), RGB(0, 0, 255));
    EXPECT_EQ(memory.GetPixel(9, 9), RGB(0, 0, 255));
    // SetViewportOrg returns the origin that was set before, so this reads what PaintTree left
    // behind: the device context has to come back with its origin at (0, 0).
    const POINT left = memory.SetViewportOrg(0, 0);
    EXPECT_EQ(left.x, 0);
    EXPECT_EQ(left.y, 0);

    // A bitmap cannot be deleted while it is selected into a device context, so the old one is put
    // back first. Detach then takes the handle from the CDC, which leaves the test to delete it.
    memory.SelectObject(previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory.Detach());
}

// A transparent child copies its background from the parent's back buffer. When that buffer holds
// no picture yet, or has given it back, the parent must be painted before the child can copy.
TEST_F(Paint, TransparentChildMakesAnUnpaintedBufferedParentPaintFirst)
{
    TestFrame* frame = MakeFrame(u"frame", 120, 80);
    ASSERT_NE(frame, nullptr);
    CKvWndSimple* panel = MakeChild(frame, u"panel", RECT {0, 0, 120, 80});
    panel->SetDoubleBuffered(true);
    SetBackground(panel, 0, 0, 255);
    CKvWndSimple* glass = MakeChild(panel, u"glass", RECT {20, 20, 60, 40});
    glass->SetTransparent(true);
    EXPECT_EQ(headless::Pixel(glass->GetSafeHwnd(), POINT {5, 5}), kBlue);

    // Hiding gives the bitmap back; the buffer object stays for the next paint.
    panel->SetVisible(false, false, false);
    ASSERT_NE(panel->GetBackBuffer(), nullptr);
    EXPECT_EQ(panel->GetBackBuffer()->GetBackBuffer(), nullptr);
    EXPECT_EQ(panel->GetBackBuffer()->GetMemoryDC(), nullptr);

    // The panel now has a new colour it never painted: the child has it painted and copies it.
    SetBackground(panel, 255, 0, 0);
    panel->SetVisible(true, false, false);
    // Clears the panel's own pending paint, so that glass is what asks for painting. Red at the
    // probe then shows that glass had the panel painted first.
    ValidateRect(panel->GetSafeHwnd(), nullptr);
    InvalidateRect(glass->GetSafeHwnd(), nullptr, TRUE);
    EXPECT_EQ(headless::Pixel(glass->GetSafeHwnd(), POINT {5, 5}), kRed);
    EXPECT_NE(panel->GetBackBuffer()->GetMemoryDC(), nullptr);

    // Switching double buffering off drops the buffer object itself, while hiding gave back just
    // its bitmap and memory device context.
    panel->SetDoubleBuffered(false);
    EXPECT_EQ(panel->GetBackBuffer(), nullptr);
}

TEST_F(Paint, HidingReleasesTheBuffersOfTheLaidOutChildren)
{
    TestFrame* frame = MakeFrame(u"frame", 120, 80);
    ASSERT_NE(frame, nullptr);
    CKvWndSimple* panel = MakeChild(frame, u"panel", RECT {0, 0, 120, 80});
    panel->SetLayout(new CKvBorderLayout(0, 0), true);
    CKvWndSimple* north = MakeChild(panel, u"north");
    CKvWndSimple* centre = MakeChild(panel, u"centre");
    // loose is a child window of the panel like the other two but is not added to the layout
    // below, and that difference decides what happens to its buffer.
    CKvWndSimple* loose = MakeChild(panel, u"loose");
    for (CKvWndSimple* child : {north, centre, loose}) {
        child->SetDoubleBuffered(true);
        SetBackground(child, 0, 0, 255);
    }
    panel->AddChild(north, CKvBorderLayout::kNorth, false);
    panel->AddChild(centre, CKvBorderLayout::kCenter, true);
    // Reading a pixel has the child painted, which gives its buffer a bitmap. Without this step
    // the null checks after hiding would prove nothing.
    for (CKvWndSimple* child : {north, centre, loose}) {
        EXPECT_EQ(headless::Pixel(child->GetSafeHwnd(), POINT {1, 1}), kBlue);
        ASSERT_NE(child->GetBackBuffer()->GetMemoryDC(), nullptr) << Narrow(NameOf(child));
    }

    // The panel has no buffer of its own; its laid-out children's buffers are released, a child
    // outside the layout keeps its bitmap.
    panel->SetVisible(false, false, false);
    EXPECT_EQ(north->GetBackBuffer()->GetMemoryDC(), nullptr);
    EXPECT_EQ(centre->GetBackBuffer()->GetMemoryDC(), nullptr);
    EXPECT_NE(loose->GetBackBuffer()->GetMemoryDC(), nullptr);
    frame->DestroyWindow();
}

// Setting 0 draws no mark, 1 draws it when it is wanted and 2 draws it either way. A component
// without focus traversal shows none, even at 2.
TEST_F(Paint, FocusMarkFollowsTheDrawSetting)
{
    struct Case {
        INT draw;
        bool wanted;
        bool traversable;
        bool shown;
    };
    const Case cases[] = {
        {0, true, true, false},
        {1, false, true, false},
        {1, true, true, true},
        {2, false, true, true},
        {2, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << "draw " << c.draw << " wanted " << c.wanted << " traversable " << c.traversable);
        PutDefault(u"ui.focus.draw", c.draw);
        PutDefault(u"ui.focus.style", PS_SOLID);
        CKvWndSimple* field = WhiteChild(u"field", RECT {10, 10, 90, 40});
        ASSERT_NE(field, nullptr);
        field->SetFocusTraversable(c.traversable);
        // Sets the focused state directly, so the test does not depend on which window has the
        // real input focus.
        field->SetStateBits(CKvContainer::kFocused);
        field->SetFocusMarkWanted(c.wanted);
        // This answer leaves focus traversal out: in the last row it is true although no mark is
        // drawn.
        EXPECT_EQ(field->IsFocusMarkShown(), c.draw == 2 || (c.draw == 1 && c.wanted));
        InvalidateRect(field->GetSafeHwnd(), nullptr, TRUE);

        // The mark runs two pixels inside the client rectangle.
        const std::uint32_t expected = c.shown ? kBlack : kWhite;
        // The field is 80 x 30, so the lines run at x 2, at y 2 and at y 30 - 2 = 28. White at x 1
        // and in the middle shows that the mark is a thin outline.
        EXPECT_EQ(headless::Pixel(field->GetSafeHwnd(), POINT {2, 15}), expected);
        EXPECT_EQ(headless::Pixel(field->GetSafeHwnd(), POINT {40, 2}), expected);
        EXPECT_EQ(headless::Pixel(field->GetSafeHwnd(), POINT {40, 28}), expected);
        EXPECT_EQ(headless::Pixel(field->GetSafeHwnd(), POINT {1, 15}), kWhite);
        EXPECT_EQ(headless::Pixel(field->GetSafeHwnd(), POINT {40, 15}), kWhite);
        CloseFrameOf(field);
    }
}

// RepaintFocusMark must draw the mark at once, without waiting for the window's next paint.
TEST_F(Paint, FocusMarkIsDrawnWithoutARepaint)
{
    PutDefault(u"ui.focus.draw", 1);
    PutDefault(u"ui.focus.style", PS_SOLID);
    CKvWndSimple* field = WhiteChild(u"field", RECT {10, 10, 90, 40});
    ASSERT_NE(field, nullptr);
    field->SetFocusTraversable(true);
    field->SetStateBits(CKvContainer::kFocused);
    const HWND window = field->GetSafeHwnd();
    // The setting is 1 and the mark is not wanted yet, so this call must leave the field white.
    field->RepaintFocusMark();
    EXPECT_EQ(headless::Pixel(window, POINT {2, 15}), kWhite);

    field->SetStateBits(CKvContainer::kFocusMarkWanted);
    // With the window validated no ordinary paint is pending, so the black pixel below has to come
    // from RepaintFocusMark itself.
    ValidateRect(window, nullptr);
    field->RepaintFocusMark();
    EXPECT_EQ(headless::Pixel(window, POINT {2, 15}), kBlack);
    EXPECT_EQ(headless::Pixel(window, POINT {40, 15}), kWhite);
}

TEST_F(Paint, DefaultButtonIsFramedWithoutFocus)
{
    CKvWndSimple* button = WhiteChild(u"ok", RECT {10, 10, 90, 40});
    ASSERT_NE(button, nullptr);
    button->SetDefaultButton(true);
    const HWND window = button->GetSafeHwnd();
    // The button is 80 x 30, so its last column is 79 and its last row 29. The frame takes the
    // outermost pixels and is one pixel thick, since (1, 1) is white again.
    for (POINT edge : {POINT {0, 0}, POINT {79, 15}, POINT {40, 29}, POINT {0, 29}})
        EXPECT_EQ(headless::Pixel(window, edge), kBlack) << edge.x << "," << edge.y;
    EXPECT_EQ(headless::Pixel(window, POINT {1, 1}), kWhite);
    EXPECT_EQ(headless::Pixel(window, POINT {40, 15}), kWhite);
}

// Sets just the centre part and tries the layouts on it. The picture is one plain green, so tiling
// and stretching look alike here; the next test tells them apart.
TEST_F(Paint, ImageLayoutsPlaceTheCentrePart)
{
    struct Case {
        INT mode;
        std::vector<POINT> green;
        std::vector<POINT> white;
    };
    // The panel is 100 x 50. In mode 3 the 20 x 10 picture covers x 40 to 59 and y 20 to 29, and
    // the white probes beside it lie one pixel outside.
    const Case cases[] = {
        // Centred at natural size: (100 - 20) / 2, (50 - 10) / 2.
        {3, {{40, 20}, {59, 29}}, {{39, 20}, {60, 29}, {40, 19}, {40, 30}, {0, 0}}},
        {2, {{0, 0}, {99, 49}, {50, 25}}, {}},
        {1, {{0, 0}, {99, 49}}, {}},
        // No part but the centre: the centre fills the whole client.
        {5, {{0, 0}, {99, 49}}, {}},
        {0, {}, {{0, 0}, {50, 25}}},
    };
    const auto picture = GreenPicture(u"paint-centre");
    ASSERT_TRUE(picture->IsLoaded());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        CKvWndSimple* panel = WhiteChild(u"panel", RECT {10, 10, 110, 60});
        ASSERT_NE(panel, nullptr);
        panel->SetPaintBackgroundColor(true);
        // Parts are placed by row and column in a grid of three by three, so (1, 1) is the centre.
        // The icon names its picture by the cache key used above.
        ASSERT_TRUE(panel->SetImagePart(new CKvImageIcon(u"paint-centre"), 1, 1, 0));
        panel->SetImageLayout(c.mode);
        InvalidateRect(panel->GetSafeHwnd(), nullptr, TRUE);
        for (POINT at : c.green)
            EXPECT_EQ(headless::Pixel(panel->GetSafeHwnd(), at), kGreen) << at.x << "," << at.y;
        for (POINT at : c.white)
            EXPECT_EQ(headless::Pixel(panel->GetSafeHwnd(), at), kWhite) << at.x << "," << at.y;
        CloseFrameOf(panel);
    }
}

// Gives the nine parts colours of their own and the centre two halves, so that a probe tells which
// part covers it and whether the centre is tiled or stretched.
TEST_F(Paint, ImageLayoutsOverTheNinePartSet)
{
    // Corners 4 x 4, top and bottom edges 1 x 4, side edges 4 x 1, a centre of 20 x 10 whose
    // left half is cyan and right half grey, each part in a colour of its own.
    constexpr std::uint32_t kCentreLeft = 0x00FFFF;
    constexpr std::uint32_t kCentreRight = 0x808080;
    // Indexed row by row: i / 3 is the row and i % 3 the column, so 0 is the top-left corner, 4
    // the centre and 8 the bottom-right corner. Entry 4 is not used, as the centre takes its two
    // colours from above.
    const std::uint32_t colours[9]
        = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0, 0x800000, 0x008000, 0x000080, 0x808000};
    const SIZE sizes[9]
        = {{4, 4}, {1, 4}, {4, 4}, {4, 1}, {20, 10}, {4, 1}, {4, 4}, {1, 4}, {4, 4}};
    std::vector<std::unique_ptr<CKvBufferedImage>> pictures;
    std::vector<std::u16string> keys;
    for (int i = 0; i < 9; ++i) {
        keys.push_back(u"nine-" + std::u16string(1, char16_t(u'0' + i)));
        pictures.push_back(i == 4
                ? Picture(keys.back().c_str(), 20, 10, kCentreLeft, kCentreRight)
                : Picture(keys.back().c_str(), sizes[i].cx, sizes[i].cy, colours[i], colours[i]));
        ASSERT_TRUE(pictures.back()->IsLoaded());
    }
    struct Case {
        INT mode;
        std::vector<std::pair<POINT, std::uint32_t>> probes;
    };
    // Points one pixel in from the corners of the 100 x 50 client, inside the 4 x 4 corner parts:
    // x 98, for example, lies in the columns 96 to 99.
    const std::vector<std::pair<POINT, std::uint32_t>> corners {
        {{1, 1}, colours[0]}, {{98, 1}, colours[2]}, {{1, 48}, colours[6]}, {{98, 48}, colours[8]}};
    // Adds the corner probes to a row's own and, if edges is true, one probe in the middle of each
    // side. Mode 3 passes false, because it draws the corners but leaves the edges white.
    const auto with = [&](std::vector<std::pair<POINT, std::uint32_t>> probes, bool edges) {
        probes.insert(probes.end(), corners.begin(), corners.end());
        if (edges)
            probes.insert(probes.end(),
                {{{50, 1}, colours[1]}, {{1, 25}, colours[3]}, {{98, 25}, colours[5]},
                    {{50, 48}, colours[7]}});
        return probes;
    };
    // The halves tell tiling from scaling. In mode 5 the centre starts at x 4, so x 90 is 86
    // columns in, and 86 mod 20 = 6 falls in the cyan half. In mode 7 one centre covers the 92
    // columns from 4 to 95 and changes colour at x 50, so x 16 is cyan and x 90 grey.
    const Case cases[] = {
        // Stretched to the client: the centre's halves meet in the middle.
        {1,
            {{{10, 25}, kCentreLeft}, {{49, 25}, kCentreLeft}, {{51, 25}, kCentreRight},
                {{99, 49}, kCentreRight}}},
        // Tiled from the client's corner.
        {2, {{{5, 5}, kCentreLeft}, {{15, 5}, kCentreRight}, {{25, 45}, kCentreLeft}}},
        {3,
            with({{{40, 20}, kCentreLeft}, {{59, 29}, kCentreRight}, {{50, 10}, kWhite},
                     {{39, 25}, kWhite}, {{50, 1}, kWhite}},
                false)},
        // Vertical: the top edge part at the top-left, the bottom one below the centre column,
        // which is as wide as the centre part.
        {4,
            {{{0, 0}, colours[1]}, {{0, 3}, colours[1]}, {{1, 0}, kWhite}, {{5, 4}, kCentreLeft},
                {{15, 25}, kCentreRight}, {{5, 45}, kCentreLeft}, {{0, 46}, colours[7]},
                {{1, 46}, kWhite}, {{25, 25}, kWhite}, {{98, 1}, kWhite}}},
        // Horizontal: the side parts at the top, the centre row as high as the centre part.
        {6,
            {{{0, 0}, colours[3]}, {{0, 1}, kWhite}, {{96, 0}, colours[5]}, {{99, 0}, colours[5]},
                {{96, 1}, kWhite}, {{4, 0}, kCentreLeft}, {{14, 9}, kCentreRight},
                {{95, 5}, kCentreRight}, {{50, 10}, kWhite}}},
        // Nine parts: the centre tiled from the corner of its space.
        {5, with({{{5, 5}, kCentreLeft}, {{16, 25}, kCentreRight}, {{90, 25}, kCentreLeft}}, true)},
        // Scaled: the centre drawn once over its whole space.
        {7, with({{{5, 5}, kCentreLeft}, {{16, 25}, kCentreLeft}, {{90, 25}, kCentreRight}}, true)},
        {0, {{{1, 1}, kWhite}, {{50, 25}, kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        CKvWndSimple* panel = WhiteChild(u"panel", RECT {10, 10, 110, 60});
        ASSERT_NE(panel, nullptr);
        panel->SetPaintBackgroundColor(true);
        // Each row makes new icons for its new panel. They find the same pictures by key, since
        // the pictures vector lives on past the loop.
        for (int i = 0; i < 9; ++i)
            ASSERT_TRUE(panel->SetImagePart(new CKvImageIcon(keys[i].c_str()), i / 3, i % 3, 0));
        panel->SetImageLayout(c.mode);
        InvalidateRect(panel->GetSafeHwnd(), nullptr, TRUE);
        for (const auto& [at, colour] : c.probes)
            EXPECT_EQ(headless::Pixel(panel->GetSafeHwnd(), at), colour) << at.x << "," << at.y;
        CloseFrameOf(panel);
    }
}

// A component whose look asks for no image background.
class NoImageLook : public CKvWndSimple {
public:
    NoImageLook()
        : CKvWndSimple(0, nullptr)
    {
    }
    // A fixed answer, whatever image layout is set on the component, so the test controls the look
    // without a skin.
    INT GetLookState() const override { return kNoImageLook; }
};

// With this look, an image layout paints neither the picture nor the background colour. Layout 0
// still paints the colour, and the border is drawn over it.
TEST_F(Paint, NoImageLookAndBorderThroughTheGraphicsInterface)
{
    const auto picture = GreenPicture(u"paint-look");
    // The unique_ptr keeps the border for the whole test, while look is given just the bare
    // pointer.
    const auto border = std::make_unique<CKvLineBorder>(GetColorRGB(0, 0, 0));
    border->SetInset(1);
    TestFrame* frame = MakeFrame(u"frame", 120, 80);
    ASSERT_NE(frame, nullptr);
    SetBackground(frame, 255, 255, 255);
    auto* look = new NoImageLook;
    ASSERT_TRUE(look->Create(RECT {10, 10, 110, 60}, frame, u"", u"look", WS_CHILD | WS_VISIBLE));
    SetBackground(look, 255, 0, 0);
    look->SetPaintBackgroundColor(true);
    look->SetImagePart(new CKvImageIcon(u"paint-look"), 1, 1, 0);
    const HWND window = look->GetSafeHwnd();

    // Image modes paint nothing at all, not even the colour.
    look->SetImageLayout(2);
    InvalidateRect(window, nullptr, TRUE);
    // Nothing paints the background here, so the test fixes no colour for this pixel and just
    // rules out the two that must not appear.
    EXPECT_NE(headless::Pixel(window, POINT {50, 25}), kRed);
    EXPECT_NE(headless::Pixel(window, POINT {50, 25}), kGreen);

    // Mode 0 takes the first state's colour.
    look->SetImageLayout(0);
    look->SetBorder(border.get(), false);
    InvalidateRect(window, nullptr, TRUE);
    EXPECT_EQ(headless::Pixel(window, POINT {50, 25}), kRed);
    // look is 100 x 50, so column 0 and row 49 are outermost pixels, which the line border covers.
    EXPECT_EQ(headless::Pixel(window, POINT {0, 25}), kBlack);
    EXPECT_EQ(headless::Pixel(window, POINT {50, 49}), kBlack);
    // The frame and look in it go before border leaves scope, so look is not left with a dangling
    // border.
    frame->DestroyWindow();
}

} // namespace
} // namespace toolkittest
