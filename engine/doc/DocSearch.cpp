/*
 * Turns typed, pasted or pointed-at text into a list of entry ids, widening the search step by
 * step while nothing is found. A lookup first stores the search text in the context and runs the
 * direct search, then tries the enabled search kinds, and last the opposite direction. The steps
 * share context.results and context.direction: a search that succeeds after a flip leaves the
 * context in the new direction, so later queries follow the hits. The text is converted to engine
 * text once and passed along.
 */
#include "engine/doc/DocSearch.h"

#include "engine/dict/DictionarySet.h"
#include "engine/doc/DocOptions.h"
#include "engine/doc/UserGroups.h"
#include "engine/search/DictContext.h"
#include "engine/search/IdList.h"
#include "engine/search/Keypad.h"
#include "engine/search/MorphologySearch.h"
#include "engine/search/Neighbours.h"
#include "engine/search/QueryText.h"
#include "engine/search/SimilarWords.h"
#include "engine/search/WordSearch.h"
#include "engine/text/EngineText.h"
#include "engine/text/TextSelection.h"

#include <array>
#include <cstring>
#include <string>

namespace {

inline constexpr int kSearchWithEachWord = 16;
// Selects the kinds tried first when widening: the load default 19 gives 19 & 7 = 3, so kinds 1
// and 2 run and kind 16 does not.
inline constexpr std::uint32_t kLowKinds = 0x7;
inline constexpr std::size_t kAnalysedWordMax = 127;
inline constexpr std::size_t kWordAtMax = 384;

bool TwoLanguages(const DictContext& context)
{
    const DictionarySet* set = DictGetSet(context.setIndex);
    return set && std::strcmp(set->lang1, set->lang2) != 0;
}

// Calling this twice restores the direction, which is how the searches below undo a failed
// attempt. With equal languages, or no open set, it changes nothing.
void FlipDirection(DictContext& context)
{
    if (TwoLanguages(context))
        context.direction = context.direction ? 0 : 1;
}

// Base forms and compound parts, each looked up in every enabled slot of the current direction.
void SearchBaseForms(DictContext& context, DictionarySet& set, const std::string& word,
    std::vector<std::uint32_t>& ids, std::size_t capacity)
{
    // The analysis takes at most a word's length, whatever the caller gave.
    const std::string analysed = word.substr(0, kAnalysedWordMax);
    const int direction = context.direction ? 1 : 0;
    for (const std::string& form : MorphBaseForms(set, direction, analysed.c_str())) {
        for (int slot = 0; slot < kDictSlotsPerDirection; ++slot) {
            DictionarySlot* entry = set.Slot(direction, slot);
            // A slot mask of 0 admits every slot; otherwise bit n admits slot n, so mask 5 leaves
            // slots 0 and 2.
            if (!entry->kind || (context.slotMask && !(context.slotMask & (1u << slot))))
                continue;
            SlotFindWord(entry->kind, set, entry->data.get(), direction, slot, 0, form.c_str(), ids,
                capacity, 0);
        }
    }
}

// DocSearchKinds over a word already in engine text.
int SearchKindsOf(DictContext& context, const std::string& word, std::uint32_t kinds,
    std::vector<std::uint32_t>& ids, std::size_t capacity)
{
    DictionarySet* set = DictGetSet(context.setIndex);
    capacity = std::min(capacity, kSearchKindsIds);
    if (!set)
        return static_cast<int>(ids.size());
    // Only the part before the first "@" is searched, "bank@2" as "bank"; without one, find
    // returns npos and substr keeps the whole word.
    const std::string text = word.substr(0, word.find('@'));
    const auto similarKind = [&](std::uint32_t kind) {
        if (kinds & kind)
            IdListMerge(
                ids, SimilarFindIds(context, *set, text.c_str(), static_cast<int>(kind)), capacity);
    };
    if (kinds & kKindBaseForms)
        SearchBaseForms(context, *set, text, ids, capacity);
    if (kinds & kKindKeypad)
        KeypadFindIds(context, text.c_str(), kKeypadGroups, ids, capacity);
    similarKind(kKindSimilar);
    // The second keypad form also offers the language's accented letters.
    if (kinds & kKindKeypadSecond)
        KeypadFindIds(context, text.c_str(), kKeypadGroups | kKeypadAccents, ids, capacity);
    if (kinds & kKindFirstLetter) {
        const int direction = context.direction ? 1 : 0;
        // Stops once fewer than 10 places are free: with a capacity of 100, a list of 90 ids still
        // takes another slot, one of 91 does not. Adding to the size instead of subtracting from
        // the capacity avoids unsigned wraparound at small capacities.
        for (int slot = 0; slot < kDictSlotsPerDirection && ids.size() + 10 <= capacity; ++slot)
            FirstLetterNeighbours(context, direction, slot, text.c_str(), ids, capacity);
    }
    // Ids the caller already had are deduplicated together with the new ones, so the result counts
    // the whole list, not just what this call added.
    ids.push_back(0);
    ids.resize(static_cast<std::size_t>(DocDedupIds(ids.data(), static_cast<int>(ids.size()))));
    return static_cast<int>(ids.size());
}

// Both directions, as DocSearchBothDirections.
int SearchBothDirectionsOf(DictContext& context, const std::string& word, std::uint32_t kinds)
{
    // The first direction that gives ids wins and stays set in the context. When both fail, the
    // second flip restores the direction the caller had.
    context.results.clear();
    if (SearchKindsOf(context, word, kinds, context.results, kSearchKindsIds) > 0)
        return static_cast<int>(context.results.size());
    if (!TwoLanguages(context))
        return 0;
    FlipDirection(context);
    if (SearchKindsOf(context, word, kinds, context.results, kSearchKindsIds) > 0)
        return static_cast<int>(context.results.size());
    FlipDirection(context);
    return 0;
}

// DocPrepareSearch, which also gives the search text in engine text (converted once for every
// search of the lookup).
int PrepareSearch(DocOptions& options, int mode, std::u16string_view text, std::size_t position,
    std::string& engineText)
{
    DictContext& context = options.context;
    context.results.clear();
    if (!DictGetSet(context.setIndex) || mode < 0 || mode > kInputCurrentText)
        return 0;
    if (mode == kInputPastedOtherWay)
        FlipDirection(context);
    // The current-text mode matches neither branch and so searches context.searchText as an
    // earlier call left it; the retry in DocLookupWord relies on this.
    if (mode == kInputWordAt || mode == kInputWordAtWidened) {
        std::array<char16_t, kWordAtMax + 1> word {};
        const std::size_t length = TextFindWordAt(word.data(), word.size(), text, position, 0, 0);
        context.searchText.assign(word.data(), length);
    } else if (mode != kInputCurrentText) {
        context.searchText
            = QueryCutForSearch(text, mode == kInputPasted || mode == kInputPastedOtherWay);
    }
    engineText = EngineTextFromWide(context.searchText, kSearchKindsWordMax);
    // The comparisons depend on the numeric order of the modes, with kInputCurrentText the
    // highest. That mode leaves the typed-input flag alone, so a retry runs under the flag of the
    // first attempt.
    if (mode < kInputWordAt)
        context.searchFlags |= kSearchTypedInput;
    else if (mode < kInputCurrentText)
        context.searchFlags &= ~kSearchTypedInput;
    if (mode == kInputWordAtWidened)
        DictSearchWordAt(context, text, position, context.results);
    else
        DictSearchEngineText(
            context, engineText, kSearchWithEachWord | kSearchDeferFullText, context.results);
    if (options.searchKinds & kKindKeypad)
        SearchKindsOf(context, engineText, kKindKeypad, context.results, kSearchKindsIds);
    // A pointed-at word is often inflected, so base forms are tried in both directions first, and
    // similar words only if those give nothing. Each attempt clears the results, and either may
    // leave the direction flipped.
    if ((mode == kInputWordAt || mode == kInputWordAtWidened) && context.results.empty()
        && SearchBothDirectionsOf(
               context, engineText, (options.searchKinds & kKindKeypad) | kKindBaseForms)
            == 0)
        SearchBothDirectionsOf(context, engineText, kKindSimilar);
    return static_cast<int>(context.results.size());
}

} // namespace

int DocSearchKinds(DictContext& context, std::u16string_view word, std::uint32_t kinds,
    std::vector<std::uint32_t>& ids, std::size_t capacity)
{
    return SearchKindsOf(
        context, EngineTextFromWide(word, kSearchKindsWordMax), kinds, ids, capacity);
}

int DocSearchBothDirections(DictContext& context, std::uint32_t kinds)
{
    return SearchBothDirectionsOf(
        context, EngineTextFromWide(context.searchText, kSearchKindsWordMax), kinds);
}

int DocPrepareSearch(DocOptions& options, int mode, std::u16string_view text, std::size_t position)
{
    std::string word;
    return PrepareSearch(options, mode, text, position, word);
}

int DocLookupWord(
    DocOptions& options, std::u16string_view word, std::size_t position, int mode, int* direction)
{
    DictContext& context = options.context;
    std::string text;
    int found = PrepareSearch(options, mode, word, position, text);
    if (found == 0 && DictGetSet(context.setIndex)) {
        // The first-letter neighbours come after the other kinds and only when those found
        // nothing, so loose matches do not mix with closer ones.
        found = SearchKindsOf(
            context, text, options.searchKinds & kLowKinds, context.results, kSearchKindsIds);
        if (found == 0)
            found = SearchKindsOf(context, text, options.searchKinds & kKindFirstLetter,
                context.results, kSearchKindsIds);
        if (found == 0 && (options.searchKinds & kKindRetryOtherDirection)
            && TwoLanguages(context)) {
            // The flip has to precede the search, which reads the direction from the context. The
            // retry repeats the direct search and, if enabled, the keypad kind, but not the other
            // low kinds; if it fails, the direction is put back.
            FlipDirection(context);
            found = PrepareSearch(options, kInputCurrentText, word, position, text);
            if (found == 0)
                FlipDirection(context);
        }
    } else if (found > 0 && mode != kInputWordAt && mode != kInputWordAtWidened
        && context.hitCount == 0) {
        // There are ids but no counted hits, so the low kinds are run on top of the present
        // results, without clearing them first.
        found = SearchKindsOf(
            context, text, options.searchKinds & kLowKinds, context.results, kSearchKindsIds);
    }
    context.state = kContextLookedUp;
    // Read after all flips, so the caller gets the direction the lookup ended in, or 0 without an
    // open set.
    if (direction)
        *direction = DictGetSet(context.setIndex) ? context.direction : 0;
    // Only single words from modes below kInputWordAt enter the history: text with a space or "+"
    // is left out, as are pointed-at words and repeats of the current text.
    const bool plainWord = context.searchText.find_first_of(u" +") == std::u16string::npos;
    if (found > 0 && mode < kInputWordAt && plainWord)
        UsrAddWord(kHistoryGroup, context, kModeContextDirection, context.searchText);
    return found;
}

bool DocResultsMixDirections(const DictContext& context)
{
    // Each id carries its own direction, so the context's is not consulted. Ids of directions 0, 0
    // and 1 give true; an empty list, or one with only zeros, gives false.
    bool seen[2] = {};
    for (const std::uint32_t id : context.results) {
        if (id)
            seen[EntryIdDecode(id).direction] = true;
    }
    return seen[0] && seen[1];
}
