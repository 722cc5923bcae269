#pragma once
// Handing documents and questions to the desktop: opening a document or address in the viewer
// the desktop chooses (xdg-open), and letting the user choose a folder (zenity). Both are
// programs of the desktop, found through the program aliases (platform/proc/Process.h) and PATH;
// the folder chooser's path can also be set by PDK_FOLDER_CHOOSER (tests use a stand-in).

#include "platform/base/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>

// Starts the desktop's opener for a path or URL and returns at once (the opener is reaped when
// it ends). FALSE with ERROR_FILE_NOT_FOUND when no opener is installed.
BOOL DesktopOpen(std::u16string_view target);

// What a folder button tells the user when no chooser is installed.
inline constexpr const char16_t* kNoFolderChooserText
    = u"No folder chooser is installed: type the folder's path into the field.";

// Asks the user for a folder, starting at `startFolder` (may be empty). The chosen folder, or
// nullopt when the user cancelled (last error 0) or no chooser is installed (ERROR_FILE_NOT_FOUND,
// also said on the diagnostic output).
std::optional<std::u16string> DesktopChooseFolder(
    std::u16string_view title, std::u16string_view startFolder);
