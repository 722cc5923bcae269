// User items read and formatted by entry id: a set with a user dictionary slot ('+') and a user
// relations slot ('#'), items added through the user dictionary, then their headwords,
// translation lists, list lines and mark-up, before and after the dictionary is saved and read
// again, and ids that name slots or items that are missing or gone.

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/user/UserDictionary.h"
#include "engine/user/UserItem.h"
#include "tests/engine/dict/DictFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using dictfixtures::Show;

constexpr int kUserSlot = 1;
constexpr int kRelationsSlot = 2;
constexpr char kSpec[] = "T:xx:yy:*xx-yy-words,+xx-mine,#xx-rel:::";

// Every kind of line, two translations among them: the translations, the description and the
// collocation are numbered; an embedded code goes through the view's code template.
constexpr char16_t kHausFields[] = u"Haus\0Hauschen\0haUs\0coll\0rare";
constexpr char16_t kHausLines[] = u"=house\n=home <%informal>\n~a building\n%a note\n+home\n"
                                  u"-hut\n#at home = zu Hause\n?ein Haus = a house\nplain";
constexpr char kHausMarkup[]
    = "|d0|cX|s7|b+|l1Haus|l.|b.|s.|c.|d1|h1|hB, |cX|s7|b+Hauschen|b.|s.|c.|h1"
      "|cR|s4|fI[haUs]|f.|s.|c.|h1|cB|b-|s3(coll)|s.|b.|c.|h1|cA(rare)|c.|h1|n1|Ix"
      "|d2|cR 1.|c.|d3|l2house|l.|n1"
      "|d2|cR 2.|c.|d3|l2home |cG|i+informal|i.|c.|l.|n1"
      "|d2|cR 3.|c.|d3|l2|cAa building|c.|l.|n1"
      "|d3|cA|l2a note|l.|c.|n1"
      "|d3|l2home|l.|n1"
      "|d3|l2hut|l.|n1"
      "|d2|cR 4.|c.|d3|l1|b+|i+at home|i.|b.|l.|h1|l2zu Hause|l.|n1"
      "|d3|l1|b+|i+ein Haus|i.|b.|l.|h1|l2a house|l.|n1"
      "|d3|l2plain|l.|n1";

class UserEntryTest : public testing::Test {
protected:
    void SetUp() override
    {
        dictfixtures::WriteDictionary(m_dir, "xx-yy-words", "entry word\n");
        const std::string folder = m_dir.Path() + "/";
        dictfixtures::UseDataFolder(folder);
        dictfixtures::UseUserFolder(folder);
        DictOpen("", nullptr);
        OpenSet();
    }
    void TearDown() override
    {
        while (DictIsOpen())
            DictClose();
    }

    void OpenSet()
    {
        m_context.setIndex = DictOpenSet(kSpec, nullptr);
        ASSERT_EQ(m_context.setIndex, 0);
        ASSERT_NE(Slot(kUserSlot).user, nullptr);
        ASSERT_NE(Slot(kRelationsSlot).user, nullptr);
    }
    DictionarySlot& Slot(int slot) { return *DictGetSet(m_context.setIndex)->Slot(0, slot); }
    UserDictionary& User(int slot) { return *Slot(slot).user; }

    std::uint32_t Add(int slot, const char* headword, const char* letters,
        std::u16string_view fields, std::u16string_view lines)
    {
        const std::uint32_t number = UsrAppendItem(User(slot), headword, {});
        EXPECT_NE(number, 0u) << headword;
        EXPECT_TRUE(UsrStoreItem(
            User(slot), number, nullptr, letters, std::u16string(fields), std::u16string(lines)))
            << headword;
        return EntryIdMake(0, slot, number);
    }
    void AddItems()
    {
        m_haus = Add(kUserSlot, "haus", "evpsi", {kHausFields, std::size(kHausFields)}, kHausLines);
        m_bank = Add(kUserSlot, "bank", "", u"",
            u"=house, home; (the) building\n=home\n~not this\n+synonym");
        m_group = Add(kRelationsSlot, "grp", "", u"", u"=one\n=two");
    }

    std::string Format(std::uint32_t id, FormatRequest request = {})
    {
        std::array<char16_t, 2048> out;
        out.fill(u'x');
        const std::size_t length = EntrFormatView(m_context, request, id, out.data(), out.size());
        EXPECT_EQ(out[length], 0) << "terminated";
        return Show(std::u16string_view(out.data(), length));
    }
    std::string Headword(std::uint32_t id)
    {
        char headword[kEntryHeadwordSize] = "x";
        GetEntryHeadword(m_context.setIndex, id, headword, sizeof headword, false);
        return headword;
    }
    std::u16string HeadwordText(std::uint32_t id)
    {
        std::array<char16_t, 64> text;
        text.fill(u'x');
        EntrGetHeadwordText(m_context, id, text.data(), text.size());
        return text.data();
    }
    std::vector<std::u16string> Translations(std::uint32_t id, int maxWords = 0)
    {
        std::array<char16_t, 1024> list;
        list.fill(u'x');
        int count = -1;
        EntrGetTranslationList(m_context, id, list.data(), list.size(), &count, maxWords);
        EXPECT_EQ(list[0] == 0, count == 0);
        return dictfixtures::Words(list.data(), count);
    }
    std::string ListLine(std::uint32_t id)
    {
        std::array<char16_t, 256> line;
        line.fill(u'x');
        EntrFormatListItem(m_context, id, line.data(), line.size());
        return Show(line.data());
    }

    testsupport::TempDir m_dir;
    LookupContext m_context;
    std::uint32_t m_haus = 0;
    std::uint32_t m_bank = 0;
    std::uint32_t m_group = 0;
};

// The fields stand in the heading; each line goes through the template of its first character,
// and a line the view has no template for shows as a translation.
TEST_F(UserEntryTest, UserItemsFormatByTheirLines)
{
    AddItems();
    EXPECT_EQ(Format(m_haus), kHausMarkup);
    FormatRequest asDefault;
    asDefault.view = 1; // "vn_def", which a user dictionary shows through "vn_usr"
    EXPECT_EQ(Format(m_haus, asDefault), kHausMarkup);
    EXPECT_EQ(Format(m_bank),
        "|d0|cX|s7|b+|l1bank|l.|b.|s.|c.|d1|h1|n1|Ix"
        "|d2|cR 1.|c.|d3|l2house, home; (the) building|l.|n1"
        "|d2|cR 2.|c.|d3|l2home|l.|n1"
        "|d2|cR 3.|c.|d3|l2|cAnot this|c.|l.|n1"
        "|d3|l2synonym|l.|n1");
    // User relations keep the slot's default view.
    EXPECT_EQ(Format(m_group),
        "|d0|cX|s6|b+|l1grp|l.|b.|s.|c.|x1|n1|cE 1.|c.|d3|l2one|l.|n1|cE 2.|c.|d3|l2two|l.|n1");

    // With markers: the entry marker, then the direction and slot of the item.
    m_context.flags = kContextMarkers;
    EXPECT_EQ(Format(m_bank).substr(0, 18), "|I{v=}|I{d=+1}|d0|");
    m_context.flags = 0;

    // Saved and read again, the items come from the file (numbered in sorted order).
    DictCloseSet(m_context.setIndex);
    OpenSet();
    const std::uint32_t haus = UsrFindItem(User(kUserSlot), "haus");
    ASSERT_NE(haus, 0u);
    EXPECT_EQ(User(kUserSlot).Item(haus)->flags & kUserItemInMemory, 0);
    EXPECT_EQ(Format(EntryIdMake(0, kUserSlot, haus)), kHausMarkup);
}

// Headwords, translation lists and list lines by entry id.
TEST_F(UserEntryTest, HeadwordsAndTranslationsByEntryId)
{
    AddItems();
    EXPECT_EQ(Headword(m_haus), "haus");
    EXPECT_EQ(Headword(m_group), "grp");
    EXPECT_EQ(HeadwordText(m_bank), u"bank");
    m_context.flags = kContextDirectionMark;
    m_context.direction = 1;
    EXPECT_EQ(HeadwordText(m_bank), u"bank ~");
    m_context.flags = 0;

    // The lines that begin with '=' are split like a dictionary's translations; "home <%...>"
    // repeats "home" once its code span is left out.
    EXPECT_EQ(Translations(m_bank),
        (std::vector<std::u16string> {u"house", u"home", u"building", u"the building"}));
    EXPECT_EQ(Translations(m_bank, 1), (std::vector<std::u16string> {u"house"}));
    EXPECT_EQ(Translations(m_haus), (std::vector<std::u16string> {u"house", u"home"}));
    EXPECT_TRUE(Translations(m_group).empty()) << "user relations have no translations";
    std::u16string house = u"house";
    EXPECT_TRUE(EntrHasTranslation(m_context, m_bank, house.c_str()));

    EXPECT_EQ(ListLine(m_haus), "haus");
    EXPECT_EQ(ListLine(m_group), "") << "list lines show user dictionary items only";
}

// Ids kept in histories and links name slots and items that may be gone: every read gives an
// empty text and no words, never a read outside a table.
TEST_F(UserEntryTest, IdsOfMissingOrClosedUserSlotsGiveNothing)
{
    AddItems();
    const std::uint32_t deleted = Add(kUserSlot, "gone", "", u"", u"=weg");
    ASSERT_TRUE(UsrMarkItemDeleted(User(kUserSlot), EntryIdDecode(deleted).number));

    struct Case {
        const char* what;
        std::uint32_t id;
    };
    const Case ids[] = {
        {"a slot not loaded", EntryIdMake(0, 5, 1)},
        {"the last slot number", EntryIdMake(0, 31, 1)},
        {"a slot number above 31", 0x7F000001u},
        {"the other direction, which has no slots", EntryIdMake(1, kUserSlot, 1)},
        {"item 0", EntryIdMake(0, kUserSlot, 0)},
        {"an item past the count", EntryIdMake(0, kUserSlot, 4)},
        {"the largest item number", EntryIdMake(0, kUserSlot, kEntryNumberMask - 1)},
        {"a deleted item", deleted},
        {"a special id in a user slot", m_haus | kEntrySpecial},
        {"a relations item past the count", EntryIdMake(0, kRelationsSlot, 2)},
    };
    const auto expectNothing = [&](const Case& c) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Headword(c.id), "");
        EXPECT_EQ(HeadwordText(c.id), u"");
        EXPECT_TRUE(Translations(c.id).empty());
        EXPECT_EQ(Format(c.id), "");
        if (!(m_context.flags & kContextMarkers)) { // a list line always opens with its marker
            EXPECT_EQ(ListLine(c.id), "");
        }
    };
    for (const std::uint8_t flags : {std::uint8_t {0}, kContextMarkers}) {
        m_context.flags = flags;
        for (const Case& c : ids)
            expectNothing(c);
    }

    // The slot unloaded, then the whole set closed, then a set index out of range.
    UnloadSlotFiles(kSlotUser, 0, kUserSlot, m_context.setIndex);
    EXPECT_EQ(Slot(kUserSlot).kind, 0);
    expectNothing({"an unloaded slot", m_haus});
    EXPECT_EQ(Headword(m_group), "grp") << "the other user slot stays";
    DictCloseSet(m_context.setIndex);
    expectNothing({"a closed set", m_group});
    m_context.setIndex = kDictMaxSets;
    expectNothing({"a set index out of range", m_group});
}

} // namespace
