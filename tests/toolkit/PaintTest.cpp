/*
 * Checks the toolkit's painting by reading single pixels back. Most tests build a small frame with
 * child components, change a colour, state or layout, invalidate a window and compare chosen
 * points with the expected colours; one paints into a memory bitmap instead. The fixture's helpers
 * make a white child in a white frame, so that whatever is painted stands out, and close that
 * frame again through the child. Points are in the client coordinates of the window being read,
 * and they are picked on both sides of an edge where the exact place matters.
 */
#include "framework/graphics/CKvBackPersDC.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/CKvImageIcon.h"
#include "framework/graphics/CKvLineBorder.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "platform/gdi/Gdi.h"
#include "tests/toolkit/ComponentFixture.h"
#include "tools/imagebuilder/BmpBuilder.h"

namespace toolkittest {
namespace {

// Written as 0xRRGGBB for comparison with headless::Pixel. CDC::GetPixel gives a COLORREF with red
// in the low byte, so the memory bitmap test compares with RGB() instead: blue is 0x0000FF here
// but 0xFF0000 there.
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kCyan = 0x00FFFF;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kGreen = 0x00FF00;

// A plain green picture of 20 x 10 pixels, in the bitmap cache under its key.
std::unique_ptr<CKvBufferedImage> GreenPicture(const WCHAR* key)
{
    // A negative height means rows from the top down. A row is 20 * 3 = 60 bytes, already a
    // multiple of four, so it needs no padding.
    DibSource dib;
    dib.width = 20;
    dib.height = -10;
    dib.bitCount = 24;
    for (int i = 0; i < 20 * 10; ++i)
        dib.rows.insert(dib.rows.end(), {0, 255, 0});
    return CKvBufferedImage::CreateFromMemory(key, BuildBmp(dib));
}

// Fixture of the paint tests, with shortcuts for colours, white windows and UI defaults.
class Paint : public ToolkitTest {
protected:
    static void SetBackground(CKvContainer* component, INT red, INT green, INT blue)
    {
        component->SetColor(0, nullptr, GetColorRGB(red, green, blue));
    }

    // A white child in a new white frame of 120 x 80.
    static CKvWndSimple* WhiteChild(const WCHAR* name, RECT rect)
    {
        // The frame is not returned; CloseFrameOf finds it as the child's parent window. A failure
        // to make the frame or the child gives null.
        TestFrame* frame = MakeFrame(u"frame", 120, 80);
        if (!frame)
            return nullptr;
        SetBackground(frame, 255, 255, 255);
        CKvWndSimple* child = MakeChild(frame, name, rect);
        if (child)
            SetBackground(child, 255, 255, 255);
        return child;
    }

    static void CloseFrameOf(CKvWndSimple* child)
    {
        // Destroying the frame destroys its child windows too, so the child must not be used after
        // this.
        DestroyWindow(GetParent(child->GetSafeHwnd()));
    }

    static void PutDefault(const WCHAR* key, INT value)
    {
        CreateUIManager();
        GetUIManager()->GetDefaults()->Put(key, KvUIValue::Number(value));
    }
};

TEST_F(Paint, ChildrenPaintOverTheirParentAndTransparentOnesShowIt)
{
    struct Case {
        const char* name;
        bool parentBuffered;
        bool transparentPanel; // the transparent child sits in a transparent panel
    };
    // Crosses the two ways a transparent child can get its background with one or two transparent
    // levels above the frame.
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
            // Now relative to the panel: the glass sits at (70 + 10, 5 + 10) = (80, 15) of the
            // frame. Its size stays 50 by 30, so the probes below fit both arrangements.
            place = RECT {10, 10, 60, 40};
        }
        CKvWndSimple* glass = MakeChild(holder, u"glass", place);
        glass->SetTransparent(true);
        // Its own colour must not cover what lies behind.
        SetBackground(glass, 0, 255, 0);

        EXPECT_EQ(headless::Pixel(frame->GetSafeHwnd(), POINT {5, 5}), kRed);
        EXPECT_EQ(headless::Pixel(opaque->GetSafeHwnd(), POINT {20, 10}), kBlue);
        // (0, 0) and (49, 29) are opposite corners of the 50 by 30 glass; red at both means the
        // frame shows through and the glass's green was not used.
        EXPECT_EQ(headless::Pixel(glass->GetSafeHwnd(), POINT {0, 0}), kRed);
        EXPECT_EQ(headless::Pixel(glass->GetSafeHwnd(), POINT {49, 29}), kRed);

        // Repainted alone, the transparent child repaints what lies behind it, or copies it
        // from the frame's back buffer, which still holds the colour the frame last painted.
        SetBackground(frame, 0, 255, 255);
        InvalidateRect(glass->GetSafeHwnd(), nullptr, TRUE);
        EXPECT_EQ(
            headless::Pixel(glass->GetSafeHwnd(), POINT {25, 15}), c.parentBuffered ? kRed : kCyan);
        // Only the glass was invalidated, so the frame's own pixel keeps the red although its
        // colour is now cyan.
        EXPECT_EQ(headless::Pixel(frame->GetSafeHwnd(), POINT {5, 5}), kRed);
        // Each case builds its own windows, so these go before the next one starts.
        frame->DestroyWindow();
    }
}

TEST_F(Paint, PaintTreeAtAnOffsetKeepsTheOriginAcrossTheParentRepaint)
{
    TestFrame* frame = MakeFrame(u"frame", 120, 80);
    ASSERT_NE(frame, nullptr);
    CKvWndSimple* panel = MakeChild(frame, u"panel", RECT {10, 10, 60, 40});
    SetBackground(panel, 0, 0, 255);
    CKvWndSimple* glass = MakeChild(panel, u"glass", RECT {10, 10, 30, 20});
    glass->SetTransparent(true);
    // The default button's black outline is the one thing the glass itself draws here, and so it
    // marks where the glass's origin fell.
    glass->SetDefaultButton(true);

    const HDC screen = GetDC(nullptr);
    CDC memory;
    memory.Attach(::CreateCompatibleDC(screen));
    // Made for the screen's DC, because a bitmap compatible with a new memory DC would be
    // monochrome.
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 60, 40);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ previous = memory.SelectObject(bitmap);
    const RECT all {0, 0, 60, 40};
    // White shows which pixels the painting leaves alone.
    memory.FillSolidRect(&all, RGB(255, 255, 255));
    // The glass's (0, 0) lands on (10, 10) of the bitmap, where the panel's (10, 10) lands too.
    const POINT offset {-10, -10};
    glass->PaintTree(&memory, &offset);

    // The panel is 50 by 30 with its origin at (0, 0) of the bitmap, so (49, 29) is its last pixel
    // and (50, 30) lies just outside and stays white.
    EXPECT_EQ(memory.GetPixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(memory.GetPixel(49, 29), RGB(0, 0, 255));
    EXPECT_EQ(memory.GetPixel(50, 30), RGB(255, 255, 255));
    // The frame after the panel's repaint is drawn at the glass's own origin.
    EXPECT_EQ(memory.GetPixel(10, 10), RGB(0, 0, 0));
    // The glass is 20 by 10 from (10, 10), so its last pixel is (29, 19). Inside the outline at
    // (20, 15), and just outside it at (9, 9), the panel's blue remains.
    EXPECT_EQ(memory.GetPixel(29, 19), RGB(0, 0, 0));
    EXPECT_EQ(memory.GetPixel(20, 15), RGB(0, 0, 255));
    EXPECT_EQ(memory.GetPixel(9, 9), RGB(0, 0, 255));
    // SetViewportOrg returns the origin it replaces, so zeros show that PaintTree put the origin
    // back.
    const POINT left = memory.SetViewportOrg(0, 0);
    EXPECT_EQ(left.x, 0);
    EXPECT_EQ(left.y, 0);

    // The bitmap has to be selected out of the DC before it can be deleted, and Detach takes the
    // DC from the CDC object so that it can be deleted here.
    memory.SelectObject(previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory.Detach());
}

TEST_F(Paint, TransparentChildMakesAnUnpaintedBufferedParentPaintFirst)
{
    TestFrame* frame = MakeFrame(u"frame", 120, 80);
    ASSERT_NE(frame, nullptr);
    CKvWndSimple* panel = MakeChild(frame, u"panel", RECT {0, 0, 120, 80});
    panel->SetDoubleBuffered(true);
    SetBackground(panel, 0, 0, 255);
    CKvWndSimple* glass = MakeChild(panel, u"glass", RECT {20, 20, 60, 40});
    glass->SetTransparent(true);
    // The panel has painted blue into its buffer by now, so there is a bitmap for hiding to give
    // back.
    EXPECT_EQ(headless::Pixel(glass->GetSafeHwnd(), POINT {5, 5}), kBlue);

    // Hiding gives the bitmap back; the buffer object stays for the next paint.
    panel->SetVisible(false, false, false);
    ASSERT_NE(panel->GetBackBuffer(), nullptr);
    // The outer call returns the buffer object, the inner one the bitmap it holds.
    EXPECT_EQ(panel->GetBackBuffer()->GetBackBuffer(), nullptr);
    EXPECT_EQ(panel->GetBackBuffer()->GetMemoryDC(), nullptr);

    // The panel now has a new colour it never painted: the child has it painted and copies it.
    SetBackground(panel, 255, 0, 0);
    panel->SetVisible(true, false, false);
    // Cancels the panel's own pending paint, so that red can reach the glass only if painting the
    // glass makes the panel paint first.
    ValidateRect(panel->GetSafeHwnd(), nullptr);
    InvalidateRect(glass->GetSafeHwnd(), nullptr, TRUE);
    EXPECT_EQ(headless::Pixel(glass->GetSafeHwnd(), POINT {5, 5}), kRed);
    EXPECT_NE(panel->GetBackBuffer()->GetMemoryDC(), nullptr);

    // Switching double buffering off drops the buffer object itself, unlike hiding, which drops
    // only its bitmap.
    panel->SetDoubleBuffered(false);
    EXPECT_EQ(panel->GetBackBuffer(), nullptr);
}

TEST_F(Paint, FocusMarkFollowsTheDrawSetting)
{
    struct Case {
        INT draw;
        bool wanted;
        bool traversable;
        bool shown;
    };
    // Setting 0 hides the mark, 1 follows the wanted flag and 2 shows it regardless. The last row
    // has a component that cannot take the focus by traversal: no mark is painted even with
    // setting 2.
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
        // A solid pen leaves no gaps, so any point on the line can be probed.
        PutDefault(u"ui.focus.style", PS_SOLID);
        CKvWndSimple* field = WhiteChild(u"field", RECT {10, 10, 90, 40});
        ASSERT_NE(field, nullptr);
        field->SetFocusTraversable(c.traversable);
        // Sets the state bit directly; the window is not given the real input focus.
        field->SetStateBits(CKvContainer::kFocused);
        field->SetFocusMarkWanted(c.wanted);
        // This answer depends on the setting and the wanted flag only. In the last case it is true
        // although nothing is painted, because traversability is left to the painting.
        EXPECT_EQ(field->IsFocusMarkShown(), c.draw == 2 || (c.draw == 1 && c.wanted));
        InvalidateRect(field->GetSafeHwnd(), nullptr, TRUE);

        // The mark runs two pixels inside the client rectangle.
        const std::uint32_t expected = c.shown ? kBlack : kWhite;
        // The client is 80 by 30. The left and top lines run at 2 and the bottom line at 30 - 2 =
        // 28; the pixel at 1 and the middle stay white.
        EXPECT_EQ(headless::Pixel(field->GetSafeHwnd(), POINT {2, 15}), expected);
        EXPECT_EQ(headless::Pixel(field->GetSafeHwnd(), POINT {40, 2}), expected);
        EXPECT_EQ(headless::Pixel(field->GetSafeHwnd(), POINT {40, 28}), expected);
        EXPECT_EQ(headless::Pixel(field->GetSafeHwnd(), POINT {1, 15}), kWhite);
        EXPECT_EQ(headless::Pixel(field->GetSafeHwnd(), POINT {40, 15}), kWhite);
        CloseFrameOf(field);
    }
}

TEST_F(Paint, FocusMarkIsDrawnWithoutARepaint)
{
    PutDefault(u"ui.focus.draw", 1);
    PutDefault(u"ui.focus.style", PS_SOLID);
    CKvWndSimple* field = WhiteChild(u"field", RECT {10, 10, 90, 40});
    ASSERT_NE(field, nullptr);
    field->SetFocusTraversable(true);
    field->SetStateBits(CKvContainer::kFocused);
    const HWND window = field->GetSafeHwnd();
    // With setting 1 and the mark not wanted, this call must draw nothing.
    field->RepaintFocusMark();
    EXPECT_EQ(headless::Pixel(window, POINT {2, 15}), kWhite);

    field->SetStateBits(CKvContainer::kFocusMarkWanted);
    // With no paint pending, black pixels can come only from RepaintFocusMark.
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
    // The button is 80 by 30, so its last column is 79 and its last row 29. The outline is one
    // pixel wide: (1, 1) is white again.
    for (POINT edge : {POINT {0, 0}, POINT {79, 15}, POINT {40, 29}, POINT {0, 29}})
        EXPECT_EQ(headless::Pixel(window, edge), kBlack) << edge.x << "," << edge.y;
    EXPECT_EQ(headless::Pixel(window, POINT {1, 1}), kWhite);
    EXPECT_EQ(headless::Pixel(window, POINT {40, 15}), kWhite);
}

TEST_F(Paint, ImageLayoutsPlaceTheCentrePart)
{
    // The points that must be green, from the picture, and white, from the background, for a
    // layout mode.
    struct Case {
        INT mode;
        std::vector<POINT> green;
        std::vector<POINT> white;
    };
    // The panel is 100 by 50, so (99, 49) is its last pixel. In mode 3 the picture covers columns
    // 40 to 59 and rows 20 to 29, and the white points lie just outside. For the filling modes, a
    // plain green picture cannot tell stretching from tiling.
    const Case cases[] = {
        // Centred at natural size: (100 - 20) / 2, (50 - 10) / 2.
        {3, {{40, 20}, {59, 29}}, {{39, 20}, {60, 29}, {40, 19}, {40, 30}, {0, 0}}},
        {2, {{0, 0}, {99, 49}, {50, 25}}, {}},
        {1, {{0, 0}, {99, 49}}, {}},
        // No part but the centre: the centre fills the whole client.
        {5, {{0, 0}, {99, 49}}, {}},
        {0, {}, {{0, 0}, {50, 25}}},
    };
    // The icons below name the picture only by this key, so it is loaded first and kept for the
    // whole loop.
    const auto picture = GreenPicture(u"paint-centre");
    ASSERT_TRUE(picture->IsLoaded());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        CKvWndSimple* panel = WhiteChild(u"panel", RECT {10, 10, 110, 60});
        ASSERT_NE(panel, nullptr);
        // Lets the white background show where the picture does not reach, and everywhere in mode
        // 0.
        panel->SetPaintBackgroundColor(true);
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

// A component whose look asks for no image background.
class NoImageLook : public CKvWndSimple {
public:
    NoImageLook()
        : CKvWndSimple(0, nullptr)
    {
    }
    // The fixed answer is the only difference from the base class, so differences in painting come
    // from it.
    INT GetLookState() const override { return kNoImageLook; }
};

TEST_F(Paint, NoImageLookAndBorderThroughTheGraphicsInterface)
{
    const auto picture = GreenPicture(u"paint-look");
    const auto border = std::make_unique<CKvLineBorder>(GetColorRGB(0, 0, 0));
    border->SetInset(1);
    TestFrame* frame = MakeFrame(u"frame", 120, 80);
    ASSERT_NE(frame, nullptr);
    SetBackground(frame, 255, 255, 255);
    // Created by hand because MakeChild makes only plain CKvWndSimple objects.
    auto* look = new NoImageLook;
    ASSERT_TRUE(look->Create(RECT {10, 10, 110, 60}, frame, u"", u"look", WS_CHILD | WS_VISIBLE));
    SetBackground(look, 255, 0, 0);
    look->SetPaintBackgroundColor(true);
    // A real picture is set, so the absence of green below means that it was skipped and not that
    // there was none.
    look->SetImagePart(new CKvImageIcon(u"paint-look"), 1, 1, 0);
    const HWND window = look->GetSafeHwnd();

    // Image modes paint nothing at all, not even the colour.
    look->SetImageLayout(2);
    InvalidateRect(window, nullptr, TRUE);
    EXPECT_NE(headless::Pixel(window, POINT {50, 25}), kRed);
    EXPECT_NE(headless::Pixel(window, POINT {50, 25}), kGreen);

    // Mode 0 takes the first state's colour.
    look->SetImageLayout(0);
    // The unique_ptr keeps ownership of the border and outlives the frame, which is destroyed at
    // the end of the test.
    look->SetBorder(border.get(), false);
    InvalidateRect(window, nullptr, TRUE);
    EXPECT_EQ(headless::Pixel(window, POINT {50, 25}), kRed);
    // The component is 100 by 50: column 0 and row 49 are its outermost pixels, where the black
    // border covers the red.
    EXPECT_EQ(headless::Pixel(window, POINT {0, 25}), kBlack);
    EXPECT_EQ(headless::Pixel(window, POINT {50, 49}), kBlack);
    frame->DestroyWindow();
}

} // namespace
} // namespace toolkittest
