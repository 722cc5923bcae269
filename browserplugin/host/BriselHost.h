#pragma once
// The browser's side of the plug-in on Linux: a native program that loads the plug-in module as a
// browser loads one, runs the window core's message loop for its timer, and hands it each message
// the browser writes to standard input.

#include "browserplugin/host/NativeMessages.h"
#include "browserplugin/module/BriselComponent.h"
#include "platform/base/WinTypes.h"

#include <istream>
#include <string>

namespace brisel {

// The module and its component, held for the session and released in that order's reverse.
class BriselSession {
public:
    BriselSession() = default;
    ~BriselSession();
    BriselSession(const BriselSession&) = delete;
    BriselSession& operator=(const BriselSession&) = delete;

    // Loads the library, asks its module for the factory of the plug-in's class and makes one
    // component. False with the reason in `error`.
    bool Open(const std::u16string& libraryPath, std::string* error);
    // PassText with the message's bytes; the component's result (0 when nothing is open).
    std::int32_t Pass(const HostMessage& message);
    // Whether the module still has work pending (it answers that it cannot be unloaded yet).
    bool Busy() const;
    void Close();

private:
    nsIModule* m_module = nullptr;
    IBriselComponent* m_component = nullptr;
};

// The message posted to the loop's thread for each message read; lParam owns a HostMessage.
inline constexpr unsigned kHostMessagePosted = 0x8000 + 0x42; // WM_APP + 0x42
// Posted when the input ends.
inline constexpr unsigned kHostInputEnded = 0x8000 + 0x43;

// The process that started this one (the browser, for the native program it starts); 0 when the
// process table does not tell.
DWORD ParentProcessId();
// Declares the windows of that process as the browser's: under X11 they then report the class
// the module looks for under the pointer. Without X11 (or for a browser whose windows do not
// name their process) nothing reports it, and nothing is delivered.
void DeclareBrowserWindows(DWORD browserProcessId);

// Runs the session over `input` on the calling thread's message loop (a backend must be
// installed): a reader thread reads the messages and posts them to this thread, where each good
// one reaches PassText. When the input ends the loop goes on until the module has done what it
// was handed (its delayed delivery included, a few seconds at most), then ends; 0, or 1 when the
// module does not open.
int RunBriselHost(std::istream& input, const std::u16string& libraryPath);

} // namespace brisel
