#pragma once
// The orderly end a Linux user expects: SIGTERM, SIGINT and SIGHUP become a close of the
// program's main window through its message loop (WM_SYSCOMMAND with SC_CLOSE, posted with
// PostMessageW from a thread of its own), so the program ends as on a click of its close button.
// One object per process; the previous handlers come back when it goes.

#include "platform/win/WinUserTypes.h"

#include <memory>

class TerminationRequest {
public:
    // Catches the three signals and posts the close to window for each; nullptr when the
    // signals cannot be caught (the previous handlers stay) or another object is active. Without
    // a window (a program still starting) a signal is kept and its close posted when SetWindow
    // names one.
    static std::unique_ptr<TerminationRequest> Start(HWND window);
    ~TerminationRequest();
    TerminationRequest(const TerminationRequest&) = delete;
    TerminationRequest& operator=(const TerminationRequest&) = delete;

    // The window the close goes to from now on (a kept signal's close is posted to it now).
    void SetWindow(HWND window);
    // How many signals have been turned into a close.
    unsigned Count() const;

    class State;

private:
    explicit TerminationRequest(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};
