// Context help: a skin that takes "onHelpTracking" keeps the mode; a release outside our windows
// ends it without firing anything.

#include "platform/headless/Headless.h"
#include "tests/skin/SkinFixture.h"

namespace skintest {
namespace {

// Drives help mode through one start and two attempts to end it, with the mouse in a different
// place each time. Over the frame, the skin's action takes the event, so the mode and the mouse
// capture survive. Away from it, the same call ends both. The frame is made visible and set as
// main object before tracking starts, and each mouse move is processed before the attempt that
// depends on it.
class HelpTracking : public SkinTest { };

TEST_F(HelpTracking, TakenEventKeepsTheModeAndOutsideReleaseEndsIt)
{
    RecordingFrame* frame = BuildF("<skin><components><frame name=\"F\" helpIDString=\"topic\">"
                                   "<action trigger=\"onHelpTracking\" action=\"Record\">"
                                   "<actionParam name=\"tag\" value=\"tracking\"/></action>"
                                   "</frame></components></skin>");
    ASSERT_NE(frame, nullptr);
    frame->SetVisible(true, false, false);
    // This action serves as a trap: if ending the mode fired "onHelpCSH", the recorder would gain
    // a second call, tagged "help".
    m_script.AddAction(toolkittest::MakeAction(u"onHelpCSH", u"Record", u"help"));
    m_script.SetMainObject(frame);
    m_script.StartHelpTracking();
    ASSERT_TRUE(m_script.IsHelpTracking());

    headless::MoveMouse(POINT {50, 50});
    headless::RunUntilIdle();
    m_script.EndHelpTracking();
    EXPECT_TRUE(m_script.IsHelpTracking());
    EXPECT_EQ(GetCapture(), frame->GetSafeHwnd());
    ASSERT_EQ(m_recorder.calls.size(), 1u);
    EXPECT_EQ(m_recorder.calls[0].tag, u"tracking");

    headless::MoveMouse(POINT {900, 700});
    headless::RunUntilIdle();
    m_script.EndHelpTracking();
    EXPECT_FALSE(m_script.IsHelpTracking());
    EXPECT_EQ(GetCapture(), nullptr);
    // Still the one call from the first attempt, so the release outside ran neither action.
    EXPECT_EQ(m_recorder.calls.size(), 1u);
    m_script.SetMainObject(nullptr);
}

} // namespace
} // namespace skintest
