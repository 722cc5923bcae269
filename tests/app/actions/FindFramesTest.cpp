// The find and advanced-find frames: bound once with their histories, shown and hidden, and a
// skin that lacks parts of them.

#include "engine/doc/SettingsTable.h"
#include "platform/win/WinUser.h"
#include "tests/app/actions/SearchPanelsFixture.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/controls/CKvCheckBoxGroup.h"
#include "toolkit/controls/CKvPushButton.h"
#include "toolkit/windows/CKvFrame.h"

#include <gtest/gtest.h>

namespace pdkdoctest {
namespace {

using namespace pdkactions;

// Runs the find and advanced-find actions by name and then checks the controls reported by
// FindFrameComponents(): which were found, what their histories hold, where the focus is and how
// the frame fits its content. SetUp registers the actions first, because the tests reach them by
// name through Run. Some tests use the sample skin; others load a small skin of their own that
// leaves parts out, and do so before they open a document or bind the frame. A part that the skin
// lacks is expected to stay null while the rest goes on working.
class FindFrames : public SearchPanelsTest {
protected:
    void SetUp() override { RegisterSearchPanelActions(); }
};

TEST_F(FindFrames, TheAdvancedFrameIsBoundOnceWithItsHistories)
{
    StartSampleWithApplicationRows();
    // A history is stored as one string with a semicolon between its entries, so "b*;t?p" must
    // arrive in the combo box as b* and then t?p. It has to be in the settings before the first
    // show, which is when the histories are read.
    DocConfigSet("HistXwild", 0, "b*;t?p");
    DocConfigSet("HistXanag", 0, "tab");
    Run(u"ShowEntrFindAdv");
    const FindFrameParts& parts = FindFrameComponents();
    ASSERT_TRUE(parts.advanced);
    EXPECT_TRUE(parts.advanced->IsVisible(false));
    EXPECT_EQ(parts.historiesRead, 1);
    EXPECT_EQ(History(parts.wildCombo), (std::vector<std::u16string> {u"b*", u"t?p"}));
    EXPECT_EQ(History(parts.anagCombo), (std::vector<std::u16string> {u"tab"}));
    EXPECT_TRUE(History(parts.ftxCombo).empty());
    // A second show reads nothing again: what the user added stays.
    DocConfigSet("HistXwild", 0, "other");
    // The search puts its text at the front of the list, giving h*, b*, t?p. The value "other",
    // stored just before, would appear here if the second show read the settings again.
    parts.wildEdit->SetText(u"h*", false);
    Run(u"AdvanceSearch", {{u"type", u"1"}});
    Run(u"ShowEntrFindAdv");
    EXPECT_EQ(parts.historiesRead, 1);
    EXPECT_EQ(History(parts.wildCombo), (std::vector<std::u16string> {u"h*", u"b*", u"t?p"}));
    // Hiding, and the histories saved for the next start.
    ShowAdvancedFindFrame(false);
    EXPECT_FALSE(parts.advanced->IsVisible(false));
    // Saving works from the combo box while the frame is hidden, and replaces the "other" stored
    // earlier with the joined list.
    SaveFindHistories();
    EXPECT_STREQ(DocConfigGet("HistXwild", 0), "h*;b*;t?p");
}

TEST_F(FindFrames, TheFindFrameShowsItsFieldAndComboBox)
{
    StartSample();
    Run(u"ShowEntrFind");
    const FindFrameParts& parts = FindFrameComponents();
    ASSERT_TRUE(parts.find && parts.findEdit && parts.findCombo);
    EXPECT_TRUE(parts.find->IsVisible(false));
    // The pointer is kept to hold the second show against it: the same frame must come up again,
    // not a second one.
    CKvFrame* frame = parts.find;
    Run(u"ShowEntrFind");
    EXPECT_EQ(parts.find, frame);
    EXPECT_TRUE(parts.find->IsVisible(false));
}

// Each frame of the sample skin is as tall as its content: its lowest button ends a margin above
// the frame's bottom, with no empty band below.
TEST_F(FindFrames, TheSampleFramesEndJustBelowTheirLowestButton)
{
    StartSample();
    struct Case {
        const char16_t* show;
        const char16_t* frame;
        const char16_t* lowest;
    };
    const Case cases[] = {
        {u"ShowEntrFind", u"EntrFind", u"FindClose"},
        {u"ShowEntrFindAdv", u"EntrFindAdv", u"EFAClose"},
    };
    // The gap allowed below the button, in pixels: a client area ending at 300 passes with a
    // button ending at 290 and fails with one ending at 280.
    constexpr LONG kMostMargin = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(toolkittest::Narrow(c.frame));
        Run(c.show);
        auto* frame = Find<CKvFrame>(c.frame);
        auto* lowest = Find<CKvPushButton>(c.lowest);
        ASSERT_TRUE(frame && lowest);
        RECT client {};
        ASSERT_TRUE(GetClientRect(frame->GetSafeHwnd(), &client));
        // GetClientRect counts from the client area's own corner, while GetWindowRect gives screen
        // coordinates, so the bottom edge is converted before the two are compared.
        POINT bottom {0, client.bottom};
        ClientToScreen(frame->GetSafeHwnd(), &bottom);
        RECT button {};
        ASSERT_TRUE(GetWindowRect(lowest->GetSafeHwnd(), &button));
        EXPECT_GE(bottom.y - button.bottom, 0) << "the button is cut off";
        EXPECT_LE(bottom.y - button.bottom, kMostMargin) << "an empty band below the content";
    }
}

TEST_F(FindFrames, EachFrameOpensWithTheFocusInItsEdit)
{
    StartSample();
    ASSERT_TRUE(m_parts.dictEdit);
    m_parts.mainFrame->SetVisible(true, true, false);
    // A null edit counts as not focused, so a missing control fails the check instead of being
    // dereferenced.
    const auto focusIn = [](CKvBaseEdit* edit) { return edit && GetFocus() == edit->GetSafeHwnd(); };
    // Shown from hidden, shown again while visible, and shown again after the focus went back to
    // the main frame's search field: the user types into the frame's edit each time.
    for (const bool advanced : {false, true}) {
        SCOPED_TRACE(advanced ? "advanced find" : "find");
        const WCHAR* action = advanced ? u"ShowEntrFindAdv" : u"ShowEntrFind";
        static_cast<CKvContainer*>(m_parts.dictEdit)->SetFocus();
        Run(action);
        const FindFrameParts& parts = FindFrameComponents();
        // The advanced frame has several edits and is expected to open in the full-text one; the
        // find frame is checked on its findEdit.
        CKvBaseEdit* edit = advanced ? parts.ftxEdit : parts.findEdit;
        ASSERT_TRUE(edit);
        EXPECT_TRUE(focusIn(edit));
        static_cast<CKvContainer*>(m_parts.dictEdit)->SetFocus();
        // Proves that the focus really left the frame. Without this the next check could pass even
        // if the second show did nothing.
        ASSERT_FALSE(focusIn(edit));
        Run(action);
        EXPECT_TRUE(focusIn(edit));
        advanced ? ShowAdvancedFindFrame(false) : ShowFindFrame(false);
        static_cast<CKvContainer*>(m_parts.dictEdit)->SetFocus();
        Run(action);
        EXPECT_TRUE(focusIn(edit));
    }
}

TEST_F(FindFrames, AnAdvancedFrameWithoutTheFullTextEditFocusesTheNextOne)
{
    // The edit named "Other" stands ahead of the wildcard edit, so taking the panel's first edit
    // would give the wrong answer: the focus must go to the next edit the program knows. LoadSkin
    // returns 0 on success.
    ASSERT_EQ(LoadSkin("<skin><components><frame name=\"EntrFindAdv\" prefSize=\"200,100\">"
                       "<panel name=\"P\"><flowLayout/><edit name=\"Other\" width=\"40\" height=\"20\"/>"
                       "<edit name=\"EFAWildComboEdit\" width=\"40\" height=\"20\"/></panel>"
                       "</frame></components></skin>"),
        0);
    OpenDocument();
    Run(u"ShowEntrFindAdv");
    const FindFrameParts& parts = FindFrameComponents();
    ASSERT_TRUE(parts.advanced && parts.wildEdit);
    EXPECT_EQ(GetFocus(), parts.wildEdit->GetSafeHwnd());
}

TEST_F(FindFrames, ASkinWithoutTheGroupOrTheComboBoxesStillShowsTheFrame)
{
    // This skin has the wildcard edit alone, with neither a combo box around it nor the check box
    // group.
    ASSERT_EQ(LoadSkin("<skin><components><frame name=\"EntrFindAdv\" prefSize=\"200,100\">"
                       "<panel name=\"P\"><flowLayout/><edit name=\"EFAWildComboEdit\"/></panel>"
                       "</frame></components></skin>"),
        0);
    OpenDocument();
    Run(u"ShowEntrFindAdv");
    const FindFrameParts& parts = FindFrameComponents();
    ASSERT_TRUE(parts.advanced);
    EXPECT_TRUE(parts.advanced->IsVisible(false));
    EXPECT_FALSE(parts.group);
    EXPECT_FALSE(parts.wildCombo);
    // A search from the page without its combo box searches and keeps no history.
    parts.wildEdit->SetText(u"b*", false);
    Run(u"AdvanceSearch", {{u"type", u"1"}});
    // Results in the document show that the search ran to its end although there was no list to
    // add the text to.
    EXPECT_FALSE(m_document->GetOptions().context.results.empty());
}

TEST_F(FindFrames, WithoutTheFramesNothingIsShownAndNothingFails)
{
    ASSERT_EQ(LoadSkin("<skin><components><frame name=\"Other\"/></components></skin>"), 0);
    OpenDocument();
    Run(u"ShowEntrFind");
    Run(u"ShowEntrFindAdv");
    // With no frame there is no edit to take a text from; the action must return quietly, and the
    // wait count below must still be zero.
    Run(u"AdvanceSearch", {{u"type", u"1"}});
    EXPECT_FALSE(FindFrameComponents().find);
    EXPECT_FALSE(FindFrameComponents().advanced);
    EXPECT_EQ(AdvancedSearchWaitCount(), 0);
}

TEST_F(FindFrames, TheGroupGetsItsFirstItemWhenNoneIsSelected)
{
    // Neither check box is marked as selected in the skin, so the selection found afterwards comes
    // from the binding. The test calls the binding directly, with no document opened and no show
    // action run.
    ASSERT_EQ(LoadSkin("<skin><components><frame name=\"EntrFindAdv\" prefSize=\"200,100\">"
                       "<panel name=\"P\"><flowLayout/>"
                       "<checkBox name=\"A\" group=\"EFAGroup\"/><checkBox name=\"B\" group=\"EFAGroup\"/>"
                       "</panel></frame></components></skin>"),
        0);
    ASSERT_TRUE(BindAdvancedFindFrame());
    ASSERT_TRUE(FindFrameComponents().group);
    EXPECT_EQ(FindFrameComponents().group->GetSelectedIndex(), 0);
}

} // namespace
} // namespace pdkdoctest
