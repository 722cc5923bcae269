#pragma once
// WordVariants: up to 10 further forms of a query word (its citation forms, or those of a
// phrase's lemmas) that the word search looks up besides the word itself.

#include <array>
#include <string>

struct DictionarySet;

inline constexpr int kMaxVariants = 10;
inline constexpr std::size_t kVariantTextMax = 127;

struct WordVariants {
    std::array<std::string, kMaxVariants> texts; // engine text, at most 127 bytes each
    std::array<int, kMaxVariants> kinds {}; // 1-3: the citation-form option that made it
    int count = 0;
};

// Adds a form unless an equal one is held or the table is full; a form longer than 127 bytes
// is not added. True when added.
bool VariantAdd(WordVariants& variants, const std::string& text, int kind);
// The citation forms of a word from the query expansion, each kind 1 (equal texts not merged).
void VariantsOfWord(WordVariants& variants, DictionarySet& set, int direction, const char* word);
// The citation forms of a phrase's lemmas; nothing for a phrase with "+", a leading or trailing
// "-", or a trailing "...".
void VariantsOfPhrase(
    WordVariants& variants, DictionarySet& set, int direction, const char* phrase);
