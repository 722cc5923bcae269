/*
 * Turns the analysis of one word into tabs and then runs the table statements over them. Both
 * steps share the context: the first fills its work record and tab list, and each tab keeps only
 * the number of its candidate in that record. The statements therefore have to run before the work
 * is used for another word. Filters drop whole candidates before any tab is made from them.
 */
#include "engine/search/MorfMakeTabs.h"

#include "engine/morph/MorphLookup.h"
#include "engine/morph/MorphSynthesis.h"
#include "engine/morph/MorphTables.h"
#include "engine/morph/MorphologyFile.h"

#include <cstring>

int MorfMakeTabs(
    TableContext& context, const char* word, const char* lemma, const TabFilter* filter)
{
    context.tabs.clear();
    context.tabCount = 0;
    if (!context.morphology)
        return 0;
    MorphologyFile& file = *context.morphology;
    const int count = LookupWithMorphology(word, file, context.work);
    // Both loops test the tab limit, since one candidate can give several tabs.
    for (int c = 0; c < count && context.tabs.size() < kMaxTabs; ++c) {
        LemmaCandidate& candidate = context.work.candidates[static_cast<std::size_t>(c)];
        if (candidate.form < 0 || candidate.form >= context.work.formCount)
            continue;
        FormAnalysis& form = context.work.forms[static_cast<std::size_t>(candidate.form)];
        const int wordClass = WordClassOf(file, candidate.lemmaNumber, form.tags[0]);
        const std::uint32_t flags = candidate.classFlags;
        const std::uint8_t firstFlagByte = static_cast<std::uint8_t>(flags);
        if (filter) {
            if (filter->wordClass != 0 && filter->wordClass != wordClass)
                continue;
            if (filter->classMask != 0 && (filter->classMask & flags) == 0)
                continue;
            if ((filter->options & 0x1) != 0 && lemma) {
                char citation[kMorphWordBytes * 4];
                // The form is built only when the lemma is to be compared; a candidate whose form
                // cannot be made is dropped like one that differs.
                if (MakeCitationForm(file, context.work, c, 0, citation, sizeof citation) < 0
                    || std::strcmp(citation, lemma) != 0)
                    continue;
            }
            // Each option is a separate demand on the first flag byte, and one that is not met
            // drops the candidate. Options 0x40 and 0x80 ask for opposite states of the same bit,
            // so setting both lets nothing through.
            if (((filter->options & 0x10) != 0 && (firstFlagByte & 0x40) == 0)
                || ((filter->options & 0x20) != 0 && (firstFlagByte & 0x30) == 0)
                || ((filter->options & 0x40) != 0 && (firstFlagByte & 0x2) == 0)
                || ((filter->options & 0x80) != 0 && (firstFlagByte & 0x2) != 0))
                continue;
        }
        // Set after the filters, so that only forms of accepted candidates are marked.
        if ((firstFlagByte & 0x40) != 0)
            form.header |= kFormMarked;
        const std::size_t firstTab = context.tabs.size();
        for (std::size_t t = 0;
             t < kMaxTagsWithTerminator && form.tags[t] != 0 && context.tabs.size() < kMaxTabs;
             ++t) {
            if ((form.tags[t] & kTagKindMask) != kTagHead)
                continue;
            // A form whose first tag is not a head therefore gets no tab outside class 4.
            if (t > 0 && wordClass != 4)
                break; // only the first group, except in word class 4
            const std::uint32_t head = form.tags[t];
            const std::uint32_t second = t + 1 < kMaxTagsWithTerminator ? form.tags[t + 1] : 0;
            MorfTab tab;
            tab.candidate = c;
            tab.firstTag = static_cast<std::uint8_t>(head & 0xF);
            tab.wordClass = static_cast<std::uint8_t>(wordClass);
            int sub = static_cast<int>((head >> 8) & 0xF);
            if (wordClass == 1)
                sub = (second & kTagKindMask) == kTagCategory
                    ? static_cast<int>((second >> 4) & 0x7)
                    : 0;
            else if (wordClass == 5)
                sub = form.valueB;
            else if (wordClass == 6) {
                sub = 0;
                // One bit for each tag up to the next head: low digits 0 and 2 set bits 1 and 3,
                // giving 2 + 8 = 10. A low digit of 3 or more sets bit 4 or higher, and the limit
                // of 16 below then turns the whole value into 0.
                for (std::size_t k = t + 1; k < kMaxTagsWithTerminator && form.tags[k] != 0
                     && (form.tags[k] & kTagKindMask) != kTagHead;
                     ++k)
                    sub |= 1 << (((form.tags[k] & 0xF) + 1) & 0x1F);
            }
            // Only the tab's class changes; the tests that follow still see class 3.
            if (wordClass == 3 && sub == 4)
                tab.wordClass = 13;
            if (sub >= 16 && wordClass != 7)
                sub = 0;
            tab.subValue = static_cast<std::uint8_t>(sub);
            // A later tab of the same candidate takes over the positions of the one before it.
            if (firstTab < context.tabs.size()) {
                const MorfTab& previous = context.tabs.back();
                tab.positions[0] = previous.positions[0];
                tab.positions[1] = previous.positions[1];
            }
            bool duplicate = false;
            // Compares from `firstTab` on, so two candidates may still give equal tabs.
            for (std::size_t e = firstTab; e < context.tabs.size(); ++e) {
                const MorfTab& other = context.tabs[e];
                duplicate = duplicate
                    || (other.firstTag == tab.firstTag && other.wordClass == tab.wordClass
                        && other.subValue == tab.subValue && other.zeroed[0] == tab.zeroed[0]);
            }
            if (!duplicate)
                context.tabs.push_back(tab);
        }
    }
    context.tabCount = static_cast<int>(context.tabs.size());
    return context.tabCount;
}

bool RunTabStatements(TableContext& context, const char* word)
{
    if (!context.paradigm || !context.morphology)
        return false;
    // The statements record each candidate in the context's work; they read the analysis as it
    // was made.
    const MorphWork work = context.work;
    bool ran = true;
    for (std::size_t t = 0; t < context.tabs.size(); ++t) {
        const MorfTab& tab = context.tabs[t];
        const std::uint32_t row[3] = {tab.firstTag, tab.wordClass, tab.subValue};
        std::uint32_t tags[3];
        CandidateTagWords(work, tab.candidate, tags);
        // The call stands before `&& ran` so that the remaining tabs are still run after one has
        // failed.
        ran = RunTableStatements(context, *context.paradigm, context.references,
                  *context.morphology, row, word, tags, work, tab.candidate)
            && ran;
    }
    return ran;
}
