// A symbol face: glyphs reached through the (3,0) character map at U+F0xx, addressed by text as
// U+00xx. The face is built here, a minimal TrueType file with two glyphs.
#include "platform/text/Text.h"

#include "platform/base/Utf.h"
#include "platform/gdi/Gdi.h"
#include "tests/platform/gdi/GdiTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace gditest;

namespace {

using Bytes = std::vector<std::uint8_t>;

void Be16(Bytes& bytes, std::uint32_t value)
{
    bytes.push_back(std::uint8_t(value >> 8));
    bytes.push_back(std::uint8_t(value));
}

void Be32(Bytes& bytes, std::uint32_t value)
{
    Be16(bytes, value >> 16);
    Be16(bytes, value & 0xFFFF);
}

constexpr char16_t kFamily[] = u"PdkSymbol";
constexpr int kUnitsPerEm = 1000;

// Glyph 0 (.notdef, advance 500) and glyph 2 (advance 250) are empty; glyph 1 (advance 1000) is a
// square from (100, 0) to (900, 700). The symbol map sends U+F041 to glyph 1, U+F042 to glyph 2.
Bytes BuildSymbolFont()
{
    std::map<std::string, Bytes> tables;
    Bytes& head = tables["head"];
    Be32(head, 0x00010000);
    Be32(head, 0x00010000);
    Be32(head, 0);
    Be32(head, 0x5F0F3CF5);
    Be16(head, 0);
    Be16(head, kUnitsPerEm);
    for (int i = 0; i < 4; ++i)
        Be32(head, 0); // created, modified
    for (std::uint32_t value : {100u, 0u, 900u, 700u})
        Be16(head, value);
    Be16(head, 0); // mac style
    Be16(head, 8); // lowest readable size
    Be16(head, 2); // direction hint
    Be16(head, 0); // short loca offsets
    Be16(head, 0);

    Bytes& hhea = tables["hhea"];
    Be32(hhea, 0x00010000);
    Be16(hhea, 800);
    Be16(hhea, std::uint16_t(-200));
    Be16(hhea, 0);
    Be16(hhea, 1000);
    for (int i = 0; i < 3; ++i)
        Be16(hhea, 0);
    Be16(hhea, 1); // caret slope rise
    for (int i = 0; i < 6; ++i)
        Be16(hhea, 0); // caret slope run, caret offset, reserved
    Be16(hhea, 0);
    Be16(hhea, 3); // horizontal metrics for all three glyphs

    Bytes& maxp = tables["maxp"];
    Be32(maxp, 0x00010000);
    Be16(maxp, 3);
    Be16(maxp, 4);
    Be16(maxp, 1);
    Be16(maxp, 0);
    Be16(maxp, 0);
    Be16(maxp, 2);
    for (int i = 0; i < 8; ++i)
        Be16(maxp, 0);

    Bytes& hmtx = tables["hmtx"];
    for (std::uint32_t advance : {500u, 1000u, 250u}) {
        Be16(hmtx, advance);
        Be16(hmtx, advance == 1000 ? 100 : 0);
    }

    Bytes& glyf = tables["glyf"];
    Be16(glyf, 1);
    for (std::uint32_t value : {100u, 0u, 900u, 700u})
        Be16(glyf, value);
    Be16(glyf, 3);
    Be16(glyf, 0);
    for (int i = 0; i < 4; ++i)
        glyf.push_back(0x01); // on the curve, 16-bit deltas
    for (std::int16_t dx : {100, 800, 0, -800})
        Be16(glyf, std::uint16_t(dx));
    for (std::int16_t dy : {0, 0, 700, 0})
        Be16(glyf, std::uint16_t(dy));
    if (glyf.size() % 2)
        glyf.push_back(0);

    Bytes& loca = tables["loca"];
    for (std::size_t offset : {std::size_t {0}, std::size_t {0}, glyf.size(), glyf.size()})
        Be16(loca, std::uint32_t(offset / 2));

    Bytes& cmap = tables["cmap"];
    Be16(cmap, 0);
    Be16(cmap, 1);
    Be16(cmap, 3);
    Be16(cmap, 0); // Microsoft, symbol
    Be32(cmap, 12);
    Be16(cmap, 4);
    Be16(cmap, 32);
    Be16(cmap, 0);
    Be16(cmap, 4); // two segments
    Be16(cmap, 4);
    Be16(cmap, 1);
    Be16(cmap, 0);
    Be16(cmap, 0xF042);
    Be16(cmap, 0xFFFF);
    Be16(cmap, 0);
    Be16(cmap, 0xF041);
    Be16(cmap, 0xFFFF);
    Be16(cmap, (1 - 0xF041) & 0xFFFF);
    Be16(cmap, 1);
    Be16(cmap, 0);
    Be16(cmap, 0);

    Bytes& name = tables["name"];
    const std::u16string family(kFamily);
    Be16(name, 0);
    Be16(name, 1);
    Be16(name, 6 + 12);
    for (std::uint32_t value : {3u, 1u, 0x409u, 1u})
        Be16(name, value);
    Be16(name, std::uint32_t(family.size() * 2));
    Be16(name, 0);
    for (char16_t c : family)
        Be16(name, c);

    Bytes file;
    Be32(file, 0x00010000);
    Be16(file, std::uint32_t(tables.size()));
    Be16(file, 64);
    Be16(file, 3);
    Be16(file, std::uint32_t(tables.size() * 16 - 64));
    std::size_t offset = 12 + tables.size() * 16;
    for (const auto& [tag, table] : tables) {
        file.insert(file.end(), tag.begin(), tag.end());
        Be32(file, 0);
        Be32(file, std::uint32_t(offset));
        Be32(file, std::uint32_t(table.size()));
        offset += (table.size() + 3) & ~std::size_t {3};
    }
    for (const auto& entry : tables) {
        file.insert(file.end(), entry.second.begin(), entry.second.end());
        while (file.size() % 4)
            file.push_back(0);
    }
    return file;
}

TEST(SymbolFont, MapsItsCodesThroughTheSymbolCharacterMap)
{
    testsupport::TempDir folder;
    const std::string path = folder.File("symbol.ttf");
    const Bytes font = BuildSymbolFont();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(font.data()), std::streamsize(font.size()));
    const std::u16string widePath = Utf8ToWide(path);
    ASSERT_EQ(AddFontResourceW(widePath.c_str()), 1);

    LOGFONTW request {};
    request.lfHeight = -20;
    request.lfCharSet = SYMBOL_CHARSET;
    std::copy(std::begin(kFamily), std::end(kFamily), request.lfFaceName);
    const HFONT handle = CreateFontIndirectW(&request);
    ASSERT_NE(handle, nullptr);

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
    EXPECT_EQ(canvas.At(10, metrics.tmAscent + 1), kWhite);
    EXPECT_EQ(canvas.At(0, metrics.tmAscent - 2), kWhite);

    // The face reports the symbol character set to enumeration.
    std::vector<BYTE> charsets;
    LOGFONTW query {};
    query.lfCharSet = DEFAULT_CHARSET;
    std::copy(std::begin(kFamily), std::end(kFamily), query.lfFaceName);
    EnumFontFamiliesExW(
        canvas.Dc(), &query,
        [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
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
