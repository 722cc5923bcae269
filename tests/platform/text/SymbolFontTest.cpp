// A symbol face: glyphs reached through the (3,0) character map at U+F0xx, addressed by text as
// U+00xx. The face is the shared test builder's minimal TrueType file with two glyphs.
#include "platform/text/Text.h"

#include "platform/base/Utf.h"
#include "platform/gdi/Gdi.h"
#include "tests/platform/gdi/GdiTestSupport.h"
#include "tests/support/SymbolFace.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace gditest;

namespace {

using testsupport::Bytes;

// The array length counts the terminating null, so copying from std::begin to std::end into
// lfFaceName also terminates the name there.
constexpr char16_t kFamily[] = u"PdkSymbol";

Bytes BuildSymbolFont()
{
    return testsupport::BuildSymbolFont(kFamily);
}

// Follows one face through its whole life: register the file, create a font, measure, draw,
// enumerate, then remove the file and see the same request fail.
TEST(SymbolFont, MapsItsCodesThroughTheSymbolCharacterMap)
{
    testsupport::TempDir folder;
    const std::string path = folder.File("symbol.ttf");
    const Bytes font = BuildSymbolFont();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // AddFontResourceW reads the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(font.data()), std::streamsize(font.size()));
    const std::u16string widePath = Utf8ToWide(path);
    ASSERT_EQ(AddFontResourceW(widePath.c_str()), 1);

    LOGFONTW request {};
    // A negative height asks for the em size, here 20 pixels, so a width of 20 is one em and 5 a
    // quarter of it.
    request.lfHeight = -20;
    request.lfCharSet = SYMBOL_CHARSET;
    std::copy(std::begin(kFamily), std::end(kFamily), request.lfFaceName);
    const HFONT handle = CreateFontIndirectW(&request);
    ASSERT_NE(handle, nullptr);

    // Without antialiasing a pixel is either text or background colour, which lets the checks
    // below compare exact colours.
    SetTextAntialiasing(false);
    Canvas canvas(60, 30);
    canvas.Fill(kWhite);
    const HGDIOBJ previous = SelectObject(canvas.Dc(), handle);
    TEXTMETRICW metrics {};
    GetTextMetricsW(canvas.Dc(), &metrics);
    EXPECT_EQ(metrics.tmCharSet, SYMBOL_CHARSET);
    int widths[3] = {};
    ASSERT_TRUE(GetCharWidthW(canvas.Dc(), u'A', u'C', widths));
    EXPECT_EQ(widths[0], 20) << "A is glyph 1 through U+F041";
    EXPECT_EQ(widths[1], 5) << "B is glyph 2 through U+F042";
    EXPECT_EQ(widths[2], 10) << "C has no glyph: .notdef";

    SetBkMode(canvas.Dc(), TRANSPARENT);
    TextOutW(canvas.Dc(), 0, 0, u"A", 1);
    // The square spans x 2..18 and sits on the baseline (ascent 16 at 20 pixels per em).
    EXPECT_EQ(canvas.At(10, metrics.tmAscent - 2), kBlack);
    // Text drawn at y 0 has its baseline at tmAscent. With an ascent of 16, row 14 is inside the
    // square and row 17 is below it.
    EXPECT_EQ(canvas.At(10, metrics.tmAscent + 1), kWhite);
    EXPECT_EQ(canvas.At(0, metrics.tmAscent - 2), kWhite);

    // The face reports the symbol character set to enumeration.
    std::vector<BYTE> charsets;
    LOGFONTW query {};
    // DEFAULT_CHARSET matches the named face in whatever character sets it has, so a second set
    // would show up as an extra entry.
    query.lfCharSet = DEFAULT_CHARSET;
    std::copy(std::begin(kFamily), std::end(kFamily), query.lfFaceName);
    EnumFontFamiliesExW(
        canvas.Dc(), &query,
        [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
            // The lambda captures nothing so that it can convert to the callback pointer; the
            // vector travels through the LPARAM. Returning 1 keeps the enumeration going.
            reinterpret_cast<std::vector<BYTE>*>(data)->push_back(font->lfCharSet);
            return 1;
        },
        reinterpret_cast<LPARAM>(&charsets), 0);
    EXPECT_EQ(charsets, std::vector<BYTE> {SYMBOL_CHARSET});

    SelectObject(canvas.Dc(), previous);
    DeleteObject(handle);
    EXPECT_TRUE(RemoveFontResourceW(widePath.c_str()));
    EXPECT_EQ(CreateFontIndirectW(&request), nullptr) << "gone with its file";
}

} // namespace
