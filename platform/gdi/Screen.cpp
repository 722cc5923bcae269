// The virtual screen: its size and dots per inch come from configuration, never from the machine,
// so every run paints and measures the same.
#include "platform/gdi/SurfaceDc.h"

#include "platform/base/Platform.h"

#include <cstdlib>
#include <mutex>
#include <string>

namespace {

constexpr ScreenConfig kDefaultScreen{1024, 768, 96};

int DpiFromEnvironment()
{
    const char* value = std::getenv("PANDRIK_SCREEN_DPI");
    if (!value)
        return kDefaultScreen.dpi;
    char* end = nullptr;
    const long dpi = std::strtol(value, &end, 10);
    if (end == value || *end != '\0' || dpi < 48 || dpi > 960)
        return kDefaultScreen.dpi;
    return int(dpi);
}

struct ScreenState {
    std::mutex mutex;
    ScreenConfig config = kDefaultScreen;
    std::unique_ptr<Surface> surface;
};

ScreenState& Screen()
{
    static ScreenState* state = [] {
        auto* made = new ScreenState;
        made->config.dpi = DpiFromEnvironment();
        return made;
    }();
    return *state;
}

void ResetScreen()
{
    ScreenState& screen = Screen();
    std::lock_guard lock(screen.mutex);
    screen.config = kDefaultScreen;
    screen.config.dpi = DpiFromEnvironment();
    screen.surface.reset(); // screen DCs look the surface up at each call, so none dangles
}

const bool kResetRegistered = [] {
    PlatformRegisterReset(&ResetScreen);
    return true;
}();

} // namespace

ScreenConfig GetScreenConfig()
{
    ScreenState& screen = Screen();
    std::lock_guard lock(screen.mutex);
    return screen.config;
}

void SetScreenConfig(const ScreenConfig& config)
{
    ScreenState& screen = Screen();
    std::lock_guard lock(screen.mutex);
    if (config.width <= 0 || config.height <= 0 || config.dpi <= 0)
        return;
    screen.config = config;
    screen.surface.reset();
}

Surface& ScreenSurface()
{
    ScreenState& screen = Screen();
    std::lock_guard lock(screen.mutex);
    if (!screen.surface)
        screen.surface =
            Surface::Create(screen.config.width, screen.config.height, PixelFormat::Xrgb32);
    return *screen.surface;
}
