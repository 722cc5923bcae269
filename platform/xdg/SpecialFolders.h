#pragma once
// The special folders of the desktop, found by the XDG rules, and the "Shell Folders" registry
// values that answer from them (registered by platform/reg/ShellFolders.cpp), so code that asks the registry
// for the desktop or the start menu finds the folders the desktop reads:
//
//   HKEY_CURRENT_USER  Desktop, Personal      the user's desktop and documents (user-dirs.dirs)
//                      AppData                $XDG_CONFIG_HOME
//                      Programs, Start Menu   $XDG_DATA_HOME/applications
//                      Startup                $XDG_CONFIG_HOME/autostart
//                      Fonts                  $XDG_DATA_HOME/fonts
//   HKEY_LOCAL_MACHINE Common Programs,       "applications" in the first folder of $XDG_DATA_DIRS
//                      Common Start Menu
//                      Common Startup         /etc/xdg/autostart
//                      (no Common Desktop: the desktop has no folder shared by all users)
//   HKEY_LOCAL_MACHINE ProgramFilesDir        /opt
//   ...\CurrentVersion CommonFilesDir         /usr/share
//
// Values are computed on each read, so a changed environment is seen at once.

#include <optional>
#include <string>
#include <string_view>

// $XDG_CONFIG_HOME (default ~/.config) and $XDG_DATA_HOME (default ~/.local/share); a variable
// that is not an absolute path counts as unset.
std::string XdgConfigHome();
std::string XdgDataHome();
// $XDG_STATE_HOME (default ~/.local/state), by the same rule; and the user's home folder ($HOME
// when absolute, else the account's), where programs such as browsers keep their own folders.
std::string XdgStateHome();
std::string XdgHomeFolder();
// $XDG_CACHE_HOME (default ~/.cache), by the same rule: the update center's downloads.
std::string XdgCacheHome();
// The first folder of $XDG_DATA_DIRS (default /usr/local/share) and of $XDG_CONFIG_DIRS (default
// /etc/xdg).
std::string XdgFirstDataDir();
std::string XdgFirstConfigDir();

// A user folder of user-dirs.dirs by its name ("DESKTOP", "DOCUMENTS"): the XDG_<NAME>_DIR line,
// with "$HOME" expanded; else the default ($HOME/Desktop for the desktop, $HOME otherwise).
std::string XdgUserFolder(std::string_view name);
