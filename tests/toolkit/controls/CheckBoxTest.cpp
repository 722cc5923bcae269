/*
 * Drives live check box windows inside one frame and compares their geometry, state and
 * notifications with expected values, mostly held in tables. A box from MakeBox reports its
 * changes through actions, which the fixture's recorder keeps and Events turns into text; an
 * attached BoxLog hears the same changes through the listener interface. The group tests add such
 * boxes to a group and attach a log to the group itself. Table rows share one fixture, so each row
 * first clears or rebuilds whatever the row before it left behind.
 */
#include "toolkit/controls/CKvCheckBox.h"

#include "tests/toolkit/ControlsFixture.h"
#include "toolkit/controls/CKvCheckBoxGroup.h"
#include "toolkit/controls/CKvCheckBoxListener.h"
#include "toolkit/controls/CKvToggleButton.h"

#include <map>
#include <string>
#include <vector>

namespace toolkittest {
namespace {

// Turns each listener call into one line such as "selected 5". Events gives actions the same form,
// so one expected list can serve both channels.
struct BoxLog : CKvCheckBoxListener {
    CallLog log;
    void CheckBoxSelected(INT id) override { log.Add("selected", id); }
    void CheckBoxDeselected(INT id) override { log.Add("deselected", id); }
};

class CheckBox : public ToolkitTest {
protected:
    CheckBox() { frame = MakeFrame(u"frame", 300, 200); }
    // Destroying the frame takes its child windows with it, so the tests destroy a box themselves
    // only when it has to go earlier. The check skips a frame whose window is already gone.
    ~CheckBox() override
    {
        if (IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
    }

    // The box part gets its minimum size before Create, so the first layout already reserves 14 x
    // 14 for it. A null parent means the fixture's frame.
    CKvCheckBox* MakeBox(const WCHAR* text, INT id, INT position, INT alignment, RECT rect,
        bool withBox = true, CWnd* parent = nullptr)
    {
        auto* box = new CKvCheckBox(text, id, position, alignment);
        if (withBox)
            box->GetCheckButton()->SetMinimumSize(14, 14);
        box->Create(rect, parent ? parent : frame, WS_CHILD | WS_VISIBLE);
        // The event name is passed twice: as the event to listen for and as the tag that comes
        // back in the recorded call, which is what Events prints.
        for (const WCHAR* event : {u"selected", u"deselected"})
            box->AddAction(MakeAction(event, u"Record", event));
        return box;
    }
    static RECT WindowRectIn(CWnd* window, CWnd* parent)
    {
        // GetWindowRect answers in screen coordinates. The null source window tells
        // MapWindowPoints so, and the count of 2 converts both corners, since a RECT is laid out
        // as two POINTs.
        RECT rect {};
        ::GetWindowRect(window->GetSafeHwnd(), &rect);
        ::MapWindowPoints(nullptr, parent->GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    // "tag id" of every recorded event, with the component id of its source.
    std::vector<std::string> Events() const
    {
        std::vector<std::string> events;
        // at() throws for a call that was recorded without this_id, so such a call fails the test
        // instead of slipping into the list unnoticed.
        for (const Call& call : m_recorder.calls)
            events.push_back(Narrow(call.tag) + " " + Narrow(call.variables.at(u"this_id")));
        return events;
    }

    TestFrame* frame = nullptr;
};

// Positions 1 to 4 put the box part right, left, below and above. With the box on the right the
// text keeps 100 - 14 - 4 = 82 columns. Centring works on each part alone: vertically the box
// starts at (30 - 14) / 2 = 8 and the text at (30 - 20) / 2 = 5; horizontally they start at (100 -
// 14) / 2 = 43 and (100 - 40) / 2 = 30.
TEST_F(CheckBox, PartRectanglesFollowPositionAndAlignment)
{
    struct Case {
        const char* what;
        INT position;
        INT alignment;
        bool withBox;
        INT boxWidth;
        std::vector<LONG> box;
        std::vector<LONG> text;
    };
    // Client 100 x 30, box part 14 x 14, text part 40 x 20, gap 4.
    const Case cases[] = {
        {"box right", 1, 0, true, 14, {86, 0, 100, 14}, {0, 0, 82, 30}},
        {"box left", 2, 0, true, 14, {0, 0, 14, 14}, {18, 0, 100, 30}},
        {"box below", 3, 0, true, 14, {0, 16, 14, 30}, {0, 0, 100, 12}},
        {"box above", 4, 0, true, 14, {0, 0, 14, 14}, {0, 18, 100, 30}},
        {"vertically centred", 2, 8, true, 14, {0, 8, 14, 22}, {18, 5, 100, 30}},
        {"at the bottom", 2, 4, true, 14, {0, 16, 14, 30}, {18, 0, 100, 30}},
        {"horizontally centred", 2, 2, true, 14, {43, 0, 57, 14}, {30, 0, 100, 30}},
        {"no box part", 1, 0, false, 14, {0, 0, 0, 0}, {0, 0, 100, 30}},
        {"box of width 0 needs no gap", 1, 0, true, 0, {100, 0, 100, 14}, {0, 0, 100, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* box = new CKvCheckBox(u"Caption", 5, c.position, c.alignment);
        // Leaving out the minimum size is not the same as giving a width of 0. Without it the box
        // rectangle is all zeros; with 0 x 14 it is an empty strip at the right edge, 14 high, and
        // the text still gets all 100 columns.
        if (c.withBox)
            box->GetCheckButton()->SetMinimumSize(c.boxWidth, 14);
        ASSERT_TRUE(box->Create(RECT {0, 0, 100, 30}, frame, WS_CHILD | WS_VISIBLE));
        RECT boxRect {};
        RECT textRect {};
        ASSERT_TRUE(box->GetPartRects(&boxRect, &textRect));
        EXPECT_EQ(Sides(boxRect), c.box);
        EXPECT_EQ(Sides(textRect), c.text);
        // The parts stand where the rectangles say (each at least 1 x 1).
        EXPECT_EQ(Sides(WindowRectIn(box->GetTextButton(), box)), c.text);
        // The next row creates another box with the same id in the same place, so this one must be
        // gone first.
        box->DestroyWindow();
    }
}

// Create asks for 200 columns, but automatic width cuts the box down to 58. With the box part on
// the left, the text runs from 14 + 4 = 18 to 18 + 40 = 58. The parts have to be laid out for the
// changed size, not for the one asked for.
TEST_F(CheckBox, AWidthThatDoesNotFitIsChangedAndThePartsFollowIt)
{
    auto* box = new CKvCheckBox(u"Caption", 5, 2, 0);
    box->GetCheckButton()->SetMinimumSize(14, 14);
    box->SetAutoWidth(true);
    ASSERT_TRUE(box->Create(RECT {0, 0, 200, 30}, frame, WS_CHILD | WS_VISIBLE));
    RECT client {};
    box->GetClientRect(&client);
    EXPECT_EQ(client.right, 4 + 40 + 14) << "gap, text part and box part";
    EXPECT_EQ(Sides(WindowRectIn(box->GetTextButton(), box)), (std::vector<LONG> {18, 0, 58, 30}))
        << "the caption stands where the layout puts it, not at 0, 0 in 1 x 1";
    EXPECT_EQ(Sides(WindowRectIn(box->GetCheckButton(), box)), (std::vector<LONG> {0, 0, 14, 14}));
}

// A parent whose layout forces its own width on the check box, whatever the box asks for.
class StubbornParent : public CKvWndSimple {
public:
    StubbornParent()
        : CKvWndSimple(0, nullptr)
    {
    }
    // Null until the test sets it, and set before the box has a window, so DoLayout checks the
    // pointer and the handle.
    CKvCheckBox* child = nullptr;
    INT layouts = 0;
    // Resizing the child from within the layout is what could start a loop: the box wants one
    // width, the parent sets 120, and each change may ask for another layout. The limit of 50
    // turns an endless exchange into a failed expectation.
    void DoLayout() override
    {
        ++layouts;
        if (child && child->GetSafeHwnd() && layouts < 50)
            child->SetWindowPos(nullptr, 0, 0, 120, 30, SWP_NOMOVE | SWP_NOZORDER);
    }
};

// The box would choose 4 + 40 + 14 = 58 columns and the parent insists on 120, so neither can
// satisfy the other. The child pointer is set before the box is created, so layouts asked for
// during Create take part in the count.
TEST_F(CheckBox, AParentForcingAnotherWidthDoesNotLoop)
{
    auto* parent = new StubbornParent();
    ASSERT_TRUE(
        parent->Create(RECT {0, 0, 250, 100}, frame, u"", u"parent", WS_CHILD | WS_VISIBLE));
    auto* box = new CKvCheckBox(u"Caption", 5, 2, 0);
    box->GetCheckButton()->SetMinimumSize(14, 14);
    box->SetAutoWidth(true);
    parent->child = box;
    ASSERT_TRUE(box->Create(RECT {0, 0, 200, 30}, parent, WS_CHILD | WS_VISIBLE));
    EXPECT_LT(parent->layouts, 5) << "each size change asks the parent a bounded number of times";
}

TEST_F(CheckBox, StateChangesAreMirroredAndToldOnceUnlessQuiet)
{
    CKvCheckBox* box = MakeBox(u"Caption", 5, 2, 0, RECT {0, 0, 100, 30});
    BoxLog listener;
    box->AddCheckBoxListener(&listener);
    box->SetSelected(true, true);
    // The box is already selected, so this call must add nothing: the lists below hold one
    // "selected 5", not two.
    box->SetSelected(true, true);
    EXPECT_TRUE(box->GetCheckButton()->IsSelected());
    EXPECT_TRUE(box->GetTextButton()->IsSelected());
    EXPECT_TRUE(box->IsPressed());
    // Quiet silences the listener and the actions but not the mirroring, so the text part still
    // loses its selection. That is why the click further down adds a second "selected 5" with no
    // "deselected 5" between the two.
    box->SetQuiet(true);
    box->SetSelected(false, true);
    box->SetQuiet(false);
    EXPECT_FALSE(box->GetTextButton()->IsSelected());
    EXPECT_EQ(listener.log.lines, (std::vector<std::string> {"selected 5"}));
    EXPECT_EQ(Events(), (std::vector<std::string> {"selected 5"}));

    // A click on a part flips the whole check box.
    SendMessageW(box->GetTextButton()->GetSafeHwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
    SendMessageW(box->GetTextButton()->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_TRUE(box->IsSelected());
    EXPECT_TRUE(box->GetCheckButton()->IsSelected());
    EXPECT_EQ(listener.log.lines, (std::vector<std::string> {"selected 5", "selected 5"}));
}

TEST_F(CheckBox, SpaceOnTheFocusedBoxOrPartFlipsItAsAClickDoes)
{
    CKvCheckBox* box = MakeBox(u"Caption", 5, 2, 0, RECT {0, 0, 100, 30});
    CKvWndSimple* field = MakeChild(frame, u"field", RECT {0, 40, 100, 60});
    BoxLog listener;
    box->AddCheckBoxListener(&listener);
    struct Case {
        const char* what;
        CWnd* focused;
        bool disabled;
        std::vector<std::string> told; // both listener and events, for two Spaces
    };
    // A row with an empty list is one in which Space must do nothing, either because the check box
    // is disabled or because the focus is on a component that cannot be selected.
    const Case cases[] = {
        {"the check box itself", box, false, {"selected 5", "deselected 5"}},
        {"its box part", box->GetCheckButton(), false, {"selected 5", "deselected 5"}},
        {"its text part", box->GetTextButton(), false, {"selected 5", "deselected 5"}},
        {"the disabled check box", box, true, {}},
        {"a part of the disabled check box", box->GetCheckButton(), true, {}},
        {"a component without a selectable model", field, false, {}},
    };
    // The rows share one box. Two Spaces bring it back to unselected, and a row that ignores them
    // leaves it there, so each row starts from the same state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box->SetDisabled(c.disabled);
        ::SetFocus(c.focused->GetSafeHwnd());
        // A disabled box or part can still hold the focus. Checking this first shows that a row
        // without events is not merely one whose keys went elsewhere.
        ASSERT_EQ(::GetFocus(), c.focused->GetSafeHwnd());
        listener.log.lines.clear();
        m_recorder.calls.clear();
        // The field's state bits are compared after both Spaces, so a key that the field does not
        // use must not leave a mark on it.
        const UINT fieldState = field->GetStateBits();
        headless::Tap(VK_SPACE);
        headless::RunUntilIdle();
        // Whether anything is expected to be told also says whether the first Space flips the box,
        // which saves a separate column in the table.
        EXPECT_EQ(box->IsSelected(), !c.told.empty()) << "after the first Space";
        EXPECT_EQ(box->GetCheckButton()->IsSelected(), box->IsSelected());
        EXPECT_EQ(box->GetTextButton()->IsSelected(), box->IsSelected());
        headless::Tap(VK_SPACE);
        headless::RunUntilIdle();
        EXPECT_FALSE(box->IsSelected()) << "after the second Space";
        EXPECT_EQ(listener.log.lines, c.told);
        EXPECT_EQ(Events(), c.told);
        EXPECT_EQ(field->GetStateBits(), fieldState);
    }
    box->SetDisabled(false);
}

class CheckBoxGroup : public CheckBox {
protected:
    // Member i gets id 100 + i and a strip 30 high: member 2 has id 102 and covers rows 60 to 90.
    // The group is left unowned here, and the tests hand it to groupOwner directly afterwards.
    void MakeGroup(INT members, bool allowNone)
    {
        group = new CKvCheckBoxGroup();
        group->SetAllowNone(allowNone);
        group->SetGroupListener(&groupLog);
        for (INT i = 0; i < members; ++i) {
            boxes.push_back(MakeBox(u"Choice", 100 + i, 2, 0, RECT {0, 30 * i, 100, 30 * i + 30}));
            EXPECT_TRUE(group->AddCheckBox(boxes.back()));
        }
    }
    // Sends the press and the release straight to the box part's window. The point (2, 2) is in
    // that window's client coordinates and lies inside its 14 x 14.
    void Click(INT member)
    {
        const HWND part = boxes[std::size_t(member)]->GetCheckButton()->GetSafeHwnd();
        SendMessageW(part, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
        SendMessageW(part, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }
    std::vector<bool> States()
    {
        std::vector<bool> states;
        for (CKvCheckBox* box : boxes)
            states.push_back(box->IsSelected());
        return states;
    }
    // The last event of every member agrees with the state it ends in.
    void ExpectEventsAgreeWithStates()
    {
        // Later calls overwrite earlier ones under the same id, so one pass over the recorder
        // leaves the last event of each member.
        std::map<std::string, std::string> last;
        for (const Call& call : m_recorder.calls)
            last[Narrow(call.variables.at(u"this_id"))] = Narrow(call.tag);
        for (CKvCheckBox* box : boxes) {
            const auto found = last.find(std::to_string(box->GetId()));
            // A member that told nothing cannot contradict its state. The forced -1 of the index
            // table relies on this, as it unchecks without an event.
            if (found == last.end())
                continue;
            EXPECT_EQ(found->second, box->IsSelected() ? "selected" : "deselected")
                << "member " << box->GetId();
        }
    }

    // Deletes the group at the end of a test before the boxes go, because members of this class
    // are destroyed before the base destructor destroys the frame.
    std::unique_ptr<CKvCheckBoxGroup> groupOwner;
    CKvCheckBoxGroup* group = nullptr;
    std::vector<CKvCheckBox*> boxes;
    BoxLog groupLog;
};

TEST_F(CheckBoxGroup, OneMemberIsCheckedAndTheCheckedOneStaysWithoutAllowNone)
{
    MakeGroup(3, false);
    groupOwner.reset(group);
    Click(0);
    Click(1);
    EXPECT_EQ(States(), (std::vector<bool> {false, true, false}));
    EXPECT_EQ(group->GetSelectedIndex(), 1);
    // Forgets the clicks that led here, so that whatever is heard from now on comes from the
    // refused unchecks.
    m_recorder.calls.clear();
    groupLog.log.lines.clear();
    Click(1);
    EXPECT_EQ(States(), (std::vector<bool> {false, true, false})) << "a radio member stays checked";
    EXPECT_TRUE(m_recorder.calls.empty()) << "a refused uncheck is heard by no one";
    EXPECT_TRUE(groupLog.log.lines.empty());
    // The refusal holds for a call from code as well as for a click.
    boxes[1]->SetSelected(false, true);
    EXPECT_TRUE(boxes[1]->IsSelected());
    EXPECT_TRUE(boxes[1]->GetCheckButton()->IsSelected()) << "the part shows the kept state";
    ExpectEventsAgreeWithStates();
}

// The second click on member 2 empties the group, and -1 stands for no selected member. The
// group's listener hears both changes under the member's own id, 102.
TEST_F(CheckBoxGroup, AllowNoneLetsTheCheckedMemberGo)
{
    MakeGroup(3, true);
    groupOwner.reset(group);
    Click(2);
    Click(2);
    EXPECT_EQ(States(), (std::vector<bool> {false, false, false}));
    EXPECT_EQ(group->GetSelectedIndex(), -1);
    EXPECT_EQ(groupLog.log.lines, (std::vector<std::string> {"selected 102", "deselected 102"}));
    ExpectEventsAgreeWithStates();
}

TEST_F(CheckBoxGroup, SetSelectedIndexTable)
{
    struct Case {
        const char* what;
        bool allowNone;
        INT before;
        INT index;
        bool force;
        INT selected;
        std::vector<bool> states;
        std::vector<std::string> events;
    };
    // An index from -1 to 19 is accepted, and one outside that range changes nothing. Index 7 is
    // in range though only three members exist: member 0 is unchecked, no box is checked, and the
    // group still reports 7. The force flag matters for -1 when an empty group is not allowed, and
    // then the uncheck tells nobody.
    const Case cases[] = {
        {"another member", false, 0, 2, false, 2, {false, false, true},
            {"deselected 100", "selected 102"}},
        {"-1 without allow-none keeps the member", false, 1, -1, false, 1, {false, true, false},
            {}},
        {"-1 forced unchecks silently", false, 1, -1, true, -1, {false, false, false}, {}},
        {"-1 with allow-none", true, 1, -1, false, -1, {false, false, false}, {"deselected 101"}},
        {"an unused index below 20", false, 0, 7, false, 7, {false, false, false},
            {"deselected 100"}},
        {"-5 is ignored", false, 0, -5, false, 0, {true, false, false}, {}},
        {"20 is ignored", false, 0, 20, false, 0, {true, false, false}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (CKvCheckBox* box : boxes)
            box->DestroyWindow();
        boxes.clear();
        MakeGroup(3, c.allowNone);
        // Resetting the owner deletes the previous row's group, whose member windows were
        // destroyed at the top of the loop. The first row has neither.
        groupOwner.reset(group);
        group->SetSelectedIndex(c.before, false);
        // The starting member was set by the call under test and told its own "selected", which
        // must not count towards the row.
        m_recorder.calls.clear();
        group->SetSelectedIndex(c.index, c.force);
        EXPECT_EQ(group->GetSelectedIndex(), c.selected);
        EXPECT_EQ(States(), c.states);
        EXPECT_EQ(Events(), c.events);
        ExpectEventsAgreeWithStates();
    }
}

TEST_F(CheckBoxGroup, TwentyMembersAtMost)
{
    MakeGroup(20, false);
    groupOwner.reset(group);
    // The members hold ids 100 to 119, so 999 is refused for the count and not as a repeated id.
    // The extra box never gets a window and is not taken by the group, so the test deletes it.
    auto* extra = new CKvCheckBox(u"extra", 999, 2, 0);
    EXPECT_FALSE(group->AddCheckBox(extra));
    delete extra;
}

} // namespace
} // namespace toolkittest
