/*
 * Registers one provider per folder value, so a path is worked out when the provider runs and not
 * when it is registered. Each provider calls a plain function for a UTF-8 path, widens it and
 * wraps it as registry text. Values of the user go under HKEY_CURRENT_USER and follow the user's
 * XDG folders; those of the machine go under HKEY_LOCAL_MACHINE and use the first data folder or a
 * fixed path.
 */
#include "platform/base/Utf.h"
#include "platform/reg/ComputedValues.h"
#include "platform/xdg/SpecialFolders.h"

#include <optional>
#include <string>
#include <string_view>

// The "Shell Folders" and program folders of the registry, computed from the XDG folders.

namespace {

// `folder` is a plain function pointer, so a lambda given here must capture nothing. The provider
// keeps its own copy of the pointer.
void AddFolder(
    HKEY root, std::u16string_view key, std::u16string_view name, std::string (*folder)())
{
    RegistryAddComputedValue(root, key, name,
        [folder]() -> std::optional<RegComputedData> { return RegTextData(Utf8ToWide(folder())); });
}

} // namespace

void RegistryAddShellFolders()
{
    constexpr std::u16string_view shellFolders
        = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    constexpr std::u16string_view currentVersion = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    AddFolder(HKEY_CURRENT_USER, shellFolders, u"Desktop", [] { return XdgUserFolder("DESKTOP"); });
    AddFolder(
        HKEY_CURRENT_USER, shellFolders, u"Personal", [] { return XdgUserFolder("DOCUMENTS"); });
    AddFolder(HKEY_CURRENT_USER, shellFolders, u"AppData", XdgConfigHome);
    // Programs and Start Menu share one folder: a data home of /data gives /data/applications for
    // both.
    AddFolder(HKEY_CURRENT_USER, shellFolders, u"Programs",
        [] { return XdgDataHome() + "/applications"; });
    AddFolder(HKEY_CURRENT_USER, shellFolders, u"Start Menu",
        [] { return XdgDataHome() + "/applications"; });
    AddFolder(
        HKEY_CURRENT_USER, shellFolders, u"Startup", [] { return XdgConfigHome() + "/autostart"; });
    AddFolder(HKEY_CURRENT_USER, shellFolders, u"Fonts", [] { return XdgDataHome() + "/fonts"; });
    AddFolder(HKEY_LOCAL_MACHINE, shellFolders, u"Common Programs",
        [] { return XdgFirstDataDir() + "/applications"; });
    AddFolder(HKEY_LOCAL_MACHINE, shellFolders, u"Common Start Menu",
        [] { return XdgFirstDataDir() + "/applications"; });
    AddFolder(HKEY_LOCAL_MACHINE, shellFolders, u"Common Startup",
        [] { return std::string("/etc/xdg/autostart"); });
    AddFolder(
        HKEY_LOCAL_MACHINE, currentVersion, u"ProgramFilesDir", [] { return std::string("/opt"); });
    AddFolder(HKEY_LOCAL_MACHINE, currentVersion, u"CommonFilesDir",
        [] { return std::string("/usr/share"); });
}
