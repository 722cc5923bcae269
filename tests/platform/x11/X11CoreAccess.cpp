#include "tests/platform/x11/X11TestSupport.h"

#include "platform/win/WindowCore.h"

#include <thread>

namespace x11test {

void InstallBackend(WindowBackend* backend)
{
    WindowCore& core = WindowCore::Get();
    core.Reset();
    core.SetBackend(backend);
    core.uiThread = std::this_thread::get_id();
    core.runMessageBoxes = true;
}

void RemoveBackend()
{
    WindowCore& core = WindowCore::Get();
    core.Reset();
    core.SetBackend(nullptr);
}

HostId HostOfWindow(HWND topLevel)
{
    const Window* window = WindowCore::Get().Peek(topLevel);
    return window ? window->host : 0;
}

void WaitForWork(int milliseconds)
{
    WindowCore::Get().WaitForWork(GetTickCount64() + std::uint64_t(milliseconds));
}

} // namespace x11test
