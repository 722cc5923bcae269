// The user dictionary and user theme panels on the sample skin and the sample set.

#include "app/actions/PanelSupport.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "tests/app/actions/PanelsFixture.h"
#include "tests/app/shell/IntegrationFixture.h"
#include "toolkit/cells/CKvListCellEditor.h"
#include "toolkit/controls/CKvEdit.h"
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

TEST(UserDictionaryFields, TheSixEditsReplaceTheirFieldsAndTheOthersAreKept)
{
    using namespace std::string_literals;
    struct Case {
        const char* what;
        PdkUserItemTexts shown;
        std::array<std::u16string, 6> edits; // morphology, form, pronunciation, style, variant,
                                             // information
        std::string letters;
        std::u16string fields;
    };
    const Case cases[] = {
        {"a new item takes the fields typed, in the fields' own order", {},
            {u"noun", u"", u"haUs", u"", u"", u"note"}, "mpi", u"noun\0haUs\0note\0"s},
        {"the entry and the other-field texts no edit shows stay",
            {"eo", u"head\0other\0"s, u"line\r\n"}, {u"", u"forms", u"", u"", u"", u""}, "efo",
            u"head\0forms\0other\0"s},
        {"an emptied edit drops its field", {"mp", u"verb\0pr\0"s, u""},
            {u"verb", u"", u"", u"", u"", u""}, "m", u"verb\0"s},
        {"nothing typed, nothing shown", {}, {}, "", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PdkUserItemTexts merged = pdkactions::MergeUserFields(c.shown, c.edits);
        EXPECT_EQ(merged.letters, c.letters);
        EXPECT_EQ(merged.fields, c.fields);
        EXPECT_EQ(merged.lines, c.shown.lines);
    }
}

TEST_F(UserDictionaryPanels, TheFieldEditsArePreparedAndStartHidden)
{
    Run(u"ShowUsrDict");
    for (std::size_t i = 0; i < m_userPanels.fields.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(m_userPanels.fields[i]);
        EXPECT_EQ(m_userPanels.fields[i]->GetMaxLength(), pdkactions::kUserFieldEditLimit);
        EXPECT_EQ(EditText(m_userPanels.fields[i]), u"");
    }
    ASSERT_TRUE(m_userPanels.advancedHide);
    EXPECT_TRUE(m_userPanels.advancedHide->IsSelected());
    auto* fields = pdkpanels::ByName<CKvContainer>(u"UsrAdvFields");
    ASSERT_TRUE(fields);
    EXPECT_FALSE(fields->IsVisible(false)) << "the check box hides the fields";
    // Nothing is shown, so nothing is written.
    EXPECT_EQ(m_userPanels.shownItem, 0u);
    EXPECT_TRUE(pdkactions::StoreUserItem(true));
}

// The user's own dictionary of the program as it ships: the sample set names one for each
// direction ("ende-usr" for English to German) in the user folder. A word added through the panel
// with its translation and fields is found and shown, and is there again after a restart.
class UserDictionaryOnSample : public integtest::IntegrationTest {
protected:
    std::string Act(const WCHAR* name, const PanelParams& params = {})
    {
        CKvAction action(nullptr, name, nullptr, nullptr);
        for (const auto& [key, value] : params)
            action.SetParam(key.c_str(), new CKvActionParam(value.c_str()));
        BYTE context[8] = {};
        WCHAR* result = CKvAppSI::Get()->RunAction(&action, context);
        const std::string text = result ? toolkittest::Narrow(result) : "<null>";
        KvFree(result);
        return text;
    }
    // The program closed (its settings and user data written) and started again on the same
    // folders.
    void Restart()
    {
        End();
        for (const char* folder : {"data", "lang", "morf"})
            std::filesystem::remove(m_temp.File("prog/") + folder);
        StartOnSample();
    }
    // The entry the main entry window shows, as text.
    static std::u16string ShownEntry()
    {
        CKvBaseEntryWnd* window = PdkBoundParts().dictEntry;
        return window ? std::u16string(window->GetTextBuffer(), std::size_t(window->GetTextBufferLength()))
                      : std::u16string();
    }
    static std::u16string TextOf(CKvBaseEdit* edit)
    {
        std::u16string text(512, u'\0');
        if (edit)
            edit->GetText(text.data(), INT(text.size()));
        return text.c_str();
    }
};

TEST_F(UserDictionaryOnSample, AWordOfTheUsersOwnIsFoundAndKeptOverARestart)
{
    StartOnSample();
    CPdkDoc* document = CPdkDoc::GetCurrentPdkDoc();
    ASSERT_TRUE(document && document->IsOpen());
    document->FindWord(u"zorbix", 0, 0, 0);
    EXPECT_EQ(ShownEntry().find(u"Zauberding"), std::u16string::npos);

    // The panel: an empty list; a new item named in its cell, its translation and two fields.
    Act(u"ShowUsrDict");
    PdkUserPanelsState* state = pdkactions::UserPanelsRecord();
    ASSERT_TRUE(state && state->dictionary.frame && state->dictionary.list && state->dictionary.edit);
    CKvListExt* list = state->dictionary.list;
    EXPECT_TRUE(state->dictionary.frame->IsVisible(false));
    EXPECT_EQ(list->GetModel()->GetCount(), 0);
    Act(u"NewUsrThm", {{u"typ", u"43"}});
    ASSERT_EQ(list->GetModel()->GetCount(), 1);
    ASSERT_EQ(list->GetSelectedIndex(), 0);
    CKvListCellEditor* cell = list->GetEditor();
    ASSERT_TRUE(cell && cell->GetEdit());
    cell->GetEdit()->SetText(u"zorbix", false);
    state->dictionary.edit->SetText(u"=Zauberding", true);
    ASSERT_TRUE(state->fields[0] && state->fields[2]);
    state->fields[0]->SetText(u"noun", true); // the morphology field
    state->fields[2]->SetText(u"zOrbIks", true); // the pronunciation field
    Act(u"DoneUsrThm", {{u"typ", u"43"}});
    EXPECT_TRUE(shelltest::Boxes().empty()) << "the user dictionary was saved";
    EXPECT_TRUE(std::filesystem::exists(m_temp.File("user/ende-usr.udx")));

    // Looked up, its entry shows with the translation and the fields.
    document->FindWord(u"zorbix", 0, 0, 0);
    std::u16string entry = ShownEntry();
    EXPECT_NE(entry.find(u"zorbix"), std::u16string::npos) << toolkittest::Narrow(entry.c_str());
    EXPECT_NE(entry.find(u"Zauberding"), std::u16string::npos) << toolkittest::Narrow(entry.c_str());
    EXPECT_NE(entry.find(u"zOrbIks"), std::u16string::npos) << toolkittest::Narrow(entry.c_str());

    // Closed and started again: the word is still found, and the panel lists it with its fields.
    Restart();
    document = CPdkDoc::GetCurrentPdkDoc();
    ASSERT_TRUE(document && document->IsOpen());
    document->FindWord(u"zorbix", 0, 0, 0);
    entry = ShownEntry();
    EXPECT_NE(entry.find(u"Zauberding"), std::u16string::npos) << toolkittest::Narrow(entry.c_str());
    Act(u"ShowUsrDict");
    state = pdkactions::UserPanelsRecord();
    ASSERT_TRUE(state && state->dictionary.list);
    ASSERT_EQ(state->dictionary.list->GetModel()->GetCount(), 1);
    WCHAR headword[64] = {};
    state->dictionary.list->GetItemText(0, headword, 63);
    EXPECT_EQ(std::u16string(headword), u"zorbix");
    EXPECT_EQ(TextOf(state->fields[0]), u"noun");
    EXPECT_EQ(TextOf(state->fields[2]), u"zOrbIks");
    EXPECT_NE(TextOf(state->dictionary.edit).find(u"Zauberding"), std::u16string::npos);
}

} // namespace
} // namespace pdkdoctest
