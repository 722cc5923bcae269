#pragma once
// Test windows for the window core: each window forwards its messages to its own handler (set at
// creation, so even WM_NCCREATE reaches it), which may answer or fall through to DefWindowProcW.
// The fixture resets the headless backend and fails a test whose loop would have blocked.

#include "platform/base/WinError.h"
#include "platform/gdi/Gdi.h"
#include "platform/headless/Headless.h"
#include "platform/win/WinUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wintest {

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

inline std::map<HWND, Handler>& Handlers()
{
    static std::map<HWND, Handler> handlers;
    return handlers;
}

inline LRESULT TestProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create->lpCreateParams)
            Handlers()[window] = *static_cast<const Handler*>(create->lpCreateParams);
    }
    std::optional<LRESULT> answer;
    if (const auto found = Handlers().find(window); found != Handlers().end()) {
        const Handler handler = found->second; // the handler may replace itself
        answer = handler(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY)
        Handlers().erase(window);
    return answer ? *answer : DefWindowProcW(window, message, wParam, lParam);
}

inline constexpr const char16_t* kPlainClass = u"TestWindow";
inline constexpr const char16_t* kDoubleClickClass = u"TestDoubleClick";
inline constexpr const char16_t* kRedrawClass = u"TestRedraw";

inline void RegisterTestClasses()
{
    const struct {
        const char16_t* name;
        UINT style;
    } classes[] = {
        {kPlainClass, 0}, {kDoubleClickClass, CS_DBLCLKS}, {kRedrawClass, CS_HREDRAW | CS_VREDRAW}};
    for (const auto& entry : classes) {
        WNDCLASSW windowClass {};
        windowClass.style = entry.style;
        windowClass.lpfnWndProc = &TestProcedure;
        windowClass.lpszClassName = entry.name;
        RegisterClassW(&windowClass);
    }
}

inline HWND Make(DWORD style, RECT rect, HWND parent = nullptr, Handler handler = nullptr,
    const char16_t* className = kPlainClass, DWORD exStyle = 0, UINT id = 0)
{
    return CreateWindowExW(exStyle, className, u"", style, rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, parent,
        reinterpret_cast<HMENU>(ULONG_PTR(id)), nullptr, handler ? &handler : nullptr);
}

inline void SetHandler(HWND window, Handler handler)
{
    Handlers()[window] = std::move(handler);
}

// A handler that paints the client area in one colour (and answers WM_ERASEBKGND with TRUE).
inline Handler FillWith(COLORREF colour)
{
    return [colour](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_ERASEBKGND)
            return TRUE;
        if (message != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        const HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    };
}

inline std::uint32_t Rgb(COLORREF colour)
{
    return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

// A message of an expected order: the window and the message.
struct Step {
    HWND window;
    UINT message;
    bool operator==(const Step&) const = default;
};

inline std::string Describe(
    const std::vector<Step>& steps, const std::map<HWND, std::string>& names)
{
    std::string text;
    for (const Step& step : steps) {
        const auto name = names.find(step.window);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s:0x%04X ",
            name == names.end() ? "?" : name->second.c_str(), step.message);
        text += buffer;
    }
    return text;
}

// The logged messages (window, message) among `wanted`, in delivery order.
inline std::vector<Step> Logged(const std::vector<UINT>& wanted)
{
    std::vector<Step> steps;
    for (const LoggedMessage& entry : headless::MessageLog()) {
        if (std::find(wanted.begin(), wanted.end(), entry.message) != wanted.end())
            steps.push_back(Step {entry.window, entry.message});
    }
    return steps;
}

class WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        headless::Reset();
        Handlers().clear();
        RegisterTestClasses();
    }
    void TearDown() override
    {
        for (const std::string& report : headless::TakeWouldBlockReports())
            ADD_FAILURE() << report;
        // The handlers may refer to the test's locals, which are gone by now.
        Handlers().clear();
        headless::Reset();
    }
};

} // namespace wintest
