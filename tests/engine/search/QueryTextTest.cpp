/*
 * Checks how a typed full-text query becomes a cleaned word string and a list of tokens, how one
 * token is read as an operator, and how long input is shortened before a search. Parse runs the
 * parser on full-size buffers and unpacks both results, so most cases are plain tables of input
 * and expected output. Small buffers are passed directly to show what is cut and what is dropped.
 */
#include "engine/search/QueryText.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// The cleaned query and its tokens are kept apart because they can differ: "der Hund" keeps both
// words in the string but yields only the token "Hund".
struct Parsed {
    std::string words;
    std::vector<std::string> tokens;
    int count = 0;
    bool hadOperators = false;
};

Parsed Parse(const std::string& query, bool operatorsAllowed)
{
    std::array<char, kQueryWordsSize> words {};
    std::array<char, kQueryTokensSize> tokens {};
    Parsed parsed;
    parsed.count
        = ParseFullTextQuery(words, tokens, query.c_str(), operatorsAllowed, parsed.hadOperators);
    parsed.words = words.data();
    // The words end with two zeros, so a buffer holds at most its size less two characters.
    EXPECT_EQ(words[parsed.words.size() + 1], 0);
    // Tokens lie one behind the other, each with its own zero, and an empty token ends the list.
    // The step is therefore the length plus one.
    for (const char* token = tokens.data(); *token; token += std::string(token).size() + 1)
        parsed.tokens.emplace_back(token);
    return parsed;
}

TEST(QueryText, NormalisesAndTokenises)
{
    struct Case {
        const char* query;
        bool operators;
        const char* words;
        std::vector<std::string> tokens;
        bool hadOperators;
    };
    // A query that stays one word has no tokens and a count of 0. "&" between single letters stays
    // text, but "a&bc" is split. A hyphen inside a word becomes the token "_", while one after a
    // blank is the operator "-". Without operators, "AND" is still a token but hadOperators stays
    // false, and dropped characters join their neighbours: "b)@tran" becomes "btran".
    const Case cases[] = {
        {"house", true, "house", {}, false},
        {"a&b", true, "a&b", {}, false},
        {"a & b", true, "a & b", {}, false},
        {"a&bc", true, "a & bc", {"a", "&", "bc"}, true},
        {"  big   red\thouse ", false, "big red house", {"big", "red", "house"}, false},
        {"der Hund", false, "der Hund", {"Hund"}, false},
        {"well-known", true, "well-known", {"well", "_", "known"}, false},
        {"cat -dog", true, "cat - dog", {"cat", "-", "dog"}, true},
        {"cat AND dog", true, "cat AND dog", {"cat", "AND", "dog"}, true},
        {"cat AND dog", false, "cat AND dog", {"cat", "AND", "dog"}, false},
        {"x N95 y", true, "x N95 y", {"x", "N95", "y"}, true},
        {"bank:2 ^3note", false, "bank note", {"bank", "note"}, false},
        {"(a b)@tran", true, "( a b ) @ tran", {"(", "a", "b", ")", "@", "tran"}, true},
        {"(a b)@tran", false, "a btran", {"a", "btran"}, false},
        {"caf\\'e au", false, "caf\\'e au", {"caf\\'e", "au"}, false},
        {"end\\ x", false, "end x", {"end", "x"}, false},
        {"a,b;c!", false, "abc", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const Parsed parsed = Parse(c.query, c.operators);
        EXPECT_EQ(parsed.words, c.words);
        EXPECT_EQ(parsed.tokens, c.tokens);
        EXPECT_EQ(parsed.count, static_cast<int>(c.tokens.size()));
        EXPECT_EQ(parsed.hadOperators, c.hadOperators);
    }
}

TEST(QueryText, EveryByteKeptOrDroppedAsItsListSays)
{
    // Each byte inside a word and alone between words, with and without operators: the
    // characters dropped go (without operators), the blanks, operators and escapes are the
    // cases above, and every other byte is kept as typed.
    const std::string dropped = "(){}[]<>_!?@#$%&*+|,;\"";
    const std::string named = dropped + "-\\:^ \t";
    // Starts at 1 because a zero byte would end the query passed as a C string.
    for (int byte = 1; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        SCOPED_TRACE(byte);
        if (dropped.find(c) != std::string::npos) {
            // A dropped byte leaves no gap inside a word, and between two blanks it leaves a
            // single blank.
            EXPECT_EQ(Parse(std::string("ab") + c + "cd", false).words, "abcd");
            EXPECT_EQ(Parse(std::string("ab ") + c + " cd", false).words, "ab cd");
            continue;
        }
        if (named.find(c) != std::string::npos)
            continue;
        // Other bytes stay in both modes, also control characters such as a newline and bytes
        // above 127. The query must come back unchanged.
        for (const bool operators : {false, true}) {
            for (const std::string& query :
                {std::string("ab") + c + "cd", std::string("ab ") + c + " cd"})
                EXPECT_EQ(Parse(query, operators).words, query);
        }
    }
}

TEST(QueryText, LongQueriesStayInTheirBuffers)
{
    std::string query;
    // 900 bytes of hyphenated pieces put both buffers under pressure, since each hyphen may add a
    // token of its own.
    for (int i = 0; i < 300; ++i)
        query += "ab-";
    const Parsed parsed = Parse(query, true);
    EXPECT_LE(parsed.words.size(), kQueryWordsMax);
    EXPECT_GT(parsed.count, 100);

    // One word longer than the words' room: cut at the room, still one word.
    const std::string longWord(kQueryWordsMax + 20, 'w');
    // The cut comes before the tokens are counted: what remains is one word, so the count is 0. In
    // the last case the "x" lies behind the cut and is lost as well.
    const Parsed cut = Parse(longWord, true);
    EXPECT_EQ(cut.words, longWord.substr(0, kQueryWordsMax));
    EXPECT_EQ(cut.count, 0);
    EXPECT_EQ(Parse(longWord + " x", false).words, longWord.substr(0, kQueryWordsMax));

    // Small buffers: the words are cut, a token that does not fit whole is dropped.
    std::array<char, 9> words {};
    std::array<char, 6> tokens {};
    // Starts as true to show that the parser itself resets it.
    bool hadOperators = true;
    const int count = ParseFullTextQuery(words, tokens, "alpha beta gamma", false, hadOperators);
    EXPECT_FALSE(hadOperators);
    // Nine bytes hold seven characters and two zeros, which cuts "beta" to "b". "alpha" would need
    // its five letters, its zero and the closing zero, seven bytes in a token buffer of six, so
    // only "b" gets in.
    EXPECT_STREQ(words.data(), "alpha b");
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(tokens.data(), "b");
    EXPECT_EQ(ParseFullTextQuery(words, tokens, nullptr, true, hadOperators), 0);
}

TEST(QueryText, OperatorOfAToken)
{
    struct Case {
        const char* token;
        char op;
        int distance;
    };
    // '$' means an ordinary word and 0 the end of the list. Operator names count only in capitals.
    // After "N" one digit from 1 up is the distance, so "N95" gives 9, while "N0" and "Nacht" are
    // words; "NEAR" alone means 4.
    const Case cases[] = {
        {"", 0, -1},
        {"+", '+', -1},
        {"(", '(', -1},
        {"_", '_', -1},
        {"AT", '@', -1},
        {"AND", '&', -1},
        {"OR", '|', -1},
        {"NEAR", 'N', 4},
        {"N2", 'N', 2},
        {"N95", 'N', 9},
        {"N0", '$', -1},
        {"Nacht", '$', -1},
        {"word", '$', -1},
        {"and", '$', -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        // Set anew for each case, so a distance from an earlier token cannot pass for this one's.
        int distance = -1;
        EXPECT_EQ(FtxNextOperator(c.token, distance), c.op);
        EXPECT_EQ(distance, c.distance);
    }
}

TEST(QueryText, CutsTypedAndPastedText)
{
    std::u16string pasted;
    while (pasted.size() < 200)
        pasted += u"word ";
    const std::u16string cut = QueryCutForSearch(pasted, true);
    EXPECT_LE(cut.size(), 127u);
    EXPECT_EQ(cut.back(), u'd');
    // Twelve blanks mean 13 whole words, 64 characters in all. The 127 characters would hold 25
    // such words, so pasted text has a word limit of its own.
    EXPECT_EQ(std::count(cut.begin(), cut.end(), u' '), 12);
    EXPECT_EQ(QueryCutForSearch(u"either/or", true), u"either or");
    // Only pasted text has its slash turned into a blank; the limit of 127 characters holds for
    // typed text too, even inside a word.
    EXPECT_EQ(QueryCutForSearch(u"either/or", false), u"either/or");
    EXPECT_EQ(QueryCutForSearch(std::u16string(130, u'x'), false), std::u16string(127, u'x'));
}

} // namespace
