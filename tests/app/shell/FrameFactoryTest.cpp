// The frame factory: styles and sizes from a skin's frame attributes at 96, 144 and 192 pixels
// per inch, the tray icon with and without a tray host, dialogs, parents and their cycles, the
// main frames kept by name and their enabling around a modal frame.

#include "tests/app/shell/ShellFixture.h"

#include "app/shell/FrameFactory.h"
#include "framework/base/CKvMapStringToString.h"
#include "framework/base/TextCopies.h"
#include "platform/gdi/SurfaceDc.h"
#include "toolkit/core/KvToolkitState.h"

namespace shelltest {
namespace {

// Frames here come from the fixture's own factory, not the application's. Googletest builds a new
// fixture for each test, so main frames kept by name in one test are not in the factory of the
// next.
class FrameFactoryTest : public ShellTest {
protected:
    // A frame made from the attributes "name=value" by the application's factory.
    CKvFrame* Make(
        const WCHAR* type, const std::vector<std::pair<std::u16string, std::u16string>>& attributes)
    {
        // The map is a local that is gone once Make returns, so what the tests read back
        // afterwards, such as the title, must come from the frame itself.
        CKvMapStringToString map(10);
        for (const auto& [name, value] : attributes)
            SetMapString(&map, name.c_str(), value.c_str());
        return m_factory.CreateFrame(type, &map);
    }
    // Only the dpi changes; the rest of the screen configuration is read and put back as it was.
    // The reset comes last so that the next reading sees the new value. Call this before Make, as
    // the sizes are worked out while the frame is created.
    void SetDpi(int dpi)
    {
        ScreenConfig screen = GetScreenConfig();
        screen.dpi = dpi;
        SetScreenConfig(screen);
        ResetScreenLogPixelsY();
    }

    CKvFrameFactory m_factory;
};

TEST_F(FrameFactoryTest, StylesAndSizesFollowTheSkinAndTheScreen)
{
    struct Case {
        std::vector<std::pair<std::u16string, std::u16string>> attributes;
        int dpi;
        DWORD style;
        SIZE minimum; // {-1, -1}: not set
        SIZE preferred;
    };
    const DWORD kPopup = WS_POPUP;
    // The same attributes run at three densities: a minSize of 300,200 stays 300 by 200 at 96 and
    // at 144, and becomes 600 by 400 at 192. WS_CAPTION already contains the WS_BORDER bits, so
    // the caption rows do not name the border.
    const std::vector<Case> cases {
        {{}, 96, kPopup, {-1, -1}, {-1, -1}},
        {{{u"systemBorder", u"true"}, {u"minSize", u"300,200"}}, 96, kPopup | WS_BORDER, {300, 200},
            {-1, -1}},
        {{{u"systemBorder", u"true"}, {u"systemCaption", u"true"}, {u"resize", u"true"},
             {u"minSize", u"300,200"}, {u"prefSize", u"640,480"}},
            96, kPopup | WS_CAPTION | WS_THICKFRAME, {300, 200}, {640, 480}},
        {{{u"systemBorder", u"true"}, {u"systemCaption", u"true"}, {u"resize", u"true"},
             {u"minSize", u"300,200"}, {u"prefSize", u"640,480"}},
            144, kPopup | WS_CAPTION | WS_THICKFRAME, {300, 200}, {640, 480}},
        {{{u"systemBorder", u"true"}, {u"systemCaption", u"true"}, {u"resize", u"true"},
             {u"minSize", u"300,200"}, {u"prefSize", u"640,480"}},
            192, kPopup | WS_CAPTION | WS_THICKFRAME, {600, 400}, {1280, 960}},
        {{{u"systemMenu", u"true"}, {u"systemMin", u"true"}, {u"systemMax", u"true"},
             {u"prefSize", u"100,50"}},
            192, kPopup | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, {-1, -1}, {200, 100}},
        // Without "systemBorder" the caption and resize flags add nothing.
        {{{u"systemCaption", u"true"}, {u"resize", u"true"}, {u"prefSize", u"120,80"}}, 144, kPopup,
            {-1, -1}, {120, 80}},
        // A size that does not parse as two numbers stays unset.
        {{{u"minSize", u"300"}, {u"prefSize", u"wide,tall"}}, 96, kPopup, {-1, -1}, {-1, -1}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + " at " + std::to_string(c.dpi));
        SetDpi(c.dpi);
        CKvFrame* frame = Make(nullptr, c.attributes);
        ASSERT_NE(frame, nullptr);
        const HWND window = frame->GetSafeHwnd();
        EXPECT_EQ(frame->GetFrameStyle(), c.style);
        // The window's own style is masked first, so further bits on the window pass and only a
        // missing one fails. GetFrameStyle above must match exactly.
        EXPECT_EQ(DWORD(GetWindowLongPtrW(window, GWL_STYLE)) & c.style, c.style);
        SIZE minimum {};
        frame->GetMinimumSize(&minimum);
        // A width of -1 skips the comparison, so these rows do not check what the frame reports
        // for an unset size. The next test checks the -1 results on FrameSize directly.
        if (c.minimum.cx != -1) {
            EXPECT_EQ(minimum.cx, c.minimum.cx);
            EXPECT_EQ(minimum.cy, c.minimum.cy);
        }
        if (c.preferred.cx != -1) {
            EXPECT_EQ(frame->GetPreferredWidth(), c.preferred.cx);
            EXPECT_EQ(frame->GetPreferredHeight(), c.preferred.cy);
        }
        // The window core has no non-client area: the client is exactly the frame's size.
        if (c.preferred.cx != -1) {
            RECT client {};
            GetClientRect(window, &client);
            EXPECT_EQ(client.right, c.preferred.cx);
            EXPECT_EQ(client.bottom, c.preferred.cy);
        }
        DestroyWindow(window);
    }
}

TEST_F(FrameFactoryTest, ASizeThatDoesNotParseStaysUnset)
{
    struct Case {
        const WCHAR* text;
        bool parses;
        INT width;
        INT height;
    };
    // Spaces before a number and a minus sign are accepted. One readable number is not enough:
    // "300" and ",200" give -1 for both width and height, and a null text counts as a failed parse
    // too.
    const std::vector<Case> cases {
        {u"300,200", true, 300, 200},
        {u" 12, 7", true, 12, 7},
        {u"-5,9", true, -5, 9},
        {u"300", false, -1, -1},
        {u"wide,tall", false, -1, -1},
        {u",200", false, -1, -1},
        {u"", false, -1, -1},
        {nullptr, false, -1, -1},
    };
    for (const Case& c : cases) {
        // Starting from 0 shows that a failed parse writes -1 into both outputs rather than
        // leaving them alone.
        INT width = 0;
        INT height = 0;
        EXPECT_EQ(
            CKvFrameFactory::FrameSize(c.text, WS_POPUP, false, 96, &width, &height), c.parses);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST_F(FrameFactoryTest, ATaskBarFrameShowsItsTrayIconWhereATrayExists)
{
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "with a tray host" : "without a tray host");
        headless::SetTrayHost(tray);
        // Icons recorded in the round before are dropped, so the count below belongs to this frame
        // alone. The host is set before Make because the icon is expected as soon as the frame
        // exists.
        headless::Backend().trayIcons.clear();
        CKvFrame* frame = Make(u"main", {{u"taskBar", u"true"}, {u"title", u"Tray"}});
        ASSERT_NE(frame, nullptr);
        // Tray mode follows the taskBar attribute and holds even without a host; only the icon
        // depends on the host.
        EXPECT_TRUE(frame->IsTrayMode());
        EXPECT_EQ(headless::Backend().trayIcons.size(), tray ? 1u : 0u);
        DestroyWindow(frame->GetSafeHwnd());
    }
}

TEST_F(FrameFactoryTest, IdsTitlesDialogsAndKeptMainFrames)
{
    CKvAppSI script;
    // Ids that begin with "$" are looked up as script variables, so the script has to be in place
    // before the first Make: "$frameId" gives "42" and then id 42.
    CKvAppSI::Set(&script);
    script.SetVariable(u"frameId", u"42");
    CKvFrame* byVariable = Make(nullptr, {{u"id", u"$frameId"}, {u"title", u"Hello"}});
    ASSERT_NE(byVariable, nullptr);
    EXPECT_EQ(byVariable->GetId(), 42);
    EXPECT_EQ(std::u16string(byVariable->GetTitle()), u"Hello");
    // A variable that was not set gives id 0, and the frame is still made.
    CKvFrame* missingVariable = Make(nullptr, {{u"id", u"$nothing"}});
    EXPECT_EQ(missingVariable->GetId(), 0);
    CKvFrame* plain = Make(nullptr, {{u"id", u"17"}});
    EXPECT_EQ(plain->GetId(), 17);

    CKvFrame* main = Make(u"main", {{u"name", u"Main"}, {u"prefSize", u"300,300"}});
    CKvFrame* second = Make(u"main", {{u"name", u"Second"}, {u"prefSize", u"100,100"}});
    CKvFrame* hidden = Make(u"main", {{u"name", u"Hidden"}});
    CKvFrame* unnamed = Make(u"main", {});
    EXPECT_EQ(m_factory.FindMainFrame(u"Main"), main);
    EXPECT_EQ(m_factory.FindMainFrame(u"Second"), second);
    EXPECT_EQ(m_factory.FindMainFrame(u"Nobody"), nullptr);
    ASSERT_NE(unnamed, nullptr);

    CKvFrame* dialog = Make(u"dialog", {{u"prefSize", u"50,40"}});
    EXPECT_TRUE(dialog->IsDialog());
    RECT box {};
    GetWindowRect(dialog->GetSafeHwnd(), &box);
    // The difference of the edges is the width wherever the dialog was placed on the screen.
    EXPECT_EQ(box.right - box.left, 50);

    // A modal frame disables the other visible kept frames and enables them again.
    ShowWindow(main->GetSafeHwnd(), SW_SHOWNA);
    // SW_SHOWNA shows a frame without activating it. Main and Second must both be visible here,
    // since EnableOtherFrames passes over hidden frames, as the check on Hidden shows.
    ShowWindow(second->GetSafeHwnd(), SW_SHOWNA);
    m_factory.EnableOtherFrames(main, true);
    EXPECT_TRUE(IsWindowEnabled(main->GetSafeHwnd()));
    EXPECT_FALSE(IsWindowEnabled(second->GetSafeHwnd()));
    EXPECT_TRUE(IsWindowEnabled(hidden->GetSafeHwnd())); // hidden frames are left alone
    m_factory.EnableOtherFrames(main, false);
    EXPECT_TRUE(IsWindowEnabled(second->GetSafeHwnd()));

    // A frame destroyed elsewhere is simply no longer found.
    DestroyWindow(second->GetSafeHwnd());
    EXPECT_EQ(m_factory.FindMainFrame(u"Second"), nullptr);
    // With null no frame is spared, so Main, which stayed enabled as the modal frame before, is
    // now disabled as well. The call also has to cope with Second being destroyed.
    m_factory.EnableOtherFrames(nullptr, true);
    EXPECT_FALSE(IsWindowEnabled(main->GetSafeHwnd()));
    // The script is a local of this test, so it is taken out of the global place before it goes
    // out of scope.
    CKvAppSI::Set(nullptr);
}

TEST_F(FrameFactoryTest, TheFactoryIsTheScriptInterfacesAndTheModalLoopsHook)
{
    WriteSkinText(MainFrameSkin());
    RecordingApp& app = Create();
    // This is the application's factory, not m_factory. The hook is checked before Start, so
    // creating the application must already have set it.
    auto* factory = dynamic_cast<CKvFrameFactory*>(app.GetFrameFactory());
    ASSERT_NE(factory, nullptr);
    EXPECT_NE(GetShellHooks().enableOtherFrames, nullptr);
    ASSERT_TRUE(Start());
    // Start builds the skin's frames, so Main can be found only after it. Getting the
    // application's main window back shows that the skin's frame was made and kept by this same
    // factory.
    EXPECT_EQ(factory->FindMainFrame(u"Main"), app.GetMainWindow());
}

} // namespace
} // namespace shelltest
