#pragma once
// The morphology of the open set's directions as the searches use it: the query expansion and
// the phrase variants of the word search, the base forms and compound parts that widen a lookup,
// and the inflection tabs of a word for the morphology tab.

#include "engine/morph/MorphAnalysis.h"
#include "engine/morph/MorphSynthesis.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

struct DictContext;
struct DictionarySet;
struct MorphologyFile;
struct TabFilter;
struct TableContext;

struct CitationForm {
    std::string text; // engine text
    int kind = 1; // the citation-form option that made it (1-3)
};

// The direction's morphology file; null when none is loaded.
MorphologyFile* SetMorphology(DictionarySet& set, int direction);

// Room for the citation forms of a query at their longest and the empty text after them.
inline constexpr std::size_t kQueryCitationBytes = (kMaxExpansionEntries + 1) * kMorphWordBytes;

// The citation forms of each word of a query (at most 6 words, 15 forms), one after the other in
// `list`, each ended by a NUL, with an empty text after the last. Returns the number of forms.
// `work`, when given, is the analyses' work (ExpandQueryWords), kept by a caller that asks often.
int MorphQueryCitations(DictionarySet& set, int direction, const char* word,
    std::span<char, kQueryCitationBytes> list, MorphWork* work = nullptr);
// The citation forms of each lemma of a phrase, with the options 1, 2 and 3 in turn; `work` as
// above (restarted before the analysis).
std::vector<CitationForm> MorphPhraseCitations(
    DictionarySet& set, int direction, const char* phrase, MorphWork* work = nullptr);
// The citation forms of a word's readings, then the base forms of the parts of its compound
// readings; a form is given once.
std::vector<std::string> MorphBaseForms(DictionarySet& set, int direction, const char* word);

// The inflection tabs of `word` (engine text) in `out`: its tabs (through `filter` when given),
// then the word statements of each tab's candidate, so that MorfFillTabs can lay them out. Runs
// only while the context's search flags keep morphology on and the direction has both its
// morphology and its paradigm file; `out` brings its text area. Returns the number of tabs.
int MorphWordTabs(DictContext& context, int direction, const char* word, const TabFilter* filter,
    TableContext& out);
