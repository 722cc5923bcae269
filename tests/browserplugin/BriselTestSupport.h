/*
 * Gives the tests a fixture that drives the module on a simulated desktop. SetUp resets the
 * headless platform, places windows and pointer, and then loads the module and makes a component.
 * A test hands text in through Pass or PassWord and moves the headless clock forward itself to let
 * the delay run out. TearDown releases what is still held and turns any would-block reports into
 * failures.
 */
#pragma once
// The plug-in as a browser holds it: the module loaded from its file through the module entry
// point, one component made through the module's factory; and top-level windows of a browser's
// class and of another program's class under a pointer the test places.

#include "browserplugin/module/BriselComponent.h"

#include "platform/base/Utf.h"
#include "platform/headless/Headless.h"
#include "platform/win/WinUser.h"

#include <gtest/gtest.h>

#include <string>

namespace brisel_test {

inline std::u16string ModulePath()
{
    return Utf8ToWide(PDK_BRISEL_MODULE);
}

inline LRESULT PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// Takes a rectangle by its edges and converts it to position and size: {300, 0, 500, 200} becomes
// a window at (300,0), 200 wide and 200 high. The registration result isn't looked at; callers
// check the returned window for null instead.
inline HWND MakeTopLevel(const char16_t* className, RECT rect)
{
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = &PlainProcedure;
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, className, u"", WS_POPUP | WS_VISIBLE, rect.left,
        rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
    return window;
}

// The browser's window at (0,0)-(200,200), another program's at (300,0)-(500,200), the pointer
// over the browser's.
class BriselTest : public testing::Test {
protected:
    static constexpr POINT kOverBrowser {50, 50};
    static constexpr POINT kOverOther {350, 50};
    static constexpr POINT kOverNothing {700, 500};

    void SetUp() override
    {
        headless::Reset();
        m_browser = MakeTopLevel(u"MozillaWindowClass", RECT {0, 0, 200, 200});
        m_other = MakeTopLevel(u"OtherProgramClass", RECT {300, 0, 500, 200});
        ASSERT_NE(m_browser, nullptr);
        ASSERT_NE(m_other, nullptr);
        headless::MoveMouse(kOverBrowser);
        headless::RunUntilIdle();
        // A fatal failure in SetUp skips the test body but still runs TearDown, so the members
        // start as null and ReleaseAll checks each before use.
        ASSERT_EQ(NS_LoadModule(ModulePath().c_str(), &m_module), NS_OK);
        m_component = MakeComponent();
        ASSERT_NE(m_component, nullptr);
    }
    void TearDown() override
    {
        ReleaseAll();
        // Taken after ReleaseAll, so that reports raised by the release itself also fail the test.
        for (const std::string& report : headless::TakeWouldBlockReports())
            ADD_FAILURE() << report;
        headless::Reset();
    }

    // Returns a component whose one reference belongs to the caller, or null if either step fails.
    // The factory is released whether or not it produced a component.
    IBriselComponent* MakeComponent()
    {
        nsIFactory* factory = nullptr;
        if (m_module->GetClassObject(
                nullptr, kBriselCID, kFactoryIID, reinterpret_cast<void**>(&factory))
            != NS_OK)
            return nullptr;
        IBriselComponent* component = nullptr;
        factory->CreateInstance(nullptr, kBriselComponentIID, reinterpret_cast<void**>(&component));
        factory->Release();
        return component;
    }

    std::int32_t Pass(const char* text, std::uint32_t length, std::int32_t value = 0)
    {
        // Starts at -1, which is neither of the answers the tests expect (0 and 1), so a result
        // that PassText never wrote shows up as a mismatch.
        std::int32_t result = -1;
        EXPECT_EQ(m_component->PassText(text, length, value, &result), NS_OK);
        return result;
    }
    // Passes the length in bytes without the terminator, as std::string counts it.
    std::int32_t PassWord(const std::string& text, std::int32_t value = 0)
    {
        return Pass(text.c_str(), static_cast<std::uint32_t>(text.size()), value);
    }

    // The component goes before the module whose code implements it. Clearing the pointers makes a
    // second call harmless, which TearDown relies on after a test has called this itself.
    void ReleaseAll()
    {
        if (m_component) {
            m_component->Release();
            m_component = nullptr;
        }
        if (m_module) {
            m_module->Release();
            m_module = nullptr;
        }
    }

    nsIModule* m_module = nullptr;
    IBriselComponent* m_component = nullptr;
    HWND m_browser = nullptr;
    HWND m_other = nullptr;
};

} // namespace brisel_test
