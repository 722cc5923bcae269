// The word search over a dictionary written as several parts (the FreeDict-shaped fixture: three
// parts a direction, each with its full-text word index, and a morphology for each language).
// A query keeps its index keys and variants while it runs and passes over the empty
// slots: its ids must equal those of plain index lookups, part by part, made without any of it.

#include "engine/dict/DictionarySet.h"
#include "engine/files/LdContainer.h"
#include "engine/files/LdFormat.h"
#include "engine/search/DictContext.h"
#include "engine/search/FullTextQuery.h"
#include "engine/morph/MorphLookup.h"
#include "engine/search/IdList.h"
#include "engine/search/QueryText.h"
#include "engine/search/WordSearch.h"
#include "engine/search/WordVariants.h"
#include "engine/text/EngineText.h"
#include "platform/base/Utf.h"
#include "tests/engine/doc/FreeDictFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Ids = std::vector<std::uint32_t>;

class SplitDictionarySearch : public docfixtures::FreeDictSetTest {
protected:
    void SetUp() override
    {
        docfixtures::FreeDictSetTest::SetUp();
        if (HasFatalFailure())
            return;
        m_set = DictGetSet(context().setIndex);
        ASSERT_NE(m_set, nullptr);
        for (int direction = 0; direction < 2; ++direction) {
            for (int slot = 0; slot < kDictSlotsPerDirection; ++slot) {
                const DictionarySlot* entry = m_set->Slot(direction, slot);
                if (entry && entry->kind == kSlotData && entry->data)
                    m_parts[direction].push_back(slot);
            }
            ASSERT_EQ(m_parts[direction].size(), 3u);
        }
    }

    // One container's plain answer for a text, as ids (each raised by `offset`).
    void Plain(LdContainer* container, int direction, int slot, std::uint32_t options,
        const std::string& text, std::uint32_t offset, Ids& out, int& found)
    {
        std::array<std::uint32_t, kLdMaxItemsFound> items {};
        found = container ? LdFindEntry(text.c_str(), *container, options, items, nullptr) : 0;
        for (int i = 0; i < found; ++i)
            IdListAppend(out, EntryIdMake(direction, slot, items[static_cast<std::size_t>(i)] + offset),
                256);
    }

    // The ids of a word in every part of one direction through plain index lookups: the word
    // in each part (then in the part's full-text word index when asked and the part has none),
    // then each variant in each part. Only the parts the context's slot mask lets through.
    Ids PlainLookups(int direction, const std::string& word)
    {
        std::vector<int> parts;
        for (const int slot : m_parts[direction]) {
            if (context().slotMask == 0 || (context().slotMask & (1u << slot)) != 0)
                parts.push_back(slot);
        }
        WordVariants variants;
        if (context().searchFlags & kSearchMorphology) {
            if (word.find(' ') != std::string::npos)
                VariantsOfPhrase(variants, *m_set, direction, word.c_str());
            else
                VariantsOfWord(variants, *m_set, direction, word.c_str());
        }
        const bool fullText = (context().searchFlags & kSearchFullTextIndex) != 0;
        Ids ids;
        const auto lookUp = [&](int slot, std::uint32_t options, const std::string& text,
                                bool fullTextToo) {
            DictionarySlot* entry = m_set->Slot(direction, slot);
            int found = 0;
            Plain(entry->data.get(), direction, slot, options, text, 0, ids, found);
            if (found == 0 && fullTextToo && fullText)
                Plain(entry->fullText.get(), direction, slot, options, text, entry->entryCount,
                    ids, found);
        };
        for (const int slot : parts)
            lookUp(slot, FindOptionsOfSearchFlags(context().searchFlags), word, true);
        for (const int slot : parts) {
            for (int i = 0; i < variants.count; ++i)
                lookUp(slot, VariantOptionsOfSearchFlags(context().searchFlags),
                    variants.texts[static_cast<std::size_t>(i)],
                    variants.kinds[static_cast<std::size_t>(i)] != 3);
        }
        return ids;
    }

    DictionarySet* m_set = nullptr;
    std::array<std::vector<int>, 2> m_parts;
};

// Which part of its direction an id comes from (0-2), -1 when from none.
int PartOf(const std::vector<int>& parts, std::uint32_t id)
{
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (EntryIdDecode(id).slot == parts[i])
            return static_cast<int>(i);
    }
    return -1;
}

TEST_F(SplitDictionarySearch, KeptLookupsFindWhatPlainLookupsFind)
{
    struct Case {
        const char* word;
        int direction;
        int part; // the part of the first id found; -1 when nothing is found
        bool onlyThroughVariants; // the word itself is no headword
    };
    const Case cases[] = {
        {"Duh!", 0, 0, false},
        {"house", 0, 0, false},
        {"position", 0, 1, false}, // the second part only
        {"set", 0, 1, false},
        {"of the house", 0, 1, false},
        {"houses", 0, 0, true}, // through its citation form "house"
        {"minting", 0, 1, false},
        {"haus", 1, 1, false},
        {"Pr\\:agung", 1, 1, false},
        {"Stellung <fem>", 1, 2, false},
        {"Stellung", 1, -1, false}, // in the text of the entry above
        {"haus", 0, -1, false}, // the other direction's headword
        {"coinage", 0, -1, false}, // a word of an entry's text, no headword
        {"nothing like it", 0, -1, false},
    };
    // Options and slot masks: with the full-text word index; with options that the word's
    // lookups admit and its variants' do not, or the other way round (a variant equal to the
    // word is then a lookup of its own); with some parts left out of the search.
    struct Setting {
        std::uint32_t extra;
        int leftOut; // the part the slot mask leaves out, -1 none
        bool onlyParts; // the mask holds the other parts alone, not the slots around them
    };
    const Setting settings[] = {{0u, -1, false}, {kSearchFullTextIndex, -1, false},
        {kSearchAdmitsMatched2, -1, false}, {kSearchVariantCapitals, -1, false},
        {kSearchPhonetic | kSearchFullTextIndex, -1, false}, {0u, 1, true},
        {kSearchFullTextIndex, 0, false}, {0u, 2, false}};
    for (const Setting& setting : settings) {
        const std::uint32_t extra = setting.extra;
        context().searchFlags |= extra;
        for (int direction = 0; direction < 2 && setting.leftOut >= 0; ++direction) {
            if (direction == 0)
                context().slotMask = setting.onlyParts ? 0 : ~0u;
            for (const int slot : m_parts[direction]) {
                const std::uint32_t bit = 1u << slot;
                if (slot == m_parts[direction][static_cast<std::size_t>(setting.leftOut)])
                    context().slotMask &= ~bit;
                else if (setting.onlyParts)
                    context().slotMask |= bit;
            }
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.word) + " in direction " + std::to_string(c.direction)
                + " with the flags " + std::to_string(extra) + " and the slot mask "
                + std::to_string(context().slotMask));
            const Ids plain = PlainLookups(c.direction, c.word);
            Ids ids;
            SlotsFindWord(context(), kSlotsAll, c.direction, 0, c.word, ids);
            EXPECT_EQ(ids, plain);
            if (!extra && setting.leftOut < 0) {
                EXPECT_EQ(ids.empty(), c.part < 0);
                if (c.part >= 0 && !ids.empty()) {
                    EXPECT_EQ(PartOf(m_parts[c.direction], ids.front()), c.part);
                }
            }
            // Without the morphology only the headwords themselves are found.
            const std::uint32_t flags = context().searchFlags;
            context().searchFlags &= ~kSearchMorphology;
            Ids withoutVariants;
            SlotsFindWord(context(), kSlotsAll, c.direction, 0, c.word, withoutVariants);
            EXPECT_EQ(withoutVariants, PlainLookups(c.direction, c.word));
            if (!extra && setting.leftOut < 0) {
                EXPECT_EQ(withoutVariants.empty(), c.part < 0 || c.onlyThroughVariants);
            }
            context().searchFlags = flags;
        }
        context().searchFlags &= ~extra;
        context().slotMask = 0;
    }
}

TEST_F(SplitDictionarySearch, AQueryKeepsNothingForTheNext)
{
    // Each query alone, then all of them one after the other in both orders: the same ids,
    // the same direction.
    const std::vector<std::u16string> queries
        = {u"houses", u"Haus", u"house", u"Pr\u00e4gung", u"of the house", u"coinage", u"set"};
    struct Result {
        Ids ids;
        int direction;
        int returned;
    };
    const auto run = [&](const std::u16string& query) {
        context().direction = 0;
        Result result;
        result.returned = DictSearchWord(context(), query, kSearchDeferFullText, result.ids);
        result.direction = context().direction;
        return result;
    };
    std::vector<Result> alone;
    for (const std::u16string& query : queries)
        alone.push_back(run(query));
    // The other direction's headwords move the search there.
    EXPECT_EQ(alone[1].direction, 1);
    EXPECT_EQ(alone[3].direction, 1);
    EXPECT_FALSE(alone[0].ids.empty());
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t n = 0; n < queries.size(); ++n) {
            const std::size_t i = pass == 0 ? n : queries.size() - 1 - n;
            SCOPED_TRACE(WideToUtf8(queries[i]));
            const Result again = run(queries[i]);
            EXPECT_EQ(again.ids, alone[i].ids);
            EXPECT_EQ(again.direction, alone[i].direction);
            EXPECT_EQ(again.returned, alone[i].returned);
        }
    }
}

TEST_F(SplitDictionarySearch, TablesLeftByEarlierQueriesChangeNoAnswer)
{
    // A context keeps its last query's tables, emptied, for the next one. Each query of a run
    // on one context must give what it gives on a copy made before the run, which keeps no
    // tables, under each set of options and slot masks.
    const std::vector<std::u16string> queries = {u"houses", u"of the house", u"Haus",
        u"Duh!", u"house", u"Pr\u00e4gung", u"Stellung <fem>", u"coinage", u"set", u"houses",
        u"nothing like it", u"minting position"};
    struct Setting {
        std::uint32_t flags;
        std::uint32_t slotMask;
    };
    const std::uint32_t base = context().searchFlags;
    const std::uint32_t secondParts
        = (1u << m_parts[0][1]) | (1u << m_parts[1][1]) | (1u << m_parts[1][2]);
    const Setting settings[] = {{base, 0u}, {base | kSearchFullTextIndex, 0u},
        {base & ~kSearchMorphology, 0u}, {base | kSearchVariantCapitals, 0u},
        {base & ~kSearchBothDirections, 0u}, {base, secondParts}};
    for (const Setting& setting : settings) {
        context().searchFlags = setting.flags;
        context().slotMask = setting.slotMask;
        const DictContext before = context();
        for (const std::u16string& query : queries) {
            SCOPED_TRACE(WideToUtf8(query) + " with the flags " + std::to_string(setting.flags)
                + " and the slot mask " + std::to_string(setting.slotMask));
            for (const int mode : {0, kSearchDeferFullText, kSearchEachWord}) {
                DictContext fresh = before;
                fresh.direction = 0;
                context().direction = 0;
                Ids kept;
                Ids alone;
                EXPECT_EQ(DictSearchWord(context(), query, mode, kept),
                    DictSearchWord(fresh, query, mode, alone));
                EXPECT_EQ(kept, alone);
                EXPECT_EQ(context().direction, fresh.direction);
                EXPECT_EQ(context().hitCount, fresh.hitCount);
            }
        }
    }
    context().searchFlags = base;
    context().slotMask = 0;
}

TEST_F(SplitDictionarySearch, TheDictionariesListNamesEachDictionaryOnce)
{
    // The list of a direction's dictionaries shows the three parts as one dictionary, standing
    // in for it by its first part; with the first part unloaded the second stands in.
    for (int direction = 0; direction < 2; ++direction) {
        SCOPED_TRACE(direction);
        context().direction = static_cast<std::uint8_t>(direction);
        const std::vector<int>& parts = m_parts[direction];
        Ids ids;
        DictListSlotIds(context(), ids);
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_EQ(ids.front(), EntryIdMake(direction, parts[0], kEntryDictionaryItself));
        EXPECT_EQ(DictLastPartSlot(m_set->Slot(direction, 0), parts[0]), parts[2]);
    }
    const std::string name = m_set->Slot(0, m_parts[0][0])->name;
    UnloadSlotFiles(kSlotData, 0, m_parts[0][0], context().setIndex);
    context().direction = 0;
    Ids ids;
    DictListSlotIds(context(), ids);
    EXPECT_EQ(ids, (Ids {EntryIdMake(0, m_parts[0][1], kEntryDictionaryItself)}));
    ASSERT_GT(LoadSlotFiles(name.c_str(), 0, context().setIndex, m_parts[0][0], kSlotData), 0);
}

TEST_F(SplitDictionarySearch, SlotGroupsFollowTheSlotsFromQueryToQuery)
{
    // What a search walks of the slots is kept from query to query while the set's slots stay
    // as they were: a part unloaded between two queries is left out, and searched again once
    // loaded again. Each stage against plain index lookups.
    const int direction = 0;
    const int slot = m_parts[0][1];
    const std::string name = m_set->Slot(direction, slot)->name;
    const char* const words[] = {"position", "set", "house", "of the house"};
    const auto search = [&](const char* word) {
        Ids ids;
        SlotsFindWord(context(), kSlotsAll, direction, 0, word, ids);
        return ids;
    };
    const auto check = [&](const char* stage) {
        for (const char* word : words) {
            SCOPED_TRACE(std::string(word) + ", " + stage);
            EXPECT_EQ(search(word), PlainLookups(direction, word));
            Ids ids; // and within a query, which keeps its tables in the context too
            DictSearchWord(context(), Utf8ToWide(word), 0, ids);
        }
    };
    for (const std::uint32_t extra : {0u, kSearchFullTextIndex}) {
        context().searchFlags |= extra;
        const Ids loaded = search("position");
        ASSERT_FALSE(loaded.empty());
        EXPECT_EQ(PartOf(m_parts[direction], loaded.front()), 1);
        check("loaded");
        UnloadSlotFiles(kSlotData, direction, slot, context().setIndex);
        ASSERT_EQ(m_set->Slot(direction, slot)->data, nullptr);
        check("unloaded");
        EXPECT_NE(search("position"), loaded);
        ASSERT_GT(LoadSlotFiles(name.c_str(), direction, context().setIndex, slot, kSlotData), 0);
        check("loaded again");
        EXPECT_EQ(search("position"), loaded);
        context().searchFlags &= ~extra;
    }
}

TEST_F(SplitDictionarySearch, AKeptKeyServesEveryContainer)
{
    // A text's key kept across the containers of both directions answers as a key built for
    // each container alone (and tells the parts that cannot hold the text as the lookup does, or
    // its group in the others), also where a container's keys start in another class (the second
    // part's word index is given one here).
    for (int direction = 0; direction < 2; ++direction) {
        LdContainer& second = *m_set->Slot(direction, m_parts[direction][1])->data;
        second.initialKeyClass = second.initialKeyClass == 0 ? 1 : 0;
    }
    const char* texts[] = {"house", "Haus", "HOUSE", "pr\\:agung", "of the house", "set", "zzz", ""};
    int passedOver = 0;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        LdKey kept;
        for (int direction = 0; direction < 2; ++direction) {
            for (const int slot : m_parts[direction]) {
                DictionarySlot* entry = m_set->Slot(direction, slot);
                for (LdContainer* container : {entry->data.get(), entry->fullText.get()}) {
                    ASSERT_NE(container, nullptr);
                    for (const std::uint32_t options : {0u, kAttributeCapitals}) {
                        std::array<std::uint32_t, kLdMaxItemsFound> alone {};
                        std::array<std::uint32_t, kLdMaxItemsFound> withKept {};
                        const int count
                            = LdFindEntry(text, *container, options, alone, nullptr);
                        EXPECT_EQ(LdFindEntry(text, kept, *container, options, withKept, nullptr),
                            count);
                        EXPECT_EQ(alone, withKept);
                        // The key now built for this container tells a part that cannot hold
                        // the text without a lookup; it never passes one over that finds it.
                        // Any other part is walked from the key's group as a whole lookup does.
                        const std::uint32_t group = LdKeyGroup(kept, *container);
                        if (group == 0) {
                            EXPECT_TRUE(LdKeyOutsideIndex(kept, *container));
                            EXPECT_EQ(count, 0);
                            ++passedOver;
                        } else {
                            std::array<std::uint32_t, kLdMaxItemsFound> inGroup {};
                            EXPECT_EQ(
                                LdFindEntryInGroup(kept, group, *container, options, inGroup),
                                count);
                            EXPECT_EQ(inGroup, alone);
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(passedOver, 0);
}

TEST_F(SplitDictionarySearch, AQuerysWordListsAreThoseOfPlainSearches)
{
    // Within a query a text's slots searches and variants are kept with its lookups and given
    // again: the query's own search and the full-text evaluation ask for the same words in both
    // directions, with and without the full-text word indexes. The hits of a lookup must be
    // those of the evaluation made outside any query, where each word list is searched alone.
    // The evaluation starts in the direction whose ids the lookup lists first (the one it
    // started in when it found none).
    struct Case {
        const char* query;
        int direction;
    };
    const Case cases[] = {{"houses", 0}, {"house", 0}, {"of the house", 0},
        {"house house set", 0}, {"set position", 0}, {"minting", 0}, {"Haus", 1},
        {"Pr\\:agung", 1}, {"Stellung <fem>", 1}, {"Haus Stellung", 1}};
    const std::uint32_t base = context().searchFlags;
    const std::uint32_t secondParts
        = (1u << m_parts[0][1]) | (1u << m_parts[1][1]) | (1u << m_parts[1][2]);
    struct Setting {
        std::uint32_t flags;
        std::uint32_t slotMask;
        bool unloadSecond; // the second part of direction 0 unloaded
    };
    const Setting settings[] = {{base, 0u, false}, {base & ~kSearchMorphology, 0u, false},
        {base | kSearchVariantCapitals, 0u, false}, {base & ~kSearchBothDirections, 0u, false},
        {base, secondParts, false}, {base, 0u, true}};
    ASSERT_NE(base & kSearchFullText, 0u);
    const int second = m_parts[0][1];
    const std::string secondName = m_set->Slot(0, second)->name;
    int withHits = 0;
    for (const Setting& setting : settings) {
        if (setting.unloadSecond) {
            UnloadSlotFiles(kSlotData, 0, second, context().setIndex);
            ASSERT_EQ(m_set->Slot(0, second)->data, nullptr);
        }
        context().searchFlags = setting.flags;
        context().slotMask = setting.slotMask;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.query) + " with the flags " + std::to_string(setting.flags)
                + " and the slot mask " + std::to_string(setting.slotMask)
                + (setting.unloadSecond ? ", a part unloaded" : ""));
            const DictContext before = context();
            context().direction = static_cast<std::uint8_t>(c.direction);
            Ids ids;
            DictSearchEngineText(context(), c.query, 0, ids);
            std::vector<FtxHit> kept;
            for (const FtxHit* hit = context().hits; hit && hit->entry; ++hit)
                kept.push_back(*hit);

            DictContext plain = before;
            plain.direction = static_cast<std::uint8_t>(
                ids.empty() ? c.direction : EntryIdDecode(ids.front()).direction);
            std::array<char, kQueryWordsSize> words {};
            std::array<char, kQueryTokensSize> tokens {};
            bool hadOperators = false;
            const int tokenCount
                = ParseFullTextQuery(words, tokens, c.query, false, hadOperators);
            const std::string single = std::string(words.data()) + '\0';
            const std::span<const char> list = tokenCount > 0
                ? std::span<const char>(tokens)
                : std::span<const char>(single.c_str(), single.size() + 1);
            const bool both = (setting.flags & kSearchBothDirections) != 0;
            FtxEvaluate(*m_set, both, plain, list);
            FtxSortHits(plain);
            std::vector<FtxHit> alone;
            for (const FtxHit* hit = plain.hits; hit && hit->entry; ++hit)
                alone.push_back(*hit);
            ASSERT_EQ(kept.size(), alone.size());
            for (std::size_t i = 0; i < kept.size(); ++i) {
                EXPECT_EQ(std::memcmp(&kept[i], &alone[i], sizeof kept[i]), 0) << "hit " << i;
            }
            EXPECT_EQ(context().direction, plain.direction);
            withHits += kept.empty() ? 0 : 1;
        }
        if (setting.unloadSecond) {
            ASSERT_GT(
                LoadSlotFiles(secondName.c_str(), 0, context().setIndex, second, kSlotData), 0);
        }
    }
    context().searchFlags = base;
    context().slotMask = 0;
    EXPECT_GT(withHits, 30);
}

TEST_F(SplitDictionarySearch, AWordsVariantsAreItsQueryExpansion)
{
    // Through a kept work a word the expansion takes whole and finds no reading of is its own
    // form at once; every word must get the forms the query expansion lists for it (the search
    // without a work), one work serving word after word in both directions.
    const KeptMorphWork kept = MakeMorphWork();
    const std::string words[] = {"houses", "house", "Houses", "minting", "haus", "Pr\\:agung",
        "Duh!", "xyzzy", "a-b", "Stellung", std::string(kMaxQueryChars, 'a'),
        std::string(kMaxQueryChars + 1, 'a'), std::string(kMaxQueryChars - 1, 'b') + "s"};
    int otherForms = 0;
    for (const int direction : {0, 1}) {
        for (const std::string& word : words) {
            SCOPED_TRACE(std::to_string(direction) + " " + word);
            WordVariants plain; // without a work: through the query expansion's list
            VariantsOfWord(plain, *m_set, direction, word.c_str());
            const std::vector<std::string> expected(
                plain.texts.begin(), plain.texts.begin() + plain.count);
            WordVariants variants;
            VariantsOfWord(variants, *m_set, direction, word.c_str(), kept.get());
            const std::vector<std::string> got(
                variants.texts.begin(), variants.texts.begin() + variants.count);
            EXPECT_EQ(got, expected);
            for (int i = 0; i < variants.count; ++i)
                EXPECT_EQ(variants.kinds[static_cast<std::size_t>(i)], 1);
            if (expected != std::vector<std::string> {word})
                ++otherForms;
        }
    }
    EXPECT_GT(otherForms, 1); // words with readings, and the word cut by the expansion
}

} // namespace
