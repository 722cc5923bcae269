#include "engine/text/Wildcard.h"

#include "engine/text/EngineText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MatchCase {
    const char* word;
    const char* pattern;
    bool matches;
};

constexpr MatchCase kWildcardCases[] = {
    // Empty pattern and plain text.
    {"", "", true},
    {"a", "", false},
    {"abc", "abc", true},
    {"abc", "ab", false},
    {"ab", "abc", false},
    // Stars.
    {"a", "a*", true},
    {"abc", "a*", true},
    {"abc", "*c", true},
    {"abd", "*c", false},
    {"", "*", true},
    {"abc", "***", true},
    {"abc", "a**c", true},
    {"abcbc", "*bc", true},
    {"abcbd", "*bc", false},
    {"mississippi", "m*ss*pi", true},
    {"mississippi", "m*ss*pix", false},
    {"abc", "*b*", true},
    {"abc", "*x*", false},
    // "?" takes one character, an escape whole.
    {"abc", "a?c", true},
    {"ac", "a?c", false},
    {"abc", "???", true},
    {"abc", "????", false},
    {"a\\u00e9b", "a?b", true},
    {"a\\u00e9b", "a??b", false},
    {"\\'e", "?", true},
    {"\\\\", "?", true},
    {"\\pabx", "??", true},
    {"\\pab", "?", true},
    // A star before "?" tries every character boundary.
    {"ab\\u00e9", "*?", true},
    {"ab\\u00e9", "a*?", true},
    {"a", "*?", true},
    {"", "*?", false},
    // A star before a literal only tries that byte at character boundaries: the "u" inside the
    // escape is never a boundary.
    {"\\u00e9", "*u00e9", false},
    {"x\\u00e9", "x*\\u00e9", true},
    // Sets take one byte.
    {"b", "[abc]", true},
    {"d", "[abc]", false},
    {"d", "[!abc]", true},
    {"b", "[!abc]", false},
    {"dx", "[!a-c]x", true},
    {"bx", "[!a-c]x", false},
    {"m", "[a-z]", true},
    {"M", "[a-z]", false},
    {"-", "[a-]", true},
    {"b", "[a-]", false},
    {"]", "[|]]", true},
    {"", "[abc]", false},
    {"ab", "*[b]", true},
    {"ab", "*[!b]", false},
    // Ranges compare signed byte values, so a byte of 128 or more is below "a".
    {"\xe9", "[a-z]", false},
    {"\xe9", "[\x80-a]", true},
    // A "[" without a closing "]" is a plain byte.
    {"[ab", "[ab", true},
    {"[abc", "*[ab*", true},
    // The bar makes the next byte literal.
    {"*", "|*", true},
    {"a", "|*", false},
    {"a*b", "a|*b", true},
    {"axb", "a|*b", false},
    {"?", "|?", true},
    {"x", "|?", false},
    {"[a]", "|[a]", true},
    {"a*", "*|*", true},
    {"ab", "*|*", false},
    {"|", "|", true},
};

TEST(Wildcard, MatchesWordsAgainstPatterns)
{
    for (const MatchCase& c : kWildcardCases) {
        SCOPED_TRACE(std::string("word \"") + c.word + "\" pattern \"" + c.pattern + "\"");
        EXPECT_EQ(MatchWildcard(c.word, c.pattern), c.matches);
    }
}

constexpr MatchCase kFileMaskCases[] = {
    {"de-en.kbd", "*.kbd", true},
    {"de-en.KBD", "*.kbd", false},
    {"de-en.lng", "*.*", true},
    {"readme", "*.*", false},
    {"de-en-1.lld", "de-en-*.lld", true},
    {"de-fr-1.lld", "de-en-*.lld", false},
    {"a\\u00e9", "a??????", true},   // "?" is one byte in a file name
    {"a\\u00e9", "a?", false},
    {"x1.lng", "x[0-9].lng", true},
    {"xa.lng", "x[0-9].lng", false},
    {"xa.lng", "x[!0-9].lng", true},
    {"morf-de", "morf-??", true},
    {"morf-d", "morf-??", false},
};

TEST(Wildcard, MatchesFileNamesByteByByte)
{
    for (const MatchCase& c : kFileMaskCases) {
        SCOPED_TRACE(std::string("name \"") + c.word + "\" mask \"" + c.pattern + "\"");
        EXPECT_EQ(MatchFileMask(c.word, c.pattern), c.matches);
    }
}

TEST(Wildcard, NextCharAdvanceStopsAtTheEnd)
{
    struct Case {
        const char* text;
        std::size_t advance;
    };
    constexpr Case kCases[] = {
        {"a", 1}, {"\\\\", 2}, {"\\'e", 3}, {"\\pab", 4}, {"\\u00e9", 6},
        {"\\u00", 1},   // a backslash without a complete escape is one character
        {"\\", 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        std::size_t cursor = 0;
        const std::string_view text(c.text);
        EXPECT_EQ(TextNextCharAdvance(text, cursor), c.text[0]);
        EXPECT_EQ(cursor, c.advance);
    }
    std::size_t cursor = 0;
    EXPECT_EQ(TextNextCharAdvance("", cursor), 0);
    EXPECT_EQ(cursor, 0u);
}

TEST(Wildcard, RawEncodingTakesEveryByteAsACharacter)
{
    TextSetEncodingMode(kEncodingRaw);
    EXPECT_FALSE(MatchWildcard("\\'e", "?"));
    EXPECT_TRUE(MatchWildcard("\\'e", "???"));
    EXPECT_TRUE(MatchWildcard("\\u00e9", "*u00e9"));
}

// Patterns that make a backtracking matcher try every split of the word: these words end in a
// byte the pattern does not accept, so every split is tried and fails.
TEST(Wildcard, PathologicalPatternsFinish)
{
    const std::string longWord = std::string(4000, 'a');
    EXPECT_FALSE(MatchWildcard(longWord, "*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(MatchWildcard(longWord + "b", "*a*a*a*a*a*a*a*a*b"));
    EXPECT_FALSE(MatchWildcard(longWord, "*?*?*?*?*?*?*?*?*b"));
    EXPECT_FALSE(MatchFileMask(longWord, "*a*a*a*a*a*a*a*a*b"));
}

} // namespace
