#pragma once
// The SettingsTable and the product's registry key: values named like the rows, REG_SZ in UTF-16,
// read from HKEY_LOCAL_MACHINE and then HKEY_CURRENT_USER; only rows changed at run time are
// written back, to HKEY_CURRENT_USER.

#include "platform/reg/Registry.h"

// Reads the value of every row that exists under `keyPath` of `root`, without marking rows
// changed; values missing in the key (or not REG_SZ) leave their row as it is. Every value becomes
// engine text through the engine's own character conversion, folder rows included (a folder is
// later opened through the same tables), at most 511 bytes, cut between whole characters. The NT
// flag of the callers is accepted for their sake: this platform always has the UTF-16 calls.
void DocConfigLoadRegistry(HKEY root, const char16_t* keyPath, bool nt);

// Writes the changed rows under `keyPath` of `root`, making the key path when it is missing.
// Values are decoded to UTF-16 (at most 511 characters). Errors are ignored; changed marks stay.
void DocConfigSaveRegistry(HKEY root, const char16_t* keyPath, bool nt);
// The engine's form: under HKEY_CURRENT_USER.
void DocConfigSaveRegistry(const char16_t* keyPath, bool nt);

// The start-up read: HKEY_LOCAL_MACHINE, then HKEY_CURRENT_USER. When the machine-wide "DirWbx"
// is not empty and differs from the user's, "DirWbx" becomes the machine-wide folders followed by
// ";" and the user's (not marked changed, so it is never written back).
void DocConfigLoadMachineAndUser(const char16_t* keyPath, bool nt);
