/*
 * Puts three child windows into a tabbed panel and checks which page shows, how selections are
 * announced and what a bad index does. Selections come by three routes: adding the first tab,
 * clicking a push button that has the panel as its listener, and calling SetSelectedIndex. Each is
 * watched twice, by a SelectionLog and by a stateChanged action that the script recorder stores
 * with its nNewState value.
 */
#include "toolkit/controls/CKvTabbedPanel.h"

#include "tests/toolkit/ControlsFixture.h"
#include "toolkit/controls/CKvChangeListener.h"
#include "toolkit/controls/CKvPushButton.h"

namespace toolkittest {
namespace {

struct SelectionLog : CKvChangeListener {
    CallLog log;
    void Changed(INT id, INT index, INT notify) override
    {
        // Packs the three arguments into one number: panel 4, index 2, notify 1 gives 400 + 20 + 1
        // = "page 421".
        log.Add("page", id * 100 + index * 10 + notify);
    }
};

class TabbedPanel : public ToolkitTest {
protected:
    TabbedPanel()
    {
        frame = MakeFrame(u"frame", 300, 200);
        m_recorder.watched = {u"nNewState"};
        panel = new CKvTabbedPanel(4);
        panel->Create(RECT {0, 0, 200, 100}, frame, u"", u"tabs", WS_CHILD | WS_VISIBLE);
        panel->AddAction(MakeAction(u"stateChanged", u"Record", u"state"));
        // The panel gets a pointer to a fixture member, which outlives the frame destroyed in the
        // destructor body.
        panel->AddSelectionListener(&selections);
    }
    ~TabbedPanel() override
    {
        if (IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
    }
    std::vector<std::u16string> States() const
    {
        std::vector<std::u16string> states;
        for (const Call& call : m_recorder.calls)
            states.push_back(call.variables.at(u"nNewState"));
        return states;
    }
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (CKvWndSimple* page : pages)
            shown.push_back(::IsWindowVisible(page->GetSafeHwnd()) != FALSE);
        return shown;
    }

    TestFrame* frame = nullptr;
    CKvTabbedPanel* panel = nullptr;
    std::vector<CKvWndSimple*> pages;
    SelectionLog selections;
};

TEST_F(TabbedPanel, PagesSwitchByIndexAndByTabButtons)
{
    for (const WCHAR* name : {u"one", u"two", u"three"}) {
        // Made elsewhere, then taken into the panel.
        pages.push_back(MakeChild(frame, name));
        panel->AddTab(pages.back());
        EXPECT_EQ(::GetParent(pages.back()->GetSafeHwnd()), panel->GetSafeHwnd());
    }
    EXPECT_EQ(States(), (std::vector<std::u16string> {u"0"})) << "only the first page announces";
    EXPECT_EQ(panel->GetSelectedIndex(), 0);
    EXPECT_EQ(Shown(), (std::vector<bool> {true, false, false}));

    // Button ids count from 1 and pages from 0, so a click on id 3 selects index 2.
    auto* button = new CKvPushButton(3, u"Third");
    button->Create(RECT {0, 150, 50, 170}, frame, WS_CHILD | WS_VISIBLE);
    button->AddButtonListener(panel);
    SendMessageW(button->GetSafeHwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
    SendMessageW(button->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(panel->GetSelectedIndex(), 2);
    EXPECT_EQ(panel->GetSelectedPage(), pages[2]);
    EXPECT_EQ(Shown(), (std::vector<bool> {false, false, true}));

    // Clears the recorder but not selections.log, so the listener lines compared below cover the
    // whole test, from the first AddTab on.
    m_recorder.calls.clear();
    panel->SetSelectedIndex(2, false);
    panel->SetSelectedIndex(5, true);
    EXPECT_EQ(panel->GetSelectedIndex(), 2) << "an index out of range keeps the page";
    EXPECT_EQ(States(), (std::vector<std::u16string> {u"2", u"5"})) << "and is still announced";
    EXPECT_EQ(selections.log.lines,
        (std::vector<std::string> {"page 401", "page 421", "page 420", "page 451"}));
    // The variable lasts only for the action call: the recorder saw it, yet the script no longer
    // has it.
    EXPECT_EQ(m_script.GetVariable(u"nNewState"), nullptr);
}

} // namespace
} // namespace toolkittest
