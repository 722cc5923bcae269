// The window, frame and component actions over a skin of a plain frame, a modal frame and a few
// components: closing and the stop flag, a modal show ended by a hide, sizes and positions
// inside the screen, timers by window, the current frame and component states.

#include "platform/gdi/SystemMetrics.h"
#include "platform/headless/Headless.h"
#include "platform/win/WinUser.h"
#include "tests/skin/ActionLibraryFixture.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/windows/CKvFrame.h"

#include <gtest/gtest.h>

namespace {

using actiontest::Narrow;

// Runs window, frame and component actions by name in the headless platform and checks the real
// window state behind them, such as rectangles, visibility and timers. SetUp only parses the skin;
// a frame is built when an action or the Frame helper first asks for it, and building it fires
// "onFrameCreated". The tests therefore fetch or show a frame before they look at its window. A
// stop byte handed to Run carries back whether the action ended the running event.
class WndActions : public actiontest::ActionTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Parse("<skin><components>"
                        "<frame name=\"F\"><action trigger=\"onFrameCreated\" action=\"Record\"/>"
                        "<panel name=\"P\"><checkBox name=\"A\"/><checkBox name=\"B\"/></panel></frame>"
                        "<frame name=\"M\"/><frame name=\"G\"/>"
                        "</components></skin>"),
            0);
    }
    // Builds the frame if need be, so some tests call it for that effect alone.
    CKvFrame* Frame(const WCHAR* name) { return m_builder->GetFrame(name); }
};

TEST_F(WndActions, CloseBuildsFirstAndStopsTheEventHideDoesNot)
{
    // Cleared so that the single call counted below can only come from building F.
    m_recorder.calls.clear();
    BYTE stop = 0;
    Run(u"WndClose", {{u"frame", u"F"}}, &stop);
    EXPECT_EQ(stop, 1);
    ASSERT_EQ(m_recorder.calls.size(), 1u); // built from the skin, "onFrameCreated" fired
    CKvFrame* frame = Frame(u"F");
    ASSERT_NE(frame, nullptr);
    Run(u"WndShow", {{u"frame", u"F"}});
    EXPECT_TRUE(frame->IsVisible());
    // The byte still holds 1 from the close above, so the 0 shows that it is written anew by this
    // call.
    Run(u"WndHide", {{u"frame", u"F"}}, &stop);
    EXPECT_EQ(stop, 0);
    EXPECT_FALSE(frame->IsVisible());
    EXPECT_EQ(Run(u"WndIsVisible", {{u"frame", u"F"}}), "0");
    // "wnd" alone closes nothing but stops the event; nothing given stops nothing.
    Run(u"WndClose", {{u"wnd", u"P"}}, &stop);
    EXPECT_EQ(stop, 1);
    Run(u"WndClose", {}, &stop);
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(Run(u"WndShow", {{u"frame", u"Nothing"}}), "<null>");
    EXPECT_EQ(CountDiagnostics("action WndShow frame \"Nothing\": not in the skin"), 1u);
}

TEST_F(WndActions, HideWithEndParamEndsTheModalShow)
{
    CKvFrame* modal = Frame(u"M");
    ASSERT_NE(modal, nullptr);
    // Makes the show below modal: it does not return until the frame is hidden.
    modal->SetDialog(true);
    bool hidden = false;
    // The modal show keeps this thread busy, so the hide has to come from inside its loop, through
    // the idle handler.
    headless::SetIdleHandler([&] {
        // The handler may run many times; the flag lets it hide just once.
        if (!hidden) {
            hidden = true;
            Run(u"WndHide", {{u"frame", u"M"}, {u"endParam", u"2"}});
        }
    });
    Run(u"WndShow", {{u"frame", u"M"}});
    // The handler refers to a local variable, so it has to be removed before the test returns.
    headless::SetIdleHandler(nullptr);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(modal->GetModalResult(), 2);
    EXPECT_FALSE(modal->IsVisible());
}

TEST_F(WndActions, SizesAndPositionsStayOnTheScreen)
{
    CKvFrame* frame = Frame(u"F");
    ASSERT_NE(frame, nullptr);
    Run(u"WndShow", {{u"frame", u"F"}, {u"positionX", u"40"}, {u"positionY", u"50"}, {u"width", u"200"},
                        {u"height", u"120"}});
    RECT rect {};
    GetWindowRect(frame->GetSafeHwnd(), &rect);
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.right - rect.left, 200);
    // Only the width is given; the height and the position have to stay as they were.
    Run(u"WndResize", {{u"frame", u"F"}, {u"width", u"300"}});
    GetWindowRect(frame->GetSafeHwnd(), &rect);
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 120);
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 50);

    const INT screen = GetSystemMetrics(SM_CXSCREEN);
    // Ten pixels from the right edge there is no room for a frame 300 wide, so it is pushed left
    // until its right side meets the edge. Its top comes 30 below the cursor: 100 + 30 = 130.
    SetCursorPos(screen - 10, 100);
    Run(u"WndUpdatePosition", {{u"frame", u"F"}});
    GetWindowRect(frame->GetSafeHwnd(), &rect);
    EXPECT_EQ(rect.right, screen);
    EXPECT_EQ(rect.top, 130);

    // One coordinate of -1 cancels the whole move, so the valid 5 is not applied either.
    Run(u"WndSetPosition", {{u"frame", u"F"}, {u"posX", u"5"}, {u"posY", u"-1"}});
    GetWindowRect(frame->GetSafeHwnd(), &rect);
    EXPECT_EQ(rect.top, 130); // a coordinate of -1: nothing
    Run(u"SetWndPosition", {{u"frame", u"F"}, {u"posX", u"5"}, {u"posY", u"6"}});
    EXPECT_EQ(Run(u"WndGetPositionX", {{u"wnd", u"F"}}), "5");
    EXPECT_EQ(Run(u"WndGetPositionY", {{u"wnd", u"F"}}), "6");
    EXPECT_EQ(Run(u"WndGetPositionX", {{u"wnd", u"Nothing"}}), "0");
}

TEST_F(WndActions, TimersAreKeyedByWindowAndId)
{
    // Both frames are built first, since a timer needs an existing window.
    Frame(u"F");
    Frame(u"G");
    std::vector<UINT_PTR> ticks;
    Run(u"WndSetTimer", {{u"wnd", u"F"}, {u"timerID", u"0"}, {u"timeout", u"10"}}); // no timer
    // F and G share the number 7 on purpose: a table keyed by number alone would mix them up.
    Run(u"WndSetTimer", {{u"wnd", u"F"}, {u"timerID", u"7"}, {u"timeout", u"10"}});
    Run(u"WndSetTimer", {{u"wnd", u"G"}, {u"timerID", u"7"}, {u"timeout", u"10"}});
    Run(u"WndKillTimer", {{u"wnd", u"F"}, {u"timerID", u"99"}}); // never started: nothing
    // Killing G's timer leaves F's: F's kill still finds its own.
    Run(u"WndKillTimer", {{u"wnd", u"G"}, {u"timerID", u"7"}});
    // KillTimer's result serves as the probe: true means F's timer was still running, false that
    // G's is gone.
    EXPECT_TRUE(KillTimer(Frame(u"F")->GetSafeHwnd(), 7));
    EXPECT_FALSE(KillTimer(Frame(u"G")->GetSafeHwnd(), 7));
    headless::Advance(50);
}

TEST_F(WndActions, CurrentFrameAndComponentStates)
{
    CKvFrame* f = Frame(u"F");
    CKvFrame* g = Frame(u"G");
    Run(u"WndShow", {{u"frame", u"F"}});
    Run(u"WndShow", {{u"frame", u"G"}});
    m_script.SetActiveComponent(f);
    // Remembers F, the active component so far, which the restore below brings back.
    Run(u"FrameSetCurrent", {{u"frame", u"G"}});
    EXPECT_EQ(m_script.GetActiveComponent(), g);
    Run(u"FrameRestoreCurrent", {{u"frame", u"G"}});
    EXPECT_EQ(m_script.GetActiveComponent(), f);

    EXPECT_EQ(Run(u"CompIsSelected", {{u"component", u"A"}}), "0");
    Run(u"SetSelected", {{u"component", u"A"}});
    EXPECT_EQ(Run(u"IsSelected", {{u"component", u"A"}}), "1");
    Run(u"CompToggleSelection", {{u"component", u"A"}});
    EXPECT_EQ(Run(u"IsSelected", {{u"component", u"A"}}), "0");
    EXPECT_EQ(Run(u"CompGetSelectedIndex", {{u"component", u"A"}}), "-1"); // no index model
    // Positions count from 0 within the panel: A is 0, B is 1. The panel is not a child of itself
    // and gives -1.
    EXPECT_EQ(Run(u"CompGetIndexOf", {{u"group", u"P"}, {u"component", u"B"}}), "1");
    EXPECT_EQ(Run(u"CompGetIndexOf", {{u"group", u"P"}, {u"component", u"P"}}), "-1");

    // Hiding F takes A and B out of sight with it, so the search passes them and the unknown name
    // and ends at G, which is still shown.
    Run(u"WndHide", {{u"frame", u"F"}});
    EXPECT_EQ(Run(u"CompGetFirstVisible", {{u"components", u"A,Nothing,G"}}), "G");
    EXPECT_EQ(Run(u"CompGetFirstVisible", {{u"components", u"A,B"}, {u"default", u"none"}}), "none");
    EXPECT_EQ(Run(u"CompGetFirstVisible", {{u"components", u"A,B"}}), "<null>");
}

} // namespace

namespace {

TEST_F(WndActions, HelpStartCSHStartsTrackingWithAMainFrame)
{
    EXPECT_NE(m_script.GetActionHandler(u"HelpStartCSH"), nullptr);
    EXPECT_EQ(Run(u"HelpStartCSH", {}), "<null>"); // without a main frame: nothing
    EXPECT_FALSE(m_script.IsHelpTracking());
    // Tracking needs a main frame, so the same call that did nothing before now starts it.
    m_script.SetMainObject(Frame(u"F"));
    Run(u"HelpStartCSH", {});
    EXPECT_TRUE(m_script.IsHelpTracking());
    // Tracking is ended and the main frame withdrawn, so neither is still set when the fixture is
    // torn down.
    m_script.EndHelpTracking();
    m_script.SetMainObject(nullptr);
}

} // namespace
