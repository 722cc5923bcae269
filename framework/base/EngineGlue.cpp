// The engine's text services behind the framework's hooks: engine text conversion and capitals,
// and the dictionary order of the engine's collation. The "ActLang" setting and the plain-text
// line formatter belong to the engine's document layer and stay unset here.

#include "framework/base/EngineHooks.h"

#include "engine/text/Collation.h"
#include "engine/text/EngineText.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A sort key holds at most a few bytes per byte of its word (ligatures spelled out, a number or a
// sign name written as words).
constexpr std::size_t kSortKeyBytesPerByte = 4;
constexpr std::size_t kSortKeySlack = 64;

char* EncodeChar(char* out, WCHAR ch, char* end)
{
    return TextEncodeChar(out, ch, end);
}

void ToWide(const char* in, WCHAR* out, WCHAR* end)
{
    TextToWide(in, out, end, 0);
}

void UpperInPlace(char* text)
{
    TextUpperInPlace(text, kUpperWholeText);
}

// The default collation settings, whose ignore set (the characters left out of sort keys) the
// framework chooses.
void SetCollationIgnoreChars(const char* set)
{
    CollationSettings settings {};
    // A fixed field: all 16 bytes may be characters, with no terminator after them.
    const std::string_view characters = std::string_view(set).substr(0, sizeof settings.skipSet);
    std::memcpy(settings.skipSet, characters.data(), characters.size());
    TextSetLanguageRules(settings);
}

std::string MakeSortKey(const char* word)
{
    const std::size_t length = std::strlen(word);
    std::vector<char> key(length * kSortKeyBytesPerByte + kSortKeySlack);
    const char* end
        = TextMakeSortKey(key.data(), key.data() + key.size(), std::string_view(word, length));
    return std::string(key.data(), static_cast<std::size_t>(end - key.data()));
}

int NextCollationUnit(const char** cursor, int options)
{
    const std::string_view text(*cursor);
    std::size_t position = 0;
    const int weight = TextNextCollationUnit(text, position, static_cast<unsigned>(options));
    *cursor += position;
    return weight;
}

} // namespace

EngineHooks EngineDefaultHooks()
{
    EngineHooks hooks;
    hooks.encodeChar = EncodeChar;
    hooks.toWide = ToWide;
    hooks.upperInPlace = UpperInPlace;
    hooks.setCollationIgnoreChars = SetCollationIgnoreChars;
    hooks.makeSortKey = MakeSortKey;
    hooks.nextCollationUnit = NextCollationUnit;
    return hooks;
}
