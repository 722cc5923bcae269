// User dictionaries open through the dictionary set: named slots, the slots the configuration
// adds, files created or imported when missing, and damaged files left alone.

#include "engine/dict/DictionarySet.h"
#include "engine/search/UserDictionary.h"
#include "engine/search/UserImport.h"
#include "tests/engine/dict/DictFixtures.h"
#include "tests/engine/search/UserDictFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class UserSlotTest : public testing::Test {
protected:
    void SetUp() override
    {
        dictfixtures::WriteDictionary(m_dir, "xx-yy-words", "entry word\n");
        const std::string folder = m_dir.Path() + "/";
        dictfixtures::UseDataFolder(folder);
        EngineConfig& config = DictEngineConfig();
        std::memset(config.userFolder, 0, sizeof config.userFolder);
        std::memcpy(config.userFolder, folder.c_str(), folder.size());
        DictOpen("", nullptr);
    }
    void TearDown() override
    {
        DictEngineConfig().flags = 0;
        while (DictIsOpen())
            DictClose();
    }

    testsupport::TempDir m_dir;
};

TEST_F(UserSlotTest, ConfiguredSlotsAreCreatedOrImported)
{
    userfixtures::WriteBytes(m_dir.File("xxyy-usr.udr"), "#imported\nline\n");
    UsrSetImportCharacters("", nullptr);
    DictEngineConfig().flags
        = kConfigAddUserSlot | kConfigAddUserRelations | kConfigCreateUserFiles;
    const int set = DictOpenSet("T:xx:yy:*xx-yy-words:::", nullptr);
    ASSERT_EQ(set, 0);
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
    UserDictionary reloaded;
    ASSERT_TRUE(UsrOpen(reloaded, m_dir.File("xxyy-rel.uth").c_str(), kUserTypeRelations));
    EXPECT_EQ(userfixtures::Lines(reloaded, 1), u"word\r\n");
}

TEST_F(UserSlotTest, NamedSlotsOpenAndDamagedFilesStayAsTheyAre)
{
    userfixtures::WriteBytes(m_dir.File("mine.udx"), "not a user dictionary");
    const int set = DictOpenSet("T:xx:yy:*xx-yy-words,%mine,#missing:::", nullptr);
    ASSERT_EQ(set, 0);
    DictionarySlot& mine = *DictGetSet(set)->Slot(0, 1);
    DictionarySlot& missing = *DictGetSet(set)->Slot(0, 2);
    EXPECT_EQ(mine.kind, kSlotUser) << "'%' is loaded as '+'";
    ASSERT_TRUE(mine.user && missing.user);
    EXPECT_TRUE(mine.user->readOnly);
    EXPECT_FALSE(missing.user->readOnly);
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("missing.uth"))) << "not created unasked";
    EXPECT_EQ(UsrAppendItem(*mine.user, "x", {}), 0u);
    DictCloseSet(set);
    EXPECT_EQ(userfixtures::ReadBytes(m_dir.File("mine.udx")), "not a user dictionary");
}

} // namespace
