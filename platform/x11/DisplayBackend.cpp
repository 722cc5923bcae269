#include "platform/x11/DisplayBackend.h"

#include "platform/headless/Headless.h"
#include "platform/win/WindowCore.h"
#include "platform/x11/X11Backend.h"

#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

std::unique_ptr<X11Backend>& Installed()
{
    static auto* backend = new std::unique_ptr<X11Backend>;
    return *backend;
}

} // namespace

bool InstallDisplayBackend(std::string* error)
{
    const char* choice = std::getenv("PANDRIK_BACKEND");
    if (choice && std::strcmp(choice, "headless") == 0) {
        headless::Reset();
        headless::SetRealTime(true);
        return true;
    }
    std::unique_ptr<X11Backend> backend = X11Backend::Open(nullptr, error);
    if (!backend)
        return false;
    WindowCore& core = WindowCore::Get();
    core.SetBackend(backend.get());
    core.uiThread = std::this_thread::get_id();
    Installed() = std::move(backend);
    return true;
}
