#pragma once
// The result tabs of a result's relation kinds: each tab kind once, in the order its first letter
// appears, with the number of its title in the language strings.

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int kTabSenses = 33;
inline constexpr int kTabDerived = 34;
inline constexpr int kTabCompounds = 4;
inline constexpr int kTabIndex = 5;
inline constexpr int kTabContents = 3;
// The tabs of kinds without this bit (contents, compounds, the index) list only the records of
// their tab from this outline level on; those with it list every level.
inline constexpr int kTabEveryLevel = 0x20;
inline constexpr int kTabSectionLevel = 2;

// Fills `titles` (string numbers 61411-61415) and `kinds`, as far as both hold. Returns the
// number of tabs.
int DocTabsForOptions(
    std::u16string_view letters, std::span<std::uint16_t> titles, std::span<int> kinds);

// The tab kind of one relation kind letter; 0 for a letter no tab shows.
int DocTabKindOfLetter(char16_t letter);
