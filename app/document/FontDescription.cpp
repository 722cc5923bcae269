/*
 * Converts a font description to and from a colon-separated text of face, height, charset, weight
 * and italic. Formatting writes the height in points, and parsing stores that number unchanged, so
 * a negative height comes back as a positive point size. Formatting such a result again gives the
 * same number, because positive heights are not converted.
 */
#include "app/document/FontDescription.h"

#include "engine/text/EngineText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// The face of an "ActFont" text, in bytes of engine text.
constexpr std::size_t kActFontFaceBytes = 510;

} // namespace

std::string FormatActFont(const PdkFontDescription& font, INT dpi)
{
    INT points = font.height;
    // A height below 1 is taken as device units and converted: -16 at 96 dpi gives 16 * 72 / 96 =
    // 12 points, and -13 gives 9.75, rounded to 10.
    if (points < 1) {
        const double perInch = dpi > 0 ? dpi : 96;
        points = static_cast<INT>(std::lround(-static_cast<double>(font.height) * 72.0 / perInch));
    }
    const std::string face = EngineTextFromWide(font.face, kActFontFaceBytes);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, ":%d:%d:%d:%d:", points, static_cast<int>(font.charset),
        font.weight, static_cast<int>(font.italic));
    return face + numbers;
}

bool ParseActFont(const char* text, PdkFontDescription* font)
{
    // Only these cases return false, and they leave the font untouched. Past this point bad fields
    // just become 0.
    if (!text || !*text || !font)
        return false;
    *font = PdkFontDescription {};
    const std::string_view all(text);
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // Text after the fifth field is ignored. Non-empty input yields at least one field, so
    // fields[0] below exists.
    while (start <= all.size() && fields.size() < 5) {
        const std::size_t colon = all.find(':', start);
        if (colon == std::string_view::npos) {
            fields.push_back(all.substr(start));
            break;
        }
        fields.push_back(all.substr(start, colon - start));
        start = colon + 1;
    }
    const std::string face(fields[0].substr(0, kActFontFaceBytes));
    std::vector<char16_t> wide(face.size() + 1, 0);
    TextToWide(face.c_str(), wide.data(), wide.data() + wide.size(), 0);
    font->face = wide.data();
    // A field is a whole decimal number within its range; anything else (a trailing character,
    // a sign of its own, a value the field cannot hold) reads as a missing field.
    auto number = [&](std::size_t index, INT low, INT high) {
        if (index >= fields.size())
            return 0;
        const std::string_view field = fields[index];
        INT value = 0;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        // Checking the end pointer rejects "12pt", which from_chars alone would read as 12. A
        // charset of "300" is out of range and gives 0, while "-16" is a valid height.
        if (error != std::errc {} || end != field.data() + field.size() || value < low
            || value > high)
            return 0;
        return value;
    };
    constexpr INT kLowest = std::numeric_limits<INT>::min();
    constexpr INT kHighest = std::numeric_limits<INT>::max();
    font->height = number(1, kLowest, kHighest);
    font->charset = static_cast<BYTE>(number(2, 0, 255));
    font->weight = number(3, kLowest, kHighest);
    // Any nonzero number counts as italic and is stored as 1.
    font->italic = static_cast<BYTE>(number(4, kLowest, kHighest) != 0);
    return true;
}
