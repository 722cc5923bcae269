#pragma once
// Shell links as the desktop reads them: freedesktop desktop entries (".desktop" files, UTF-8),
// which keep a link's target, arguments, working folder, description and icon. A target that is
// a program gives a launcher (Type=Application, Exec with the target and arguments quoted by the
// Desktop Entry rules, Path); any other target gives a link to its file URL (Type=Link). The
// entry is named after the link file, whose ".lnk" becomes ".desktop", and is written to a new
// temporary file, synced, marked executable (desktops trust only such launchers) and renamed
// into place, so a failed save leaves no half-written link.

#include "platform/base/WinTypes.h"

#include <string>
#include <string_view>

struct ShellLinkSpec {
    std::u16string target; // a path, Windows or native form
    std::u16string arguments; // a Windows command line of arguments
    std::u16string workingFolder;
    std::u16string description;
    std::u16string iconFile;
};

// Whether a text can be stored in an entry field (it holds no line break or NUL).
bool ShellLinkFieldValid(std::u16string_view text);

// The file an entry for `linkFile` is written to: ".lnk" replaced by ".desktop", else
// ".desktop" appended when the name has no such extension.
std::u16string ShellLinkEntryPath(std::u16string_view linkFile);

// Writes the entry; fields that are not valid are left out. FALSE with the last error when the
// entry cannot be written. The entry is written whole under a hidden temporary name beside it
// and renamed; temporaries that writers which ended half way left are removed first.
BOOL ShellLinkSave(std::u16string_view linkFile, const ShellLinkSpec& spec);

// Removes the temporaries of the entry for `linkFile` that writers no longer running left.
void ShellLinkRemoveStaleTemporaries(std::u16string_view linkFile);
