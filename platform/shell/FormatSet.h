#pragma once
// A set of data formats (the clipboard's or a drop's), with the text formats each made from the
// other when only one is there. Text handed out is always terminated and never longer than the
// data it came from, however the other program wrote it.

#include "platform/win/Backend.h"

#include <optional>
#include <vector>

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT CF_HDROP = 15;

class FormatSet {
public:
    FormatSet() = default;
    explicit FormatSet(std::vector<FormatData> data)
        : m_data(std::move(data))
    {
    }

    void Set(UINT format, std::vector<std::uint8_t> bytes);
    void Clear() { m_data.clear(); }
    // Whether the format is there or can be made (CF_TEXT from CF_UNICODETEXT and back).
    bool IsAvailable(UINT format) const;
    // The bytes of a format, text formats bounded, terminated and synthesised.
    std::optional<std::vector<std::uint8_t>> Render(UINT format) const;
    // The formats in the order they were set, then the synthesised ones.
    std::vector<UINT> Formats() const;
    const std::vector<FormatData>& Data() const { return m_data; }

private:
    const FormatData* Find(UINT format) const;
    std::vector<FormatData> m_data;
};
