#pragma once
// Programs, documents, links and folders for the script operations ("SystemRunCommand",
// "SystemOpenFile", "SystemRegisterDLL", "SystemCreateLink", ...), handed to the desktop.

#include "platform/base/WinTypes.h"

// Starts executable (a path) with the command line: the path in double quotes, then a space and
// arguments when there are any. The working folder is `folder`, or, when none or empty, the
// executable's folder (a trailing separator removed). With wait, returns once the program has
// ended, dispatching the waiting messages meanwhile, and stores its exit code in exitCode when
// given. True when the program was started.
bool RunProcessAndWait(const WCHAR* folder, const WCHAR* arguments, const WCHAR* executable,
    bool show, bool wait, DWORD* exitCode = nullptr);

// Shows the system's text of the last error in a message box titled "Error".
void ShowLastErrorBox();

// Opens a document in the desktop's viewer: a relative path is taken below the program's folder
// first, then an HTML page becomes a file URL. -1 without the program's folder or a path, 1 when
// the document could not be opened (the error is shown), 0 when it was handed to the viewer.
INT OpenDocument(const WCHAR* path);

// Registers a library silently through the registration program ("regsvr32.exe /s") and waits
// for it; true only when the registration succeeded.
bool RegisterDll(const WCHAR* path);

// Writes a shell link (a desktop entry, ".lnk" becoming ".desktop") to shortcut; each field is
// optional. Each step that fails is reported ("SetPath failed", ..., "Save failed") and the
// others still run; true when the link was written.
bool CreateShellLink(const WCHAR* shortcut, const WCHAR* target, const WCHAR* arguments,
    const WCHAR* workingFolder, const WCHAR* description, const WCHAR* iconFile);

// Lets the user choose a folder, starting at the part of startPath that exists; the chosen folder
// goes to outPath (outSize units), which stays empty when the user cancelled or it does not fit.
// Without a folder chooser the user is told so in a message box, and the last error is
// ERROR_FILE_NOT_FOUND.
void BrowseForFolder(const WCHAR* title, const WCHAR* startPath, WCHAR* outPath, INT outSize);
