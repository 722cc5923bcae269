#pragma once
// The registry: the Windows registry calls, backed by one text file per root.
//
// Roots: HKEY_LOCAL_MACHINE ("HKLM.reg"), HKEY_CURRENT_USER ("HKCU.reg") and HKEY_CLASSES_ROOT
// ("HKCR.reg"), each in the classic ".reg" text form (RegText.h), which a person can read and
// edit. The other predefined keys are declared for callers that name them, but have no store:
// calls on them fail with ERROR_INVALID_HANDLE, except RegQueryValueExW on HKEY_PERFORMANCE_DATA,
// which other platform areas answer, as they answer computed values that no hive stores
// (platform/reg/ComputedValues.h).
//
// Where the files live, in order of precedence:
//   1. the folder given to RegistrySetFolder (tests);
//   2. the folder in the environment variable PDK_REGISTRY_DIR, all three roots in it;
//   3. HKEY_CURRENT_USER and HKEY_CLASSES_ROOT in "pandrik" under $XDG_CONFIG_HOME (default
//      ~/.config), HKEY_LOCAL_MACHINE in "pandrik" under the first folder of $XDG_CONFIG_DIRS
//      (default /etc/xdg).
// A root whose folder or file the user cannot write is read-only: changing it, or opening or
// creating one of its keys with write access, fails with ERROR_ACCESS_DENIED. Missing folders are
// made on the first change.
//
// Several processes may use the registry at once (RegFile.h): every change is a locked
// read-modify-write that replaces the file atomically, and reads see other processes' changes.
// A file that cannot be parsed is never overwritten: the call that finds it fails with
// ERROR_REGISTRY_CORRUPT and the file is kept as "<file>.damaged" for a person to repair, while
// the root starts again empty (a root that cannot be written keeps failing instead).
//
// Behaviour worth knowing:
// - Key and value names compare ignoring case and keep the case they were first written with.
// - RegEnumKeyExW lists subkeys sorted by name ignoring case; RegEnumValueW lists values in the
//   order they were first set.
// - REG_SZ data that is plain text is kept as that text with exactly one terminating NUL: data
//   written without its NUL (or with several) reads back with one. Everything else reads back
//   byte for byte.
// - A handle whose key was deleted (through another handle, or by another process) fails with
//   ERROR_KEY_DELETED. A key is known by its path: when another process deletes a key and makes
//   one of the same path again, a handle opened before sees the new key.
// - Names that a text file cannot hold (control characters other than tab, broken UTF-16) are
//   refused with ERROR_INVALID_PARAMETER; key paths with an empty name or a leading backslash
//   with ERROR_BAD_PATHNAME.
// - Keys have no class and their last write time is that of their root's file.
// - The functions are safe to call from several threads.

#include "platform/base/WinTypes.h"

#include <string>

PDK_DECLARE_HANDLE(HKEY);
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

#define PDK_PREDEFINED_KEY(value)                                                                  \
    (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(value))))
#define HKEY_CLASSES_ROOT PDK_PREDEFINED_KEY(0x80000000u)
#define HKEY_CURRENT_USER PDK_PREDEFINED_KEY(0x80000001u)
#define HKEY_LOCAL_MACHINE PDK_PREDEFINED_KEY(0x80000002u)
#define HKEY_USERS PDK_PREDEFINED_KEY(0x80000003u)
#define HKEY_PERFORMANCE_DATA PDK_PREDEFINED_KEY(0x80000004u)
#define HKEY_CURRENT_CONFIG PDK_PREDEFINED_KEY(0x80000005u)
#define HKEY_DYN_DATA PDK_PREDEFINED_KEY(0x80000006u)
#define HKEY_PERFORMANCE_TEXT PDK_PREDEFINED_KEY(0x80000050u)
#define HKEY_PERFORMANCE_NLSTEXT PDK_PREDEFINED_KEY(0x80000060u)

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_EXECUTE = 0x20019;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Each call returns ERROR_SUCCESS or an error number (it does not set the thread's last error).
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);
// Makes every missing key of the path. `keyClass`, `options` and `security` are accepted and not
// kept (every key is non-volatile).
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
    REGSAM desired, const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition);
LSTATUS RegCloseKey(HKEY key);
// Null `data` with a size asks for the size only; a buffer that is too small gives
// ERROR_MORE_DATA with the size needed (the buffer is left as it was).
LSTATUS RegQueryValueExW(
    HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
LSTATUS RegSetValueExW(
    HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some); an empty `subKey` names
// `key` itself.
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Deletes a key with all its subkeys, depth first; the first deletion that fails ends it with its
// error (what was deleted before stays deleted). ERROR_FILE_NOT_FOUND for a missing key. A null
// or empty `subKey` empties `key` of its subkeys and keeps it.
LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey);
// `nameSize` counts characters: in, the buffer with room for the NUL; out, the name without it.
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved,
    LPWSTR keyClass, LPDWORD classSize, FILETIME* lastWriteTime);
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameSize,
    LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);

// The environment variable that names the registry folder.
inline constexpr const char* kRegistryFolderVariable = "PDK_REGISTRY_DIR";
// The environment variable that makes roots read-only, for a test's child processes: a list of
// root names ("HKLM,HKCR"; short or full names), read where the folder variable is read.
inline constexpr const char* kRegistryReadOnlyVariable = "PDK_REGISTRY_READONLY";

enum class RegistryMachineAccess {
    AsTheFolderAllows,
    ReadOnly, // as on a machine whose system folder the user cannot write
};

// Keeps all three roots in `folder` from now on, in place of the environment variable and the
// default folders, and closes every open key. PlatformResetForTests forgets it (and closes every
// open key) and reads the environment again on the next call.
void RegistrySetFolder(const std::string& folder,
    RegistryMachineAccess machine = RegistryMachineAccess::AsTheFolderAllows);

// A test's switch: makes a root read-only (or writable again) in this process, as a user without
// rights sees it; every change then fails with ERROR_ACCESS_DENIED. Closes every open key.
// Files' permissions are no way to test this: a test run as root may write any file.
// PlatformResetForTests forgets it.
void RegistrySetReadOnly(HKEY root, bool readOnly);
