#pragma once
// Registry values for the script operations ("SystemRegistryWrite", ...): a root by name, keys
// made when missing, text values read and written. Each operation reports failure by its result.

#include "platform/base/WinTypes.h"
#include "platform/reg/Registry.h"

// Read and write access, as the script operations open keys.
inline constexpr REGSAM kRegReadWrite = 0x2001F;

// "REG_PC" (HKEY_LOCAL_MACHINE when the user may write it, else HKEY_CURRENT_USER),
// "LOCAL_MACHINE" or "CURRENT_USER", ignoring case; nullptr for any other name.
HKEY RegRootFromName(const WCHAR* name);

// 2 when the key exists, 1 when it was made now, 0 when it could not be made.
INT RegCreateKeyIfMissing(HKEY root, const WCHAR* keyPath);

// Reads a text value (REG_SZ or REG_EXPAND_SZ; nullptr names the default value) into buffer,
// which holds `bufferBytes` bytes: the text always ends with a terminator inside the buffer. The
// buffer is emptied first; false (buffer empty) when the key or value is missing, the value is
// not text, or it does not fit.
bool RegReadValue(
    HKEY root, const WCHAR* keyPath, const WCHAR* valueName, WCHAR* buffer, INT bufferBytes);

// Writes text as REG_SZ into an existing key; a length of -1 means the text and its terminator.
// True when the value was written.
bool RegWriteString(
    HKEY root, const WCHAR* keyPath, const WCHAR* valueName, const WCHAR* text, INT lengthBytes);
