#pragma once
// The user-interface thread's queue: posted messages (from any thread), incoming sent messages
// (sends from other threads and processes, whose senders wait), the quit request, the raw input
// queue and the input messages converted from it.

#include "platform/win/Backend.h"
#include "platform/win/WinUserTypes.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct IncomingSend {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // Runs the send on the user-interface thread and hands the answer to the waiting sender.
    std::function<void(LRESULT)> reply;
};

// An input message with what its key produces (TranslateMessage reads it through lPrivate).
struct InputMessage {
    MSG message {};
    std::u16string characters;
};

class MessageQueue {
public:
    // Any thread.
    void Post(const MSG& message);
    void PostIncomingSend(IncomingSend send);
    std::optional<IncomingSend> TakeIncomingSend();
    bool HasIncomingSend();
    // The first posted message that passes the filter; removed when `remove`.
    std::optional<MSG> TakePosted(HWND window, bool anyWindow, UINT first, UINT last, bool remove);
    void DropPostedTo(HWND window);
    bool HasPosted();
    void Clear();

    // User-interface thread only.
    void RequestQuit(int code)
    {
        m_quit = true;
        m_quitCode = code;
    }
    bool QuitRequested() const { return m_quit; }
    int QuitCode() const { return m_quitCode; }
    void ClearQuit() { m_quit = false; }

    std::deque<RawInput>& Raw() { return m_raw; }
    std::deque<InputMessage>& Converted() { return m_converted; }
    // Characters of a converted key message, by its lPrivate.
    std::u16string CharactersOf(DWORD serial) const;
    DWORD RememberCharacters(std::u16string characters);

private:
    std::mutex m_mutex;
    std::deque<MSG> m_posted;
    std::deque<IncomingSend> m_incoming;
    bool m_quit = false;
    int m_quitCode = 0;
    std::deque<RawInput> m_raw;
    std::deque<InputMessage> m_converted;
    // The characters of the most recent key messages, a small ring keyed by serial.
    std::deque<std::pair<DWORD, std::u16string>> m_characters;
    DWORD m_nextSerial = 1;
};
