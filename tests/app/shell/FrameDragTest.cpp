// Frames moved by dragging their background, through the application's mouse listener as the
// program runs it: the frame follows the pointer from a press on its background until the
// button goes up; buttons, check boxes, edits, lists, entry views and split dividers keep the
// button for themselves; a frame marked fixed neither moves nor shows the moving cursor; a press
// hides the hint list.

#include "app/actions/TranslateActions.h"
#include "entryview/view/CKvEntryView.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "platform/headless/Headless.h"
#include "platform/win/Cursors.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "tests/app/shell/IntegrationFixture.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/controls/CKvEdit.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListExtView.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>
#include <optional>
#include <string>

namespace integtest {
namespace {

// A main frame with a background inset, a tool bar of a push button, a toggle button, a check box
// and the search field, the word list, the entry window, and a status panel with a label and a
// split panel; the hint list beside it. `fixed`: the frame is marked fixed.
std::string DragSkin(bool fixed)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<skin name=\"DragTest\">\n"
                       " <configuration>\n"
                       "  <section name=\"application\"><define name=\"reg_key\" value=\"SOFTWARE\\Kelvor\\DragTest\"/></section>\n"
                       "  <section name=\"fonts\"><define name=\"current\">"
                       "<define name=\"face_name\" value=\"DejaVu Sans\"/><define name=\"height\" value=\"10\"/>"
                       "<define name=\"weight\" value=\"400\"/></define></section>\n"
                       " </configuration>\n"
                       " <frame name=\"Main\" type=\"main\" title=\"Drag test\" systemBorder=\"true\"")
        + (fixed ? " fixed=\"true\"" : "")
        + " prefSize=\"520,320\" width=\"520\" height=\"320\">\n"
          "  <border><emptyBorder width=\"0\" insets=\"8,8,8,8\"/></border>\n"
          "  <borderLayout>\n"
          "   <north><panel name=\"Toolbar\" height=\"30\"><flowLayout hGap=\"6\" vGap=\"2\" align=\"left\"/>\n"
          "    <pushButton name=\"PushBtn\" id=\"601\" width=\"40\" height=\"22\" text=\"Go\">"
          "<action trigger=\"pushButtonUp\" action=\"Rec\"><actionParam name=\"tag\" value=\"push\"/></action></pushButton>\n"
          "    <toggleButton name=\"TogBtn\" id=\"602\" width=\"40\" height=\"22\" text=\"On\" uncheckAble=\"true\"/>\n"
          "    <checkBox name=\"ChkBox\" id=\"603\" width=\"80\" height=\"22\" text=\"Check\"/>\n"
          "    <comboBox name=\"DictCombo\" id=\"500\" width=\"160\" height=\"22\" editable=\"true\">"
          "<edit name=\"DictEdit\" id=\"501\" editable=\"true\"/>"
          "<listWnd id=\"510\" visibleItem=\"8\"><listExt id=\"511\"/></listWnd></comboBox>\n"
          "   </panel></north>\n"
          "   <west><listExt name=\"WordList\" id=\"3232\" width=\"120\" height=\"160\"/></west>\n"
          "   <center><entryWnd name=\"DictEntry\" id=\"3200\" type=\"0\" view=\"1\" split=\"true\""
          " dividerPos=\"40\"><entryHead id=\"3201\" head=\"true\"/><dividerItem/>"
          "<entryBody id=\"3202\" body=\"true\"/></entryWnd></center>\n"
          "   <south><panel name=\"Status\" height=\"50\"><borderLayout>\n"
          "    <west><label name=\"StatusLabel\" width=\"90\" height=\"40\" text=\"Status\"/></west>\n"
          "    <center><splitPanel name=\"Split\" id=\"2001\" width=\"300\" height=\"40\" orientation=\"1\""
          " dividerWidth=\"8\" dividerPos=\"120\"><topLeftItem><panel name=\"SplitLeft\"/></topLeftItem>"
          "<dividerItem/><bottomRightItem><panel name=\"SplitRight\"/></bottomRightItem></splitPanel></center>\n"
          "   </borderLayout></panel></south>\n"
          "   <listWnd name=\"Whisper\" id=\"520\" width=\"190\" height=\"120\" visibleItem=\"6\" parent=\"Main\">"
          "<listExt id=\"521\"/></listWnd>\n"
          "  </borderLayout>\n"
          " </frame>\n"
          "</skin>\n";
}

template <typename T = CKvContainer> T* Named(const WCHAR* name)
{
    CKvSkinBuilder* builder = CKvSkinBuilder::Get();
    return builder ? dynamic_cast<T*>(builder->FindComponent(name)) : nullptr;
}

HWND WindowOf(CKvContainer* component)
{
    return component && component->GetWnd() ? component->GetWnd()->GetSafeHwnd() : nullptr;
}

// A screen point where the component's own window is the one under the pointer (not a child).
std::optional<POINT> ExposedPoint(CKvContainer* component)
{
    const HWND window = WindowOf(component);
    RECT client {};
    if (!window || !GetClientRect(window, &client))
        return std::nullopt;
    for (INT y = 1; y < client.bottom - 1; y += 2)
        for (INT x = 1; x < client.right - 1; x += 2) {
            POINT screen {x, y};
            ClientToScreen(window, &screen);
            if (WindowFromPoint(screen) == window)
                return screen;
        }
    return std::nullopt;
}

POINT Offset(POINT point, INT dx, INT dy)
{
    return POINT {point.x + dx, point.y + dy};
}

class FrameDrag : public IntegrationTest {
protected:
    CKvFrame* StartDragSkin(bool fixed)
    {
        WriteSkinText(DragSkin(fixed));
        CreateIntegration();
        EXPECT_TRUE(Start());
        PumpWaitingMessages();
        CKvFrame* frame = Named<CKvFrame>(u"Main");
        if (frame) {
            SetWindowPos(frame->GetSafeHwnd(), nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            headless::RunUntilIdle();
        }
        return frame;
    }
    static POINT Origin(CKvFrame* frame)
    {
        RECT rect {};
        GetWindowRect(frame->GetSafeHwnd(), &rect);
        return POINT {rect.left, rect.top};
    }
    static void MoveTo(POINT point)
    {
        headless::MoveMouse(point);
        headless::RunUntilIdle();
    }
    static void Button(bool down, POINT point)
    {
        headless::Press(headless::Left, down, point);
        headless::RunUntilIdle();
    }
    void HoverAndDrag(bool fixed);
    static bool ShowsMovingCursor()
    {
        return GetCursor() == LoadCursorW(nullptr, IDC_SIZEALL);
    }
};

TEST_F(FrameDrag, TheBackgroundMovesTheFrameWithThePointerUntilTheButtonGoesUp)
{
    CKvFrame* frame = StartDragSkin(false);
    ASSERT_TRUE(frame && frame->IsVisible(false));
    // The frame's own inset, a plain panel, a label and a panel inside a split panel.
    for (const WCHAR* name : {u"Main", u"Toolbar", u"StatusLabel", u"SplitLeft"}) {
        SCOPED_TRACE(toolkittest::Narrow(name));
        SetWindowPos(frame->GetSafeHwnd(), nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        const std::optional<POINT> at = ExposedPoint(Named(name));
        ASSERT_TRUE(at);
        const POINT start = Origin(frame);
        MoveTo(*at);
        Button(true, *at);
        EXPECT_EQ(GetCapture(), WindowOf(Named(name)));
        MoveTo(Offset(*at, 15, -10));
        EXPECT_EQ(Origin(frame).x, start.x + 15);
        EXPECT_EQ(Origin(frame).y, start.y - 10);
        EXPECT_TRUE(ShowsMovingCursor());
        MoveTo(Offset(*at, 47, 33));
        EXPECT_EQ(Origin(frame).x, start.x + 47);
        EXPECT_EQ(Origin(frame).y, start.y + 33);
        Button(false, Offset(*at, 47, 33));
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_FALSE(CPdkApp::GetApp()->GetFrameDrag().IsMoving());
        // After the release the frame stays where it was let go.
        MoveTo(Offset(*at, 90, 70));
        EXPECT_EQ(Origin(frame).x, start.x + 47);
        EXPECT_EQ(Origin(frame).y, start.y + 33);
    }
}

TEST_F(FrameDrag, ButtonsAndCheckBoxesKeepTheirClickAndTheFrameStays)
{
    CKvFrame* frame = StartDragSkin(false);
    ASSERT_TRUE(frame);
    auto* toggle = Named<CKvToggleButton>(u"TogBtn");
    auto* check = Named<CKvCheckBox>(u"ChkBox");
    ASSERT_TRUE(toggle && check && Named(u"PushBtn"));
    const POINT start = Origin(frame);
    const bool toggleWas = toggle->IsSelected();
    const bool checkWas = check->IsSelected();
    shelltest::Log().clear();
    for (const WCHAR* name : {u"PushBtn", u"TogBtn", u"ChkBox"}) {
        SCOPED_TRACE(toolkittest::Narrow(name));
        RECT rect {};
        ASSERT_TRUE(GetWindowRect(WindowOf(Named(name)), &rect));
        const POINT at {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        MoveTo(at);
        EXPECT_FALSE(ShowsMovingCursor());
        Button(true, at);
        MoveTo(Offset(at, 2, 1));
        EXPECT_EQ(Origin(frame).x, start.x);
        EXPECT_EQ(Origin(frame).y, start.y);
        Button(false, Offset(at, 2, 1));
        EXPECT_FALSE(CPdkApp::GetApp()->GetFrameDrag().IsMoving());
    }
    EXPECT_EQ(std::count(shelltest::Log().begin(), shelltest::Log().end(), "event push"), 1);
    EXPECT_NE(toggle->IsSelected(), toggleWas);
    EXPECT_NE(check->IsSelected(), checkWas);
    EXPECT_EQ(Origin(frame).x, start.x);
    EXPECT_EQ(Origin(frame).y, start.y);
}

TEST_F(FrameDrag, EditsListsEntryViewsAndDividersKeepTheirDrags)
{
    CKvFrame* frame = StartDragSkin(false);
    ASSERT_TRUE(frame);
    const POINT start = Origin(frame);
    auto expectFrameStays = [&] {
        EXPECT_EQ(Origin(frame).x, start.x);
        EXPECT_EQ(Origin(frame).y, start.y);
        EXPECT_FALSE(CPdkApp::GetApp()->GetFrameDrag().IsMoving());
    };

    // A drag over the search field selects its text.
    auto* edit = Named<CKvEdit>(u"DictEdit");
    ASSERT_TRUE(edit);
    edit->SetText(u"riverbank", false);
    RECT rect {};
    ASSERT_TRUE(GetWindowRect(WindowOf(edit), &rect));
    const POINT left {rect.left + 3, (rect.top + rect.bottom) / 2};
    MoveTo(left);
    EXPECT_FALSE(ShowsMovingCursor());
    Button(true, left);
    MoveTo(Offset(left, 40, 0));
    expectFrameStays();
    Button(false, Offset(left, 40, 0));
    INT anchor = 0;
    INT end = 0;
    edit->GetSelection(&anchor, &end);
    EXPECT_NE(anchor, end) << "the drag selected text";
    expectFrameStays();

    // A row click selects the row.
    auto* list = Named<CKvListExt>(u"WordList");
    ASSERT_TRUE(list);
    for (const char16_t* word : {u"bank", u"river", u"water"})
        list->AddItem(word, nullptr);
    headless::RunUntilIdle();
    const std::optional<POINT> row = ExposedPoint(list->GetRowArea());
    ASSERT_TRUE(row);
    // The second row: one row height below the first.
    const POINT second = Offset(*row, 2, list->GetRowHeight() + 1);
    Button(true, second);
    MoveTo(Offset(second, 0, 2));
    Button(false, Offset(second, 0, 2));
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    expectFrameStays();

    // A drag in the entry window's view.
    auto* entry = Named<CKvBaseEntryWnd>(u"DictEntry");
    ASSERT_TRUE(entry && entry->GetBodyView());
    const std::optional<POINT> body = ExposedPoint(entry->GetBodyView());
    ASSERT_TRUE(body);
    Button(true, *body);
    MoveTo(Offset(*body, 20, 10));
    expectFrameStays();
    Button(false, Offset(*body, 20, 10));
    expectFrameStays();

    // The split panel's divider moves the division.
    auto* split = Named<CKvSplitPanel>(u"Split");
    ASSERT_TRUE(split && split->GetDivider());
    const INT before = split->GetDividerLocation();
    const std::optional<POINT> divider = ExposedPoint(split->GetDivider());
    ASSERT_TRUE(divider);
    MoveTo(*divider);
    Button(true, *divider);
    MoveTo(Offset(*divider, 30, 0));
    expectFrameStays();
    Button(false, Offset(*divider, 30, 0));
    // The division follows the pointer (by where on the divider it went down).
    EXPECT_GE(split->GetDividerLocation(), before + 25);
    EXPECT_LE(split->GetDividerLocation(), before + 35);
    expectFrameStays();
}

// Over the tool bar's background: the moving cursor shows, and a drag moves the frame by the
// pointer's distance, unless the frame is marked fixed.
void FrameDrag::HoverAndDrag(bool fixed)
{
    CKvFrame* frame = StartDragSkin(fixed);
    ASSERT_TRUE(frame);
    const std::optional<POINT> at = ExposedPoint(Named(u"Toolbar"));
    ASSERT_TRUE(at);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    MoveTo(*at);
    MoveTo(Offset(*at, 1, 0));
    EXPECT_EQ(ShowsMovingCursor(), !fixed);
    const POINT start = Origin(frame);
    Button(true, Offset(*at, 1, 0));
    MoveTo(Offset(*at, 21, 15));
    Button(false, Offset(*at, 21, 15));
    EXPECT_EQ(Origin(frame).x, fixed ? start.x : start.x + 20);
    EXPECT_EQ(Origin(frame).y, fixed ? start.y : start.y + 15);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(FrameDrag, TheMovingCursorShowsOverAMovableBackground)
{
    HoverAndDrag(false);
}

TEST_F(FrameDrag, AFrameMarkedFixedShowsNoMovingCursorAndStays)
{
    HoverAndDrag(true);
}

TEST_F(FrameDrag, APressHidesTheHintList)
{
    CKvFrame* frame = StartDragSkin(false);
    ASSERT_TRUE(frame);
    CKvListWnd* whisper = pdkactions::Whisper();
    ASSERT_TRUE(whisper);
    // On a button, on the background and in the search field alike.
    for (const WCHAR* name : {u"PushBtn", u"Toolbar", u"DictEdit"}) {
        SCOPED_TRACE(toolkittest::Narrow(name));
        whisper->SetVisible(true, false, false);
        ASSERT_TRUE(whisper->IsVisible(false));
        const std::optional<POINT> at = ExposedPoint(Named(name));
        ASSERT_TRUE(at);
        Button(true, *at);
        EXPECT_FALSE(whisper->IsVisible(false));
        Button(false, *at);
    }
}

} // namespace
} // namespace integtest
