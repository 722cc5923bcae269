#include "platform/win/WinUser.h"
#include "tests/platform/x11/X11TestSupport.h"

#include <future>
#include <string>

namespace x11test {
namespace {

// The update center's sequence: a popup menu owned by a hidden window, answered by xdotool while
// the menu tracks (the command runs in another thread once the menu is on the screen, however
// long a loaded machine takes to show it, and its grabs had a moment to follow).
class X11Menu : public X11Test {
protected:
    UINT_PTR Track(const std::string& command)
    {
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = &DefWindowProcW;
        windowClass.lpszClassName = u"X11MenuOwner";
        RegisterClassW(&windowClass);
        const HWND owner = CreateWindowExW(
            0, u"X11MenuOwner", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        const HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 101, u"Check for updates");
        AppendMenuW(menu, MF_STRING, 102, u"Settings");
        AppendMenuW(menu, MF_STRING, 103, u"Exit");
        SetForegroundWindow(owner);
        std::future<int> input = std::async(std::launch::async, [&] {
            return Run("sh -c 'timeout 30 xdotool search --sync --onlyvisible --classname pandrik "
                       ">/dev/null"
                       " && sleep 0.2 && xdotool "
                + command + "'");
        });
        const UINT_PTR chosen = UINT_PTR(TrackPopupMenu(
            menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, 200, 200, 0, owner, nullptr));
        EXPECT_EQ(input.get(), 0);
        DestroyMenu(menu);
        return chosen;
    }
};

TEST_F(X11Menu, AClickOnAnItemChoosesIt)
{
    EXPECT_EQ(Track("mousemove 215 206 click 1"), 101u);
}

TEST_F(X11Menu, AClickOutsideClosesItWithoutAChoice)
{
    EXPECT_EQ(Track("mousemove 900 700 click 1"), 0u);
}

TEST_F(X11Menu, KeysTypedWhileItTracksChooseAnItem)
{
    EXPECT_EQ(Track("key Down Down Return"), 102u);
}

} // namespace
} // namespace x11test
