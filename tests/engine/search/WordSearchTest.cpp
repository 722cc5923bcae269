/*
 * Runs the word search over a small sample set and compares the ids it returns, order included,
 * with ids built by hand. The fixture opens the set anew for each test, and the tests steer the
 * search through the context's slot mask, flags and direction. SlotsFindWord looks through slots
 * of one given direction, while DictSearchWord takes a whole query, may move to the other
 * direction and leaves the direction it settled on in the context. Further tests take words from a
 * position in a text, from a list or for a single slot.
 */
#include "engine/search/WordSearch.h"

#include "engine/search/IdList.h"
#include "tests/engine/search/SearchFixtures.h"
#include "tests/engine/user/UserDictFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Ids = std::vector<std::uint32_t>;

// The number belongs to the slot's own dictionary, so one word has a different id in each: "house"
// is item 3 in slot 0 and item 2 in slot 1.
std::uint32_t Id(int direction, int slot, std::uint32_t number)
{
    return EntryIdMake(direction, slot, number);
}

class WordSearchTest : public ::testing::Test {
protected:
    void SetUp() override { searchfixtures::OpenSampleSet(m_folder, m_context); }

    // Declared before the context so that it is destroyed after it.
    testsupport::TempDir m_folder;
    DictContext m_context;
};

TEST_F(WordSearchTest, SlotRangesOfTheModes)
{
    struct Case {
        const char* what;
        int mode;
        int startSlot;
        const char* word;
        Ids ids;
    };
    // With kSlotsStartThenAll the search ends at the first slot that finds something: "house" from
    // slot 2 misses there, then gives slot 0's id alone, although slot 1 has the word too. An
    // unknown mode or a start slot out of range finds nothing.
    const Case cases[] = {
        {"every slot", kSlotsAll, 0, "house", {Id(0, 0, 3), Id(0, 1, 2)}},
        {"slot 0", kSlotsFirst, 0, "house", {Id(0, 0, 3)}},
        {"slot 0 asked with another start", kSlotsFirst, 1, "house", {}},
        {"start slot", kSlotsStart, 1, "house", {Id(0, 1, 2)}},
        {"start slot finds", kSlotsStartThenAll, 1, "red tape", {Id(0, 1, 3)}},
        {"no match at the start: first slot that finds", kSlotsStartThenAll, 2, "house",
            {Id(0, 0, 3)}},
        {"nowhere", kSlotsStartThenAll, 2, "nothing", {}},
        {"unknown mode", 7, 0, "house", {}},
        {"start slot out of range", kSlotsStart, 40, "house", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ids ids;
        EXPECT_EQ(SlotsFindWord(m_context, c.mode, 0, c.startSlot, c.word, ids),
            static_cast<int>(c.ids.size()));
        EXPECT_EQ(ids, c.ids);
    }
    // The slot mask leaves slot 0 out.
    m_context.slotMask = 0x6;
    // Bit n of the mask stands for slot n: 0x6 is binary 110, which lets slots 1 and 2 through.
    Ids ids;
    SlotsFindWord(m_context, kSlotsAll, 0, 0, "house", ids);
    EXPECT_EQ(ids, (Ids {Id(0, 1, 2)}));
}

TEST_F(WordSearchTest, WordsOfTheFullTextIndexOnlyWhenAsked)
{
    Ids ids;
    SlotsFindWord(m_context, kSlotsAll, 0, 0, "hidden", ids);
    EXPECT_TRUE(ids.empty());
    m_context.searchFlags |= kSearchFullTextIndex;
    // "hidden" is no headword, so the slot's word index is asked next. Its item 1 is raised by the
    // dictionary's 6 entries to 7, which keeps index ids apart from headword ids.
    SlotsFindWord(m_context, kSlotsAll, 0, 0, "hidden", ids);
    // After the dictionary's own entries (item 0 and five headwords).
    EXPECT_EQ(ids, (Ids {Id(0, 0, 6 + 1)}));
    ids.clear();
    SlotsFindWord(m_context, kSlotsFirst, 0, 0, "house", ids);
    EXPECT_EQ(ids, (Ids {Id(0, 0, 3)})); // found as a headword: the index is not asked
}

TEST_F(WordSearchTest, DirectionsOfAQuery)
{
    struct Case {
        const char16_t* query;
        int direction;
        Ids ids;
        int directionAfter;
    };
    // "bank" is a headword in both directions, and the ids of the direction asked come first.
    // "haus" exists in direction 1 alone, so asking from 0 moves the context there. Extra spaces
    // around and between words do not count.
    const Case cases[] = {
        {u"bank", 0, {Id(0, 0, 1), Id(1, 0, 1)}, 0},
        {u"bank", 1, {Id(1, 0, 1), Id(0, 0, 1)}, 1},
        {u"haus", 0, {Id(1, 0, 2)}, 1},
        {u"nothing", 1, {}, 1}, // a plain miss keeps the direction
        {u"  red   tape ", 0, {Id(0, 1, 3)}, 0},
        {u"", 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.query, c.query + std::char_traits<char16_t>::length(c.query)));
        m_context.direction = static_cast<std::uint8_t>(c.direction);
        // The 42 must be gone afterwards: a query replaces the caller's list, even when it finds
        // nothing or is empty.
        Ids ids {42};
        EXPECT_EQ(DictSearchWord(m_context, c.query, 0, ids), static_cast<int>(c.ids.size()));
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(m_context.direction, c.directionAfter);
    }
    // Without kSearchBothDirections the headword "haus" of direction 1 is out of reach, and the
    // context stays at 0.
    m_context.searchFlags = 0; // one direction only
    m_context.direction = 0;
    Ids ids;
    EXPECT_EQ(DictSearchWord(m_context, u"haus", 0, ids), 0);
    EXPECT_EQ(m_context.direction, 0);
}

TEST_F(WordSearchTest, EachWordOfAPhrase)
{
    Ids ids;
    // "red tape" is a headword of the idioms; its words add the main dictionary's "red".
    EXPECT_EQ(DictSearchWord(m_context, u"red tape", kSearchEachWord, ids), 2);
    // The phrase's own id comes first, then those of its words; "tape" alone adds none.
    EXPECT_EQ(ids, (Ids {Id(0, 1, 3), Id(0, 0, 4)}));
    ids.clear();
    EXPECT_EQ(DictSearchWord(m_context, u"red tape", 0, ids), 1);
}

TEST_F(WordSearchTest, LongWordsFindNothing)
{
    const std::string longWord(128, 'a');
    Ids ids;
    EXPECT_EQ(SlotsFindWord(m_context, kSlotsAll, 0, 0, longWord.c_str(), ids), 0);
    // substr(1) leaves 127 letters, so both 128 and 127 are tried.
    EXPECT_EQ(SlotsFindWord(m_context, kSlotsAll, 0, 0, longWord.substr(1).c_str(), ids), 0);
    // A headword as long as a whole query is found as typed, through both roads.
    const std::string headword(searchfixtures::kLongHeadword);
    // Guards the sample data: a headword outside this range would make the checks below pass or
    // fail for the wrong reason.
    ASSERT_GT(headword.size(), 127u);
    ASSERT_LE(headword.size(), kSearchWordMax);
    EXPECT_EQ(SlotsFindWord(m_context, kSlotsAll, 0, 0, headword.c_str(), ids), 1);
    EXPECT_EQ(ids, (Ids {Id(0, 2, 3)}));
    ids.clear();
    EXPECT_GE(DictSearchWord(m_context, std::u16string(headword.begin(), headword.end()), 0, ids), 1);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), Id(0, 2, 3));
    ids.clear();
    // Pads the headword to exactly one character over kSearchWordMax. The size check above keeps
    // the unsigned subtraction from wrapping.
    const std::string tooLong = headword + std::string(kSearchWordMax + 1 - headword.size(), 's');
    EXPECT_EQ(SlotsFindWord(m_context, kSlotsAll, 0, 0, tooLong.c_str(), ids), 0);
    const std::u16string longQuery(5000, u'h');
    EXPECT_EQ(DictSearchWord(m_context, longQuery, 0x1F, ids), 0);
    // No set was opened on this context, and both searches answer 0.
    DictContext closed;
    EXPECT_EQ(DictSearchWord(closed, u"house", 0, ids), 0);
    EXPECT_EQ(SlotsFindWord(closed, kSlotsAll, 0, 0, "house", ids), 0);
}

TEST_F(WordSearchTest, WordAtAPosition)
{
    Ids ids;
    // Alone "tape" finds nothing; with its neighbour before it, "red tape" does.
    const std::u16string text = u"cut the red tape now";
    // Position 12 is the "t" of "tape".
    EXPECT_EQ(DictSearchWordAt(m_context, text, 12, ids), 1);
    EXPECT_EQ(ids, (Ids {Id(0, 1, 3)}));
    // Position 4 lies inside "house"; the comma is not taken into the word, and slots 0 and 1 each
    // give an id.
    EXPECT_EQ(DictSearchWordAt(m_context, u"a house, then", 4, ids), 2);
    EXPECT_EQ(DictSearchWordAt(m_context, u"nothing here", 2, ids), 0);
    // The text has 20 characters, so 999 is past its end and finds nothing.
    EXPECT_EQ(DictSearchWordAtWith(m_context, text, 999, 1, 1, ids), 0);
}

TEST_F(WordSearchTest, ListTexts)
{
    struct Case {
        const char* what;
        int mode;
        const char16_t* text;
        Ids ids;
    };
    // '<' sets a dictionary name off from the word, and ':' or a line end closes an item. Ids
    // follow the items, not the slots: both of "house" come before that of "red". An unknown name
    // leaves "red" to the normal search. A name without a word becomes the default for later
    // items, so "haus" is found in direction 1. The escaped colon keeps "red:x" one item, which is
    // why no id of "red" appears.
    const Case cases[] = {
        {"words of every slot", kSlotsAll, u"house\r\nred\nnothing\n",
            {Id(0, 0, 3), Id(0, 1, 2), Id(0, 0, 4)}},
        {"an item's own dictionary", kSlotsStartThenAll, u"house<en-de-idioms\nred<unknown",
            {Id(0, 1, 2), Id(0, 0, 4)}},
        {"a default dictionary", kSlotsStart, u"<de-en-main\nhaus\nbank<en-de-main", {Id(1, 0, 2)}},
        {"escaped separators and a colon item end", kSlotsAll, u"go on:red\\:x:bank",
            {Id(0, 1, 1), Id(0, 0, 1)}}, // the given direction only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ids ids;
        // Set again for each case, so that none depends on the direction an earlier one left.
        m_context.direction = 0;
        SearchListText(m_context, "<:\n", c.mode, 0, 0, kSearchBothDirections, c.text, ids);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(m_context.searchFlags, kSearchBothDirections);
    }
}

TEST_F(WordSearchTest, SlotsByNameAndTheirIds)
{
    DictionarySet* set = DictGetSet(m_context.setIndex);
    // Starting from -1 shows that the call itself wrote both values.
    int direction = -1;
    int slot = -1;
    EXPECT_TRUE(DictFindSlotByName(*set, "de-en-main", direction, slot));
    EXPECT_EQ(direction, 1);
    EXPECT_EQ(slot, 0);
    EXPECT_FALSE(DictFindSlotByName(*set, "nothing", direction, slot));
    // A miss writes to direction as well, here 0 over the earlier 1, so a caller must test the
    // result before using it.
    EXPECT_EQ(direction, 0);

    Ids ids;
    DictListSlotIds(m_context, ids);
    EXPECT_EQ(ids, (Ids {Id(0, 0, 0x7FFFFF), Id(0, 1, 0x7FFFFF), Id(0, 2, 0x7FFFFF)}));
    m_context.direction = 1;
    DictListSlotIds(m_context, ids);
    // The second listing replaces the first: the three ids of direction 0 are gone.
    EXPECT_EQ(ids, (Ids {Id(1, 0, 0x7FFFFF)}));
    Ids one;
    EXPECT_EQ(SlotSearchOne(m_context, u"rot", 1, 0, one), 1);
    // Direction 1 has a dictionary in slot 0 alone, and asking an unfilled slot gives 0.
    EXPECT_EQ(SlotSearchOne(m_context, u"rot", 1, 5, one), 0);
}

// One-slot searches one after another, as a caller that tries the slots in turn makes them: each
// finds its own word, whatever word and part came before.
TEST_F(WordSearchTest, OneSlotSearchesInTurn)
{
    struct Case {
        const char16_t* word;
        int direction;
        int slot;
        Ids ids;
    };
    // The order matters: the same word moves from slot to slot, returns after another word, and
    // follows a change of direction and an empty word. An answer carried over from an earlier
    // search would show as a wrong id.
    const Case cases[] = {
        {u"house", 0, 0, {Id(0, 0, 3)}},
        {u"house", 0, 1, {Id(0, 1, 2)}},
        {u"house", 0, 2, {}},
        {u"red tape", 0, 1, {Id(0, 1, 3)}},
        {u"red tape", 0, 0, {}},
        {u"house", 0, 1, {Id(0, 1, 2)}},
        {u"rot", 1, 0, {Id(1, 0, 3)}},
        {u"rot", 0, 0, {}},
        {u"", 0, 0, {}},
        {u"house", 0, 0, {Id(0, 0, 3)}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        Ids ids;
        EXPECT_EQ(SlotSearchOne(m_context, c.word, c.direction, c.slot, ids),
            static_cast<int>(c.ids.size()));
        EXPECT_EQ(ids, c.ids);
        // A query in between runs in the same tables.
        Ids queried;
        SlotsFindWord(m_context, kSlotsAll, 0, 0, "red tape", queried);
        EXPECT_EQ(queried, (Ids {Id(0, 1, 3)}));
    }
}

// The query expansion through the morphology is in DocMorphologyTest (a set with morphologies).
TEST_F(WordSearchTest, UserDictionaries)
{
    // Slots 0 to 2 of direction 0 are taken by the sample dictionaries, so the user dictionary
    // goes into 3.
    UserDictionary& user
        = userfixtures::AttachToSlot(m_folder, m_context.setIndex, 0, 3, kSlotUser);
    // Six items ahead of "mine" give it number 7, which must come back as the number in its id.
    for (const char* word : {"a", "b", "c", "d", "e", "f"})
        UsrAppendItem(user, word, {});
    ASSERT_EQ(UsrAppendItem(user, "mine", {}), 7u);
    Ids ids;
    SlotsFindWord(m_context, kSlotsAll, 0, 0, "mine", ids);
    EXPECT_EQ(ids, (Ids {Id(0, 3, 7)}));
}

TEST(WordSearch, OptionMappingAndIdLists)
{
    EXPECT_EQ(
        FindOptionsOfSearchFlags(0x10 | 0x20 | 0x100 | 0x40 | 0x4), 0x2u | 0x40 | 0x1 | 0x4 | 0x10);
    EXPECT_EQ(FindOptionsOfSearchFlags(0x8 | 0x1), 0u);
    // 0x1F4 is the first check's flags plus 0x80. Variants get 0x20 but neither the 0x4 nor the
    // 0x10 that the word itself gets, so the two mappings are not interchangeable.
    EXPECT_EQ(VariantOptionsOfSearchFlags(0x1F4), 0x2u | 0x40 | 0x1 | 0x20);

    std::uint32_t ids[] = {5, 7, 5, 9, 7, 0};
    // Works in place and keeps the first of equal ids: 5 7 5 9 7 becomes 5 7 9. The place after
    // the last kept id, which held 9, is set to 0.
    EXPECT_EQ(DocDedupIds(ids, 5), 3);
    EXPECT_EQ(std::vector<std::uint32_t>(ids, ids + 4), (std::vector<std::uint32_t> {5, 7, 9, 0}));
    std::vector<std::uint32_t> list;
    // Offers 280 different ids, then 0 to 19 a second time; the list must stop at kWordSearchIds.
    for (std::uint32_t id = 0; id < 300; ++id)
        IdListAppend(list, id % 280, kWordSearchIds);
    EXPECT_EQ(list.size(), kWordSearchIds);
}

} // namespace
