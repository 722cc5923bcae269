/*
 * Checks the full-text index from its packed postings up to whole queries. The format tests encode
 * and decode postings in memory. The FullTextSearch tests each open the small English-German set
 * afresh, search it and read the outcome from the context, whose hit list ends at a zero entry.
 * The last tests look at the words taken from a text with codes and at indexes with other field
 * widths. Expected results depend on the wording and order of the fixture texts.
 */
#include "engine/files/FtxFormat.h"
#include "engine/files/LdContainer.h"
#include "engine/search/FullTextIndex.h"
#include "engine/search/FullTextQuery.h"
#include "engine/search/QueryText.h"
#include "engine/search/WordSearch.h"
#include "tests/engine/search/FullTextFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <cstring>
#include <iterator>
#include <random>
#include <set>

using namespace fulltextfixtures;

namespace {

// Widens byte by byte without decoding UTF-8, so it is right for ASCII text only.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

class FullTextSearch : public ::testing::Test {
protected:
    void SetUp() override { OpenSet(m_folder, m_context); }
    void TearDown() override { DictCloseSet(m_context.setIndex); }

    // Returns the entries of direction 0; hits of the other direction and the error code stay in
    // m_context.
    std::vector<std::uint32_t> Search(const std::string& query, unsigned options = 0)
    {
        FtxSearch(m_context, options, Wide(query), u"", u"");
        return HitEntries(m_context);
    }

    testsupport::TempDir m_folder;
    DictContext m_context;
};

TEST(FullTextFormat, LayoutChoicesStayFixed)
{
    EXPECT_EQ(kFtxWidthsField, 196u);
    // Instance, sub-index and position share 26 of a word's 32 bits.
    EXPECT_EQ(kFtxFieldBits + 6, 32u);
    // A part code of 16 or more travels in the sub-index field, so even the narrowest such field
    // has to hold the largest code.
    EXPECT_GE(1u << kFtxMinSubIndexBits, kFtxPartMax + 1u);
    // Postings store these codes, so a changed value would make indexes already written read as
    // other parts.
    EXPECT_EQ(kFtxPartHeadword, 1);
    EXPECT_EQ(kFtxPartTranslation, 16);
    EXPECT_EQ(kFtxPartDescription, 18);
    EXPECT_EQ(kFtxPartNote1, 2);
    EXPECT_EQ(kFtxPartCollocation1, 6);
    EXPECT_EQ(kFtxPartExample1, 8);
    EXPECT_EQ(kFtxPartIdiom1, 10);
    EXPECT_EQ(kFtxPartDescription2, 19);
    EXPECT_EQ(kFtxPartBackReference, 28);
    EXPECT_EQ(kFtxPartLink, 30);
    EXPECT_EQ(FtxPartCategory(kFtxPartTranslation, 0), FtxPartNameCategory("tran"));
    EXPECT_EQ(FtxPartCategory(kFtxPartDescription, 0), FtxPartNameCategory("desc"));
    EXPECT_EQ(FtxPartCategory(kFtxPartNote1, 0), FtxPartNameCategory("note"));
    EXPECT_EQ(FtxPartCategory(kFtxPartDescription2, 0), FtxPartNameCategory("desc"));
    EXPECT_EQ(FtxPartCategory(kFtxPartCollocation1, 0), FtxPartNameCategory("col1"));
    EXPECT_EQ(FtxPartCategory(kFtxPartExample1, 0), FtxPartNameCategory("smp1"));
    EXPECT_EQ(FtxPartCategory(kFtxPartLink, 0), FtxPartNameCategory("link"));
    EXPECT_EQ(FtxPartNameCategory("none"), 0);
}

TEST(FullTextFormat, PostingsRoundTripThroughEncoderAndDecoder)
{
    struct Case {
        FtxPosting posting;
        FtxWidths widths;
    };
    // Some values fill their fields to the limit: 15 takes all 4 bits of the instance and 255 all
    // 8 bits of the position, while 0x7FFFFF needs 23 bits for the entry.
    const Case cases[] = {
        {{7, kFtxPartNote1, 0, 3, 2, 41, kFtxHitHyphenFirst}, {4, 6, 10}},
        {{9, kFtxPartTranslation, 0, 1, 0, 5, 0}, {4, 6, 10}}, // exchanged through part code 0
        {{0x7FFFFF, kFtxPartDescription, 0, 15, 0, 255, 0}, {4, 6, 8}},
        {{3, kFtxPartNote2, 5, 1, 63, 1000, 0}, {2, 8, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posting.entry);
        const auto pair = FtxEncodePosting(c.posting, c.widths, false);
        ASSERT_TRUE(pair.has_value());
        const std::uint32_t words[] = {pair->first, pair->second, 0, 0};
        FtxDecodeTarget target;
        // Lies above the largest 23-bit entry number, so the range check drops none of the cases.
        target.entryCount = 0x1000000;
        std::vector<FtxHit> hits;
        FtxDecodePostings(words, FtxPackWidths(c.widths), target, hits);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(EntryIdDecode(hits[0].entry).number, c.posting.entry);
        EXPECT_EQ(hits[0].part, c.posting.part);
        EXPECT_EQ(hits[0].partClass, c.posting.partClass);
        EXPECT_EQ(hits[0].instance, static_cast<std::int16_t>(c.posting.instance));
        EXPECT_EQ(hits[0].position, static_cast<std::int16_t>(c.posting.position));
        // For parts from 16 on, the field carried the part code, so the sub-index comes back as 0.
        EXPECT_EQ(hits[0].subIndex, c.posting.part >= 16 ? 0 : c.posting.subIndex);
        EXPECT_EQ(hits[0].flags, c.posting.flags);
    }
    // A value that does not fit is refused, never wrapped.
    EXPECT_FALSE(FtxEncodePosting({1, 2, 0, 16, 0, 0, 0}, {4, 6, 10}, false).has_value());
    EXPECT_FALSE(FtxEncodePosting({1, 2, 0, 0, 0, 1024, 0}, {4, 6, 10}, false).has_value());
}

TEST(FullTextFormat, DamagedPostingWordsAreReadWithinTheirBounds)
{
    // An odd word count and widths that ask for 45 bits: decoding stops at the end, no shift
    // reaches 32, and out-of-range entries are dropped.
    const std::uint32_t odd[] = {0x02000005, 0xFFFFFFFF, 0x02000006};
    FtxDecodeTarget target;
    target.entryCount = 10;
    std::vector<FtxHit> hits;
    FtxDecodePostings(odd, 0xFFFF, target, hits);
    // The first two words make the hit in entry 5. The third would begin one in entry 6 but has no
    // second word, so it is left out.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(EntryIdDecode(hits[0].entry).number, 5u);
    // 0xFFFF asks for three widths of 15 bits; the widths in use have to come down to 26 bits
    // together.
    const FtxWidths3 widths = FtxWidthsOf(0xFFFF);
    EXPECT_LE(widths.instance + widths.subIndex + widths.position, kFtxFieldBits);
    hits.clear();
    // Entry 0x50 is 80, past the ten entries of the target. The second pair has bit 23 set above a
    // 10 and has to be dropped as well.
    const std::uint32_t outside[] = {0x02000050, 1, 0x0280000A, 1, 0, 0};
    FtxDecodePostings(outside, 0x0A64, target, hits);
    EXPECT_TRUE(hits.empty());
}

TEST(FullTextFormat, CounterpartSlotSwapsTheLanguageCodes)
{
    struct Case {
        const char* own;
        const char* other;
        bool found;
    };
    const Case cases[] = {
        {"en-de-gen", "de-en-gen", true},
        {"en-de", "de-en", true},
        {"encz-usr", "czen-usr", true},
        {"my_en-de-x", "my_de-en-x", true},
        {"en-de-gen", "en-de-gen", false},
        {"abc", "abc", false},
        {"e", "e", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own);
        DictionarySet set;
        set.slots[0].kind = kSlotData;
        std::strncpy(set.slots[0].name, c.own, sizeof set.slots[0].name - 1);
        // The slots of the second direction follow those of the first in one array. The expected
        // answer 2 counts within the direction, not within the array.
        set.slots[kDictSlotsPerDirection + 2].kind = kSlotData;
        std::strncpy(
            set.slots[kDictSlotsPerDirection + 2].name, c.other, sizeof set.slots[0].name - 1);
        EXPECT_EQ(FtxCounterpartSlot(set, 0, 0), c.found ? 2 : -1);
    }
}

TEST(FullTextOperators, BothWritesEveryMatchingEntryOnce)
{
    // Two frequent words share the first entries; a late entry holds both and is still found.
    FtxHits left;
    FtxHits right;
    // Each of these twenty entries has 10 hits on both sides, so 100 pairs, 2000 in all, while the
    // result may hold at most 202 + 202 = 404 hits. Writing out every pair would use up that room
    // long before entry 50 is reached.
    for (std::uint32_t entry = 1; entry <= 20; ++entry) {
        for (std::int16_t position = 0; position < 10; ++position) {
            left.push_back({entry, 0, position, 16, 0, 0, 0});
            right.push_back({entry, 0, static_cast<std::int16_t>(position + 20), 16, 0, 0, 0});
        }
    }
    left.push_back({30, 0, 0, 2, 0, 0, 0});
    right.push_back({31, 0, 0, 2, 0, 0, 0});
    left.push_back({50, 0, 0, 2, 0, 0, 0});
    right.push_back({50, 0, 3, 2, 0, 0, 0});
    // The hits that match share their part, 16 or 2, so asking for the same part has to give the
    // same entries.
    for (const bool samePart : {false, true}) {
        const FtxHits both = FtxHitsBoth(left, right, samePart);
        EXPECT_LE(both.size(), left.size() + right.size());
        std::set<std::uint32_t> found;
        for (const FtxHit& hit : both)
            found.insert(hit.entry);
        std::set<std::uint32_t> expected;
        for (const FtxHit& l : left) {
            for (const FtxHit& r : right) {
                if (l.entry == r.entry)
                    expected.insert(l.entry);
            }
        }
        EXPECT_EQ(found, expected);
        EXPECT_TRUE(found.contains(50));
    }
}

TEST_F(FullTextSearch, QueriesFindTheEntriesTheirOperatorsAllow)
{
    struct Case {
        const char* query;
        std::vector<std::uint32_t> entries;
    };
    // The results follow from the fixture texts. For "cat", "small" is in the note but "cat" in
    // the headword and the example, so & finds the entry while +, which wants both words in one
    // part, does not; "sat" and "mat" share the example. In "black and red words" the outer words
    // are three places apart, so N2 fails and N3 succeeds, in either order. "der" drops out of a
    // query. Plain "old fashioned" also finds the hyphenated form, but the hyphenated query does
    // not find the plain one.
    const Case cases[] = {
        {"building", {kBank, kHouse, kRun}},
        {"der building", {kBank, kHouse, kRun}},
        {"building AT note", {kRun}},
        {"building@desc", {kBank, kHouse}},
        {"(money building)@desc", {kBank}},
        {"(money building)@note", {}},
        {"small & cat", {kCat}},
        {"small AND cat", {kCat}},
        {"small + cat", {}},
        {"sat + mat", {kCat}},
        {"building - run", {kBank, kHouse}},
        {"Katze | laufen", {kCat, kRun}},
        {"Katze OR laufen", {kCat, kRun}},
        {"black N2 words", {}},
        {"black NEAR words", {kRedTape}},
        {"words N3 black", {kRedTape}},
        {"words N95 black", {kRedTape}},
        {"old-fashioned", {kHouse}},
        {"old-fashioned word", {kHouse}},
        {"old-fashioned money", {}}, // "old fashioned money" stands apart, not hyphenated
        {"old fashioned", {kBank, kHouse}},
        {"the cat sat", {kCat}},
        {"cat the sat", {}},
        {"mat", {kCat}},
        {"red tape", {kRedTape}},
        {"a&b", {kHouseCapital}},
        {"cat &", {kCat}},
        {"& cat", {kCat}},
        {"der & cat", {kCat}},
        {"((((((((((((((((((((((((((((((((((((((((cat))))))))))))))))))))))))))))))))))))))))",
            {kCat}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(Search(c.query), c.entries);
        // A well-formed query that matches nothing is not an error.
        EXPECT_EQ(m_context.fullTextError, kFtxErrorNone);
    }
}

TEST_F(FullTextSearch, MalformedQueriesReportTheirErrorAndFindNothing)
{
    struct Case {
        const char* query;
        int error;
    };
    // "(cat))(" has as many opening as closing parentheses, so comparing the counts would not
    // catch it. "der & das" has nothing left to search for once both words drop out.
    const Case cases[] = {
        {"(cat", kFtxErrorParentheses},
        {"cat)", kFtxErrorParentheses},
        {"cat) mat", kFtxErrorParentheses},
        {"(cat))(", kFtxErrorParentheses},
        {"cat @", kFtxErrorPartName},
        {"cat AT", kFtxErrorPartName},
        {"@ tran", kFtxErrorPartName},
        {"( ) cat", kFtxErrorEmptyGroup},
        {"der die", kFtxErrorNoWord},
        {"& |", kFtxErrorNoWord},
        {"der & das", kFtxErrorNoWord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(FtxSearch(m_context, 0, Wide(c.query), u"", u""), 0);
        EXPECT_EQ(m_context.fullTextError, c.error);
        // Even a refused query leaves a list, closed by a zero entry in its first place, so a walk
        // over the hits ends at once.
        ASSERT_NE(m_context.hits, nullptr);
        EXPECT_EQ(m_context.hits[0].entry, 0u);
    }
}

TEST_F(FullTextSearch, HitsCarryTheirPartAndTheOtherDirection)
{
    Search("Katze");
    ASSERT_NE(m_context.hits, nullptr);
    EXPECT_EQ(EntryIdDecode(m_context.hits[0].entry).number, kCat);
    EXPECT_EQ(m_context.hits[0].part, kFtxPartTranslation);
    Search("people");
    EXPECT_EQ(m_context.hits[0].part, kFtxPartDescription);
    // "house" also occurs in the German dictionary's translations: the other-direction pairs of
    // its list name the counterpart slot.
    FtxSearch(m_context, 0, u"house", u"", u"");
    // Case makes no difference here: "House" is an entry of its own, number 4, and is found too.
    EXPECT_EQ(HitEntries(m_context, 0), (std::vector<std::uint32_t> {kHouse, kHouseCapital}));
    EXPECT_EQ(HitEntries(m_context, 1), (std::vector<std::uint32_t> {1}));
}

TEST_F(FullTextSearch, BothDirectionsSwitchWhenOnlyTheOtherFinds)
{
    m_context.direction = 0;
    // "home" occurs only in the translation of "haus", entry 1 of direction 1.
    EXPECT_EQ(FtxSearch(m_context, kFtxOptionBothDirections, u"home", u"", u""), 1);
    EXPECT_EQ(m_context.direction, 1);
    EXPECT_EQ(HitEntries(m_context, 1), (std::vector<std::uint32_t> {1}));
    // The search above has switched the direction to 1, so it is put back before trying without
    // the option.
    m_context.direction = 0;
    EXPECT_EQ(FtxSearch(m_context, 0, u"home", u"", u""), 0);
    EXPECT_EQ(m_context.direction, 0);
}

TEST_F(FullTextSearch, TheListIsCutToTheCapacityAndClosed)
{
    // "building" has three hits, one each in "bank", "house" and "run", and the closing zero entry
    // needs a place as well. With room for three, two hits stay and the third place closes the
    // list.
    m_context.hitCapacity = 3;
    FtxSearch(m_context, 0, u"building", u"", u"");
    ASSERT_NE(m_context.hits, nullptr);
    EXPECT_NE(m_context.hits[1].entry, 0u);
    EXPECT_EQ(m_context.hits[2].entry, 0u);
}

// Hits read for flags they must carry are the whole lists' hits that carry them, in their order,
// whether the lists are read whole, in chosen entries or up to an entry: "old" begins a
// hyphenated word in one entry and stands alone in another.
TEST_F(FullTextSearch, HitsReadForTheirFlagsAreThoseOfTheWholeListsThatCarryThem)
{
    DictionarySet* set = DictGetSet(m_context.setIndex);
    ASSERT_NE(set, nullptr);
    const auto same = [](const FtxHits& a, const FtxHits& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
            [](const FtxHit& x, const FtxHit& y) { return std::memcmp(&x, &y, sizeof x) == 0; });
    };
    int mixed = 0; // words with hits that carry the flag and hits that do not
    for (const char* word : {"old", "fashioned", "building", "house"}) {
        SCOPED_TRACE(word);
        const std::uint32_t flags = m_context.searchFlags;
        // The flag is on just for this lookup, which collects the ids whose hits FtxReadHits reads
        // below; the old flags are put back straight after.
        m_context.searchFlags |= kSearchFullTextIndex;
        std::vector<std::uint32_t> ids;
        SlotsFindWord(m_context, kSlotsAll, 0, 0, word, ids, kFtxIdsPerWord);
        m_context.searchFlags = flags;
        // This is the full list; filtering it by hand gives the result that the three flagged
        // reads have to match.
        const FtxHits all = FtxReadHits(*set, m_context, ids);
        ASSERT_FALSE(all.empty());
        FtxHits flagged;
        std::copy_if(all.begin(), all.end(), std::back_inserter(flagged),
            [](const FtxHit& hit) { return (hit.flags & kFtxHitHyphenFirst) != 0; });
        // Counts the words that can tell a working filter from one that keeps or drops everything.
        mixed += !flagged.empty() && flagged.size() < all.size() ? 1 : 0;
        std::vector<std::uint32_t> entries;
        for (const FtxHit& hit : all)
            entries.push_back(hit.entry);
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        EXPECT_TRUE(same(
            FtxReadHits(*set, m_context, ids, nullptr, nullptr, UINT32_MAX, kFtxHitHyphenFirst),
            flagged));
        EXPECT_TRUE(same(
            FtxReadHits(*set, m_context, ids, &entries, nullptr, UINT32_MAX, kFtxHitHyphenFirst),
            flagged));
        // The limit includes the entry it names. For "old" the largest entry is "house", which
        // holds the hyphenated hit, so a limit that shut it out would lose that hit.
        EXPECT_TRUE(same(FtxReadHits(*set, m_context, ids, nullptr, nullptr, entries.back(),
                             kFtxHitHyphenFirst),
            flagged));
    }
    EXPECT_GE(mixed, 1);
}

TEST_F(FullTextSearch, RestrictionsAreAppendedWithinTheBuffer)
{
    // A restriction text of 254 bytes into a short buffer: the frame is reserved first and the
    // text cut, so nothing is written past the end.
    std::array<char, 64> buffer {};
    // The marks behind end show whether anything is written past the first 32 bytes.
    buffer.fill('#');
    char* const end = buffer.data() + 32;
    const std::u16string longText(254, u'x');
    char* written = FtxAppendRestriction(buffer.data(), end, longText, "morf", true);
    EXPECT_LT(written, end);
    EXPECT_EQ(*written, '\0');
    EXPECT_TRUE(std::string(buffer.data()).ends_with("@morf"));
    EXPECT_TRUE(std::all_of(end, buffer.data() + buffer.size(), [](char c) { return c == '#'; }));
    // Four bytes cannot even hold "@morf", so nothing is appended and the start comes back.
    written = FtxAppendRestriction(buffer.data(), buffer.data() + 4, u"noun", "morf", false);
    EXPECT_EQ(written, buffer.data());
    std::array<char, 64> group {};
    FtxAppendRestriction(group.data(), group.data() + group.size(), u"a b", "styl", true);
    EXPECT_STREQ(group.data(), "&(a b)@styl");

    EXPECT_EQ(FtxSearch(m_context, 0, u"laufen", u"", u""), 1);
    // No fixture entry contains "noun", so the restriction leaves nothing of the match above.
    EXPECT_EQ(FtxSearch(m_context, 0, u"laufen", u"noun", u""), 0);
}

TEST_F(FullTextSearch, LongHyphenatedQueriesStayInTheirBuffers)
{
    std::u16string query;
    // Two characters are added at a time, so the loop stops at 382: 191 one-letter words, each
    // followed by a hyphen.
    while (query.size() < 381)
        query += u"a-";
    FtxSearch(m_context, 0, query, u"", u"");
    std::array<char, kQueryWordsSize> words {};
    std::array<char, 2 * kQueryWordsSize + 2> tokens {};
    bool hadOperators = false;
    const std::string text(std::string(query.begin(), query.end()).substr(0, 254));
    EXPECT_GT(ParseFullTextQuery(words, tokens, text.c_str(), true, hadOperators), 0);
    // The array starts out zero, so tokens that ran through to its end would show in the last
    // byte.
    EXPECT_EQ(tokens.back(), '\0');
}

TEST_F(FullTextSearch, RelationsListTheEntriesThatMentionAHeadword)
{
    // "house" is mentioned in the translation of "haus", entry 1 of the other direction. With full
    // text on the call returns 2; with the flags cleared, as below, it returns 1.
    EXPECT_EQ(FtxFindRelations(m_context, EntryIdMake(0, 0, kHouse)), 2);
    EXPECT_EQ(HitEntries(m_context, 1), (std::vector<std::uint32_t> {1}));
    m_context.searchFlags = 0;
    EXPECT_EQ(FtxFindRelations(m_context, EntryIdMake(0, 0, kHouse)), 1);
}

TEST_F(FullTextSearch, WordSearchEvaluatesQueriesWithOperators)
{
    // DictSearchWord is given this flag to read operators, whereas the FtxSearch calls above
    // evaluate them without it.
    m_context.contextFlags = kContextOperatorsAllowed;
    std::vector<std::uint32_t> ids;
    EXPECT_EQ(DictSearchWord(m_context, u"small AND cat", 0, ids), 1);
    EXPECT_TRUE(m_context.hadOperators);
    EXPECT_EQ(HitEntries(m_context), (std::vector<std::uint32_t> {kCat}));
    EXPECT_EQ(DictSearchWord(m_context, u"(cat", 0, ids), 0);
    // The count of 0 alone would look like a search without a match; the error code tells the two
    // apart.
    EXPECT_EQ(m_context.fullTextError, kFtxErrorParentheses);
    // A plain word marks its full-text hits beside the headword ids.
    EXPECT_GT(DictSearchWord(m_context, u"cat", 0, ids), 1);
    EXPECT_EQ(HitEntries(m_context), (std::vector<std::uint32_t> {kCat}));
}

TEST_F(FullTextSearch, EveryIndexedWordFindsItsEntry)
{
    // The index was built from the same FtxCollectWords result, so this checks that a query cuts
    // and finds words the way the builder stored them.
    const FtxDictionaryWords words = FtxCollectWords(EnglishEntries());
    for (const auto& [key, word] : words.words) {
        SCOPED_TRACE(word.text);
        const std::vector<std::uint32_t> found = Search(word.text);
        for (const FtxPosting& posting : word.postings)
            EXPECT_TRUE(std::find(found.begin(), found.end(), posting.entry) != found.end());
    }
}

// The words the index takes from a field with embedded codes ("{" code 2, "}" code 5 here): a
// code's letters and its end are never part of a word, a link target's words are words, and
// labels, notes, picture numbers, link names and accent arguments stay out.
TEST(FullTextWriter, EmbeddedCodesAreNoPartOfTheWords)
{
    // After r, T and U the text of a code counts; after c, n, B, L and O it does not. Codes can
    // nest, as in "{rthe {cfig} point}", and an inner Q or N separates words. "{tahead}" gives
    // "head", because the a after the t is taken as part of the code.
    const struct {
        const char* text;
        std::vector<std::string> words; // in the order of their positions
    } cases[] = {
        {"{rhouse} music", {"house", "music"}},
        {"see {rhome} now", {"see", "home", "now"}},
        {"gehen {cv, intr}", {"gehen"}},
        {"{cfem} Frau", {"Frau"}},
        {"reiben {nugs., fig.}, abreiben", {"reiben", "abreiben"}},
        {"{rdo, be}{rhouse}", {"do", "be", "house"}},
        {"{rnew minting},{rcoining}", {"new", "minting", "coining"}},
        {"{Tswim{Q}swam{Q}swum}", {"swim", "swam", "swum"}},
        {"{Ured{N}green}", {"red", "green"}},
        {"{rthe {cfig} point}", {"the", "point"}},
        {"{B1} picture", {"picture"}},
        {"{B1}", {}},
        {"{cv} {nfig}", {}},
        {"see {Lhouse}house{E}", {"see", "house"}},
        {"se{O~}nor", {"se", "nor"}},
        {"{r..net} site", {".net", "site"}},
        {"{tahead} line", {"head", "line"}},
        // Damaged codes: not closed, empty, at the very end, a stray end.
        {"see {rhome", {"see", "home"}},
        {"see {cv, intr", {"see"}},
        {"word {", {"word"}},
        {"word {r", {"word"}},
        {"{}word", {"word"}},
        {"stray} end", {"stray", "end"}},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        // Braces stand in for the code bytes because a literal "\x02" followed by a letter such as
        // c or B would be read as one longer hexadecimal escape.
        std::replace(text.begin(), text.end(), '{', '\x02');
        std::replace(text.begin(), text.end(), '}', '\x05');
        FtxDictionaryWords words;
        FtxPosting at;
        at.position = 1;
        const std::uint32_t next = FtxAddText(words, text, at);
        // The collected words are not kept in text order, so their positions are used to restore
        // it.
        std::map<std::uint32_t, std::string> byPosition;
        for (const auto& [key, word] : words.words) {
            for (const FtxPosting& posting : word.postings)
                byPosition[posting.position] = word.text;
        }
        std::vector<std::string> found;
        for (const auto& [position, word] : byPosition)
            found.push_back(word);
        EXPECT_EQ(found, c.words) << c.text;
        // Positions start at 1 and run on without gaps, so skipped codes must not use one up: in
        // "{cfem} Frau" the word is at 1 and the next free position is 2. A gap would stretch the
        // distances that NEAR and phrases measure.
        EXPECT_EQ(next, c.words.size() + 1) << c.text;
    }
}

TEST(FullTextWidths, NarrowAndWideWidthsGiveTheSameResults)
{
    // The first widths take 15 bits, the second 8 + 8 + 10 = 26, all there are. NEAR depends on
    // the positions surviving, and @desc on part code 18 fitting the sub-index field.
    for (const FtxWidths widths : {FtxWidths {3, 6, 6}, FtxWidths {8, 8, 10}}) {
        SCOPED_TRACE(widths.instance);
        testsupport::TempDir folder;
        DictContext context;
        OpenSet(folder, context, widths);
        FtxSearch(context, 0, u"black NEAR words", u"", u"");
        EXPECT_EQ(HitEntries(context), (std::vector<std::uint32_t> {kRedTape}));
        FtxSearch(context, 0, u"building@desc", u"", u"");
        EXPECT_EQ(HitEntries(context), (std::vector<std::uint32_t> {kBank, kHouse}));
        DictCloseSet(context.setIndex);
    }
}

TEST(FullTextWidths, AHandAssembledPostingListIsRead)
{
    testsupport::TempDir folder;
    EntrySource title;
    title.parts.emplace_back().texts[0] = "title";
    std::vector<EntryDictionaryItem> entries {
        Entry({"alpha", "x", "", {}, {}}), Entry({"beta", "y", "", {}, {}})};
    auto dictionary = BuildEntryDictionary(title, entries, LdBuildOptions {});
    ASSERT_TRUE(dictionary.has_value());
    ASSERT_TRUE(WriteWholeFile(folder.WideFile("en-de-hand.lld"), *dictionary));
    // Item 1 (alpha) is mentioned in a note of entry 2 at position 3, sense 1, instance 0.
    std::vector<LdBuildItem> items(4);
    // The bytes are little-endian words. The first, 0x02000002, holds part 2, a note, above entry
    // 2. The second is 0x0C10: the low 4 bits give instance 0, the next 6 give sub-index 1 (1 << 4
    // is 0x10), and the rest gives position 3 (3 << 10 is 0xC00). The two zero words close the
    // list.
    items[1].data = {0x02, 0x00, 0x00, 0x02, 0x10, 0x0C, 0x00, 0x00, 0, 0, 0, 0};
    LdBuildOptions options;
    options.postingWidths = 0x0A64; // w0 4, w1 6, w2 10
    options.defaultKind = kFtxItemKind;
    auto index = LdBuild(items, options);
    ASSERT_TRUE(index.has_value());
    ASSERT_TRUE(WriteWholeFile(folder.WideFile("en-de-hand.ftx"), *index));
    searchfixtures::UseDataFolder(folder);
    DictContext context;
    context.setIndex = DictOpenSet("Hand:en:de:*en-de-hand::", nullptr);
    ASSERT_GE(context.setIndex, 0);
    FtxSearch(context, 0, u"alpha", u"", u"");
    // Entry 1 is "alpha" itself, found although the list names only entry 2, so hits[1] is the hit
    // read from the bytes above.
    ASSERT_EQ(HitEntries(context), (std::vector<std::uint32_t> {1, 2}));
    EXPECT_EQ(context.hits[1].part, kFtxPartNote1);
    EXPECT_EQ(context.hits[1].subIndex, 1);
    EXPECT_EQ(context.hits[1].position, 3);
    DictCloseSet(context.setIndex);
}

} // namespace
