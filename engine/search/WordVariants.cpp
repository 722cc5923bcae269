/*
 * Fills a fixed table with the citation forms of a query word or phrase, as the morphology gives
 * them. When a kept work is passed, a word is first tested for having no reading; if so, the word
 * itself is added and the query expansion is skipped. Other words have their expansion list walked
 * form by form. A phrase goes through the citations of its lemmas, and only that path merges equal
 * texts. New forms go in behind `count`, so one table can gather the forms of several calls.
 */
#include "engine/search/WordVariants.h"

#include "engine/morph/MorphLookup.h"
#include "engine/search/MorphologySearch.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

// The header only declares MorphWork, and deleting it needs the complete type, so the body stands
// here.
void MorphWorkFree::operator()(MorphWork* work) const
{
    delete work;
}

KeptMorphWork MakeMorphWork()
{
    return KeptMorphWork(new MorphWork);
}

bool VariantAdd(WordVariants& variants, const std::string& text, int kind)
{
    if (variants.count >= kMaxVariants || text.size() > kVariantTextMax)
        return false;
    // Entries from `count` on are not part of the table, so the search for an equal text stops
    // there.
    const auto end = variants.texts.begin() + variants.count;
    if (std::find(variants.texts.begin(), end, text) != end)
        return false;
    variants.texts[static_cast<std::size_t>(variants.count)] = text;
    variants.kinds[static_cast<std::size_t>(variants.count)] = kind;
    ++variants.count;
    return true;
}

static_assert(kMaxQueryChars <= kVariantTextMax); // a word the expansion takes whole fits

bool WordIsItsOwnForm(DictionarySet& set, int direction, const char* word, std::size_t length,
    MorphWork& work)
{
    // The expansion would analyse such a word the same way and list it alone.
    MorphologyFile* file = SetMorphology(set, direction);
    // A text with a blank is more than one word and a longer one is not taken whole, so neither
    // may take the short cut.
    if (!file || length == 0 || length > kMaxQueryChars || std::memchr(word, ' ', length))
        return false;
    // Most words end the analysis at their first letters: no coding of the rest.
    return MorphLeadEndsLookup(word, *file)
        || (MorphWorkRestart(work), LookupWithMorphology(word, *file, work) == 0);
}

void VariantsOfWord(
    WordVariants& variants, DictionarySet& set, int direction, const char* word, MorphWork* work)
{
    if (!word)
        return;
    // A word with readings is expanded below, its analysis made again.
    const std::size_t length = std::strlen(word);
    if (work && WordIsItsOwnForm(set, direction, word, length, *work)) {
        if (variants.count < kMaxVariants) {
            variants.texts[static_cast<std::size_t>(variants.count)].assign(word, length);
            variants.kinds[static_cast<std::size_t>(variants.count)] = 1;
            ++variants.count;
        }
        return;
    }
    VariantsOfWordWithReadings(variants, set, direction, word, work);
}

void VariantsOfWordWithReadings(WordVariants& variants, DictionarySet& set, int direction,
    const char* word, MorphWork* work)
{
    std::array<char, kQueryCitationBytes> list;
    MorphQueryCitations(set, direction, word, list, work);
    // The list is a run of zero-terminated forms closed by an empty one: "go", zero, "gone", zero,
    // zero gives two forms.
    for (const char* form = list.data(); *form; form += std::strlen(form) + 1) {
        if (variants.count >= kMaxVariants)
            return;
        const std::size_t length = std::strlen(form);
        // A form that is too long is passed over, and shorter ones behind it still get in.
        if (length > kVariantTextMax)
            continue;
        variants.texts[static_cast<std::size_t>(variants.count)].assign(form, length);
        variants.kinds[static_cast<std::size_t>(variants.count)] = 1;
        ++variants.count;
    }
}

void VariantsOfPhrase(WordVariants& variants, DictionarySet& set, int direction,
    const char* phrase, MorphWork* work)
{
    if (!phrase || !*phrase)
        return;
    const std::string_view text(phrase);
    if (text.find('+') != std::string_view::npos || text.front() == '-' || text.back() == '-'
        || text.ends_with("..."))
        return;
    for (const CitationForm& form : MorphPhraseCitations(set, direction, phrase, work))
        VariantAdd(variants, form.text, form.kind);
}
