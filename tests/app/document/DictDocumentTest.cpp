/*
 * Checks how a document object answers on lookup direction, option loading, sound and user
 * dictionary items, mostly through return values and the state read back afterwards. Tests that
 * need an open set call Start, which builds a fresh settings table, loads the settings and opens
 * the sample set. Registry values and engine flags therefore have to be in place before that call.
 * The settings table, the engine flags and the open sets are shared outside the document, and the
 * fixture's destructor clears them between tests.
 */
#include "app/document/KelvorDocument.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/doc/SettingsTable.h"
#include "engine/user/UserDictionary.h"
#include "tests/app/document/DocumentFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace doctest {
namespace {

TEST_F(DocumentTest, TheDirectionTogglesUnlessBothLanguagesAreTheSame)
{
    {
        // With no set open, both setters answer -1, which cannot be mistaken for direction 0 or 1,
        // while the getter still reads 0.
        CKvKelvorDocument closed;
        EXPECT_EQ(closed.ToggleDirection(), -1);
        EXPECT_EQ(closed.SetLookupDirection(1), -1);
        EXPECT_EQ(closed.GetDirection(), 0);
    }
    CKvKelvorDocument& document = Start();
    ASSERT_TRUE(document.IsOpen());
    EXPECT_EQ(document.GetDirection(), 0);
    EXPECT_EQ(document.ToggleDirection(), 1);
    EXPECT_EQ(document.ToggleDirection(), 0);
    EXPECT_EQ(document.SetLookupDirection(1), 0); // answers the direction before
    EXPECT_EQ(document.GetDirection(), 1);
    EXPECT_EQ(document.SetLookupDirection(1), 1);
    EXPECT_EQ(document.GetDirection(), 1);
    std::array<WCHAR, 8> language {};
    // The last argument picks the direction, not the document's current one: that is 1 here, yet 0
    // still yields "en".
    EXPECT_EQ(std::u16string(document.GetSourceLanguage(language.data(), 8, 0)), u"en");
    EXPECT_EQ(std::u16string(document.GetSourceLanguage(language.data(), 8, 1)), u"de");
    EXPECT_EQ(document.GetSourceLanguage(nullptr, 8, 1), nullptr);

    // A special entry has no direction of its own.
    document.GetOptions().context.currentEntry = kEntrySpecial | 1;
    // The stored direction stays 1 underneath: once currentEntry is 0 again, the checks below read
    // 1, so this toggle changed nothing.
    EXPECT_EQ(document.GetDirection(), 0);
    EXPECT_EQ(document.ToggleDirection(), 0);
    document.GetOptions().context.currentEntry = 0;

    // A set whose two languages are the same keeps its direction.
    DictionarySet* set = DictGetSet(document.GetSlotTableIndex());
    ASSERT_TRUE(set);
    // This writes into the open set itself, so the document sees equal languages at once. The size
    // is that of lang2, so lang1 must be at least as large.
    std::memcpy(set->lang2, set->lang1, sizeof set->lang2);
    EXPECT_EQ(document.ToggleDirection(), 1);
    // The answer is the direction before the call, so 1 alone would not show a refusal; the next
    // line does, as 0 was asked for and 1 remains.
    EXPECT_EQ(document.SetLookupDirection(0), 1);
    EXPECT_EQ(document.GetDirection(), 1);
}

TEST_F(DocumentTest, TheRelationsFlagFollowsTheStarOfTheRelationOptions)
{
    EXPECT_TRUE(Start().GetRelationsFlag()); // "STUMCO*" by default
    m_document->CloseDocument();
    // Written before Start, because the new table takes its values when the settings are loaded.
    // "STU" has no star, so the flag turns false.
    SetRegistryText(HKEY_CURRENT_USER, kDefaultKey, u"OptRels", u"STU");
    EXPECT_FALSE(Start().GetRelationsFlag());
    // Without loading the options nothing is read or opened.
    m_document = std::make_unique<CKvKelvorDocument>();
    CreateTable();
    // The answer is 1 although no set was opened, so success here does not mean the document is
    // open; callers must ask IsOpen.
    EXPECT_EQ(m_document->LoadOptions(0, 0, 1, 1), 1);
    EXPECT_FALSE(m_document->IsOpen());
}

TEST_F(DocumentTest, TheLoadOptionsOwnBranchMakesATableOfItsOwn)
{
    SetRegistryText(HKEY_CURRENT_USER, kDefaultKey, u"ActLang", u"de");
    m_document = std::make_unique<CKvKelvorDocument>();
    // The second argument is 1 where Start passes 0, and CreateTable is not called first:
    // LoadOptions has to make the table itself and also read "de" from the registry.
    EXPECT_EQ(m_document->LoadOptions(1, 1, 1, 1), 1);
    EXPECT_TRUE(DocConfigExists());
    EXPECT_EQ(std::string(DocConfigGet("ActLang", 0)), "de");
    EXPECT_EQ(DocConfigGet("OptView", 0), nullptr); // no application rows in this table
    EXPECT_TRUE(m_document->IsOpen());
}

TEST_F(DocumentTest, RecorderAndVolumeOfTheSilentPlayer)
{
    CKvKelvorDocument document;
    // Recording fails without a device; the failure is answered, not hidden.
    EXPECT_NE(document.RecordCommand(0, 1), 0);
    EXPECT_NE(document.RecordCommand(2, 1), 0);
    EXPECT_EQ(document.RecordCommand(5, 1), 3); // unknown commands answer command - 2
    EXPECT_EQ(document.RecordCommand(-1, 1), -3);
    INT low = -1;
    INT high = -1;
    ASSERT_TRUE(document.GetVolumeRange(&low, &high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 65535);
    // Too large a volume is accepted and limited to the top of the range: 70000 reads back as
    // 65535, not as 4464, which cutting it to 16 bits would give.
    EXPECT_TRUE(document.SetVolumeOut(70000));
    INT volume = 0;
    ASSERT_TRUE(document.GetVolumeOut(&volume));
    EXPECT_EQ(volume, 65535);
    EXPECT_TRUE(document.SetVolumeOut(1000));
    ASSERT_TRUE(document.GetVolumeOut(&volume));
    EXPECT_EQ(volume, 1000);
    EXPECT_FALSE(document.HasSound(1));
}

TEST_F(DocumentTest, UserItemsKeepTheirCharactersAndStepWithinTheirDictionary)
{
    testsupport::TempDir user;
    SetRegistryText(HKEY_CURRENT_USER, kDefaultKey, u"DirUsr", Wide(user.Path() + "/"));
    // Set before Start, since the set is opened there and needs the user slot for AddUserItem to
    // work.
    DictEngineConfig().flags
        = kConfigAddUserSlot | kConfigAddUserRelations | kConfigCreateUserFiles;
    CKvKelvorDocument& document = Start();
    ASSERT_TRUE(document.IsOpen());
    document.GetOptions().context.direction = 0;
    const EntryId first = document.AddUserItem();
    const EntryId second = document.AddUserItem();
    ASSERT_NE(first, 0u);
    ASSERT_EQ(second, first + 1);
    // Letters outside any one code page survive the store.
    EXPECT_TRUE(
        document.StoreUserItem(first, u"\u010daj \u0436", "T", std::u16string(u"tea\0", 4), u""));
    // The length 6 counts the five letters of "Zebra" and the zero after them; without it the
    // string would end before that zero.
    EXPECT_TRUE(document.StoreUserItem(second, u"zebra", "T", std::u16string(u"Zebra\0", 6), u""));
    std::array<WCHAR, 64> headword {};
    document.GetHeadword(headword.data(), 64, INT(first));
    EXPECT_EQ(std::u16string(headword.data()), u"\u010daj \u0436");

    // Steps stay inside the user dictionary.
    CKvEntryWnd* window = MakeWindow();
    ASSERT_TRUE(window);
    document.ShowEntry(second, 8, 30, window);
    document.AlphaNext(window);
    // The second item is the last one, so stepping forward stays on it; stepping back reaches the
    // first and then stays there too.
    EXPECT_EQ(window->GetEntryIndex(), second);
    document.AlphaPrev(window);
    EXPECT_EQ(window->GetEntryIndex(), first);
    document.AlphaPrev(window);
    EXPECT_EQ(window->GetEntryIndex(), first);

    EXPECT_TRUE(document.MarkUserItem(second));
    EXPECT_TRUE(document.DeleteUserItem(first));
    // Here 0 means success, unlike the mark and delete calls above, which answer true.
    EXPECT_EQ(document.SaveUserDictionaries(), 0);
    EXPECT_EQ(document.GetDirection(), 0);
    // Closed by hand because the local folder object is destroyed when the test body ends, before
    // the fixture's destructor releases the document.
    document.CloseDocument();
    DictEngineConfig().flags = 0;
}

} // namespace
} // namespace doctest
