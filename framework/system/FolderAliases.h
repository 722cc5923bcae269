#pragma once
// Well-known folders by alias ("desktop", "startup", "ProgramFiles", "MSSTART", ...) and the
// expansion of "#alias;" inside paths and texts, for the script operations
// ("SystemGetPathForAlias", "SystemExpandString", ...).
//
// A result never escapes: a path that does not fit the caller's buffer is refused (the buffer is
// left empty) rather than cut, since a cut path names another file; an alias that resolves to
// nothing empties the whole path in ExpandPath (never the rest anchored at the root), and is left
// as written in ExpandStringAliases. A folder value that is not absolute counts as missing, and a
// folder is never expanded again.

#include "platform/base/WinTypes.h"

// The folder of an alias into buffer (size units, terminator included), zeroed first; empty for
// an unknown alias or a folder that is not there. A leading "prefix\" (or "prefix/") is kept
// before the folder; "App_", "CONF_" and "LOC_" names go to the configuration macros.
void GetFolderForAlias(const WCHAR* alias, WCHAR* buffer, INT size);

// Expands, in place, a leading "./" or ".\" to the working folder and the first "#alias;" (or
// "#alias\" / "#alias/") to the alias's folder. The path becomes empty when an alias resolves to
// nothing or the result does not fit in size units. Returns path.
WCHAR* ExpandPath(INT size, WCHAR* path);

// A new text (KvFree) with every "#alias;" replaced by its folder; a "#" without a later ";", and
// an alias that resolves to nothing, stay as written. nullptr for nullptr.
WCHAR* ExpandStringAliases(const WCHAR* text);

// True when the path begins with "/" or "\\", when its second and third characters are ":" and
// "\" (a drive), or when it holds "://" anywhere.
bool IsAbsolutePath(const WCHAR* path);

// Whether the "quicklaunch" alias resolves ("SystemIsQuicklaunch").
bool HasQuickLaunchFolder();

// The word processor's startup folder ("MSSTART") into buffer (size units); empty when none.
void GetWordStartupFolder(WCHAR* buffer, INT size);

// The default value of the key `pattern` (one "%d") for versions 10 down to 4, first all under
// HKEY_CURRENT_USER, then all under HKEY_LOCAL_MACHINE; the first non-empty value, else empty.
void RegReadVersionedString(const WCHAR* pattern, WCHAR* buffer, INT size);

// Every "/" becomes "\" (in place). Returns path.
WCHAR* NormalizePathSlashes(WCHAR* path);
