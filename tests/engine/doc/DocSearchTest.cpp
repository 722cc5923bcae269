/*
 * Checks the way from input text to results, and from there to the words recorded in user groups.
 * DocPrepareSearch takes the word out of the input according to its mode and leaves searchText and
 * results in the context; DocLookupWord adds the retry in the other direction and the list of
 * recent words. The context keeps its direction and text between calls, so several checks depend
 * on the call before them. Recording needs a user-relations slot, which a test attaches before its
 * first lookup.
 */
#include "engine/doc/DocSearch.h"

#include "engine/doc/DocOptions.h"
#include "engine/doc/UserGroups.h"
#include "engine/search/IdList.h"
#include "engine/search/UserSlots.h"
#include "tests/engine/search/SearchFixtures.h"
#include "tests/engine/user/UserDictFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Ids = std::vector<std::uint32_t>;

std::uint32_t Id(int direction, int slot, std::uint32_t number)
{
    return EntryIdMake(direction, slot, number);
}

class DocSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        searchfixtures::OpenSampleSet(m_folder, m_options.context);
        // With no kinds set there is neither widening nor a retry, so a test sees plain hits
        // unless it turns a kind on itself.
        m_options.searchKinds = 0;
    }

    // A user-relations slot in direction 0, with a dictionary of its own.
    void UseUserGroups()
    {
        // Only direction 0 gets this slot, and GroupLines reads the same one. Direction 1 stays
        // without it, which the test of the groups uses to show that nothing is recorded there.
        userfixtures::AttachToSlot(m_folder, m_options.context.setIndex, 0, 5, kSlotUserRelations);
    }

    std::u16string GroupLines(const char* group)
    {
        std::u16string lines;
        UsrSlotGroupText(*DictGetSet(m_options.context.setIndex), 0, 5, group, lines);
        return lines;
    }

    testsupport::TempDir m_folder;
    DocOptions m_options;
};

TEST_F(DocSearchTest, InputModes)
{
    DictContext& context = m_options.context;
    EXPECT_EQ(DocPrepareSearch(m_options, kInputTyped, u"house", 0), 2);
    EXPECT_EQ(context.results, (Ids {Id(0, 0, 3), Id(0, 1, 2)}));
    EXPECT_TRUE(context.searchFlags & kSearchTypedInput);

    // The last argument is a position in the text: "house" covers 8 to 12, so 9 picks it out.
    EXPECT_EQ(DocPrepareSearch(m_options, kInputWordAt, u"the red house", 9), 2);
    EXPECT_EQ(context.searchText, u"house");
    EXPECT_FALSE(context.searchFlags & kSearchTypedInput);
    // This mode ignores the text passed in and searches the context's own again, which is still
    // "house" from the call before.
    EXPECT_EQ(DocPrepareSearch(m_options, kInputCurrentText, u"ignored", 0), 2);
    EXPECT_EQ(context.searchText, u"house");
    // Position 9 falls into "tape"; the widened mode may also take in the words around it.
    EXPECT_EQ(DocPrepareSearch(m_options, kInputWordAtWidened, u"cut red tape", 9), 1);
    EXPECT_EQ(context.results, (Ids {Id(0, 1, 3)}));

    // Pasted text: "/" separates words; the other way round turns to the other direction.
    EXPECT_EQ(DocPrepareSearch(m_options, kInputPasted, u"red/tape", 0), 2); // and "red" alone
    EXPECT_EQ(context.searchText, u"red tape");
    // Starts from direction 1 so that turning the other way leads to 0, where "go" has its entry.
    context.direction = 1;
    EXPECT_EQ(DocPrepareSearch(m_options, kInputPastedOtherWay, u"go", 0), 1);
    EXPECT_EQ(context.direction, 0);

    // Grows to 67 times "go ", or 201 characters, well over the 127 at which the search text is
    // cut.
    std::u16string pasted;
    while (pasted.size() < 200)
        pasted += u"go ";
    DocPrepareSearch(m_options, kInputPasted, pasted, 0);
    EXPECT_LE(context.searchText.size(), 127u);
    // 8 is not an input mode, so nothing is found even though "house" has entries.
    EXPECT_EQ(DocPrepareSearch(m_options, 8, u"house", 0), 0);
    DocOptions closed;
    EXPECT_EQ(DocPrepareSearch(closed, kInputTyped, u"house", 0), 0);
}

// The widening search kinds need a set with morphologies: DocMorphologyTest.

TEST_F(DocSearchTest, BothDirectionsAndTheRetry)
{
    DictContext& context = m_options.context;
    // Clearing the flags also removes the search in both directions, so "haus", which has its
    // entry in direction 1, is missed from direction 0.
    context.searchFlags = 0; // one direction at a time
    EXPECT_EQ(DocLookupWord(m_options, u"haus", 0, kInputTyped, nullptr), 0);
    EXPECT_EQ(context.direction, 0);
    m_options.searchKinds = kKindRetryOtherDirection;
    int direction = -1;
    EXPECT_EQ(DocLookupWord(m_options, u"haus", 0, kInputTyped, &direction), 1);
    EXPECT_EQ(direction, 1);
    // The hit before left the context at direction 1. The retry tries 0, finds nothing there
    // either and returns to 1, so the value reported is the starting direction.
    EXPECT_EQ(DocLookupWord(m_options, u"nowhere", 0, kInputTyped, &direction), 0);
    EXPECT_EQ(direction, 1); // flipped back after a retry that found nothing

    context.searchFlags = kSearchBothDirections;
    DocPrepareSearch(m_options, kInputTyped, u"bank", 0);
    // "bank" is a word in both languages, so its results come from both directions, while those of
    // "house" come from one.
    EXPECT_TRUE(DocResultsMixDirections(context));
    DocPrepareSearch(m_options, kInputTyped, u"house", 0);
    EXPECT_FALSE(DocResultsMixDirections(context));
    DocOptions closed;
    EXPECT_EQ(DocLookupWord(closed, u"house", 0, kInputTyped, &direction), 0);
    // The variable still held 1, so the 0 proves that it is written even when no set is open.
    EXPECT_EQ(direction, 0);
}

TEST_F(DocSearchTest, RecentWordsAreRecordedOnceEach)
{
    UseUserGroups();
    DocLookupWord(m_options, u"house", 0, kInputTyped, nullptr);
    DocLookupWord(m_options, u"bank", 0, kInputTyped, nullptr);
    // A repeated word is neither added again nor moved: "house" stays in front of "bank".
    DocLookupWord(m_options, u"house", 0, kInputTyped, nullptr);
    DocLookupWord(m_options, u"nothing", 0, kInputTyped, nullptr); // not found
    DocLookupWord(m_options, u"red tape", 0, kInputTyped, nullptr); // holds a blank
    DocLookupWord(m_options, u"run", 0, kInputPasted, nullptr); // not typed
    DocLookupWord(m_options, u"run", 0, kInputWordAt, nullptr);
    EXPECT_EQ(GroupLines(kHistoryGroup), u"house\r\nbank\r\n");
}

TEST_F(DocSearchTest, GroupsKeepTheirNewestFiftyLines)
{
    UseUserGroups();
    std::u16string lines;
    // Makes sixty different lines, from "wA" onwards, ten more than a group keeps.
    for (int i = 0; i < 60; ++i)
        lines += u"w" + std::u16string(1, static_cast<char16_t>(u'A' + i)) + u"\r\n";
    ASSERT_TRUE(
        UsrSlotStoreGroup(*DictGetSet(m_options.context.setIndex), 0, 5, "$Default", lines));
    DictContext& context = m_options.context;
    // The "^" and what follows it are not recorded; the line added is just "new".
    EXPECT_TRUE(UsrAddWord("$Default", context, kModeContextDirection, u"new^2"));
    const std::u16string kept = GroupLines("$Default");
    // The newest 50 old lines remain and the new one follows, hence 51. The ten dropped are "wA"
    // to "wJ", so "wK" now comes first.
    EXPECT_EQ(std::count(kept.begin(), kept.end(), u'\n'), 51);
    EXPECT_EQ(kept.substr(0, 5), u"wK\r\nw");
    EXPECT_EQ(kept.substr(kept.size() - 5), u"new\r\n");
    // Already there: unchanged.
    EXPECT_FALSE(UsrAddWord("$Default", context, kModeContextDirection, u"new"));
    EXPECT_FALSE(UsrAddWord("$Default", context, kModeContextDirection, u""));

    // A long word keeps its line end; the next word gets a line of its own.
    EXPECT_TRUE(UsrAddWord("Long", context, kModeContextDirection, std::u16string(400, u'\u00e9')));
    EXPECT_TRUE(UsrAddWord("Long", context, kModeContextDirection, u"next"));
    const std::u16string longGroup = GroupLines("Long");
    EXPECT_EQ(longGroup.substr(longGroup.size() - 7), u"\nnext\r\n");
    // Two line ends mean two lines, whatever length of the long word was kept.
    EXPECT_EQ(std::count(longGroup.begin(), longGroup.end(), u'\n'), 2);
    // The first "\r" must stand right before the first "\n", so the long word has not split the
    // pair.
    EXPECT_EQ(longGroup.find(u'\r'), longGroup.find(u'\n') - 1);

    // No user-relations slot in that direction: nothing is recorded.
    EXPECT_FALSE(UsrAddWord("$Default", context, kModeOppositeOfEntry, u"x"));
    // Only the first line of each text is compared, so "b" and "c" do not matter; a mere prefix,
    // as in the next check, is not equal.
    EXPECT_TRUE(UsrLineEquals(u"a\r\nb", u"a\r\nc"));
    EXPECT_FALSE(UsrLineEquals(u"a\r\n", u"ab\r\n"));
    // The old text lacks a final line end, and it is supplied first; otherwise "b" and "c" would
    // run together into one line.
    EXPECT_EQ(UsrGroupWithLine(u"a\r\nb", u"c\r\n"), u"a\r\nb\r\nc\r\n");
}

} // namespace
