// The hit lists of full-text queries computed the quick way are those of the plain way: the
// merging sort against std::stable_sort, reading hits for chosen entries against reading them
// all, and queries whose words must all occur against evaluating them over whole lists.

#include "engine/dict/DictionarySet.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/files/LdContainer.h"
#include "engine/search/DictContext.h"
#include "engine/search/FullTextIndex.h"
#include "engine/search/FullTextQuery.h"
#include "engine/search/QueryText.h"
#include "engine/search/WordSearch.h"
#include "tests/engine/doc/DocFixtures.h"
#include "tests/engine/search/FullTextFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace {

bool SameHit(const FtxHit& a, const FtxHit& b)
{
    return std::tie(a.entry, a.instance, a.position, a.part, a.partClass, a.subIndex, a.flags)
        == std::tie(b.entry, b.instance, b.position, b.part, b.partClass, b.subIndex, b.flags);
}

void ExpectSameHits(const FtxHits& actual, const FtxHits& expected, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(SameHit(actual[i], expected[i])) << what << ", hit " << i;
}

// Hits in runs of the shapes hit lists have: each list in order, lists one after the other,
// with many equal keys (the position is not a sort key, so equal keys keep their order), in both
// directions.
FtxHits MakeHits(std::mt19937& random, std::size_t runs, std::size_t perRun, std::uint32_t entries,
    unsigned listOrder = kFtxSortParts)
{
    FtxHits hits;
    std::int16_t stamp = 0;
    for (std::size_t run = 0; run < runs; ++run) {
        FtxHits list;
        for (std::size_t i = 0; i < perRun; ++i) {
            FtxHit hit;
            hit.entry = (random() % 2 ? 0x80000000u : 0u) | (1 + random() % entries);
            hit.part = static_cast<std::uint8_t>(random() % 3);
            // Instances below zero as well: they order as signed numbers.
            hit.instance = static_cast<std::int16_t>(static_cast<int>(random() % 3) - 1);
            hit.subIndex = static_cast<std::uint8_t>(random() % 2);
            hit.position = ++stamp;
            list.push_back(hit);
        }
        std::stable_sort(list.begin(), list.end(), [listOrder](const FtxHit& a, const FtxHit& b) {
            return FtxCompareHits(a, b, listOrder);
        });
        hits.insert(hits.end(), list.begin(), list.end());
    }
    return hits;
}

TEST(HitOrder, MergingSortIsTheStableSort)
{
    struct Case {
        std::size_t runs;
        std::size_t perRun;
        std::uint32_t entries;
        unsigned listOrder = kFtxSortParts; // 0: each list in entry order only, as posting lists
    };
    const Case cases[] = {{0, 0, 1}, {1, 1, 1}, {1, 50, 5}, {2, 30, 4}, {3, 17, 100}, {7, 40, 3},
        {64, 12, 50}, {200, 1, 9}, {1, 500, 1}, {1, 300, 40, 0}, {5, 200, 3, 0}, {3, 100, 1, 0}};
    std::mt19937 random(43);
    for (const Case& c : cases) {
        for (const unsigned options : {0u, kFtxSortParts, kFtxSortParts | kFtxSortDirectionOne}) {
            FtxHits hits = MakeHits(random, c.runs, c.perRun, c.entries, c.listOrder);
            if (c.runs == 1 && c.perRun == 500)
                std::reverse(hits.begin(), hits.end()); // one run the wrong way round
            FtxHits expected = hits;
            std::stable_sort(expected.begin(), expected.end(),
                [options](const FtxHit& a, const FtxHit& b) {
                    return FtxCompareHits(a, b, options);
                });
            FtxStableSortHits(hits.begin(), hits.end(), options);
            ExpectSameHits(hits, expected,
                std::to_string(c.runs) + " runs of " + std::to_string(c.perRun) + ", options "
                    + std::to_string(options));
        }
    }
}

// Keeping the hits of chosen entries walks the entries along the hits (or, for hits known to be
// in entry order, searches them entry by entry): it keeps what a binary search of each hit's
// entry keeps, in the same order, for hits in entry order, in runs of it, backwards and
// shuffled, and for entries that hold none, some or all of the hits' entries.
TEST(HitOrder, HitsOfEntriesAreThoseBinarySearchFinds)
{
    struct Case {
        std::size_t runs;
        std::size_t perRun;
        std::uint32_t entries; // of each direction in the hits
        std::uint32_t step; // every step-th id of both directions is chosen (0: none)
        std::uint32_t extra; // chosen ids beyond the hits' (up to this many)
        int shape = 0; // 1: the hits backwards, 2: shuffled
    };
    const Case cases[] = {{0, 0, 1, 1, 0}, {1, 20, 5, 0, 0}, {1, 20, 5, 1, 0}, {1, 60, 30, 2, 3},
        {4, 25, 40, 3, 0}, {9, 10, 200, 7, 5}, {3, 40, 10, 1, 0, 1}, {2, 50, 60, 4, 2, 2},
        {1, 200, 3, 2, 0, 1}, {30, 3, 1000, 11, 0, 2}, {1, 2000, 500, 97, 0}, {1, 300, 1, 1, 0},
        {2, 500, 2, 1, 4}};
    std::mt19937 random(11);
    for (const Case& c : cases) {
        FtxHits hits = MakeHits(random, c.runs, c.perRun, c.entries, 0);
        if (c.shape == 1)
            std::reverse(hits.begin(), hits.end());
        else if (c.shape == 2)
            std::shuffle(hits.begin(), hits.end(), random);
        std::vector<std::uint32_t> entries;
        for (const std::uint32_t direction : {0u, 0x80000000u}) {
            for (std::uint32_t id = 1; c.step && id <= c.entries + c.extra; id += c.step)
                entries.push_back(direction | id);
        }
        const auto chosen = [&entries](const FtxHit& hit) {
            return std::binary_search(entries.begin(), entries.end(), hit.entry);
        };
        const std::string what = std::to_string(c.runs) + " runs of " + std::to_string(c.perRun)
            + ", every " + std::to_string(c.step) + ", shape " + std::to_string(c.shape);
        // In entry order, also searched for entry by entry.
        FtxHits ordered = hits;
        std::stable_sort(ordered.begin(), ordered.end(),
            [](const FtxHit& a, const FtxHit& b) { return a.entry < b.entry; });
        FtxHits expected;
        std::copy_if(ordered.begin(), ordered.end(), std::back_inserter(expected), chosen);
        FtxKeepHitsOf(ordered, entries, true);
        ExpectSameHits(ordered, expected, what + ", in entry order");
        expected.clear();
        std::copy_if(hits.begin(), hits.end(), std::back_inserter(expected), chosen);
        FtxHits appended(1, FtxHit {}); // what the list held before stays before
        FtxAppendHitsOf(hits, entries, appended);
        ASSERT_FALSE(appended.empty());
        EXPECT_EQ(appended.front().entry, 0u) << what;
        ExpectSameHits(FtxHits(appended.begin() + 1, appended.end()), expected, what);
        FtxKeepHitsOf(hits, entries);
        ExpectSameHits(hits, expected, what);
    }
}

// A word's hits read the plain way: every list whole, then sorted.
FtxHits WholeHits(DictContext& context, const char* word, int direction)
{
    const std::uint32_t flags = context.searchFlags;
    context.searchFlags |= kSearchFullTextIndex;
    std::vector<std::uint32_t> ids;
    SlotsFindWord(context, kSlotsAll, direction, 0, word, ids, kFtxIdsPerWord);
    context.searchFlags = flags;
    FtxHits hits = FtxReadHits(*DictGetSet(context.setIndex), context, ids);
    std::stable_sort(hits.begin(), hits.end(), [](const FtxHit& a, const FtxHit& b) {
        return FtxCompareHits(a, b, kFtxSortParts);
    });
    return hits;
}

struct AllWordsCase {
    const char* query;
    std::vector<const char*> words;
    std::vector<char> operators; // between the words; ' ' for a phrase
};

// Each query evaluated against its words read whole, joined into phrases and the phrases
// combined from left to right, in the first direction.
void ExpectPlainEvaluation(DictContext& context, std::span<const AllWordsCase> cases)
{
    DictionarySet* set = DictGetSet(context.setIndex);
    ASSERT_NE(set, nullptr);
    context.contextFlags |= kContextOperatorsAllowed;
    for (const AllWordsCase& c : cases) {
        context.direction = 0;
        // Phrases bind first; the operators join them from left to right.
        FtxHits expected;
        FtxHits phrase = WholeHits(context, c.words[0], 0);
        char joining = 0; // the operator before the phrase
        for (std::size_t i = 1, near = 1; i < c.words.size(); ++i) {
            FtxHits right = WholeHits(context, c.words[i], 0);
            const char op = c.operators[i - 1];
            if (op == ' ') {
                phrase = FtxHitsNear(phrase, right, static_cast<int>(near++), false, false);
                continue;
            }
            expected = joining ? FtxCombine(expected, phrase, joining, kFtxDefaultDistance)
                               : std::move(phrase);
            joining = op;
            phrase = std::move(right);
            near = 1;
        }
        expected = joining ? FtxCombine(expected, phrase, joining, kFtxDefaultDistance)
                           : std::move(phrase);
        std::array<char, kQueryWordsSize> words {};
        std::array<char, kQueryTokensSize> tokens {};
        bool hadOperators = false;
        if (ParseFullTextQuery(words, tokens, c.query, true, hadOperators) == 0)
            std::memcpy(tokens.data(), words.data(), std::strlen(words.data()) + 1);
        FtxEvaluate(*set, false, context, tokens);
        FtxHits actual;
        for (std::size_t i = 0; context.hits && context.hits[i].entry; ++i)
            actual.push_back(context.hits[i]);
        ExpectSameHits(actual, expected, c.query);
    }
    context.direction = 0;
}

// The sample set with full text on, in the first direction.
class HitOrderSample : public ::testing::Test {
protected:
    void SetUp() override
    {
        docfixtures::CreateSampleSettings(m_options);
        ASSERT_TRUE(DocOpenDictionaries(m_options, nullptr, nullptr));
        context().searchFlags |= kSearchFullText;
        context().direction = 0;
    }
    void TearDown() override { EXPECT_TRUE(DocCloseDictionaries(m_options)); }

    DictContext& context() { return m_options.context; }

    DocOptions m_options;
};

// The run-end scan, by blocks, groups and vectors, finds the pair that testing pair by pair
// finds: lists shorter than a vector, at a block's length and around it, past a block by groups,
// vectors and pairs, with the end (a zero word A or the other-direction mark, alone or before
// another) at every place, scans from several starts, and words B that would end a run were
// they words A.
TEST(HitOrder, RunEndsAreThoseFoundPairByPair)
{
    std::mt19937 random(7);
    constexpr std::uint32_t kEnds[] = {0u, 0x80000000u, 0x80000123u, 0xFFFFFFFFu};
    constexpr std::size_t kCounts[]
        = {0, 1, 3, 4, 5, 31, 32, 33, 36, 63, 64, 65, 81, 95, 128, 130, 150};
    for (const std::size_t count : kCounts) {
        std::vector<std::uint32_t> words(2 * count);
        for (std::size_t i = 0; i < count; ++i) {
            words[2 * i] = 1 + random() % 0x7FFFFFFFu;
            words[2 * i + 1] = i % 3 == 0 ? kEnds[random() % 4] : random();
        }
        for (std::size_t end = 0; end <= count; ++end) { // `count`: no end
            for (const bool second : {false, true}) {
                std::vector<std::uint32_t> list = words;
                if (end < count)
                    list[2 * end] = kEnds[(end + second) % 4];
                if (second && end + 3 < count)
                    list[2 * (end + 3)] = kEnds[end % 4];
                std::vector<std::uint8_t> bytes(4 * list.size());
                for (std::size_t w = 0; w < list.size(); ++w) {
                    for (std::size_t b = 0; b < 4; ++b)
                        bytes[4 * w + b] = static_cast<std::uint8_t>(list[w] >> (8 * b));
                }
                for (const std::size_t from : {std::size_t {0}, std::size_t {1}, std::size_t {5},
                         std::size_t {32}, end, end + 1}) {
                    if (from > count)
                        continue;
                    std::size_t expected = from;
                    while (expected < count && static_cast<std::int32_t>(list[2 * expected]) > 0)
                        ++expected;
                    const std::string what = std::to_string(count) + " pairs, end "
                        + std::to_string(end) + (second ? " and later" : "") + ", from "
                        + std::to_string(from);
                    EXPECT_EQ(FtxRunEnd(bytes.data(), from, count), expected) << what;
                    EXPECT_EQ(FtxRunEnd(bytes.data(), from, count, false), expected) << what;
                }
            }
        }
    }
}

// A set of spots holds what a sorted list of them holds, and its filter never turns one away:
// from empty, grown from a small start (a dense run of positions, spots given twice) and from a
// start large enough.
TEST(HitOrder, SpotSetHoldsWhatASortedListHolds)
{
    std::mt19937 random(7);
    FtxSpots spots;
    for (const std::size_t start : {std::size_t {0}, std::size_t {1}, std::size_t {5000}}) {
        spots.Reset(start);
        std::vector<FtxSpot> added;
        const auto spotOf = [&random](std::uint32_t entry, int position) {
            FtxHit hit;
            hit.entry = entry;
            hit.part = static_cast<std::uint8_t>(random() % 3);
            // Instances below zero as well: they order as signed numbers.
            hit.instance = static_cast<std::int16_t>(static_cast<int>(random() % 3) - 1);
            return FtxSpotOf(hit, static_cast<std::int16_t>(position));
        };
        for (std::size_t i = 0; i < 3000 && start != 0; ++i) {
            const FtxSpot spot = spotOf(1 + random() % 40, static_cast<int>(random() % 200) - 100);
            spots.Add(spot);
            spots.Add(spot);
            added.push_back(spot);
        }
        std::sort(added.begin(), added.end());
        added.erase(std::unique(added.begin(), added.end()), added.end());
        ASSERT_EQ(spots.Size(), added.size()) << start;
        for (std::uint32_t entry = 0; entry <= 41; ++entry) {
            for (int position = -101; position <= 101; ++position) {
                const FtxSpot spot = spotOf(entry, position);
                const bool held = std::binary_search(added.begin(), added.end(), spot);
                EXPECT_EQ(spots.Holds(spot), held) << entry << " " << position;
                if (held) {
                    EXPECT_TRUE(spots.MayHold(entry, static_cast<std::uint16_t>(spot.at)));
                }
            }
        }
    }
}

TEST_F(HitOrderSample, HitsOfChosenEntriesAreThoseOfTheWholeLists)
{
    DictionarySet* set = DictGetSet(context().setIndex);
    ASSERT_NE(set, nullptr);
    for (const char* word : {"house", "the", "of", "Haus", "bank"}) {
        const std::uint32_t flags = context().searchFlags;
        context().searchFlags |= kSearchFullTextIndex;
        std::vector<std::uint32_t> ids;
        SlotsFindWord(context(), kSlotsAll, 0, 0, word, ids, kFtxIdsPerWord);
        context().searchFlags = flags;
        const FtxHits all = FtxReadHits(*set, context(), ids);
        ASSERT_FALSE(all.empty()) << word;
        // Every other entry that has hits, and one that has none.
        std::vector<std::uint32_t> entries;
        for (const FtxHit& hit : all)
            entries.push_back(hit.entry);
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        // Every other entry with one that has none; the first entry, the last, and the entries
        // of the first direction only (a list is read only as far as a chosen entry can stand).
        std::vector<std::vector<std::uint32_t>> choices(4);
        for (std::size_t i = 0; i < entries.size(); i += 2)
            choices[0].push_back(entries[i]);
        choices[0].push_back(0x7FFFFEu);
        std::sort(choices[0].begin(), choices[0].end());
        choices[1].push_back(entries.front());
        choices[2].push_back(entries.back());
        std::copy_if(entries.begin(), entries.end(), std::back_inserter(choices[3]),
            [](std::uint32_t entry) { return (entry & kEntrySecondDirection) == 0; });
        for (const std::vector<std::uint32_t>& chosen : choices) {
            FtxHits expected;
            std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                [&](const FtxHit& hit) {
                    return std::binary_search(chosen.begin(), chosen.end(), hit.entry);
                });
            ExpectSameHits(FtxReadHits(*set, context(), ids, &chosen), expected, word);
        }
        const std::vector<std::uint32_t> none;
        EXPECT_TRUE(FtxReadHits(*set, context(), ids, &none).empty()) << word;
    }
}

// Writes the two directions of the test set into `folder`, makes it the data folder and opens
// the set in `context` with `flags`.
void OpenBothDirections(const testsupport::TempDir& folder,
    const std::vector<EntryDictionaryItem>& english, const std::vector<EntryDictionaryItem>& german,
    unsigned flags, DictContext& context)
{
    fulltextfixtures::WriteDictionary(folder, "en-de-test", english, &german);
    fulltextfixtures::WriteDictionary(folder, "de-en-test", german, &english);
    searchfixtures::UseDataFolder(folder);
    context.setIndex = DictOpenSet(fulltextfixtures::kSetSpec, nullptr);
    context.searchFlags = flags;
}

// Long lists: "word" fills both runs of its list, the English run past one read piece (more
// than 8,192 pairs), with entries that lack it and entries that hold it up to three times; the
// English run once of an even and once of an odd number of pairs, and the German run short or
// long (`germans` entries). Chosen entries far apart in a run whose end is known (after the
// first reads) are searched for rather than read up to: in the own run, from its start to the
// other run, and in a long German run.
void OpenLongLists(
    const testsupport::TempDir& folder, int extra, int germans, DictContext& context)
{
    using fulltextfixtures::Entry;
    std::vector<EntryDictionaryItem> english;
    for (int i = 1; i <= 6000; ++i) {
        std::string words = i % 7 == 0 ? "other" : i % 3 == 0 ? "word word word" : "a word";
        if (i == 1 && extra)
            words += " word";
        english.push_back(Entry({"en" + std::to_string(i), "Wort", "", {words}, {}}));
    }
    std::vector<EntryDictionaryItem> german;
    for (int i = 1; i <= germans; ++i)
        german.push_back(
            Entry({"de" + std::to_string(i), i % 5 == 0 ? "other" : "word", "", {}, {}}));
    OpenBothDirections(folder, english, german, kSearchFullText | kSearchFullTextIndex, context);
}

void ExpectChosenHitsOfLongLists(int extra, int germans)
{
    testsupport::TempDir folder;
    DictContext context;
    OpenLongLists(folder, extra, germans, context);
    ASSERT_GE(context.setIndex, 0);
    DictionarySet* set = DictGetSet(context.setIndex);
    std::vector<std::uint32_t> ids;
    SlotsFindWord(context, kSlotsAll, 0, 0, "word", ids, kFtxIdsPerWord);
    const FtxHits all = FtxReadHits(*set, context, ids);
    ASSERT_GT(all.size(), 9000u);
    SCOPED_TRACE(std::to_string(extra) + " " + std::to_string(germans));
    std::vector<std::uint32_t> entries; // in list order: the English run, then the German
    for (const FtxHit& hit : all) {
        if (entries.empty() || entries.back() != hit.entry)
            entries.push_back(hit.entry);
    }
    const auto own = [](std::uint32_t entry) { return (entry & kEntrySecondDirection) == 0; };
    ASSERT_TRUE(std::any_of(entries.begin(), entries.end(), own));
    ASSERT_FALSE(std::all_of(entries.begin(), entries.end(), own));
    const auto every = [&](std::size_t step, std::size_t from, auto keep) {
        std::vector<std::uint32_t> chosen;
        for (std::size_t i = from; i < entries.size(); i += step) {
            if (keep(entries[i]))
                chosen.push_back(entries[i]);
        }
        return chosen;
    };
    const auto any = [](std::uint32_t) { return true; };
    const auto theirs = [&](std::uint32_t entry) { return !own(entry); };
    const std::vector<std::uint32_t> ownEntries = every(1, 0, own);
    const std::vector<std::uint32_t> theirEntries = every(1, 0, theirs);
    // The entries at these shares (percent) of the own and the German run.
    const auto shares = [&](std::initializer_list<std::size_t> ownShares,
                        std::initializer_list<std::size_t> theirShares) {
        std::vector<std::uint32_t> chosen;
        for (const std::size_t share : ownShares)
            chosen.push_back(ownEntries[(ownEntries.size() - 1) * share / 100]);
        for (const std::size_t share : theirShares)
            chosen.push_back(theirEntries[(theirEntries.size() - 1) * share / 100]);
        return chosen;
    };
    // Numbers without hits: entries 7 and 14 lack the word, 9999 lies beyond the German run.
    const std::vector<std::vector<std::uint32_t>> choices {every(1, 0, any), every(97, 3, any),
        every(1000, 999, any), every(50, 0, theirs), every(13, 0, own), {entries.front()},
        {entries.back()},
        {EntryIdMake(0, 0, 7), EntryIdMake(0, 0, 14), EntryIdMake(0, 0, 5998),
            EntryIdMake(1, 0, 9999)},
        {EntryIdMake(0, 0, 5998), EntryIdMake(1, 0, 1)}, shares({2, 50, 98}, {}),
        shares({0, 100}, {0, 100}), shares({}, {1, 60, 99}), shares({3}, {97}),
        {ownEntries.front(), EntryIdMake(0, 0, 5999), theirEntries.front(),
            EntryIdMake(1, 0, static_cast<std::uint32_t>(germans))}};
    // Reads that stop early learn how far a run goes on, and the reads after them start from
    // what they learnt: first single entries ever deeper in each run (some twice), then the
    // choices once from the last on, then from the first on again.
    std::vector<std::vector<std::uint32_t>> order;
    constexpr std::size_t kOwnShares[] = {10, 30, 30, 60, 100}; // percent of the run
    constexpr std::size_t kTheirShares[] = {10, 50, 50, 100};
    for (const std::size_t share : kOwnShares)
        order.push_back({ownEntries[(ownEntries.size() - 1) * share / 100]});
    for (const std::size_t share : kTheirShares)
        order.push_back({theirEntries[(theirEntries.size() - 1) * share / 100]});
    order.insert(order.end(), choices.rbegin(), choices.rend());
    order.insert(order.end(), choices.begin(), choices.end());
    for (std::size_t c = 0; c < order.size(); ++c) {
        std::vector<std::uint32_t> chosen = order[c];
        std::sort(chosen.begin(), chosen.end());
        FtxHits expected;
        std::copy_if(all.begin(), all.end(), std::back_inserter(expected), [&](const FtxHit& hit) {
            return std::binary_search(chosen.begin(), chosen.end(), hit.entry);
        });
        ExpectSameHits(
            FtxReadHits(*set, context, ids, &chosen), expected, "choice " + std::to_string(c));
    }
    DictCloseSet(context.setIndex);
}

TEST(HitOrder, HitsOfChosenEntriesInLongListsAreThoseOfTheWholeLists)
{
    for (const int extra : {0, 1})
        ExpectChosenHitsOfLongLists(extra, 3000);
    ExpectChosenHitsOfLongLists(0, 9000);
}

// Lists whose two runs meet in every way: the own run's last entries numbered above the other's
// first (the usual way), the other's all numbered above the own's or starting one below the
// own's last, runs of a few pairs, no other run; of one piece and of several. The hits of chosen
// entries (of either run, both, the ends) are those of the whole lists, read with nothing known
// of the runs yet and then again.
TEST(HitOrder, HitsOfChosenEntriesAreThoseOfTheWholeListsWhereverTheRunsMeet)
{
    struct Shape {
        const char* what;
        int english; // entries, "word" in [englishFrom, englishTo] as often as `times`
        int englishFrom;
        int englishTo;
        int times;
        int germans; // entries, "word" in [germanFrom, germanTo]
        int germanFrom;
        int germanTo;
    };
    const Shape shapes[] = {
        {"own run above the other's start", 300, 1, 300, 1, 300, 1, 300},
        {"other run above the own's end", 400, 1, 100, 1, 400, 300, 400},
        {"other run starting one below the own's end", 400, 1, 200, 1, 400, 199, 400},
        {"own run of one pair", 300, 150, 150, 1, 400, 1, 400},
        {"other run of one pair", 400, 1, 400, 1, 300, 1, 1},
        {"other run of four pairs", 400, 1, 400, 1, 300, 1, 4},
        {"other run of nine pairs", 400, 1, 400, 1, 300, 1, 9},
        {"no other run", 400, 1, 400, 1, 10, 0, -1},
        {"several pieces", 3000, 1, 3000, 3, 3000, 1, 3000},
        {"several pieces, other run above the own's end", 3000, 1, 3000, 3, 3000, 2990, 3000},
    };
    const auto name = [](const char* prefix, int i) {
        std::string digits = std::to_string(i);
        return prefix + std::string(5 - digits.size(), '0') + digits; // in number order
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        using fulltextfixtures::Entry;
        std::vector<EntryDictionaryItem> english;
        for (int i = 1; i <= shape.english; ++i) {
            std::string words = "other";
            for (int k = 0; k < shape.times && i >= shape.englishFrom && i <= shape.englishTo; ++k)
                words += " word";
            english.push_back(Entry({name("en", i), "Wort", "", {words}, {}}));
        }
        std::vector<EntryDictionaryItem> german;
        for (int i = 1; i <= shape.germans; ++i) {
            const bool word = i >= shape.germanFrom && i <= shape.germanTo;
            german.push_back(Entry({name("de", i), word ? "word" : "other", "", {}, {}}));
        }
        testsupport::TempDir folder;
        DictContext context;
        OpenBothDirections(
            folder, english, german, kSearchFullText | kSearchFullTextIndex, context);
        ASSERT_GE(context.setIndex, 0);
        DictionarySet* set = DictGetSet(context.setIndex);
        std::vector<std::uint32_t> ids;
        SlotsFindWord(context, kSlotsAll, 0, 0, "word", ids, kFtxIdsPerWord);
        const FtxHits all = FtxReadHits(*set, context, ids);
        std::vector<std::uint32_t> own;
        std::vector<std::uint32_t> theirs;
        for (const FtxHit& hit : all) {
            std::vector<std::uint32_t>& run = (hit.entry & kEntrySecondDirection) ? theirs : own;
            if (run.empty() || run.back() != hit.entry)
                run.push_back(hit.entry);
        }
        ASSERT_EQ(own.size(), static_cast<std::size_t>(shape.englishTo - shape.englishFrom + 1));
        ASSERT_EQ(theirs.size(), static_cast<std::size_t>(shape.germanTo - shape.germanFrom + 1));
        std::vector<std::vector<std::uint32_t>> choices {own, theirs, {own.front()}};
        // Each of the last few entries of a run alone: a search for it ends at the run's end.
        for (const std::vector<std::uint32_t>* run : {&own, &theirs}) {
            for (std::size_t back = 1; back <= std::min<std::size_t>(run->size(), 8); ++back)
                choices.push_back({(*run)[run->size() - back]});
        }
        if (!theirs.empty()) {
            choices.push_back({theirs.front()});
            choices.push_back({own.back(), theirs.front()});
        }
        std::vector<std::uint32_t> every;
        for (std::size_t i = 0; i < own.size() + theirs.size(); i += 7)
            every.push_back(i < own.size() ? own[i] : theirs[i - own.size()]);
        choices.push_back(every);
        for (int round = 0; round < 2; ++round) {
            for (std::size_t c = 0; c < choices.size(); ++c) {
                std::vector<std::uint32_t> chosen = choices[c];
                std::sort(chosen.begin(), chosen.end());
                FtxHits expected;
                std::copy_if(
                    all.begin(), all.end(), std::back_inserter(expected), [&](const FtxHit& hit) {
                        return std::binary_search(chosen.begin(), chosen.end(), hit.entry);
                    });
                ExpectSameHits(FtxReadHits(*set, context, ids, &chosen), expected,
                    "round " + std::to_string(round) + ", choice " + std::to_string(c));
            }
        }
        DictCloseSet(context.setIndex);
    }
}

// The hits of entries up to a stop are those of the whole lists, read in either direction: a stop
// in the own run, in the other run (so the own run is passed whole), between the runs, before
// and past them; over lists of several pieces whose runs hold several pairs an entry.
TEST(HitOrder, HitsUpToAnEntryInLongListsAreThoseOfTheWholeLists)
{
    testsupport::TempDir folder;
    DictContext context;
    OpenLongLists(folder, 0, 3000, context);
    ASSERT_GE(context.setIndex, 0);
    DictionarySet* set = DictGetSet(context.setIndex);
    int passed = 0; // stops in a run read after a whole own run
    for (int direction = 0; direction < 2; ++direction) {
        std::vector<std::uint32_t> ids;
        SlotsFindWord(context, kSlotsAll, direction, 0, "word", ids, kFtxIdsPerWord);
        const FtxHits all = FtxReadHits(*set, context, ids);
        ASSERT_GT(all.size(), 3000u) << direction;
        std::vector<std::uint32_t> entries;
        for (const FtxHit& hit : all)
            entries.push_back(hit.entry);
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        std::vector<std::uint32_t> lasts {0, EntryIdMake(0, 0, 0), EntryIdMake(1, 0, 0),
            EntryIdMake(1, 0, 0) - 1, 0xFFFFFFFE};
        for (const std::size_t share : {0u, 1u, 10u, 33u, 49u, 50u, 51u, 70u, 99u, 100u}) {
            const std::uint32_t entry = entries[(entries.size() - 1) * share / 100];
            lasts.push_back(entry);
            lasts.push_back(entry - 1);
        }
        for (const std::uint32_t last : lasts) {
            FtxHits expected;
            std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                [last](const FtxHit& hit) { return hit.entry <= last; });
            ExpectSameHits(FtxReadHits(*set, context, ids, nullptr, nullptr, last), expected,
                std::to_string(direction) + " up to " + std::to_string(last));
            // Read in the second direction, the run after the own one holds the first's entries.
            passed += direction == 1 && (last & kEntrySecondDirection) == 0 && !expected.empty()
                ? 1
                : 0;
        }
    }
    EXPECT_GE(passed, 5);
    DictCloseSet(context.setIndex);
}

// A slot unloaded and loaded again from a changed file gives the new file's hits, whole and for
// chosen entries, as a set opened afresh does, and its lists' lengths are the new file's:
// nothing kept about the old file's long lists (where they lie, where their runs end) is taken
// for the new one's.
TEST(HitOrder, AReloadedSlotGivesTheHitsOfItsNewFile)
{
    using fulltextfixtures::Entry;
    const auto english = [](int every) {
        std::vector<EntryDictionaryItem> entries;
        for (int i = 1; i <= 3000; ++i)
            entries.push_back(Entry({"en" + std::to_string(i), "Wort", "",
                {i % every == 0 ? "other" : i % 2 == 0 ? "word word" : "a word"}, {}}));
        return entries;
    };
    std::vector<EntryDictionaryItem> german;
    for (int i = 1; i <= 2000; ++i)
        german.push_back(Entry({"de" + std::to_string(i), "word", "", {}, {}}));
    testsupport::TempDir folder;
    DictContext context;
    OpenBothDirections(folder, english(7), german, kSearchFullText | kSearchFullTextIndex, context);
    ASSERT_GE(context.setIndex, 0);
    DictionarySet* set = DictGetSet(context.setIndex);
    const auto idsOf = [](DictContext& of) {
        std::vector<std::uint32_t> ids;
        SlotsFindWord(of, kSlotsAll, 0, 0, "word", ids, kFtxIdsPerWord);
        return ids;
    };
    // Ends and stretches of both runs learnt, then the English file changed under the slot.
    const std::vector<std::uint32_t> chosen {EntryIdMake(0, 0, 2999), EntryIdMake(1, 0, 1999)};
    ASSERT_FALSE(FtxReadHits(*set, context, idsOf(context), &chosen).empty());
    UnloadSlotFiles(kSlotData, 0, 0, context.setIndex);
    fulltextfixtures::WriteDictionary(folder, "en-de-test", english(3), &german);
    ASSERT_GT(LoadSlotFiles("en-de-test", 0, context.setIndex, 0, kSlotData), 0);
    const std::vector<std::uint32_t> ids = idsOf(context);
    ASSERT_FALSE(ids.empty());
    for (const std::uint32_t id : ids) {
        const EntryIdParts parts = EntryIdDecode(id);
        LdContainer& container = *set->Slot(parts.direction, parts.slot)->fullText;
        std::uint32_t length = 0;
        if (LdGetItemOffset(container, parts.number, &length) == 0)
            length = 0;
        EXPECT_EQ(FtxPostingBytes(*set, std::span(&id, 1)), length) << id;
    }
    const FtxHits all = FtxReadHits(*set, context, ids);

    DictContext fresh = context;
    fresh.setIndex = DictOpenSet(fulltextfixtures::kSetSpec, nullptr);
    ASSERT_GE(fresh.setIndex, 0);
    ExpectSameHits(all, FtxReadHits(*DictGetSet(fresh.setIndex), fresh, idsOf(fresh)), "whole");
    DictCloseSet(fresh.setIndex);

    for (const std::vector<std::uint32_t>& choice : {chosen,
             std::vector<std::uint32_t> {EntryIdMake(0, 0, 2998), EntryIdMake(1, 0, 2)}}) {
        FtxHits expected;
        std::copy_if(all.begin(), all.end(), std::back_inserter(expected), [&](const FtxHit& hit) {
            return std::binary_search(choice.begin(), choice.end(), hit.entry);
        });
        ASSERT_FALSE(expected.empty());
        ExpectSameHits(FtxReadHits(*set, context, ids, &choice), expected, "chosen");
    }
    DictCloseSet(context.setIndex);
}

// The other direction's slot that a posting list's second run names follows the slots loaded
// and unloaded: gone while the reversed dictionary is unloaded (the list's German run is then
// dropped), found under the slot it is loaded into again.
TEST(HitOrder, TheCounterpartFollowsTheSlotsLoaded)
{
    using fulltextfixtures::Entry;
    const std::vector<EntryDictionaryItem> english {
        Entry({"en1", "Wort", "", {"a word"}, {}}), Entry({"en2", "Wort", "", {"word"}, {}})};
    const std::vector<EntryDictionaryItem> german {Entry({"de1", "word", "", {}, {}})};
    testsupport::TempDir folder;
    DictContext context;
    OpenBothDirections(folder, english, german, kSearchFullText | kSearchFullTextIndex, context);
    ASSERT_GE(context.setIndex, 0);
    DictionarySet* set = DictGetSet(context.setIndex);
    const auto germanHits = [&] {
        std::vector<std::uint32_t> ids;
        SlotsFindWord(context, kSlotsAll, 0, 0, "word", ids, kFtxIdsPerWord);
        const FtxHits hits = FtxReadHits(*set, context, ids);
        return std::count_if(hits.begin(), hits.end(),
            [](const FtxHit& hit) { return (hit.entry & kEntrySecondDirection) != 0; });
    };
    struct Step {
        int unload; // the German slot unloaded first (-1: none)
        int load; // the slot it is loaded into then (-1: none)
        int counterpart;
    };
    const Step steps[] = {{-1, -1, 0}, {0, -1, -1}, {-1, 3, 3}, {3, 0, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.counterpart);
        if (step.unload >= 0)
            UnloadSlotFiles(kSlotData, 1, step.unload, context.setIndex);
        if (step.load >= 0) {
            ASSERT_GT(LoadSlotFiles("de-en-test", 1, context.setIndex, step.load, kSlotData), 0);
        }
        EXPECT_EQ(FtxCounterpartSlot(*set, 0, 0), step.counterpart);
        EXPECT_EQ(germanHits() > 0, step.counterpart >= 0);
    }
    DictCloseSet(context.setIndex);
}

// Lists of several slots, for chosen entries and up to a stop, give the hits of the whole
// lists: lists of a slot whose runs hold no chosen entry among lists that hold some, before them,
// after them and between them, fewer and more than the 64 that count (around the limit too), with
// part masks under which the headwords' lists count or do not, in both directions (a list's
// second run names the other direction's entries) and in a slot without a counterpart (its
// second run dropped).
TEST(HitOrder, HitsOfListsOfSeveralSlotsAreThoseOfTheWholeLists)
{
    using fulltextfixtures::Entry;
    const auto entries = [](const std::string& prefix, int every) {
        std::vector<EntryDictionaryItem> list;
        for (int i = 1; i <= 80; ++i)
            list.push_back(Entry({prefix + std::to_string(i), i % every == 0 ? "other" : "word",
                i % 3 == 0 ? "a word" : "", {}, {}}));
        return list;
    };
    const std::vector<EntryDictionaryItem> english = entries("en", 4);
    const std::vector<EntryDictionaryItem> more = entries("more", 5);
    const std::vector<EntryDictionaryItem> alone = entries("alone", 6);
    const std::vector<EntryDictionaryItem> german = entries("de", 7);
    const std::vector<EntryDictionaryItem> moreGerman = entries("mehr", 3);
    testsupport::TempDir folder;
    fulltextfixtures::WriteDictionary(folder, "en-de-test", english, &german);
    fulltextfixtures::WriteDictionary(folder, "en-de-more", more, &moreGerman);
    fulltextfixtures::WriteDictionary(folder, "en-de-alone", alone, &german);
    fulltextfixtures::WriteDictionary(folder, "de-en-test", german, &english);
    fulltextfixtures::WriteDictionary(folder, "de-en-more", moreGerman, &more);
    searchfixtures::UseDataFolder(folder);
    DictContext context;
    context.setIndex = DictOpenSet(
        "Lists:en:de:*en-de-test,*en-de-more,*en-de-alone::*de-en-test,*de-en-more:", nullptr);
    ASSERT_GE(context.setIndex, 0);
    context.searchFlags = kSearchFullText | kSearchFullTextIndex;
    DictionarySet* set = DictGetSet(context.setIndex);
    // Slots 0-2 of the first direction; the third has no counterpart.
    ASSERT_EQ(FtxCounterpartSlot(*set, 0, 0), 0);
    ASSERT_EQ(FtxCounterpartSlot(*set, 0, 1), 1);
    ASSERT_EQ(FtxCounterpartSlot(*set, 0, 2), -1);
    const auto heads = [](int direction, int slot, std::uint32_t first, std::uint32_t count) {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t n = first; n < first + count; ++n)
            ids.push_back(EntryIdMake(direction, slot, n));
        return ids;
    };
    const auto join = [](std::initializer_list<std::vector<std::uint32_t>> parts) {
        std::vector<std::uint32_t> ids;
        for (const std::vector<std::uint32_t>& part : parts)
            ids.insert(ids.end(), part.begin(), part.end());
        return ids;
    };
    std::vector<std::uint32_t> wordIds;
    SlotsFindWord(context, kSlotsAll, 0, 0, "word", wordIds, kFtxIdsPerWord);
    std::vector<std::uint32_t> interleaved;
    for (std::uint32_t n = 1; n <= 30; ++n) {
        for (const int slot : {1, 0, 2})
            interleaved.push_back(EntryIdMake(0, slot, n));
        interleaved.push_back(EntryIdMake(1, n % 2, n));
    }
    const std::vector<std::vector<std::uint32_t>> idLists {wordIds,
        join({heads(0, 1, 1, 40), heads(0, 0, 1, 40)}),
        join({heads(0, 1, 1, 61), heads(0, 0, 1, 2)}), join({heads(0, 1, 1, 62), heads(0, 0, 1, 2)}),
        join({heads(0, 1, 1, 63), heads(0, 0, 1, 2)}), join({heads(0, 1, 1, 64), heads(0, 0, 1, 2)}),
        join({heads(0, 0, 1, 2), heads(0, 1, 1, 70), heads(0, 0, 3, 2)}), interleaved,
        join({heads(0, 2, 1, 30), wordIds, heads(1, 1, 1, 30), heads(1, 0, 1, 30)}),
        join({heads(1, 1, 1, 66), heads(1, 0, 1, 3), wordIds})};
    // The entries of a slot that hold hits of the whole lists: every third, and one without.
    const auto chosenOf = [](const FtxHits& all, std::initializer_list<std::uint32_t> bases) {
        std::vector<std::uint32_t> chosen;
        for (const std::uint32_t base : bases) {
            std::vector<std::uint32_t> of;
            for (const FtxHit& hit : all) {
                if ((hit.entry & ~kEntryNumberMask) == base)
                    of.push_back(hit.entry);
            }
            std::sort(of.begin(), of.end());
            of.erase(std::unique(of.begin(), of.end()), of.end());
            for (std::size_t i = 0; i < of.size(); i += 3)
                chosen.push_back(of[i]);
            chosen.push_back(base | 79);
        }
        std::sort(chosen.begin(), chosen.end());
        chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
        return chosen;
    };
    const std::uint32_t english0 = EntryIdMake(0, 0, 0);
    const std::uint32_t more0 = EntryIdMake(0, 1, 0);
    const std::uint32_t alone0 = EntryIdMake(0, 2, 0);
    const std::uint32_t german0 = EntryIdMake(1, 0, 0);
    const std::uint32_t moreGerman0 = EntryIdMake(1, 1, 0);
    // No mask; headwords only (a headword's list counts by its own hit); translations only (it
    // does not); translations and descriptions.
    const std::uint32_t masks[] = {0, 1u << 0, 1u << 1, 1u << 1 | 1u << 2};
    for (const std::uint32_t mask : masks) {
        context.partMask = mask;
        for (std::size_t l = 0; l < idLists.size(); ++l) {
            const std::vector<std::uint32_t>& ids = idLists[l];
            const FtxHits all = FtxReadHits(*set, context, ids);
            const std::string what = "mask " + std::to_string(mask) + ", ids " + std::to_string(l);
            const std::vector<std::vector<std::uint32_t>> choices {{}, chosenOf(all, {english0}),
                chosenOf(all, {more0}), chosenOf(all, {alone0}), chosenOf(all, {german0}),
                chosenOf(all, {moreGerman0}), chosenOf(all, {english0, moreGerman0}),
                chosenOf(all, {alone0, german0}),
                chosenOf(all, {english0, more0, alone0, german0, moreGerman0})};
            for (std::size_t c = 0; c < choices.size(); ++c) {
                const std::vector<std::uint32_t>& chosen = choices[c];
                FtxHits expected;
                std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                    [&](const FtxHit& hit) {
                        return std::binary_search(chosen.begin(), chosen.end(), hit.entry);
                    });
                ExpectSameHits(FtxReadHits(*set, context, ids, &chosen), expected,
                    what + ", choice " + std::to_string(c));
            }
            // Stops before every slot, inside each, and past them all.
            for (const std::uint32_t last : {english0, english0 + 40, more0 + 10, alone0,
                     alone0 + 79, german0 - 1, german0 + 20, moreGerman0, moreGerman0 + 50,
                     moreGerman0 + 90}) {
                FtxHits expected;
                std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                    [last](const FtxHit& hit) { return hit.entry <= last; });
                ExpectSameHits(FtxReadHits(*set, context, ids, nullptr, nullptr, last), expected,
                    what + ", up to " + std::to_string(last));
            }
        }
    }
    DictCloseSet(context.setIndex);
}

TEST_F(HitOrderSample, QueriesOfWordsThatMustAllOccurKeepTheirHits)
{
    const AllWordsCase cases[] = {
        {"house of cards", {"house", "of", "cards"}, {' ', ' '}},
        {"the bank of the river", {"the", "bank", "of", "the", "river"}, {' ', ' ', ' ', ' '}},
        {"a house", {"a", "house"}, {' '}},
        {"house & Haus", {"house", "Haus"}, {'&'}},
        {"bank + river", {"bank", "river"}, {'+'}},
        {"house NEAR big", {"house", "big"}, {'N'}},
        {"house nowhereword", {"house", "nowhereword"}, {' '}},
        // Phrase words read after their neighbours keep only the hits beside theirs: a rare
        // word between common ones, a word twice.
        {"of the house of", {"of", "the", "house", "of"}, {' ', ' ', ' '}},
        {"house house", {"house", "house"}, {' '}},
        // Each word read narrows the entries every word shares: the common words' hits in
        // entries a later word lacks are never joined.
        {"the & river & bank", {"the", "river", "bank"}, {'&', '&'}},
        {"of + the + house", {"of", "the", "house"}, {'+', '+'}},
        // A word twice, read once: its second turn keeps the first's hits of the entries
        // shared by then.
        {"house & the & house", {"house", "the", "house"}, {'&', '&'}},
        {"the + bank & the", {"the", "bank", "the"}, {'+', '&'}},
    };
    ExpectPlainEvaluation(context(), cases);
}

// Phrases whose words all have hundreds of hits, one of them far more than the others ("word"
// some 80 times an entry): its hits are kept by the places beside the others' hits; the others
// stand at the start, the end, twice in a row, in another part, or not beside it at all. Beside
// a word of thousands of hits ("many"), "word" is read only where the operator that joins it can
// keep a hit.
TEST(HitOrder, PhrasesBesideManyHitsKeepTheirHits)
{
    using fulltextfixtures::Entry;
    std::vector<EntryDictionaryItem> english;
    for (int i = 1; i <= 600; ++i) {
        std::string many;
        for (int k = 0; k < 80; ++k)
            many += k == 0 ? "word" : " word";
        std::vector<std::string> notes;
        switch (i % 5) {
        case 0:
            notes = {"rare " + many + " rare"};
            break;
        case 1:
            notes = {many + " rare rare word"};
            break;
        case 2:
            notes = {many, "rare other"};
            break;
        case 3:
            notes = {"other rare other " + many};
            break;
        default:
            notes = {many};
            break;
        }
        // "many" a dozen times an entry, beside "word" in some: too many hits to place "word"
        // by, so "word" is read where it is joined.
        std::string dozen;
        for (int k = 0; k < 12; ++k)
            dozen += k == 0 ? "many" : " many";
        notes.push_back(i % 3 == 0 ? dozen + " word"
                : i % 3 == 1       ? "many-word other " + dozen
                                   : dozen);
        english.push_back(Entry({"en" + std::to_string(i), "Wort", "", notes, {}}));
    }
    std::vector<EntryDictionaryItem> german {Entry({"wort", "word", "", {}, {}})};
    testsupport::TempDir folder;
    DictContext context;
    OpenBothDirections(folder, english, german, kSearchFullText, context);
    ASSERT_GE(context.setIndex, 0);
    const AllWordsCase cases[] = {
        {"rare word", {"rare", "word"}, {' '}},
        {"word rare", {"word", "rare"}, {' '}},
        {"rare rare word", {"rare", "rare", "word"}, {' ', ' '}},
        {"word rare rare", {"word", "rare", "rare"}, {' ', ' '}},
        {"word word rare", {"word", "word", "rare"}, {' ', ' '}},
        {"rare word word", {"rare", "word", "word"}, {' ', ' '}},
        {"other word", {"other", "word"}, {' '}},
        {"rare other word", {"rare", "other", "word"}, {' ', ' '}},
        {"rare & word", {"rare", "word"}, {'&'}},
        // Beside the many hits of "many": after it in a phrase, after a word of the phrase
        // before, hyphenated, near, in the same part, in the same entry, first of a phrase
        // that an operator joins (alone and with a word after it).
        {"many word", {"many", "word"}, {' '}},
        {"rare many word", {"rare", "many", "word"}, {' ', ' '}},
        {"many word other", {"many", "word", "other"}, {' ', ' '}},
        {"many-word", {"many", "word"}, {'_'}},
        {"many NEAR word", {"many", "word"}, {'N'}},
        {"many + word", {"many", "word"}, {'+'}},
        {"many & word", {"many", "word"}, {'&'}},
        {"rare & many word", {"rare", "many", "word"}, {'&', ' '}},
        {"many & word other", {"many", "word", "other"}, {'&', ' '}},
        {"other many-word", {"other", "many", "word"}, {' ', '_'}},
        {"rare & other & rare", {"rare", "other", "rare"}, {'&', '&'}},
        {"other rare & rare", {"other", "rare", "rare"}, {' ', '&'}},
    };
    ExpectPlainEvaluation(context, cases);
    DictCloseSet(context.setIndex);
}

} // namespace
