/*
 * Parses the line-based sources of language strings and keyboard layouts into the structures the
 * file writers take. ForEachLine splits the text and passes each remaining line to a parser's
 * lambda, which returns an empty string to go on or a message to stop. The message gets its line
 * number there, and the parser returns it as the error in place of a partly filled result.
 */
#include "tools/langpack/LangPackSource.h"

#include "platform/base/Utf.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>

namespace {

// The keys of the on-screen keyboard in the order a "keys" line lists their characters: the
// rows from the top, each from the left (the key right of the second row's brackets comes after
// the third row). A layout file keeps a key's character at the key's scan code.
constexpr std::array<std::uint8_t, 47> kKeyScanCodes {41, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
    13, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
    40, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53};

// Both views point into the parsed text, so a Line must not outlive it. For "keys 0 0 abc" the key
// is "keys" and the rest is "0 0 abc".
struct Line {
    int number = 0;
    std::string_view key;
    std::string_view rest;
};

// Calls `take` for every line that is not a comment; stops at the first error it returns.
template <typename Take> std::string ForEachLine(std::string_view text, Take take)
{
    int number = 0;
    while (!text.empty()) {
        // A last line without a newline makes find return npos, which min turns into the text's
        // length.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // Counted before the skips below, so reported numbers match the lines of the source,
        // comments and empty lines included.
        ++number;
        // Dropped before the test for an empty line, so a blank line ending in CR LF is skipped as
        // well.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t blank = line.find(' ');
        Line parsed {number, line.substr(0, blank),
            blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1)};
        std::string error = take(parsed);
        if (!error.empty())
            return "line " + std::to_string(number) + ": " + error;
    }
    return {};
}

// Reads a leading number and the blank after it.
bool TakeNumber(std::string_view& text, unsigned& value)
{
    // Digits only, since from_chars accepts no sign for an unsigned value and no leading blank; a
    // number too large for the type is an error too.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    // Just one blank is a separator. Further ones belong to what follows, so a text may start with
    // a blank.
    if (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return true;
}

} // namespace

Expected<LanguageFileSource, std::string> ParseLanguageStrings(std::string_view text)
{
    LanguageFileSource source;
    const std::string error = ForEachLine(text, [&source](const Line& line) -> std::string {
        if (line.key == "title") {
            source.title = line.rest;
            return {};
        }
        unsigned group = 0;
        unsigned number = 0;
        // Key and rest are views into the same line, so joining them gives back the line from its
        // first number: "3 12 Hello" yields group 3, number 12 and the text "Hello".
        std::string_view rest = std::string_view(line.key.data(),
            static_cast<std::size_t>(line.rest.data() + line.rest.size() - line.key.data()));
        if (line.rest.empty() || !TakeNumber(rest, group) || !TakeNumber(rest, number)
            || group > 0xFFFF || number > 0xFFFF)
            return "expected \"title <name>\" or \"<group> <number> <text>\"";
        source.tables[0].push_back({static_cast<std::uint16_t>(group),
            static_cast<std::uint16_t>(number), std::string(rest)});
        return {};
    });
    if (!error.empty())
        return Unexpected(error);
    // Tested after the last line because the title may stand anywhere; a later title replaces an
    // earlier one.
    if (source.title.empty())
        return Unexpected(std::string("no title"));
    return source;
}

Expected<std::vector<KeyboardLayoutSource>, std::string> ParseKeyboardLayouts(std::string_view text)
{
    std::vector<KeyboardLayoutSource> layouts;
    const std::string error = ForEachLine(text, [&layouts](const Line& line) -> std::string {
        if (line.key == "layout") {
            layouts.push_back({std::string(line.rest), {}, {}});
            return {};
        }
        // The lines below change the layout started last, so one has to exist before back() is
        // used.
        if (layouts.empty())
            return "\"layout <name>\" must come first";
        if (line.key == "deadkeys") {
            layouts.back().deadKeyMarks = line.rest;
            return {};
        }
        std::string_view rest = line.rest;
        unsigned shift = 0;
        unsigned deadKey = 0;
        if (line.key != "keys" || !TakeNumber(rest, shift) || !TakeNumber(rest, deadKey)
            || shift > 3 || deadKey > 7)
            return "expected \"keys <shift 0-3> <dead key 0-7> <characters>\"";
        // Converted before counting, so the limit applies to UTF-16 units and not to UTF-8 bytes.
        const std::u16string keys = Utf8ToWide(rest);
        if (keys.size() > kKeyScanCodes.size())
            return "more characters than the keyboard has keys ("
                + std::to_string(kKeyScanCodes.size()) + ")";
        // Sized by the last scan code, which must therefore stay the highest in the list: 53 gives
        // 54 entries. The first character goes to index 41, the second to index 2, and keys
        // without a character stay 0.
        std::vector<char16_t> byScanCode(std::size_t(kKeyScanCodes.back()) + 1, 0);
        for (std::size_t i = 0; i < keys.size(); ++i)
            byScanCode[kKeyScanCodes[i]] = keys[i];
        layouts.back().tables.push_back({static_cast<std::uint8_t>(shift),
            static_cast<std::uint8_t>(deadKey), std::move(byScanCode)});
        return {};
    });
    if (!error.empty())
        return Unexpected(error);
    return layouts;
}
