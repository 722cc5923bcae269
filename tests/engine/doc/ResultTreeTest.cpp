#include "engine/doc/ResultTree.h"

#include "engine/files/RelationFormat.h"

#include "engine/dict/EntryAccess.h"
#include "engine/doc/DocFormat.h"
#include "engine/doc/DocOptions.h"
#include "engine/doc/DocResults.h"
#include "engine/doc/EntryList.h"
#include "engine/search/DictContext.h"
#include "engine/search/WordSearch.h"
#include "tests/engine/search/SearchFixtures.h"
#include "tests/engine/user/UserDictFixtures.h"
#include "tools/ldbuilder/DataFileWriter.h"
#include "tools/relwriter/RelationWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

struct Event {
    char code;
    std::string text;
    std::uint32_t id;
    int level;
    bool operator==(const Event&) const = default;
};

// Headwords w01 .. w30 (entries 1-30) and their relations: item 0 is the contents root.
class ResultTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::string> words;
        for (int i = 1; i <= 30; ++i)
            words.push_back(std::string("w") + static_cast<char>('0' + i / 10)
                + static_cast<char>('0' + i % 10));
        searchfixtures::WriteDictionary(m_folder, "en-de-tree.lld", words);
        std::vector<RelationSourceItem> items(31);
        items[12].lists[kRelationWordSlot] = std::vector<std::uint32_t> {31};
        items[0].lists[0] = std::vector<std::uint32_t> {1, 3};
        items[1].lists[0] = std::vector<std::uint32_t> {2, 1}; // 1 holds itself: a cycle
        items[2].lists[0] = std::vector<std::uint32_t> {1};
        items[3].lists[1] = std::vector<std::uint32_t> {4, 5};
        items[3].lists[2] = std::vector<std::uint32_t> {6, 7, 8, 9, 10, 11};
        std::vector<std::vector<std::uint8_t>> bytes;
        for (const RelationSourceItem& item : items)
            bytes.push_back(*WriteRelationItem(item));
        WordSourceItem word; // item 31: a word item of entry 12 naming entries 13 and 14
        word.kind = 1;
        word.word = "twelve";
        word.ids = std::vector<std::uint32_t> {13, 14};
        bytes.push_back(*WriteWordItem(word, 0, 0));
        auto container = BuildRelationContainer(bytes, LdBuildOptions {});
        ASSERT_TRUE(container.has_value());
        ASSERT_TRUE(WriteWholeFile(m_folder.WideFile("en-de-tree.rel"), *container));
        searchfixtures::UseDataFolder(m_folder);
        m_context.setIndex = DictOpenSet("Tree:en:de:*en-de-tree", nullptr);
        ASSERT_GE(m_context.setIndex, 0);
        m_emit = [this](char code, std::u16string_view text, std::uint32_t id, int level, int,
                     std::intptr_t) -> std::intptr_t {
            m_events.push_back({code, std::string(text.begin(), text.end()), id, level});
            return static_cast<std::intptr_t>(m_events.size());
        };
    }

    testsupport::TempDir m_folder;
    DictContext m_context;
    std::vector<Event> m_events;
    ResultEmit m_emit;
};

TEST_F(ResultTreeTest, GroupsOfThePattern)
{
    EXPECT_EQ(DocBuildResultTree(m_context, "s+a+|f+", 3, m_emit), 8);
    const std::vector<Event> expected = {
        {'a', "", 0, 0},
        {'.', "", 0, 0},
        {' ', "w04", 4, 1},
        {' ', "w05", 5, 1},
        {'+', "", 0, 0},
        {'f', "", 0, 1},
        {'.', "", 0, 1},
        {' ', "w06", 6, 2},
        {' ', "w07", 7, 2},
        {' ', "w08", 8, 2},
        {' ', "w09", 9, 2},
        {' ', "w10", 10, 2},
        {' ', "w11", 11, 2},
        {'-', "", 0, 1},
    };
    EXPECT_EQ(m_events, expected);
    // An entry without relations and an id that names nothing emit nothing.
    m_events.clear();
    EXPECT_EQ(DocBuildResultTree(m_context, "s+a-", 20, m_emit), 0);
    EXPECT_EQ(DocBuildResultTree(m_context, "s+n*", 0x7F000003u, m_emit), 0);
    EXPECT_TRUE(m_events.empty());
}

TEST_F(ResultTreeTest, RelatedGroupsOfAnIdStartCollapsed)
{
    EXPECT_EQ(DocEmitRelatedGroups(m_context, 12, m_emit), 2);
    const std::vector<Event> expected = {
        {'t', "", 0, 0},
        {'.', "twelve", 0, 0},
        {' ', "w13", 13, 1},
        {' ', "w14", 14, 1},
        {'-', "", 0, 0},
    };
    EXPECT_EQ(m_events, expected);
    // The same groups as the pattern pieces give, and the context's results are left as found.
    m_context.results = {3, 4};
    std::vector<Event> related;
    m_events.swap(related);
    related.clear();
    DocEmitRelatedGroups(m_context, 12, m_emit);
    EXPECT_EQ(m_context.results, (std::vector<std::uint32_t> {3, 4}));
    m_events.swap(related);
    DocBuildResultTree(m_context, "t-", 12, m_emit);
    EXPECT_EQ(m_events, related);
    m_events.clear();
    EXPECT_EQ(DocEmitRelatedGroups(m_context, 3, m_emit), 0) << "no word items, no user group";
    EXPECT_TRUE(m_events.empty());
}

TEST_F(ResultTreeTest, NeighboursStayInsideTheDictionary)
{
    EXPECT_EQ(DocEmitNeighbours(m_context, 3, u"", 0, '*', m_emit), 18);
    EXPECT_EQ(m_events[2].id, 1u);
    EXPECT_EQ(m_events[19].id, 18u);
    m_events.clear();
    EXPECT_EQ(DocEmitNeighbours(m_context, 28, u"", 0, '*', m_emit), 11); // 20 .. 30
    EXPECT_EQ(DocEmitNeighbours(m_context, 0x7FFFFF, u"", 0, '*', m_emit), 0);
}

TEST_F(ResultTreeTest, ContentsTreeWithACycleEnds)
{
    EXPECT_EQ(DocBuildResultTree(m_context, "z*", 2, m_emit), 3);
    const std::vector<Event> expected = {
        {'z', "", 0, 0}, // the contents' kind, then the first node's group
        {'z', "", 0, 0},
        {'.', "w01", 1, 0},
        {' ', "w02", 2, 1},
        {'+', "", 2, 1},
        {'-', "", 0, 0},
        {' ', "w03", 3, 0},
    };
    EXPECT_EQ(m_events, expected);
}

// The results' user-dictionary entries are the entries a user wrote: a results list that holds
// the set's dictionaries (their own entries, as the dictionaries' list leaves it) lists no user
// dictionary itself among them, whichever entry is shown.
TEST_F(ResultTreeTest, UserEntriesLeaveTheDictionariesThemselvesOut)
{
    UserDictionary& user = userfixtures::AttachToSlot(m_folder, m_context.setIndex, 0, 1, kSlotUser);
    const std::uint32_t mine = EntryIdMake(0, 1, UsrAppendItem(user, "mine", {}));
    const std::uint32_t userItself = EntryIdMake(0, 1, kEntryDictionaryItself);
    const std::uint32_t dataItself = EntryIdMake(0, 0, kEntryDictionaryItself);
    for (const std::uint32_t shown : {dataItself, userItself, std::uint32_t {3}}) {
        SCOPED_TRACE(shown);
        m_events.clear();
        m_context.results = {dataItself, userItself};
        EXPECT_EQ(DocBuildResultTree(m_context, "o+", shown, m_emit), 0);
        EXPECT_TRUE(m_events.empty());
        m_context.results = {dataItself, userItself, mine, 3};
        EXPECT_EQ(DocBuildResultTree(m_context, "o+", shown, m_emit), 1);
        ASSERT_EQ(m_events.size(), 4u);
        EXPECT_EQ(m_events[2], (Event {' ', "mine", mine, 1}));
    }
}

TEST_F(ResultTreeTest, FlatListOfTheTree)
{
    ResultList list;
    // Nothing at the first level ("s"): "|" does not move "a" deeper.
    EXPECT_EQ(DocListResults(m_context, "s*|a+", 3, list), 3);
    EXPECT_EQ(list.ids, (std::vector<std::uint32_t> {0, 4, 5}));
    EXPECT_EQ(list.flags[0], kListGroupTitle | kListStartsExpanded);
    EXPECT_EQ(list.flags[1], 1 << kListLevelShift);
    EXPECT_EQ(list.texts[2], u"w05");
    EXPECT_EQ(DocListResults(m_context, "", 3, list), 0);
}

} // namespace

namespace {

class DocResultsTest : public ResultTreeTest {
protected:
    void SetUp() override
    {
        ResultTreeTest::SetUp();
        m_options.context.setIndex = m_context.setIndex;
        m_options.relationsMask = 0x2 | 0x8; // T and M
        m_options.relationPattern = DocRelationPattern(m_options.relationsMask);
    }
    DocOptions m_options;
};

TEST_F(DocResultsTest, CurrentEntryHistoryAndTree)
{
    EXPECT_TRUE(
        DocUpdateResults(m_options, kUpdateResultTree | kUpdateCurrent | kUpdateHistory, 3));
    EXPECT_EQ(m_options.context.currentEntry, 3u);
    EXPECT_EQ(m_options.related.ids, (std::vector<std::uint32_t> {0, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(m_options.tabLetters, u"f");
    DocUpdateResults(m_options, kUpdateHistory | kUpdateCurrent, 0x7FFFFF);
    DocUpdateResults(m_options, kUpdateHistory, 0x00800001u); // a special id
    DocUpdateResults(m_options, kUpdateHistory, 0);
    EXPECT_EQ(m_options.context.currentEntry, 3u);
    HistoryRing& ring = m_options.context.rings[0];
    EXPECT_EQ(HistCommand(0, kHistGoBack, ring), 3); // from the dictionary itself
    EXPECT_EQ(HistCommand(1, kHistCanGoBack, ring), 0);
    EXPECT_TRUE(DocUpdateResults(m_options, kUpdateResultTree, 0));
    EXPECT_TRUE(m_options.related.ids.empty());
    EXPECT_TRUE(m_options.tabLetters.empty());

    // New relation options rebuild the current entry's tree; the same options change nothing.
    EXPECT_TRUE(OptSetRels(m_options, 0x1));
    EXPECT_EQ(m_options.relationPattern, "s+a-");
    EXPECT_EQ(m_options.related.ids, (std::vector<std::uint32_t> {0, 4, 5}));
    EXPECT_FALSE(OptSetRels(m_options, 0x1));
    m_options.relationPattern.clear();
    EXPECT_FALSE(DocUpdateResults(m_options, kUpdateResultTree, 3));
}

// The flat tree of the current entry, for its section tabs: each record carries the index of its
// group's tab among the entry's tabs, and the groups of the tabs that list only the deeper levels
// (compounds, the index, the contents) start at the first level those tabs list, however high
// the pattern puts them.
TEST_F(DocResultsTest, EachRecordNamesItsTabAndDeeperTabsStartAtTheirLevel)
{
    struct Group {
        std::uint32_t title; // the title record's id
        std::uint16_t tab;
        int level; // of the title; the items lie one deeper
        std::size_t items;
    };
    struct Case {
        std::uint32_t mask;
        std::u16string tabLetters;
        std::vector<Group> groups;
    };
    const Case cases[] = {
        // The index alone: moved from level 0 to 2.
        {0x40, u"n", {{0, 0, 2, 18}}},
        // Senses, then the index one level deeper (1), moved to 2.
        {0x01 | 0x40, u"an", {{0, 0, 0, 2}, {0, 1, 2, 18}}},
        // Senses, derived words (1), the index (2): already deep enough.
        {0x01 | 0x08 | 0x40, u"afn", {{0, 0, 0, 2}, {0, 1, 1, 6}, {0, 2, 2, 18}}},
        // Derived words alone stay at level 0: their tab lists every level.
        {0x08, u"f", {{0, 0, 0, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        m_options.relationsMask = 0;
        m_options.context.currentEntry = 3;
        ASSERT_TRUE(OptSetRels(m_options, c.mask));
        EXPECT_EQ(m_options.tabLetters, c.tabLetters);
        const ResultList& list = m_options.related;
        std::size_t at = 0;
        for (const Group& group : c.groups) {
            ASSERT_LT(at, list.flags.size());
            EXPECT_TRUE(list.flags[at] & kListGroupTitle) << at;
            EXPECT_EQ(list.flags[at] & 0xFF, group.tab) << at;
            EXPECT_EQ((list.flags[at] >> kListLevelShift) & kListLevelMax, group.level) << at;
            ++at;
            for (std::size_t i = 0; i < group.items; ++i, ++at) {
                ASSERT_LT(at, list.flags.size());
                EXPECT_FALSE(list.flags[at] & kListGroupTitle) << at;
                EXPECT_EQ(list.flags[at] & 0xFF, group.tab) << at;
                EXPECT_EQ((list.flags[at] >> kListLevelShift) & kListLevelMax, group.level + 1) << at;
            }
        }
        EXPECT_EQ(at, list.flags.size());
    }
}

TEST_F(DocResultsTest, PositionQueries)
{
    DictContext& context = m_options.context;
    context.currentEntry = 5;
    struct Case {
        int code;
        std::uint32_t argument;
        std::int32_t result;
    };
    const Case cases[] = {
        {1, 0, 5},
        {7, 0, 0},
        {7, 0x7FFFFF, 1},
        {8, 0, '*'},
        {8, 0x05000001, 0},
        {10, 0, 1},
        {33, 0, 0},
        {35, 0, 1},
        {34, 0, 0},
        {34, 1, 1},
        {33, 0, 1},
        {50, 0x800001, 1},
        {8, 0x800001, 0},
        {50, 0, 0},
        {99, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(DocPosInfo(context, c.code, c.argument), c.result);
    }
    DictContext closed;
    EXPECT_EQ(DocPosInfo(closed, 1, 5), 0);

    // 53: the context's headword-search mask becomes the set's slots (one here, slot 0 of the
    // current direction) with the argument's bits.
    context.direction = 0;
    context.slotMask = 0x4;
    EXPECT_EQ(DocPosInfo(context, 53, 0), 0x1);
    EXPECT_EQ(context.slotMask, 0x1u);
    EXPECT_EQ(DocPosInfo(context, 53, 0x30), 0x31);
    EXPECT_EQ(context.slotMask, 0x31u);
    DictionarySet& set = *DictGetSet(context.setIndex);
    userfixtures::SetSlotKind(set, *set.Slot(0, 2), kSlotUser);
    EXPECT_EQ(DocPosInfo(context, 53, 0), 0x5);
    userfixtures::SetSlotKind(set, *set.Slot(0, 2), 0);

    // Groups of the user's own, besides the two that every user has.
    EXPECT_EQ(DocPosInfo(context, 51, 0), 0);
    UserDictionary& groups
        = userfixtures::AttachToSlot(m_folder, context.setIndex, 1, 3, kSlotUserRelations);
    UsrAppendItem(groups, "$Default", {});
    UsrAppendItem(groups, "$History", {});
    EXPECT_EQ(DocPosInfo(context, 51, 0), 0);
    UsrAppendItem(groups, "Travel", {});
    EXPECT_EQ(DocPosInfo(context, 51, 0), 1);
}

// A plain dictionary and one whose header flags it for browsing; entry 1 of the flagged one has
// a first id list and a part value, entry 2 a sub-item with a second id list.
TEST(DocPositionInfo, FlaggedDictionaryEntryListsAndDisplay)
{
    testsupport::TempDir folder;
    searchfixtures::WriteDictionary(folder, "en-de-plain.lld", {"alpha", "beta"});
    std::vector<EntryDictionaryItem> entries(3);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].headword = std::string("word") + static_cast<char>('1' + i);
        entries[i].entry.parts.emplace_back().texts[0] = entries[i].headword;
    }
    entries[0].entry.parts[0].ids[0] = std::vector<std::uint32_t> {2};
    entries[0].entry.parts[0].value = 7;
    EntrySourcePart subPart;
    subPart.texts[0] = "a phrase";
    subPart.ids[1] = std::vector<std::uint32_t> {1};
    entries[1].entry.groups.emplace_back().subPart = subPart;
    EntrySource title;
    title.parts.emplace_back().texts[0] = "title";
    LdBuildOptions options;
    options.headerFlags = kDataHeaderFlagged;
    const auto flagged = BuildEntryDictionary(title, entries, options);
    ASSERT_TRUE(flagged.has_value()) << flagged.error();
    ASSERT_TRUE(WriteWholeFile(folder.WideFile("en-de-flagged.lld"), *flagged));
    searchfixtures::UseDataFolder(folder);
    DictOpen("", nullptr); // the built-in views
    DictContext context;
    context.setIndex = DictOpenSet("Pos:en:de:*en-de-plain,*en-de-flagged", nullptr);
    ASSERT_GE(context.setIndex, 0);
    DictionarySet& set = *DictGetSet(context.setIndex);

    const std::uint32_t first = EntryIdMake(0, 1, 1);
    EXPECT_EQ(DictFindFlaggedSlot(set, kDataHeaderFlagged), first);
    EXPECT_EQ(DictFindFlaggedSlot(set, kDataHeaderMarker), 0u);
    struct Case {
        int code;
        std::uint32_t argument;
        std::int32_t result;
    };
    context.currentEntry = EntryIdMake(0, 1, 2);
    const Case cases[] = {
        {49, EntryIdMake(0, 0, 1), 0},
        {49, first, 1},
        {9, first, 7},
        {9, EntryIdMake(0, 1, 3), 0},
        {9, EntryIdMake(0, 1, 99), 0},
        {39, first, 1},
        {39, EntryIdMake(0, 1, 2), 2},
        {39, EntryIdMake(0, 1, 3), 0},
        {39, EntryIdMake(0, 0, 99), 0},
        {36, first, 0},
        {37, 5, 5}, // the current entry's slot
        {36, first, 5},
        {36, EntryIdMake(0, 0, 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << std::hex << c.argument);
        EXPECT_EQ(DocPosInfo(context, c.code, c.argument), c.result);
    }
    context.currentEntry = EntryIdMake(0, 9, 1); // an empty slot keeps no byte
    EXPECT_EQ(DocPosInfo(context, 37, 5), 0);

    // Neighbours follow the entry numbers within the dictionary, never its title (entry 0).
    const Case neighbours[] = {
        {2, first, 0},
        {2, EntryIdMake(0, 1, 2), 1},
        {4, EntryIdMake(0, 1, 2), 1},
        {4, EntryIdMake(0, 1, 3), 0},
        {4, EntryIdMake(0, 1, 99), 0},
        {2, EntryIdMake(0, 1, 0x7FFFFF), 0},
    };
    for (const Case& c : neighbours) {
        SCOPED_TRACE(testing::Message() << c.code << " " << std::hex << c.argument);
        EXPECT_EQ(DocPosInfo(context, c.code, c.argument), c.result);
    }
    context.currentEntry = EntryIdMake(0, 1, 2);
    EXPECT_EQ(DocPosInfo(context, 3, 0), static_cast<std::int32_t>(first));
    EXPECT_EQ(context.currentEntry, first);
    EXPECT_EQ(DocPosInfo(context, 3, 0), 0);
    EXPECT_EQ(context.currentEntry, first);
    EXPECT_EQ(DocPosInfo(context, 5, 0), static_cast<std::int32_t>(EntryIdMake(0, 1, 2)));

    // Without help, tips come from the flagged dictionary: entry n / 2 of it, never its title.
    std::array<char16_t, 512> tip {};
    const struct {
        int number;
        const char16_t* headword;
    } tips[] = {
        {0, u"word1"}, {1, u"word1"}, {2, u"word1"}, {4, u"word2"}, {7, u"word3"}, {8, u"word1"}};
    context.currentEntry = first;
    for (const auto& t : tips) {
        SCOPED_TRACE(t.number);
        ASSERT_GT(EntrFormatTip(context, tip, t.number), 0u);
        EXPECT_NE(std::u16string(tip.data()).find(t.headword), std::u16string::npos);
    }
    EXPECT_EQ(context.currentEntry, first); // a tip is not the entry shown

    // A browse moves to the flagged dictionary and pauses the search of both directions until
    // it ends; starting it twice keeps the flags from before the first start.
    const std::uint32_t flags = kSearchBothDirections | kSearchFullText;
    context.searchFlags = flags;
    context.direction = 1;
    EXPECT_EQ(DocPosInfo(context, 55, 0), 1);
    EXPECT_EQ(context.searchFlags, flags);
    EXPECT_EQ(DocPosInfo(context, 54, 0), static_cast<std::int32_t>(first));
    EXPECT_EQ(context.currentEntry, first);
    EXPECT_EQ(context.direction, 0);
    EXPECT_EQ(context.searchFlags, kSearchFullText);
    EXPECT_EQ(DocPosInfo(context, 54, 0), static_cast<std::int32_t>(first));
    EXPECT_EQ(DocPosInfo(context, 55, 0), 1);
    EXPECT_EQ(context.searchFlags, flags);
    // The extra list: the flagged dictionary's entries from its first, browsing meanwhile.
    ResultList extra;
    EXPECT_EQ(DocFillEntryList(context, true, extra), 3);
    EXPECT_EQ(extra.ids,
        (std::vector<std::uint32_t> {first, EntryIdMake(0, 1, 2), EntryIdMake(0, 1, 3)}));
    EXPECT_EQ(extra.texts, (std::vector<std::u16string> {u"word1", u"word2", u"word3"}));
    EXPECT_EQ(extra.flags, (std::vector<std::uint16_t> {0, 0, 0}));
    EXPECT_TRUE(context.browsing);
    EXPECT_EQ(DocFillEntryList(context, false, extra), 0);
    EXPECT_TRUE(extra.ids.empty());
    EXPECT_FALSE(context.browsing);
    EXPECT_EQ(context.searchFlags, flags);
    DictCloseSet(context.setIndex);
    EXPECT_EQ(EntrFormatTip(context, tip, 4), 0u); // no set, no help
    DictClose();
}

} // namespace
