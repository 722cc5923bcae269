#pragma once
// Scopes the document's operations share: a window's redrawing switched off, a flag cleared, bits
// of a word cleared.

#include "platform/win/WinUser.h"
#include "toolkit/core/CKvContainer.h"

#include <cstdint>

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

// Clears bits of a word for a scope and puts them back as they were at its end.
class BitsCleared {
public:
    BitsCleared(std::uint32_t& word, std::uint32_t bits)
        : m_word(word)
        , m_kept(word & bits)
    {
        m_word &= ~bits;
    }
    ~BitsCleared() { m_word |= m_kept; }
    BitsCleared(const BitsCleared&) = delete;
    BitsCleared& operator=(const BitsCleared&) = delete;

private:
    std::uint32_t& m_word;
    std::uint32_t m_kept;
};

} // namespace pdkdoc
