/*
 * Finds the user's and the system's standard folders from environment variables, the account
 * database and user-dirs.dirs. Each call reads its sources again and nothing is cached. The
 * per-user lookups build on the home folder, and a value that is not an absolute path gives way to
 * a default.
 */
#include "platform/xdg/SpecialFolders.h"

#include "platform/base/Utf.h"
#include "platform/fs/NativeFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

std::string Home()
{
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return home;
    // The entry's strings live in the buffer, so the folder is copied into the result before the
    // buffer goes. If the lookup fails too, the root folder is the last resort.
    passwd entry;
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_dir;
    return "/";
}

std::string AbsoluteVariable(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && *value == '/' ? std::string(value) : fallback;
}

// The first folder of a list variable, when it is absolute.
std::string FirstFolder(const char* variable, const char* fallback)
{
    const char* dirs = std::getenv(variable);
    // An unset variable, an empty one or one starting with ':' gives an empty first part and so
    // the fallback; later folders are not tried.
    const std::string_view first
        = dirs ? std::string_view(dirs).substr(0, std::strcspn(dirs, ":")) : std::string_view();
    return first.starts_with('/') ? std::string(first) : std::string(fallback);
}

} // namespace

std::string XdgConfigHome()
{
    return AbsoluteVariable("XDG_CONFIG_HOME", Home() + "/.config");
}

std::string XdgDataHome()
{
    return AbsoluteVariable("XDG_DATA_HOME", Home() + "/.local/share");
}

std::string XdgCacheHome()
{
    return AbsoluteVariable("XDG_CACHE_HOME", Home() + "/.cache");
}

std::string XdgStateHome()
{
    return AbsoluteVariable("XDG_STATE_HOME", Home() + "/.local/state");
}

std::string XdgHomeFolder()
{
    return Home();
}

std::string XdgFirstDataDir()
{
    return FirstFolder("XDG_DATA_DIRS", "/usr/local/share");
}

std::string XdgFirstConfigDir()
{
    return FirstFolder("XDG_CONFIG_DIRS", "/etc/xdg");
}

std::string XdgUserFolder(std::string_view name)
{
    const std::string home = Home();
    const std::string key = "XDG_" + std::string(name) + "_DIR=";
    const std::string file = ReadNativeFile(XdgConfigHome() + "/user-dirs.dirs").value_or("");
    for (std::size_t start = 0; start < file.size();) {
        // A last line without a newline ends at the end of the file; start then passes the size
        // and the loop stops.
        const std::size_t end = std::min(file.find('\n', start), file.size());
        const std::string_view line = std::string_view(file).substr(start, end - start);
        start = end + 1;
        if (!line.starts_with(key))
            continue;
        std::string value(line.substr(key.size()));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home /home/u, "$HOME/Docs" becomes /home/u/Docs. Other variables are not expanded,
        // and a line that is still not absolute is skipped in favour of a later one.
        if (value.starts_with("$HOME"))
            value = home + value.substr(5);
        if (value.starts_with('/'))
            return value;
    }
    return name == "DESKTOP" ? home + "/Desktop" : home;
}
