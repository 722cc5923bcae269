/*
 * Exercises opening, loading, saving and closing the dictionary sets that are kept as rows of the
 * "Dict" settings section. Each test starts from a fresh settings table over the sample program
 * folder and edits rows with DocConfigSet before it calls the engine. The table is shared state
 * reached by section name and index, not part of DocOptions, so the tests run OptLoadSettings
 * again after an edit that a following open must see. Each test that opens a set also closes it,
 * and the result of the close matters where a user dictionary has to be saved.
 */
#include "engine/doc/DocDictionaries.h"

#include "engine/dict/DictionarySet.h"
#include "engine/doc/SettingsTable.h"
#include "tests/engine/doc/DocFixtures.h"
#include "tests/engine/user/UserDictFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

std::string Row(int index)
{
    const char* value = DocConfigGet("Dict", index);
    return value ? value : "<none>";
}

TEST(DocDictionaries, OpensTheSampleSetFoundOnDisk)
{
    DocOptions options;
    docfixtures::CreateSampleSettings(options);
    // The test wrote no "Dict" row before this call, so the one set counted below comes from the
    // files on disk.
    ASSERT_TRUE(DocOpenDictionaries(options, nullptr, nullptr));
    EXPECT_EQ(options.setCount, 1);
    EXPECT_EQ(options.activeSet, 0);
    // rfind with position 0 can match only at the start, so a result of 0 means that the row
    // begins with this text.
    EXPECT_EQ(Row(0).rfind("English - German", 0), 0u) << Row(0);
    EXPECT_NE(Row(0).find(":en:de:*en-de-sample"), std::string::npos) << Row(0);
    EXPECT_TRUE(DocConfigFindRow("Dict", 0)->flags & kConfigRowChanged);
    const DictionarySet* set = DictGetSet(options.context.setIndex);
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->slots[0].name, "en-de-sample");
    EXPECT_NE(set->slots[0].data, nullptr);
    EXPECT_EQ(options.context.searchFlags, options.findMask | 0x130);
    std::array<char16_t, 256> name {};
    DictGetSetName(0, name);
    EXPECT_EQ(std::u16string(name.data()).rfind(u"English - German", 0), 0u);

    // Opening again replaces the set; the rows are not added twice.
    ASSERT_TRUE(DocOpenDictionaries(options, nullptr, nullptr));
    EXPECT_EQ(options.setCount, 1);
    EXPECT_TRUE(DocCloseDictionaries(options));
    EXPECT_EQ(options.context.setIndex, -1);
    EXPECT_FALSE(DictIsOpen());
}

TEST(DocDictionaries, ASetThatFailsToOpenLeavesNoSet)
{
    DocOptions options;
    docfixtures::CreateSampleSettings(options);
    ASSERT_TRUE(DocOpenDictionaries(options, nullptr, nullptr));
    // The row is spoilt and made the active one, and the options are reloaded so that the next
    // open sees both edits.
    DocConfigSet("Dict", 0, "Broken");
    DocConfigSet("ActDict", 0, "0");
    OptLoadSettings(options);
    // The first set is still open at this point, so the failed open must also let go of it: the
    // index becomes -1 and set 0 is gone.
    EXPECT_FALSE(DocOpenDictionaries(options, nullptr, nullptr));
    EXPECT_EQ(options.context.setIndex, -1);
    EXPECT_EQ(DictGetSet(0), nullptr);
    // The unreadable row stays the user's; the set on disk is offered after it.
    EXPECT_EQ(Row(0), "Broken");
    EXPECT_EQ(Row(1).rfind("English - German", 0), 0u);
    EXPECT_EQ(options.setCount, 2);
    EXPECT_TRUE(DocCloseDictionaries(options));
}

TEST(DocDictionaries, TheUsersSetsAreKept)
{
    DocOptions options;
    docfixtures::CreateSampleSettings(options);
    // A full table of the user's sets, one named with a colon: none is replaced or lost.
    DocConfigSet("Dict", 0, "Mine\\: words:en:de:*en-de-sample::*de-en-sample:");
    // Rows 1 to 63 join row 0 to make 64, which leaves no free row for the sample set found on
    // disk, so the count must not grow.
    for (int index = 1; index < 64; ++index)
        DocConfigSet("Dict", index, ("Set " + std::to_string(index) + ":en:fr").c_str());
    DocConfigSet("ActDict", 0, "0");
    OptLoadSettings(options);
    ASSERT_EQ(options.setCount, 64);
    ASSERT_TRUE(DocOpenDictionaries(options, nullptr, nullptr));
    EXPECT_EQ(options.setCount, 64);
    EXPECT_EQ(Row(0), "Mine\\: words:en:de:*en-de-sample::*de-en-sample:");
    EXPECT_EQ(Row(63), "Set 63:en:fr");
    std::array<char16_t, 256> name {};
    DictGetSetName(0, name);
    // The backslash in the row only protects the colon from ending the field; the name reads back
    // without it.
    EXPECT_EQ(std::u16string(name.data()), u"Mine: words");

    // Loaded and saved again, every set keeps its row.
    auto sets = DictLoadSets(options.setCount);
    ASSERT_EQ(sets.size(), 64u);
    DictSaveSets(sets);
    EXPECT_EQ(Row(0).rfind("Mine\\: words:en:de:", 0), 0u) << Row(0);
    // Saving writes out the fields that a short row leaves off, so "Set 63:en:fr" comes back with
    // four colons added.
    EXPECT_EQ(Row(63), "Set 63:en:fr::::");
    DocCloseDictionaries(options);
}

TEST(DocDictionaries, LoadingStopsAtARowThatDoesNotParse)
{
    DocOptions options;
    docfixtures::CreateSampleSettings(options);
    DocConfigSet("Dict", 0, "A:en:de");
    DocConfigSet("Dict", 1, "Not a set");
    DocConfigSet("Dict", 2, "C:en:fr");
    // Three rows are asked for, but row 1 ends the load, so the well-formed row 2 is not returned
    // either.
    auto sets = DictLoadSets(3);
    ASSERT_EQ(sets.size(), 1u);
    // The save writes its one set to row 0 and empties the filled rows behind it, "C:en:fr"
    // included.
    DictSaveSets(sets);
    EXPECT_EQ(Row(0), "A:en:de::::");
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(DocConfigFindRow("Dict", 5)->flags, 0); // rows that were empty are left alone
    // Starts with an "x" so that a zero in front afterwards proves that the call wrote an empty
    // name for the cleared row.
    std::array<char16_t, 4> name {u'x'};
    DictGetSetName(1, name);
    EXPECT_EQ(name[0], 0);
    DictGetSetName(70, name);
}

TEST(DocDictionaries, LoadingCanGoOnPastRowsThatDoNotParse)
{
    DocOptions options;
    docfixtures::CreateSampleSettings(options);
    DocConfigSet("Dict", 0, "Not a set");
    DocConfigSet("Dict", 1, "A:en:de");
    DocConfigSet("Dict", 2, "B::de"); // an empty language code
    DocConfigSet("Dict", 3, "C:en:fr");
    std::vector<DictUnreadableRow> unreadable;
    // The result is compact: the second set comes from row 3, so a position in the vector is no
    // longer a row number. The skipped rows carry their own number and text instead.
    auto sets = DictLoadSets(4, unreadable);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(std::u16string(sets[0]->name), u"A");
    EXPECT_EQ(std::u16string(sets[1]->name), u"C");
    ASSERT_EQ(unreadable.size(), 2u);
    EXPECT_EQ(unreadable[0].row, 0);
    EXPECT_EQ(unreadable[0].text, "Not a set");
    EXPECT_EQ(unreadable[1].row, 2);
    EXPECT_EQ(unreadable[1].text, "B::de");
    // The rows are only read.
    EXPECT_EQ(Row(0), "Not a set");
    EXPECT_EQ(Row(3), "C:en:fr");
}

TEST(DocDictionaries, ClosingReportsAUserDictionaryThatWasNotSaved)
{
    DocOptions options;
    docfixtures::CreateSampleSettings(options);
    ASSERT_TRUE(DocOpenDictionaries(options, nullptr, nullptr));
    // A changed user dictionary that cannot be written.
    testsupport::TempDir folder;
    UserDictionary& user
        = userfixtures::AttachToSlot(folder, options.context.setIndex, 0, 5, kSlotUser);
    // The item is added while the dictionary can still be written; readOnly follows, so that the
    // close meets a change it cannot save.
    UsrAppendItem(user, "mine", {});
    user.readOnly = true;
    // False reports the failed save only; the set is closed all the same, as the index of -1
    // shows.
    EXPECT_FALSE(DocCloseDictionaries(options));
    EXPECT_EQ(options.context.setIndex, -1);
}

} // namespace
