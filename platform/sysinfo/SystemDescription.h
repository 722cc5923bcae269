#pragma once
// Short descriptions of the machine the program runs on, for the program's system information:
// the operating system, the locale, the display and sound backends and the settings folder.
// Each answers one line of UTF-8 text, never empty.

#include <string>

// The kernel's name, release and machine ("Linux 6.8.0 x86_64").
std::string OperatingSystemDescription();
// The locale of messages (LC_ALL, else LC_MESSAGES, else LANG; "C" when none is set).
std::string LocaleDescription();
// The display the windows go to ("X11 on :0", or "headless").
std::string DisplayBackendDescription();
// The sound output ("ALSA", or "off" when PANDRIK_SOUND is "null").
std::string SoundBackendDescription();
// Where the settings are stored: the folder of PDK_REGISTRY_DIR, else the per-user folder.
std::string SettingsFolderDescription();
