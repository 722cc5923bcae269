/*
 * Answers each question afresh from uname or the environment and caches nothing, so a changed
 * variable shows in the next call.
 */
#include "platform/sysinfo/SystemDescription.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <cstring>

namespace {

// An unset variable and one set to nothing both give an empty string, so callers need a single
// test to fall through to their next choice.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

} // namespace

std::string OperatingSystemDescription()
{
    utsname name {};
    if (uname(&name) != 0)
        return "unknown";
    return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

std::string LocaleDescription()
{
    // The first variable that isn't empty wins: an empty LC_ALL with LANG set to "de_DE.UTF-8"
    // gives the latter.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string value = Environment(variable);
        if (!value.empty())
            return value;
    }
    return "C";
}

std::string DisplayBackendDescription()
{
    // The override is tested before DISPLAY, so it wins even where a display exists.
    if (Environment("PANDRIK_BACKEND") == "headless")
        return "headless";
    const std::string display = Environment("DISPLAY");
    return display.empty() ? std::string("headless") : "X11 on " + display;
}

std::string SoundBackendDescription()
{
    return Environment("PANDRIK_SOUND") == "null" ? "off" : "ALSA";
}

std::string SettingsFolderDescription()
{
    const std::string folder = Environment("PDK_REGISTRY_DIR");
    if (!folder.empty())
        return folder;
    const std::string config = Environment("XDG_CONFIG_HOME");
    if (!config.empty())
        return config + "/pandrik";
    return Environment("HOME") + "/.config/pandrik";
}
