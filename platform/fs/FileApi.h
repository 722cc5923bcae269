#pragma once
// The Windows file calls, backed by POSIX. Paths may be Windows paths (drive or UNC prefix, '\')
// or native paths; they are mapped by NativePath (platform/fs/NativePath.h), which also finds
// files named in another case. Handles live in the handle table (platform/base/Handle.h), so
// CloseHandle closes files and a stale handle fails with ERROR_INVALID_HANDLE. Failures set the
// last error to the documented Windows error number. Calls that take an OVERLAPPED accept only
// null (synchronous files); share modes are accepted and not enforced.

#include "platform/base/Handle.h"
#include "platform/base/WinError.h"
#include "platform/base/WinTypes.h"

#include <string>

// Access rights.
inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;

// Share modes.
inline constexpr DWORD FILE_SHARE_READ = 0x00000001;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
inline constexpr DWORD FILE_SHARE_DELETE = 0x00000004;

// Creation dispositions.
inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

// File attributes.
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
// Set by FindFirstFileW/FindNextFileW for a symbolic link (the other attributes are its
// target's), so that a walk down a tree can refuse to follow links.
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Seek origins.
inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;

inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

// MoveFileExW flags.
inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;

struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel };

struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};

// Opening, reading and writing.

// Opens or creates a file. `access` is GENERIC_READ, GENERIC_WRITE, both, or 0 (attributes and
// times only). Folders cannot be opened (ERROR_ACCESS_DENIED). On success with CREATE_ALWAYS or
// OPEN_ALWAYS the last error says whether the file existed (ERROR_ALREADY_EXISTS) or not (0).
// FILE_ATTRIBUTE_READONLY makes a new file read-only. A file that the call creates (or replaces,
// with CREATE_ALWAYS) takes the permissions of `templateFile` when one is given, so a file
// written anew in place of another keeps who may read it. INVALID_HANDLE_VALUE on failure.
HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode,
    LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition, DWORD flagsAndAttributes,
    HANDLE templateFile);

// Reads up to `bytesToRead` bytes at the file position; fewer only at the end of the file (TRUE
// with 0 bytes read there). `bytesRead` may be null.
BOOL ReadFile(
    HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);

// Writes all bytes at the file position (FALSE with the count written so far when the disk
// fills). `bytesWritten` may be null.
BOOL WriteFile(
    HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped);

// Reads up to `bytesToRead` bytes at `offset` without moving the file position (a pread); fewer
// only at the end of the file.
BOOL ReadFileAt(HANDLE file, ULONGLONG offset, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead);

// Moves the file position; the new position's low 32 bits are returned. Without
// `distanceToMoveHigh` the distance is a signed 32-bit value and a position beyond 32 bits fails
// (ERROR_INVALID_PARAMETER); with it, the distance is 64 bits and the position's high half is
// stored there. INVALID_SET_FILE_POINTER on failure (last error ERROR_NEGATIVE_SEEK before the
// start); on success the last error is NO_ERROR, which tells a real position 0xFFFFFFFF apart.
DWORD SetFilePointer(HANDLE file, LONG distanceToMove, LONG* distanceToMoveHigh, DWORD moveMethod);
BOOL SetFilePointerEx(
    HANDLE file, LARGE_INTEGER distanceToMove, PLARGE_INTEGER newFilePointer, DWORD moveMethod);

// The size of an open file. GetFileSize returns the low half (INVALID_FILE_SIZE on failure, with
// a last error other than NO_ERROR) and stores the high half when asked.
DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER fileSize);

// Writes the file's data through to the disk (fsync).
BOOL FlushFileBuffers(HANDLE file);

// Cuts or extends the file to the file position.
BOOL SetEndOfFile(HANDLE file);

// Creation (birth when the file system keeps it, else last write), last access and last write
// times of an open file, as FILETIME (100 ns since 1601-01-01 UTC). Any pointer may be null.
BOOL GetFileTime(
    HANDLE file, FILETIME* creationTime, FILETIME* lastAccessTime, FILETIME* lastWriteTime);
// Sets last access and last write times (null leaves a time as it is); the creation time cannot
// be set on this system and is ignored.
BOOL SetFileTime(HANDLE file, const FILETIME* creationTime, const FILETIME* lastAccessTime,
    const FILETIME* lastWriteTime);

// Flushes a folder's entries to the disk (fsync of the folder), so a file created or renamed in
// it survives a crash: write a temporary file, FlushFileBuffers, MoveFileExW over the old one,
// then FlushFolder.
BOOL FlushFolder(LPCWSTR folderName);

// Attributes, folders, deleting, moving, copying.

// FILE_ATTRIBUTE_DIRECTORY for folders, FILE_ATTRIBUTE_READONLY for files the owner cannot
// write, FILE_ATTRIBUTE_NORMAL for other files; INVALID_FILE_ATTRIBUTES when missing.
DWORD GetFileAttributesW(LPCWSTR fileName);
BOOL GetFileAttributesExW(
    LPCWSTR fileName, GET_FILEEX_INFO_LEVELS infoLevel, LPVOID fileInformation);
// Only FILE_ATTRIBUTE_READONLY has an effect (it takes the write permission away, and its
// absence gives the owner's write permission back); the other attributes are accepted.
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD fileAttributes);

// ERROR_ALREADY_EXISTS when the folder exists, ERROR_PATH_NOT_FOUND when its parent is missing.
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);
// ERROR_DIR_NOT_EMPTY when the folder holds anything.
BOOL RemoveDirectoryW(LPCWSTR pathName);
// ERROR_ACCESS_DENIED for a folder.
BOOL DeleteFileW(LPCWSTR fileName);

// Renames a file or folder. With MOVEFILE_REPLACE_EXISTING an existing target file is replaced
// atomically (readers see the old or the new file, never neither); without it an existing target
// fails with ERROR_ALREADY_EXISTS and stays. Across file systems the move needs
// MOVEFILE_COPY_ALLOWED (a copy, then the source is deleted), else ERROR_NOT_SAME_DEVICE.
// MOVEFILE_WRITE_THROUGH also flushes the target's folder.
BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);
// MoveFileExW with MOVEFILE_COPY_ALLOWED.
BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName);

// Copies a file's data and permissions. With `failIfExists` an existing target stays
// (ERROR_FILE_EXISTS). A copy that fails part way removes the partial target.
BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);

// Listing folders. The last component of the pattern may hold the wildcards '*' and '?' with
// their Windows meaning ("*.*" matches every name, also names without a dot; "a?.txt" also
// matches "a.txt"; "*.txt" matches the names whose last extension is "txt"), compared ignoring
// ASCII case. Results are sorted (names compared ignoring ASCII case, then exactly), with "." and
// ".." first when the pattern matches them, so they do not depend on the file system's order.
// ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND when the folder is missing.
HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findFileData);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findFileData);
BOOL FindClose(HANDLE findFile);

// Process-wide paths.

// The path of the running program (native, UTF-8 converted to UTF-16) for a null module. With a
// buffer too small the path is cut to size - 1 characters and terminated, the return value is
// `size` and the last error ERROR_INSUFFICIENT_BUFFER; otherwise the length without the
// terminator. A handle of a loaded shared object answers the path it was opened from (asked of
// the module loader through the lookup below); other handles fail with ERROR_MOD_NOT_FOUND.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
// Set once by the module loader, which lies above this area: the native path of a module handle,
// or false.
using ModulePathLookup = bool (*)(HMODULE module, std::string& nativePath);
void SetModulePathLookup(ModulePathLookup lookup);

// Bytes free to the caller, total bytes and bytes free in all of the file system that holds the
// folder (a folder path; a drive root "C:\" goes through the drive table). Any pointer may be
// null.
BOOL GetDiskFreeSpaceExW(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
    PULARGE_INTEGER totalNumberOfBytes, PULARGE_INTEGER totalNumberOfFreeBytes);

// The temporary folder ($TMPDIR, else "/tmp") with a trailing '/'. Returns the length without
// the terminator, or the size needed including it when the buffer is too small.
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);

// The full path of a name: a relative name is taken from the current directory; "." and ".."
// are removed. A path with a drive or UNC prefix keeps it and uses '\'; a native path uses '/'.
// `filePart` (may be null) receives the position of the last component in the buffer, or null
// when the path ends in a separator. Returns the length without the terminator, or the size
// needed including it when the buffer is too small, or 0 on failure.
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart);

// The one canonical native path of an existing file (this system keeps no short 8.3 names): the
// path made absolute with every link resolved, so two spellings of one file give one text;
// ERROR_FILE_NOT_FOUND when it does not exist. Return value as GetTempPathW.
DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD bufferLength);

// The process's current directory (native). Return value as GetTempPathW.
DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);
BOOL SetCurrentDirectoryW(LPCWSTR pathName);

// Narrow twins: the path is text in the ANSI code page (CP_ACP, platform/base/CodePage.h),
// converted to UTF-16 and passed to the wide call.
BOOL DeleteFileA(LPCSTR fileName);
BOOL GetDiskFreeSpaceExA(LPCSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
    PULARGE_INTEGER totalNumberOfBytes, PULARGE_INTEGER totalNumberOfFreeBytes);
// The result is converted back to the ANSI code page; sizes count bytes.
DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD bufferLength);
