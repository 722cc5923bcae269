// User dictionaries open through the dictionary set: named slots, the slots the configuration
// adds, files created or imported when missing, and damaged files left alone.

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/user/UserDictionary.h"
#include "engine/user/UserImport.h"
#include "tests/engine/dict/DictFixtures.h"
#include "tests/engine/user/UserDictFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Opens dictionary sets with user dictionaries in their slots and checks which files get opened,
// imported, created or left alone. SetUp makes one temporary folder both the data and the user
// folder, so whatever a test writes there before DictOpenSet is what the slots find. Slot 0 holds
// the dictionary xx-yy-words and the user slots follow from 1. Configuration flags must be set
// before the set is opened, and changed files are read back after DictCloseSet, because closing
// saves them.
class UserSlotTest : public testing::Test {
protected:
    void SetUp() override
    {
        dictfixtures::WriteDictionary(m_dir, "xx-yy-words", "entry word\n");
        const std::string folder = m_dir.Path() + "/";
        dictfixtures::UseDataFolder(folder);
        dictfixtures::UseUserFolder(folder);
        DictOpen("", nullptr);
    }
    void TearDown() override
    {
        // The configuration outlives a test, so flags left set here would add user slots to the
        // sets of the next one.
        DictEngineConfig().flags = 0;
        // Closes until nothing is open, while m_dir still exists; members are destroyed after
        // TearDown.
        while (DictIsOpen())
            DictClose();
    }

    testsupport::TempDir m_dir;
};

TEST_F(UserSlotTest, ConfiguredSlotsAreCreatedOrImported)
{
    // Must exist before the set opens, since the import runs inside DictOpenSet: "#imported"
    // becomes the headword of item 1 and "line" its text.
    userfixtures::WriteBytes(m_dir.File("xxyy-usr.udr"), "#imported\nline\n");
    UsrSetImportCharacters("", nullptr);
    // The first two flags add the slots, the third lets their missing files be written.
    DictEngineConfig().flags
        = kConfigAddUserSlot | kConfigAddUserRelations | kConfigCreateUserFiles;
    const int set = DictOpenSet("T:xx:yy:*xx-yy-words:::", nullptr);
    ASSERT_EQ(set, 0);
    // The configured slots come after the one named slot: user dictionary in 1, relations in 2.
    DictionarySlot& user = *DictGetSet(set)->Slot(0, 1);
    DictionarySlot& relations = *DictGetSet(set)->Slot(0, 2);
    EXPECT_EQ(user.kind, kSlotUser);
    EXPECT_EQ(relations.kind, kSlotUserRelations);
    ASSERT_TRUE(user.user && relations.user);
    EXPECT_EQ(user.user->type, kUserTypeDictionary);
    EXPECT_EQ(relations.user->type, kUserTypeRelations);
    EXPECT_EQ(userfixtures::Headword(*user.user, 1), "imported");
    EXPECT_EQ(userfixtures::Lines(*user.user, 1), u"line\r\n");
    EXPECT_EQ(user.user->modifications, 0u) << "written at once";
    EXPECT_TRUE(std::filesystem::exists(m_dir.File("xxyy-usr.udx")));
    EXPECT_TRUE(std::filesystem::exists(m_dir.File("xxyy-rel.uth"))) << "created empty";

    // Changes are saved when the set closes.
    userfixtures::Add(*relations.user, "$History", u"word");
    DictCloseSet(set);
    // A separate object read from the file shows what reached the disk, not what the closed slot
    // held in memory.
    UserDictionary reloaded;
    ASSERT_TRUE(UsrOpen(reloaded, m_dir.File("xxyy-rel.uth").c_str(), kUserTypeRelations));
    EXPECT_EQ(userfixtures::Lines(reloaded, 1), u"word\r\n");
}

TEST_F(UserSlotTest, NamedSlotsOpenAndDamagedFilesStayAsTheyAre)
{
    userfixtures::WriteBytes(m_dir.File("mine.udx"), "not a user dictionary");
    // The prefix picks the kind of user file: '%' looks for mine.udx, '#' for missing.uth.
    const int set = DictOpenSet("T:xx:yy:*xx-yy-words,%mine,#missing:::", nullptr);
    ASSERT_EQ(set, 0);
    DictionarySlot& mine = *DictGetSet(set)->Slot(0, 1);
    DictionarySlot& missing = *DictGetSet(set)->Slot(0, 2);
    EXPECT_EQ(mine.kind, kSlotUser) << "'%' is loaded as '+'";
    ASSERT_TRUE(mine.user && missing.user);
    EXPECT_TRUE(mine.user->readOnly);
    EXPECT_FALSE(missing.user->readOnly);
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("missing.uth"))) << "not created unasked";
    // Item numbers start at 1, so 0 means the append was refused; the read-only slot then has
    // nothing to save over the damaged file.
    EXPECT_EQ(UsrAppendItem(*mine.user, "x", {}), 0u);
    DictCloseSet(set);
    EXPECT_EQ(userfixtures::ReadBytes(m_dir.File("mine.udx")), "not a user dictionary");
}

// A user item shows through the user view: its fields in the heading, then its lines by their
// first character, the translations, descriptions and collocations numbered.
TEST_F(UserSlotTest, UserItemsFormatThroughTheUserView)
{
    DictEngineConfig().flags = kConfigAddUserSlot | kConfigCreateUserFiles;
    const int set = DictOpenSet("T:xx:yy:*xx-yy-words:::", nullptr);
    ASSERT_EQ(set, 0);
    UserDictionary& user = *DictGetSet(set)->Slot(0, 1)->user;
    const std::uint32_t number = UsrAppendItem(user, "haus", {});
    // The length 10 is needed because the fields are separated by nulls: "haUs" and "noun" with a
    // null after each. Without it the string would end after "haUs".
    ASSERT_TRUE(UsrStoreItem(user, number, nullptr, "pm", std::u16string(u"haUs\0noun\0", 10),
        u"=house\n=home\n~a building\n#at home = zu Hause\n%informal\nplain"));
    const std::uint32_t single = UsrAppendItem(user, "rot", {});
    ASSERT_TRUE(UsrStoreItem(user, single, nullptr, "", u"", u"=red\n?rot sehen = to see red"));

    LookupContext context;
    context.setIndex = set;
    FormatRequest request;
    std::array<char16_t, 1024> out {};
    // Turns each markup code into '|' so the expected texts stay readable; narrowing to char works
    // because the items are plain ASCII.
    const auto shown = [&](std::uint32_t item) {
        EntrFormatView(context, request, EntryIdMake(0, 1, item), out.data(), out.size());
        std::string text;
        for (const char16_t* p = out.data(); *p; ++p)
            text += *p == kMarkupCode ? '|' : static_cast<char>(*p);
        return text;
    };
    EXPECT_EQ(shown(number),
        "|d0|cX|s7|b+|l1haus|l.|b.|s.|c.|d1|h1|cR|s4|fI[haUs]|f.|s.|c.|h1|cG|i+noun|i.|c.|h1|n1|Ix"
        "|d2|cR 1.|c.|d3|l2house|l.|n1|d2|cR 2.|c.|d3|l2home|l.|n1"
        "|d2|cR 3.|c.|d3|l2|cAa building|c.|l.|n1"
        "|d2|cR 4.|c.|d3|l1|b+|i+at home|i.|b.|l.|h1|l2zu Hause|l.|n1"
        "|d3|cA|l2informal|l.|c.|n1|d3|l2plain|l.|n1");
    // One translation alone is not numbered; "?" is an example pair.
    EXPECT_EQ(shown(single),
        "|d0|cX|s7|b+|l1rot|l.|b.|s.|c.|d1|h1|n1|Ix|d3|l2red|l.|n1"
        "|d3|l1|b+|i+rot sehen|i.|b.|l.|h1|l2to see red|l.|n1");
    // An item number that does not exist gives length 0 and also empties the buffer, which still
    // held the previous item's text.
    EXPECT_EQ(EntrFormatView(context, request, EntryIdMake(0, 1, 99), out.data(), out.size()), 0u);
    EXPECT_EQ(out[0], 0);
    DictCloseSet(set);
}

} // namespace
