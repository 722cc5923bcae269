// The on-screen keyboard frame, its layouts and the interface language on the sample skin.

#include "engine/doc/LanguagePacks.h"
#include "engine/doc/SettingsTable.h"
#include "app/actions/PanelSupport.h"
#include "tests/app/actions/PanelsFixture.h"
#include "toolkit/controls/CKvKeybPanel.h"
#include "toolkit/lists/CKvComboBox.h"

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

} // namespace
} // namespace pdkdoctest
