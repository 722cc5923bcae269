#pragma once
// A cross-process channel of one test's own. The test process starts its channel in
// "<folder>/pandrik" and lets the headless backend reach other programs through it; children
// started meanwhile inherit XDG_RUNTIME_DIR = <folder>, so their channel (the default folder) is
// the same one, and tests running in parallel never see each other's windows. Everything is put
// back when the object goes. The window calls reach other programs through it when the headless
// backend is installed (headless::Reset).

#include "platform/win/WinUserTypes.h"
#include "tests/support/ScopedVariable.h"

#include <memory>
#include <string>
#include <string_view>

class IpcChannel;

namespace testsupport {

class PrivateChannel {
public:
    explicit PrivateChannel(const std::string& folder); // a TempDir of the test
    ~PrivateChannel();
    PrivateChannel(const PrivateChannel&) = delete;
    PrivateChannel& operator=(const PrivateChannel&) = delete;

    bool Started() const { return m_channel != nullptr; }
    const std::string& Error() const { return m_error; }
    IpcChannel* Channel() const { return m_channel.get(); }
    std::string Folder() const; // "<folder>/pandrik"

    // Another process's visible top-level whose title holds `titlePart`, waited for at most
    // `milliseconds`; null when none appeared.
    HWND WaitForWindow(std::u16string_view titlePart, int milliseconds = 20000) const;
    // Bounded wait until no visible top-level's title holds `titlePart`.
    bool WaitForNoWindow(std::u16string_view titlePart, int milliseconds = 20000) const;

private:
    std::string m_folder;
    ScopedVariable m_runtime; // XDG_RUNTIME_DIR = the folder while the channel lives
    std::string m_error;
    std::unique_ptr<IpcChannel> m_channel;
};

} // namespace testsupport
