// The on-screen keyboard frame, its layouts and the interface language on the sample skin.

#include "engine/doc/LanguagePacks.h"
#include "engine/doc/SettingsTable.h"
#include "app/actions/DictionaryList.h"
#include "app/actions/DictionarySets.h"
#include "app/actions/PanelSupport.h"
#include "tests/app/actions/PanelsFixture.h"
#include "toolkit/controls/CKvKeybPanel.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/models/CKvTreeDataModel.h"
#include "tests/app/shell/IntegrationFixture.h"
#include "toolkit/controls/CKvPushButton.h"
#include "toolkit/windows/CKvFrame.h"

namespace pdkdoctest {
namespace {

using KeyboardAndLanguage = PanelsTest;

TEST_F(KeyboardAndLanguage, TheKeyboardFrameIsPlacedOnceAndNeverActivated)
{
    const HWND active = GetActiveWindow();
    pdkactions::ShowKeyboard(true);
    ASSERT_TRUE(m_keyboard.frame);
    ASSERT_TRUE(m_keyboard.panel);
    EXPECT_TRUE(m_keyboard.frame->IsVisible(false));
    EXPECT_EQ(GetActiveWindow(), active);
    EXPECT_TRUE(m_document->GetViewOptions() & pdkactions::kViewKeyboardFrame);
    RECT first {};
    GetWindowRect(m_keyboard.frame->GetSafeHwnd(), &first);
    // Moved by the user, hidden and shown again: it stays where the user put it.
    SetWindowPos(m_keyboard.frame->GetSafeHwnd(), nullptr, first.left + 17, first.top + 9, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pdkactions::ShowKeyboard(false);
    EXPECT_FALSE(m_keyboard.frame->IsVisible(false));
    EXPECT_FALSE(m_document->GetViewOptions() & pdkactions::kViewKeyboardFrame);
    pdkactions::ShowKeyboard(true);
    RECT second {};
    GetWindowRect(m_keyboard.frame->GetSafeHwnd(), &second);
    EXPECT_EQ(second.left, first.left + 17);
    EXPECT_EQ(second.top, first.top + 9);
    EXPECT_EQ(m_keyboard.shows, 2);
    EXPECT_EQ(GetActiveWindow(), active);
    // The tool bar's toggle follows.
    ASSERT_TRUE(m_parts.keybView);
    EXPECT_TRUE(m_parts.keybView->AsSelectableModel()->IsSelected());
}

TEST_F(KeyboardAndLanguage, LayoutsAreListedAndOnlyALoadedOneIsChosen)
{
    auto* combo = pdkpanels::ByName<CKvComboBox>(u"KeybCombo");
    // Without the keyboard's frame built the combo box is not there: nothing happens.
    Run(u"FillKeybs", {{u"combo", u"KeybCombo"}});
    CKvKeybPanel* panel = pdkactions::KeyboardPanel();
    ASSERT_TRUE(panel);
    combo = pdkpanels::ByName<CKvComboBox>(u"KeybCombo");
    ASSERT_TRUE(combo);
    Run(u"FillKeybs", {{u"combo", u"KeybCombo"}});
    ASSERT_GE(panel->GetLayoutCount(), 1);
    EXPECT_EQ(combo->GetItemCount(), panel->GetLayoutCount());
    EXPECT_EQ(combo->GetSelectedIndex(), panel->GetActiveLayout());
    // The sample program folder has the English and the German layout.
    EXPECT_EQ(panel->GetLayoutCount(), 2);
    EXPECT_TRUE(panel->SetActiveLayout(1));
    EXPECT_EQ(panel->GetActiveLayout(), 1);
    Run(u"FillKeybs", {{u"combo", u"KeybCombo"}});
    EXPECT_EQ(combo->GetItemCount(), 2); // refilled, not appended to
    // An index that names no loaded layout is refused (the panel keeps it as one byte).
    EXPECT_FALSE(panel->SetActiveLayout(300));
    EXPECT_FALSE(panel->SetActiveLayout(-1));
    EXPECT_FALSE(panel->SetActiveLayout(panel->GetLayoutCount()));
    combo->RemoveAllItems(true);
    const INT before = panel->GetActiveLayout();
    Run(u"SetActKeyb", {{u"combo", u"KeybCombo"}});
    EXPECT_EQ(panel->GetActiveLayout(), before);
}

TEST_F(KeyboardAndLanguage, WithoutAKeyboardPanelTheComboBoxStaysEmpty)
{
    m_keyboard.prepared = true; // looked up: the skin had none
    auto* combo = pdkpanels::ByName<CKvComboBox>(u"LangCombo");
    ASSERT_TRUE(combo);
    combo->AddItem(u"left over", nullptr, false);
    Run(u"FillKeybs", {{u"combo", u"LangCombo"}});
    EXPECT_EQ(combo->GetItemCount(), 0);
}

TEST_F(KeyboardAndLanguage, ChangeLocalizeWithoutASelectionDoesNothing)
{
    auto* combo = pdkpanels::ByName<CKvComboBox>(u"LangCombo");
    ASSERT_TRUE(combo);
    const std::string before = DocConfigGet("ActLang", 0) ? DocConfigGet("ActLang", 0) : "";
    combo->RemoveAllItems(true);
    Run(u"ChangeLocalize", {{u"combo", u"LangCombo"}});
    EXPECT_EQ(DocConfigGet("ActLang", 0) ? DocConfigGet("ActLang", 0) : "", before);
}

TEST_F(KeyboardAndLanguage, TheGrammarModeSwitchesTheTabsAndAChapterIsFoundAgainByItsText)
{
    ASSERT_TRUE(m_parts.findTree && m_parts.gramTab && m_parts.entries);
    // "ShowGram" on a set without the grammar bit leaves the results tree as it is.
    DocConfigSet("Dict", 1, "German - English|DE-EN:de:en:*de-en-sample::*en-de-sample:");
    ASSERT_TRUE(m_document->SelectDictionarySet(1));
    ASSERT_FALSE(m_document->GetDisplayFlags() & pdkactions::kGrammarBit);
    Run(u"ShowGram", {{u"show", u"true"}});
    EXPECT_FALSE(m_document->IsGrammarMode());
    // The sample set has its grammar.
    ASSERT_TRUE(m_document->SelectDictionarySet(0));
    ASSERT_TRUE(m_document->GetDisplayFlags() & pdkactions::kGrammarBit);
    EXPECT_FALSE(m_document->SetGrammarMode(true));
    EXPECT_TRUE(m_document->IsGrammarMode());
    EXPECT_TRUE(m_parts.gramTab->IsSelected());
    EXPECT_FALSE(m_parts.entries->IsSelected());
    // A chapter under a collapsed part is found by its text, opened and selected.
    CKvTree* tree = m_parts.findTree;
    const KvTreeNode part = tree->InsertItem(nullptr, nullptr, u"Nouns", nullptr, 0);
    tree->InsertItem(part, nullptr, u"Plural", nullptr, 0);
    const KvTreeNode chapter = tree->InsertItem(part, nullptr, u"Cases", nullptr, 0);
    EXPECT_TRUE(pdkactions::SelectTreeItemByText(tree, u"Cases"));
    EXPECT_EQ(tree->GetCurrentItem(), chapter);
    EXPECT_TRUE(tree->GetModel()->IsExpanded(part));
    EXPECT_FALSE(pdkactions::SelectTreeItemByText(tree, u"Verbs"));
    EXPECT_FALSE(pdkactions::SelectTreeItemByText(tree, u""));
    EXPECT_EQ(tree->GetCurrentItem(), chapter);
    EXPECT_TRUE(m_document->SetGrammarMode(false));
    EXPECT_FALSE(m_parts.gramTab->IsSelected());
    EXPECT_TRUE(m_parts.entries->IsSelected());
}

// The interface language's two combo boxes in the program as it ships: the main frame's and the
// settings frame's have the same name, and each keeps working on its own once the settings were
// opened.
class KeyboardAndLanguageCombos : public integtest::IntegrationTest {
protected:
    std::string Act(const WCHAR* name, const PanelParams& params = {})
    {
        return integtest::RunProgramAction(name, params);
    }
    static std::u16string FindCaption()
    {
        auto* button = pdkpanels::ByName<CKvPushButton>(u"FindBtn");
        std::u16string text(64, u'\0');
        if (button)
            button->GetText(text.data(), INT(text.size()));
        return text.c_str();
    }
};

TEST_F(KeyboardAndLanguageCombos, TheMainFramesAndTheSettingsComboBoxesEachSwitchTheLanguage)
{
    StartOnSample();
    CKvComboBox* side = pdkactions::LanguageComboIn(PdkBoundParts().mainFrame);
    ASSERT_TRUE(side);
    ASSERT_GE(side->GetItemCount(), 2) << "the sample's English and German packs";
    const INT english = DocFindLanguageCode("en");
    const INT german = DocFindLanguageCode("de");
    ASSERT_GE(english, 0);
    ASSERT_GE(german, 0);
    EXPECT_EQ(side->GetSelectedIndex(), english);
    EXPECT_EQ(FindCaption(), u"Find");

    // The settings frame built: its own combo box, filled as the main frame's is.
    Act(u"ShowSettings", {{u"owner", u"Main"}});
    auto* settingsFrame = pdkpanels::ByName<CKvFrame>(u"SettingsDlg");
    ASSERT_TRUE(settingsFrame);
    CKvComboBox* settings = pdkactions::LanguageComboIn(settingsFrame);
    ASSERT_TRUE(settings);
    ASSERT_NE(settings, side);
    EXPECT_EQ(settings->GetItemCount(), side->GetItemCount());
    EXPECT_EQ(settings->GetSelectedIndex(), english);

    // The main frame's combo box, chosen by the user: German, and the settings show it too.
    side->SelectItem(german);
    PumpWaitingMessages();
    EXPECT_EQ(FindCaption(), u"Suche");
    EXPECT_EQ(side->GetSelectedIndex(), german);
    EXPECT_EQ(settings->GetSelectedIndex(), german);
    EXPECT_EQ(side->GetItemCount(), settings->GetItemCount()) << "neither was refilled into the other";
    // The settings' combo box back to English, and the main frame's follows.
    settings->SelectItem(english);
    PumpWaitingMessages();
    EXPECT_EQ(FindCaption(), u"Find");
    EXPECT_EQ(settings->GetSelectedIndex(), english);
    EXPECT_EQ(side->GetSelectedIndex(), english);
    // And the main frame's once more, with the settings frame still open.
    side->SelectItem(german);
    PumpWaitingMessages();
    EXPECT_EQ(FindCaption(), u"Suche");
    EXPECT_EQ(settings->GetSelectedIndex(), german);
    side->SelectItem(english);
    PumpWaitingMessages();
    EXPECT_EQ(FindCaption(), u"Find");
}

// The labels of the tree's top-level items, without the mark-up that leads them.
std::vector<std::u16string> TopLabels(CKvTree* tree, std::size_t keep)
{
    std::vector<std::u16string> labels;
    CKvTreeDataModel* model = tree ? tree->GetModel() : nullptr;
    if (!model)
        return labels;
    for (KvTreeNode node = model->GetFirstChild(model->GetRoot()); node;
         node = model->GetNextSibling(node)) {
        const std::u16string_view text = model->GetItemText(node, nullptr, -1);
        labels.emplace_back(text.substr(text.size() > keep ? text.size() - keep : 0));
    }
    return labels;
}

std::u16string FirstRowOf(CKvListExt* list)
{
    std::u16string text(256, u'\0');
    if (list)
        list->GetItemText(0, text.data(), INT(text.size()));
    return text.c_str();
}

// Every list that names dictionaries names them in the language chosen, at once: the
// dictionaries' list in the found tree, the word list's first row (the title page of the
// dictionary), and the set editor's two trees, where the order the user is arranging stays.
TEST_F(KeyboardAndLanguageCombos, ListedDictionaryNamesFollowTheLanguageAtOnce)
{
    StartOnSample();
    CKvComboBox* side = pdkactions::LanguageComboIn(PdkBoundParts().mainFrame);
    ASSERT_TRUE(side);
    CPdkDoc* document = CPdkDoc::GetCurrentPdkDoc();
    ASSERT_TRUE(document);
    document->FillDictionaryTree();
    Act(u"WndShow", {{u"frame", u"DictSetFrm"}});
    Act(u"InitDictSet");
    Act(u"InitDictOrd", {{u"way", u"0"}});
    PdkDictionarySetsState* sets = pdkactions::DictionarySetsRecord();
    ASSERT_TRUE(sets && sets->inUse && sets->switchedOff);
    sets->inUse->SelectItem(sets->inUse->GetFirstChild(kTreeNodeRoot), false);
    Act(u"ListItemRight");
    struct Language {
        const char* code;
        std::vector<std::u16string> found; // ends of the labels (mark-up leads them)
        std::u16string firstRow;
        std::vector<std::u16string> inUse;
        std::vector<std::u16string> switchedOff;
    };
    const Language languages[] = {
        {"de",
            {u"Beispielwörterbuch Englisch-Deutsch", u"Englische Grammatik",
                u"Mein Wörterbuch Englisch-Deutsch"},
            u"Beispielwörterbuch Englisch-Deutsch", {u"Grammatik EN", u"Meins EN-DE"},
            {u"Beispiel EN-DE"}},
        {"en",
            {u"Sample dictionary English-German", u"English grammar",
                u"My dictionary English-German"},
            u"Sample dictionary English-German", {u"Grammar EN", u"Mine EN-DE"},
            {u"Sample EN-DE"}},
    };
    for (const Language& language : languages) {
        SCOPED_TRACE(language.code);
        const INT index = DocFindLanguageCode(language.code);
        ASSERT_GE(index, 0);
        side->SelectItem(index);
        CKvListExt* words = PdkBoundParts().wordList;
        ASSERT_TRUE(words);
        PumpWaitingMessages();
        std::vector<std::u16string> found = TopLabels(PdkBoundParts().findTree, 64);
        ASSERT_EQ(found.size(), language.found.size());
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_TRUE(found[i].ends_with(language.found[i])) << toolkittest::Narrow(found[i].c_str());
        EXPECT_EQ(FirstRowOf(words), language.firstRow);
        EXPECT_EQ(TopLabels(sets->inUse, 64), language.inUse);
        EXPECT_EQ(TopLabels(sets->switchedOff, 64), language.switchedOff);
    }
}

} // namespace
} // namespace pdkdoctest
