// The drawing callbacks over device contexts with the DejaVu fonts of the test configuration:
// fonts from style codes, backgrounds, selection, images, phonetic faces, baselines, printers.

#include "entryview/layout/LayoutInternal.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUIManager.h"
#include "platform/base/Utf.h"
#include "platform/gdi/SurfaceDc.h"
#include "tests/entryview/GdiFixture.h"
#include "tests/support/SymbolFace.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using gdilayout::GdiLayoutTest;
using gdilayout::Surface;

// Holds only the size digit, 4 for the base size. FontOf masks its argument with kStyleFontKeyMask
// before comparing, so the default background and grouping bits of a full style code need not be
// repeated here.
constexpr StyleCode kBase = 4u << kStyleSizeShift;
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// Paints one run per style code, then looks each font up by the key that the code should have
// packed. The keys are built by hand, so the test checks both the packing of the code and the font
// chosen for it.
TEST_F(GdiLayoutTest, FontsFromStyleCodes)
{
    Surface surface(600, 100);
    // Each code is popped before the next is pushed, so every run after "a" differs from the base
    // in one attribute. An unpopped code would combine with the next one, and the single-attribute
    // keys below would not be found.
    Paint(surface.Dc(), u"a|s6b|s.|s2c|s.|b+d|b.|i+e|i.|u+f|u.|fTg");
    struct Case {
        StyleCode key;
        int points;
        LONG weight;
        BYTE italic;
        BYTE underline;
        const char16_t* face;
    };
    // A step of one in the size digit is one point from the 10-point base: digit 6 gives 10 + (6 -
    // 4) = 12 and digit 2 gives 8. Family 5 is the "T" of "|fT".
    const Case cases[] = {
        {kBase, 10, FW_NORMAL, 0, 0, u"DejaVu Sans"},
        {6u << kStyleSizeShift, 12, FW_NORMAL, 0, 0, u"DejaVu Sans"},
        {2u << kStyleSizeShift, 8, FW_NORMAL, 0, 0, u"DejaVu Sans"},
        {kBase | kStyleBold, 10, FW_BOLD, 0, 0, u"DejaVu Sans"},
        {kBase | kStyleItalic, 10, FW_NORMAL, 1, 0, u"DejaVu Sans"},
        {kBase | kStyleUnderline, 10, FW_NORMAL, 0, 1, u"DejaVu Sans"},
        {kBase | (5u << kStyleFamilyShift), 10, FW_NORMAL, 0, 0, u"Courier New"},
    };
    for (const Case& c : cases) {
        CKvFont* font = FontOf(c.key);
        ASSERT_NE(font, nullptr) << c.key;
        EXPECT_EQ(font->GetPointSize(), c.points) << c.key;
        EXPECT_EQ(font->GetLogFont().lfWeight, c.weight) << c.key;
        EXPECT_EQ(font->GetLogFont().lfItalic, c.italic) << c.key;
        EXPECT_EQ(font->GetLogFont().lfUnderline, c.underline) << c.key;
        EXPECT_EQ(std::u16string(font->GetLogFont().lfFaceName), c.face) << c.key;
    }
    // The bold face is wider than the plain one.
    SIZE plain {};
    SIZE bold {};
    // The log font only records the request; comparing real extents shows that a different face is
    // in use.
    SelectObject(surface.Dc(), FontOf(kBase)->GetFontHandle());
    GetTextExtentPoint32W(surface.Dc(), u"Wording", 7, &plain);
    SelectObject(surface.Dc(), FontOf(kBase | kStyleBold)->GetFontHandle());
    GetTextExtentPoint32W(surface.Dc(), u"Wording", 7, &bold);
    EXPECT_GT(bold.cx, plain.cx);
}

TEST_F(GdiLayoutTest, SmallFontsAndNoBaseFont)
{
    // A size digit below the base of a small font is still 1 point.
    CKvFont* tiny = Base(u"DejaVu Sans", 2);
    // By the one-point steps of the test above, digit 0 would give 2 + (0 - 4) = -2 points, so the
    // result has to be clamped.
    EXPECT_EQ(CKvGUIUtils::ChooseMarkupFace(tiny, 0u << kStyleSizeShift).points, 1);
    // Without a base font the UI default "window.font" is the base.
    m_state.baseFont = nullptr;
    Surface surface(600, 100);
    // FontOf finds nothing until a layout has made the font, so the paint has to come before the
    // lookup.
    EXPECT_GT(Paint(surface.Dc(), u"word"), 0);
    CKvFont* font = FontOf(kBase);
    CKvFont* window = GetUIDefault(u"window.font").AsFont();
    ASSERT_NE(font, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(std::u16string(font->GetLogFont().lfFaceName),
        std::u16string(window->GetLogFont().lfFaceName));
    EXPECT_GT(surface.Ink(RECT {0, 0, 600, 100}, RGB(255, 255, 255)), 0);
}

// The pixel counts look for exact colours. That works because SetUp turns text antialiasing off,
// so glyph edges bring in no blended shades.
TEST_F(GdiLayoutTest, BackgroundsAndSelection)
{
    // The magenta fill tells a transparent background, where it shows through, from one painted
    // white.
    Surface surface(600, 60, kMagenta);
    // "|l1" makes each text a word of class 1, and the drawing pass of Paint records it in the
    // buffers with its position. The space lies outside both spans, so exactly two words are
    // expected.
    Paint(surface.Dc(), u"|l1plain|l. |C#|l1boxed|l.|C.");
    const EntryLayoutBuffers& b = *m_state.buffers;
    ASSERT_EQ(b.wordCount, 2);
    const LayoutWordItem& plain = b.words[0];
    const LayoutWordItem& boxed = b.words[1];
    const RECT plainBox {plain.x, plain.y, plain.x + plain.width, plain.y + 10};
    const RECT boxedBox {boxed.x, boxed.y + 2, boxed.x + boxed.width, boxed.y + 10};
    // Background "1" (the state's) is transparent; "#" is drawn opaque in its colour.
    EXPECT_EQ(surface.Count(plainBox, RGB(207, 207, 175)), 0);
    EXPECT_GT(surface.Count(plainBox, kMagenta), 0);
    // The box is 8 rows high (y + 2 up to y + 10). Asking for more than two full rows of the
    // colour leaves room for the glyphs drawn over it.
    EXPECT_GT(surface.Count(boxedBox, RGB(207, 207, 175)), boxed.width * 2);
    // A selected word is white on black.
    WCHAR word[kLayoutHitWordUnits];
    // The hit test itself repaints the word as selected: no further Paint runs before the pixels
    // are read below.
    EXPECT_EQ(LayoutHitTest(&m_state, plain.x + 2, plain.y + 2, kHitSingleWord, word,
                  kLayoutHitWordUnits, nullptr),
        kHitWordOfClass1);
    EXPECT_EQ(std::u16string(word), u"plain");
    // Black must cover more than 4 of the 10 rows, which asks for a filled background and not only
    // for glyph strokes.
    EXPECT_GT(surface.Count(plainBox, RGB(0, 0, 0)), plain.width * 4);
    EXPECT_GT(surface.Count(plainBox, RGB(255, 255, 255)), 0);
}

TEST_F(GdiLayoutTest, ImagesRepeatedAndBottomAligned)
{
    // The bitmap is made from a display DC because in GDI a bitmap compatible with a fresh memory
    // DC is monochrome and would lose the red.
    const HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    // The image source lambda captures nothing, so what it uses has static storage. Statics
    // outlive one run of the test, hence the explicit resets below.
    static HBITMAP image = nullptr;
    image = CreateCompatibleBitmap(screen, 4, 6);
    DeleteDC(screen);
    {
        const HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ previous = SelectObject(dc, image);
        const RECT all {0, 0, 4, 6};
        const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &all, red);
        DeleteObject(red);
        // One corner pixel of the 4 x 6 image is magenta, leaving 23 red ones. The counts below
        // rest on this ratio.
        SetPixel(dc, 3, 0, kMagenta);
        // GDI lets a bitmap be selected into only one DC at a time, so it is released here before
        // the layout draws from it.
        SelectObject(dc, previous);
        DeleteDC(dc);
    }
    static std::vector<std::string> asked;
    static CKvColor* transparent = nullptr;
    transparent = nullptr;
    asked.clear();
    m_state.imageSource = [](void*, int kind, const char* name, LayoutImage* out) {
        asked.push_back(std::to_string(kind) + " " + name);
        out->bitmap = image;
        out->size = SIZE {4, 6};
        out->transparent = transparent;
        return true;
    };
    // A picture without a transparent colour is drawn whole; with one, that colour leaves the
    // line's background (white) in place.
    {
        Surface opaque(600, 60);
        Paint(opaque.Dc(), u"|s8H|s.|D{t=pict;num=1;rpt=3}|A{t=pron;num=2}");
        const RECT all {0, 0, 600, 60};
        EXPECT_GT(opaque.Count(all, kMagenta), 0);
        // Each copy brings 1 magenta and 23 red pixels, so the equation holds for any number of
        // whole copies.
        EXPECT_EQ(opaque.Count(all, kMagenta) * 23, opaque.Count(all, RGB(255, 0, 0)));
    }
    transparent = GetColorFromColorRef(kMagenta);
    Surface surface(600, 60);
    Paint(surface.Dc(), u"|s8H|s.|D{t=pict;num=1;rpt=3}|A{t=pron;num=2}");
    // "pron" is asked for as "pro2" without "w=1".
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), "1 pro2");
    // Three images side by side after the "H", on the line's bottom.
    int firstRed = -1;
    // Scans column by column, so the first hit is the left edge of the leftmost image; the inner
    // break and the firstRed condition end both loops.
    for (int x = 0; x < 100 && firstRed < 0; ++x)
        for (int y = 0; y < 60; ++y)
            if (surface.Pixel(x, y) == RGB(255, 0, 0)) {
                firstRed = x;
                break;
            }
    ASSERT_GT(firstRed, 10);
    // The range is 16 pixels wide, not 12: the "pron" icon follows the three pictures directly.
    // Four images of 23 red pixels make 92.
    EXPECT_EQ(surface.Count(RECT {firstRed, 0, firstRed + 16, 60}, RGB(255, 0, 0)), (4 * 6 - 1) * 4);
    EXPECT_EQ(surface.Count(RECT {0, 0, 600, 60}, kMagenta), 0);
    const int bottom = surface.LowestInk(firstRed, firstRed + 12, RGB(255, 255, 255));
    // Six rows ending at the lowest ink hold all red pixels of the three pictures, 72 less 3
    // corners = 69. A picture one row higher or lower would lose some.
    EXPECT_EQ(surface.Count(RECT {firstRed, bottom - 5, firstRed + 12, bottom + 1}, RGB(255, 0, 0)),
        12 * 6 - 3);
    DeleteObject(image);
}

TEST_F(GdiLayoutTest, PhoneticTextFallsBackToUnicodeIpa)
{
    for (const bool substitute : {false, true}) {
        SetFontMatchPolicy(substitute ? FontMatchPolicy::Substitute : FontMatchPolicy::ExactOnly);
        m_state.textFlags = 0;
        // Fonts are kept per key between paints, so without this release the second round would
        // reuse the font chosen under the first policy. The flag is cleared for the same reason:
        // it must come from this paint.
        LayoutReleaseFonts(&m_state);
        Surface surface(600, 60);
        Paint(surface.Dc(), u"[|fI'haUs|f.]");
        EXPECT_TRUE(m_state.textFlags & kTextUnicodeIpa) << substitute;
        // The phonetic family is drawn in the base face, with IPA glyphs.
        CKvFont* font = FontOf(kBase | (1u << kStyleFamilyShift));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(std::u16string(font->GetLogFont().lfFaceName), u"DejaVu Sans");
        EXPECT_GT(surface.Ink(RECT {10, 0, 100, 30}, RGB(255, 255, 255)), 20);
    }
    // The loop ends on Substitute, and the policy is not part of m_state, so it has to be put back
    // for whatever runs next.
    SetFontMatchPolicy(FontMatchPolicy::ExactOnly);
}

TEST_F(GdiLayoutTest, PhoneticByteFaceWhenPresent)
{
    testsupport::TempDir folder;
    const std::string path = folder.File("ipa.ttf");
    const testsupport::Bytes face = testsupport::BuildSymbolFont(u"SILSophia ipa02");
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before it is registered as a font.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(face.data()), std::streamsize(face.size()));
    const std::u16string widePath = Utf8ToWide(path);
    ASSERT_EQ(AddFontResourceW(widePath.c_str()), 1);
    {
        Surface surface(600, 60);
        Paint(surface.Dc(), u"|fIAAA|f.");
        EXPECT_FALSE(m_state.textFlags & kTextUnicodeIpa);
        CKvFont* font = FontOf(kBase | (1u << kStyleFamilyShift));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(std::u16string(font->GetLogFont().lfFaceName), u"SILSophia ipa02");
        // The bytes "AAA" reach the face: three squares.
        EXPECT_GT(surface.Count(RECT {0, 0, 600, 60}, RGB(0, 0, 0)), 3 * 50);
        // Teardown goes from users to resource: the layout's fonts, then the font cache, then the
        // registered file. The temporary folder goes last, at the end of the test.
        LayoutReleaseFonts(&m_state);
    }
    DestroyFontCache();
    // The old base font came from the cache just destroyed, so a new one is fetched before
    // TearDown passes the state to LayoutFree.
    m_state.baseFont = Base(u"DejaVu Sans", 10);
    EXPECT_TRUE(RemoveFontResourceW(widePath.c_str()));
}

TEST_F(GdiLayoutTest, TwoSizesShareTheBaseline)
{
    Surface surface(600, 80);
    // The two "|h2" shifts put the letters in separate column ranges, read as 0-30 and 40-80. "H"
    // has no descender, so its lowest ink marks the baseline.
    Paint(surface.Dc(), u"H|h2|h2|s9H");
    const int small = surface.LowestInk(0, 30, RGB(255, 255, 255));
    const int large = surface.LowestInk(40, 80, RGB(255, 255, 255));
    // LowestInk gives -1 for an empty range; without this check two missing letters would compare
    // as equal.
    ASSERT_GT(small, 0);
    EXPECT_EQ(small, large);
    // The large "H" reaches higher.
    int topSmall = -1;
    int topLarge = -1;
    for (int y = 0; y < 80 && (topSmall < 0 || topLarge < 0); ++y) {
        if (topSmall < 0 && surface.Ink(RECT {0, y, 30, y + 1}, RGB(255, 255, 255)))
            topSmall = y;
        if (topLarge < 0 && surface.Ink(RECT {40, y, 80, y + 1}, RGB(255, 255, 255)))
            topLarge = y;
    }
    EXPECT_LT(topLarge, topSmall);
}

TEST_F(GdiLayoutTest, PrinterKeepsPointSizes)
{
    Surface surface(600, 60);
    Paint(surface.Dc(), u"word");
    const std::int32_t screen = m_state.lineHeight;
    // The kept fonts were made for the screen, and the same style key would find them again on the
    // printer.
    LayoutReleaseFonts(&m_state);
    // 4800 x 6000 pixels at 600 dots per inch is a page of 8 x 10 inches.
    const HDC printer = CreatePrinterDC(SIZE {4800, 6000}, 600);
    ASSERT_NE(printer, nullptr);
    ASSERT_TRUE(IsPrinterDC(printer));
    Paint(printer, u"word", 4800, 6000);
    const std::int32_t printed = m_state.lineHeight;
    // The printer's fonts are released while its DC still exists.
    LayoutReleaseFonts(&m_state);
    DeleteDC(printer);
    // The expected ratio is 6.25. Line heights are whole pixels, so rounding on the screen side
    // shifts it; 5.45 to 7.05 is accepted.
    EXPECT_NEAR(double(printed) / double(screen), 600.0 / 96.0, 0.8);
}

TEST_F(GdiLayoutTest, TableBackgroundIsFilled)
{
    Surface surface(600, 100);
    Paint(surface.Dc(), u"|T{t=tab;cols=\"100p,100p\";wid=200p;bgc=#;frm=##;frc=R}a|Tcb|Te");
    const LayoutColour hash = RGB(207, 207, 175);
    EXPECT_GT(surface.Count(RECT {60, 5, 200, 20}, hash), 100);
    // Taken from the recorded table, so the checks follow its real left edge. With wid=200p the
    // last column is left + 199, and the frame is one pixel wide: left + 1 already shows the
    // background.
    const int left = m_state.buffers->tables[0]->x;
    EXPECT_EQ(surface.Pixel(left, 10), RGB(175, 0, 0)); // the frame
    EXPECT_EQ(surface.Pixel(left + 1, 10), RGB(207, 207, 175));
    EXPECT_EQ(surface.Pixel(left + 199, 10), RGB(175, 0, 0));
}

} // namespace
