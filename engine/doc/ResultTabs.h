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

// Fills `titles` (string numbers 61411-61415) and `kinds`, as far as both hold. Returns the
// number of tabs.
int DocTabsForOptions(
    std::u16string_view letters, std::span<std::uint16_t> titles, std::span<int> kinds);
