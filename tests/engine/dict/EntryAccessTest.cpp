/*
 * Runs the entry lookup, formatting and full-text hit functions against a three-entry dictionary
 * written out as text below. The fixture opens that dictionary as set 0 before each test, and the
 * tests then pass entry ids, buffers and a shared context to the functions. For full-text cases a
 * test builds a hit list, hangs it into the context, lets FtxCopyHits turn it into ids, and feeds
 * the resulting group ids back to the label and formatting functions. That order matters, because
 * a group id gets its meaning from the copy that made it.
 */
#include "engine/dict/EntryAccess.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/files/LdContainer.h"
#include "tests/engine/dict/DictFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using dictfixtures::Words;

// The aggr line of view "hits" decides which fields the full-text tests see grouped. The angle
// brackets around note1 make each shown part countable in the output.
constexpr char kDescription[] = R"(Group: xy
lang1: xx
lang2: yy

Title: xx-yy-test
t_en: Test
vlist: plain
vfull: plain
vcorp: hits

View: plain
head: %entr
sens: %trans
#item
entr: %s
trans: %s

View: hits
aggr: %note1%coll2
#item
note1: <%s>
)";

// Entries are numbered from 1 in this order, so 4 is the first number past the end. The phrase at
// the end of alpha has its own trans line, which must stay out of the entry's translation list.
constexpr char kEntries[] = R"(
entry alpha
sense
trans one, two; one
note1 a small black cat
sense
trans (to) run
note1 another note
phrase a phrase
trans not a translation word

entry beta
sense
trans either\/or, both
sense
trans {cinformal}word; dog :coll, cat

entry gamma
sense
trans aaaaaaaaaa, bbbbbbbbbb, cccccccccc, dddddddddd, eeeeeeeeee, ffffffffff, gggggggggg
)";

class EntryAccessTest : public dictfixtures::TestSet {
protected:
    void SetUp() override { OpenTestSet(kEntries, kDescription); }

    // A max of 0 means no limit on the number of words. The buffer is exactly as large as the size
    // passed on, so a test can choose the bound.
    std::vector<std::u16string> Translations(std::uint32_t id, std::size_t size = 512, int max = 0)
    {
        std::vector<char16_t> buffer(size);
        // Starts at a value no list can have, so a call that leaves the count alone does not pass
        // for an empty list.
        int count = -1;
        EntrGetTranslationList(m_context, id, buffer.data(), buffer.size(), &count, max);
        return Words(buffer.data(), count);
    }
};

TEST_F(EntryAccessTest, TranslationListsSplitOnceAndDropDuplicates)
{
    // Commas and semicolons both separate, and the second "one" is dropped. The optional part in
    // "(to) run" yields two words, first without it and then with it.
    EXPECT_EQ(Translations(Entry("alpha")),
        (std::vector<std::u16string> {u"one", u"two", u"run", u"to run"}));
    // The escaped slash stays inside one word, while the {cinformal} code and the :coll label
    // disappear from the result.
    EXPECT_EQ(Translations(Entry("beta")),
        (std::vector<std::u16string> {u"either/or", u"both", u"word", u"dog", u"cat"}));
    EXPECT_EQ(Translations(Entry("alpha"), 512, 1), std::vector<std::u16string> {u"one"});
    EXPECT_TRUE(EntrHasTranslation(m_context, Entry("alpha"), u"to run"));
    EXPECT_FALSE(EntrHasTranslation(m_context, Entry("alpha"), u"not a translation word"));
}

TEST_F(EntryAccessTest, TranslationListsAreBoundedByTheirBuffer)
{
    for (std::size_t size : {1u, 2u, 40u, 64u, 65u, 75u, 90u, 200u}) {
        SCOPED_TRACE(size);
        const std::vector<std::u16string> words = Translations(Entry("gamma"), size);
        // Each word costs its length plus a terminator, and the list needs one more unit to close.
        // For gamma that is 7 * 11 + 1 = 78 units, so the size of 75 cannot hold all seven words
        // and 200 can.
        std::size_t used = 0;
        for (const std::u16string& word : words)
            used += word.size() + 1;
        EXPECT_LE(used + 1, size);
        // Below the reserve the function gives no words at all, not even one that would fit.
        if (size < kTranslationListReserve) {
            EXPECT_TRUE(words.empty());
        }
    }
    EXPECT_EQ(Translations(Entry("gamma"), 200).size(), 7u);
}

TEST_F(EntryAccessTest, IdsOutOfRangeGiveEmptyResults)
{
    // A valid id, so that in the last three cases the set index alone is what must be rejected.
    const std::uint32_t good = Entry("alpha");
    struct Case {
        const char* what;
        int set;
        std::uint32_t id;
    };
    // EntryIdMake takes direction, slot and entry number. Cases that it would not express, such as
    // slot 33, are put together from the shifts and flags directly.
    const Case kCases[] = {
        {"no entry", 0, 0},
        {"slot number above 31", 0, (33u << kEntrySlotShift) | 1},
        {"largest slot bits", 0, (0x7Fu << kEntrySlotShift) | kEntrySecondDirection | 1},
        {"empty slot", 0, EntryIdMake(0, 5, 1)},
        {"empty second direction", 0, EntryIdMake(1, 0, 1)},
        {"entry past the count", 0, EntryIdMake(0, 0, 4)},
        {"largest entry number", 0, EntryIdMake(0, 0, kEntryDictionaryItself - 1)},
        {"special group out of range", 0, EntryIdMake(0, 0, kEntrySpecial | (500u << 8))},
        {"set not open", 3, good},
        {"set below range", -1, good},
        {"set above range", 1000, good},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The Entr functions take the set from the context, whereas GetEntryHeadword gets it as an
        // argument, so both must carry the bad value.
        m_context.setIndex = c.set;
        // The output buffers are filled beforehand, so an empty result proves that the function
        // wrote it.
        char headword[64] = "unchanged";
        GetEntryHeadword(c.set, c.id, headword, sizeof headword, false);
        EXPECT_STREQ(headword, "");
        int count = -1;
        char16_t list[128] = u"x";
        EntrGetTranslationList(m_context, c.id, list, std::size(list), &count);
        EXPECT_EQ(count, 0);
        char16_t text[64] = u"x";
        EXPECT_EQ(EntrGetHeadwordText(m_context, c.id, text, std::size(text)), 0u);
        char16_t markup[256] = u"x";
        EXPECT_EQ(EntrFormatView(m_context, FormatRequest {}, c.id, markup, std::size(markup)), 0u);
        EXPECT_EQ(markup[0], 0);
        EXPECT_EQ(EntrFormatListItem(m_context, c.id, markup, std::size(markup)), 0u);
    }
}

TEST_F(EntryAccessTest, HeadwordsAndCleaning)
{
    char16_t text[64];
    EntrGetHeadwordText(m_context, Entry("beta"), text, std::size(text));
    EXPECT_EQ(std::u16string(text), u"beta");
    // Room for two characters and the terminator, hence "be".
    char16_t small[3];
    EntrGetHeadwordText(m_context, Entry("beta"), small, std::size(small));
    EXPECT_EQ(std::u16string(small), u"be");

    struct Case {
        const char* in;
        bool drop;
        const char* out;
    };
    // Some literals are split after \x02 because a hex escape swallows every hex digit that
    // follows, and "c" is one. "H" is not, so the first two need no split. The last case ends
    // right after the code's lead character.
    const Case kCases[] = {
        {"a\x02H.b", false, "a^b"},
        {"a\x02H.b", true, "ab"},
        {"x\x02"
         "c.y\x05z*",
            false, "xyz*"},
        {"x\x02"
         "c.y\x05z*",
            true, "xyz"},
        {"end\x02", false, "end"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        char buffer[32];
        // Cleaning works in place and needs a writable copy.
        std::strcpy(buffer, c.in);
        EntrCleanHeadword(buffer, c.drop);
        EXPECT_STREQ(buffer, c.out);
    }
}

TEST_F(EntryAccessTest, FullTextHitsGroupedPerSlot)
{
    EXPECT_EQ(FtxFieldCode(2), 'n');
    EXPECT_EQ(FtxFieldCode(19), 'D');
    EXPECT_EQ(FtxFieldCode(12), 0);
    const DictionarySlot* slot = DictGetSet(0)->Slot(0, 0);
    // Given a slot, a field has a letter only if the slot's view aggregates it, as it does for
    // note1 and coll2.
    EXPECT_EQ(FtxFieldCode(2, slot), 'n');
    EXPECT_EQ(FtxFieldCode(7, slot), 'C');
    EXPECT_EQ(FtxFieldCode(3, slot), 0); // not aggregated by the slot's view 3

    std::vector<FtxHit> hits;
    // Grouping goes by id alone: most of these 450 entry numbers have no entry in the dictionary.
    for (std::uint32_t i = 1; i <= 450; ++i)
        hits.push_back(FtxHit {EntryIdMake(0, 0, i), 0, 0, 2, 0, 0, 0});
    // A hit with entry 0 ends the list.
    hits.push_back(FtxHit {});
    m_context.hits = hits.data();
    m_context.hitCapacity = hits.size();
    const std::int32_t positions[] = {0, static_cast<std::int32_t>(Entry("alpha")), -1, 0};
    std::uint32_t ids[16];
    std::uint32_t fields[16];
    // One id from the positions and three groups, as 450 hits in steps of 200 give 200, 200 and
    // 50.
    ASSERT_EQ(FtxCopyHits(m_context, positions, ids, fields, std::size(ids)), 4);
    EXPECT_EQ(ids[0], Entry("alpha"));
    EXPECT_EQ(fields[0], kHitFieldPosition);
    const char16_t* kLabels[] = {u"1 - 200", u"201 - 400", u"401 - 450"};
    for (int group = 0; group < 3; ++group) {
        SCOPED_TRACE(group);
        EXPECT_TRUE(ids[1 + group] & kEntrySpecial);
        EXPECT_EQ(fields[1 + group], 'n' | kHitFieldExpanded);
        char16_t label[32];
        EntrGetHeadwordText(m_context, ids[1 + group], label, std::size(label));
        EXPECT_EQ(std::u16string(label), kLabels[group]);
    }
    EXPECT_EQ(ids[4], 0u);
    // The arrays' capacity bounds the copy.
    EXPECT_EQ(FtxCopyHits(m_context, positions, ids, fields, 3), 2);
    // A capacity of 3 leaves two ids and the closing zero. This element held a group id after the
    // previous call, so the zero must be newly written.
    EXPECT_EQ(ids[2], 0u);
}

TEST_F(EntryAccessTest, FullTextHitsBeyondTheGroupTableAreWrittenSingly)
{
    // Fills every group to the last place and leaves 50 hits over.
    const std::size_t total = kHitGroupMax * kHitGroupSize + 50;
    std::vector<FtxHit> hits;
    for (std::uint32_t i = 0; i < total; ++i)
        hits.push_back(FtxHit {EntryIdMake(0, 0, i + 1), 0, 0, 2, 0, 0, 0});
    hits.push_back(FtxHit {EntryIdMake(0, 0, 7), 0, 0, 12, 0, 0, 0}); // a field without letter
    hits.push_back(FtxHit {EntryIdMake(0, 0, 7), 1, 0, 12, 0, 0, 0});
    hits.push_back(FtxHit {});
    m_context.hits = hits.data();
    m_context.hitCapacity = hits.size();
    const std::int32_t positions[] = {0, 1, -1, 0};
    std::vector<std::uint32_t> ids(1000);
    std::vector<std::uint32_t> fields(1000);
    // The position, the full groups and the 50 single hits. The two hits in field 12 are not
    // counted here.
    EXPECT_EQ(FtxCopyHits(m_context, positions, ids.data(), fields.data(), ids.size()),
        1 + kHitGroupMax + 50);
    EXPECT_EQ(m_context.groupCount, kHitGroupMax);
    // Index 0 holds the position, so the last group sits at kHitGroupMax and the first single hit
    // follows it.
    EXPECT_TRUE(ids[kHitGroupMax] & kEntrySpecial);
    EXPECT_EQ(ids[kHitGroupMax + 1], EntryIdMake(0, 0, kHitGroupMax * kHitGroupSize + 1));

    // Without positions: the hits outside displayed fields, each id once.
    EXPECT_EQ(FtxCopyHits(m_context, nullptr, ids.data(), fields.data(), ids.size()), 1);
    EXPECT_EQ(ids[0], EntryIdMake(0, 0, 7));
    EXPECT_EQ(fields[0], 12u + kHitFieldPlain);
}

// A hit group shows the parts of its entries that hold its hits, each once, with the words
// marked.
TEST_F(EntryAccessTest, AHitGroupShowsEachHitPartOnce)
{
    const std::uint32_t alpha = Entry("alpha");
    const std::uint32_t beta = Entry("beta");
    // The second number is the sense, counted from 4, the third the word within the field, counted
    // from 1, and the fourth the field.
    std::vector<FtxHit> hits = {
        {alpha, 4, 2, 2, 0, 0, 0}, // "small" in the first sense's note
        {alpha, 4, 3, 2, 0, 0, 0}, // "black", the same note
        {alpha, 5, 1, 2, 0, 0, 0}, // "another", the second sense's note
        {beta, 4, 1, 2, 0, 0, 0}, // a sense without a note shows nothing
        {alpha, 4, 4, 3, 0, 0, 0}, // a field the view does not group
        {},
    };
    m_context.hits = hits.data();
    m_context.hitCapacity = hits.size();
    const std::int32_t positions[] = {0, static_cast<std::int32_t>(alpha), -1, 0};
    std::uint32_t ids[8];
    std::uint32_t fields[8];
    // The position and a single group; the hit in field 3 joins neither.
    ASSERT_EQ(FtxCopyHits(m_context, positions, ids, fields, std::size(ids)), 2);
    ASSERT_TRUE(ids[1] & kEntrySpecial);
    std::array<char16_t, 512> out {};
    const std::size_t length = FtxFormatHitEntry(m_context, ids[1], out.data(), out.size(), 0);
    // Two hits in the same note give one bracket pair with both words marked, and beta adds no
    // empty brackets.
    EXPECT_EQ(dictfixtures::Show(std::u16string_view(out.data(), length)),
        "<a |c!small|c. |c!black|c. cat><|c!another|c. note>");
    // Ids that name no group, or a normal entry, give nothing.
    EXPECT_EQ(FtxFormatHitEntry(
                  m_context, ids[1] + (5u << kEntrySpecialGroupShift), out.data(), out.size(), 0),
        0u);
    EXPECT_EQ(FtxFormatHitEntry(m_context, alpha, out.data(), out.size(), 0), 0u);
    // The buffer still held the group's text, so the refused call must have cleared it.
    EXPECT_EQ(out[0], 0);
}

} // namespace

namespace {

// Entries formatted one after another mark the words their own hits name and no others: the
// list their hit words are collected in is kept from one formatting to the next.
TEST_F(EntryAccessTest, EntriesFormattedInTurnMarkOnlyTheirOwnHits)
{
    const std::uint32_t alpha = Entry("alpha");
    const std::uint32_t beta = Entry("beta");
    // "two" and "one" in alpha's first translations; beta's first sense holds the same places.
    std::vector<FtxHit> hits = {{alpha, 4, 2, 16, 0, 0, 0}, {alpha, 4, 3, 16, 0, 0, 0}, {}};
    // A fresh buffer for each call, so anything carried over can only come from the formatter or
    // the context.
    const auto format = [&](std::uint32_t id) {
        std::array<char16_t, 512> out {};
        const std::size_t length
            = EntrFormatView(m_context, FormatRequest {}, id, out.data(), out.size());
        return dictfixtures::Show(std::u16string_view(out.data(), length));
    };
    // Taken before the hits are set, as the unmarked text to compare with.
    const std::string plainAlpha = format(alpha);
    const std::string plainBeta = format(beta);
    EXPECT_EQ(plainAlpha.find("c!"), std::string::npos);
    m_context.hits = hits.data();
    m_context.hitCapacity = hits.size();
    const std::string markedAlpha = format(alpha);
    EXPECT_NE(markedAlpha.find("|c!two|c."), std::string::npos) << markedAlpha;
    EXPECT_NE(markedAlpha.find("|c!one|c."), std::string::npos) << markedAlpha;
    // Alternating the entries exposes leftovers both ways: beta would show alpha's marks, or alpha
    // would lose or gain some.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(format(beta), plainBeta);
        EXPECT_EQ(format(alpha), markedAlpha);
    }
    // With the list gone, alpha must return to its plain text.
    m_context.hits = nullptr;
    m_context.hitCapacity = 0;
    EXPECT_EQ(format(alpha), plainAlpha);
}

} // namespace
