#pragma once
// WordVariants: up to 10 further forms of a query word (its citation forms, or those of a
// phrase's lemmas) that the word search looks up besides the word itself.

#include <array>
#include <cstddef>
#include <memory>
#include <string>

struct DictionarySet;
struct MorphWork;

// The morphology's work for the analyses of many words (engine/morph/MorphAnalysis.h), kept by a
// caller that asks often: it is not cleared for each word.
struct MorphWorkFree {
    void operator()(MorphWork* work) const;
};
using KeptMorphWork = std::unique_ptr<MorphWork, MorphWorkFree>;
KeptMorphWork MakeMorphWork();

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
// `work`, when given, is a kept work (MakeMorphWork).
void VariantsOfWord(WordVariants& variants, DictionarySet& set, int direction, const char* word,
    MorphWork* work = nullptr);
// True when `word` (`length` bytes) is its own only form: one word that the query expansion takes
// whole and finds no reading of, which VariantsOfWord gives alone, kind 1 (nearly every word a
// lookup asks for). `work` is a kept work.
bool WordIsItsOwnForm(DictionarySet& set, int direction, const char* word, std::size_t length,
    MorphWork& work);
// VariantsOfWord for a word WordIsItsOwnForm has found not to be its own only form (so not
// analysed again): its citation forms from the query expansion.
void VariantsOfWordWithReadings(WordVariants& variants, DictionarySet& set, int direction,
    const char* word, MorphWork* work);
// The citation forms of a phrase's lemmas; nothing for a phrase with "+", a leading or trailing
// "-", or a trailing "..."; `work` as above.
void VariantsOfPhrase(WordVariants& variants, DictionarySet& set, int direction,
    const char* phrase, MorphWork* work = nullptr);
