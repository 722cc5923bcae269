/*
 * Checks font creation, measuring, drawing and enumeration through the GDI text calls, mostly with
 * DejaVu faces. Request builds a LOGFONTW, and FontDc turns it into a font selected into a DC,
 * either its own or that of a canvas, and undoes this at the end of its scope. Measuring tests
 * largely compare extents and metrics with one another instead of with fixed pixel counts. Drawing
 * tests fill a canvas with white, draw, and reduce the result to the box InkBox finds, so a canvas
 * has to be refilled before the next drawing is judged.
 */
#include "platform/text/Text.h"

#include "platform/base/Utf.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"
#include "tests/platform/gdi/GdiTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

using namespace gditest;

namespace {

// A negative height asks for an em height and a positive one for a cell height. The face may have
// at most LF_FACESIZE - 1 characters, since the copy does not check the length.
LOGFONTW Request(std::u16string_view face, LONG height, LONG weight = FW_NORMAL)
{
    // The zeroed struct also supplies the terminator after the copied face name.
    LOGFONTW font {};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    std::copy(face.begin(), face.end(), font.lfFaceName);
    return font;
}

// A DC with a font selected; both deleted at the end.
class FontDc {
public:
    // A DC passed in is borrowed: it gets the font but is not deleted. Declare the object after
    // the canvas that owns the DC, so that it is destroyed first, while the DC still exists.
    explicit FontDc(const LOGFONTW& request, HDC dc = nullptr)
        : m_owned(dc == nullptr)
    {
        m_dc = dc ? dc : CreateCompatibleDC(nullptr);
        m_font = CreateFontIndirectW(&request);
        m_previous = SelectObject(m_dc, m_font);
    }
    ~FontDc()
    {
        // The old font goes back in first, because a font should not be deleted while it is
        // selected. The DC comes last, as the first step still needs it.
        SelectObject(m_dc, m_previous);
        DeleteObject(m_font);
        if (m_owned)
            DeleteDC(m_dc);
    }
    // A copy would delete the same font and DC a second time.
    FontDc(const FontDc&) = delete;
    FontDc& operator=(const FontDc&) = delete;

    HDC Dc() const { return m_dc; }
    HFONT Font() const { return m_font; }
    SIZE Extent(std::u16string_view text) const
    {
        // Starts at zero, so a failed call yields an empty extent instead of stray values.
        SIZE size {};
        GetTextExtentPoint32W(m_dc, text.data(), int(text.size()), &size);
        return size;
    }
    TEXTMETRICW Metrics() const
    {
        TEXTMETRICW metrics {};
        GetTextMetricsW(m_dc, &metrics);
        return metrics;
    }

private:
    bool m_owned;
    HDC m_dc = nullptr;
    HFONT m_font = nullptr;
    HGDIOBJ m_previous = nullptr;
};

// The bounding box of pixels that differ from `background`; empty when none do.
RECT InkBox(const Canvas& canvas, COLORREF background)
{
    RECT box {0, 0, 0, 0};
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            if (canvas.At(x, y) == background)
                continue;
            // A box one pixel wide and high, with right and bottom exclusive: pixel (3, 4) gives
            // {3, 4, 4, 5}. UnionRect ignores an empty rectangle, so the first pixel found
            // replaces the initial zero box instead of stretching it to the origin.
            const RECT pixel {x, y, x + 1, y + 1};
            UnionRect(&box, &box, &pixel);
        }
    }
    return box;
}

// A face must match as a whole family name, apart from case: "DejaVu" alone or "DejaVuSans"
// without the space finds nothing, and CreateFontIndirectW returns null.
TEST(Font, MissingFacesFailAndPresentOnesMatchIgnoringCase)
{
    struct Case {
        const char16_t* face;
        bool found;
    };
    const Case cases[] = {
        {u"DejaVu Sans", true},
        {u"dejavu sans", true},
        {u"DEJAVU SERIF", true},
        {u"Tahoma", true},
        {u"courier new", true},
        {u"SILDoulos ipa02", false},
        {u"DejaVuSans", false},
        {u"DejaVu", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(WideToUtf8(test.face));
        const LOGFONTW request = Request(test.face, -12);
        const HFONT font = CreateFontIndirectW(&request);
        EXPECT_EQ(font != nullptr, test.found);
        if (font)
            DeleteObject(font);
    }
    // The substitution policy lets the last face of a list fall back.
    SetFontMatchPolicy(FontMatchPolicy::Substitute);
    // The same face that gave null in the table above now has to produce a font.
    const LOGFONTW missing = Request(u"SILDoulos ipa02", -12);
    const HFONT substitute = CreateFontIndirectW(&missing);
    EXPECT_NE(substitute, nullptr);
    DeleteObject(substitute);
}

TEST(Font, HeightConventionsAndLogFontRoundTrip)
{
    const FontDc em(Request(u"DejaVu Sans", -16));
    const TEXTMETRICW emMetrics = em.Metrics();
    // The em height is the cell height without the internal leading, so a request of -16 comes
    // back as tmHeight - tmInternalLeading = 16, while tmHeight itself may be larger.
    EXPECT_EQ(emMetrics.tmHeight - emMetrics.tmInternalLeading, 16) << "negative: the em height";
    EXPECT_EQ(emMetrics.tmHeight, emMetrics.tmAscent + emMetrics.tmDescent);

    const FontDc cell(Request(u"DejaVu Sans", 20));
    EXPECT_EQ(cell.Metrics().tmHeight, 20) << "positive: the cell height";

    OUTLINETEXTMETRICW outline {};
    // A null buffer asks for the size needed. The expected answer is the bare struct, with no
    // extra room for name strings behind it.
    ASSERT_EQ(GetOutlineTextMetricsW(em.Dc(), 0, nullptr), sizeof(OUTLINETEXTMETRICW));
    ASSERT_EQ(GetOutlineTextMetricsW(em.Dc(), sizeof(outline), &outline), sizeof(outline));
    EXPECT_EQ(outline.otmTextMetrics.tmDescent, emMetrics.tmDescent);
    EXPECT_EQ(outline.otmEMSquare, 2048u);
    // The outline metrics measure upwards from the baseline, so the descent is negative here,
    // whereas tmDescent is a positive distance.
    EXPECT_GT(outline.otmAscent, 0);
    EXPECT_LT(outline.otmDescent, 0);

    LOGFONTW back {};
    EXPECT_EQ(GetObjectW(em.Font(), sizeof(back), &back), int(sizeof(LOGFONTW)));
    EXPECT_EQ(back.lfHeight, -16);
    EXPECT_EQ(std::u16string(back.lfFaceName), u"DejaVu Sans");
    WCHAR face[LF_FACESIZE];
    // "DejaVu Sans" has 11 characters; the terminator is not counted.
    EXPECT_EQ(GetTextFaceW(em.Dc(), LF_FACESIZE, face), 11);
}

// Each FontDc here makes its own memory DC, so the fonts stay selected side by side and can be
// compared in any order.
TEST(Font, ExtentsGrowWithSizeAndWeight)
{
    const std::u16string_view text = u"Dictionary entry";
    const FontDc small(Request(u"DejaVu Sans", -12));
    const FontDc large(Request(u"DejaVu Sans", -20));
    const FontDc bold(Request(u"DejaVu Sans", -12, FW_BOLD));
    EXPECT_GT(large.Extent(text).cx, small.Extent(text).cx);
    EXPECT_GT(large.Extent(text).cy, small.Extent(text).cy);
    EXPECT_GT(bold.Extent(text).cx, small.Extent(text).cx);
    EXPECT_EQ(bold.Metrics().tmWeight, FW_BOLD);

    // A family without a bold face is emboldened: wider, and reported bold.
    const FontDc light(Request(u"DejaVu Sans Light", -12));
    const FontDc lightBold(Request(u"DejaVu Sans Light", -12, FW_BOLD));
    EXPECT_GT(lightBold.Extent(text).cx, light.Extent(text).cx);
    EXPECT_EQ(lightBold.Metrics().tmWeight, FW_BOLD);
    EXPECT_EQ(small.Extent(u"").cx, 0);
}

// The sum equals the extent only if characters are placed by their plain widths. Kerning, or a
// ligature for the "fi" in the text, would make the two differ.
TEST(Font, CharacterWidthsAddUpToTheExtent)
{
    const FontDc font(Request(u"DejaVu Serif", -15));
    const std::u16string text = u"Wörterbuch, fi!";
    int total = 0;
    for (char16_t c : text) {
        int width = 0;
        // First and last character are the same, so exactly one int is written.
        ASSERT_TRUE(GetCharWidthW(font.Dc(), c, c, &width));
        EXPECT_GT(width, 0);
        total += width;
    }
    EXPECT_EQ(total, font.Extent(text).cx);
    // The range is inclusive at both ends: 'a' to 'z' writes 26 widths, and the vector must have
    // room for them all.
    std::vector<int> widths(26);
    ASSERT_TRUE(GetCharWidthW(font.Dc(), u'a', u'z', widths.data()));
    EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0),
        font.Extent(u"abcdefghijklmnopqrstuvwxyz").cx);
    // A range whose first character lies after its last is refused.
    EXPECT_FALSE(GetCharWidthW(font.Dc(), u'z', u'a', widths.data()));

    // Fixed pitch: every letter as wide as the next.
    const FontDc mono(Request(u"DejaVu Sans Mono", -13));
    EXPECT_EQ(mono.Extent(u"iiii").cx, mono.Extent(u"WWWW").cx);
    // Despite its name, TMPF_FIXED_PITCH is set for variable pitch fonts and clear for fixed pitch
    // ones, which is why the monospaced face expects false.
    EXPECT_FALSE(mono.Metrics().tmPitchAndFamily & TMPF_FIXED_PITCH);
    EXPECT_TRUE(font.Metrics().tmPitchAndFamily & TMPF_FIXED_PITCH);
}

TEST(Font, TextIsDrawnInsideItsCellWithTheDcColours)
{
    // Without antialiasing a glyph pixel has exactly the text colour. Blended edge pixels would
    // break the exact comparison with kRed below.
    SetTextAntialiasing(false);
    Canvas canvas(120, 40);
    canvas.Fill(kWhite);
    const FontDc font(Request(u"DejaVu Sans", -16), canvas.Dc());
    const TEXTMETRICW metrics = font.Metrics();
    const SIZE extent = font.Extent(u"Hxg");
    SetTextColor(canvas.Dc(), kRed);
    SetBkMode(canvas.Dc(), TRANSPARENT);
    ASSERT_TRUE(TextOutW(canvas.Dc(), 10, 5, u"Hxg", 3));
    const RECT ink = InkBox(canvas, kWhite);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + extent.cx);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 5 + metrics.tmHeight);
    // The text starts at y = 5, so the baseline lies at 5 + tmAscent. Box edges are exclusive, so
    // a larger bottom means ink on or below that row.
    EXPECT_GT(ink.bottom, 5 + metrics.tmAscent) << "the g descends below the baseline";
    // ink.left is the left stem of the H, and the row just above the baseline is the last one the
    // stem covers.
    EXPECT_EQ(canvas.At(ink.left, 5 + metrics.tmAscent - 1), kRed) << "H stands on the baseline";

    // TA_BASELINE: y is the baseline.
    canvas.Fill(kWhite);
    SetTextAlign(canvas.Dc(), TA_BASELINE);
    TextOutW(canvas.Dc(), 10, 30, u"H", 1);
    // The bottom edge is exclusive: 30 means that the last inked row is 29, directly above the
    // baseline.
    EXPECT_EQ(InkBox(canvas, kWhite).bottom, 30);

    // An opaque background fills the cell; transparent leaves it.
    canvas.Fill(kWhite);
    SetTextAlign(canvas.Dc(), TA_LEFT | TA_TOP);
    SetBkMode(canvas.Dc(), OPAQUE);
    SetBkColor(canvas.Dc(), kBlue);
    TextOutW(canvas.Dc(), 0, 0, u"H", 1);
    EXPECT_EQ(canvas.At(0, 0), kBlue);
    // The cell runs from (0, 0) to the extent and tmHeight, both exclusive. Its last pixel is
    // blue, and the next column to the right keeps the white fill.
    EXPECT_EQ(canvas.At(font.Extent(u"H").cx - 1, metrics.tmHeight - 1), kBlue);
    EXPECT_EQ(canvas.At(font.Extent(u"H").cx, 0), kWhite);
}

TEST(Font, SyntheticObliqueUnderlineAndStrikeOut)
{
    SetTextAntialiasing(false);
    // Draws an "l" at (10, 5) on a fresh canvas and returns its ink box with the font's metrics.
    // As the place and letter are the same for every request, differences between the boxes come
    // from the style alone.
    const auto inkOf = [](const LOGFONTW& request) {
        Canvas canvas(40, 40);
        canvas.Fill(kWhite);
        const FontDc font(request, canvas.Dc());
        SetBkMode(canvas.Dc(), TRANSPARENT);
        TextOutW(canvas.Dc(), 10, 5, u"l", 1);
        return std::pair {InkBox(canvas, kWhite), font.Metrics()};
    };
    // DejaVu Sans Light has no italic: the upright glyph is slanted, its top leaning right.
    LOGFONTW upright = Request(u"DejaVu Sans Light", -24);
    LOGFONTW slanted = upright;
    slanted.lfItalic = TRUE;
    const auto [uprightInk, uprightMetrics] = inkOf(upright);
    const auto [slantedInk, slantedMetrics] = inkOf(slanted);
    EXPECT_GT(slantedInk.right - slantedInk.left, uprightInk.right - uprightInk.left);
    EXPECT_EQ(slantedMetrics.tmItalic, 1);

    LOGFONTW underlined = upright;
    underlined.lfUnderline = TRUE;
    const auto [underlineInk, metrics] = inkOf(underlined);
    // An upright "l" ends at the baseline, so ink below 5 + tmAscent can only be the underline.
    EXPECT_GT(underlineInk.bottom, 5 + metrics.tmAscent) << "a line below the baseline";
    EXPECT_LE(underlineInk.bottom, 5 + metrics.tmHeight);

    LOGFONTW struck = Request(u"DejaVu Sans", -24);
    struck.lfStrikeOut = TRUE;
    Canvas canvas(40, 40);
    canvas.Fill(kWhite);
    const FontDc font(struck, canvas.Dc());
    SetBkMode(canvas.Dc(), TRANSPARENT);
    // Spaces leave no ink of their own, so whatever InkBox finds is the strike-out line.
    TextOutW(canvas.Dc(), 0, 0, u"  ", 2);
    const RECT strike = InkBox(canvas, kWhite);
    EXPECT_FALSE(IsRectEmpty(&strike)) << "spaces struck out leave a line";
    // The text is drawn at y = 0, which puts the baseline at tmAscent; the line has to lie wholly
    // above it.
    EXPECT_LT(strike.bottom, font.Metrics().tmAscent);
}

TEST(Font, FontsOfOneFaceAndSizeKeepTheirOwnStyles)
{
    // A link drawn underlined while the plain font of the same face and size is still alive.
    SetTextAntialiasing(false);
    Canvas canvas(60, 40);
    // Has its own DC and lives through the whole loop, so the styled fonts are created and drawn
    // while this one is in use.
    const FontDc plain(Request(u"DejaVu Sans", -20));
    struct Case {
        const char* name;
        BYTE underline;
        BYTE strikeOut;
        BYTE charSet;
    };
    // The rows share face, height and weight with the plain font and differ from it in one
    // attribute each, so a font looked up by face and size alone would show up as a wrong style.
    const Case cases[] = {
        {"underlined", TRUE, FALSE, DEFAULT_CHARSET},
        {"struck out", FALSE, TRUE, DEFAULT_CHARSET},
        {"Cyrillic", FALSE, FALSE, RUSSIAN_CHARSET},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LOGFONTW request = Request(u"DejaVu Sans", -20);
        request.lfUnderline = test.underline;
        request.lfStrikeOut = test.strikeOut;
        request.lfCharSet = test.charSet;
        canvas.Fill(kWhite);
        // Destroyed at the end of each pass, which puts the canvas DC's earlier font back before
        // the next style is selected.
        const FontDc styled(request, canvas.Dc());
        const TEXTMETRICW metrics = styled.Metrics();
        EXPECT_EQ(metrics.tmUnderlined, test.underline);
        EXPECT_EQ(metrics.tmStruckOut, test.strikeOut);
        // DEFAULT_CHARSET is a request, not a real character set, and is reported as ANSI_CHARSET.
        // RUSSIAN_CHARSET comes back unchanged.
        EXPECT_EQ(metrics.tmCharSet, test.charSet == DEFAULT_CHARSET ? ANSI_CHARSET : test.charSet);
        SetBkMode(canvas.Dc(), TRANSPARENT);
        TextOutW(canvas.Dc(), 0, 0, u"   ", 3);
        const RECT ink = InkBox(canvas, kWhite);
        // The Cyrillic row has neither line, so its three spaces must leave the canvas blank.
        EXPECT_EQ(IsRectEmpty(&ink), !(test.underline || test.strikeOut)) << "a line under spaces";
    }
    // Asked again after the loop: the styled fonts must not have changed the plain one.
    EXPECT_EQ(plain.Metrics().tmUnderlined, 0);
    EXPECT_EQ(plain.Metrics().tmStruckOut, 0);
}

TEST(Font, ExtTextOutClipsAndFillsItsRectangle)
{
    SetTextAntialiasing(false);
    Canvas canvas(80, 30);
    canvas.Fill(kWhite);
    const FontDc font(Request(u"DejaVu Sans", -20), canvas.Dc());
    SetBkMode(canvas.Dc(), TRANSPARENT);
    // ETO_OPAQUE fills the rectangle with the background colour even though the background mode is
    // TRANSPARENT.
    SetBkColor(canvas.Dc(), kGreen);
    const RECT clip {0, 0, 8, 30};
    ASSERT_TRUE(
        ExtTextOutW(canvas.Dc(), 2, 2, ETO_CLIPPED | ETO_OPAQUE, &clip, u"WWW", 3, nullptr));
    EXPECT_EQ(canvas.At(0, 0), kGreen);
    // With exclusive edges at 8 and 30, (7, 29) is the last pixel of the filled rectangle.
    EXPECT_EQ(canvas.At(7, 29), kGreen);
    // Green differs from white too, so this box covers the fill as well as the letters, and its
    // right edge limits both.
    const RECT ink = InkBox(canvas, kWhite);
    EXPECT_LE(ink.right, 8) << "nothing drawn past the clip";

    // Explicit advances place each character.
    canvas.Fill(kWhite);
    // One advance for each character: the second "l" starts at x = 0 + 30, so its ink has to reach
    // at least that far.
    const int dx[] = {30, 30};
    ExtTextOutW(canvas.Dc(), 0, 0, 0, nullptr, u"ll", 2, dx);
    EXPECT_GE(InkBox(canvas, kWhite).right, 30);
}

TEST(Font, DrawTextWrapsAlignsAndEllipsises)
{
    Canvas canvas(200, 100);
    canvas.Fill(kWhite);
    const FontDc font(Request(u"DejaVu Sans", -12), canvas.Dc());
    const int lineHeight = font.Metrics().tmHeight;
    const HDC dc = canvas.Dc();

    // DT_CALCRECT measures without drawing: it adjusts the rectangle and returns the text height.
    // The canvas therefore stays white until the drawing part below.
    RECT measure {0, 0, 1000, 0};
    EXPECT_EQ(
        DrawTextW(dc, u"one two three", -1, &measure, DT_CALCRECT | DT_SINGLELINE), lineHeight);
    EXPECT_EQ(measure.right, font.Extent(u"one two three").cx);

    // Wide enough for "three" with 2 pixels to spare, but not for two words together, so the text
    // breaks into three lines.
    const int narrow = font.Extent(u"three").cx + 2;
    RECT wrapped {0, 0, narrow, 0};
    EXPECT_EQ(
        DrawTextW(dc, u"one two three", -1, &wrapped, DT_CALCRECT | DT_WORDBREAK), 3 * lineHeight);
    EXPECT_LE(wrapped.right, narrow);
    RECT lines {0, 0, 1000, 0};
    // "\r\n" counts as one line break and "\n" as another, which makes three lines without
    // DT_WORDBREAK.
    EXPECT_EQ(DrawTextW(dc, u"a\r\nb\nc", -1, &lines, DT_CALCRECT), 3 * lineHeight);
    RECT prefixed {0, 0, 1000, 0};
    DrawTextW(dc, u"&File", -1, &prefixed, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(prefixed.right, font.Extent(u"File").cx) << "the mnemonic marker takes no room";

    // The width of the path's beginning only, so the full path in the loop cannot fit and has to
    // be shortened.
    const int width = font.Extent(u"C:\\dictionaries\\").cx;
    for (UINT ellipsis : {DT_END_ELLIPSIS, DT_PATH_ELLIPSIS, DT_WORD_ELLIPSIS}) {
        SCOPED_TRACE(ellipsis);
        RECT rect {0, 0, width, 0};
        // With DT_CALCRECT the rectangle reports the width of the shortened text. DT_NOPREFIX
        // keeps an ampersand from being taken as a mnemonic marker.
        DrawTextW(dc, u"C:\\dictionaries\\english\\german.dic", -1, &rect,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | ellipsis);
        EXPECT_LE(rect.right, width);
        EXPECT_GT(rect.right, 0);
    }

    // Drawing: right and centre alignment, vertical centring, clipped to the rectangle.
    SetTextColor(dc, kBlack);
    SetBkMode(dc, TRANSPARENT);
    const RECT box {20, 10, 180, 60};
    // DrawTextW takes a pointer to a rectangle it may change, so a copy is passed and box stays
    // intact for the centring check below.
    RECT target = box;
    const int offset = DrawTextW(dc, u"right", -1, &target, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    // With DT_VCENTER the result is the distance from the top of the rectangle to the bottom of
    // the text. The box is 50 high, so a line height of 14, say, gives (50 - 14) / 2 + 14 = 32.
    EXPECT_EQ(offset, (50 - lineHeight) / 2 + lineHeight);
    RECT ink = InkBox(canvas, kWhite);
    EXPECT_LE(ink.right, 180);
    EXPECT_GE(ink.left, 180 - font.Extent(u"right").cx);
    EXPECT_GE(ink.top, 10 + (50 - lineHeight) / 2);
    canvas.Fill(kWhite);
    // Only 20 pixels wide. Without DT_WORDBREAK the text stays on one line, and without DT_NOCLIP
    // it is cut off at the rectangle's edges.
    target = RECT {20, 10, 40, 60};
    DrawTextW(dc, u"much too long for the box", -1, &target, DT_LEFT);
    ink = InkBox(canvas, kWhite);
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 40);

    canvas.Fill(kWhite);
    target = box;
    // The narrow text is read in the ANSI code page, where byte E9 is é and byte 80 is the euro
    // sign. The wide string measured below spells out the same characters.
    EXPECT_EQ(DrawTextA(dc, "caf\xE9 \x80", -1, &target, DT_CENTER | DT_SINGLELINE), lineHeight);
    ink = InkBox(canvas, kWhite);
    const int textWidth = font.Extent(u"caf\u00E9 \u20AC").cx;
    // The box is 160 wide from x = 20. A text width of 40, for example, leaves (160 - 40) / 2 = 60
    // on each side, so the ink must lie between 80 and 120.
    EXPECT_GE(ink.left, 20 + (160 - textWidth) / 2);
    EXPECT_LE(ink.right, 20 + (160 - textWidth) / 2 + textWidth);
}

TEST(Font, EnumeratesFamiliesWithTheirScripts)
{
    const HDC dc = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    LOGFONTW request {};
    // DEFAULT_CHARSET together with a face name lists that face once for each character set it
    // supports, which is where the script names come from.
    request.lfCharSet = DEFAULT_CHARSET;
    const std::u16string face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), request.lfFaceName);
    std::vector<std::u16string> scripts;
    // The callback is a plain function pointer, so the lambda cannot capture; the address of the
    // vector travels through the LPARAM instead. Returning 1 keeps the enumeration going.
    EnumFontFamiliesExW(
        dc, &request,
        [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM data) {
            // The LOGFONTW passed in is the first member of an ENUMLOGFONTEXW, which is what makes
            // the cast to reach elfScript valid.
            const auto* extended = reinterpret_cast<const ENUMLOGFONTEXW*>(font);
            EXPECT_EQ(type, TRUETYPE_FONTTYPE);
            EXPECT_EQ(std::u16string(font->lfFaceName), u"DejaVu Sans");
            reinterpret_cast<std::vector<std::u16string>*>(data)->push_back(extended->elfScript);
            return 1;
        },
        reinterpret_cast<LPARAM>(&scripts), 0);
    for (const char16_t* script : {u"Western", u"Cyrillic", u"Greek", u"Central European"})
        EXPECT_NE(std::find(scripts.begin(), scripts.end(), script), scripts.end())
            << WideToUtf8(script);
    EXPECT_EQ(std::find(scripts.begin(), scripts.end(), u"Japanese"), scripts.end());

    std::vector<std::u16string> families;
    // A null face name asks for one font of each family.
    EnumFontsW(
        dc, nullptr,
        [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
            reinterpret_cast<std::vector<std::u16string>*>(data)->push_back(font->lfFaceName);
            return 1;
        },
        reinterpret_cast<LPARAM>(&families));
    EXPECT_NE(std::find(families.begin(), families.end(), u"DejaVu Serif"), families.end());
    // adjacent_find compares neighbours only, so equal names have to be sorted together first.
    std::sort(families.begin(), families.end());
    EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end())
        << "a font list names each family once";

    // A face name asks for each of its styles.
    std::vector<std::pair<LONG, BYTE>> styles;
    EnumFontsW(
        dc, u"dejavu sans",
        [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
            reinterpret_cast<std::vector<std::pair<LONG, BYTE>>*>(data)->emplace_back(
                font->lfWeight, font->lfItalic);
            return 1;
        },
        reinterpret_cast<LPARAM>(&styles));
    // Regular, bold and bold italic must be among the styles reported; others may appear as well.
    for (const std::pair<LONG, BYTE>& style : {std::pair<LONG, BYTE> {FW_NORMAL, 0},
             std::pair<LONG, BYTE> {FW_BOLD, 0}, std::pair<LONG, BYTE> {FW_BOLD, 1}})
        EXPECT_NE(std::find(styles.begin(), styles.end(), style), styles.end())
            << style.first << (style.second ? " italic" : "");
    int calls = 0;
    // The enumeration returns the last value the callback gave, here the 0 that stopped it.
    EXPECT_EQ(EnumFontsW(
                  dc, nullptr,
                  [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM data) {
                      ++*reinterpret_cast<int*>(data);
                      return 0;
                  },
                  reinterpret_cast<LPARAM>(&calls)),
        0);
    EXPECT_EQ(calls, 1) << "a callback answering 0 stops";
    DeleteDC(dc);
}

// Each successful add of a path needs its own remove: two adds allow two removes, and the third
// finds nothing left to take away.
TEST(Font, PrivateFontFilesAreCounted)
{
    testsupport::TempDir folder;
    const std::string copy = folder.File("private.ttf");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", copy);
    const std::u16string path = Utf8ToWide(copy);
    EXPECT_EQ(AddFontResourceW(path.c_str()), 1);
    EXPECT_EQ(AddFontResourceW(path.c_str()), 1);
    const LOGFONTW request = Request(u"DejaVu Sans Mono", -12);
    const HFONT font = CreateFontIndirectW(&request);
    EXPECT_NE(font, nullptr);
    DeleteObject(font);
    EXPECT_TRUE(RemoveFontResourceW(path.c_str()));
    EXPECT_TRUE(RemoveFontResourceW(path.c_str()));
    EXPECT_FALSE(RemoveFontResourceW(path.c_str()));

    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the font call opens it.
    std::ofstream(folder.File("broken.ttf")) << "not a font";
    const std::u16string broken = folder.WideFile("broken.ttf");
    // The result is the number of fonts added, so both an unreadable font and a missing file give
    // 0.
    EXPECT_EQ(AddFontResourceW(broken.c_str()), 0);
    const std::u16string missing = folder.WideFile("missing.ttf");
    EXPECT_EQ(AddFontResourceW(missing.c_str()), 0);
}

TEST(Font, IconTitleFontFollowsTheScreenDpi)
{
    LOGFONTW font {};
    GetIconTitleLogFont(&font);
    // Negative, so this is an em height, and the struct can go straight to CreateFontIndirectW.
    EXPECT_EQ(font.lfHeight, -12);
    const HFONT handle = CreateFontIndirectW(&font);
    EXPECT_NE(handle, nullptr);
    DeleteObject(handle);
}

TEST(Font, StockFontsMeasureText)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    SIZE size {};
    // No font has been selected yet; a new memory DC already holds a stock font that can measure
    // text.
    EXPECT_TRUE(GetTextExtentPoint32W(dc, u"abc", 3, &size)) << "the DC's default font";
    EXPECT_GT(size.cx, 0);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_TRUE(GetTextExtentPoint32W(dc, u"abc", 3, &size));
    // Deleting a stock object reports success and leaves the object alone, so the call is allowed
    // even while the font is still selected in the DC.
    EXPECT_TRUE(DeleteObject(GetStockObject(DEFAULT_GUI_FONT)));
    DeleteDC(dc);
}

} // namespace
