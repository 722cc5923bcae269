#pragma once
// The headless stand-in for other programs' windows: made by tests, recording what the core
// asked of them.

#include "platform/win/Backend.h"

#include <string>
#include <vector>

struct HeadlessForeignWindow {
    HWND handle = nullptr;
    std::u16string title;
    std::u16string className;
    bool visible = true;
    RECT rect {};
    LRESULT answer = 0; // what a send answers
    // What arrived: (message, wParam, bytes of a WM_COPYDATA).
    std::vector<std::pair<UINT, std::vector<std::uint8_t>>> received;
};

class HeadlessRemoteWindows final : public RemoteWindows {
public:
    HWND Add(std::u16string title, std::u16string className);
    HeadlessForeignWindow* Find(HWND window);
    void Clear();

    bool Exists(HWND window) override { return Find(window) != nullptr; }
    std::u16string Text(HWND window) override;
    std::u16string ClassName(HWND window) override;
    bool IsVisible(HWND window) override;
    bool Show(HWND window, int command) override;
    bool SetForeground(HWND window) override;
    bool SetPosition(
        HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) override;
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    std::vector<HWND> TopLevels() override;

    HWND foreground = nullptr;

private:
    std::vector<HeadlessForeignWindow> m_windows;
    std::uint32_t m_next = 100;
};
