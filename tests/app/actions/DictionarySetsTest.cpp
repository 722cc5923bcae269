// The dictionary sets editor on the sample skin and the sample sets: scripted sequences of the
// panel's actions and the "Dict" rows they leave.

#include "engine/doc/DocOptions.h"
#include "engine/doc/SettingsTable.h"
#include "tests/app/actions/PanelsFixture.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/models/CKvListDataModel.h"

#include <cstring>
#include <set>

namespace pdkdoctest {
namespace {

class DictionarySets : public PanelsTest {
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        ASSERT_TRUE(m_builder->BuildFrame(u"DictSetFrm"));
    }
    std::string Row(int index)
    {
        const char* value = DocConfigGet("Dict", index);
        return value ? value : "";
    }
    INT Items() { return m_dictionarySets.list->GetModel()->GetCount(); }
    void Select(INT item) { m_dictionarySets.list->SetSelectedIndex(item, false); }
    std::vector<std::u16string> TreeTexts(CKvTree* tree)
    {
        std::vector<std::u16string> texts;
        for (KvTreeNode item = tree->GetFirstChild(kTreeNodeRoot); item;
             item = tree->GetNextSibling(item)) {
            std::u16string text(128, u'\0');
            tree->GetItemText(item, text.data(), INT(text.size()));
            texts.push_back(text.c_str());
        }
        return texts;
    }
};

TEST_F(DictionarySets, TheEditorListsTheSetsAndTheInstalledLanguages)
{
    Run(u"InitDictSet");
    ASSERT_TRUE(m_dictionarySets.list);
    EXPECT_EQ(Items(), 2);
    EXPECT_EQ(m_dictionarySets.list->GetSelectedIndex(), 0);
    ASSERT_TRUE(m_dictionarySets.source);
    EXPECT_GE(m_dictionarySets.source->GetItemCount(), 2); // "de" and "en"
    EXPECT_NE(std::find(m_dictionarySets.languages.begin(), m_dictionarySets.languages.end(), "de"),
        m_dictionarySets.languages.end());
    EXPECT_TRUE(m_dictionarySets.notice.empty());
    // The first direction's dictionaries in the trees, by the short names their descriptions
    // give them in the interface language.
    Run(u"InitDictOrd", {{u"way", u"0"}});
    const std::vector<std::u16string> firstDirection {u"Sample EN-DE", u"Grammar EN", u"Mine EN-DE"};
    EXPECT_EQ(TreeTexts(m_dictionarySets.inUse), firstDirection);
    EXPECT_TRUE(TreeTexts(m_dictionarySets.switchedOff).empty());
    // Switched off, one after the other, in order.
    for (std::size_t i = 0; i < firstDirection.size(); ++i) {
        m_dictionarySets.inUse->SelectItem(
            m_dictionarySets.inUse->GetFirstChild(kTreeNodeRoot), false);
        Run(u"ListItemRight");
    }
    EXPECT_TRUE(TreeTexts(m_dictionarySets.inUse).empty());
    EXPECT_EQ(TreeTexts(m_dictionarySets.switchedOff), firstDirection);
    Run(u"ApplyDictOrd");
    Run(u"ApplyDictSet");
    // The first direction lists no dictionary in use and the sample one switched off.
    EXPECT_NE(Row(0).find(":en:de::"), std::string::npos) << Row(0);
    EXPECT_NE(Row(0).find("en-de-sample"), std::string::npos) << Row(0);
}

TEST_F(DictionarySets, AddDeleteAddApplyKeepsEverySetOnce)
{
    Run(u"InitDictSet");
    m_dictionarySets.source->SetText(u"en", false);
    m_dictionarySets.target->SetText(u"fr", false);
    Run(u"AddNewDictSet"); // index 2
    EXPECT_EQ(Items(), 3);
    EXPECT_EQ(m_dictionarySets.list->GetSelectedIndex(), 2);
    m_dictionarySets.list->SetItemText(2, u"Third");
    Select(1);
    Run(u"DeleteDictSet"); // the German-English set goes; index 1 is free
    EXPECT_EQ(Items(), 2);
    m_dictionarySets.target->SetText(u"it", false);
    Run(u"AddNewDictSet"); // takes index 1, not 2, which "Third" still uses
    std::set<INT> indexes;
    for (INT item = 0; item < Items(); ++item)
        indexes.insert(pdkactions::SetIndexOfItem(m_dictionarySets.list, item));
    EXPECT_EQ(indexes, (std::set<INT> {0, 1, 2}));
    m_dictionarySets.list->SetItemText(2, u"Fourth");
    Run(u"ApplyDictSet");
    EXPECT_EQ(Row(0).rfind("English - German", 0), 0u) << Row(0);
    EXPECT_EQ(Row(1).rfind("Third:en:fr", 0), 0u) << Row(1);
    EXPECT_EQ(Row(2).rfind("Fourth:en:it", 0), 0u) << Row(2);
    EXPECT_EQ(Row(3), "");
    EXPECT_EQ(m_document->GetOptions().setCount, 3);
}

TEST_F(DictionarySets, ASixtyFifthSetIsRefusedEvenWhenTheButtonIsBypassed)
{
    Run(u"InitDictSet");
    for (int i = 0; i < 70; ++i)
        Run(u"AddNewDictSet");
    EXPECT_EQ(Items(), pdkactions::kMaxDictionarySets);
    ASSERT_TRUE(m_dictionarySets.newButton);
    EXPECT_TRUE(m_dictionarySets.newButton->IsDisabled());
    std::set<INT> indexes;
    for (INT item = 0; item < Items(); ++item)
        indexes.insert(pdkactions::SetIndexOfItem(m_dictionarySets.list, item));
    EXPECT_EQ(indexes.size(), std::size_t(pdkactions::kMaxDictionarySets));
    EXPECT_EQ(*indexes.rbegin(), pdkactions::kMaxDictionarySets - 1);
}

TEST_F(DictionarySets, NamesTheTreesNeverShowedAreKeptAndAnOverflowWritesNothing)
{
    // A set whose first direction lists a name without "-" and many that will not all fit the
    // switched-off list.
    std::string inUse;
    for (int i = 0; i < 30; ++i)
        inUse += (inUse.empty() ? "" : ",") + std::string("en-de-dictionary-number-") + std::to_string(i);
    DocConfigSet("Dict", 1, ("Many:en:de:" + inUse + ",plain:").c_str());
    Run(u"InitDictSet");
    Select(1);
    Run(u"InitDictOrd", {{u"way", u"0"}});
    auto& in = *m_dictionarySets.inUse;
    const std::vector<std::u16string> shown = TreeTexts(&in);
    EXPECT_GT(shown.size(), 10u);
    // Names no description knows show as they are.
    EXPECT_EQ(shown[0], u"en-de-dictionary-number-0");
    EXPECT_EQ(std::find(shown.begin(), shown.end(), u"plain"), shown.end());
    // Moving one and applying keeps "plain" after the shown names.
    in.SelectItem(in.GetFirstChild(kTreeNodeRoot), false);
    Run(u"ListItemDown", {{u"tree", u"DictListSel"}});
    Run(u"ApplyDictOrd");
    EXPECT_TRUE(m_dictionarySets.notice.empty());
    const SetSpec& spec = *m_dictionarySets.sets[1];
    const std::vector<std::string> names = pdkactions::NamesOfList(spec.directions[0].files, sizeof spec.directions[0].files);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "plain");
    EXPECT_EQ(names[0], "en-de-dictionary-number-1");
    // Every dictionary moved to the switched-off list (256 bytes) overflows it: nothing is
    // written for the direction and the user is told which did not fit.
    const SetSpecDirection before = spec.directions[0];
    while (in.GetFirstChild(kTreeNodeRoot)) {
        in.SelectItem(in.GetFirstChild(kTreeNodeRoot), false);
        Run(u"ListItemRight");
    }
    Run(u"ApplyDictOrd");
    EXPECT_EQ(std::memcmp(&before, &spec.directions[0], sizeof before), 0);
    EXPECT_NE(m_dictionarySets.notice.find(u"en-de-dictionary-number-"), std::u16string::npos);
}

TEST_F(DictionarySets, ARowThatCannotBeReadSurvivesWithTheRowsAfterIt)
{
    DocConfigSet("Dict", 1, "Broken row without languages");
    DocConfigSet("Dict", 2, "Third:en:fr");
    m_document->GetOptions().setCount = 3;
    Run(u"InitDictSet");
    EXPECT_EQ(Items(), 2); // the first and the third
    EXPECT_NE(m_dictionarySets.notice.find(u"row 2"), std::u16string::npos);
    Run(u"ApplyDictSet");
    EXPECT_EQ(Row(0).rfind("English - German", 0), 0u);
    EXPECT_EQ(Row(1).rfind("Third:en:fr", 0), 0u) << Row(1);
    EXPECT_EQ(Row(2), "Broken row without languages");
}

TEST_F(DictionarySets, ListMovesStopAtTheEndsAndDeletingTheLastSelectsTheNewLast)
{
    Run(u"InitDictSet");
    Select(0);
    Run(u"ListItemUp", {{u"list", u"DictList"}});
    EXPECT_EQ(pdkactions::SetIndexOfItem(m_dictionarySets.list, 0), 0);
    Run(u"ListItemDown", {{u"list", u"DictList"}});
    EXPECT_EQ(pdkactions::SetIndexOfItem(m_dictionarySets.list, 1), 0);
    EXPECT_EQ(m_dictionarySets.list->GetSelectedIndex(), 1);
    Run(u"DeleteDictSet");
    EXPECT_EQ(m_dictionarySets.list->GetSelectedIndex(), 0);
    Run(u"DeleteDictSet");
    EXPECT_EQ(Items(), 0);
    Run(u"DeleteDictSet"); // nothing selected: nothing happens
    // Applying with the current set removed falls back to set 0 (here: no set at all).
    m_document->GetOptions().activeSet = 1;
    Run(u"ApplyDictSet");
    EXPECT_EQ(m_document->GetOptions().activeSet, 0);
}


// "ActDict" left absurd in the settings (negative, huge, not a number, empty, past the sets):
// the sets editor and the drop-down list select a real set, the one the document uses, and
// neither rewrites the value.
TEST_F(DictionarySets, AbsurdActiveSetValuesSelectARealSetAndAreNotRewritten)
{
    struct Case {
        const char* stored;
        INT active;
    };
    const Case cases[] = {{"-3", 0}, {"999999", 0}, {"ZZZ!", 0}, {"", 0}, {"2", 0},
        {"99999999999999999999", 0}, {"1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        DocConfigSet("ActDict", 0, c.stored);
        OptLoadSettings(m_document->GetOptions());
        EXPECT_EQ(m_document->GetOptions().activeSet, c.active);
        Run(u"InitDictSet");
        ASSERT_TRUE(m_dictionarySets.list);
        EXPECT_EQ(Items(), 2);
        EXPECT_EQ(m_dictionarySets.list->GetSelectedIndex(), c.active);
        Run(u"ShowDictList", {{u"show", u"true"}});
        ASSERT_TRUE(m_dictionaryList.setsList);
        EXPECT_EQ(m_dictionaryList.setsList->GetSelectedIndex(), c.active);
        Run(u"ShowDictList", {{u"show", u"false"}});
        EXPECT_STREQ(DocConfigGet("ActDict", 0), c.stored);
    }
}

} // namespace
} // namespace pdkdoctest
