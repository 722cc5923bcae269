// The virtual screen: its size and dots per inch come from configuration, never from the machine,
// so every run paints and measures the same.
#include "platform/gdi/SurfaceDc.h"

#include "platform/base/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

constexpr ScreenConfig kDefaultScreen {1024, 768, 96};

constexpr int kMaximumDpi = 960;

// Sizes scale by dpi / 96 in whole numbers (a tree row is 20 * (dpi / 96)), so a screen below 96
// would make them 0: only whole numbers from 96 up are taken.
int DpiFromEnvironment()
{
    const char* value = std::getenv("PANDRIK_SCREEN_DPI");
    if (!value)
        return kDefaultScreen.dpi;
    char* end = nullptr;
    const long dpi = std::strtol(value, &end, 10);
    if (end == value || *end != '\0' || dpi < kDefaultScreen.dpi || dpi > kMaximumDpi) {
        std::fprintf(stderr,
            "PANDRIK_SCREEN_DPI=%s is not a whole number from %d to %d; using %d\n", value,
            kDefaultScreen.dpi, kMaximumDpi, kDefaultScreen.dpi);
        return kDefaultScreen.dpi;
    }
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
    if (config.width <= 0 || config.height <= 0 || config.dpi < kDefaultScreen.dpi)
        return;
    screen.config = config;
    screen.surface.reset();
}

Surface& ScreenSurface()
{
    ScreenState& screen = Screen();
    std::lock_guard lock(screen.mutex);
    if (!screen.surface)
        screen.surface
            = Surface::Create(screen.config.width, screen.config.height, PixelFormat::Xrgb32);
    return *screen.surface;
}
