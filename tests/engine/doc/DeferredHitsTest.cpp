// A typed lookup leaves its full-text evaluation until the hits are read: over the FreeDict
// fixture and the sample set, the lookup left pending gives what the lookup that evaluates at
// once gives (ids, return value, direction, the marks of every entry found and of an entry not
// found, the entry shown, the whole list and its count, the hit entries of the results list),
// for words with and without full-text hits, phrases, punctuation, the other direction, and
// capacities too small for the whole list.

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocFormat.h"
#include "engine/doc/DocOptions.h"
#include "engine/doc/DocSearch.h"
#include "engine/doc/SettingsTable.h"
#include "engine/search/DictContext.h"
#include "engine/search/FullTextIndex.h"
#include "engine/search/FullTextQuery.h"
#include "engine/search/WordSearch.h"
#include "platform/base/Utf.h"
#include "tests/engine/doc/DocFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

// Hits compare whole (found by argument lookup, so beside the record's own namespace).
static bool operator==(const FtxHit& a, const FtxHit& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

namespace {

std::vector<FtxHit> ListOf(const FtxHit* hits)
{
    std::vector<FtxHit> list;
    for (std::size_t i = 0; hits && hits[i].entry; ++i)
        list.push_back(hits[i]);
    return list;
}

std::vector<FtxHit> EntryOf(const FtxHit* hits, std::uint32_t entry)
{
    std::vector<FtxHit> list;
    for (const FtxHit& hit : ListOf(hits)) {
        if (hit.entry == entry)
            list.push_back(hit);
    }
    return list;
}

// What a lookup gives, as its readers see it.
struct Outcome {
    std::vector<std::uint32_t> ids;
    int found = 0;
    int direction = 0;
    std::vector<std::vector<FtxHit>> marks; // of each id, then of the first hit entry not found
    std::u16string shown; // the first entry through the quick view
    std::vector<FtxHit> whole;
    int hitCount = 0;
    std::vector<std::uint32_t> listed; // the results list's hit entries
    std::vector<std::uint32_t> fields;
    bool pending = false; // the lookup left its list pending (not compared)
    bool capacityBound = false; // ... though its list could pass the capacity (not compared)
};

class DeferredHits : public ::testing::Test {
protected:
    void Open(const std::string& folder)
    {
        DocConfigCreate(31, {}, Utf8ToWide(folder + "/Pandrik"));
        OptLoadSettings(m_options);
        ASSERT_TRUE(DocOpenDictionaries(m_options, nullptr, nullptr));
        ASSERT_NE(context().searchFlags & kSearchFullText, 0u);
    }
    void TearDown() override
    {
        DocCloseDictionaries(m_options);
        DocConfigFree();
    }

    DictContext& context() { return m_options.context; }

    // The first hit entry that is not among `ids` (0: none), from an evaluation at once.
    std::uint32_t Outside(const std::u16string& word, int direction)
    {
        context().direction = static_cast<std::uint8_t>(direction);
        std::vector<std::uint32_t> ids;
        DictSearchWord(context(), word, kSearchEachWord, ids);
        for (const FtxHit& hit : ListOf(context().hits)) {
            if (std::find(ids.begin(), ids.end(), hit.entry) == ids.end())
                return hit.entry;
        }
        return 0;
    }

    Outcome Lookup(const std::u16string& word, int direction, int mode, std::uint32_t outside)
    {
        Outcome outcome;
        context().direction = static_cast<std::uint8_t>(direction);
        outcome.found = DictSearchWord(context(), word, mode, outcome.ids);
        outcome.direction = context().direction;
        outcome.pending = context().pendingHits != nullptr;
        outcome.capacityBound = outcome.pending && context().deferred.capacityBound;
        for (const std::uint32_t id : outcome.ids)
            outcome.marks.push_back(EntryOf(LookupEntryHits(context(), id), id));
        if (outside)
            outcome.marks.push_back(EntryOf(LookupEntryHits(context(), outside), outside));
        if (!outcome.ids.empty()) {
            std::vector<char16_t> markup(65536);
            FormatRequest request;
            request.view = kQuickView;
            const std::size_t length = EntrFormatView(
                context(), request, outcome.ids.front(), markup.data(), markup.size());
            outcome.shown.assign(markup.data(), length);
        }
        // The results list's hit entries, as the application lists them; they need the whole
        // list, which the copy works out.
        outcome.listed.assign(1000, 0);
        outcome.fields.assign(1000, 0);
        const int copied = FtxCopyHits(
            context(), nullptr, outcome.listed.data(), outcome.fields.data(), outcome.listed.size());
        outcome.listed.resize(static_cast<std::size_t>(std::max(copied, 0)));
        outcome.fields.resize(outcome.listed.size());
        EXPECT_EQ(context().pendingHits, nullptr);
        outcome.whole = ListOf(context().hits);
        outcome.hitCount = context().hitCount;
        return outcome;
    }

    struct Case {
        std::u16string word;
        int direction; // the direction the lookup starts in
    };

    void ExpectSame(const std::vector<Case>& cases, std::size_t capacity = 0)
    {
        for (const Case& c : cases) {
            const std::string label = WideToUtf8(c.word) + " from " + std::to_string(c.direction);
            if (capacity)
                context().hitCapacity = capacity;
            const std::uint32_t outside = Outside(c.word, c.direction);
            const Outcome now = Lookup(c.word, c.direction, kSearchEachWord, outside);
            const Outcome later
                = Lookup(c.word, c.direction, kSearchEachWord | kSearchDeferFullText, outside);
            EXPECT_EQ(later.ids, now.ids) << label;
            EXPECT_EQ(later.found, now.found) << label;
            EXPECT_EQ(later.direction, now.direction) << label;
            EXPECT_EQ(later.marks, now.marks) << label;
            EXPECT_EQ(later.shown, now.shown) << label;
            EXPECT_EQ(later.whole, now.whole) << label;
            EXPECT_EQ(later.hitCount, now.hitCount) << label;
            EXPECT_EQ(later.listed, now.listed) << label;
            EXPECT_EQ(later.fields, now.fields) << label;
            m_withHits += now.whole.empty() ? 0 : 1;
            m_withOutside += outside ? 1 : 0;
            m_cut += capacity && now.whole.size() + 1 >= capacity ? 1 : 0;
            m_pendingCut += capacity && later.pending && now.whole.size() + 1 >= capacity ? 1 : 0;
            m_pendingBound += later.capacityBound ? 1 : 0;
            const bool unmarked = std::all_of(later.marks.begin(),
                later.marks.begin() + static_cast<std::ptrdiff_t>(later.ids.size()),
                [](const std::vector<FtxHit>& marks) { return marks.empty(); });
            m_pendingUnmarked += later.pending && unmarked ? 1 : 0;
        }
    }

    // The lookups left pending, their marks asked in another order than the entries found (those
    // of the direction the lookup did not end in first, the rest from the last found back) or
    // not at all before the whole list: every entry found has the marks, and the whole list the
    // hits and count, that the lookup at once gives. Counts the entries of the lookup's own
    // direction that the other direction's lists mark too (the lookup in its direction alone
    // lacks those marks).
    void ExpectSameAskedLater(const std::vector<Case>& cases, std::size_t capacity)
    {
        const auto hitsOf = [](std::vector<FtxHit> list, std::uint32_t entry) {
            list.push_back(FtxHit {});
            return EntryOf(list.data(), entry);
        };
        context().hitCapacity = capacity;
        for (const Case& c : cases) {
            const std::string label = WideToUtf8(c.word) + " from " + std::to_string(c.direction)
                + " under " + std::to_string(capacity);
            context().direction = static_cast<std::uint8_t>(c.direction);
            std::vector<std::uint32_t> ids;
            DictSearchWord(context(), c.word, kSearchEachWord, ids);
            const int direction = context().direction;
            const std::vector<FtxHit> whole = ListOf(context().hits);
            const int count = context().hitCount;
            m_cut += whole.size() + 1 >= capacity ? 1 : 0;
            const std::uint32_t flags = context().searchFlags;
            context().searchFlags &= ~kSearchBothDirections;
            std::vector<std::uint32_t> alone;
            DictSearchWord(context(), c.word, kSearchEachWord, alone);
            const std::vector<FtxHit> aloneWhole = ListOf(context().hits);
            context().searchFlags = flags;
            for (const std::uint32_t id : ids) {
                m_otherMarks += EntryIdDecode(id).direction == direction
                        && hitsOf(whole, id).size() > hitsOf(aloneWhole, id).size()
                    ? 1
                    : 0;
            }
            std::vector<std::uint32_t> asked(ids.rbegin(), ids.rend());
            std::stable_partition(asked.begin(), asked.end(),
                [direction](std::uint32_t id) { return EntryIdDecode(id).direction != direction; });
            for (const bool marksFirst : {true, false}) {
                context().direction = static_cast<std::uint8_t>(c.direction);
                std::vector<std::uint32_t> later;
                DictSearchWord(context(), c.word, kSearchEachWord | kSearchDeferFullText, later);
                EXPECT_EQ(later, ids) << label;
                EXPECT_EQ(context().direction, direction) << label;
                for (const std::uint32_t id : marksFirst ? asked : std::vector<std::uint32_t> {}) {
                    EXPECT_EQ(EntryOf(LookupEntryHits(context(), id), id), hitsOf(whole, id))
                        << label << " entry " << std::hex << id;
                }
                LookupCompleteHits(context());
                EXPECT_EQ(context().pendingHits, nullptr) << label;
                EXPECT_EQ(ListOf(context().hits), whole) << label;
                EXPECT_EQ(context().hitCount, count) << label;
            }
        }
    }

    DocOptions m_options;
    int m_otherMarks = 0; // entries found that the other direction's lists mark too
    int m_withHits = 0;
    int m_withOutside = 0;
    int m_cut = 0; // lookups whose list the capacity cut
    int m_pendingCut = 0; // ... and that were left pending all the same
    int m_pendingBound = 0; // lookups left pending whose list could pass the capacity
    int m_pendingUnmarked = 0; // lookups left pending without a hit in the entries found
};

TEST_F(DeferredHits, TheFreeDictLookupsGiveWhatTheyGaveAtOnce)
{
    Open(PDK_FREEDICT_FIXTURE_FOLDER);
    ExpectSame({
        {u"house", 0},
        {u"House", 0},
        {u"of the house", 0},
        {u"house music", 0},
        {u"build a house", 0}, // only in an example: nothing found, the list evaluated at once
        {u"Duh!", 0},
        {u"duh", 0},
        {u"Eureka!", 0},
        {u"do, be", 0},
        {u"Just so!", 0},
        {u"minting", 0},
        {u"coining", 0},
        {u"set", 0},
        {u"position", 0},
        {u"lakeside \u2026", 0},
        {u"Keep at 50\u00b0C.", 0},
        {u"Haus", 0}, // found in the other direction only: the direction switches
        {u"Pr\u00e4gung", 0},
        {u"Pr\u00e4gung", 1},
        {u"Heureka!", 1},
        {u"house", 1},
        {u"xyzzy", 0},
        {u"house house", 0}, // a word twice: the kept lookups of the first answer the second
        {u"set the set", 0},
        {u"Haus im Haus", 1},
        {u"house-to-house", 0},
        {u"House-Musik", 0}, // a hyphenated word whose first word stands alone elsewhere
        {u"House-Musik", 1},
        // The entry found ("house", he said) holds none of the words as the index writes them,
        // other entries do: the direction has hits, and the list is left pending all the same.
        {u"house, he said", 0},
        {u"", 0},
    });
    EXPECT_GE(m_withHits, 12);
    EXPECT_GE(m_withOutside, 3);
    EXPECT_GE(m_pendingUnmarked, 1);
}

TEST_F(DeferredHits, TheSampleLookupsGiveWhatTheyGaveAtOnce)
{
    Open(docfixtures::SampleProgramFolder());
    ExpectSame({
        {u"house", 0},
        {u"houses", 0}, // through the morphology
        {u"home", 0},
        {u"river", 0},
        {u"Haus", 0},
        {u"Haus", 1},
        {u"in the house", 0},
        {u"houses and house", 0}, // a form and its citation form in one query
        {u"xyzzy", 1},
    });
    EXPECT_GE(m_withHits, 4);
}

TEST_F(DeferredHits, AListTheCapacityCutsIsEvaluatedAtOnce)
{
    Open(PDK_FREEDICT_FIXTURE_FOLDER);
    ExpectSame({{u"house", 0}, {u"set", 0}, {u"of the house", 0}}, 4);
    context().hitCapacity = 4;
    std::vector<std::uint32_t> ids;
    context().direction = 0;
    DictSearchWord(context(), u"house", kSearchDeferFullText, ids);
    EXPECT_EQ(context().pendingHits, nullptr);
    EXPECT_EQ(ListOf(context().hits).size(), 3u);
}

// A list that could pass the capacity keeps its current direction's hits whole and leaves the
// other direction's pending when the entries found are sure of their marks: over capacities from
// a cut of nearly everything to no cut at all, every reader sees what the lookup at once gives.
TEST_F(DeferredHits, AListTheCapacityMayCutGivesWhatItGaveAtOnce)
{
    Open(PDK_FREEDICT_FIXTURE_FOLDER);
    for (const std::size_t capacity : {2, 3, 5, 8, 12, 16, 20, 24, 32, 48, 64, 96, 128, 256}) {
        ExpectSame(
            {
                {u"house", 0},
                {u"set", 0},
                {u"of the house", 0},
                {u"Haus", 0}, // the direction switches
                {u"Haus", 1},
                {u"position", 0},
                {u"house music", 0},
                {u"house, he said", 0}, // no hit in the entry found
                {u"house-to-house", 0}, // a hyphenated word, without hits
                {u"House-Musik", 0}, // ... and with
            },
            capacity);
    }
    EXPECT_GE(m_cut, 10);
    EXPECT_GE(m_pendingCut, 1);
    EXPECT_GE(m_pendingUnmarked, 5);
}

// A phrase or all-words query whose posting lists could pass the capacity has its other
// direction's hits up to the entry shown counted over the entries that hold every word: beside
// common words that count, far below the lists' pairs, leaves the other direction pending where
// the lists' bound would not, and over capacities below and above it every reader sees what the
// lookup at once gives (phrases, a long headword of common words, the lookup starting in the
// other direction).
TEST_F(DeferredHits, AConjunctionCountedUpToTheEntryShownGivesWhatItGaveAtOnce)
{
    Open(PDK_FREEDICT_FIXTURE_FOLDER);
    for (std::size_t capacity = 2; capacity <= 48; capacity += 2) {
        ExpectSame(
            {
                {u"of the house", 0},
                {u"house music", 0},
                {u"des Hauses", 1},
                {u"the right of way of people on foot at a marked crossing, over every vehicle "
                 u"that comes along the road, whatever its size and speed",
                    0},
                {u"of the house", 1},
                {u"house & of", 0},
                {u"of the house & the", 0}, // a word twice, read once
                {u"of the", 0},
            },
            capacity);
    }
    // "of the house": the lists of "of" and "the" hold more pairs up to the entry shown than the
    // room left, its hits there fit.
    EXPECT_GE(m_cut, 20);
    EXPECT_GE(m_pendingCut, 2);
    EXPECT_GE(m_pendingBound, 40);
}

// A phrase keeps a word's hits only beside those of the words before and after it, so one of
// common words is left pending under capacities its words' pairs pass: at every capacity from a
// cut of nearly everything to none (a bound counting short would cut the list elsewhere than the
// lookup at once does), for phrases of words with several lists, a word twice and a long phrase.
TEST_F(DeferredHits, APhraseOfCommonWordsIsBoundByWhereItsWordsStandTogether)
{
    Open(PDK_FREEDICT_FIXTURE_FOLDER);
    const std::vector<Case> phrases {
        {u"of the house", 0},
        {u"the house", 0},
        {u"house of the", 0},
        {u"the house of the", 0},
        {u"house music", 0},
        {u"des Hauses", 1},
        {u"the right of way of people on foot at a marked crossing", 0},
    };
    // The hits of the phrases' words alone, as many as their lists' pairs give.
    const auto wordHits = [this](const Case& phrase) {
        std::size_t hits = 0;
        const std::string text = WideToUtf8(phrase.word);
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find(' ', at), text.size());
            const std::u16string word = Utf8ToWide(text.substr(at, end - at));
            context().hitCapacity = 1 << 20;
            context().direction = static_cast<std::uint8_t>(phrase.direction);
            std::vector<std::uint32_t> ids;
            DictSearchWord(context(), word, kSearchEachWord, ids);
            hits += ListOf(context().hits).size();
            at = end + 1;
        }
        return hits;
    };
    int spared = 0; // lookups left pending, not bound by the capacity, that the pairs would bind
    for (std::size_t capacity = 2; capacity <= 64; ++capacity) {
        for (const Case& phrase : phrases) {
            const int pendingBound = m_pendingBound;
            ExpectSame({phrase}, capacity);
            context().hitCapacity = capacity;
            context().direction = static_cast<std::uint8_t>(phrase.direction);
            std::vector<std::uint32_t> ids;
            DictSearchWord(context(), phrase.word, kSearchEachWord | kSearchDeferFullText, ids);
            const bool pending = context().pendingHits != nullptr;
            if (pending && m_pendingBound == pendingBound && wordHits(phrase) >= capacity)
                ++spared;
        }
    }
    EXPECT_GE(spared, 5);
    EXPECT_GE(m_cut, 25);
}

// The bound of the hits up to an entry never counts short, whatever entry it stops at (both
// directions' entries, before and past every list's runs), and it spares reading: up to the
// first entry it stays below the whole list's count.
TEST_F(DeferredHits, TheBoundOfHitsUpToAnEntryNeverCountsShort)
{
    Open(PDK_FREEDICT_FIXTURE_FOLDER);
    DictionarySet* set = DictGetSet(context().setIndex);
    ASSERT_NE(set, nullptr);
    int tighter = 0;
    for (const char* word : {"house", "set", "the", "of", "haus", "position"}) {
        for (int direction = 0; direction < 2; ++direction) {
            std::vector<std::uint32_t> ids;
            const std::uint32_t flags = context().searchFlags;
            context().searchFlags |= kSearchFullTextIndex;
            SlotsFindWord(context(), kSlotsAll, direction, 0, word, ids, kFtxIdsPerWord);
            context().searchFlags = flags;
            std::vector<FtxHit> hits = FtxReadHits(*set, context(), ids);
            std::vector<std::uint32_t> lasts {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
            for (const FtxHit& hit : hits) {
                lasts.push_back(hit.entry - 1);
                lasts.push_back(hit.entry);
            }
            for (const std::uint32_t last : lasts) {
                const std::size_t count = static_cast<std::size_t>(std::count_if(hits.begin(),
                    hits.end(), [last](const FtxHit& hit) { return hit.entry <= last; }));
                EXPECT_GE(FtxHitsUpToBound(*set, ids, last), count)
                    << word << " in " << direction << " up to " << std::hex << last;
            }
            if (!hits.empty()) {
                const std::uint32_t lowest = std::min_element(
                    hits.begin(), hits.end(), [](const FtxHit& a, const FtxHit& b) {
                        return a.entry < b.entry;
                    })->entry;
                tighter += FtxHitsUpToBound(*set, ids, lowest) < hits.size() ? 1 : 0;
            }
        }
    }
    EXPECT_GE(tighter, 4);
}

// A read of the hits up to an entry gives the whole lists' hits of the entries up to it, wherever
// it stops: before every list, in either run of a list, at a run's first or last entry, and past
// every list.
TEST_F(DeferredHits, TheHitsUpToAnEntryAreThoseOfTheWholeLists)
{
    Open(PDK_FREEDICT_FIXTURE_FOLDER);
    DictionarySet* set = DictGetSet(context().setIndex);
    ASSERT_NE(set, nullptr);
    int withHits = 0; // words and directions with hits
    int cut = 0; // stops that keep some of the hits
    for (const char* word : {"house", "set", "the", "of", "haus", "position"}) {
        for (int direction = 0; direction < 2; ++direction) {
            const std::string label = std::string(word) + " in " + std::to_string(direction);
            std::vector<std::uint32_t> ids;
            const std::uint32_t flags = context().searchFlags;
            context().searchFlags |= kSearchFullTextIndex;
            SlotsFindWord(context(), kSlotsAll, direction, 0, word, ids, kFtxIdsPerWord);
            context().searchFlags = flags;
            const std::vector<FtxHit> hits = FtxReadHits(*set, context(), ids);
            if (hits.empty())
                continue;
            ++withHits;
            std::vector<std::uint32_t> entries;
            for (const FtxHit& hit : hits)
                entries.push_back(hit.entry);
            std::sort(entries.begin(), entries.end());
            entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
            std::vector<std::uint32_t> lasts {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE};
            // Entries of both runs, the first and last of each direction among them.
            const std::size_t step = std::max<std::size_t>(1, entries.size() / 12);
            for (std::size_t i = 0; i < entries.size(); i += step) {
                lasts.push_back(entries[i] - 1);
                lasts.push_back(entries[i]);
            }
            lasts.push_back(entries.back());
            const auto second = std::lower_bound(entries.begin(), entries.end(), 0x80000000u);
            if (second != entries.begin())
                lasts.push_back(*(second - 1));
            if (second != entries.end())
                lasts.push_back(*second);
            for (const std::uint32_t last : lasts) {
                std::vector<FtxHit> expected;
                std::copy_if(hits.begin(), hits.end(), std::back_inserter(expected),
                    [last](const FtxHit& hit) { return hit.entry <= last; });
                EXPECT_EQ(FtxReadHits(*set, context(), ids, nullptr, nullptr, last), expected)
                    << label << " up to " << std::hex << last;
                cut += !expected.empty() && expected.size() < hits.size() ? 1 : 0;
            }
        }
    }
    EXPECT_GE(withHits, 8);
    EXPECT_GE(cut, 30); // stops within the lists, not only before or past them
}

// A word's posting lists in one direction also name the entries of the other direction's
// counterpart dictionary, so the other direction's evaluation adds marks to the entries found of
// the lookup's own direction (the entry shown among them), and a cut of the other direction's
// hits takes them away again: neither direction's hits of an entry found can be left out of what
// a pending lookup gives, whenever they are asked for.
TEST_F(DeferredHits, BothDirectionsMarkTheFreeDictEntriesFoundWhenAskedLater)
{
    Open(PDK_FREEDICT_FIXTURE_FOLDER);
    for (const std::size_t capacity : {kFtxDefaultHitCapacity, std::size_t {12}}) {
        ExpectSameAskedLater(
            {
                {u"house", 0},
                {u"house music", 0},
                {u"of the house", 0},
                {u"set", 0},
                {u"position", 0},
                {u"House-Musik", 0},
                {u"House-Musik", 1},
                {u"Haus", 0},
                {u"Haus", 1},
                {u"Pr\u00e4gung", 1},
                {u"Heureka!", 1}, // found in its direction, hits only in the other
                {u"des Hauses", 1},
                {u"house Haus", 0}, // entries found in both directions
            },
            capacity);
    }
    // "house": the other direction's hit of the entry shown, which the capacity of 12 cuts.
    EXPECT_EQ(m_otherMarks, 1);
    EXPECT_GE(m_cut, 1);
}

TEST_F(DeferredHits, BothDirectionsMarkTheSampleEntriesFoundWhenAskedLater)
{
    Open(docfixtures::SampleProgramFolder());
    for (const std::size_t capacity : {kFtxDefaultHitCapacity, std::size_t {12}}) {
        ExpectSameAskedLater(
            {
                {u"home", 0},
                {u"river", 0},
                {u"house", 0},
                {u"houses", 0},
                {u"Haus", 0},
                {u"Haus", 1},
                {u"Fluss", 1},
                {u"in the house", 0},
                {u"House-Musik", 0}, // entries found in both directions
            },
            capacity);
    }
    EXPECT_GE(m_otherMarks, 6);
    EXPECT_GE(m_cut, 3);
}

TEST_F(DeferredHits, APendingListEndsWhenTheHitsAreReplaced)
{
    Open(PDK_FREEDICT_FIXTURE_FOLDER);
    std::vector<std::uint32_t> ids;
    context().direction = 0;
    DictSearchWord(context(), u"house", kSearchDeferFullText, ids);
    ASSERT_NE(context().pendingHits, nullptr);
    // The lookup knows its hits are there and counts the entries found that hold them.
    EXPECT_GT(context().hitCount, 0);
    // The hits of the entry shown come through while the rest waits.
    EXPECT_FALSE(EntryOf(LookupEntryHits(context(), ids.front()), ids.front()).empty());
    // A caller's own list is never overwritten by the pending one.
    const FtxHit own[] = {{ids.front(), 0, 1, 1, 0, 0, 0}, {}};
    context().hits = own;
    EXPECT_EQ(LookupEntryHits(context(), ids.front()), own);
    LookupCompleteHits(context());
    EXPECT_EQ(context().hits, own);
    EXPECT_EQ(context().pendingHits, nullptr);
    // Relations replace it as well.
    context().hits = nullptr;
    DictSearchWord(context(), u"house", kSearchDeferFullText, ids);
    ASSERT_NE(context().pendingHits, nullptr);
    FtxFindRelations(context(), ids.front());
    EXPECT_EQ(context().pendingHits, nullptr);
}

// The set a pending list was found in closes and another opens under its index: what is left of
// the list is never worked out on the other set.
TEST_F(DeferredHits, APendingListOfAClosedSetStaysEmpty)
{
    Open(PDK_FREEDICT_FIXTURE_FOLDER);
    const std::uint32_t outside = Outside(u"house", 0);
    ASSERT_NE(outside, 0u);
    std::vector<std::uint32_t> ids;
    context().direction = 0;
    DictSearchWord(context(), u"house", kSearchDeferFullText, ids);
    ASSERT_NE(context().pendingHits, nullptr);
    const int setIndex = context().setIndex;
    DictionarySet* set = DictGetSet(setIndex);
    ASSERT_NE(set, nullptr);
    set->opening += 1000; // as a set opened again under the same index is numbered
    EXPECT_TRUE(EntryOf(LookupEntryHits(context(), outside), outside).empty());
    FtxCompleteHits(context());
    EXPECT_EQ(context().pendingHits, nullptr);
    EXPECT_TRUE(ListOf(context().hits).empty());
}

TEST_F(DeferredHits, TheDocumentsLookupCompletesToTheListOfTheWordSearch)
{
    Open(PDK_FREEDICT_FIXTURE_FOLDER);
    for (const std::u16string word : {u"house", u"Duh!", u"coining", u"housse", u"of the house"}) {
        const std::string label = WideToUtf8(word);
        int direction = -1;
        context().direction = 0;
        const int found = DocLookupWord(m_options, word, 0, kInputTyped, &direction);
        const std::vector<std::uint32_t> results = context().results;
        FtxCompleteHits(context());
        const std::vector<FtxHit> whole = ListOf(context().hits);
        const int count = context().hitCount;
        // The same lookup evaluated at once, through the word search the document runs.
        context().direction = 0;
        std::vector<std::uint32_t> ids;
        DictSearchWord(context(), word, kSearchEachWord, ids);
        EXPECT_EQ(ListOf(context().hits), whole) << label;
        EXPECT_EQ(context().hitCount, count) << label;
        EXPECT_EQ(found, static_cast<int>(results.size())) << label;
        EXPECT_EQ(direction, context().direction) << label;
    }
}

} // namespace
