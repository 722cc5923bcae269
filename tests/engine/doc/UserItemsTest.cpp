// The document's user dictionaries on the sample set: "$History" and the user's groups kept in a
// real user-relations file, user items added, changed, deleted, saved and reloaded through the
// document operations, and a user dictionary that cannot be saved reported when the set closes.

#include "engine/doc/UserItems.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocResults.h"
#include "engine/doc/DocSearch.h"
#include "engine/doc/ResultTree.h"
#include "engine/doc/UserGroups.h"
#include "engine/search/DictContext.h"
#include "engine/user/UserDictionary.h"
#include "engine/user/UserItem.h"
#include "platform/fs/FaultInjection.h"
#include "tests/engine/doc/DocFixtures.h"
#include "tests/engine/user/UserDictFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

class UserItemsTest : public testing::Test {
protected:
    void SetUp() override
    {
        docfixtures::CreateSampleSettings(m_options);
        DocConfigSet("DirUsr", 0, (m_dir.Path() + "/").c_str());
        DictEngineConfig().flags
            = kConfigAddUserSlot | kConfigAddUserRelations | kConfigCreateUserFiles;
        Open();
    }
    void TearDown() override
    {
        DocCloseDictionaries(m_options);
        DictEngineConfig().flags = 0;
    }

    void Open()
    {
        ASSERT_TRUE(DocOpenDictionaries(m_options, nullptr, nullptr));
        m_options.context.direction = 0;
    }
    void Reopen()
    {
        ASSERT_TRUE(DocCloseDictionaries(m_options));
        Open();
    }

    // The slot number of the first user dictionary of `kind` in direction 0.
    int SlotOf(char kind)
    {
        DictionarySet* set = DictGetSet(m_options.context.setIndex);
        for (int slot = 0; set && slot < kDictSlotsPerDirection; ++slot) {
            if (set->Slot(0, slot)->kind == kind && set->Slot(0, slot)->user)
                return slot;
        }
        ADD_FAILURE() << "no user slot " << kind;
        return 0;
    }
    UserDictionary& User(char kind)
    {
        return *DictGetSet(m_options.context.setIndex)->Slot(0, SlotOf(kind))->user;
    }
    std::u16string Group(const char* name)
    {
        UserDictionary& relations = User(kSlotUserRelations);
        const std::uint32_t item = UsrFindItem(relations, name);
        return item ? userfixtures::Lines(relations, item) : u"<none>";
    }
    std::u16string HeadwordText(std::uint32_t id)
    {
        std::array<char16_t, 64> text {};
        UsrGetHeadwordText(m_options.context, id, text);
        return text.data();
    }

    testsupport::TempDir m_dir;
    DocOptions m_options;
};

TEST_F(UserItemsTest, HistoryIsKeptInTheUserRelationsFile)
{
    EXPECT_GT(DocLookupWord(m_options, u"house", 0, kInputTyped, nullptr), 0);
    EXPECT_GT(DocLookupWord(m_options, u"bank", 0, kInputTyped, nullptr), 0);
    EXPECT_GT(DocLookupWord(m_options, u"house", 0, kInputTyped, nullptr), 0);
    EXPECT_EQ(Group(kHistoryGroup), u"house\r\nbank\r\n");
    EXPECT_TRUE(UsrAddWord("Kitchen", m_options.context, kModeContextDirection, u"house"));

    const std::string file = m_dir.File("ende-rel.uth");
    Reopen();
    const std::string stored = userfixtures::ReadBytes(file);
    {
        UserDictionary onDisk;
        ASSERT_TRUE(UsrOpen(onDisk, file.c_str(), kUserTypeRelations));
        EXPECT_EQ(userfixtures::Contents(onDisk).size(), 2u) << "$History and Kitchen";
        UsrClose(onDisk);
    }
    EXPECT_EQ(Group(kHistoryGroup), u"house\r\nbank\r\n");

    // Looking the same words up again stores nothing new: the file does not grow.
    EXPECT_GT(DocLookupWord(m_options, u"bank", 0, kInputTyped, nullptr), 0);
    EXPECT_GT(DocLookupWord(m_options, u"house", 0, kInputTyped, nullptr), 0);
    EXPECT_EQ(User(kSlotUserRelations).modifications, 0u);
    Reopen();
    EXPECT_EQ(userfixtures::ReadBytes(file), stored);

    // The user's own groups are listed; the reserved ones are not.
    ResultList list;
    EXPECT_EQ(DocListUserGroups(m_options.context, SlotOf(kSlotUserRelations), list), 1);
    EXPECT_EQ(list.texts, std::vector<std::u16string> {u"Kitchen"});
    EXPECT_EQ(DocListUserGroups(m_options.context, SlotOf(kSlotUser), list), 0);
}

TEST_F(UserItemsTest, ItemsAreAddedChangedDeletedSavedAndReloaded)
{
    DictContext& context = m_options.context;
    const std::uint32_t kettle = UsrAddItem(context, kSlotUser);
    const std::uint32_t spoon = UsrAddItem(context, kSlotUser);
    ASSERT_NE(kettle, 0u);
    ASSERT_NE(spoon, 0u);
    EXPECT_EQ(EntryIdDecode(kettle).slot, SlotOf(kSlotUser));
    EXPECT_EQ(HeadwordText(kettle), u"");
    EXPECT_TRUE(UsrSetItemText(context, kettle, u"kettle", "e", u"Wasserkessel\0"s, u"hot\r\n"));
    EXPECT_TRUE(UsrSetItemText(context, spoon, u"spoon", "e", u"L\u00f6ffel\0"s, u""));
    EXPECT_EQ(HeadwordText(kettle), u"kettle");

    // The word search finds the user's item.
    EXPECT_GT(DocLookupWord(m_options, u"kettle", 0, kInputTyped, nullptr), 0);
    EXPECT_NE(
        std::find(context.results.begin(), context.results.end(), kettle), context.results.end());

    std::vector<std::uint32_t> ids;
    EXPECT_EQ(UsrListAllItems(context, kSlotUser, ids), 2u);
    EXPECT_EQ(User(kSlotUser).modifications, 0u) << "listing saves first";

    // A change dropped by reloading; a saved change kept.
    EXPECT_TRUE(UsrSetItemText(context, kettle, u"", "e", u"Kessel\0"s, u""));
    EXPECT_TRUE(UsrSaveOrReload(context, kSlotUser, true));
    EXPECT_TRUE(UsrSetItemText(context, kettle, u"", "e", u"Topf\0"s, u""));
    EXPECT_TRUE(UsrSaveOrReload(context, kSlotUser, false));
    const std::uint32_t found = UsrFindItem(User(kSlotUser), "kettle");
    ASSERT_NE(found, 0u);
    std::u16string fields;
    UsrGetItemText(User(kSlotUser), found, nullptr, &fields, nullptr, 0);
    EXPECT_EQ(fields, u"Kessel\0"s);

    // Deleted items are not listed, also after the set is opened again.
    const std::uint32_t spoonNow
        = EntryIdMake(0, SlotOf(kSlotUser), UsrFindItem(User(kSlotUser), "spoon"));
    EXPECT_TRUE(UsrMarkDeleted(spoonNow, context));
    EXPECT_EQ(UsrListAllItems(context, kSlotUser, ids), 1u);
    Reopen();
    EXPECT_EQ(UsrListAllItems(context, kSlotUser, ids), 1u);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(HeadwordText(ids[0]), u"kettle");

    // Ids that name no user item.
    struct Case {
        const char* name;
        std::uint32_t id;
    };
    for (const Case& bad : {Case {"dictionary entry", EntryIdMake(0, 0, 1)},
             Case {"number past the end", EntryIdMake(0, SlotOf(kSlotUser), 99)},
             Case {"special", ids[0] | kEntrySpecial}, Case {"slot above 31", 0x7F000001u}}) {
        SCOPED_TRACE(bad.name);
        EXPECT_EQ(HeadwordText(bad.id), u"");
        EXPECT_FALSE(UsrSetItemText(context, bad.id, u"x", "e", u"y\0"s, u""));
        EXPECT_FALSE(UsrMarkDeleted(bad.id, context));
    }
}

TEST_F(UserItemsTest, TheItemTreeListsEachItemWithItsLinesOneLevelDeeperWithinTheBuffer)
{
    DictContext& context = m_options.context;
    const std::uint32_t kettle = UsrAddItem(context, kSlotUser);
    const std::uint32_t spoon = UsrAddItem(context, kSlotUser);
    ASSERT_TRUE(UsrSetItemText(
        context, kettle, u"kettle", "e", u"Kessel\0"s, u"#boil = kochen\r\nhot\r\n"));
    ASSERT_TRUE(UsrSetItemText(context, spoon, u"spoon", "e", u"L\u00f6ffel\0"s, u""));
    const std::uint32_t gone = UsrAddItem(context, kSlotUser);
    ASSERT_TRUE(UsrMarkDeleted(gone, context));
    const std::uint32_t ids[] = {kettle, gone, EntryIdMake(0, 31, 5), spoon, 0};

    // Items at the level asked for, their lines one deeper; what names no live item is passed over.
    ResultList list;
    std::array<char16_t, 256> buffer {};
    const std::size_t end = DocListItemTree(context, ids, list, 1, buffer);
    EXPECT_EQ(
        list.texts, (std::vector<std::u16string> {u"kettle", u"#boil = kochen", u"hot", u"spoon"}));
    EXPECT_EQ(list.ids, (std::vector<std::uint32_t> {kettle, kettle, kettle, spoon}));
    EXPECT_EQ(
        list.flags, (std::vector<std::uint16_t> {0x100 | kListGroupTitle, 0x200, 0x200, 0x100}));
    EXPECT_EQ(end, 7u + 15u + 4u + 6u);
    EXPECT_EQ(std::u16string(buffer.data(), end), u"kettle\0#boil = kochen\0hot\0spoon\0"s);

    // The list stops before a text that would leave fewer than 32 characters free.
    for (const auto& [size, count] : std::vector<std::pair<std::size_t, std::size_t>> {
             {31, 0}, {32 + 6, 0}, {32 + 7, 1}, {32 + 7 + 15, 2}, {32 + 31, 3}, {32 + 32, 4}}) {
        ResultList cut;
        std::vector<char16_t> small(size, u'x');
        const std::size_t written = DocListItemTree(context, ids, cut, 0, small);
        EXPECT_EQ(cut.texts.size(), count) << size;
        EXPECT_LE(written + kItemTreeBufferReserve, std::max(size, kItemTreeBufferReserve)) << size;
    }
}

TEST_F(UserItemsTest, UserItemsAndGroupsAreMergedIntoTheWordLists)
{
    DictContext& context = m_options.context;
    ASSERT_GT(DocLookupWord(m_options, u"house", 0, kInputTyped, nullptr), 0);
    const std::uint32_t house = context.results[0];
    ASSERT_EQ(EntryIdDecode(house).slot, 0);
    EXPECT_TRUE(UsrAddWord("Kitchen", context, kModeContextDirection, u"house"));
    const std::uint32_t phrase = UsrAddItem(context, kSlotUser);
    EXPECT_TRUE(UsrSetItemText(context, phrase, u"house-bank", "e", u"Hausbank\0"s, u""));
    const std::uint32_t kitchen = EntryIdMake(
        0, SlotOf(kSlotUserRelations), UsrFindItem(User(kSlotUserRelations), "Kitchen"));
    const std::uint32_t history = EntryIdMake(
        0, SlotOf(kSlotUserRelations), UsrFindItem(User(kSlotUserRelations), kHistoryGroup));

    struct Case {
        const char* letters;
        std::vector<std::uint32_t> holders;
    };
    for (const Case& merge : {Case {"", {}}, Case {"o", {phrase}}, Case {"u", {history, kitchen}},
             Case {"xou", {history, kitchen, phrase}}}) {
        SCOPED_TRACE(merge.letters);
        UsrSetMergeOptions(context, merge.letters);
        std::array<std::uint32_t, 8> out {};
        const std::size_t count = IdPairIndexFind(context.merged[0], house, out);
        std::vector<std::uint32_t> holders(out.begin(), out.begin() + std::min(count, out.size()));
        std::sort(holders.begin(), holders.end());
        std::vector<std::uint32_t> expected = merge.holders;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(holders, expected);
    }

    // Saving rebuilds the index: a deleted group no longer holds the entry, nor counts as the
    // user's own.
    EXPECT_EQ(DocPosInfo(context, 51, 0), 1);
    EXPECT_EQ(DocPosInfo(context, 10, kitchen), 1);
    EXPECT_EQ(DocPosInfo(context, 49, kitchen), 1);
    EXPECT_TRUE(UsrMarkDeleted(kitchen, context));
    EXPECT_EQ(DocPosInfo(context, 51, 0), 0);
    EXPECT_EQ(DocPosInfo(context, 10, kitchen), 0);
    EXPECT_TRUE(UsrSaveOrReload(context, kSlotUserRelations, true));
    std::array<std::uint32_t, 8> out {};
    EXPECT_EQ(IdPairIndexFind(context.merged[0], house, out), 2u);

    // The set takes its merge options from the relation options as it opens.
    m_options.relationPattern = "u+";
    Reopen();
    EXPECT_EQ(context.mergeOptions, kMergeUserGroups);
    EXPECT_EQ(IdPairIndexFind(context.merged[0], house, out), 1u);
}

TEST_F(UserItemsTest, AUserDictionaryThatCannotBeSavedIsReported)
{
    const std::string file = m_dir.File("ende-rel.uth");
    const std::string before = userfixtures::ReadBytes(file);
    ASSERT_FALSE(before.empty()) << "created when the set opened";
    EXPECT_GT(DocLookupWord(m_options, u"house", 0, kInputTyped, nullptr), 0);
    FsFaultAdd({FsOperation::Write, u"*ende-rel*", ERROR_DISK_FULL, kFaultAlways, std::nullopt});
    EXPECT_FALSE(UsrSaveOrReload(m_options.context, kSlotUserRelations, true));
    EXPECT_EQ(Group(kHistoryGroup), u"house\r\n") << "the change is kept";
    EXPECT_FALSE(DocCloseDictionaries(m_options));
    EXPECT_EQ(m_options.context.setIndex, -1);
    EXPECT_EQ(userfixtures::ReadBytes(file), before);

    // Once the disk takes writes again, the next session saves as usual.
    FsFaultClear();
    Open();
    EXPECT_GT(DocLookupWord(m_options, u"bank", 0, kInputTyped, nullptr), 0);
    EXPECT_TRUE(DocCloseDictionaries(m_options));
    Open();
    EXPECT_EQ(Group(kHistoryGroup), u"bank\r\n");
}

// Changes that cannot be saved to the dictionary's own file are written whole into a new file in
// the first folder that takes one, never over a file that is there; the set keeps them too.
TEST_F(UserItemsTest, UnsavedChangesAreKeptInACopyOfTheirOwn)
{
    const std::string file = m_dir.File("ende-rel.uth");
    const std::string before = userfixtures::ReadBytes(file);
    testsupport::TempDir keep;
    const std::string taken = keep.File("ende-rel (unsaved).uth");
    userfixtures::WriteBytes(taken, "somebody's file");
    const std::u16string missing = m_dir.WidePath() + u"/no such folder/";
    const std::u16string keepFolder = keep.WidePath() + u"/";
    EXPECT_GT(DocLookupWord(m_options, u"house", 0, kInputTyped, nullptr), 0);

    // Nothing to tell while the file takes the changes.
    EXPECT_TRUE(DocSaveUserDictionaries(m_options, std::vector {keepFolder}).empty());
    EXPECT_GT(DocLookupWord(m_options, u"bank", 0, kInputTyped, nullptr), 0);
    const std::string saved = userfixtures::ReadBytes(file);
    ASSERT_NE(saved, before);

    FsFaultAdd({FsOperation::Write, u"*ende-rel.ut~", ERROR_DISK_FULL, kFaultAlways, std::nullopt});
    EXPECT_GT(DocLookupWord(m_options, u"tree", 0, kInputTyped, nullptr), 0);
    const std::vector<DocUnsavedUserFile> unsaved
        = DocSaveUserDictionaries(m_options, std::vector {missing, keepFolder});
    ASSERT_EQ(unsaved.size(), 1u);
    EXPECT_EQ(unsaved[0].file, m_dir.WideFile("ende-rel.uth"));
    EXPECT_EQ(unsaved[0].copy, keep.WideFile("ende-rel (unsaved 2).uth"));
    EXPECT_EQ(userfixtures::ReadBytes(file), saved) << "the own file as it was";
    EXPECT_EQ(userfixtures::ReadBytes(taken), "somebody's file");
    EXPECT_EQ(Group(kHistoryGroup), u"house\r\nbank\r\ntree\r\n") << "the set keeps the changes";
    // The copy is the dictionary with the changes.
    UserDictionary copy;
    ASSERT_TRUE(UsrOpen(copy, keep.File("ende-rel (unsaved 2).uth").c_str(), kUserTypeRelations));
    const std::uint32_t history = UsrFindItem(copy, kHistoryGroup);
    ASSERT_NE(history, 0u);
    EXPECT_EQ(userfixtures::Lines(copy, history), u"house\r\nbank\r\ntree\r\n");

    // No folder takes a copy: the dictionary is named without one.
    const std::vector<DocUnsavedUserFile> nowhere
        = DocSaveUserDictionaries(m_options, std::vector {missing});
    ASSERT_EQ(nowhere.size(), 1u);
    EXPECT_TRUE(nowhere[0].copy.empty());

    // Once the disk takes writes again, the own file gets everything.
    FsFaultClear();
    EXPECT_TRUE(DocSaveUserDictionaries(m_options, std::vector {keepFolder}).empty());
    ASSERT_TRUE(DocCloseDictionaries(m_options));
    Open();
    EXPECT_EQ(Group(kHistoryGroup), u"house\r\nbank\r\ntree\r\n");

    // A new dictionary that could never be written and holds nothing has nothing to keep.
    ASSERT_TRUE(DocCloseDictionaries(m_options));
    std::filesystem::remove(file);
    FsFaultAdd({FsOperation::Write, u"*ende-rel.ut~", ERROR_DISK_FULL, kFaultAlways, std::nullopt});
    Open();
    ASSERT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(DocSaveUserDictionaries(m_options, std::vector {keepFolder}).empty());
    FsFaultClear();
}

// A damaged user file is named as read-only, and only its own kind's.
TEST_F(UserItemsTest, ReadOnlyUserDictionariesAreNamed)
{
    EXPECT_TRUE(UsrReadOnlyFiles(m_options.context, kSlotUserRelations).empty());
    const std::string file = m_dir.File("ende-rel.uth");
    ASSERT_TRUE(DocCloseDictionaries(m_options));
    userfixtures::WriteBytes(file, "not a user dictionary at all");
    Open();
    EXPECT_EQ(UsrReadOnlyFiles(m_options.context, kSlotUserRelations),
        std::vector<std::string> {file});
    EXPECT_TRUE(UsrReadOnlyFiles(m_options.context, kSlotUser).empty());
    EXPECT_TRUE(DocCloseDictionaries(m_options)) << "nothing to save";
    EXPECT_EQ(userfixtures::ReadBytes(file), "not a user dictionary at all");
    Open();
}

} // namespace
