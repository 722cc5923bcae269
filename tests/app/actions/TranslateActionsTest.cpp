// The translate and view actions on the sample skin and the sample set: run by name with literal
// parameters as a skin's script runs them, over the main frame's bound parts and the document.

#include "app/actions/TranslateActions.h"
#include "app/document/Histories.h"
#include "engine/doc/DocResults.h"
#include "framework/base/CKvAction.h"
#include "framework/base/CKvActionParam.h"
#include "framework/base/KvAlloc.h"
#include "platform/win/WinUser.h"
#include "tests/app/document/PdkDocFixture.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/models/CKvListDataModel.h"
#include "toolkit/windows/CKvPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pdkdoctest {
namespace {

using Params = ActionParams;

// Fixture that runs the actions by their script names. The handlers are free functions, so what
// they keep between calls, such as the hint list behind Whisper(), is not a member here and does
// not go away with the fixture. That is why ResetTranslateActions runs both before and after each
// test.
class TranslateActions : public PdkDocTest {
protected:
    void SetUp() override
    {
        pdkactions::ResetTranslateActions();
        const std::pair<const WCHAR*, KvActionHandler> handlers[] = {
            {u"SelectTab", &pdkactions::SelectTab},
            {u"MyTranslate", &pdkactions::MyTranslate},
            {u"MySetView", &pdkactions::MySetView},
            {u"MakeFtxSamp", &pdkactions::MakeFtxSamp},
            {u"HistoryAdd", &pdkactions::HistoryAdd},
            {u"ShowEntryMenu", &pdkactions::ShowEntryMenu},
            {u"GetSelWord", &pdkactions::GetSelWord},
            {u"MyPaste", &pdkactions::MyPaste},
            {u"MyDrawEntry", &pdkactions::MyDrawEntry},
            {u"ShowItem", &pdkactions::ShowItem},
        };
        for (const auto& [name, handler] : handlers)
            m_script.RegisterAction(name, handler);
        StartSample();
    }
    void TearDown() override { pdkactions::ResetTranslateActions(); }

    // Reads the text into a fixed buffer of 600 characters and cuts it at the first NUL. A longer
    // text cannot be measured this way, so kPastedWordMax has to stay below 600 for the size check
    // in the paste test to hold.
    static std::u16string TextOf(CKvTextDataModel* model)
    {
        std::u16string text(600, u'\0');
        model->GetText(text.data(), INT(text.size()));
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        return text;
    }

    std::vector<std::u16string> History(CKvComboBox* combo)
    {
        std::vector<std::u16string> items;
        CollectComboItems(items, combo);
        return items;
    }

    // Selected states of buttons, as a string of 0 and 1.
    static std::string States(std::initializer_list<CKvToggleButton*> buttons)
    {
        // A missing button is written as '-', which no expected string contains, so the comparison
        // fails with a readable result instead of a null pointer being followed.
        std::string states;
        for (CKvToggleButton* button : buttons)
            states += button ? (button->IsSelected() ? '1' : '0') : '-';
        return states;
    }
};

// Panel 0 is the row of side tabs, panel 1 the sections of an entry. The tab number is not always
// the place in the row: in panel 1, tab 3 selects the third button (CompTab, "0010") and tab 2
// selects none. Tab -1 takes the first visible side tab, so hiding Entries moves the choice on to
// FtxTab ("010000").
TEST_F(TranslateActions, SelectTabChoosesAmongTheTabsOfAPanel)
{
    struct Case {
        const char* what;
        std::u16string tab;
        std::u16string panel;
        bool hideEntries;
        std::string sideStates; // Entries FtxTab DictsTab MisType MisIndex GramTab
        std::string sectionStates; // SenseTab DerivTab CompTab IndexTab
    };
    const Case cases[] = {
        {"panel 0, tab 2", u"2", u"0", false, "001000", "0000"},
        {"panel 0, tab -1: the first visible", u"-1", u"0", false, "100000", "0000"},
        {"panel 0, tab -1 with Entries hidden", u"-1", u"0", true, "010000", "0000"},
        {"panel 1, tab 3", u"3", u"1", false, "000000", "0010"},
        {"panel 1, tab 2: no button has it", u"2", u"1", false, "000000", "0000"},
        {"panel 1, tab 0", u"0", u"1", false, "000000", "1000"},
    };
    const std::vector<CKvToggleButton*> side {m_parts.entries, m_parts.ftxTab, m_parts.dictsTab,
        m_parts.misType, m_parts.misIndex, m_parts.gramTab};
    const std::vector<CKvToggleButton*> section {
        m_parts.senseTab, m_parts.derivTab, m_parts.compTab, m_parts.indexTab};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All buttons start unselected, so the strings compared below show just what this one call
        // selected, not what an earlier case left behind.
        for (CKvToggleButton* button : side) {
            ASSERT_TRUE(button);
            button->SetVisible(true, false, false);
            button->SetSelected(false, false);
        }
        for (CKvToggleButton* button : section) {
            ASSERT_TRUE(button);
            button->SetVisible(false, false, false); // hidden ones take part in panel 1
            button->SetSelected(false, false);
        }
        // This has to follow the loop over the side tabs, which makes all of them visible again
        // and so also undoes the hiding done by an earlier case.
        if (c.hideEntries)
            m_parts.entries->SetVisible(false, false, false);
        m_recorder.calls.clear();
        Run(u"SelectTab", {{u"tab", c.tab}, {u"tabPanel", c.panel}});
        EXPECT_EQ(States({side[0], side[1], side[2], side[3], side[4], side[5]}), c.sideStates);
        EXPECT_EQ(States({section[0], section[1], section[2], section[3]}), c.sectionStates);
    }
}

// A hidden side tab keeps its selected state even when another tab of the same panel is chosen, so
// two of them can be selected at once.
TEST_F(TranslateActions, SelectTabLeavesHiddenSideTabsAndOtherPanelsAlone)
{
    m_parts.misType->SetSelected(true, false);
    m_parts.misType->SetVisible(false, false, false);
    Run(u"SelectTab", {{u"tab", u"0"}, {u"tabPanel", u"0"}});
    EXPECT_TRUE(m_parts.misType->IsSelected());
    EXPECT_TRUE(m_parts.entries->IsSelected());
    // Panel 7 is neither of the two known panels. If it were treated as panel 0, choosing tab 1
    // would take the selection away from Entries, which is tab 0.
    Run(u"SelectTab", {{u"tab", u"1"}, {u"tabPanel", u"7"}});
    EXPECT_TRUE(m_parts.entries->IsSelected());
}

// Each view has two buttons that are selected together: view 1 lights View1 and View12, view 2
// lights View2 and View22, view 6 lights View3 and View32. View 3 has no buttons, so none is
// selected, yet the entry window still switches to it. The buttons are not reset between cases, so
// each case also checks that the pair selected before was cleared.
TEST_F(TranslateActions, MySetViewSelectsTheViewButtonsAndSetsTheView)
{
    struct Case {
        std::u16string view;
        std::string states; // View1 View12 View2 View22 View3 View32
    };
    const Case cases[] = {{u"1", "110000"}, {u"2", "001100"}, {u"6", "000011"}, {u"3", "000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(toolkittest::Narrow(c.view));
        Run(u"MySetView", {{u"entryWnd", u"DictEntry"}, {u"view", c.view}});
        EXPECT_EQ(States({m_parts.view1, m_parts.view12, m_parts.view2, m_parts.view22,
                      m_parts.view3, m_parts.view32}),
            c.states);
        EXPECT_EQ(m_parts.dictEntry->GetCurrentView(), std::stoi(toolkittest::Narrow(c.view)));
    }
}

TEST_F(TranslateActions, MyTranslateLooksUpShowsAndRemembersTheWord)
{
    Run(u"MyTranslate", {{u"word", u"house"}, {u"combo", u"DictCombo"}, {u"update", u"true"}});
    EXPECT_EQ(Headword(m_parts.dictEntry->GetEntryIndex()), u"house");
    EXPECT_EQ(TextOf(m_parts.dictEdit), u"house");
    EXPECT_EQ(History(m_parts.dictCombo), std::vector<std::u16string> {u"house"});
    // In the second layout "DictCombo" stands for the second combo box.
    m_parts.secondLayout = 1;
    // Both histories are checked after this call: the word must go to the second box alone, and
    // the first must still hold just the word from the call above.
    Run(u"MyTranslate", {{u"word", u"home"}, {u"combo", u"DictCombo"}});
    EXPECT_EQ(History(m_parts.dictCombo2), std::vector<std::u16string> {u"home"});
    EXPECT_EQ(History(m_parts.dictCombo), std::vector<std::u16string> {u"house"});
    // Without "update" the edit keeps its text.
    EXPECT_EQ(TextOf(m_parts.dictEdit), u"house");
}

// The first lookup names no combo box, so the history is still empty when the empty word arrives,
// and a stray entry added for that word would be noticed.
TEST_F(TranslateActions, MyTranslateWithAnEmptyWordOnlyHidesTheHintList)
{
    Run(u"MyTranslate", {{u"word", u"house"}});
    const EntryId shown = m_parts.dictEntry->GetEntryIndex();
    ASSERT_TRUE(pdkactions::Whisper());
    // The list must really have rows and be open here; otherwise the check at the end would pass
    // without anything having been hidden.
    ASSERT_GT(pdkactions::ShowWhisper(10, 10, u"ho"), 0);
    Run(u"MyTranslate", {{u"word", u""}, {u"combo", u"DictCombo"}});
    EXPECT_EQ(m_parts.dictEntry->GetEntryIndex(), shown);
    EXPECT_TRUE(History(m_parts.dictCombo).empty());
    EXPECT_FALSE(pdkactions::Whisper()->IsVisible(false));
}

TEST_F(TranslateActions, HistoryAddKeepsTheCombosEventsQuiet)
{
    // Attached before the first word is added, so an event fired by any of the three calls would
    // leave a record. The newest word comes first in the history, and the empty word is not added.
    m_parts.dictCombo->AddAction(
        toolkittest::MakeAction(u"itemAdded itemSelected textChanged", u"Record", u"fired"));
    Run(u"HistoryAdd", {{u"comboBox", u"DictCombo"}, {u"word", u"bank"}});
    Run(u"HistoryAdd", {{u"comboBox", u"DictCombo"}, {u"word", u"apple"}});
    Run(u"HistoryAdd", {{u"comboBox", u"DictCombo"}, {u"word", u""}});
    EXPECT_EQ(History(m_parts.dictCombo), (std::vector<std::u16string> {u"apple", u"bank"}));
    EXPECT_TRUE(m_recorder.calls.empty());
}

TEST_F(TranslateActions, MyPasteLooksUpTheFirstLineCutToItsLimit)
{
    Run(u"MyPaste", {{u"word", u"home\r\nsecond line"}});
    EXPECT_EQ(TextOf(m_parts.dictEdit), u"home");
    EXPECT_EQ(Headword(m_parts.dictEntry->GetEntryIndex()), u"home");
    const std::u16string longWord(1000, u'a');
    Run(u"MyPaste", {{u"word", longWord}});
    EXPECT_EQ(TextOf(m_parts.dictEdit).size(), std::size_t(pdkactions::kPastedWordMax));
    // An empty paste empties the field and looks nothing up.
    const EntryId shown = m_parts.dictEntry->GetEntryIndex();
    // The entry to compare with was read after the long paste, so this check does not depend on
    // what the lookup of the cut word found.
    Run(u"MyPaste", {{u"word", u""}});
    EXPECT_EQ(TextOf(m_parts.dictEdit), u"");
    EXPECT_EQ(m_parts.dictEntry->GetEntryIndex(), shown);
}

// The row is the id less the id of "IndexItem", counted from 1: 7001 - 7000 = 1 gives results[0],
// and 7002 gives results[1]. Row 0, a negative row and a row one past the last result are ignored.
TEST_F(TranslateActions, MyDrawEntryShowsOnlyTheRowsOfTheIndexPanel)
{
    Run(u"MyTranslate", {{u"word", u"bank"}});
    // A copy, so that the expected entries stay the same whatever the ShowEntry calls and the
    // action do to the results in the context.
    const std::vector<std::uint32_t> results = m_document->GetOptions().context.results;
    ASSERT_GE(results.size(), 2u);
    // The index panel's first row, as a skin's "IndexItem" is.
    CKvPanel first(7000);
    m_script.RegisterComponent(u"IndexItem", &first);
    struct Case {
        INT id;
        EntryId shown; // 0: the entry shown before stays
    };
    const Case cases[] = {
        {7001, results[0]},
        {7002, results[1]},
        {7000, 0},
        {6999, 0},
        {INT(7000 + results.size() + 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case starts from the last result, which makes an ignored id visible: the entry
        // window must still show this entry afterwards.
        m_document->ShowEntry(results.back(), 0, 30, nullptr);
        const std::string id = std::to_string(c.id);
        Run(u"MyDrawEntry", {{u"id", std::u16string(id.begin(), id.end())}});
        EXPECT_EQ(m_parts.dictEntry->GetEntryIndex(), c.shown ? c.shown : results.back());
    }
    // The panel lives on this test's stack, so the script's pointer to it is cleared before the
    // panel is destroyed.
    m_script.RegisterComponent(u"IndexItem", nullptr);
}

TEST_F(TranslateActions, TheHintListShowsAtMostTwentyRowsWithoutTakingTheActivation)
{
    CKvListWnd* whisper = pdkactions::Whisper();
    ASSERT_TRUE(whisper);
    EXPECT_FALSE(whisper->IsVisible(false));
    // Read before the list opens, to prove that showing it leaves the active window as it was and
    // typing can go on in the search field.
    const HWND active = GetActiveWindow();
    const INT rows = pdkactions::ShowWhisper(40, 50, u"b");
    ASSERT_GT(rows, 0);
    EXPECT_TRUE(whisper->IsVisible(false));
    EXPECT_LE(whisper->GetVisibleRowCount(), pdkactions::kWhisperRowsMax);
    // ShowWhisper returns the number of rows found, which may be larger than what fits: 5 rows
    // found show 5, while more than kWhisperRowsMax show just that many.
    EXPECT_EQ(whisper->GetVisibleRowCount(), std::min(rows, pdkactions::kWhisperRowsMax));
    EXPECT_EQ(GetActiveWindow(), active);
    // The search field losing the focus to the list keeps it; to anything else hides it.
    pdkactions::FocusLost(pdkactions::kFocusSearchField, whisper->GetList());
    EXPECT_TRUE(whisper->IsVisible(false));
    pdkactions::FocusLost(pdkactions::kFocusSearchField, m_parts.dictCombo);
    EXPECT_FALSE(whisper->IsVisible(false));
    // No headword begins so: hidden.
    pdkactions::ShowWhisper(40, 50, u"b");
    EXPECT_EQ(pdkactions::ShowWhisper(40, 50, u"qqqqzz"), 0);
    EXPECT_FALSE(whisper->IsVisible(false));
}

// An entry is shown but nothing in it is selected. The result is expected as "<null>", which keeps
// it apart from an empty string.
TEST_F(TranslateActions, GetSelWordWithoutASelectionGivesNoText)
{
    Run(u"MyTranslate", {{u"word", u"house"}});
    EXPECT_EQ(Run(u"GetSelWord"), "<null>");
}

} // namespace
} // namespace pdkdoctest

namespace pdkdoctest {
namespace {

TEST_F(TranslateActions, ViewButtonsFollowTheDefinedViewsAndTheChosenOne)
{
    Run(u"MyTranslate", {{u"word", u"house"}});
    DictContext& context = m_document->GetOptions().context;
    // The result is read as a mask in which bit v stands for view v. The check below keeps bits 1,
    // 2 and 6 (2 + 4 + 64 = 70), the views that have buttons, and expects exactly 2 to remain.
    const std::int32_t views = DocPosInfo(context, 38, 0);
    // The sample's dictionaries define view 1 only.
    ASSERT_EQ(views & ((1 << 1) | (1 << 2) | (1 << 6)), 1 << 1);
    struct Case {
        INT chosen; // the view last chosen for the dictionary
        std::string selected; // View1 View12 View2 View22 View3 View32
    };
    // A view the dictionary does not define is never selected.
    const Case cases[] = {{1, "110000"}, {2, "000000"}, {6, "000000"}, {0, "000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Sets the chosen view directly in the context, without MySetView, so that views the
        // dictionary does not define can be tried as well.
        DocPosInfo(context, 37, std::uint32_t(c.chosen));
        pdkactions::UpdateViewButtons();
        EXPECT_EQ(States({m_parts.view1, m_parts.view12, m_parts.view2, m_parts.view22,
                      m_parts.view3, m_parts.view32}),
            c.selected);
        // Whether a button is enabled depends on the defined views and not on the chosen one, so
        // these checks are the same for all cases.
        EXPECT_FALSE(m_parts.view1->IsDisabled());
        EXPECT_FALSE(m_parts.view12->IsDisabled());
        EXPECT_TRUE(m_parts.view22->IsDisabled());
        EXPECT_TRUE(m_parts.view3->IsDisabled());
        EXPECT_TRUE(m_parts.view32->IsDisabled());
    }
    // A special entry (a dictionary's title page) has no chosen view.
    m_document->FillDictionaryTree();
    pdkactions::UpdateViewButtons();
    EXPECT_EQ(States({m_parts.view1, m_parts.view12, m_parts.view2, m_parts.view22, m_parts.view3,
                  m_parts.view32}),
        "000000");
}

} // namespace
} // namespace pdkdoctest

namespace pdkdoctest {
namespace {

// The entry menu of a small skin: a frame "EntryMenu" whose list "MenuList" holds seven rows.
class EntryMenu : public PdkDocTest {
protected:
    void SetUp() override
    {
        pdkactions::ResetTranslateActions();
        m_script.RegisterAction(u"ShowEntryMenu", &pdkactions::ShowEntryMenu);
        m_script.RegisterAction(u"GetSelWord", &pdkactions::GetSelWord);
        // Each row gets a width of its own, 40 + 10 * row, from 40 for row 0 to 100 for row 6, so
        // the width of the opened menu tells which row it was fitted to.
        std::string rows;
        for (int row = 0; row < 7; ++row)
            rows += "<label name=\"Row" + std::to_string(row) + "\" width=\""
                + std::to_string(40 + 10 * row) + "\" height=\"18\" text=\"r\"/>";
        // Parse returns 0 on success. A failed assertion here in SetUp keeps the test body from
        // running against a skin without the menu.
        ASSERT_EQ(Parse("<skin><components><frame name=\"EntryMenu\" testFlowLayout=\"1\">"
                        "<panel name=\"MenuList\">"
                      + rows + "</panel></frame></components></skin>"),
            0);
    }
    void TearDown() override { pdkactions::ResetTranslateActions(); }

    // One character for each row, in row order: '1' shown, '0' hidden, '-' not found in the skin.
    std::string Visible()
    {
        std::string rows;
        for (int row = 0; row < 7; ++row) {
            const std::string name = "Row" + std::to_string(row);
            CKvContainer* item = Find(std::u16string(name.begin(), name.end()).c_str());
            rows += item ? (item->IsVisible(false) ? '1' : '0') : '-';
        }
        return rows;
    }
};

TEST_F(EntryMenu, WithoutASelectionOnlyItsLastCommonRowShows)
{
    // The action is built by hand here because RunAction also takes a context, which is passed
    // along with it.
    CKvAction action(nullptr, u"ShowEntryMenu", nullptr, nullptr);
    action.SetParam(u"show", new CKvActionParam(u"true"));
    BYTE context[8] = {};
    // The caller owns the result of RunAction and releases it with KvFree.
    KvFree(m_script.RunAction(&action, context));
    EXPECT_EQ(Visible(), "0000010");
    CKvFrame* menu = m_builder->GetFrame(u"EntryMenu");
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->IsVisible(false));
    RECT frame {};
    // The frame must shrink to the rows left visible: a height of 18 is a single row, and the
    // width 40 + 10 * 5 = 90 tells row 5 from row 6, which would give 100.
    GetWindowRect(menu->GetClientWindow(), &frame);
    EXPECT_EQ(frame.right - frame.left, 90); // row 5's width
    EXPECT_EQ(frame.bottom - frame.top, 18);
    // A menu opened this way has no entry window behind it, so users of MenuEntryWindow must
    // expect null even while the menu is visible.
    EXPECT_EQ(pdkactions::MenuEntryWindow(), nullptr);
}

} // namespace
} // namespace pdkdoctest
