/*
 * Drives components through their calls and checks what follows: their own state, what their
 * windows report, and what listeners or the event recorder were told. Several tests build a small
 * tree with MakeFrame and MakeChild, change one component and then query it or its relatives,
 * since visibility, accelerators and default buttons depend on the place in the tree. Components
 * without a window serve for looks, fonts and copies. Steps build on each other, because update
 * regions, recorded lists and the sibling order carry over from one to the next.
 */
#include "framework/base/CKvString.h"
#include "framework/graphics/CKvBorderI.h"
#include "platform/win/WinUser.h"
#include "tests/toolkit/ComponentFixture.h"
#include "toolkit/core/CKvContainerListener.h"
#include "toolkit/core/CKvWndSettings.h"

namespace toolkittest {
namespace {

class StateRecorder : public CKvContainerListener {
public:
    void StateChanged(CWnd*, UINT bits) override { states.push_back(bits); }
    void VisibilityChanged(CWnd*, bool visible, bool, bool) override
    {
        visibility.push_back(visible);
    }
    std::vector<UINT> states;
    std::vector<bool> visibility;
};

using Component = ToolkitTest;

// Tells whether a repaint is pending: GetUpdateRect returns zero for an empty update region, and
// asking does not validate it. Callers validate before the change under test, or an earlier change
// would be taken for it.
bool HasUpdate(HWND window)
{
    RECT update {};
    return GetUpdateRect(window, &update, FALSE) != FALSE;
}

TEST_F(Component, StateBitsAndTheirListeners)
{
    TestFrame* frame = MakeFrame(u"main");
    ASSERT_NE(frame, nullptr);
    CKvWndSimple* button = MakeChild(frame, u"button");
    StateRecorder listener;
    button->AddContainerListener(&listener);

    // The listener gets the whole new state each time, 0x40 and then 0x60, so the pressed bit adds
    // 0x20. With both set the visual state is 2: pressed wins over mouse over.
    button->SetMouseOver(true);
    button->SetPressed(true);
    EXPECT_EQ(button->GetStateBits(), CKvContainer::kMouseOver | CKvContainer::kPressed);
    EXPECT_EQ(button->GetVisualState(), 2);
    ValidateRect(button->GetSafeHwnd(), nullptr);
    button->SetEnabled(false);
    EXPECT_EQ(button->GetStateBits(), CKvContainer::kDisabled);
    EXPECT_TRUE(HasUpdate(button->GetSafeHwnd()));
    EXPECT_EQ(button->GetVisualState(), 3);
    // The pressed and mouse-over bits were cleared before the disabled bit was set.
    EXPECT_EQ(listener.states, (std::vector<UINT> {0x40, 0x60, 0x00, CKvContainer::kDisabled}));
    button->SetPressed(true);
    EXPECT_FALSE(button->IsPressed());
    ValidateRect(button->GetSafeHwnd(), nullptr);
    listener.states.clear();
    // The component is disabled already, so neither a repaint nor a notification may follow;
    // region and list were emptied first so that either would show.
    button->SetEnabled(false);
    EXPECT_FALSE(HasUpdate(button->GetSafeHwnd()));
    EXPECT_TRUE(listener.states.empty());
    button->SetEnabled(true);
    EXPECT_FALSE(button->IsDisabled());
    EXPECT_EQ(button->RemoveContainerListener(&listener), 0);
    EXPECT_EQ(button->RemoveContainerListener(&listener), -1);

    // A component whose settings are gone keeps its bits.
    CKvWndSimple bare(1, nullptr);
    // Copying from null takes the settings away; after that even the id 1 from the constructor
    // reads as 0.
    bare.CopyFrom(nullptr, false, true);
    bare.SetStateBits(CKvContainer::kPressed);
    EXPECT_EQ(bare.GetStateBits(), 0u);
    EXPECT_EQ(bare.GetId(), 0);
    EXPECT_EQ(bare.GetLookState(), 0);
}

TEST_F(Component, LookStatesFontsAndColoursOutsideTheirRangeUseTheFallback)
{
    CKvWndSimple component(3, u"text");
    CKvFont* fallback = component.GetFont(0);
    ASSERT_NE(fallback, nullptr); // the "window.font" default
    // Values close to and far from both ends of the range. Reading a font falls back to the one of
    // state 0, while a colour has no fallback and reads as null.
    for (const INT state : {-2, -1, 4, 5, 100}) {
        SCOPED_TRACE(state);
        EXPECT_EQ(component.GetFont(state), fallback);
        component.SetFont(nullptr, false, state);
        component.SetColor(state, nullptr, nullptr);
        EXPECT_EQ(component.GetForeground(state), nullptr);
        EXPECT_EQ(component.GetBackground(state), nullptr);
    }
    component.SetFontByName(u"title", true, false, 7);
    EXPECT_EQ(component.GetFontName(7), nullptr);

    // Look states follow the states with their own look.
    EXPECT_EQ(component.GetLookState(), 0);
    component.SetMouseOver(true);
    EXPECT_EQ(component.GetLookState(), 0); // only state 0 has a look (its font)
    // Gives state 1 a look of its own, so the mouse-over state now counts as 1. The disabled state
    // still has none and drops back to 0.
    component.GetSettings()->SetStateBit(1);
    EXPECT_EQ(component.GetLookState(), 1);
    component.SetMouseOver(false);
    component.SetDisabled(true);
    EXPECT_EQ(component.GetLookState(), 0);
    EXPECT_EQ(component.GetId(), 3);
    EXPECT_EQ(Text(component.GetSettings()->GetText()->GetText()), u"text");
}

TEST_F(Component, NamedFontsReachRegisteredComponents)
{
    CKvFont* first = CKvWndSimple(0, nullptr).GetFont(0);
    auto* other = reinterpret_cast<CKvFont*>(&m_script); // only compared, never used as a font
    auto component = std::make_unique<CKvWndSimple>(0, nullptr);
    component->SetFontByName(u"title", true, false, 2);
    EXPECT_EQ(component->GetFont(2), first); // no named font yet: the fallback
    EXPECT_TRUE(m_script.HasFontClient(component.get()));
    // Only the name links the two: state 2 asked for "title" before there was such a font, and
    // gets it now without another call to the component. State 0 has no name and keeps the
    // default.
    m_script.SetNamedFont(u"title", other);
    EXPECT_EQ(component->GetFont(2), other);
    EXPECT_EQ(component->GetFont(0), first);
    component->SetImagePartByName(u"missing", 0, -1, -1);
    EXPECT_TRUE(m_script.HasImageClient(component.get()));
    component.reset();
    EXPECT_FALSE(m_script.HasFontClient(reinterpret_cast<CKvSkinClientI*>(&m_recorder)));
    m_script.SetNamedFont(u"title", first); // no dead client is told
}

TEST_F(Component, ToolTipsAndDeepCopies)
{
    CKvWndSimple source(5, u"label");
    // The part between "#" and ";" becomes the string number 12, and the rest becomes the text.
    source.SetToolTip(u"#12;Close");
    ASSERT_NE(source.GetToolTipText(), nullptr);
    EXPECT_EQ(source.GetToolTipText()->GetStringNumber(), 12);
    EXPECT_EQ(Text(source.GetToolTipText()->GetText()), u"Close");
    source.SetName(KvDuplicateWide(u"src"));
    source.SetHelpId(u"help");
    source.SetFontByName(u"title", false, false, 1);
    source.SetMouseOver(true);
    source.SetStateBits(CKvContainer::kFocused | CKvContainer::kDisabled);
    source.SetMouseTracking(true);
    source.AddAccelerator(0, 'S', 1, nullptr);
    StateRecorder listener;
    source.AddContainerListener(&listener);

    {
        // The copies live in inner scopes, so they are destroyed before the source is checked
        // again; a copy that freed the source's data would show there.
        CKvWndSimple copy(0, nullptr);
        copy.CopyFrom(&source, true, false);
        EXPECT_NE(copy.GetToolTipText(), source.GetToolTipText());
        EXPECT_EQ(Text(copy.GetToolTipText()->GetText()), u"Close");
        EXPECT_NE(copy.GetName(), source.GetName());
        EXPECT_EQ(Text(copy.GetName()), u"src");
        EXPECT_EQ(Text(copy.GetFontName(1)), u"title");
        EXPECT_NE(copy.GetSettings(), source.GetSettings());
        EXPECT_EQ(copy.GetId(), 5);
        EXPECT_EQ(copy.GetLayout(), nullptr);
        EXPECT_FALSE(copy.IsMouseTracking());
        // Of the bits set on the source only the disabled one is copied; focus and mouse tracking
        // stay behind.
        EXPECT_EQ(copy.GetStateBits(), CKvContainer::kDisabled);
        ASSERT_NE(copy.GetAccelerators(), nullptr);
        EXPECT_NE(copy.GetAccelerators(), source.GetAccelerators());
        copy.SetMouseOver(false);
        EXPECT_EQ(listener.states.size(), 1u); // the copy tells the same listeners
    }
    {
        CKvWndSimple shallow(0, nullptr);
        shallow.CopyFrom(&source, false, false);
        EXPECT_EQ(shallow.GetSettings(), source.GetSettings());
        EXPECT_EQ(shallow.GetToolTipText(), source.GetToolTipText());
    }
    // The source still owns everything it had.
    EXPECT_EQ(Text(source.GetToolTipText()->GetText()), u"Close");
    EXPECT_EQ(source.GetAccelerators()->key, 'S');
}

TEST_F(Component, TreeWalksFollowTheWindowOrder)
{
    TestFrame* frame = MakeFrame(u"frame");
    CKvWndSimple* a = MakeChild(frame, u"a");
    CKvWndSimple* b = MakeChild(frame, u"b");
    CKvWndSimple* b1 = MakeChild(b, u"b1");
    CKvWndSimple* b2 = MakeChild(b, u"b2");
    CKvWndSimple* c = MakeChild(frame, u"c");
    TestFrame* other = MakeFrame(u"other");
    ASSERT_TRUE(a && b && b1 && b2 && c && other);

    // Passing true lets the walk descend: children come before the next sibling, and after the
    // last child it climbs back. The frame is only the start and is not listed.
    const auto forward = [&] {
        std::u16string order;
        for (CKvContainer* node = frame->GetNextSibling(true); node;
             node = node->GetNextSibling(true))
            order += NameOf(node) + u" ";
        return order;
    };
    // The reverse order, but it lists its start and ends with the frame, since the predecessor of
    // a first child is its parent.
    const auto backward = [&](CKvContainer* from) {
        std::u16string order;
        for (CKvContainer* node = from; node; node = node->GetPrevSibling(true))
            order += NameOf(node) + u" ";
        return order;
    };
    EXPECT_EQ(forward(), u"a b b1 b2 c ");
    EXPECT_EQ(backward(c), u"c b2 b1 b a frame ");
    EXPECT_EQ(NameOf(b1->GetPrevSibling(true)), u"b");
    EXPECT_EQ(b1->GetPrevSibling(false), nullptr);
    EXPECT_EQ(c->GetNextSibling(true), nullptr);
    EXPECT_EQ(NameOf(frame->GetLastChild()), u"c");
    EXPECT_EQ(NameOf(b2->GetFrame()), u"frame");
    EXPECT_EQ(NameOf(b2->GetParentComponent()), u"b");
    // Top-level windows have no siblings, whatever else is on the screen.
    EXPECT_EQ(frame->GetNextSibling(false), nullptr);
    EXPECT_EQ(other->GetPrevSibling(true), nullptr);

    // Showing moves a component to the head of its siblings: the order changes with it.
    StateRecorder listener;
    c->AddContainerListener(&listener);
    // The component is visible already, yet the call moves it and tells the listener.
    c->SetVisible(true, false, false);
    EXPECT_EQ(forward(), u"c a b b1 b2 ");
    EXPECT_EQ(listener.visibility, (std::vector<bool> {true}));

    b->SetVisible(false, false, false);
    // True takes the parents into account: b1 is hidden only through b, so its own flag still says
    // visible.
    EXPECT_FALSE(b1->IsVisible(true));
    EXPECT_TRUE(b1->IsVisible(false));
    frame->SetVisible(false, false, false);
    EXPECT_FALSE(a->IsVisible(true));
}

TEST_F(Component, VisibilityEventsAndChildrenWithoutLayout)
{
    TestFrame* frame = MakeFrame(u"frame");
    CKvWndSimple* child = MakeChild(frame, u"child");
    // Each action uses its event's name as its tag, so the recorded tags give the order of the
    // events: the hide pair, then the show pair.
    for (const WCHAR* event : {u"onPreWndShow", u"onWndShow", u"onPreWndHide", u"onWndHide"})
        child->AddAction(MakeAction(event, u"Record", event));
    child->SetVisible(true, false, false);
    EXPECT_TRUE(m_recorder.calls.empty()); // already visible
    child->SetVisible(false, false, false);
    child->SetVisible(true, false, false);
    ASSERT_EQ(m_recorder.calls.size(), 4u);
    EXPECT_EQ(m_recorder.calls[0].tag, u"onPreWndHide");
    EXPECT_EQ(m_recorder.calls[1].tag, u"onWndHide");
    EXPECT_EQ(m_recorder.calls[2].tag, u"onPreWndShow");
    EXPECT_EQ(m_recorder.calls[3].variables.at(u"this_wnd"), u"child");
    EXPECT_EQ(m_recorder.calls[3].variables.at(u"this_frame"), u"frame");

    struct Case {
        SHORT x;
        SHORT y;
    };
    for (const Case c : {Case {12, 7}, Case {-5, -9}, Case {3, -1}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // x goes into the low word and y into the high one. Casting to WORD first stops the sign
        // from spreading: -5 is 0xFFFB and -9 is 0xFFF7, which gives 0xFFF7FFFB; a plain -5 would
        // fill the high word with ones and lose y.
        const INT packed = static_cast<INT>(static_cast<WORD>(c.x))
            | (static_cast<INT>(static_cast<WORD>(c.y)) << 16);
        // Without a layout the result is -1, but the child is still moved to the packed position.
        EXPECT_EQ(frame->AddChild(child, packed, true), -1);
        RECT rect {};
        GetWindowRect(child->GetSafeHwnd(), &rect);
        MapWindowPoints(nullptr, frame->GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
        EXPECT_EQ(rect.left, c.x);
        EXPECT_EQ(rect.top, c.y);
    }
    EXPECT_EQ(frame->RemoveChild(child, true), -1);
    EXPECT_FALSE(frame->ContainsChild(child));
}

TEST_F(Component, ContentRectangles)
{
    TestFrame* frame = MakeFrame(u"frame", 100, 50);
    CKvWndSimple* narrow = MakeChild(frame, u"narrow", RECT {0, 0, 6, 6});
    RECT rect {};
    frame->GetContentRect(&rect, 0, nullptr);
    EXPECT_EQ(Sides(rect), Sides(RECT {0, 0, 100, 50}));
    CKvBorderI* border = frame->GetBorder(true);
    ASSERT_NE(border, nullptr);
    // The right and bottom insets count from the far edges: 100 - 5 = 95 and 50 - 6 = 44.
    border->SetInsetsLTRB(3, 4, 5, 6);
    frame->GetContentRect(&rect, 0, nullptr);
    EXPECT_EQ(Sides(rect), Sides(RECT {3, 4, 95, 44}));
    // Insets that pass each other leave an empty rectangle.
    narrow->SetBorder(border, false);
    // In the 6 by 6 window the right edge would be 6 - 5 = 1, left of 3, and the bottom 6 - 6 = 0,
    // above 4. Both are set to the opposite edge, so the rectangle is empty but not inverted.
    narrow->GetContentRect(&rect, 0, nullptr);
    EXPECT_EQ(Sides(rect), Sides(RECT {3, 4, 3, 4}));

    CKvWndSimple unmade(0, nullptr);
    // rect still holds the values from above, so the zeros show that a component without a window
    // does write its answer.
    unmade.GetClientRect(&rect);
    EXPECT_EQ(Sides(rect), Sides(RECT {}));
}

TEST_F(Component, AcceleratorsAreSearchedUpTheParents)
{
    TestFrame* frame = MakeFrame(u"frame");
    CKvWndSimple* panel = MakeChild(frame, u"panel");
    CKvWndSimple* field = MakeChild(panel, u"field");
    frame->AddAccelerator(0, 'F', 1, nullptr);
    panel->AddAccelerator(0, 'S', 2, nullptr);
    field->AddAccelerator(0, 'S', 3, nullptr);
    auto* popup = new CKvWndSimple(0, nullptr);
    // The popup is a top-level window and not a child of the frame, yet the search has to get from
    // it to the frame's accelerators.
    ASSERT_TRUE(popup->CreateEx(0, u"", u"popup", WS_POPUP, RECT {0, 0, 40, 40}, frame));

    struct Case {
        CKvWndSimple* from;
        WORD key;
        BYTE modifiers;
        INT command; // 0: none
    };
    // The search starts at the given component and goes up, and the nearest match wins: 'S' gives
    // 3 from the field but 2 from the panel. Key and modifiers both have to match, so 'S' with
    // modifiers 1 finds nothing.
    const Case cases[] = {
        {field, 'S', 0, 3},
        {panel, 'S', 0, 2},
        {field, 'F', 0, 1},
        {popup, 'F', 0, 1},
        {field, 'S', 1, 0},
        {field, 'X', 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Narrow(NameOf(c.from)) << " " << char(c.key));
        const auto* record = c.from->FindAccelerator(c.from->GetSafeHwnd(), c.key, c.modifiers);
        EXPECT_EQ(record ? record->command : 0, c.command);
    }
}

// A button that is the default button of its frame and records being pressed.
class TestButton : public CKvWndSimple {
public:
    TestButton()
        : CKvWndSimple(0, nullptr)
    {
    }
    HWND FindDefaultButton() override { return IsDefaultButton() ? GetSafeHwnd() : nullptr; }
    void PressDefaultButton(LPARAM argument) override { presses.push_back(argument); }
    std::vector<LPARAM> presses;
};

TEST_F(Component, DefaultButtonsAndClosing)
{
    TestFrame* frame = MakeFrame(u"frame");
    CKvWndSimple* panel = MakeChild(frame, u"panel");
    CKvWndSimple* field = MakeChild(panel, u"field");
    auto* button = new TestButton();
    ASSERT_TRUE(button->Create(RECT {0, 0, 40, 20}, panel, u"", u"ok", WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(frame->FindDefaultButton(), nullptr);
    button->SetDefaultButton(true);
    EXPECT_EQ(frame->FindDefaultButton(), button->GetSafeHwnd());
    // The field is not the default button; the call finds the one in the frame and hands the
    // argument on.
    field->PressDefaultButton(5);
    EXPECT_EQ(button->presses, (std::vector<LPARAM> {5}));
    panel->SetVisible(false, false, false);
    EXPECT_EQ(frame->FindDefaultButton(), nullptr); // hidden children are not searched

    StateRecorder listener;
    frame->AddContainerListener(&listener);
    EXPECT_TRUE(frame->RequestClose());
    // Only the main frame asks the configuration; without it closing is always allowed.
    EXPECT_TRUE(field->AskClose());
    m_script.SetMainObject(frame);
    EXPECT_TRUE(frame->AskClose());
    m_script.SetMainObject(nullptr);
    // The frame outlives the listener: its teardown tells of the focus it loses.
    frame->RemoveContainerListener(&listener);
}

} // namespace
} // namespace toolkittest
