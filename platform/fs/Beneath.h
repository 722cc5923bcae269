#pragma once
// Writing inside one folder only: a check that a relative folder lies beneath a root without
// passing through a symbolic link or "..", hard links, and file modes. The update center uses them
// so that names from the network cannot write outside a product's folder, and so that an updated
// program stays a program.

#include "platform/base/WinTypes.h"

#include <string_view>

// True when `relativeFolder` (empty for the root itself; '\' or '/' separated) names an existing
// folder beneath `root` whose every component is a real folder, never a symbolic link and never
// "..". Resolved by the kernel (openat2 with RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS), or by a
// component walk with O_NOFOLLOW where the kernel lacks it.
bool FsFolderIsBeneath(std::u16string_view root, std::u16string_view relativeFolder);

// A second name `newFileName` for the file `existingFileName` (both in one folder tree on one file
// system). Fails with ERROR_ALREADY_EXISTS when the new name exists. Fault operation: Rename.
BOOL CreateHardLinkW(LPCWSTR newFileName, LPCWSTR existingFileName, LPSECURITY_ATTRIBUTES unused);

// The permission bits of a file (0 when it cannot be read), and setting them.
unsigned FsFileMode(LPCWSTR fileName);
BOOL FsSetFileMode(LPCWSTR fileName, unsigned mode);
// The mode a new file gets from the process's umask for `mode` (e.g. 0755 or 0644).
unsigned FsModeAfterUmask(unsigned mode);

// A file's last-write time as the local time of the machine, to the minute, and setting it from
// one (seconds 0). The update center stamps installed files with the time its packages carry.
struct FsLocalMinute {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};
bool FsLastWriteLocal(LPCWSTR fileName, FsLocalMinute& out);
BOOL FsSetLastWriteLocal(LPCWSTR fileName, const FsLocalMinute& time);
