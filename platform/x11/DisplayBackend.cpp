/*
 * Picks the window backend at start, starts the IPC channel beside it and hands both to the window
 * core or to the headless code. The core and the backend receive raw pointers only; one
 * process-wide holder owns the objects and is never deleted, so the pointers stay valid until the
 * process ends.
 */
#include "platform/x11/DisplayBackend.h"

#include "platform/headless/Headless.h"
#include "platform/ipc/IpcChannel.h"
#include "platform/win/WindowCore.h"
#include "platform/x11/X11Backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Installed {
    std::unique_ptr<IpcChannel> channel;
    std::unique_ptr<X11Backend> backend;
};

Installed& Current()
{
    static auto* installed = new Installed;
    return *installed;
}

// Without the channel the program still runs; it just cannot reach our other programs.
std::unique_ptr<IpcChannel> StartChannel()
{
    std::string channelError;
    std::unique_ptr<IpcChannel> channel = IpcChannel::Start(std::string(), &channelError);
    if (!channel)
        std::fprintf(stderr, "%s\n", channelError.c_str());
    return channel;
}

} // namespace

bool InstallDisplayBackend(std::string* error)
{
    const char* choice = std::getenv("PANDRIK_BACKEND");
    // Only this exact word selects the headless backend; any other value goes on to the display.
    if (choice && std::strcmp(choice, "headless") == 0) {
        headless::Reset();
        headless::SetRealTime(true);
        Current().channel = StartChannel();
        headless::AttachChannel(Current().channel.get());
        return true;
    }
    std::unique_ptr<X11Backend> backend = X11Backend::Open(nullptr, error);
    if (!backend)
        return false;
    // The channel starts after the display has opened, so a failed open leaves nothing installed.
    std::unique_ptr<IpcChannel> channel = StartChannel();
    backend->AttachChannel(channel.get());
    WindowCore& core = WindowCore::Get();
    core.SetBackend(backend.get());
    core.AdoptCurrentThread();
    Current().backend = std::move(backend);
    Current().channel = std::move(channel);
    return true;
}
