// The sample set with its English and German morphologies, as the program opens it: inflected
// forms find the entries of their lemmas, compounds their parts, and the morphology tab gets the
// inflection tables of a word.

#include "engine/doc/DocMorphology.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocFormat.h"
#include "engine/doc/DocSearch.h"
#include "engine/doc/EntryTags.h"
#include "engine/doc/LanguagePacks.h"
#include "engine/morph/MorphTables.h"
#include "engine/search/DictContext.h"
#include "engine/search/WordSearch.h"
#include "engine/search/WordVariants.h"
#include "engine/text/EngineText.h"
#include "tests/engine/doc/DocFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Headwords come back in the dictionary's own notation, in which "Haustür" reads "Haust\:ur";
// expected values in these tests have to be spelled that way.
std::string Headword(const DictContext& context, std::uint32_t id)
{
    std::array<char, 256> text {};
    GetEntryHeadword(context.setIndex, id, text.data(), text.size(), true);
    return text.data();
}

// Stands in for real font metrics with 8 units for each byte and a fixed height of 16, so "mouse"
// measures 40 by 16 on every machine and the layout does not depend on fonts.
void Measure(int* width, int* height, const char* text, int, void*)
{
    *width = static_cast<int>(std::strlen(text)) * 8;
    *height = 16;
}

// The morphology tab's side: a text area, the layout metrics and a measuring callback.
struct MorphologyTab {
    std::vector<char> text = std::vector<char>(kTextAreaBytes, 0);
    std::uint8_t metrics[kLayoutMetricsBytes] = {50, 50, 0, 15, 10, 10, 0, 15, 8, 0, 0};
    TableContext context;

    // The context keeps plain pointers to this object's text and metrics. It must not outlive the
    // tab, and a copied tab would still have a context that points into the original.
    MorphologyTab()
    {
        context.textArea = text.data();
        context.metrics = metrics;
        context.callbacks.measure = Measure;
    }

    // Lays the tabs out and returns the cell texts of every tab, as UTF-8.
    std::vector<std::string> Cells()
    {
        int width = 0;
        int height = 0;
        int first = -1;
        int heights[kMaxTabs] = {};
        // Builds context.tabs from what MorfGetForms or its relatives put into the context, so one
        // of those has to run first. The measured sizes are required by the call but not used
        // here.
        MorfFillTabs(context, &width, &height, &first, heights);
        // A cell is an offset into the text area, not a pointer, and its text runs to the next
        // zero. The strings are copied out, so the list stays valid after the tab is destroyed.
        std::vector<std::string> cells;
        for (const MorfTab& tab : context.tabs)
            for (const TabGroup& group : tab.groups)
                for (const TabGroupEntry& entry : group.entries)
                    for (const std::size_t cell : entry.cells)
                        cells.push_back(text.data() + cell);
        return cells;
    }
};

// Compares whole strings, so "Haust\:ur" in the list does not pass for "Haus".
bool Holds(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Opens the sample set for each test with a context of its own, so a test may switch search flags
// off or unload files without affecting the next one.
class DocMorphologyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        docfixtures::CreateSampleSettings(m_options);
        ASSERT_TRUE(DocOpenDictionaries(m_options, nullptr, nullptr));
    }
    void TearDown() override { DocCloseDictionaries(m_options); }

    // Returns the headwords in the order of the results, so front() is the first hit, and an empty
    // list means that nothing was found. The direction is reset first because an earlier lookup
    // may have left it at 1. Ids of 0 can stand among the results and name no entry, so they are
    // skipped.
    std::vector<std::string> Lookup(const std::u16string& word)
    {
        m_options.context.direction = 0;
        std::vector<std::string> words;
        if (DocLookupWord(m_options, word, 0, kInputTyped, nullptr) > 0)
            for (const std::uint32_t id : m_options.context.results)
                if (id)
                    words.push_back(Headword(m_options.context, id));
        return words;
    }

    DocOptions m_options;
};

TEST_F(DocMorphologyTest, TheSampleSetLoadsItsMorphologies)
{
    DictionarySet* set = DictGetSet(m_options.context.setIndex);
    ASSERT_NE(set, nullptr);
    for (int direction = 0; direction < 2; ++direction) {
        SCOPED_TRACE(direction);
        EXPECT_NE(set->morphology[direction].file, nullptr);
        EXPECT_NE(set->morphology[direction].paradigms, nullptr);
        EXPECT_TRUE(set->marker[direction]); // the containers' headwords are lemmas
    }
    // Both bits must be set: testing the masked value for non-zero alone would pass with just one
    // of them.
    EXPECT_EQ(set->flags[kFlagGroupLoaded][0] & (kCapMorphology | kCapMorphologyCompanion),
        kCapMorphology | kCapMorphologyCompanion);
    EXPECT_NE(m_options.context.searchFlags & kSearchMorphology, 0u); // "OptFind" "BMF"
}

TEST_F(DocMorphologyTest, InflectedFormsFindTheEntryOfTheirLemma)
{
    const struct {
        const char16_t* typed;
        const char* lemma;
        int direction;
    } kCases[] = {
        {u"went", "go", 0},
        {u"mice", "mouse", 0},
        {u"tried", "try", 0},
        {u"boxes", "box", 0},
        {u"men", "man", 0},
        {u"taller", "tall", 0},
        {u"Häuser", "Haus", 1},
        {u"ging", "gehen", 1},
        {u"gemacht", "machen", 1},
        {u"nahm", "nehmen", 1},
        {u"war", "sein", 1},
    };
    for (const auto& c : kCases) {
        const std::string typed = EngineTextFromWide(c.typed, 128);
        SCOPED_TRACE(typed);
        // Lookup starts at direction 0 for every case, so the German forms also show that the
        // search turns round by itself: "ging" leads to "gehen" and leaves the context at
        // direction 1.
        const std::vector<std::string> found = Lookup(c.typed);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.front(), c.lemma) << testing::PrintToString(found);
        EXPECT_EQ(m_options.context.direction, c.direction);

        // The quick view shows the lemma's entry.
        std::array<char16_t, 4096> out {};
        // The lookup before may have left direction 1. Without the reset, the last argument of the
        // next call, true for the German cases, would turn them to the English side.
        m_options.context.direction = 0;
        ASSERT_GT(EntrLookupAndFormat(m_options.context, c.typed, out, c.direction == 1), 0u);
        const std::u16string markup(out.data());
        const std::string lemma = c.lemma;
        // Widening the lemma byte by byte is enough because every lemma in the table is plain
        // ASCII; one with an umlaut would need a real conversion.
        EXPECT_NE(markup.find(std::u16string(lemma.begin(), lemma.end())), std::u16string::npos);
    }
}

TEST_F(DocMorphologyTest, ACompoundAlsoFindsItsParts)
{
    // A word that the full-text index also finds is shown with its hits instead of the widening
    // searches, so the widening is seen with full text off.
    m_options.context.searchFlags &= ~kSearchFullText;
    // The compound and its plural must reach the same entries, with the compound itself in front
    // of its parts.
    for (const char16_t* typed : {u"Haustür", u"Haustüren"}) {
        SCOPED_TRACE(EngineTextFromWide(typed, 128));
        const std::vector<std::string> found = Lookup(typed);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.front(), "Haust\\:ur");
        EXPECT_TRUE(Holds(found, "Haus")) << testing::PrintToString(found);
        EXPECT_TRUE(Holds(found, "T\\:ur")) << testing::PrintToString(found);
    }

    // The base forms alone, as the widening kinds search them.
    m_options.context.direction = 1;
    std::vector<std::uint32_t> ids;
    DocSearchKinds(m_options.context, u"Haustüren", kKindBaseForms, ids, kSearchKindsIds);
    std::vector<std::string> words;
    for (const std::uint32_t id : ids)
        if (id)
            words.push_back(Headword(m_options.context, id));
    // The whole list is compared, so the order counts as well: the compound first, then its parts
    // from left to right, none of them twice.
    EXPECT_EQ(words, (std::vector<std::string> {"Haust\\:ur", "Haus", "T\\:ur"}));
}

TEST_F(DocMorphologyTest, SearchKindsWidenALookup)
{
    DictContext& context = m_options.context;
    context.direction = 0;
    // What follows "@" is no part of the word.
    std::vector<std::uint32_t> ids;
    std::vector<std::uint32_t> plain;
    const int found
        = DocSearchKinds(context, u"huose@note", kKindBaseForms | kKindSimilar, ids, 128);
    // The list was empty before the call, so the number returned must equal its size.
    EXPECT_EQ(found, static_cast<int>(ids.size()));
    DocSearchKinds(context, u"huose", kKindBaseForms | kKindSimilar, plain, 128);
    EXPECT_EQ(ids, plain);
    std::vector<std::string> words;
    for (const std::uint32_t id : ids)
        if (id)
            words.push_back(Headword(context, id));
    // The typed word has the "o" and "u" of "house" swapped; it is the similar kind that bridges
    // this.
    EXPECT_TRUE(Holds(words, "house")) << testing::PrintToString(words);
    // The capacity holds, and a word far longer than the analysis takes is analysed cut.
    context.direction = 1;
    ids.clear();
    // The same word gives three ids when there is room, as the compound test shows, so two ids
    // here mean that the limit cut the list.
    DocSearchKinds(context, u"Haustüren", kKindBaseForms, ids, 2);
    EXPECT_EQ(ids.size(), 2u);
    ids.clear();
    // Only the limit is checked, since what the shortened word may find does not matter.
    DocSearchKinds(context, std::u16string(9000, u'w'), kKindBaseForms | kKindSimilar, ids, 2);
    EXPECT_LE(ids.size(), 2u);

    // A typed word that finds nothing: the search kinds of the options answer.
    context.direction = 0;
    // Full text could otherwise answer before the widening, and the test would not show that the
    // similar kind did the work.
    m_options.context.searchFlags &= ~kSearchFullText;
    m_options.searchKinds = kKindSimilar;
    // Starts at a value that is no direction, so the 0 checked below proves that the lookup wrote
    // it.
    int direction = -1;
    EXPECT_GT(DocLookupWord(m_options, u"huose", 0, kInputTyped, &direction), 0);
    EXPECT_EQ(direction, 0);
    EXPECT_EQ(context.state, 2);
    EXPECT_TRUE(Holds(Lookup(u"huose"), "house"));
}

TEST_F(DocMorphologyTest, AWordSearchExpandsItsQueryOnlyWithMorphologyOn)
{
    DictContext& context = m_options.context;
    std::vector<std::uint32_t> ids;
    // The query runs once with the flag off and once with it on, and nothing else changes between
    // the runs, so the single hit for "go" must come from the expansion. The list needs no
    // clearing in between, as the first run is required to leave it empty.
    context.searchFlags &= ~kSearchMorphology;
    SlotsFindWord(context, kSlotsAll, 0, 0, "went", ids);
    EXPECT_TRUE(ids.empty());
    context.searchFlags |= kSearchMorphology;
    SlotsFindWord(context, kSlotsAll, 0, 0, "went", ids);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(Headword(context, ids.front()), "go");
}

TEST_F(DocMorphologyTest, APhraseIsSearchedThroughItsLemmas)
{
    DictContext& context = m_options.context;
    DictionarySet* set = DictGetSet(context.setIndex);
    WordVariants variants;
    // The phrase is reduced to the one lemma "go", with kind 1; "home" leaves no variant of its
    // own.
    VariantsOfPhrase(variants, *set, 0, "went home");
    ASSERT_EQ(variants.count, 1); // options 1, 2 and 3 give one form here, added once
    EXPECT_EQ(variants.texts[0], "go");
    EXPECT_EQ(variants.kinds[0], 1);
    std::vector<std::uint32_t> ids;
    // The complete search now reaches the entry through that variant, with the same phrase as its
    // query.
    ASSERT_GT(SlotsFindWord(context, kSlotsAll, 0, 0, "went home", ids), 0);
    EXPECT_EQ(Headword(context, ids.front()), "go");
    WordVariants none;
    // The "+" at the end is the only difference from the phrase above, and it alone stops the
    // variants.
    VariantsOfPhrase(none, *set, 0, "went home+");
    EXPECT_EQ(none.count, 0);
}

TEST_F(DocMorphologyTest, APhraseGetsTheSameVariantsWithAKeptWorkAsWithItsOwn)
{
    DictionarySet* set = DictGetSet(m_options.context.setIndex);
    // One kept work for every phrase in turn, as a query's variants take it: what the phrase
    // before left in it must not show.
    const KeptMorphWork kept = MakeMorphWork();
    // The cases alternate between phrases with variants, one made of unknown words, single words
    // and both directions. "went home" stands first and last, so its second run meets whatever six
    // other phrases left in the kept work.
    const struct {
        int direction;
        const char* phrase;
    } kCases[] = {
        {0, "went home"}, {0, "going home"}, {0, "no such words"}, {1, "ging nach"},
        {0, "went"}, {1, "Hauses"}, {0, "went home"},
    };
    for (const auto& each : kCases) {
        WordVariants own;
        // Without a kept work the call uses a fresh one, which makes this result the reference for
        // the next.
        VariantsOfPhrase(own, *set, each.direction, each.phrase);
        WordVariants withKept;
        VariantsOfPhrase(withKept, *set, each.direction, each.phrase, kept.get());
        // Fatal on a mismatch, because the loop below reads both lists up to own.count.
        ASSERT_EQ(withKept.count, own.count) << each.phrase;
        for (int i = 0; i < own.count; ++i) {
            const auto at = static_cast<std::size_t>(i);
            EXPECT_EQ(withKept.texts[at], own.texts[at]) << each.phrase;
            EXPECT_EQ(withKept.kinds[at], own.kinds[at]) << each.phrase;
        }
    }
}

TEST_F(DocMorphologyTest, TheMorphologyTabGetsTheTablesOfAWord)
{
    DictContext& context = m_options.context;
    MorphWork work;
    context.direction = 0;
    EXPECT_GT(MorfLookupWord(context, "went", false, work), 0);
    // "ging" is unknown on the side of direction 0; passing true in the next call asks the other
    // side, while the context keeps its direction.
    EXPECT_EQ(MorfLookupWord(context, "ging", false, work), 0);
    EXPECT_GT(MorfLookupWord(context, "ging", true, work), 0);

    {
        // Each word gets a tab of its own, so cells left by another word cannot satisfy the
        // checks.
        MorphologyTab tab;
        ASSERT_EQ(MorfGetForms(context, "gehen", true, tab.context), 1);
        const std::vector<std::string> cells = tab.Cells();
        EXPECT_TRUE(Holds(cells, "ging")) << testing::PrintToString(cells);
        EXPECT_TRUE(Holds(cells, "gegangen"));
    }
    {
        MorphologyTab tab;
        ASSERT_EQ(MorfGetForms(context, "mouse", false, tab.context), 1);
        EXPECT_TRUE(Holds(tab.Cells(), "mice"));
    }

    // The current entry's headword, cut at its first ",".
    ASSERT_GT(DocLookupWord(m_options, u"went", 0, kInputTyped, nullptr), 0);
    // MorfLookupEntry and MorfGetEntryForms read the word from currentEntry, not from the results,
    // so the hit has to be copied over. "went" was typed but the entry is "go", whose tables
    // contain "gone".
    context.currentEntry = context.results.front();
    EXPECT_GT(MorfLookupEntry(context, 0, work), 0);
    {
        MorphologyTab tab;
        ASSERT_EQ(MorfGetEntryForms(context, tab.context), 1);
        EXPECT_TRUE(Holds(tab.Cells(), "gone"));
    }

    // An entry's tag asks for the tables of a word: "pos" keeps readings of its class flags.
    EntryTag tag;
    // The tag names its word in "wrd"; once parsed, it takes the place of a typed word or the
    // current entry in the query below.
    EntrReadTag(u"wrd=went\x05", tag);
    {
        MorphologyTab tab;
        EXPECT_EQ(MorfQueryFromTag(tag, context, 0, tab.context), 1);
        const std::vector<std::string> cells = tab.Cells();
        EXPECT_TRUE(Holds(cells, "went")) << testing::PrintToString(cells);
    }

    // Without a text area, or with morphology switched off, nothing runs.
    TableContext bare;
    EXPECT_EQ(MorfGetForms(context, "mouse", false, bare), 0);
    // The flag stays off for the rest of the test, so every check that needs morphology has to
    // come before this line.
    context.searchFlags &= ~kSearchMorphology;
    MorphologyTab off;
    EXPECT_EQ(MorfGetForms(context, "mouse", false, off.context), 0);
    EXPECT_EQ(MorfLookupWord(context, "went", false, work), 0);
}

TEST_F(DocMorphologyTest, ASetWithoutMorphologyLooksWordsUpAsBefore)
{
    const int setIndex = m_options.context.setIndex;
    // The morphologies are taken out of the open set, one direction after the other, instead of
    // opening a set without them; the dictionaries stay loaded, so plain words must still be
    // found.
    UnloadSlotFiles(kSlotMorphology, 0, 0, setIndex);
    UnloadSlotFiles(kSlotMorphology, 1, 0, setIndex);
    DictionarySet* set = DictGetSet(setIndex);
    // The marker says that headwords are lemmas, and it has to go with the morphology that gave it
    // a meaning.
    EXPECT_FALSE(set->marker[0]);
    EXPECT_EQ(Lookup(u"house").front(), "house");
    EXPECT_EQ(Lookup(u"Haus").front(), "Haus");
    // The list need not be empty, as other searches may still hit something; only "go" would show
    // that a lemma was used.
    const std::vector<std::string> went = Lookup(u"went");
    EXPECT_FALSE(Holds(went, "go")) << testing::PrintToString(went);
    MorphologyTab tab;
    EXPECT_EQ(MorfGetForms(m_options.context, "mouse", false, tab.context), 0);
    MorphWork work;
    EXPECT_EQ(MorfLookupWord(m_options.context, "went", false, work), 0);
}

TEST_F(DocMorphologyTest, TabTitlesComeFromTheLanguagePack)
{
    std::array<char16_t, 64> title {};
    EXPECT_EQ(MorfGetTabTitle(title, 1), 0u); // no language pack yet
    // The result is checked against 0 because 0 also counts as success.
    ASSERT_GE(DocOpenLanguage("pdk-??"), 0);
    const struct {
        int code;
        const char16_t* title;
    } kCases[] = {{1, u"Forms"}, {3, u"Conjugation"}, {7, u"Other forms"}, {0, u""}, {8, u""}};
    // Codes 0 and 8 have no title and come after "Other forms" in the same buffer, so their empty
    // text shows that the call clears what was there.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(MorfGetTabTitle(title, c.code), std::u16string(c.title).size());
        EXPECT_EQ(std::u16string(title.data()), c.title);
    }
    // Four units take "Con" of "Conjugation" and the terminator, so 3 is returned rather than the
    // full length of 11.
    std::array<char16_t, 4> small {};
    EXPECT_EQ(MorfGetTabTitle(small, 3), 3u); // cut to the capacity

    // Labels that refer to the morphology strings read the language pack's.
    MorphologyTab tab;
    // Set before the forms are fetched, so that the label can be taken from the language pack
    // opened above.
    tab.context.references = true;
    ASSERT_EQ(MorfGetForms(m_options.context, "mouse", false, tab.context), 1);
    // Called for its side effect: the layout fills context.tabs, and the label is read from there
    // next.
    tab.Cells();
    EXPECT_EQ(tab.context.tabs[0].label, "Noun");
    // TearDown closes only the dictionaries. A pack left open would break the check at the top of
    // this test, which expects none, if the test ran again in the same process.
    DocCloseLanguage();
}

} // namespace
