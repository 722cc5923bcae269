/*
 * Bridges the searches and the morphology files of a dictionary set. Each function picks the
 * direction's file, analyses the word into a work record, and builds citation forms or tabs from
 * the numbered candidates in that record. Candidate numbers mean something only together with the
 * work they came from, so lookup and form making always share one record. A missing file or word
 * gives an empty result.
 */
#include "engine/search/MorphologySearch.h"

#include "engine/dict/DictionarySet.h"
#include "engine/morph/MorphAnalysis.h"
#include "engine/morph/MorphContext.h"
#include "engine/morph/MorphLookup.h"
#include "engine/morph/MorphSynthesis.h"
#include "engine/morph/MorphTables.h"
#include "engine/morph/MorphologyFile.h"
#include "engine/search/CompoundPartForms.h"
#include "engine/search/DictContext.h"
#include "engine/search/MorfMakeTabs.h"

#include <algorithm>
#include <cstring>

namespace {

// Citation options of the phrase variants, each becoming the variant's kind.
constexpr unsigned kPhraseCitationOptions[] = {1, 2, 3};
constexpr unsigned kBaseFormOptions = kCitationKeepPrefixN | kCitationCategory;

// Keeps the order of first appearance; an empty form is left out. The search is linear, which
// suits the few forms of one word.
void AddOnce(std::vector<std::string>& forms, const char* form)
{
    if (*form && std::find(forms.begin(), forms.end(), form) == forms.end())
        forms.emplace_back(form);
}

// The NUL-separated texts of a list ended by an empty text.
void AddList(std::vector<std::string>& forms, const char* list)
{
    for (const char* p = list; *p; p += std::strlen(p) + 1)
        AddOnce(forms, p);
}

} // namespace

MorphologyFile* SetMorphology(DictionarySet& set, int direction)
{
    if (direction < 0 || direction > 1)
        return nullptr;
    return set.morphology[direction].file.get();
}

int MorphQueryCitations(DictionarySet& set, int direction, const char* word,
    std::span<char, kQueryCitationBytes> list, MorphWork* work)
{
    // Set before the checks, so that a return of 0 still leaves a valid empty list.
    list[0] = 0;
    MorphologyFile* file = SetMorphology(set, direction);
    if (!file || !word)
        return 0;
    // ExpandQueryWords ends the list.
    return work ? ExpandQueryWords(*file, word, list.data(), list.size(), *work)
                : ExpandQueryWords(*file, word, list.data(), list.size());
}

namespace {

void PhraseCitations(
    MorphologyFile& file, const char* phrase, MorphWork& work, std::vector<CitationForm>& forms)
{
    const int count = LookupWithMorphology(phrase, file, work);
    for (int candidate = 0; candidate < count; ++candidate) {
        // Up to three forms for each candidate, pushed without a test for repeats: the same text
        // made by options 1 and 2 appears twice, with kinds 1 and 2.
        for (const unsigned option : kPhraseCitationOptions) {
            char citation[kMorphWordBytes * 4];
            if (MakeCitationForm(file, work, candidate, option, citation, sizeof citation) > 0)
                forms.push_back({citation, static_cast<int>(option)});
        }
    }
}

// The same with a work of its own, out of line: a kept work's caller does not make room on
// its stack for one.
[[gnu::noinline]] void PhraseCitationsOwnWork(
    MorphologyFile& file, const char* phrase, std::vector<CitationForm>& forms)
{
    MorphWork work;
    PhraseCitations(file, phrase, work, forms);
}

} // namespace

std::vector<CitationForm> MorphPhraseCitations(
    DictionarySet& set, int direction, const char* phrase, MorphWork* kept)
{
    std::vector<CitationForm> forms;
    MorphologyFile* file = SetMorphology(set, direction);
    // Most phrases end the analysis at their first letters: no coding of the rest.
    if (!file || !phrase || MorphLeadEndsLookup(phrase, *file))
        return forms;
    if (!kept) {
        PhraseCitationsOwnWork(*file, phrase, forms);
        return forms;
    }
    // A kept work still holds the previous phrase's analysis, so it is restarted before the
    // lookup. The early return above leaves it as it was.
    MorphWorkRestart(*kept);
    PhraseCitations(*file, phrase, *kept, forms);
    return forms;
}

std::vector<std::string> MorphBaseForms(DictionarySet& set, int direction, const char* word)
{
    std::vector<std::string> forms;
    MorphologyFile* file = SetMorphology(set, direction);
    if (!file || !word)
        return forms;
    MorphWork work;
    const int count = LookupWithMorphology(word, *file, work);
    for (int candidate = 0; candidate < count; ++candidate) {
        char citation[kMorphWordBytes * 4];
        if (MakeCitationForm(*file, work, candidate, kBaseFormOptions, citation, sizeof citation)
            > 0)
            AddOnce(forms, citation);
    }
    // The compound parts are read from the same work and candidate numbers as the citation forms.
    // A second loop, rather than one shared loop, puts the citation forms of all candidates ahead
    // of any part.
    MorphContext context;
    context.morphology = file;
    for (int candidate = 0; candidate < count; ++candidate) {
        char parts[kCompoundOutputBytes];
        if (CompoundPartForms(context, work, candidate, parts, sizeof parts, nullptr) > 0)
            AddList(forms, parts);
    }
    return forms;
}

int MorphWordTabs(DictContext& context, int direction, const char* word, const TabFilter* filter,
    TableContext& out)
{
    // Cleared before the checks, so that a refused call does not leave the tabs of an earlier word
    // in `out`.
    out.tabs.clear();
    out.tabCount = 0;
    DictionarySet* set = DictGetSet(context.setIndex);
    if (!set || !word || !*word || !out.textArea || direction < 0 || direction > 1
        || (context.searchFlags & kSearchMorphology) == 0)
        return 0;
    DirectionMorphology& morphology = set->morphology[direction];
    // The paradigm file is asked for only once the morphology is known to be loaded.
    ParadigmFile* const paradigms = morphology.file ? morphology.Paradigms() : nullptr;
    if (!paradigms)
        return 0;
    out.morphology = morphology.file.get();
    out.paradigm = paradigms;
    // The text area is filled from its start again for each word, so texts of an earlier call in
    // the same `out` do not outlive this one.
    out.textUsed = 0;
    const int tabs = MorfMakeTabs(out, word, nullptr, filter);
    // The tabs must exist first, as the statements run once for each of them. A failed run does
    // not change the count returned.
    RunTabStatements(out, word);
    return tabs;
}
