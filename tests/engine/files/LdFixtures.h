#pragma once
// Containers for the reader tests, written by the builder into a test's temporary folder.

#include "engine/files/LdContainer.h"
#include "tests/support/TempDir.h"
#include "tools/ldbuilder/DataFileWriter.h"
#include "tools/ldbuilder/LdBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ldfixtures {

inline std::vector<std::uint8_t> BytesOf(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

inline LdBuildItem Item(std::string headword, std::vector<std::uint8_t> data, std::uint8_t kind = 0,
    std::uint32_t attributeBits = 0)
{
    LdBuildItem item;
    item.headword = std::move(headword);
    item.data = std::move(data);
    item.kind = kind;
    item.attributeBits = attributeBits;
    return item;
}

inline constexpr std::uint32_t kItemsWithoutKind = 6;
inline constexpr std::uint8_t kEntryKind = 1;

// Item order follows the index's code order. Items 0-5 have no kind byte (default kind 1);
// items 6 on carry one. In an unpaged container item 9 is an alias of item 8.
inline std::vector<LdBuildItem> SampleItems(bool withAlias)
{
    std::vector<LdBuildItem> items(11);
    items[0].data = BytesOf("?title");
    items[1] = Item("Abc", BytesOf("A1"));
    items[2] = Item("abc", BytesOf("a2"));
    items[3] = Item("abd", BytesOf("abd"));
    items[4] = Item("b", BytesOf("b"));
    items[5] = Item("bcd", BytesOf("bcd"));
    items[6] = Item("settings", BytesOf("color=red"), 11);
    items[7] = Item("skin.xml", BytesOf("<skin \\'e/>"), 13);
    items[8] = Item("zeta", {1, 2, 3}, 2);
    items[9] = Item("zetb", {1, 2, 3}, 2);
    if (withAlias)
        items[9].aliasOf = 8;
    items[10] = Item("\\'ecole", BytesOf("ecole"), 2);
    return items;
}

struct SampleShape {
    const char* what;
    unsigned pageShift;
    const char* keyStringA;
    bool smallPages = false; // opens only with kLdOpenSmallPages
};

inline constexpr SampleShape kShapes[] = {
    {"unpaged", 0, ""},
    {"unpaged, key string A", 0, "Kx7Q-key"},
    {"paged", 2, ""},
    {"paged, key string A", 2, "\x01\xF0\x7F"},
    {"small pages, key string A", 0, "Kx7Q-key", true},
};

inline std::vector<std::uint8_t> BuildSample(const SampleShape& shape, bool smallPages = false)
{
    LdBuildOptions options;
    options.pageShift = shape.pageShift;
    options.keyStringA = shape.keyStringA;
    options.keyStringB = "second key";
    options.itemsWithoutKind = kItemsWithoutKind;
    options.defaultKind = kEntryKind;
    options.smallPages = smallPages || shape.smallPages;
    auto built = LdBuild(SampleItems(shape.pageShift == 0), options);
    EXPECT_TRUE(built.has_value()) << (built ? "" : built.error());
    return built ? *built : std::vector<std::uint8_t> {};
}

// Writes `bytes` into the folder and returns the file's engine-text name.
inline std::string WriteContainer(const testsupport::TempDir& dir, const std::string& fileName,
    const std::vector<std::uint8_t>& bytes)
{
    EXPECT_TRUE(WriteWholeFile(dir.WideFile(fileName), bytes));
    return dir.File(fileName);
}

} // namespace ldfixtures
