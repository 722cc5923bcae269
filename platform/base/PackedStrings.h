#pragma once
// A constant table of texts kept as one block of characters and the offsets into it, built when
// compiled. A table of pointers to string literals in a shared library is relocated at every
// start: the loader writes each pointer, and the page it lies on becomes the process's own copy.
// This one is plain read-only data the loader never touches, read only when used.
//
//     constexpr std::u16string_view kNames[] = {u"one", u"two"}; // read when compiled only
//     constexpr auto kPacked = PackStrings<kNames>();
//     kPacked[1] == u"two"
//
// A table of rows packs one text member of each: PackStrings<kRows, &Row::name>().

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <type_traits>

template <typename Char, std::size_t Count, std::size_t Units>
class PackedStrings {
public:
    using View = std::basic_string_view<Char>;

    // Text `index` (below Count), followed in the block by a zero.
    constexpr View operator[](std::size_t index) const
    {
        return View(m_units.data() + m_starts[index], m_starts[index + 1] - m_starts[index] - 1);
    }
    // Its first character, for a caller that wants a terminated text.
    constexpr const Char* Terminated(std::size_t index) const
    {
        return m_units.data() + m_starts[index];
    }
    static constexpr std::size_t size() { return Count; }

    // (Filled by PackStrings.)
    std::array<std::uint32_t, Count + 1> m_starts {};
    std::array<Char, Units> m_units {};
};

namespace packedstrings {

template <const auto& rows, auto member>
constexpr auto TextOf(std::size_t index)
{
    if constexpr (std::is_same_v<decltype(member), std::nullptr_t>)
        return rows[index];
    else
        return rows[index].*member;
}

} // namespace packedstrings

// The texts of `rows` (an array of string views, or of rows whose `member` is one) packed.
template <const auto& rows, auto member = nullptr>
consteval auto PackStrings()
{
    constexpr std::size_t count = std::size(rows);
    using View = decltype(packedstrings::TextOf<rows, member>(0));
    using Char = typename View::value_type;
    constexpr std::size_t units = [] {
        std::size_t total = 0;
        for (std::size_t i = 0; i < count; ++i)
            total += packedstrings::TextOf<rows, member>(i).size() + 1;
        return total;
    }();
    PackedStrings<Char, count, units> packed;
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const View text = packedstrings::TextOf<rows, member>(i);
        packed.m_starts[i] = static_cast<std::uint32_t>(at);
        for (const Char ch : text)
            packed.m_units[at++] = ch;
        packed.m_units[at++] = Char {};
    }
    packed.m_starts[count] = static_cast<std::uint32_t>(at);
    return packed;
}
