/*
 * Packs tables of texts at compile time, one of plain strings and one of a chosen structure
 * member, and checks that the texts read back unchanged. Entries keep their table index, both as
 * views and as zero-terminated strings.
 */
#include "platform/base/PackedStrings.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace {

// Empty texts first, last and between others, one character long, and beyond ASCII.
constexpr std::u16string_view kWide[]
    = {u"", u"Western", u"", u"x", u"Central European", u"\u0416\u00E9", u""};

struct Row {
    int number;
    std::string_view name;
};
constexpr Row kRows[] = {{7, "RIFF"}, {9, ""}, {11, "HKEY_LOCAL_MACHINE"}};

// Being constexpr, the packed tables let their sizes be checked by static_assert.
constexpr auto kPackedWide = PackStrings<kWide>();
constexpr auto kPackedNames = PackStrings<kRows, &Row::name>();

TEST(PackedStrings, EachTextReadsAsTheTableGaveItAndEndsWithAZero)
{
    static_assert(kPackedWide.size() == std::size(kWide));
    for (std::size_t i = 0; i < std::size(kWide); ++i) {
        EXPECT_EQ(kPackedWide[i], kWide[i]) << i;
        // Building a string from the pointer stops at the first zero, so a missing terminator
        // would make the text run on.
        EXPECT_EQ(std::u16string(kPackedWide.Terminated(i)), kWide[i]) << i;
    }
    static_assert(kPackedNames.size() == std::size(kRows));
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        EXPECT_EQ(kPackedNames[i], kRows[i].name) << i;
        EXPECT_EQ(std::string(kPackedNames.Terminated(i)), kRows[i].name) << i;
    }
}

} // namespace
