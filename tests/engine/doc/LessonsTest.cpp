// The teacher's lessons on the sample set: the user's own groups of both directions listed as
// lessons (the reserved groups left out), and the words of chosen lessons as one flat list.

#include "engine/doc/Lessons.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocSearch.h"
#include "engine/doc/OptionLetters.h"
#include "engine/doc/ResultTree.h"
#include "engine/doc/SettingsTable.h"
#include "engine/doc/UserGroups.h"
#include "engine/search/DictContext.h"
#include "tests/engine/doc/DocFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Opens the sample dictionaries anew for each test with user files in a temporary folder, so
// groups added by one test do not reach the next.
class LessonsTest : public testing::Test {
protected:
    void SetUp() override
    {
        docfixtures::CreateSampleSettings(m_options);
        DocConfigSet("DirUsr", 0, (m_dir.Path() + "/").c_str());
        // These flags are global and have to be set before the dictionaries are opened, since the
        // user relations that AddGroup writes to come into being with that.
        DictEngineConfig().flags
            = kConfigAddUserSlot | kConfigAddUserRelations | kConfigCreateUserFiles;
        ASSERT_TRUE(DocOpenDictionaries(m_options, nullptr, nullptr));
        m_options.context.direction = 0;
    }
    void TearDown() override
    {
        // The dictionaries are closed while the folder and the options still exist, as members are
        // destroyed only after TearDown. The flags are then cleared for tests that expect none.
        DocCloseDictionaries(m_options);
        DictEngineConfig().flags = 0;
    }

    // Records the words in the group of the direction's user relations.
    void AddGroup(int direction, const char* group, std::initializer_list<const char16_t*> words)
    {
        // UsrAddWord takes the direction from the context, so it is changed for the calls and put
        // back afterwards.
        const int previous = m_options.context.direction;
        m_options.context.direction = direction;
        for (const char16_t* word : words)
            ASSERT_TRUE(UsrAddWord(group, m_options.context, kModeContextDirection, word));
        m_options.context.direction = previous;
    }

    // Every listing also checks that the returned count matches the texts and that no item carries
    // a level or title flag.
    std::vector<std::u16string> Lessons(int direction)
    {
        ResultList list;
        const int count = DocListSubDictionaryItems(m_options.context, direction, list);
        EXPECT_EQ(count, int(list.texts.size()));
        for (const std::uint16_t flag : list.flags)
            EXPECT_EQ(flag, 0) << "lessons are top-level items";
        return list.texts;
    }

    testsupport::TempDir m_dir;
    DocOptions m_options;
};

TEST_F(LessonsTest, TheUsersOwnGroupsOfEachDirectionAreTheLessons)
{
    // No group yet (the user relations exist but hold nothing of the user's).
    EXPECT_TRUE(Lessons(0).empty());
    EXPECT_TRUE(Lessons(1).empty());

    AddGroup(0, "Kitchen", {u"house", u"bank"});
    AddGroup(0, "Money", {u"bank"});
    // The default group and the history filled by the lookup below are reserved; neither may
    // appear among the lessons, though both now hold a word.
    AddGroup(0, kDefaultGroup, {u"house"});
    EXPECT_GT(DocLookupWord(m_options, u"house", 0, kInputTyped, nullptr), 0) << "fills $History";
    AddGroup(1, "Zuhause", {u"Haus"});

    EXPECT_EQ(Lessons(0), (std::vector<std::u16string> {u"Kitchen", u"Money"}));
    EXPECT_EQ(Lessons(1), (std::vector<std::u16string> {u"Zuhause"}));
    EXPECT_TRUE(Lessons(2).empty()) << "no such direction";
    EXPECT_EQ(m_options.context.direction, 0) << "the context's direction is kept";

    // The lessons of the current direction replace the list, with the teacher's options.
    struct Case {
        const char* letters;
        std::uint32_t mask;
    };
    // "RA" gives 5 and "CxR" gives 3: the masks share bit 1 as the strings share R, wherever it
    // stands. Letters without an option, as in "ZZZ", add nothing.
    for (const Case& c : {Case {"", 0}, Case {"RA", 5}, Case {"ZZZ", 0}, Case {"CxR", 3}}) {
        DocConfigSet("OptTeac", 0, c.letters);
        ResultList list;
        // An entry left from before shows that the list is replaced, not added to.
        list.texts.push_back(u"old");
        EXPECT_EQ(DocListSubDictionaries(m_options.context, list), c.mask) << c.letters;
        EXPECT_EQ(list.texts, (std::vector<std::u16string> {u"Kitchen", u"Money"}));
    }
}

TEST_F(LessonsTest, TheWordsOfChosenLessonsFormOneFlatListWithoutRepeats)
{
    AddGroup(0, "Kitchen", {u"house", u"bank"});
    AddGroup(0, "Money", {u"bank"});
    // The word is in no dictionary, yet the group is recorded and counts as the third lesson; only
    // its list of words comes out empty.
    AddGroup(0, "Empty", {u"nosuchwordatall"});
    ResultList lessons;
    // Must be fatal, because the three ids below are read without a further check.
    ASSERT_EQ(DocListSubDictionaryItems(m_options.context, 0, lessons), 3);
    const std::uint32_t kitchen = lessons.ids[0];
    const std::uint32_t money = lessons.ids[1];
    const std::uint32_t empty = lessons.ids[2];

    struct Case {
        const char* name;
        std::vector<std::uint32_t> ids;
        std::vector<std::u16string> words;
    };
    // Each id list ends at its first 0, so {0, kitchen} is empty. The words follow the order of
    // the ids: money first gives both "bank" entries, after which kitchen adds only "house".
    const Case cases[] = {
        // "bank" names two entries of the sample set (two homographs): both are words.
        {"one group", {kitchen, 0}, {u"house", u"bank", u"bank"}},
        {"two groups, the shared entries once", {money, kitchen, 0}, {u"bank", u"bank", u"house"}},
        {"a group whose word is nowhere", {empty, 0}, {}},
        {"an id that names nothing", {kitchen | 0x7F, 0}, {}},
        {"nothing before the end", {0, kitchen}, {}},
    };
    for (const Case& c : cases) {
        ResultList list;
        list.texts.push_back(u"old");
        const int count = DocListEntryTexts(m_options.context, c.ids.data(), list);
        EXPECT_EQ(count, int(c.words.size())) << c.name;
        EXPECT_EQ(list.texts, c.words) << c.name;
        // The ids must lead to dictionary entries, not to the items of the user relations where
        // the lessons are kept. The slot is checked for null before its kind is read.
        for (std::size_t i = 0; i < list.ids.size(); ++i) {
            const DictionarySlot* slot
                = EntryIdSlot(DictGetSet(m_options.context.setIndex), list.ids[i]);
            ASSERT_TRUE(slot) << c.name;
            EXPECT_EQ(slot->kind, kSlotData) << c.name << ": words are dictionary entries";
        }
    }
    // A null id pointer is accepted and counts as no lessons chosen.
    ResultList none;
    EXPECT_EQ(DocListEntryTexts(m_options.context, nullptr, none), 0);
}

} // namespace
