// Reads the 36 characters of a GUID's text form, "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", in
// narrow or UTF-16 text. Shared by the component runtime's GUIDs and the plug-in glue's ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>


struct GuidFields {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};
};

// False unless `text` is exactly the 36-character form with its four dashes.
template <class Char>
bool ReadGuidText(std::basic_string_view<Char> text, GuidFields& fields)
{
    if (text.size() != 36 || text[8] != Char('-') || text[13] != Char('-') || text[18] != Char('-')
        || text[23] != Char('-'))
        return false;
    auto readHex = [&text](std::size_t at, int digits, std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < digits; ++i) {
            const auto c = static_cast<std::uint32_t>(text[at + std::size_t(i)]);
            std::uint32_t digit = 0;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            value = (value << 4) | digit;
        }
        return true;
    };
    GuidFields parsed;
    std::uint32_t value = 0;
    if (!readHex(0, 8, value))
        return false;
    parsed.data1 = value;
    if (!readHex(9, 4, value))
        return false;
    parsed.data2 = std::uint16_t(value);
    if (!readHex(14, 4, value))
        return false;
    parsed.data3 = std::uint16_t(value);
    constexpr std::size_t kByteAt[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) {
        if (!readHex(kByteAt[i], 2, value))
            return false;
        parsed.data4[i] = std::uint8_t(value);
    }
    fields = parsed;
    return true;
}

