/*
 * Keeps an in-memory list of fake windows belonging to other programs and answers window calls
 * against it. Add puts a window in the list and hands out its handle. Apart from TopLevels, the
 * calls that act on a window look it up again through Find, so an unknown or cleared handle yields
 * false, zero or an empty string. Messages that are accepted are appended to the window's received
 * list, where a test can inspect them.
 */
#include "platform/headless/HeadlessRemoteWindows.h"

#include "platform/gdi/Rect.h"
#include "platform/win/WindowCore.h"

HWND HeadlessRemoteWindows::Add(std::u16string title, std::u16string className)
{
    HeadlessForeignWindow window;
    window.handle = ForeignWindowHandle(m_next++);
    window.title = std::move(title);
    window.className = std::move(className);
    m_windows.push_back(std::move(window));
    // The local was moved from, so the handle is read back from the stored copy.
    return m_windows.back().handle;
}

// The pointer refers into the vector, so a later Add or Clear can invalidate it; look the window
// up again instead of keeping it.
HeadlessForeignWindow* HeadlessRemoteWindows::Find(HWND window)
{
    for (HeadlessForeignWindow& foreign : m_windows) {
        if (foreign.handle == window)
            return &foreign;
    }
    return nullptr;
}

void HeadlessRemoteWindows::Clear()
{
    // m_next is left alone, so handles from before the clear are not handed out again straight
    // away.
    m_windows.clear();
    foreground = nullptr;
}

std::u16string HeadlessRemoteWindows::Text(HWND window)
{
    const HeadlessForeignWindow* foreign = Find(window);
    return foreign ? foreign->title : std::u16string();
}

std::u16string HeadlessRemoteWindows::ClassName(HWND window)
{
    const HeadlessForeignWindow* foreign = Find(window);
    return foreign ? foreign->className : std::u16string();
}

bool HeadlessRemoteWindows::IsVisible(HWND window)
{
    const HeadlessForeignWindow* foreign = Find(window);
    return foreign && foreign->visible;
}

bool HeadlessRemoteWindows::Show(HWND window, int command)
{
    HeadlessForeignWindow* foreign = Find(window);
    if (!foreign)
        return false;
    // Like ShowWindow, the result is the earlier visibility, not success.
    const bool wasVisible = foreign->visible;
    foreign->visible = command != SW_HIDE;
    return wasVisible;
}

bool HeadlessRemoteWindows::SetForeground(HWND window)
{
    if (!Find(window))
        return false;
    foreground = window;
    return true;
}

bool HeadlessRemoteWindows::SetPosition(
    HWND window, HWND, int x, int y, int width, int height, UINT flags)
{
    HeadlessForeignWindow* foreign = Find(window);
    if (!foreign)
        return false;
    // Moving shifts the whole rectangle and keeps its size. It comes before sizing, which measures
    // from the new left and top.
    if ((flags & SWP_NOMOVE) == 0)
        OffsetRect(&foreign->rect, x - foreign->rect.left, y - foreign->rect.top);
    if ((flags & SWP_NOSIZE) == 0) {
        foreign->rect.right = foreign->rect.left + width;
        foreign->rect.bottom = foreign->rect.top + height;
    }
    return true;
}

LRESULT HeadlessRemoteWindows::Send(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    HeadlessForeignWindow* foreign = Find(window);
    if (!foreign)
        return 0;
    std::vector<std::uint8_t> bytes;
    if (message == WM_COPYDATA && lParam) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const auto* first = static_cast<const std::uint8_t*>(data->lpData);
        if (first)
            bytes.assign(first, first + data->cbData);
    }
    foreign->received.emplace_back(message, std::move(bytes));
    return foreign->answer;
}

bool HeadlessRemoteWindows::Post(HWND window, UINT message, WPARAM, LPARAM)
{
    HeadlessForeignWindow* foreign = Find(window);
    // WM_COPYDATA carries a pointer valid only during a send, so posting it is refused.
    if (!foreign || message == WM_COPYDATA)
        return false;
    foreign->received.emplace_back(message, std::vector<std::uint8_t>());
    return true;
}

std::vector<HWND> HeadlessRemoteWindows::TopLevels()
{
    std::vector<HWND> handles;
    for (const HeadlessForeignWindow& foreign : m_windows)
        handles.push_back(foreign.handle);
    return handles;
}
