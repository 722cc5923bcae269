/*
 * Drives a list control through simulated mouse, keyboard, wheel and clock input and checks
 * selection, scrolling, editing, measuring, tooltips and hit testing. The fixture makes a frame at
 * a fixed place and lists of known row height in it, so that screen points and expected rows can
 * be worked out by hand. What a list reports is caught twice: its actions go to the recorder and
 * its listener calls to a string log, and both are cleared together before the step under test.
 * Input is queued and takes effect when the headless message loop runs until idle, so the tests
 * run the loop before they look at results.
 */
#include "framework/base/TextCopies.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "framework/graphics/CKvUIManager.h"
#include "platform/base/Random.h"
#include "platform/headless/Headless.h"
#include "tests/toolkit/InputFixture.h"
#include "toolkit/cells/CKvBasicListCellRenderer.h"
#include "toolkit/cells/CKvListCellEditor.h"
#include "toolkit/cells/CKvListCellRenderer.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/controls/CKvEdit.h"
#include "toolkit/controls/CKvLabel.h"
#include "toolkit/controls/CKvPushButton.h"
#include "toolkit/controls/CKvScrollBar.h"
#include "toolkit/controls/CKvToolTip.h"
#include "toolkit/core/KvToolkitState.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListExtView.h"
#include "toolkit/lists/CKvListListener.h"
#include "toolkit/models/CKvBasicListDataModel.h"
#include "toolkit/models/CKvListDataItem.h"
#include "toolkit/models/CKvNumListDataItem.h"
#include "toolkit/models/CKvTextDataModel.h"

#include <functional>
#include <set>

namespace toolkittest {
namespace {

// A basic model that counts the texts asked of it and remembers which.
class CountingModel : public CKvBasicListDataModel {
public:
    CountingModel()
        : CKvBasicListDataModel(100, 50)
    {
    }
    const WCHAR* GetItemText(INT index, WCHAR* buffer, INT size) override
    {
        ++textCalls;
        asked.insert(index);
        return CKvBasicListDataModel::GetItemText(index, buffer, size);
    }
    // The counter includes repeated requests while the set does not. Six calls for six different
    // indices therefore mean that no row's text was fetched twice.
    INT textCalls = 0;
    std::set<INT> asked;
};

// Turns each call into one string with the new index before the old, such as "selected 2 -1", so
// that a test compares kind, order and numbers in a single expectation.
class ListLog : public CKvListListener {
public:
    void ListSelectionChanged(CKvListExt*, INT index, INT old) override
    {
        calls.push_back("changed " + std::to_string(index) + " " + std::to_string(old));
    }
    void ListItemSelected(CKvListExt*, INT index, INT old) override
    {
        calls.push_back("selected " + std::to_string(index) + " " + std::to_string(old));
    }
    void ListItemClicked(CKvListExt*, INT index, INT old) override
    {
        calls.push_back("clicked " + std::to_string(index) + " " + std::to_string(old));
    }
    void ListItemDoubleClicked(CKvListExt*, INT index) override
    {
        calls.push_back("double " + std::to_string(index));
    }
    void ListItemEdited(CKvListExt*, INT index) override
    {
        calls.push_back("edited " + std::to_string(index));
    }
    std::vector<std::string> calls;
};

// A frame at (100, 100) holding a list at (10, 10) whose row area is rowsHigh rows of 20 pixels
// tall, filled with "item 0" .. "item 9".
class ListView : public ToolkitTest {
protected:
    void SetUp() override
    {
        PutInputDefaults();
        CKvGUIUtils::Get(); // text measuring, as the application has it
        // Events() and the editing test read these names with at(), which throws when a name is
        // missing from a recorded call.
        m_recorder.watched = {u"nIndex", u"nOldIndex", u"nChar", u"strText"};
        frame = MakeRecordingFrame(u"frame");
        ASSERT_NE(frame, nullptr);
    }

    // Returns null when the window cannot be created, so callers assert on the result. The item's
    // number is a single character counted up from '0': beyond ten items the texts go on with ':'
    // and so on, which is fine for tests that only scroll.
    CKvListExt* MakeList(INT rowsHigh, INT items = 10, INT verticalPolicy = 3)
    {
        auto* list = new CKvListExt(5, verticalPolicy, 1);
        list->SetName(KvDuplicateWide(u"list"));
        // Each event is recorded under its own name as the tag, which is what Events() prints
        // first.
        for (const WCHAR* event : {u"itemChange", u"itemSelected", u"itemClick", u"itemDblClick",
                 u"itemSetText", u"keyTyped"})
            list->AddAction(MakeAction(event, u"Record", event));
        if (!list->Create(RECT {10, 10, 210, 10 + rowsHigh * 20}, frame, 0))
            return nullptr;
        // A new list starts with rows of 28 pixels. The window was made rowsHigh * 20 tall, so the
        // height has to be set to 20 for exactly that many rows to fit.
        list->SetRowHeight(20);
        list->AddListListener(&log);
        for (INT index = 0; index < items; ++index) {
            const std::u16string text = u"item " + std::u16string(1, char16_t(u'0' + index));
            list->AddItem(text.c_str(), nullptr, false);
        }
        // Called once after the loop, so that the scroll bar knows the final number of items
        // before a test sets a top row.
        list->UpdateScrollRanges();
        headless::RunUntilIdle();
        return list;
    }

    // The recorded events as "tag nIndex nOldIndex" (variables that were unset show "-").
    std::vector<std::u16string> Events() const
    {
        std::vector<std::u16string> events;
        // A typed key is printed with its character alone, as in "keyTyped 13"; the other events
        // print both indices.
        for (const Call& call : m_recorder.calls) {
            std::u16string line = call.tag;
            if (call.tag == u"keyTyped")
                line += u" " + call.variables.at(u"nChar");
            else
                line
                    += u" " + call.variables.at(u"nIndex") + u" " + call.variables.at(u"nOldIndex");
            events.push_back(line);
        }
        return events;
    }
    // Both logs are emptied together, so that they cover the same stretch of the test.
    void Forget()
    {
        m_recorder.calls.clear();
        log.calls.clear();
    }
    // The middle of a row in screen coordinates: 110 is the frame's 100 plus the list's 10, so row
    // 2 gives y = 110 + 40 + 10 = 160.
    static POINT RowPoint(INT row) { return POINT {150, 110 + row * 20 + 10}; }

    RecordingWnd* frame = nullptr;
    ListLog log;
};

TEST_F(ListView, RowsAreVirtual)
{
    CKvListExt* list = MakeList(5);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetVisibleRows(), 5);

    auto* model = new CountingModel();
    for (INT index = 0; index < 100000; ++index)
        model->AddItem(u"word", nullptr, -1);
    list->SetModel(model);
    list->UpdateScrollRanges();
    list->SetTopIndex(50000);
    headless::RunUntilIdle();
    // The paint caused by the new model and top row is over by now. The counters start again, so
    // that they measure one full repaint and nothing else.
    model->textCalls = 0;
    model->asked.clear();
    list->GetRowArea()->InvalidateWindow(true);
    headless::RunUntilIdle();
    // Five full rows and the partly visible sixth.
    EXPECT_EQ(model->textCalls, 6);
    EXPECT_EQ(model->asked, (std::set<INT> {50000, 50001, 50002, 50003, 50004, 50005}));
}

TEST_F(ListView, NewListsHaveRowsOfTheDefaultHeight)
{
    // Create is held back on purpose: without a row area the calls below answer -1 instead of
    // adding or finding anything.
    auto* list = new CKvListExt(1, 3, 1);
    EXPECT_EQ(list->GetRowHeight(), 28);
    // Before the row area exists only the model takes items.
    EXPECT_EQ(list->AddItem(u"early", nullptr, true), -1);
    RECT row {};
    EXPECT_EQ(list->GetItemRect(0, &row), -1);
    EXPECT_EQ(list->SelectString(-1, u"early", false), -1);
    EXPECT_EQ(list->GetItemText(0, nullptr, 0), -1);
    // The model is there from construction on, and an item put straight into it is found at index
    // 0 once the list has its window.
    list->GetModel()->AddItem(u"early", nullptr, -1);
    ASSERT_TRUE(list->Create(RECT {0, 0, 100, 100}, frame, 0));
    EXPECT_EQ(list->SelectString(-1, u"early", false), 0);
}

TEST_F(ListView, KeysMoveTheSelectionAndTheTopRow)
{
    struct Case {
        const char* what;
        INT selected;
        INT top;
        std::set<INT> disabled;
        std::vector<UINT> keys;
        INT selectedAfter;
        INT topAfter;
    };
    // Ten items in four rows make 6 the last top row. Page Down from row 3 selects 3 + 4 = 7 and
    // scrolls just far enough to show it, to top 7 - 3 = 4. Page Up first goes to the page's top
    // row and only from there back a whole page, 4 - 4 = 0. When that top row is disabled, the
    // selection steps on to the next enabled item above it, from 4 to 3, and the top row follows.
    const Case cases[] = {
        {"Down inside the page", 0, 0, {}, {VK_DOWN, VK_DOWN, VK_DOWN}, 3, 0},
        {"Down past the page scrolls one row", 0, 0, {}, {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, 4,
            1},
        {"Down without a selection", -1, 0, {}, {VK_DOWN}, 0, 0},
        {"Up without a selection only scrolls", -1, 2, {}, {VK_UP}, -1, 1},
        {"Up at the top row", 0, 0, {}, {VK_UP}, 0, 0},
        {"Down skips disabled items", 1, 0, {2}, {VK_DOWN}, 3, 0},
        {"Up skips disabled items", 3, 0, {1, 2}, {VK_UP}, 0, 0},
        {"Page Down to the page's last row", 0, 0, {}, {VK_NEXT}, 3, 0},
        {"Page Down from the page's last row", 3, 0, {}, {VK_NEXT}, 7, 4},
        {"Page Down at the end", 9, 6, {}, {VK_NEXT}, 9, 6},
        {"Page Up to the top row", 7, 4, {}, {VK_PRIOR}, 4, 4},
        {"Page Up from the top row", 4, 4, {}, {VK_PRIOR}, 0, 0},
        {"Page Up onto a disabled item", 6, 4, {4}, {VK_PRIOR}, 3, 3},
        {"Home and End do nothing", 5, 2, {}, {VK_HOME, VK_END}, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvListExt* list = MakeList(4);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetVisibleRows(), 4);
        // Flag 0 makes an item disabled, so that keys pass over it.
        for (const INT index : c.disabled)
            list->GetModel()->SetItemFlag(index, 0);
        list->SetTopIndex(c.top);
        list->SetSelectedIndex(c.selected);
        // Checked after the selecting, which must not have scrolled the list away from the
        // starting row of the case.
        ASSERT_EQ(list->GetTopIndex(), c.top);
        ::SetFocus(list->GetRowArea()->GetSafeHwnd());
        headless::RunUntilIdle();
        Forget();
        for (const UINT key : c.keys) {
            // The loop runs after each key, so that the next one starts from a settled selection
            // and top row.
            headless::Key(key, true);
            headless::RunUntilIdle();
        }
        EXPECT_EQ(list->GetSelectedIndex(), c.selectedAfter);
        EXPECT_EQ(list->GetTopIndex(), c.topAfter);
        // Every move reports the new item as selected, and changed when it is another.
        for (const Call& call : m_recorder.calls)
            EXPECT_TRUE(call.tag == u"itemSelected" || call.tag == u"itemChange")
                << Narrow(call.tag);
        // Scrolling alone reports nothing: Up without a selection moves the top row from 2 to 1
        // and still leaves the record empty.
        if (c.selectedAfter == c.selected) {
            EXPECT_TRUE(m_recorder.calls.empty());
        }
        // Each case makes its own list in the same place in the frame, so the old one has to go
        // before the next is created.
        DestroyWindow(list->GetSafeHwnd());
    }
}

TEST_F(ListView, ClicksSelectAndReport)
{
    CKvListExt* list = MakeList(5);
    ASSERT_NE(list, nullptr);
    list->GetModel()->SetItemFlag(3, 0);
    Forget();
    headless::Click(RowPoint(2));
    headless::RunUntilIdle();
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    // The itemChange action carries no old index, hence the dash, while the listener's "changed"
    // call does get the old -1. The order is change, selection, click.
    EXPECT_EQ(Events(),
        (std::vector<std::u16string> {u"itemChange 2 -", u"itemSelected 2 -1", u"itemClick 2 -1"}));
    EXPECT_EQ(
        log.calls, (std::vector<std::string> {"changed 2 -1", "selected 2 -1", "clicked 2 -1"}));

    // A disabled item cannot be selected: the click reports the unchanged selection.
    headless::Advance(1000);
    Forget();
    headless::Click(RowPoint(3));
    headless::RunUntilIdle();
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    EXPECT_EQ(Events(), (std::vector<std::u16string> {u"itemClick 2 2"}));

    // A double click reports the item twice clicked, then double clicked.
    headless::Advance(1000);
    Forget();
    headless::DoubleClick(RowPoint(1));
    headless::RunUntilIdle();
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    // Only the last report is compared, because the two clicks that make up the double click are
    // reported ahead of it.
    EXPECT_EQ(Events().back(), u"itemDblClick 1 1");
    EXPECT_EQ(log.calls.back(), "double 1");

    // Below the last row: the selection stays and is clicked again.
    list->RemoveItem(9);
    // Removing from the end keeps the remaining indices valid. Items 0 to 3 are left, so the fifth
    // row is empty and a click there hits no item.
    list->RemoveItem(8);
    list->RemoveItem(7);
    list->RemoveItem(6);
    list->RemoveItem(5);
    list->RemoveItem(4);
    // A second passes so that this click stands on its own and is not paired with an earlier one
    // into a double click.
    headless::Advance(1000);
    Forget();
    headless::Click(RowPoint(4));
    headless::RunUntilIdle();
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    EXPECT_EQ(Events(), (std::vector<std::u16string> {u"itemClick 1 1"}));
}

TEST_F(ListView, SelectionSingleAndMultiple)
{
    CKvListExt* list = MakeList(5);
    ASSERT_NE(list, nullptr);
    list->SetSelectedIndex(4);
    Forget();
    list->SetSelectedIndex(4);
    // Selecting the selected item again is reported as selected but not as a change.
    EXPECT_EQ(Events(), (std::vector<std::u16string> {u"itemSelected 4 4"}));
    Forget();
    // With single selection, too, -1 clears without a report.
    list->SetSelectedIndex(-1);
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(list->IsSelected(4));

    list->SetMultiSelection(true);
    list->SetSelectedIndex(2);
    list->SetSelectedIndex(5);
    EXPECT_TRUE(list->IsSelected(2));
    EXPECT_TRUE(list->IsSelected(5));
    EXPECT_FALSE(list->IsSelected(3));
    // With multiple selection a second call for the same item takes it out again, while item 5
    // stays selected.
    list->SetSelectedIndex(2);
    EXPECT_FALSE(list->IsSelected(2));
    Forget();
    // -1 clears at once: item 0 is not selected and nothing is reported.
    list->SetSelectedIndex(-1);
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    EXPECT_FALSE(list->IsSelected(0));
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(log.calls.empty());
    list->ClearSelection();
    EXPECT_FALSE(list->IsSelected(5));
}

TEST_F(ListView, SelectionsOutsideTheItemsAreBounded)
{
    // The bounding must not depend on a vertical scroll bar, so it is checked with one allowed and
    // with none.
    for (const INT policy : {CKvScrollPanel::kVerticalAsNeeded, CKvScrollPanel::kVerticalNever}) {
        SCOPED_TRACE(policy);
        CKvListExt* list = MakeList(5, 10, policy);
        ASSERT_NE(list, nullptr);
        Forget();
        list->SetSelectedIndex(50);
        EXPECT_EQ(list->GetSelectedIndex(), 9);
        // The reports carry the bounded index 9, the last of ten items, and not the 50 that was
        // asked for.
        EXPECT_EQ(
            Events(), (std::vector<std::u16string> {u"itemChange 9 -", u"itemSelected 9 -1"}));
        DestroyWindow(list->GetSafeHwnd());
    }
}

TEST_F(ListView, EnterReportsTheSelectionOnlyWhenThereIsOne)
{
    CKvListExt* list = MakeList(5);
    ASSERT_NE(list, nullptr);
    ::SetFocus(list->GetRowArea()->GetSafeHwnd());
    struct Case {
        const char* what;
        INT selected;
        std::vector<std::u16string> events;
    };
    // Enter does not move the selection, so the old and new index are both 3. The typed key comes
    // last and is reported with or without a selection; 13 is the carriage return.
    const Case cases[] = {
        {"with a selection", 3, {u"itemSelected 3 3", u"itemClick 3 3", u"keyTyped 13"}},
        {"without a selection", -1, {u"keyTyped 13"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list->SetSelectedIndex(c.selected);
        headless::RunUntilIdle();
        // Setting the selection reports events of its own, which must not be counted as coming
        // from Enter.
        Forget();
        headless::Tap(VK_RETURN);
        headless::RunUntilIdle();
        EXPECT_EQ(Events(), c.events);
    }
}

TEST_F(ListView, SelectStringPrefersTheExactCandidate)
{
    CKvListExt* list = MakeList(5, 0);
    ASSERT_NE(list, nullptr);
    for (const WCHAR* text : {u"aaa", u"ABC", u"abc^1", u"abd", u"b"})
        list->AddItem(text, nullptr, true);
    struct Case {
        const WCHAR* text;
        INT selected;
    };
    // Searching "abc" passes over "ABC" at index 1, which matches only when case is ignored, and
    // takes "abc^1" at index 2, which begins with the text in its exact case. "a" takes the first
    // item that begins with it, and a text without a match gives -1.
    const Case cases[] = {{u"abc", 2}, {u"ABC", 1}, {u"a", 0}, {u"abd", 3}, {u"zzz", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // Clears what the case before selected, so that the index read afterwards comes from this
        // search alone.
        list->SetSelectedIndex(-1);
        EXPECT_EQ(list->SelectString(-1, c.text, true), c.selected);
        EXPECT_EQ(list->GetSelectedIndex(), c.selected);
    }
}

TEST_F(ListView, SelectNextAndFindItemByData)
{
    CKvListExt* list = MakeList(5);
    ASSERT_NE(list, nullptr);
    list->SetSelectedIndex(0);
    // The seeded generator gives 41 (item 0, the selected one), then 18467 (item 5).
    SeedRandom(1);
    // The random number is scaled to the item count and not reduced by a remainder: 18467 out of
    // 32768, times ten items, is 5.6 and so item 5, where a remainder would give 7. The first
    // draw, 41, scales to item 0, which is already selected, so another number is drawn.
    EXPECT_EQ(list->SelectNext(true), 5);
    EXPECT_EQ(list->SelectNext(false), 6);
    list->SetSelectedIndex(9);
    // Stepping on from the last item wraps round to the first.
    EXPECT_EQ(list->SelectNext(false), 0);

    list->RemoveAllItems();
    list->AddItem(u"ten", new CKvNumListDataItem(10), true);
    list->AddItem(u"plain", nullptr, true);
    list->AddItem(u"twenty", new CKvNumListDataItem(20), true);
    // The item without data at index 1 is passed over and does not end the search.
    EXPECT_EQ(list->FindItemByData(u"20"), 2);
    // The data are compared as numbers, not as text: "010" finds the item that holds 10.
    EXPECT_EQ(list->FindItemByData(u"010"), 0);
    EXPECT_EQ(list->FindItemByData(u"99"), -1);
}

TEST_F(ListView, RemovalsMoveTheSelection)
{
    struct Case {
        const char* what;
        INT removed;
        INT selectedAfter;
        INT countAfter;
    };
    // The selection starts at item 5. Removing item 2 shifts it to 4, removing item 5 itself
    // leaves none, and removing item 7 changes nothing. An index outside 0 to 9 removes nothing,
    // so the count stays 10.
    const Case cases[] = {
        {"above", 2, 4, 9},
        {"at", 5, -1, 9},
        {"below", 7, 5, 9},
        {"negative index", -1, 5, 10},
        {"past the end", 10, 5, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvListExt* list = MakeList(5);
        ASSERT_NE(list, nullptr);
        list->SetSelectedIndex(5);
        Forget();
        list->RemoveItem(c.removed);
        EXPECT_EQ(list->GetSelectedIndex(), c.selectedAfter);
        EXPECT_EQ(list->GetModel()->GetCount(), c.countAfter);
        // A removal is silent even when it shifts or drops the selection, so code that follows the
        // selection through events does not hear of it.
        EXPECT_TRUE(Events().empty());
        DestroyWindow(list->GetSafeHwnd());
    }
}

TEST_F(ListView, EditsGoToTheEditedItem)
{
    CKvListExt* list = MakeList(5);
    ASSERT_NE(list, nullptr);
    list->SetEditor(new CKvListCellEditor(), true);
    // The selected item and the edited one differ, so that a commit going to the selection by
    // mistake would show up in item 1.
    list->SetSelectedIndex(1);

    // Editing another item than the selected one commits to the edited one.
    list->StartEditing(3);
    headless::RunUntilIdle();
    EXPECT_EQ(list->GetEditingIndex(), 3);
    Forget();
    headless::Type(u"three");
    headless::Tap(VK_RETURN);
    headless::RunUntilIdle();
    // The result is "three" and not a mix with the old "item 3", so the typing replaced the whole
    // text.
    EXPECT_EQ(Text(list->GetModel()->GetItemText(3, nullptr, 0)), u"three");
    EXPECT_EQ(Text(list->GetModel()->GetItemText(1, nullptr, 0)), u"item 1");
    EXPECT_EQ(log.calls, std::vector<std::string> {"edited 3"});
    ASSERT_FALSE(Events().empty());
    // The set-text event comes before any other report of the commit and carries the new text.
    EXPECT_EQ(m_recorder.calls.front().tag, u"itemSetText");
    EXPECT_EQ(m_recorder.calls.front().variables.at(u"strText"), u"three");

    // Clicking another row ends the editing: a later commit writes nowhere.
    list->StartEditing(2);
    headless::RunUntilIdle();
    headless::Click(RowPoint(4));
    headless::RunUntilIdle();
    EXPECT_EQ(list->GetEditingIndex(), -1);
    EXPECT_FALSE(list->GetEditor()->IsEditVisible());
    list->GetEditor()->Commit();
    EXPECT_EQ(Text(list->GetModel()->GetItemText(2, nullptr, 0)), u"item 2");
    EXPECT_EQ(Text(list->GetModel()->GetItemText(4, nullptr, 0)), u"item 4");

    // Removing the edited item, or one above it, ends the editing too.
    for (const INT removed : {2, 1}) {
        // The first pass removes the edited item 2, which brings "three" from index 3 to 2. The
        // second pass edits "three" there and removes item 1 above it, which brings it to index 1.
        list->StartEditing(2);
        list->RemoveItem(removed);
        EXPECT_EQ(list->GetEditingIndex(), -1);
        list->GetEditor()->Commit();
    }
    // The text is still intact after two late commits, so neither of them wrote into an item that
    // had moved up into the edited place.
    EXPECT_EQ(Text(list->GetModel()->GetItemText(1, nullptr, 0)), u"three");
}

TEST_F(ListView, WheelMovesRowsAndThumbTogether)
{
    CKvListExt* list = MakeList(4, 40);
    ASSERT_NE(list, nullptr);
    CKvScrollBar* bar = list->GetScrollBar(1);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(list->GetTopIndex(), 0);
    ::SetFocus(list->GetRowArea()->GetSafeHwnd()); // the wheel goes to the focused window
    // One notch of the wheel is 120, and a negative turn scrolls down.
    headless::Wheel(-120, RowPoint(1));
    headless::RunUntilIdle();
    EXPECT_GT(list->GetTopIndex(), 0);
    // The bar counts in rows, so its value and the top row can be compared directly.
    EXPECT_EQ(bar->GetValue(), list->GetTopIndex());
}

TEST_F(ListView, TheWheelOverTheListScrollsItWhileAnEditHasTheFocus)
{
    CKvListExt* list = MakeList(4, 40);
    ASSERT_NE(list, nullptr);
    CKvScrollBar* bar = list->GetScrollBar(1);
    ASSERT_NE(bar, nullptr);
    // A word field below the list, holding the focus as it does while the user types.
    auto* edit = new CKvEdit(0, nullptr);
    edit->SetName(KvDuplicateWide(u"edit"));
    edit->AddAction(MakeAction(u"mouseWheel", u"Record", u"editWheel"));
    // The list ends at y = 90 in the frame and the edit covers 120 to 140. On the screen that is
    // 220 to 240, so a pointer at y = 230 is over the edit and one at 260 is below it.
    ASSERT_TRUE(edit->Create(RECT {10, 120, 210, 140}, frame, WS_VISIBLE));
    edit->SetText(u"a rather long word typed into the field", false);
    // A selection in the middle of the text, so that a moved caret or a dropped selection would be
    // noticed.
    edit->SetSelection(2, 6);
    ::SetFocus(edit->GetSafeHwnd());
    headless::RunUntilIdle();
    ASSERT_EQ(::GetFocus(), edit->GetSafeHwnd());
    RECT barRect {};
    ::GetWindowRect(bar->GetSafeHwnd(), &barRect);
    // Taken from the bar's real window rectangle, so the point does not depend on how wide the bar
    // is.
    const POINT overBar {(barRect.left + barRect.right) / 2, (barRect.top + barRect.bottom) / 2};
    const POINT overEdit {150, 230};
    const POINT overFrame {150, 260}; // the frame's own area: nothing there scrolls

    const auto turn = [](INT delta, POINT point) {
        headless::Wheel(delta, point);
        headless::RunUntilIdle();
    };
    // Checks that the wheel left the edit's text, selection and focus alone. Both ends start at
    // -1, so values that were never filled in would fail the comparison.
    const auto editUnchanged = [edit] {
        INT anchor = -1;
        INT end = -1;
        edit->GetSelection(&anchor, &end);
        WCHAR text[64] {};
        edit->GetText(text, 64);
        EXPECT_EQ(std::u16string(text), u"a rather long word typed into the field");
        EXPECT_EQ(anchor, 2);
        EXPECT_EQ(end, 6);
        EXPECT_EQ(::GetFocus(), edit->GetSafeHwnd());
    };

    // Over the rows and over the list's own bar the list scrolls, rows and thumb together.
    turn(-120, RowPoint(1));
    const INT oneNotch = list->GetTopIndex();
    EXPECT_GT(oneNotch, 0);
    EXPECT_EQ(bar->GetValue(), oneNotch);
    turn(-120, overBar);
    EXPECT_GT(list->GetTopIndex(), oneNotch);
    EXPECT_EQ(bar->GetValue(), list->GetTopIndex());
    turn(120, RowPoint(2));
    // Two notches down and one up leave exactly one notch.
    EXPECT_EQ(list->GetTopIndex(), oneNotch);
    editUnchanged();

    // Over the edit itself and over what cannot scroll nothing moves; the edit still hears the
    // wheel each time.
    m_recorder.calls.clear();
    for (const POINT point : {overEdit, overFrame}) {
        turn(-120, point);
        EXPECT_EQ(list->GetTopIndex(), oneNotch);
        EXPECT_EQ(bar->GetValue(), oneNotch);
        editUnchanged();
    }
    std::vector<std::u16string> tags;
    for (const Call& call : m_recorder.calls)
        tags.push_back(call.tag);
    // One event for each of the two points: the focused edit gets the wheel first, even when there
    // is nothing to scroll.
    EXPECT_EQ(tags, (std::vector<std::u16string> {u"editWheel", u"editWheel"}));
}

// Every focus window that has nothing to scroll hands the wheel on, after its own "mouseWheel",
// to the scrolling component under the pointer; one that scrolls keeps it, so the list scrolls
// once per notch whoever has the focus.
TEST_F(ListView, TheWheelReachesTheListUnderThePointerWhateverHasTheFocus)
{
    CKvListExt* list = MakeList(4, 40);
    ASSERT_NE(list, nullptr);
    CKvScrollBar* bar = list->GetScrollBar(1);
    ASSERT_NE(bar, nullptr);
    // One notch moves three line steps, so the expected top row follows the bar's own step and is
    // not a fixed number.
    const INT notch = 3 * bar->GetLineStep();
    auto* button = new CKvPushButton(7, u"OK");
    button->SetName(KvDuplicateWide(u"button"));
    ASSERT_TRUE(button->Create(RECT {10, 120, 90, 150}, frame, WS_CHILD | WS_VISIBLE));
    auto* box = new CKvCheckBox(u"Check", 8, 0, 0);
    box->SetName(KvDuplicateWide(u"box"));
    ASSERT_TRUE(box->Create(RECT {100, 120, 200, 150}, frame, WS_CHILD | WS_VISIBLE));
    // A second frame, below the first, as a dialog would be.
    RecordingWnd* dialog = MakeRecordingFrame(u"dialog", RECT {100, 320, 300, 400});
    ASSERT_NE(dialog, nullptr);
    auto* dialogButton = new CKvPushButton(9, u"Close");
    dialogButton->SetName(KvDuplicateWide(u"dialogButton"));
    ASSERT_TRUE(dialogButton->Create(RECT {10, 10, 90, 40}, dialog, WS_CHILD | WS_VISIBLE));
    // The element type is spelled out because the controls have different classes, from which a
    // braced list could not deduce one type.
    for (CKvContainer* component : std::initializer_list<CKvContainer*> {button, box, dialogButton})
        component->AddAction(MakeAction(u"mouseWheel", u"Record", u"wheel"));
    headless::RunUntilIdle();

    struct Case {
        const char* what;
        HWND focus;
        POINT point;
        INT top; // the list's top row after one notch down from the top
        size_t heard; // "mouseWheel" events of the focus window
    };
    const HWND rows = list->GetRowArea()->GetSafeHwnd();
    // The point (150, 230) lies over the push button, which covers 110 to 190 by 220 to 250 on the
    // screen. A focused button or check box passes the wheel to what is under the pointer, so
    // there the list stays at 0. The focused rows scroll wherever the pointer is, and they hear 0
    // events because the list was given no "mouseWheel" action.
    const std::vector<Case> cases {
        {"button, over the rows", button->GetSafeHwnd(), RowPoint(1), notch, 1},
        {"button, over itself", button->GetSafeHwnd(), POINT {150, 230}, 0, 1},
        {"check box, over the rows", box->GetSafeHwnd(), RowPoint(2), notch, 1},
        {"check box, over the button", box->GetSafeHwnd(), POINT {150, 230}, 0, 1},
        {"the rows, over the rows", rows, RowPoint(1), notch, 0},
        {"the rows, over the button", rows, POINT {150, 230}, notch, 0},
        {"other frame's button, over the rows", dialogButton->GetSafeHwnd(), RowPoint(1), notch, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the top, so the expected row is one notch and does not add up over
        // the cases.
        list->SetTopIndex(0);
        ::SetFocus(c.focus);
        headless::RunUntilIdle();
        // The outcome depends on who has the focus, so a focus that was not taken ends the test
        // here.
        ASSERT_EQ(::GetFocus(), c.focus);
        m_recorder.calls.clear();
        headless::Wheel(-120, c.point);
        headless::RunUntilIdle();
        EXPECT_EQ(list->GetTopIndex(), c.top);
        EXPECT_EQ(bar->GetValue(), c.top);
        EXPECT_EQ(m_recorder.calls.size(), c.heard);
    }

    // While the frame is disabled (the owner of a modal dialog) its list hears no wheel.
    list->SetTopIndex(0);
    ::EnableWindow(frame->GetSafeHwnd(), FALSE);
    ::SetFocus(dialogButton->GetSafeHwnd());
    headless::RunUntilIdle();
    // The focus window and the pointer are those of the last case in the table, where the list did
    // scroll. The disabled frame alone makes the difference.
    headless::Wheel(-120, RowPoint(1));
    headless::RunUntilIdle();
    EXPECT_EQ(list->GetTopIndex(), 0);
    ::EnableWindow(frame->GetSafeHwnd(), TRUE);
}

TEST_F(ListView, FontsAndResizingSetTheRows)
{
    CKvListExt* list = MakeList(4);
    ASSERT_NE(list, nullptr);
    CKvFont* font = GetFontCache()->GetFont(u"DejaVu Sans", 14, 0, 0, 400, 0, 0, 0);
    list->SetFont(font, false, 0);
    // Setting a font also sets the row height: what the renderer asks for plus 8 pixels.
    EXPECT_EQ(list->GetRowHeight(), list->GetRenderer()->GetRowHeight(list) + 8);

    // Showing the last item, the list grows: the top row comes down to count - visible rows.
    list->SetRowHeight(20);
    // Rows are 20 pixels again after the font changed them. Four fit, so 10 - 4 = 6 is the last
    // top row and shows item 9 at the bottom.
    list->UpdateScrollRanges();
    list->SetTopIndex(6);
    ASSERT_EQ(list->GetTopIndex(), 6);
    ::SetWindowPos(list->GetSafeHwnd(), nullptr, 0, 0, 200, 140, SWP_NOMOVE | SWP_NOZORDER);
    headless::RunUntilIdle();
    ASSERT_EQ(list->GetVisibleRows(), 7);
    // 140 pixels hold seven rows, so the top row comes down to 10 - 7 = 3 and no empty space is
    // left under the last item.
    EXPECT_EQ(list->GetTopIndex(), 3);
    ::SetWindowPos(list->GetSafeHwnd(), nullptr, 0, 0, 200, 400, SWP_NOMOVE | SWP_NOZORDER);
    headless::RunUntilIdle();
    // 400 pixels hold more rows than there are items; the top row stops at 0 and does not become
    // negative.
    EXPECT_EQ(list->GetTopIndex(), 0);
}

TEST_F(ListView, MeasuresKeepTheWidestAndTallestItem)
{
    CKvListExt* list = MakeList(5, 0);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetRenderer(), nullptr);
    // Measures through the list's own renderer, so the expected widths follow whatever font is in
    // use.
    const auto widthOf = [&](const WCHAR* text) {
        SIZE size {};
        list->GetRenderer()->MeasureItem(nullptr, list, text, nullptr, 0, &size);
        return INT(size.cx);
    };
    // The checks below tell the three items apart by width alone, so the widths have to be
    // strictly ordered.
    ASSERT_GT(widthOf(u"wwwwww"), widthOf(u"bb"));
    ASSERT_GT(widthOf(u"bb"), widthOf(u"a"));
    list->AddItem(u"a", nullptr, true);
    list->AddItem(u"wwwwww", nullptr, true);
    list->AddItem(u"bb", nullptr, false); // not measured
    EXPECT_EQ(list->GetWidestItem(), widthOf(u"wwwwww"));
    EXPECT_GT(list->GetTallestItem(), 0);
    list->RemoveItem(1);
    // Measures the remaining items again, including "bb", which was left out when it was added,
    // and stores the result as the new widest width.
    EXPECT_EQ(list->ComputeMaxItemWidth(), widthOf(u"bb"));
    EXPECT_EQ(list->GetWidestItem(), widthOf(u"bb"));
    EXPECT_GT(list->ComputeMaxItemHeight(), 0);
    list->RemoveAllItems();
    // Emptying the list resets the stored width without a new measurement, and measuring an empty
    // list gives 0 as well.
    EXPECT_EQ(list->GetWidestItem(), 0);
    EXPECT_EQ(list->ComputeMaxItemWidth(), 0);
    EXPECT_EQ(list->AddItem(u"late", nullptr, true), 0);
}

TEST_F(ListView, ANewListPaintsWithTheDefaultRendererThatWasPut)
{
    // Without one put, the UI defaults make the basic renderer.
    CKvListExt* plain = MakeList(5, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(dynamic_cast<CKvBasicListCellRenderer*>(plain->GetRenderer()), nullptr);
    // A program's own default, which outlives the lists (they do not own it).
    static CKvBasicListCellRenderer programDefault;
    CreateUIManager();
    GetUIManager()->GetDefaults()->Put(
        u"list.cellRenderer.default", KvUIValue::Object(&programDefault));
    // The default is looked up while a list is being made, so it has to be put before this call.
    CKvListExt* list = MakeList(5, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetRenderer(), &programDefault);
    EXPECT_NE(plain->GetRenderer(), &programDefault)
        << "a list keeps the renderer it was made with";
}

TEST_F(ListView, ToolTipsShowTheWholeTextOfTheRowUnderThePointer)
{
    CKvListExt* list = MakeList(5, 0);
    ASSERT_NE(list, nullptr);
    // The shared tooltip as a frame makes it: without its window until it is first shown.
    CKvToolTip* toolTip = CKvToolTip::GetInstance(true);
    // The first showing has to create the window too, and that is only covered if it does not
    // exist yet.
    ASSERT_FALSE(IsWindow(toolTip->GetSafeHwnd()));
    list->EnableToolTip(true);

    const std::u16string longText(40, u'w'); // wider than the row
    list->AddItem(u"short", nullptr, true);
    list->AddItem(longText.c_str(), nullptr, true);
    auto* tagged = new CKvListDataItem();
    const char16_t unterminated[] = {u'd', u'a', u't', u'a'};
    // The array has no terminator. The size passed is in bytes, 8 for four characters, and the
    // reader has to stop there.
    tagged->Block().Set(unterminated, sizeof unterminated);
    list->AddItem(u"row", tagged, true);
    struct Case {
        const char* what;
        INT row;
        std::u16string shown;
    };
    const Case cases[] = {
        {"a cut text", 1, longText},
        {"the text of the data block, read up to its size", 2, u"data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headless::MoveMouse(RowPoint(c.row));
        headless::RunUntilIdle();
        // The tooltip appears after a delay, so the clock is moved on before it is expected to be
        // visible.
        headless::Advance(300);
        ASSERT_TRUE(toolTip->IsVisible());
        CKvLabel* label = toolTip->GetLabel();
        ASSERT_NE(label, nullptr);
        // Two characters longer than the longest expected text, which leaves room for the
        // terminator and for one character too many to show up as a difference.
        std::u16string shown(longText.size() + 2, u'\0');
        label->GetText(shown.data(), INT(shown.size()));
        EXPECT_EQ(std::u16string(shown.c_str()), c.shown);
        EXPECT_EQ(toolTip->GetTarget(), list->GetRowArea()->GetSafeHwnd());
        RECT placed {};
        ::GetWindowRect(toolTip->GetSafeHwnd(), &placed);
        // The tooltip lies exactly on its row: the left edge is 100 + 10, and row 1 has its top at
        // 110 + 20 = 130. That is why the next small move lands on the tooltip and not on the
        // list.
        EXPECT_EQ(placed.left, 110);
        EXPECT_EQ(placed.top, 110 + c.row * 20);
        // The pointer moves on over the tooltip, which hands the move to the rows, and out of
        // the list: the tooltip goes.
        POINT over = RowPoint(c.row);
        over.x += 2;
        headless::MoveMouse(over);
        headless::RunUntilIdle();
        EXPECT_TRUE(toolTip->IsVisible());
        // The frame begins at (100, 100), so this point is outside both the list and the tooltip.
        headless::MoveMouse(POINT {5, 5});
        headless::RunUntilIdle();
        EXPECT_FALSE(toolTip->IsVisible());
    }
}

// Every item has a 6-pixel header band above it.
class HeaderRenderer : public CKvBasicListCellRenderer {
public:
    // Draws nothing and just answers the height of the band, which is what shifts the rows in the
    // layout.
    INT PaintItemHeader(CKvWndSettings*, CKvContainer*, INT, INT, INT, INT, INT) override
    {
        return 6;
    }
};

class HeaderModel : public CKvBasicListDataModel {
public:
    HeaderModel()
        : CKvBasicListDataModel(10, 10)
    {
    }
    // The model decides whether an item has a header and the renderer how tall it is, so the test
    // needs both classes together.
    bool HasItemHeader(INT) override { return true; }
};

TEST_F(ListView, HitsFollowThePaintedRows)
{
    CKvListExt* list = MakeList(5);
    ASSERT_NE(list, nullptr);
    struct Case {
        INT y;
        INT index;
    };
    // Rows of 20 pixels: a y on the line between two rows belongs to the upper one.
    for (const Case& c : {Case {0, 0}, Case {20, 0}, Case {21, 1}, Case {99, 4}, Case {-1, -1}}) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(list->IndexAtY(c.y), c.index);
    }
    list->SetTopIndex(8); // bounded to the last full page
    EXPECT_EQ(list->GetTopIndex(), 5);
    // With item 5 at the top, y = 30 is in the second row and gives 5 + 1 = 6. The value 100 is
    // the lower edge of the fifth row and still belongs to item 9.
    EXPECT_EQ(list->IndexAtY(30), 6);
    EXPECT_EQ(list->IndexAtY(100), 9);
    EXPECT_EQ(list->IndexAtY(101), -1); // below the last item

    auto* model = new HeaderModel();
    for (const WCHAR* text : {u"a", u"b", u"c"})
        model->AddItem(text, nullptr, -1);
    list->SetModel(model);
    list->SetRenderer(new HeaderRenderer(), true);
    // The list was scrolled to item 5 of the old ten items; the positions below count from the
    // first item of the new model.
    list->SetTopIndex(0);
    // Painted: header 0-6, row a 6-26, header 26-32, row b 32-52, ...
    for (const Case& c : {Case {10, 0}, Case {30, -1}, Case {33, 1}, Case {60, 2}}) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(list->IndexAtY(c.y), c.index); // a header band is no row
        if (c.index >= 0) {
            RECT row {};
            // The answer 0 means success here, where a list without a row area gives -1.
            ASSERT_EQ(list->GetItemRect(c.index, &row), 0);
            EXPECT_EQ(row.top, 6 + c.index * 26);
        }
    }
}

} // namespace
} // namespace toolkittest
