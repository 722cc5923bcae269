/*
 * Holds data as a list of format entries and hands text out in one regular form. Stored text bytes
 * are first cut at their terminator into a string, then written back with exactly one terminator,
 * passing through the ANSI conversion when only the other text format is stored. Other formats
 * come back byte for byte.
 */
#include "platform/shell/FormatSet.h"

#include "platform/win/AnsiText.h"

#include <algorithm>
#include <cstring>

namespace {

// The text before the first terminator, or all of it when there is none.
std::u16string WideTextOf(const std::vector<std::uint8_t>& bytes)
{
    // An odd last byte is dropped: 7 bytes give 3 units, so the copy below stays within the data.
    const std::size_t units = bytes.size() / 2;
    std::u16string text(units, u'\0');
    if (units != 0)
        std::memcpy(text.data(), bytes.data(), units * 2);
    // Without a terminator find gives npos, the largest size, and min then keeps the whole length.
    text.resize(std::min(text.size(), text.find(u'\0')));
    return text;
}

std::string NarrowTextOf(const std::vector<std::uint8_t>& bytes)
{
    std::string text(bytes.begin(), bytes.end());
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

std::vector<std::uint8_t> TerminatedWide(const std::u16string& text)
{
    // The extra unit stays zero as the terminator: "ab" gives 6 bytes, an empty text 2.
    std::vector<std::uint8_t> bytes((text.size() + 1) * 2, 0);
    if (!text.empty())
        std::memcpy(bytes.data(), text.data(), text.size() * 2);
    return bytes;
}

std::vector<std::uint8_t> TerminatedNarrow(const std::string& text)
{
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

} // namespace

// The result points into m_data, so it holds only until the next Set or Clear.
const FormatData* FormatSet::Find(UINT format) const
{
    for (const FormatData& data : m_data) {
        if (data.format == format)
            return &data;
    }
    return nullptr;
}

void FormatSet::Set(UINT format, std::vector<std::uint8_t> bytes)
{
    // Erasing first leaves one entry for the format; a format set again moves to the end of the
    // order that Formats reports.
    std::erase_if(m_data, [format](const FormatData& data) { return data.format == format; });
    m_data.push_back(FormatData {format, std::move(bytes)});
}

bool FormatSet::IsAvailable(UINT format) const
{
    if (Find(format))
        return true;
    if (format == CF_TEXT)
        return Find(CF_UNICODETEXT) != nullptr;
    if (format == CF_UNICODETEXT)
        return Find(CF_TEXT) != nullptr;
    return false;
}

std::optional<std::vector<std::uint8_t>> FormatSet::Render(UINT format) const
{
    if (format == CF_UNICODETEXT) {
        if (const FormatData* wide = Find(CF_UNICODETEXT))
            return TerminatedWide(WideTextOf(wide->bytes));
        if (const FormatData* narrow = Find(CF_TEXT))
            return TerminatedWide(AnsiToWide(NarrowTextOf(narrow->bytes)));
        return std::nullopt;
    }
    if (format == CF_TEXT) {
        if (const FormatData* narrow = Find(CF_TEXT))
            return TerminatedNarrow(NarrowTextOf(narrow->bytes));
        if (const FormatData* wide = Find(CF_UNICODETEXT))
            return TerminatedNarrow(WideToAnsi(WideTextOf(wide->bytes)));
        return std::nullopt;
    }
    const FormatData* data = Find(format);
    if (!data)
        return std::nullopt;
    return data->bytes;
}

std::vector<UINT> FormatSet::Formats() const
{
    std::vector<UINT> formats;
    for (const FormatData& data : m_data)
        formats.push_back(data.format);
    for (const UINT text : {CF_UNICODETEXT, CF_TEXT}) {
        // With only CF_TEXT stored the result is CF_TEXT, CF_UNICODETEXT; the search keeps a
        // stored text format from being listed twice.
        if (IsAvailable(text) && std::find(formats.begin(), formats.end(), text) == formats.end())
            formats.push_back(text);
    }
    return formats;
}
