// The user dictionary and user theme panels on the sample skin and the sample set.

#include "tests/app/actions/PanelsFixture.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/models/CKvListDataModel.h"

namespace pdkdoctest {
namespace {

using UserDictionaryPanels = PanelsTest;

std::u16string EditText(CKvBaseEdit* edit)
{
    std::u16string text(64, u'\0');
    edit->GetText(text.data(), INT(text.size()));
    return text.c_str();
}

TEST_F(UserDictionaryPanels, OpeningTwicePreparesOnceAndRefillsTheList)
{
    Run(u"ShowUsrDict");
    PdkUserPanel& panel = m_userPanels.dictionary;
    ASSERT_TRUE(panel.frame);
    ASSERT_TRUE(panel.list);
    ASSERT_TRUE(panel.edit);
    EXPECT_TRUE(panel.frame->IsVisible(false));
    EXPECT_TRUE(panel.prepared);
    CKvListDataModel* model = panel.list->GetModel();
    ASSERT_TRUE(model);
    // Something typed and a row left over: the next opening empties the edit and refills.
    panel.edit->SetText(u"typed", false);
    panel.list->AddItem(u"stale row", nullptr, false);
    Run(u"ShowUsrDict");
    EXPECT_EQ(panel.list->GetModel(), model); // the model was given once
    EXPECT_EQ(EditText(panel.edit), u"");
    EXPECT_EQ(panel.list->GetModel()->GetCount(), 0); // the sample set has no user items
    Run(u"ShowUsrThm");
    ASSERT_TRUE(m_userPanels.themes.frame);
    EXPECT_TRUE(m_userPanels.themes.frame->IsVisible(false));
    EXPECT_NE(m_userPanels.themes.frame, panel.frame);
}

TEST_F(UserDictionaryPanels, OtherKindsSelectNeitherPanel)
{
    Run(u"ShowUsrDict");
    PdkUserPanel& panel = m_userPanels.dictionary;
    panel.edit->SetText(u"kept", false);
    for (const char16_t* kind : {u"36", u"0", u"-1"}) {
        Run(u"NewUsrThm", {{u"typ", kind}});
        Run(u"DelUsrThm", {{u"typ", kind}});
        Run(u"DoneUsrThm", {{u"typ", kind}});
    }
    EXPECT_EQ(EditText(panel.edit), u"kept");
    EXPECT_EQ(pdkactions::UserPanelOf(36), nullptr);
    EXPECT_EQ(pdkactions::UserPanelOf(43), &m_userPanels.dictionary);
    EXPECT_EQ(pdkactions::UserPanelOf(35), &m_userPanels.themes);
}

TEST_F(UserDictionaryPanels, DeletingFromAnEmptyListLeavesItEmpty)
{
    Run(u"ShowUsrThm");
    PdkUserPanel& panel = m_userPanels.themes;
    ASSERT_TRUE(panel.list);
    Run(u"DelUsrThm", {{u"typ", u"35"}});
    EXPECT_EQ(panel.list->GetModel()->GetCount(), 0);
    // Without a user dictionary a new item cannot be made: the list stays as it is and the edit
    // is emptied.
    panel.edit->SetText(u"text", false);
    Run(u"NewUsrThm", {{u"typ", u"35"}});
    EXPECT_EQ(panel.list->GetModel()->GetCount(), 0);
    EXPECT_EQ(EditText(panel.edit), u"");
}

} // namespace
} // namespace pdkdoctest
