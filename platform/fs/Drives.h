#pragma once
// The drive table: the one place where Windows drive letters ("C:") and network shares
// ("\\server\share") meet native folders. Stored settings and data descriptions carry Windows
// paths; NativePath (platform/fs/NativePath.h) maps their prefix through this table, and the
// drive calls below (GetLogicalDrives, GetDriveTypeW, GetVolumeInformationW, WNetGetConnectionW)
// answer from it. By default the table holds one entry, "Z:" for the native root "/".

#include "platform/base/WinTypes.h"

#include <optional>
#include <string>
#include <vector>

enum class DriveKind { Fixed, Removable, Remote, Optical };

struct DriveEntry {
    char16_t letter = 0; // 'A'..'Z'; 0 for a share reached only by its UNC name
    std::string root; // the native folder the drive's root stands for (UTF-8, absolute)
    DriveKind kind = DriveKind::Fixed;
    std::u16string label; // the volume label
    std::u16string remoteName; // a mapped share: its UNC name ("\\server\share"); else empty
};

// Replaces the whole table. False (and the table unchanged) when an entry is invalid: a letter
// outside A-Z (lower case is accepted and stored upper case), neither a letter nor a remote name,
// a root that is not absolute, a remote name not of the form "\\server\share", or two entries
// with one letter or one remote name.
bool DriveTableSet(std::vector<DriveEntry> entries);

// Adds an entry, replacing the one with the same letter (or, for a letterless share, the same
// remote name). False (table unchanged) when the entry is invalid as above.
bool DriveTableAdd(DriveEntry entry);

// Restores the default table ("Z:" for "/"). The platform's test reset calls it too.
void DriveTableReset();

// The entries, sorted by letter (letterless shares last, by remote name).
std::vector<DriveEntry> DriveTableEntries();

// The entry of a drive letter (either case), or of a UNC share name ("\\server\share", either
// separator, compared ignoring ASCII case).
std::optional<DriveEntry> DriveTableFindLetter(char16_t letter);
std::optional<DriveEntry> DriveTableFindShare(std::u16string_view uncName);

// GetDriveTypeW results.
inline constexpr UINT DRIVE_UNKNOWN = 0;
inline constexpr UINT DRIVE_NO_ROOT_DIR = 1;
inline constexpr UINT DRIVE_REMOVABLE = 2;
inline constexpr UINT DRIVE_FIXED = 3;
inline constexpr UINT DRIVE_REMOTE = 4;
inline constexpr UINT DRIVE_CDROM = 5;
inline constexpr UINT DRIVE_RAMDISK = 6;

// GetVolumeInformationW file-system flags.
inline constexpr DWORD FILE_CASE_SENSITIVE_SEARCH = 0x00000001;
inline constexpr DWORD FILE_CASE_PRESERVED_NAMES = 0x00000002;
inline constexpr DWORD FILE_UNICODE_ON_DISK = 0x00000004;
inline constexpr DWORD FILE_READ_ONLY_VOLUME = 0x00080000;

// Bit n set for each drive letter 'A' + n in the table.
DWORD GetLogicalDrives();

// Writes the roots of the lettered drives ("C:\", "Z:\"), each terminated, then one more
// terminator. Returns the length written without the final terminator, or, when the buffer is
// too small, the size needed including it (nothing written).
DWORD GetLogicalDriveStringsW(DWORD bufferLength, LPWSTR buffer);

// The kind of the drive whose root is given ("C:\", "C:", "\\server\share\"); a null root means
// the native file system (DRIVE_FIXED). DRIVE_NO_ROOT_DIR for a drive that is not in the table.
UINT GetDriveTypeW(LPCWSTR rootPathName);

// Label, serial number, name length limit, flags and file-system name of a drive in the table.
// FALSE with ERROR_PATH_NOT_FOUND for a drive not in the table (ERROR_BAD_NETPATH for a share),
// ERROR_NOT_READY when the drive's root folder is missing (removed media), ERROR_MORE_DATA when
// a buffer is too small. Every out argument may be null.
BOOL GetVolumeInformationW(LPCWSTR rootPathName, LPWSTR volumeNameBuffer, DWORD volumeNameSize,
    LPDWORD volumeSerialNumber, LPDWORD maximumComponentLength, LPDWORD fileSystemFlags,
    LPWSTR fileSystemNameBuffer, DWORD fileSystemNameSize);

// The remote name of a drive letter that is a mapped share ("N:" -> "\\server\share").
// Returns NO_ERROR; ERROR_NOT_CONNECTED when the drive is not a mapped share; ERROR_BAD_DEVICE
// when the name is not a drive letter in the table; ERROR_MORE_DATA with *length set to the size
// needed (terminator included) when the buffer is too small. Does not set the last error.
DWORD WNetGetConnectionW(LPCWSTR localName, LPWSTR remoteName, LPDWORD length);
