/*
 * Maps relation kind letters to tabs through one fixed table. DocTabsForOptions keeps the order of
 * the letters it is given, not that of the table.
 */
#include "engine/doc/ResultTabs.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

struct Tab {
    std::u16string_view letters;
    int kind;
    std::uint16_t title;
};

// No letter stands in two rows, so the first match is the sole match.
constexpr std::array<Tab, 5> kTabs {{
    {u"astu", kTabSenses, 61411},
    {u"efgmop", kTabDerived, 61412},
    {u"c", kTabCompounds, 61413},
    {u"n", kTabIndex, 61414},
    {u"z", kTabContents, 61415},
}};

} // namespace

int DocTabKindOfLetter(char16_t letter)
{
    const auto tab = std::find_if(kTabs.begin(), kTabs.end(),
        [letter](const Tab& t) { return t.letters.find(letter) != std::u16string_view::npos; });
    return tab == kTabs.end() ? 0 : tab->kind;
}

int DocTabsForOptions(
    std::u16string_view letters, std::span<std::uint16_t> titles, std::span<int> kinds)
{
    const std::size_t room = std::min(titles.size(), kinds.size());
    std::size_t count = 0;
    for (const char16_t letter : letters) {
        const auto tab = std::find_if(kTabs.begin(), kTabs.end(),
            [letter](const Tab& t) { return t.letters.find(letter) != std::u16string_view::npos; });
        // Once the smaller span is full, further letters are passed over.
        if (tab == kTabs.end() || count == room)
            continue;
        // Several letters share a tab, so the kinds already written are searched first: "sac"
        // gives senses for "s", nothing new for "a", then compounds, 2 tabs in all.
        if (std::find(kinds.begin(), kinds.begin() + static_cast<std::ptrdiff_t>(count), tab->kind)
            != kinds.begin() + static_cast<std::ptrdiff_t>(count))
            continue;
        titles[count] = tab->title;
        kinds[count] = tab->kind;
        ++count;
    }
    return static_cast<int>(count);
}
