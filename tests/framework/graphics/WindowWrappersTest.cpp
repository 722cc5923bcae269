/*
 * Checks thin wrappers around window calls that must also accept a missing window, and the
 * function that adds a font file and tells the open windows. The windows are created in a headless
 * window system that is reset before and after each test. Focus lookup goes through a toolkit
 * callback, so its result changes once that callback is installed.
 */
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/KvToolkitServices.h"
#include "platform/headless/Headless.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "platform/text/Text.h"
#include "platform/win/WinUser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Turns the rectangle's edges into the width and height that CreateEx expects: {5, 6, 45, 36}
// becomes 40 by 30. For a child, the position is relative to the parent's client area.
std::unique_ptr<CWnd> MakeWindow(CWnd* parent, RECT rect, DWORD style)
{
    auto window = std::make_unique<CWnd>();
    EXPECT_TRUE(window->CreateEx(0, AfxRegisterWndClass(0), u"", style, rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : nullptr,
        nullptr));
    return window;
}

// Each test starts with a fresh headless window system and ends with one.
class GUIUtilsWindows : public testing::Test {
protected:
    void SetUp() override { headless::Reset(); }
    void TearDown() override { headless::Reset(); }
};

TEST_F(GUIUtilsWindows, NullSafeWrappers)
{
    auto top = MakeWindow(nullptr, RECT {10, 20, 110, 90}, WS_POPUP | WS_VISIBLE);
    auto child = MakeWindow(top.get(), RECT {5, 6, 45, 36}, WS_CHILD | WS_VISIBLE);

    // Starts with ones, so the zero below shows that a null window clears the rectangle.
    RECT client {1, 1, 1, 1};
    CKvGUIUtils::GetClientRect(nullptr, &client);
    EXPECT_EQ(client.right, 0);
    CKvGUIUtils::GetClientRect(child.get(), &client);
    EXPECT_EQ(client.right, 40);
    EXPECT_EQ(client.bottom, 30);

    POINT point {0, 0};
    // The child's origin on the screen is its own position plus the parent's: 5 + 10 = 15 and 6 +
    // 20 = 26.
    CKvGUIUtils::MapWindowPoints(child.get(), nullptr, &point, 1);
    EXPECT_EQ(point.x, 15);
    EXPECT_EQ(point.y, 26);
    EXPECT_EQ(CKvGUIUtils::MapWindowPoints(child.get(), nullptr, nullptr, 1), 0);

    // SWP_NOSIZE is left out, so the zero width and height take effect.
    EXPECT_TRUE(CKvGUIUtils::SetWindowPos(
        child.get(), CKvGUIUtils::kTop, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER));
    RECT window {};
    GetWindowRect(child->GetSafeHwnd(), &window);
    EXPECT_EQ(window.right - window.left, 1); // width 0 becomes 1
    EXPECT_FALSE(CKvGUIUtils::SetWindowPos(nullptr, CKvGUIUtils::kTop, nullptr, 0, 0, 5, 5, 0));

    EXPECT_EQ(CKvGUIUtils::SetWindowRgn(nullptr, nullptr, false), 0);
    // After a successful call the system owns the region, so the test must not delete it.
    EXPECT_NE(CKvGUIUtils::SetWindowRgn(child.get(), CreateRectRgn(0, 0, 5, 5), false), 0);

    // Only the toolkit's windows count as focused toolkit windows.
    ::SetFocus(child->GetSafeHwnd());
    // The child has the focus, but no callback is installed yet that could recognise it as a
    // toolkit window.
    EXPECT_EQ(CKvGUIUtils::GetFocusedWndSimple(), nullptr);
    // Static, because the callback captures nothing and still has to compare handles.
    static CWnd* simple = nullptr;
    simple = child.get();
    KvToolkitServices toolkit;
    toolkit.wndSimpleOf
        = [](HWND handle) -> CWnd* { return handle == simple->GetSafeHwnd() ? simple : nullptr; };
    SetToolkitServices(toolkit);
    EXPECT_EQ(CKvGUIUtils::GetFocusedWndSimple(), child.get());

    SIZE size {0, 0};
    CKvGUIUtils::GetWindowTextExtent(child.get(), u"Some text", -1, &size);
    EXPECT_GT(size.cx, 0);
    // The size still holds the width measured above, so a zero means that it was reset.
    CKvGUIUtils::GetWindowTextExtent(nullptr, u"Some text", -1, &size);
    EXPECT_EQ(size.cx, 0);
    // The child goes first, since destroying the parent would destroy its child windows with it.
    child->DestroyWindow();
    top->DestroyWindow();
}

// A window that counts the WM_FONTCHANGE messages it receives.
class FontWatcher : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The message is counted and still passed to the base class.
        if (message == WM_FONTCHANGE)
            ++fontChanges;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int fontChanges = 0;
};

TEST_F(GUIUtilsWindows, AddingAFontTellsEveryWindowOnce)
{
    testsupport::TempDir temp;
    std::filesystem::copy_file(
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", temp.File("Added.ttf"));
    // The window has to exist before the font is added, or it could not be told.
    FontWatcher watcher;
    ASSERT_TRUE(
        watcher.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    const std::u16string file = temp.WideFile("Added.ttf");
    EXPECT_GT(CKvGUIUtils::AddFontFile(file.c_str()), 0);
    EXPECT_EQ(CKvGUIUtils::AddFontFile(file.c_str()), 0);
    EXPECT_EQ(CKvGUIUtils::AddFontFile(temp.WideFile("Missing.ttf").c_str()), 0);
    // Pending messages have to be handled before the count is read. Of the three calls above just
    // the first adds a font, so one message is expected.
    headless::RunUntilIdle();
    EXPECT_EQ(watcher.fontChanges, 1);
    watcher.DestroyWindow();
}

} // namespace
