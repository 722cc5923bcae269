#pragma once
// The one normaliser and tokeniser of query texts, shared by the word search and the full-text
// search: typed or pasted text cut to a searchable length, a query line normalised into words
// with operators, split into tokens, and the operator of a token.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

inline constexpr std::size_t kQueryWordsSize = 384; // the normalised words
inline constexpr std::size_t kQueryWordsMax = 381; // characters written into them at most
inline constexpr std::size_t kQueryTokensSize = 1024; // room for every token of the words
inline constexpr std::size_t kQueryEngineTextMax = 254;

// Normalises `query` (engine text) into `words` and splits it into `tokens` (zero-separated,
// ended by an empty token). Operators ("+-&|@()" and the words "AND", "OR", "NEAR", "N1".."N9")
// are recognised only when `operatorsAllowed`; `hadOperators` tells whether any was met. Returns
// the number of tokens; 0 (and an empty token list) when the query is one plain word, or a short
// literal of the shapes "A&A" / "A & A", which is copied unchanged. `words` ends with two zeros.
int ParseFullTextQuery(std::span<char> words, std::span<char> tokens, const char* query,
    bool operatorsAllowed, bool& hadOperators);

// The bytes of a token list that ParseFullTextQuery wrote, its ending empty token included
// (all of `tokens` when no empty token ends it).
std::size_t QueryTokensLength(std::span<const char> tokens);

// The operator of one token: one of "+-&|@()_", 'N' with its distance (4 for "NEAR", the digit
// of "N1".."N9" whatever follows it), '$' for a word, 0 for the end of the list (an empty token).
char FtxNextOperator(const char* token, int& distance);

// The typed or pasted text that a lookup searches: cut at 127 characters and then at its last
// blank, cut before its 13th blank; with `slashesToBlanks` (pasted text) every "/" is a blank.
std::u16string QueryCutForSearch(std::u16string_view text, bool slashesToBlanks);
