#pragma once
// Scopes the document's operations share: a window's redrawing switched off, a flag cleared.

#include "platform/win/WinUser.h"
#include "toolkit/core/CKvContainer.h"

namespace pdkdoc {

// Switches a window's redrawing off for a scope and back on at its end.
class RedrawOff {
public:
    explicit RedrawOff(CKvContainer* component)
        : m_window(component ? component->GetClientWindow() : nullptr)
    {
        if (m_window)
            SendMessageW(m_window, WM_SETREDRAW, 0, 0);
    }
    ~RedrawOff()
    {
        if (m_window)
            SendMessageW(m_window, WM_SETREDRAW, 1, 0);
    }
    RedrawOff(const RedrawOff&) = delete;
    RedrawOff& operator=(const RedrawOff&) = delete;

private:
    HWND m_window;
};

// Clears a flag for a scope and sets it again at its end.
class FlagCleared {
public:
    explicit FlagCleared(bool& flag)
        : m_flag(flag)
    {
        m_flag = false;
    }
    ~FlagCleared() { m_flag = true; }
    FlagCleared(const FlagCleared&) = delete;
    FlagCleared& operator=(const FlagCleared&) = delete;

private:
    bool& m_flag;
};

} // namespace pdkdoc
