#include "app/document/FontDescription.h"

#include "engine/text/EngineText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// The face of an "ActFont" text, in bytes of engine text.
constexpr std::size_t kActFontFaceBytes = 510;

} // namespace

std::string FormatActFont(const PdkFontDescription& font, INT dpi)
{
    INT points = font.height;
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
    if (!text || !*text || !font)
        return false;
    *font = PdkFontDescription {};
    const std::string_view all(text);
    std::vector<std::string_view> fields;
    std::size_t start = 0;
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
    auto number = [&](std::size_t index) {
        if (index >= fields.size())
            return 0;
        const std::string digits(fields[index].substr(0, 11));
        return static_cast<INT>(std::strtol(digits.c_str(), nullptr, 10));
    };
    font->height = number(1);
    font->charset = static_cast<BYTE>(number(2));
    font->weight = number(3);
    font->italic = static_cast<BYTE>(number(4) != 0);
    return true;
}
