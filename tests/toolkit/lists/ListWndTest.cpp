/*
 * Opens drop-down lists on a simulated desktop, feeds them mouse input and checks size, selection,
 * closing, painting and destruction. The fixture supplies a frame window that owns each drop-down
 * and a listener log that turns notifications into short strings, so one comparison covers both
 * their order and their arguments. Input and activation changes take effect while the message loop
 * runs, so a test acts, runs the loop until idle and then reads the log or the window. Tests
 * destroy a created drop-down through its window rather than with delete.
 */
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvEmptyBorder.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/headless/Headless.h"
#include "tests/toolkit/InputFixture.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListExtView.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/lists/CKvListWndListener.h"
#include "toolkit/models/CKvListDataModel.h"

#include <memory>
#include <optional>

namespace toolkittest {
namespace {

// Writes one string per notification, such as "selected 2 1" for a move from row 1 to row 2. Tests
// clear the vector before the action under test, so setup calls such as "shown" do not reach the
// comparison.
class DropDownLog : public CKvListWndListener {
public:
    void ListWndShown(CKvListWnd*) override { calls.push_back("shown"); }
    void ListWndHidden(CKvListWnd* dropDown) override
    {
        // The close code is read inside the callback, so it must already be set when hiding is
        // announced. The tests expect 1 after a click on an item and 2 after deactivation.
        calls.push_back("hidden " + std::to_string(dropDown->GetCloseCode()));
    }
    void ListWndItemSelected(CKvListWnd*, INT index, INT old) override
    {
        calls.push_back("selected " + std::to_string(index) + " " + std::to_string(old));
    }
    void ListWndItemClicked(CKvListWnd*, INT index, INT old) override
    {
        calls.push_back("clicked " + std::to_string(index) + " " + std::to_string(old));
    }
    void ListWndItemDoubleClicked(CKvListWnd*, INT index) override
    {
        calls.push_back("double " + std::to_string(index));
    }
    void ListWndDestroyed(CKvListWnd*) override { calls.push_back("destroyed"); }
    std::vector<std::string> calls;
};

// A frame of ours and a drop-down at (100, 300) whose list has rows of 20 pixels and holds
// "item 0" .. "item 9".
class ListWnd : public ToolkitTest {
protected:
    void SetUp() override
    {
        PutInputDefaults();
        CKvGUIUtils::Get();
        frame = MakeRecordingFrame(u"frame");
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        // The borders outlive every window that uses them.
        headless::Reset();
    }

    // Returns null if the window cannot be created, which callers must assert on. The listener is
    // attached after Create, so nothing reported during creation is logged. The border is passed
    // as not owned: the caller keeps it alive until the window is gone.
    CKvListWnd* MakeDropDown(CKvBorderI* border = nullptr, RECT rect = {100, 300, 300, 400})
    {
        auto* dropDown = new CKvListWnd(CKvScrollPanel::kVerticalAsNeeded);
        if (border)
            dropDown->SetBorder(border, false);
        if (!dropDown->Create(rect, frame))
            return nullptr;
        dropDown->SetListener(&log);
        CKvListExt* list = dropDown->GetList();
        list->SetRowHeight(20);
        for (INT index = 0; index < 10; ++index) {
            // Builds the digit by adding the index to '0', which works for a single digit, so the
            // loop must stay at ten items.
            const std::u16string text = u"item " + std::u16string(1, char16_t(u'0' + index));
            list->AddItem(text.c_str(), nullptr, true);
        }
        return dropDown;
    }

    // Gives a screen point inside a row of an unscrolled list without borders. RowPoint(3) is
    // (150, 370), the middle of row 3; a dy of 20 lands on the first pixel of the next row.
    static POINT RowPoint(INT row, INT dy = 10) { return POINT {150, 300 + row * 20 + dy}; }

    DropDownLog log;
    RecordingWnd* frame = nullptr;
};

TEST_F(ListWnd, SizedForItsRows)
{
    auto imageSlices = std::make_unique<CKvEmptyBorder>();
    // Half of 6 is 3 and half of 8 is 4; with insets of 3 + 3 for each of the two borders, five
    // rows come to 100 + 3 + 4 + 6 + 6 + 2 = 121.
    imageSlices->SetImageSlices(4, 6, 2, 8);
    imageSlices->SetInsets(3, 3, 3, 3);
    auto insetsOnly = std::make_unique<CKvEmptyBorder>();
    // The first and third insets count towards the height: 1 + 5 = 6, taken once for each of the
    // two borders, gives the 12 in the table. The 2 and the 7 do not enter it.
    insetsOnly->SetInsets(1, 2, 5, 7);
    struct Case {
        const char* what;
        CKvBorderI* border;
        INT rows;
        INT height;
    };
    // Rows, half the larger of the first two and of the last two slices, the insets of the
    // drop-down's border and of the list's (which takes the slices and insets), and 2.
    const Case cases[] = {
        {"five rows without borders", nullptr, 5, 102},
        {"one row without borders", nullptr, 1, 22},
        {"no rows", nullptr, 0, 2},
        {"sliced border", imageSlices.get(), 5, 100 + 3 + 4 + 6 + 6 + 2},
        {"border with insets only", insetsOnly.get(), 5, 100 + 12 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvListWnd* dropDown = MakeDropDown(c.border);
        ASSERT_NE(dropDown, nullptr);
        // Resizes the window at once, although it has not been shown; the height of 100 passed to
        // Create no longer matters.
        dropDown->SetVisibleRowCount(c.rows);
        RECT window {};
        GetWindowRect(dropDown->GetSafeHwnd(), &window);
        EXPECT_EQ(window.bottom - window.top, c.height);
        EXPECT_EQ(dropDown->GetPopupHeight(), c.height);
        EXPECT_EQ(dropDown->GetVisibleRowCount(), c.rows);
        // The list is narrower than the rectangle Create was given.
        EXPECT_EQ(window.right - window.left, 200);
        DestroyWindow(dropDown->GetSafeHwnd());
    }
}

TEST_F(ListWnd, AsWideAsItsWidestItem)
{
    CKvListWnd* dropDown = MakeDropDown(nullptr, RECT {100, 300, 130, 400});
    ASSERT_NE(dropDown, nullptr);
    const INT widest = dropDown->GetList()->GetWidestItem();
    // Guards the premise: if the items fitted into 30 pixels, the window would not have to grow
    // and the width check would prove nothing. The minimum width stays at the 30 given to Create.
    ASSERT_GT(widest, 30);
    dropDown->SetVisibleRowCount(5);
    RECT window {};
    GetWindowRect(dropDown->GetSafeHwnd(), &window);
    EXPECT_EQ(window.right - window.left, widest);
    EXPECT_EQ(dropDown->GetMinimumWidth(), 30);
}

TEST_F(ListWnd, TheSelectionFollowsTheMouse)
{
    CKvListWnd* dropDown = MakeDropDown();
    ASSERT_NE(dropDown, nullptr);
    dropDown->SetVisibleRowCount(5);
    // Clearing the flags disables row 3, so hovering over it must leave the selection where it
    // was.
    dropDown->GetList()->GetModel()->SetItemFlag(3, 0);
    dropDown->SetVisible(true, false, true);
    headless::RunUntilIdle();
    struct Step {
        const char* what;
        POINT point;
        INT selected;
        std::vector<std::string> calls;
    };
    const Step steps[] = {
        {"onto row 1", RowPoint(1), 1, {"selected 1 -1"}},
        {"one pixel within the row", RowPoint(1, 11), 1, {}},
        {"the same point again", RowPoint(1, 11), 1, {}},
        {"the row's last pixel", RowPoint(1, 19), 1, {}},
        {"one pixel down: row 2", RowPoint(1, 20), 2, {"selected 2 1"}},
        {"over the disabled row 3", RowPoint(3), 2, {}},
        {"onto row 4", RowPoint(4), 4, {"selected 4 2"}},
    };
    // The steps build on each other and must keep their order. Row 3 leaves row 2 selected, which
    // is why the step onto row 4 reports 2 as the old index.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        log.calls.clear();
        headless::MoveMouse(step.point);
        headless::RunUntilIdle();
        EXPECT_EQ(dropDown->GetSelectedIndex(), step.selected);
        EXPECT_EQ(log.calls, step.calls);
    }
}

// Presses and releases on row 2 without moving there first. The row is reported as selected both
// before and after the click, each time with -1 as the old index, and the hiding comes last.
TEST_F(ListWnd, ARowClickReportsAndTheReleaseCloses)
{
    struct Case {
        const char* what;
        bool activateOnClick;
        bool disabled;
        INT selectedAfter;
        INT closeCode;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"an item", true, false, 2, CKvListWnd::kClosedOnItem,
            {"selected 2 -1", "clicked 2 -1", "selected 2 -1", "hidden 1"}},
        {"an item, activate-on-click cleared", false, false, 2, CKvListWnd::kClosedOnItem,
            {"selected 2 -1", "clicked 2 -1", "selected 2 -1", "hidden 1"}},
        // Without a selection the press reports nothing, and the release only the hiding.
        {"a disabled item", true, true, -1, CKvWndPopup::kClosedByDeactivation, {"hidden 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvListWnd* dropDown = MakeDropDown();
        ASSERT_NE(dropDown, nullptr);
        dropDown->SetActivateOnClick(c.activateOnClick);
        dropDown->SetVisibleRowCount(5);
        if (c.disabled)
            dropDown->GetList()->GetModel()->SetItemFlag(2, 0);
        dropDown->SetVisible(true, false, true);
        headless::RunUntilIdle();
        log.calls.clear();
        headless::Press(headless::Left, true, RowPoint(2));
        headless::RunUntilIdle();
        // Cleared, the press neither activates the drop-down nor takes the focus.
        const HWND rows = dropDown->GetList()->GetRowArea()->GetSafeHwnd();
        // Checked between press and release, because the release hides the drop-down and would
        // disturb both activation and focus.
        EXPECT_EQ(GetActiveWindow() == frame->GetSafeHwnd(), !c.activateOnClick);
        EXPECT_EQ(GetFocus() == rows, c.activateOnClick);
        headless::Press(headless::Left, false, RowPoint(2));
        headless::RunUntilIdle();
        EXPECT_EQ(log.calls, c.calls);
        EXPECT_EQ(dropDown->GetSelectedIndex(), c.selectedAfter);
        EXPECT_EQ(dropDown->GetCloseCode(), c.closeCode);
        EXPECT_FALSE(IsWindowVisible(dropDown->GetSafeHwnd()));
        DestroyWindow(dropDown->GetSafeHwnd());
        // The next case presses the same point, and two presses there in quick succession can
        // count as a double click.
        headless::Advance(1000);
    }
}

// The frame, not the drop-down, is the active window while the list is open, so the drop-down must
// close although it never held the activation itself. The log must show the hiding alone, without
// a selection.
TEST_F(ListWnd, TheApplicationLosingActivationDeactivatesIt)
{
    CKvListWnd* dropDown = MakeDropDown();
    ASSERT_NE(dropDown, nullptr);
    dropDown->SetVisible(true, false, true);
    headless::RunUntilIdle();
    EXPECT_EQ(GetActiveWindow(), frame->GetSafeHwnd());
    log.calls.clear();
    headless::ActivateApp(false);
    headless::RunUntilIdle();
    EXPECT_EQ(log.calls, (std::vector<std::string> {"hidden 2"}));
}

// A drop-down its skin gave no colours (a combo box's history list) paints the system's window
// colours over its whole area, rows and the space below them, never what the screen held there;
// colours the skin gave stay.
TEST_F(ListWnd, PaintsSoundColoursWhenTheSkinGaveNone)
{
    // A COLORREF keeps red in its lowest byte, while the expected pixels keep it in the highest:
    // pure red is 0x0000FF as a COLORREF and 0xFF0000 here.
    const auto rgb = [](COLORREF colour) {
        return std::uint32_t(GetRValue(colour)) << 16 | std::uint32_t(GetGValue(colour)) << 8
            | GetBValue(colour);
    };
    struct Case {
        const char* what;
        bool skinColours;
        std::uint32_t back;
        std::uint32_t selected;
    };
    const Case cases[] = {
        {"no colours", false, rgb(GetSysColor(COLOR_WINDOW)), rgb(GetSysColor(COLOR_HIGHLIGHT))},
        {"the skin's colours", true, 0xFF0000, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvListWnd* dropDown = MakeDropDown();
        ASSERT_NE(dropDown, nullptr);
        CKvListExt* list = dropDown->GetList();
        if (c.skinColours) {
            // Entry 0 colours plain rows and entry 2 the selected row. The last argument is the
            // background, which is what the pixel checks read.
            list->SetColor(0, GetColorRGB(0, 0, 0), GetColorRGB(255, 0, 0));
            list->SetColor(2, GetColorRGB(255, 255, 255), GetColorRGB(0, 0, 255));
        }
        dropDown->SetVisibleRowCount(5);
        // Removing items after the size is set keeps the window five rows high while two rows fill
        // 40 pixels, which leaves empty space below them to test.
        while (list->GetModel()->GetCount() > 2)
            list->RemoveItem(2);
        list->SetSelectedIndex(1, false);
        dropDown->SetVisible(true, false, true);
        headless::RunUntilIdle();
        const HWND rows = list->GetRowArea()->GetSafeHwnd();
        RECT area {};
        GetClientRect(rows, &area);
        // Makes sure that the samples at y 50 and near the bottom lie inside the window and below
        // the last row.
        ASSERT_GT(area.bottom, 60);
        // The samples near the right edge keep clear of the short item texts, so they read pure
        // background: y 10 is in row 0, y 30 in the selected row 1.
        EXPECT_EQ(headless::Pixel(rows, POINT {area.right - 8, 10}), c.back);
        EXPECT_EQ(headless::Pixel(rows, POINT {area.right - 8, 30}), c.selected);
        EXPECT_EQ(headless::Pixel(rows, POINT {area.right - 8, area.bottom - 3}), c.back);
        EXPECT_EQ(headless::Pixel(rows, POINT {2, 50}), c.back);
        DestroyWindow(dropDown->GetSafeHwnd());
        headless::RunUntilIdle();
    }
}

// The drop-down was never shown, so destroying its window must report the destruction alone, with
// no hiding before it.
TEST_F(ListWnd, TellsItsDestructionOnce)
{
    CKvListWnd* dropDown = MakeDropDown();
    ASSERT_NE(dropDown, nullptr);
    log.calls.clear();
    DestroyWindow(dropDown->GetSafeHwnd());
    headless::RunUntilIdle();
    EXPECT_EQ(log.calls, (std::vector<std::string> {"destroyed"}));

    // Without a window the list goes with the drop-down.
    auto* never = new CKvListWnd(CKvScrollPanel::kVerticalAsNeeded);
    // Without Create, the row count is still remembered and the selection reads -1. No window owns
    // this object, so the test deletes it itself.
    never->SetListener(&log);
    never->SetVisibleRowCount(4);
    EXPECT_EQ(never->GetVisibleRowCount(), 4);
    EXPECT_EQ(never->GetSelectedIndex(), -1);
    delete never;
    EXPECT_EQ(log.calls.back(), "destroyed");
}

} // namespace
} // namespace toolkittest
