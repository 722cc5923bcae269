/*
 * Drives a combo box with simulated clicks, keys, focus changes and clock steps, then compares
 * what the user would see with what the box reports. MakeCombo() builds the box inside a recording
 * frame. Input then goes through the headless window system, and RunUntilIdle() works off the
 * queued messages before anything is checked. Reports come by two routes, script actions kept by
 * m_recorder and listener calls kept in log, and Forget() empties both so that a test sees the
 * effects of one step. The mouse points are fixed screen coordinates that depend on where the
 * frame and the box are placed.
 */
#include "platform/gdi/SystemMetrics.h"
#include "platform/headless/Headless.h"
#include "tests/toolkit/InputFixture.h"
#include "toolkit/controls/CKvEdit.h"
#include "toolkit/controls/CKvLabel.h"
#include "toolkit/controls/CKvScrollBar.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvComboBoxListener.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListExtView.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/models/CKvListDataModel.h"
#include "toolkit/models/CKvNumListDataItem.h"

#include <functional>

namespace toolkittest {
namespace {

// Calls are kept as short strings in the order they arrive, so one comparison checks a whole
// sequence. Script events go to a separate list, so the order between a listener call and a script
// event is not checked.
class ComboLog : public CKvComboBoxListener {
public:
    void ComboOpened(CKvComboBox*) override { calls.push_back("opened"); }
    void ComboClosed(CKvComboBox*) override { calls.push_back("closed"); }
    void ComboItemSelected(CKvComboBox*, INT index) override
    {
        calls.push_back("item " + std::to_string(index));
    }
    std::vector<std::string> calls;
};

// Good for 0 to 9 only, since the index is added to the character 0: an index of 10 would give a
// colon instead of a number.
std::u16string ItemText(INT index)
{
    return u"item " + std::u16string(1, char16_t(u'0' + index));
}

// A frame at (100, 100) of ours holding a combo box at (10, 10), 150 by 20 pixels, whose button
// is 20 pixels wide and whose drop-down shows 5 rows of 20 pixels of "item 0" .. "item 9".
class ComboBox : public ToolkitTest {
protected:
    void SetUp() override
    {
        PutInputDefaults();
        CKvGUIUtils::Get();
        // Events() looks these up with at(), which throws for a missing key, so a variable it
        // prints has to be listed here.
        m_recorder.watched = {u"nIndex", u"sText", u"sel_index", u"nChar"};
        frame = MakeRecordingFrame(u"frame");
        ASSERT_NE(frame, nullptr);
        // The placement cases are worked out for a screen 768 pixels high and would mean nothing
        // on another.
        ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    }

    CKvComboBox* MakeCombo(bool editable = true, RECT rect = {10, 10, 160, 30}, INT items = 10,
        const std::function<void(CKvComboBox*)>& beforeCreate = nullptr)
    {
        auto* combo = new CKvComboBox(7, editable);
        combo->SetName(KvDuplicateWide(u"combo"));
        for (const WCHAR* event :
            {u"preopened", u"preclosed", u"itemSelected", u"selected", u"keyTyped"})
            combo->AddAction(MakeAction(event, u"Record", event));
        combo->GetButton()->SetPreferredSize(20, 20);
        // The hook runs between construction and Create(), for settings that have to be made
        // before the windows exist, such as sorting.
        if (beforeCreate)
            beforeCreate(combo);
        // If creation fails, the object still belongs to this function and is deleted here. After
        // a success the tests destroy the window instead.
        if (!combo->Create(rect, frame, WS_VISIBLE)) {
            delete combo;
            return nullptr;
        }
        combo->SetListener(&log);
        // Five rows of 20 make 100 pixels. The drop-down is expected to be 102 high, 2 more than
        // its rows.
        combo->GetDropDown()->GetList()->SetRowHeight(20);
        for (INT index = 0; index < items; ++index)
            combo->AddItem(ItemText(index).c_str(), nullptr, true);
        combo->SetVisibleItemCount(5);
        // Messages queued by the setup are worked off here, so that they do not turn up in the
        // middle of a test.
        headless::RunUntilIdle();
        return combo;
    }

    // "preopened", "preclosed", "itemSelected nIndex sText", "selected sel_index", "keyTyped
    // nChar"; "-" for a variable that was not set.
    std::vector<std::string> Events() const
    {
        std::vector<std::string> events;
        for (const Call& call : m_recorder.calls) {
            std::string line = Narrow(call.tag);
            if (call.tag == u"itemSelected")
                line += " " + Narrow(call.variables.at(u"nIndex")) + " "
                    + Narrow(call.variables.at(u"sText"));
            else if (call.tag == u"selected")
                line += " " + Narrow(call.variables.at(u"sel_index"));
            else if (call.tag == u"keyTyped")
                line += " " + Narrow(call.variables.at(u"nChar"));
            events.push_back(line);
        }
        return events;
    }
    // Called right before the step under test, so that the events of the setup do not count
    // towards its result.
    void Forget()
    {
        m_recorder.calls.clear();
        log.calls.clear();
    }
    // A click that is never taken for the second half of a double click.
    static void ClickAt(POINT point)
    {
        headless::Advance(1000);
        headless::Click(point);
        headless::RunUntilIdle();
    }
    static std::u16string TextOf(CKvComboBox* combo)
    {
        // The buffer starts out zeroed, so the result is an empty string if nothing is written to
        // it.
        WCHAR buffer[64] {};
        combo->GetText(buffer, 64);
        return buffer;
    }
    static bool IsShown(CKvComboBox* combo)
    {
        return IsWindowVisible(combo->GetDropDown()->GetSafeHwnd()) != FALSE;
    }
    static RECT DropDownRect(CKvComboBox* combo)
    {
        RECT rect {};
        GetWindowRect(combo->GetDropDown()->GetSafeHwnd(), &rect);
        return rect;
    }

    // The combo box starts at (110, 110) on screen and its button covers x from 240 to 260 and y
    // from 110 to 130, which makes this the button's middle.
    static constexpr POINT kButton {250, 120};
    // Counts from a drop-down whose top is at 130, so row 3 gives (150, 200). This holds only
    // while the drop-down is below the combo box, has no shift and is not scrolled.
    static POINT RowPoint(INT row) { return POINT {150, 130 + row * 20 + 10}; }

    RecordingWnd* frame = nullptr;
    ComboLog log;
};

TEST_F(ComboBox, OpensBelowOrAboveItself)
{
    struct Case {
        const char* what;
        INT frameTop;
        INT shift;
        INT dropDownTop;
    };
    // The combo box's top is 10 below the frame's, its bottom 30; the drop-down is 102 high.
    const Case cases[] = {
        {"room below", 100, 0, 130},
        {"room below, shifted", 100, 4, 134},
        {"ending on the screen's last row", 768 - 102 - 30, 0, 768 - 102},
        {"one pixel lower: above", 768 - 102 - 29, 0, 768 - 102 - 29 + 10 - 102},
        {"near the bottom: above, shifted", 680, 3, 690 - 3 - 102},
    };
    // With the frame at 636 the combo box ends at 666, and 666 + 102 = 768 just fits. One pixel
    // lower it would end at 769, so the drop-down goes above, to 647 - 102 = 545. The shift always
    // leads away from the combo box: down when below, up when above, as in 690 - 3 - 102 = 585.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The frame is moved before the combo box exists, since moving the frame is one of the
        // things that close an open drop-down.
        SetWindowPos(frame->GetSafeHwnd(), nullptr, 100, c.frameTop, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        CKvComboBox* combo = MakeCombo();
        ASSERT_NE(combo, nullptr);
        combo->SetShift(c.shift);
        Forget();
        combo->OpenDropDown(true);
        headless::RunUntilIdle();
        const RECT dropDown = DropDownRect(combo);
        EXPECT_EQ(dropDown.top, c.dropDownTop);
        EXPECT_EQ(dropDown.left, 110);
        EXPECT_EQ(dropDown.bottom - dropDown.top, 102);
        EXPECT_EQ(dropDown.right - dropDown.left, 150);
        EXPECT_EQ(Events(), (std::vector<std::string> {"preopened"}));
        EXPECT_EQ(log.calls, (std::vector<std::string> {"opened"}));
        EXPECT_TRUE(combo->IsOpen());
        EXPECT_TRUE(combo->GetButton()->IsSelected());
        // Shown without the activation.
        EXPECT_EQ(GetActiveWindow(), frame->GetSafeHwnd());
        // Every case puts its combo box in the same place, so the old one has to go before the
        // next is made.
        DestroyWindow(combo->GetSafeHwnd());
        headless::RunUntilIdle();
    }
}

// The second click lands on the button while the drop-down is open, so it is both a press outside
// the drop-down and a toggle. If both took effect, the drop-down would close and open again. The
// single preclosed event and the closed state rule that out.
TEST_F(ComboBox, TheButtonOpensAndThenClosesOnce)
{
    CKvComboBox* combo = MakeCombo();
    ASSERT_NE(combo, nullptr);
    ::SetFocus(combo->GetEdit()->GetSafeHwnd());
    struct Step {
        const char* what;
        bool open;
        std::vector<std::string> events;
        std::vector<std::string> calls;
    };
    const Step steps[] = {
        {"first click opens", true, {"preopened"}, {"opened"}},
        {"second click closes", false, {"preclosed"}, {"closed"}},
        {"third click opens again", true, {"preopened"}, {"opened"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Forget();
        ClickAt(kButton);
        EXPECT_EQ(IsShown(combo), step.open);
        EXPECT_EQ(combo->IsOpen(), step.open);
        EXPECT_EQ(combo->GetButton()->IsSelected(), step.open);
        EXPECT_EQ(Events(), step.events);
        EXPECT_EQ(log.calls, step.calls);
        // Opening and closing leave the keyboard with the edit and the activation with the frame,
        // so typing can go on at once.
        EXPECT_EQ(GetFocus(), combo->GetEdit()->GetSafeHwnd());
        EXPECT_EQ(GetActiveWindow(), frame->GetSafeHwnd());
    }
}

TEST_F(ComboBox, AClickOnAnItemSelectsIt)
{
    CKvComboBox* combo = MakeCombo();
    ASSERT_NE(combo, nullptr);
    ::SetFocus(combo->GetEdit()->GetSafeHwnd());
    ClickAt(kButton);
    ASSERT_TRUE(IsShown(combo));
    Forget();
    // Hovering selects in the drop-down only.
    headless::MoveMouse(RowPoint(1));
    headless::RunUntilIdle();
    // The index is the drop-down list's own selection, so while the pointer hovers it can differ
    // from the text, which still shows the last choice.
    EXPECT_EQ(combo->GetSelectedIndex(), 1);
    EXPECT_EQ(TextOf(combo), u"");
    EXPECT_TRUE(Events().empty());

    ClickAt(RowPoint(3));
    // The drop-down closes before the choice is reported, in the script events as well as in the
    // listener's calls. A handler for the item therefore finds it already closed.
    EXPECT_EQ(
        Events(), (std::vector<std::string> {"preclosed", "itemSelected 3 item 3", "selected 3"}));
    EXPECT_EQ(log.calls, (std::vector<std::string> {"closed", "item 3"}));
    EXPECT_FALSE(IsShown(combo));
    EXPECT_FALSE(combo->GetButton()->IsSelected());
    EXPECT_EQ(TextOf(combo), u"item 3");
    EXPECT_EQ(combo->GetSelectedIndex(), 3);
    EXPECT_EQ(GetFocus(), combo->GetEdit()->GetSafeHwnd());
    EXPECT_EQ(GetActiveWindow(), frame->GetSafeHwnd());
}

TEST_F(ComboBox, ClosesWhenSomethingElseHappens)
{
    struct Case {
        const char* what;
        std::function<void(CKvComboBox*, RecordingWnd*)> act;
        bool closes;
    };
    const Case cases[] = {
        {"a press on the frame",
            [](CKvComboBox*, RecordingWnd*) {
                ClickAt(POINT {350, 250});
            },
            true},
        {"a press on another window of ours",
            [](CKvComboBox*, RecordingWnd*) {
                // The point lies inside the other frame, which covers 700 to 800 across and 100 to
                // 200 down.
                ClickAt(POINT {750, 150});
            },
            true},
        {"a right press in the edit",
            [](CKvComboBox*, RecordingWnd*) {
                // The right button needs its own call, with the same pause that ClickAt() makes
                // before a left click.
                headless::Advance(1000);
                headless::Click(POINT {150, 120}, headless::Right);
                headless::RunUntilIdle();
            },
            true},
        {"the application losing the activation",
            [](CKvComboBox*, RecordingWnd*) {
                headless::ActivateApp(false);
                headless::RunUntilIdle();
            },
            true},
        {"another frame of ours activated",
            [](CKvComboBox*, RecordingWnd* other) {
                SetActiveWindow(other->GetSafeHwnd());
                headless::RunUntilIdle();
            },
            true},
        {"the frame moving",
            [](CKvComboBox*, RecordingWnd*) {
                // The drop-down never takes the activation, so the active window is still the
                // frame that holds the combo box.
                SetWindowPos(GetActiveWindow(), nullptr, 120, 100, 0, 0,
                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                headless::RunUntilIdle();
            },
            true},
        {"the frame resized without moving the combo box",
            [](CKvComboBox*, RecordingWnd*) {
                // The top left corner stays in place, and with it the combo box, so the drop-down
                // is still in the right spot and may stay open.
                SetWindowPos(GetActiveWindow(), nullptr, 0, 0, 310, 210,
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                headless::RunUntilIdle();
            },
            false},
        {"the pointer moving over another program",
            [](CKvComboBox*, RecordingWnd*) {
                // The point is outside both frames. Moving the pointer away is not enough; closing
                // takes a press or a change of activation.
                headless::MoveMouse(POINT {900, 700});
                headless::RunUntilIdle();
            },
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases deactivate the application or move windows, so each one starts from a reset state
        // with new frames.
        headless::Reset();
        frame = MakeRecordingFrame(u"frame");
        RecordingWnd* other = MakeRecordingFrame(u"other", RECT {700, 100, 800, 200});
        ASSERT_NE(other, nullptr);
        // The other frame was made last, so the activation is given explicitly to the one holding
        // the combo box.
        SetActiveWindow(frame->GetSafeHwnd());
        CKvComboBox* combo = MakeCombo();
        ASSERT_NE(combo, nullptr);
        ::SetFocus(combo->GetEdit()->GetSafeHwnd());
        combo->OpenDropDown(true);
        headless::RunUntilIdle();
        ASSERT_TRUE(IsShown(combo));
        Forget();
        c.act(combo, other);
        EXPECT_EQ(IsShown(combo), !c.closes);
        EXPECT_EQ(combo->IsOpen(), !c.closes);
        if (c.closes) {
            EXPECT_EQ(Events(), (std::vector<std::string> {"preclosed"}));
            EXPECT_EQ(log.calls, (std::vector<std::string> {"closed"}));
        } else {
            EXPECT_TRUE(Events().empty());
        }
    }
}

TEST_F(ComboBox, SelectItemKeepsToTheItems)
{
    struct Case {
        const char* what;
        INT index;
        INT result;
        std::u16string text;
        std::vector<std::string> events;
        std::vector<std::string> calls;
    };
    // Choosing the selected item again still reports it. Choosing -1 clears the text and fires the
    // event without a text, but the listener hears nothing. With ten items, -3 and 10 are refused:
    // item 2 stays and nothing is reported. None of these calls fires the selected event, which
    // comes with a choice made by mouse or key.
    const Case cases[] = {
        {"an item", 4, 4, u"item 4", {"itemSelected 4 item 4"}, {"item 4"}},
        {"the selected item again", 2, 2, u"item 2", {"itemSelected 2 item 2"}, {"item 2"}},
        {"none", -1, -1, u"", {"itemSelected -1 -"}, {}},
        {"below -1", -3, -1, u"item 2", {}, {}},
        {"the count", 10, -1, u"item 2", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvComboBox* combo = MakeCombo();
        ASSERT_NE(combo, nullptr);
        combo->SelectItem(2);
        Forget();
        EXPECT_EQ(combo->SelectItem(c.index), c.result);
        EXPECT_EQ(TextOf(combo), c.text);
        // A result of -1 can mean that the selection was cleared or that the index was refused.
        // After a refusal the earlier item 2 has to be still selected.
        EXPECT_EQ(combo->GetSelectedIndex(), c.result == -1 && c.index != -1 ? 2 : c.result);
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(log.calls, c.calls);
        EXPECT_EQ(combo->HasSelection(), combo->GetSelectedIndex() != -1);
        DestroyWindow(combo->GetSafeHwnd());
    }
}

// The selection is the item chosen, whatever the drop-down's scrolling allows for its top row:
// a list shorter than its visible rows (nothing to scroll), and the last items of a longer one,
// before the drop-down was ever opened.
TEST_F(ComboBox, SelectItemSelectsThatItemWhateverTheListScrolls)
{
    struct Case {
        const char* what;
        INT items;
        bool editable;
        bool measured; // the items added measured (else the scroll range is left as it was)
        INT index;
    };
    // With ten items and five visible rows the top row can be 5 at most, so items 6 and 9 can
    // never be scrolled to the top. Lists of two or three do not scroll at all. A selection worked
    // out from the top row would come out wrong in these cases.
    const Case cases[] = {
        {"second of two", 2, true, true, 1},
        {"second of two, not editable", 2, false, true, 1},
        {"last of three", 3, true, true, 2},
        {"last of ten", 10, true, true, 9},
        {"one past the first page", 10, true, true, 6},
        {"second of two added unmeasured", 2, true, false, 1},
        {"last of ten added unmeasured", 10, false, false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For the unmeasured cases the combo box starts empty and the loop below adds the items
        // with false as the last argument.
        CKvComboBox* combo = MakeCombo(c.editable, {10, 10, 160, 30}, c.measured ? c.items : 0);
        ASSERT_NE(combo, nullptr);
        for (INT index = 0; !c.measured && index < c.items; ++index)
            combo->AddItem(ItemText(index).c_str(), nullptr, false);
        EXPECT_EQ(combo->SelectItem(c.index), c.index);
        EXPECT_EQ(combo->GetSelectedIndex(), c.index);
        // The combo box and the list inside it have to agree, since one could be right while the
        // other is not.
        EXPECT_EQ(combo->GetDropDown()->GetList()->GetSelectedIndex(), c.index);
        EXPECT_EQ(TextOf(combo), ItemText(c.index));
        // Opening shows the chosen row as the selected one.
        combo->SelectItem(0);
        // Going to item 0 first makes this a real change of selection, and the index has to hold
        // after the queued messages have run.
        combo->SelectItem(c.index);
        headless::RunUntilIdle();
        EXPECT_EQ(combo->GetSelectedIndex(), c.index);
        DestroyWindow(combo->GetSafeHwnd());
    }
}

TEST_F(ComboBox, KeysOpenOrStep)
{
    struct Case {
        const char* what;
        bool openToScroll;
        bool open;
        INT selected;
        std::vector<UINT> keys;
        INT selectedAfter;
        bool openAfter;
        std::u16string text;
        std::vector<std::string> events;
    };
    // When openToScroll is set, Down opens a closed drop-down and Up does nothing; when it is not,
    // both step through the items. A step reports the item twice and then the selection, even at
    // either end where the index cannot move. While open, Down moves the list's selection and
    // leaves the text alone until Enter. The key event comes before the closing for Enter (13) but
    // after it for Escape (27).
    const Case cases[] = {
        {"Down opens", true, false, 2, {VK_DOWN}, 2, true, u"item 2", {"preopened"}},
        {"Up does nothing", true, false, 2, {VK_UP}, 2, false, u"item 2", {}},
        {"Down steps", false, false, 2, {VK_DOWN}, 3, false, u"item 3",
            {"itemSelected 3 item 3", "itemSelected 3 item 3", "selected 3"}},
        {"Down on the last item", false, false, 9, {VK_DOWN}, 9, false, u"item 9",
            {"itemSelected 9 item 9", "itemSelected 9 item 9", "selected 9"}},
        {"Up steps", false, false, 2, {VK_UP}, 1, false, u"item 1",
            {"itemSelected 1 item 1", "itemSelected 1 item 1", "selected 1"}},
        {"Up on the first item", false, false, 0, {VK_UP}, 0, false, u"item 0",
            {"itemSelected 0 item 0", "itemSelected 0 item 0", "selected 0"}},
        {"Up without a selection", false, false, -1, {VK_UP}, 0, false, u"item 0",
            {"itemSelected 0 item 0", "itemSelected 0 item 0", "selected 0"}},
        {"open: Down moves in the drop-down only", true, true, 2, {VK_DOWN, VK_DOWN}, 4, true,
            u"item 2", {}},
        {"open: Down, then Enter chooses", false, true, 2, {VK_DOWN, VK_RETURN}, 3, false,
            u"item 3", {"keyTyped 13", "preclosed", "itemSelected 3 item 3", "selected 3"}},
        {"open: Escape closes", true, true, 2, {VK_ESCAPE}, 2, false, u"item 2",
            {"preclosed", "keyTyped 27"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvComboBox* combo = MakeCombo();
        ASSERT_NE(combo, nullptr);
        combo->SetOpenToScroll(c.openToScroll);
        // A value of -1 leaves the new combo box as it is, without a selection.
        if (c.selected >= 0)
            combo->SelectItem(c.selected);
        if (c.open)
            combo->OpenDropDown(true);
        ::SetFocus(combo->GetEdit()->GetSafeHwnd());
        headless::RunUntilIdle();
        // Selecting and opening above have already fired events, and only those caused by the keys
        // are to be compared.
        Forget();
        for (const UINT key : c.keys)
            headless::Tap(key);
        headless::RunUntilIdle();
        EXPECT_EQ(combo->GetSelectedIndex(), c.selectedAfter);
        EXPECT_EQ(IsShown(combo), c.openAfter);
        EXPECT_EQ(TextOf(combo), c.text);
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(GetFocus(), combo->GetEdit()->GetSafeHwnd());
        DestroyWindow(combo->GetSafeHwnd());
    }
}

// Esc on the open drop-down closes the drop-down alone, even in a frame that closes on Esc; the
// next Esc closes the frame.
TEST_F(ComboBox, EscOnTheOpenDropDownLeavesItsFrameOpen)
{
    CKvComboBox* combo = MakeCombo();
    ASSERT_NE(combo, nullptr);
    frame->SetCloseOnEsc(true);
    combo->SetOpenToScroll(true);
    ::SetFocus(combo->GetEdit()->GetSafeHwnd());
    // Since openToScroll is set, Down opens the drop-down here instead of stepping to another
    // item.
    headless::Tap(VK_DOWN);
    headless::RunUntilIdle();
    ASSERT_TRUE(IsShown(combo));
    headless::Tap(VK_ESCAPE);
    headless::RunUntilIdle();
    EXPECT_FALSE(IsShown(combo));
    EXPECT_TRUE(frame->IsVisible()) << "the Esc was the drop-down's";
    EXPECT_EQ(GetFocus(), combo->GetEdit()->GetSafeHwnd());
    // With the drop-down closed nothing uses up the key any more, so it gets through to the frame.
    headless::Tap(VK_ESCAPE);
    headless::RunUntilIdle();
    EXPECT_FALSE(frame->IsVisible());
    DestroyWindow(combo->GetSafeHwnd());
}

TEST_F(ComboBox, TypedCharactersReachTheCombo)
{
    struct Case {
        const char* what;
        bool editable;
        std::vector<std::string> events;
    };
    // 97 and 98 are the character codes of a and b. With a label as the text part the same typing
    // is not reported at all.
    const Case cases[] = {
        {"from the edit", true, {"keyTyped 97", "keyTyped 98"}},
        {"the label's own", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvComboBox* combo = MakeCombo(c.editable);
        ASSERT_NE(combo, nullptr);
        ::SetFocus(combo->GetSafeHwnd());
        headless::RunUntilIdle();
        Forget();
        headless::Type(u"ab");
        headless::RunUntilIdle();
        EXPECT_EQ(Events(), c.events);
        DestroyWindow(combo->GetSafeHwnd());
    }
}

TEST_F(ComboBox, WiderItemsWidenTheDropDown)
{
    struct Case {
        const char* what;
        INT width;
        INT items;
        bool wider;
        bool scrollBar;
    };
    // A combo box 25 pixels wide is narrower than its items, which makes the drop-down grow. Ten
    // items in five rows also need a scroll bar, while five items fit without one.
    const Case cases[] = {
        {"items narrower than the combo box", 150, 10, false, false},
        {"wider items, more than the rows", 25, 10, true, true},
        {"wider items, all in view", 25, 5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvComboBox* combo = MakeCombo(true, RECT {10, 10, 10 + c.width, 30}, c.items);
        ASSERT_NE(combo, nullptr);
        combo->Relayout();
        combo->OpenDropDown(true);
        headless::RunUntilIdle();
        CKvListExt* list = combo->GetDropDown()->GetList();
        const INT widest = list->GetWidestItem();
        // This width is used when the list has no scroll bar with a window to measure.
        INT barWidth = CKvComboBox::kScrollBarWidthWhenNone;
        if (CKvScrollBar* bar = list->GetScrollBar(1); bar && IsWindow(bar->GetSafeHwnd())) {
            RECT barRect {};
            GetWindowRect(bar->GetSafeHwnd(), &barRect);
            barWidth = barRect.right - barRect.left;
        }
        const RECT dropDown = DropDownRect(combo);
        // The drop-down is as wide as the combo box unless an item is wider. Then it takes the
        // widest item, plus the scroll bar if there is one.
        const INT expected = !c.wider ? c.width : widest + (c.scrollBar ? barWidth : 0);
        EXPECT_EQ(dropDown.right - dropDown.left, expected);
        // Text widths depend on the font, so this confirms that the case really is the one its
        // name describes.
        EXPECT_EQ(c.wider, widest > c.width);
        RECT computed {};
        combo->Layout(nullptr, nullptr, &computed);
        EXPECT_EQ(computed.right - computed.left, expected);
        // The computed rectangle is relative to the combo box, which is 20 high, so 20 means
        // directly below it.
        EXPECT_EQ(computed.top, 20);
        DestroyWindow(combo->GetSafeHwnd());
    }
}

TEST_F(ComboBox, SortingAndLocaleReachTheList)
{
    // Sorting is switched on before the list's window exists, and the model still has to end up
    // sorted.
    CKvComboBox* combo = MakeCombo(
        true, RECT {10, 10, 160, 30}, 0, [](CKvComboBox* box) { box->SetSorted(true); });
    ASSERT_NE(combo, nullptr);
    CKvListDataModel* model = combo->GetDropDown()->GetList()->GetModel();
    EXPECT_TRUE(combo->IsSorted());
    EXPECT_TRUE(model->IsSorted());
    for (const WCHAR* text : {u"pear", u"apple", u"quince", u"banana"})
        combo->AddItem(text, nullptr, true);
    WCHAR buffer[16] {};
    std::vector<std::u16string> order;
    for (INT index = 0; index < combo->GetItemCount(); ++index)
        order.push_back(model->GetItemText(index, buffer, 16));
    EXPECT_EQ(order, (std::vector<std::u16string> {u"apple", u"banana", u"pear", u"quince"}));
    // The search returns the place after sorting: pear was added first but stands at 2, behind
    // apple and banana.
    EXPECT_EQ(combo->FindString(u"pear"), 2);
    EXPECT_EQ(combo->FindString(u"zebra"), -1);
    EXPECT_EQ(combo->FindString(nullptr), -1);

    combo->SetSortLocale(u"de-DE");
    // The model keeps the locale as its name, so that is where it can be read back.
    EXPECT_EQ(Text(model->GetName()), u"de-DE");
    combo->SetSorted(false);
    EXPECT_FALSE(model->IsSorted());
}

TEST_F(ComboBox, ItemOperations)
{
    CKvComboBox* combo = MakeCombo(true, RECT {10, 10, 160, 30}, 0);
    ASSERT_NE(combo, nullptr);
    auto* ten = new CKvNumListDataItem(10);
    EXPECT_EQ(combo->AddItem(u"ten", ten, true), 0);
    EXPECT_EQ(combo->AddItem(u"plain", nullptr, true), 1);
    EXPECT_EQ(combo->AddItem(u"twenty", new CKvNumListDataItem(20), true), 2);
    EXPECT_EQ(combo->GetItemCount(), 3);
    // The very object that was passed in comes back, so the pointers themselves can be compared.
    EXPECT_EQ(combo->GetItemData(0), ten);
    EXPECT_EQ(combo->GetItemData(1), nullptr);
    // With three items, -1 and 3 are the nearest indexes outside the range on either side.
    for (const INT outside : {-1, 3, 100})
        EXPECT_EQ(combo->GetItemData(outside), nullptr) << outside;
    EXPECT_EQ(combo->GetSelectedItemData(), nullptr);
    combo->SelectItem(0);
    EXPECT_EQ(combo->GetSelectedItemData(), ten);

    // The item removed comes after the selected one, so the selection keeps its index. The index 7
    // further down is past the end and removes nothing.
    combo->RemoveItem(1);
    EXPECT_EQ(combo->GetItemCount(), 2);
    EXPECT_EQ(combo->GetSelectedIndex(), 0);
    combo->RemoveItem(7);
    EXPECT_EQ(combo->GetItemCount(), 2);

    Forget();
    // The argument decides about the text: with false the old text stays although its item is
    // gone, and with true it is cleared as well. The selection is lost here even though the text
    // is kept.
    combo->RemoveAllItems(false);
    EXPECT_EQ(combo->GetItemCount(), 0);
    EXPECT_EQ(combo->GetSelectedIndex(), -1);
    EXPECT_EQ(TextOf(combo), u"ten");
    combo->AddItem(u"again", nullptr, true);
    combo->SelectItem(0);
    // Drops the report of the selection just made, so that the empty lists below show that
    // removing the items reports nothing.
    Forget();
    combo->RemoveAllItems(true);
    EXPECT_EQ(TextOf(combo), u"");
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(ComboBox, EditOrLabel)
{
    struct Case {
        const char* what;
        bool editable;
    };
    const Case cases[] = {{"editable: an edit", true}, {"not editable: a label", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvComboBox* combo = MakeCombo(c.editable);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->GetEdit() != nullptr, c.editable);
        EXPECT_EQ(combo->GetLabel() != nullptr, !c.editable);
        // The casts bring both parts to their common base, without which the two branches would
        // have no common type.
        CKvWndSimple* part = c.editable ? static_cast<CKvWndSimple*>(combo->GetEdit())
                                        : static_cast<CKvWndSimple*>(combo->GetLabel());
        EXPECT_EQ(part->GetId(), c.editable ? CKvComboBox::kEditId : CKvComboBox::kLabelId);
        // The text part fills the combo box up to the button.
        EXPECT_EQ(Sides(PlacedIn(part)), (std::vector<LONG> {0, 0, 130, 20}));
        // The button keeps its preferred width of 20 at the right end, which leaves 150 - 20 = 130
        // for the text.
        EXPECT_EQ(Sides(PlacedIn(combo->GetButton())), (std::vector<LONG> {130, 0, 150, 20}));
        combo->SelectItem(5);
        EXPECT_EQ(part->AsTextDataModel()->GetTextLength(), 6);
        combo->SetText(u"typed", false);
        WCHAR buffer[16] {};
        part->AsTextDataModel()->GetText(buffer, 16);
        EXPECT_EQ(std::u16string(buffer), u"typed");

        // The focus goes to the text part; a press on the label opens and closes.
        ::SetFocus(combo->GetSafeHwnd());
        headless::RunUntilIdle();
        EXPECT_EQ(GetFocus(), part->GetSafeHwnd());
        Forget();
        // This is (40, 10) inside the combo box, on the text part and well clear of the button.
        ClickAt(POINT {150, 120});
        EXPECT_EQ(IsShown(combo), !c.editable);
        ClickAt(POINT {150, 120});
        EXPECT_FALSE(IsShown(combo));
        const std::vector<std::string> toggled {"preopened", "preclosed"};
        EXPECT_EQ(Events(), c.editable ? std::vector<std::string> {} : toggled);
        DestroyWindow(combo->GetSafeHwnd());
    }
}

TEST_F(ComboBox, DestructionInEitherOrder)
{
    struct Case {
        const char* what;
        bool dropDownFirst;
        bool open;
    };
    const Case cases[] = {
        {"the combo box while open", false, true},
        {"the combo box while closed", false, false},
        {"the drop-down first, open", true, true},
        {"the drop-down first, closed", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvComboBox* combo = MakeCombo();
        ASSERT_NE(combo, nullptr);
        combo->SelectItem(1);
        if (c.open)
            combo->OpenDropDown(true);
        headless::RunUntilIdle();
        // The window handles are kept because the combo box object cannot be relied on once its
        // window has been destroyed.
        const HWND comboWindow = combo->GetSafeHwnd();
        const HWND dropDownWindow = combo->GetDropDown()->GetSafeHwnd();
        if (c.dropDownFirst) {
            DestroyWindow(dropDownWindow);
            headless::RunUntilIdle();
            // The combo box has to notice that its drop-down is gone and let go of the pointer.
            // From then on it answers like an empty box: no items, no selection, and -1 for
            // adding, selecting and finding.
            EXPECT_EQ(combo->GetDropDown(), nullptr);
            EXPECT_FALSE(combo->IsOpen());
            EXPECT_EQ(combo->GetItemCount(), 0);
            EXPECT_EQ(combo->GetSelectedIndex(), -1);
            EXPECT_EQ(combo->AddItem(u"late", nullptr, true), -1);
            EXPECT_EQ(combo->SelectItem(0), -1);
            EXPECT_EQ(combo->FindString(u"item 1"), -1);
            // These calls and the input after them have no visible result to compare. They have to
            // return without touching the lost drop-down.
            combo->OpenDropDown(true);
            combo->SetVisibleItemCount(3);
            ClickAt(kButton);
            headless::Tap(VK_DOWN);
            headless::RunUntilIdle();
        }
        DestroyWindow(comboWindow);
        headless::RunUntilIdle();
        EXPECT_FALSE(IsWindow(comboWindow));
        EXPECT_FALSE(IsWindow(dropDownWindow));
        // Nothing watches for the combo box any more.
        ClickAt(POINT {350, 250});
        headless::ActivateApp(false);
        headless::RunUntilIdle();
    }

    // Never given windows, the parts go with the object.
    delete new CKvComboBox(8, true);
    delete new CKvComboBox(9, false);
}

TEST_F(ComboBox, DestroyedByItsOwnEvent)
{
    CKvComboBox* combo = MakeCombo();
    ASSERT_NE(combo, nullptr);
    combo->OpenDropDown(true);
    headless::RunUntilIdle();
    const HWND comboWindow = combo->GetSafeHwnd();
    // The hook runs while an event is being reported, so the window is destroyed in the middle of
    // the combo box's own handling of the click.
    m_recorder.during = [&](const std::u16string& tag) {
        if (tag == u"preclosed")
            DestroyWindow(comboWindow);
    };
    ClickAt(RowPoint(2));
    // The hook refers to local variables of this test, so it is taken out before they go out of
    // scope.
    m_recorder.during = nullptr;
    EXPECT_FALSE(IsWindow(comboWindow));
    // A click on a row would normally go on to itemSelected and selected. Once the window is
    // destroyed during preclosed, neither may follow.
    EXPECT_EQ(Events(), (std::vector<std::string> {"preopened", "preclosed"}));
}

} // namespace
} // namespace toolkittest
