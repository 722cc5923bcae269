#include "engine/text/Wildcard.h"

#include "engine/text/EngineText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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
    {"de-en.kbd", "*.kbd", true}, {"de-en.KBD", "*.kbd", false}, {"de-en.lng", "*.*", true},
    {"readme", "*.*", false}, {".profile", "*.*", true}, {"a.b.c", "*.*", true},
    {"x.", "*.*", true}, {"de-en-1.lld", "de-en-*.lld", true},
    {"de-fr-1.lld", "de-en-*.lld", false},
    {"a\\u00e9", "a??????", true}, // "?" is one byte in a file name
    {"a\\u00e9", "a?", false}, {"x1.lng", "x[0-9].lng", true}, {"xa.lng", "x[0-9].lng", false},
    {"xa.lng", "x[!0-9].lng", true}, {"morf-de", "morf-??", true}, {"morf-d", "morf-??", false},
    {"x\xe9.lng", "x[a-z].lng", false}, // signed bytes: a byte of 128 or more is below "a"
    {"a*b.txt", "a|*b.*", true}, {"axb.txt", "a|*b.*", false}, {"f[1].log", "f|[1|].log", true},
    {"f1.log", "f|[1|].log", false}, {"f1.log", "f[1].log", true},
    {"f[1.log", "f[1.log", true}, // an unclosed "[" is a plain byte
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
        {"a", 1},
        {"\\\\", 2},
        {"\\'e", 3},
        {"\\pab", 4},
        {"\\u00e9", 6},
        {"\\u00", 1}, // a backslash without a complete escape is one character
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

// The matcher as first written: a recursion that tries every position a star allows. Patterns
// are kept as tokens, so the oracle needs no parser of its own.
struct Token {
    enum Kind { Star, AnyChar, Literal, Set } kind;
    char byte = 0; // Literal
    std::string members; // Set
    bool negated = false; // Set
    std::string text; // the token as written in a pattern
};

std::size_t NextCharEnd(const std::string& word, std::size_t at)
{
    std::size_t cursor = at;
    TextNextCharAdvance(word, cursor);
    return cursor;
}

bool Oracle(
    const std::string& word, std::size_t w, const std::vector<Token>& pattern, std::size_t p)
{
    while (p < pattern.size()) {
        const Token& token = pattern[p];
        if (token.kind == Token::Star) {
            while (p < pattern.size() && pattern[p].kind == Token::Star)
                ++p;
            if (p == pattern.size())
                return true;
            if (pattern[p].kind != Token::Literal) {
                for (std::size_t q = w;; q = NextCharEnd(word, q)) {
                    if (Oracle(word, q, pattern, p))
                        return true;
                    if (q >= word.size())
                        return false;
                }
            }
            for (std::size_t q = w; q < word.size(); q = NextCharEnd(word, q)) {
                if (word[q] == pattern[p].byte && Oracle(word, q, pattern, p))
                    return true;
            }
            return false;
        }
        if (w >= word.size())
            return false;
        if (token.kind == Token::AnyChar) {
            w = NextCharEnd(word, w);
        } else if (token.kind == Token::Set) {
            const bool inSet = token.members.find(word[w]) != std::string::npos;
            if (inSet == token.negated)
                return false;
            ++w;
        } else {
            if (word[w] != token.byte)
                return false;
            ++w;
        }
        ++p;
    }
    return w == word.size();
}

TEST(Wildcard, AgreesWithTheRecursiveMatcher)
{
    const std::vector<Token> tokens = {
        {Token::Star, 0, "", false, "*"},
        {Token::AnyChar, 0, "", false, "?"},
        {Token::Literal, 'a', "", false, "a"},
        {Token::Literal, 'b', "", false, "b"},
        {Token::Literal, 'e', "", false, "e"},
        {Token::Literal, '\\', "", false, "\\"},
        {Token::Literal, '*', "", false, "|*"},
        {Token::Set, 0, "ab", false, "[ab]"},
        {Token::Set, 0, "a", true, "[!a]"},
        {Token::Set, 0, "'e", false, "['e]"},
    };
    const char* const pieces[] = {"a", "b", "e", "\\'e", "*", "'"};
    std::uint32_t seed = 7;
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    int matches = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<Token> pattern;
        std::string patternText;
        for (std::uint32_t i = next(7); i > 0; --i) {
            pattern.push_back(tokens[next(static_cast<std::uint32_t>(tokens.size()))]);
            patternText += pattern.back().text;
        }
        std::string word;
        for (std::uint32_t i = next(7); i > 0; --i)
            word += pieces[next(6)];
        SCOPED_TRACE("word \"" + word + "\" pattern \"" + patternText + "\"");
        const bool expected = Oracle(word, 0, pattern, 0);
        matches += expected ? 1 : 0;
        ASSERT_EQ(MatchWildcard(word, patternText), expected);
    }
    EXPECT_GT(matches, 100); // the cases are not all failures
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
