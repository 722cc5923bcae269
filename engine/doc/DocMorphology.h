#pragma once
// The document's morphology lookups for the morphology tab: a word (or the current entry's
// headword) through the morphology of a direction, the inflection tabs of a word for
// MorfFillTabs, and the titles of the tabs from the language pack's view "$mtabs".

#include <cstddef>
#include <cstdint>
#include <span>

struct DictContext;
struct MorphWork;
struct TableContext;

// Tab codes 1 to 7 of MorfGetTabTitle.
inline constexpr int kMorfTabTitleCount = 7;

// Analyses `word` (engine text) with the morphology of the context's direction (the other one
// with `otherDirection`) into `work`. The number of lemma candidates; 0 when that direction has no
// morphology loaded or the search flags keep it off.
int MorfLookupWord(DictContext& context, const char* word, bool otherDirection, MorphWork& work);
// MorfLookupWord on the headword of `entryId` (0: the context's current entry) in the context's
// direction.
int MorfLookupEntry(DictContext& context, std::uint32_t entryId, MorphWork& work);

// The inflection tabs of `word` (engine text) into `out` (which brings its text area, callbacks,
// metrics and whether labels may refer to the morphology strings, which are the current language
// pack's unless `out` brings its own), its word statements run, ready for MorfFillTabs. Returns the
// number of tabs; 0 when that direction lacks its morphology or paradigm file or morphology is off.
int MorfGetForms(DictContext& context, const char* word, bool otherDirection, TableContext& out);
// MorfGetForms for the current entry's headword, cut at its first ",".
int MorfGetEntryForms(DictContext& context, TableContext& out);

// The title of morphology tab `code` (1-7: the "#emph" templates "A", "B", "E", "T", "P", "Q"
// and "R" of the current language pack's view "$mtabs"), expanded and written as UTF-16 into
// `out`. Returns its length; an unknown code, a missing view or template gives an empty title.
std::size_t MorfGetTabTitle(std::span<char16_t> out, int code);
