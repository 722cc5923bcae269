/*
 * Answers morphology questions for a document: the analysis of a word, its inflection tabs and the
 * titles of those tabs. The entry variants copy a headword into a local buffer and hand it to the
 * word variants, which pick the morphology by the context's direction. Analyses and tabs depend on
 * the dictionary set behind the context, while titles come from the current language pack.
 */
#include "engine/doc/DocMorphology.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/dict/TemplateExpansion.h"
#include "engine/doc/LanguagePacks.h"
#include "engine/morph/MorphAnalysis.h"
#include "engine/morph/MorphLookup.h"
#include "engine/morph/MorphTables.h"
#include "engine/search/DictContext.h"
#include "engine/search/MorphologySearch.h"

#include <algorithm>
#include <array>

namespace {

inline constexpr char kTabTitleView[] = "$mtabs";
inline constexpr std::array<char, kMorfTabTitleCount> kTabTitleKeys
    = {'A', 'B', 'E', 'T', 'P', 'Q', 'R'};

int DirectionOf(const DictContext& context, bool otherDirection)
{
    // Any nonzero direction counts as 1, so that 1 - direction swaps the two: a stored 1 with
    // otherDirection set gives 0.
    const int direction = context.direction ? 1 : 0;
    return otherDirection ? 1 - direction : direction;
}

// The headword of an entry (0: the current one) as the morphology reads it: at most a coded
// word's length.
std::array<char, kMorphWordBytes> EntryWord(const DictContext& context, std::uint32_t entryId)
{
    std::array<char, kMorphWordBytes> word {};
    GetEntryHeadword(
        context.setIndex, entryId ? entryId : context.currentEntry, word.data(), word.size(), true);
    return word;
}

// Labels that refer to the morphology strings read those of the current language pack, unless the
// caller gave its own.
void TakePackStrings(TableContext& out)
{
    const LanguagePack* pack = DocLanguagePack(DocCurrentLanguage());
    if (!out.morphStrings && pack)
        out.morphStrings = &pack->morphologyStrings;
}

} // namespace

int MorfLookupWord(DictContext& context, const char* word, bool otherDirection, MorphWork& work)
{
    // Cleared ahead of the early return, so a failed lookup leaves no candidates from an earlier
    // word.
    work = MorphWork {};
    DictionarySet* set = DictGetSet(context.setIndex);
    MorphologyFile* file
        = set ? SetMorphology(*set, DirectionOf(context, otherDirection)) : nullptr;
    if (!file || !word || !*word || (context.searchFlags & kSearchMorphology) == 0)
        return 0;
    return LookupWithMorphology(word, *file, work);
}

int MorfLookupEntry(DictContext& context, std::uint32_t entryId, MorphWork& work)
{
    return MorfLookupWord(context, EntryWord(context, entryId).data(), false, work);
}

int MorfGetForms(DictContext& context, const char* word, bool otherDirection, TableContext& out)
{
    TakePackStrings(out);
    return MorphWordTabs(context, DirectionOf(context, otherDirection), word, nullptr, out);
}

int MorfGetEntryForms(DictContext& context, TableContext& out)
{
    // The search for the comma stops one byte short of the end, so without a comma the zero lands
    // on the last byte and not outside the buffer. A headword "go, went" is looked up as "go".
    std::array<char, kMorphWordBytes> word = EntryWord(context, 0);
    *std::find(word.begin(), word.end() - 1, ',') = 0;
    return MorfGetForms(context, word.data(), false, out);
}

std::size_t MorfGetTabTitle(std::span<char16_t> out, int code)
{
    if (out.empty())
        return 0;
    out[0] = 0;
    const LanguagePack* pack = DocLanguagePack(DocCurrentLanguage());
    if (!pack || code < 1 || code > kMorfTabTitleCount)
        return 0;
    const DictView* view = DictFindView(pack->views, kTabTitleView, false);
    const char* title = view
        ? DictFindTemplate(view, kSectionEmph, kTabTitleKeys[static_cast<std::size_t>(code - 1)])
        : nullptr;
    if (!title)
        return 0;
    EntrOutput state;
    state.view = view;
    const LookupContext plain;
    EntrBeginOutput(state, plain, out.data(), out.size());
    // The expansion moves state.out forward from the start of the buffer, so its distance from
    // there is the title's length, without the closing zero.
    EntrExpandTemplate(0, state, title, "", nullptr);
    *state.out = 0;
    return static_cast<std::size_t>(state.out - out.data());
}
