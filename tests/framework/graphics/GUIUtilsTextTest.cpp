/*
 * Checks how text is measured, fitted, wrapped, aligned, shortened and drawn, by comparing
 * measured widths with the pixels that appear. Expected positions are computed from the test
 * font's own widths and line height, so no font metrics are written into the cases. One cached
 * font serves for measuring and for drawing, and the two must agree for the bounds to hold.
 * Anti-aliasing is off wherever exact pixel colours are compared.
 */
#include "framework/base/CKvString.h"
#include "framework/graphics/CKvBackPersDC.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/TextEllipsis.h"
#include "platform/text/Text.h"
#include "tests/framework/graphics/FakeComponent.h"
#include "tests/framework/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using graphicstest::Canvas;

constexpr COLORREF kWhite = RGB(255, 255, 255);

CKvFont* TestFont()
{
    // The same arguments give the same cached object each time, so callers may compare it and must
    // not delete it.
    return GetFontCache()->GetFont(u"Tahoma", 10, 0, 0, FW_NORMAL, 0, 0, 0, -1);
}

// Passes the length explicitly, so a prefix taken as a view can be measured though no terminator
// follows it.
int WidthOf(Canvas& canvas, std::u16string_view text)
{
    SIZE size {0, 0};
    CKvGUIUtils::GetTextExtent(text.data(), int(text.size()), TestFont(), canvas.Dc(), &size);
    return size.cx;
}

// A canvas with the test font selected, transparent text, anti-aliasing off.
struct TextCanvas : Canvas {
    // The font is selected before the line height is read; otherwise the height would belong to
    // the DC's default font. Turning anti-aliasing off is a general setting and is not undone when
    // the canvas goes.
    TextCanvas(int width, int height)
        : Canvas(width, height)
    {
        SetTextAntialiasing(false);
        CKvGUIUtils::SelectFont(Dc(), TestFont());
        SetBkMode(Handle(), TRANSPARENT);
        SIZE size {0, 0};
        GetTextExtentPoint32W(Handle(), u"X", 1, &size);
        lineHeight = size.cy;
    }
    int lineHeight = 0;
};

TEST(GUIUtilsText, FitTextLengthFindsTheLongestPrefixThatFits)
{
    TextCanvas canvas(10, 10);
    const std::u16string text = u"The quick brown fox jumps over the lazy dog";
    const int length = int(text.size());
    EXPECT_EQ(CKvGUIUtils::FitTextLength(text.c_str(), -1, 0, TestFont(), canvas.Dc()), 0);
    // One pixel less than the first letter needs, so not even one unit fits.
    EXPECT_EQ(CKvGUIUtils::FitTextLength(
                  text.c_str(), -1, WidthOf(canvas, u"T") - 1, TestFont(), canvas.Dc()),
        0);
    // A length of -1 measures up to the terminator, and with room to spare the whole text fits.
    EXPECT_EQ(CKvGUIUtils::FitTextLength(text.c_str(), -1, 10000, TestFont(), canvas.Dc()), length);
    EXPECT_EQ(CKvGUIUtils::FitTextLength(nullptr, -1, 100, TestFont(), canvas.Dc()), 0);
    for (int count = 1; count <= length; count += 3) {
        SCOPED_TRACE(count);
        // The width is exactly that of the prefix, so at least count units must fit. This catches
        // a search that stops one short.
        const int width = WidthOf(canvas, std::u16string_view(text).substr(0, std::size_t(count)));
        // A null DC must give the same measure as the canvas, whose widths are used for the
        // comparison.
        const int fitted
            = CKvGUIUtils::FitTextLength(text.c_str(), length, width, TestFont(), nullptr);
        EXPECT_GE(fitted, count);
        EXPECT_LE(WidthOf(canvas, std::u16string_view(text).substr(0, std::size_t(fitted))), width);
        if (fitted < length) {
            // Proves that the prefix is the longest one: with one more unit the text is wider than
            // allowed.
            EXPECT_GT(WidthOf(canvas, std::u16string_view(text).substr(0, std::size_t(fitted + 1))),
                width);
        }
    }
}

TEST(GUIUtilsText, LinesWrapAtSpacesAndBreakAtEachLineEnd)
{
    struct Case {
        const char* name;
        std::u16string text;
        UINT flags;
        int lines;
    };
    TextCanvas canvas(300, 200);
    // Just enough room for "alpha beta", so the four words take three lines: "alpha beta", "gamma"
    // and "delta".
    const int narrow = WidthOf(canvas, u"alpha beta") + 2;
    const Case cases[] = {
        {"one line", u"alpha", 0, 1},
        {"wrapped at spaces", u"alpha beta gamma delta", 0, 3},
        {"CR LF, LF and CR", u"one\r\ntwo\nthree\rfour", 0, 4},
        {"a word wider than the rectangle", u"alphabetagammadelta", 0, 1},
        {"single line never wraps", u"alpha beta gamma delta", CKvGUIUtils::kSingleLine, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.Fill(kWhite);
        RECT rect {10, 20, 10 + narrow, 200};
        const int bottom = CKvGUIUtils::DrawText(canvas.Dc(), c.text.c_str(), -1, &rect, c.flags);
        // The result is the y position below the last line, not a height: three lines from top 20
        // end at 20 plus three line heights.
        EXPECT_EQ(bottom, 20 + c.lines * canvas.lineHeight);
        for (int line = 0; line < c.lines; ++line)
            EXPECT_TRUE(canvas.HasInkIn(
                RECT {0, 20 + line * canvas.lineHeight, 300, 20 + (line + 1) * canvas.lineHeight},
                kWhite))
                << "line " << line;
        // No further line may have been drawn below the position returned.
        EXPECT_FALSE(canvas.HasInkIn(RECT {0, bottom, 300, 200}, kWhite));
    }
    RECT rect {0, 0, 100, 100};
    // Empty and null text put out no line, so with a top of 0 the result is 0.
    EXPECT_EQ(CKvGUIUtils::DrawText(canvas.Dc(), u"", -1, &rect, 0), 0);
    EXPECT_EQ(CKvGUIUtils::DrawText(canvas.Dc(), nullptr, -1, &rect, 0), 0);
}

TEST(GUIUtilsText, AlignmentAndVerticalCentreNeverBelowZero)
{
    TextCanvas canvas(200, 60);
    const int width = WidthOf(canvas, u"Word");
    struct Case {
        const char* name;
        UINT flags;
        RECT ink;
        RECT blank;
    };
    // Each case names an area that must contain ink and one that must not; both are needed, as a
    // wrongly placed word could still touch the first. The centred case allows a pixel or two for
    // halving an odd width.
    const Case cases[] = {
        {"left", CKvGUIUtils::kSingleLine, {0, 0, width, 60}, {width + 1, 0, 200, 60}},
        {"right", CKvGUIUtils::kSingleLine | CKvGUIUtils::kRight, {200 - width, 0, 200, 60},
            {0, 0, 200 - width - 1, 60}},
        {"centre", CKvGUIUtils::kSingleLine | CKvGUIUtils::kCenter,
            {100 - width / 2 - 1, 0, 100 + width / 2 + 1, 60}, {0, 0, 100 - width / 2 - 2, 60}},
        {"bottom", CKvGUIUtils::kSingleLine | CKvGUIUtils::kBottom,
            {0, 60 - canvas.lineHeight, 200, 60}, {0, 0, 200, 60 - canvas.lineHeight - 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.Fill(kWhite);
        RECT rect {0, 0, 200, 60};
        CKvGUIUtils::DrawText(canvas.Dc(), u"Word", -1, &rect, c.flags);
        EXPECT_TRUE(canvas.HasInkIn(c.ink, kWhite));
        EXPECT_FALSE(canvas.HasInkIn(c.blank, kWhite));
    }
    // A rectangle scrolled above the origin: the centred line is drawn at y 0.
    canvas.Fill(kWhite);
    // The middle of this rectangle is at y -90, so a truly centred line would start above the
    // canvas. The start is held at 0, and the result is one line height.
    RECT scrolled {0, -100, 200, -80};
    const int bottom = CKvGUIUtils::DrawText(
        canvas.Dc(), u"Word", -1, &scrolled, CKvGUIUtils::kVCenter | CKvGUIUtils::kSingleLine);
    EXPECT_EQ(bottom, canvas.lineHeight);
}

TEST(GUIUtilsText, PathEllipsisKeepsBothEndsAndEnds)
{
    TextCanvas canvas(10, 10);
    const std::u16string path = u"C:/Documents/Dictionaries/English/Frequent/words.txt";
    // From roomy to very narrow: even at 30 pixels the first and last characters must remain on
    // either side of the dots.
    for (const int width : {200, 120, 60, 30}) {
        SCOPED_TRACE(width);
        const std::u16string shown = ShortenInMiddle(canvas.Handle(), path, width);
        EXPECT_NE(shown.find(u"..."), std::u16string::npos);
        EXPECT_EQ(shown.front(), u'C');
        EXPECT_EQ(shown.back(), u't');
        EXPECT_LE(WidthOf(canvas, shown), width);
    }
    // Text that already fits comes back without dots.
    EXPECT_EQ(ShortenInMiddle(canvas.Handle(), u"short", 1000), u"short");
    // Narrower than "..." itself: everything is removed and the loop ends.
    EXPECT_EQ(ShortenInMiddle(canvas.Handle(), path, 1), u"...");

    RECT rect {0, 0, 60, 20};
    const int bottom = CKvGUIUtils::DrawText(canvas.Dc(), path.c_str(), -1, &rect,
        CKvGUIUtils::kPathEllipsis | CKvGUIUtils::kSingleLine);
    EXPECT_EQ(bottom, canvas.lineHeight);
}

// The end ellipsis keeps the longest start that fits before "...": one unit more would not fit.
TEST(GUIUtilsText, EndEllipsisKeepsTheLongestStartThatFits)
{
    TextCanvas canvas(10, 10);
    const std::u16string name = u"Sample dictionary English-German";
    for (const int width : {150, 90, 40}) {
        SCOPED_TRACE(width);
        const std::u16string shown = ShortenAtEnd(canvas.Handle(), name, width);
        ASSERT_GE(shown.size(), 3u);
        // Cuts off the three dots, leaving the part that must be an unchanged start of the name.
        const std::u16string start = shown.substr(0, shown.size() - 3);
        EXPECT_EQ(shown.substr(start.size()), u"...");
        EXPECT_EQ(name.substr(0, start.size()), start);
        // back needs a non-empty string, so even the narrowest width in the list has to leave a
        // letter before the dots.
        EXPECT_NE(start.back(), u' ') << "no blank before the dots";
        EXPECT_LE(WidthOf(canvas, shown), width);
        // One more unit of the name together with the dots would be too wide, so no room was
        // wasted.
        EXPECT_GT(WidthOf(canvas, name.substr(0, start.size() + 1) + u"..."), width);
    }
    EXPECT_EQ(ShortenAtEnd(canvas.Handle(), u"short", 1000), u"short");
    // When not even the dots fit, they are returned all the same, and the result is wider than
    // asked.
    EXPECT_EQ(ShortenAtEnd(canvas.Handle(), name, 1), u"...");
}

TEST(GUIUtilsText, ShadowTagDrawsOnABackBuffer)
{
    SetTextAntialiasing(false);
    Canvas screen(80, 30, kWhite);
    graphicstest::FakeComponent window;
    window.client = RECT {0, 0, 80, 30};
    CKvBackPersDC buffer(&window);
    buffer.BeginPaint(screen.Dc());
    window.painting = true;
    const HBRUSH white = CreateSolidBrush(kWhite);
    const RECT all {0, 0, 80, 30};
    // The whole buffer is copied to the screen, so it is made white first; anything it held before
    // would count as ink.
    FillRect(buffer.GetSafeHdc(), &all, white);
    DeleteObject(white);
    // The last argument is the tag; its FF-00-00 part gives the red that the pixel search looks
    // for.
    CKvFont* shadowed = GetFontCache()->GetFont(
        u"Tahoma", 12, 0, 0, FW_BOLD, 0, 0, 0, -1, nullptr, u"2,2,FF-00-00");
    CKvGUIUtils::SelectFont(&buffer, shadowed);
    // The tag belongs to the CKvFont and not to the GDI font, so the buffer has to remember which
    // object was selected.
    EXPECT_EQ(buffer.GetCurrentFont(), shadowed);
    SetBkMode(buffer.GetSafeHdc(), TRANSPARENT);
    ::SetTextColor(buffer.GetSafeHdc(), RGB(0, 0, 0));
    RECT rect {2, 2, 78, 28};
    CKvGUIUtils::DrawText(&buffer, u"Ab", -1, &rect, CKvGUIUtils::kSingleLine);
    // Nothing reaches the screen before this call, so the pixels are read afterwards.
    buffer.EndPaint();
    window.painting = false;
    bool red = false;
    bool black = false;
    // Exact comparison works because anti-aliasing is off; smoothed edges would be blends of the
    // text and background colours.
    for (const COLORREF pixel : screen.Pixels()) {
        red = red || pixel == RGB(255, 0, 0);
        black = black || pixel == RGB(0, 0, 0);
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(black);
    // The shadow lies below and right of the text: no red left of or above its first ink.
    EXPECT_FALSE(screen.HasInkIn(RECT {0, 0, 80, 2}, kWhite));

    // Without a tag, or outside a back buffer, there is no shadow.
    Canvas plain(80, 30, kWhite);
    // The same tagged font on an ordinary DC, which shows that the tag alone does not cause a
    // shadow.
    CKvGUIUtils::SelectFont(plain.Dc(), shadowed);
    SetBkMode(plain.Handle(), TRANSPARENT);
    CKvGUIUtils::DrawText(plain.Dc(), u"Ab", -1, &rect, CKvGUIUtils::kSingleLine);
    for (const COLORREF pixel : plain.Pixels())
        ASSERT_NE(pixel, RGB(255, 0, 0));
}

TEST(GUIUtilsText, EngineTextIsMeasuredAndDrawnFromACopy)
{
    TextCanvas canvas(400, 40);
    // 63 and 64 are neighbours, so a conversion that changes its way of working at 64 characters
    // is tested on both sides.
    for (const std::size_t length : {10u, 63u, 64u, 100u}) {
        SCOPED_TRACE(length);
        std::string engine;
        std::u16string wide;
        for (std::size_t i = 0; i < length; ++i) {
            // Both strings cycle through a to z, so each byte matches one wide character and the
            // sizes must be equal.
            engine += char('a' + i % 26);
            wide += char16_t(u'a' + i % 26);
        }
        SIZE fromEngine {0, 0};
        SIZE fromWide {0, 0};
        CKvGUIUtils::GetTextExtentA(engine.c_str(), -1, TestFont(), canvas.Dc(), &fromEngine);
        CKvGUIUtils::GetTextExtent(wide.c_str(), -1, TestFont(), canvas.Dc(), &fromWide);
        EXPECT_EQ(fromEngine.cx, fromWide.cx);
        EXPECT_EQ(fromEngine.cy, fromWide.cy);
        SIZE prefix {0, 0};
        // An explicit count measures only the first five characters, although the string goes on.
        CKvGUIUtils::GetTextExtentA(engine.c_str(), 5, TestFont(), canvas.Dc(), &prefix);
        EXPECT_EQ(prefix.cx, WidthOf(canvas, wide.substr(0, 5)));
    }
    const char original[] = "Stra\\3e unchanged";
    // A writable copy, so a change made in place would go through and be found by the comparison
    // below, which includes the terminator.
    char text[sizeof(original)];
    std::memcpy(text, original, sizeof(original));
    RECT rect {0, 0, 400, 40};
    EXPECT_GT(CKvGUIUtils::DrawTextA(canvas.Dc(), text, &rect, 0), 0);
    EXPECT_EQ(std::memcmp(text, original, sizeof(original)), 0);
    EXPECT_TRUE(canvas.HasInkIn(rect, kWhite));
    RECT measured {0, 0, 400, 40};
    // A string literal must not be written to, so even measuring has to work on a copy. With
    // DT_CALCRECT no DC is needed.
    EXPECT_GT(CKvGUIUtils::DrawTextA(nullptr, "read-only text", &measured, DT_CALCRECT), 0);
}

TEST(GUIUtilsText, StringsMeasureAndDrawThroughTheUtilities)
{
    TextCanvas canvas(200, 40);
    CKvString text(u"Hello");
    // Starts at -1, so the 0 expected below must have been written by GetExtent.
    INT width = -1;
    INT height = -1;
    text.GetExtent(TestFont(), &width, &height);
    // Holds only while nothing in this process has created the instance; the static calls made by
    // TextCanvas do not create it.
    EXPECT_EQ(width, 0); // before the GUI utilities exist, strings measure nothing
    // Creating the instance is what connects strings to text measuring, so the same call now gives
    // the real width.
    CKvGUIUtils::Get();
    text.GetExtent(TestFont(), &width, &height);
    EXPECT_EQ(width, WidthOf(canvas, u"Hello"));
    EXPECT_GT(height, 0);
    RECT rect {0, 0, 200, 40};
    text.Draw(canvas.Handle(), &rect, -1, TestFont());
    EXPECT_TRUE(canvas.HasInkIn(rect, kWhite));
}

} // namespace
