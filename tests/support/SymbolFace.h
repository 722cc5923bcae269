#pragma once
// A minimal symbol face for tests, built in memory: glyphs reached through the (3,0) character
// map at U+F0xx, addressed by text as U+00xx. Glyph 0 (.notdef, advance 500) and glyph 2 (advance
// 250) are empty; glyph 1 (advance 1000) is a square from (100, 0) to (900, 700). The symbol map
// sends U+F041 ("A") to glyph 1 and U+F042 ("B") to glyph 2. The family name is the caller's.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

inline void Be16(Bytes& bytes, std::uint32_t value)
{
    bytes.push_back(std::uint8_t(value >> 8));
    bytes.push_back(std::uint8_t(value));
}

inline void Be32(Bytes& bytes, std::uint32_t value)
{
    Be16(bytes, value >> 16);
    Be16(bytes, value & 0xFFFF);
}

inline constexpr int kUnitsPerEm = 1000;

inline Bytes BuildSymbolFont(std::u16string_view familyName)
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
    const std::u16string family(familyName);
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

} // namespace testsupport
