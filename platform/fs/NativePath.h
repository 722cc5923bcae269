#pragma once
// Windows paths to native paths. Paths inside the system are native ('/'), but stored settings
// and data descriptions carry Windows paths, so every call here accepts both '\' and '/' as
// separators (a native name that contains '\' cannot be reached, and a path that begins with two
// separators is a UNC name). A drive prefix ("C:\", "c:", "C:" followed by a name) and a UNC
// prefix ("\\server\share", also "//server/share") go through the drive table
// (platform/fs/Drives.h). "." and ".." are removed by the text of the path and never climb above
// a drive's or share's root. When the path does not exist as given, each component is looked up
// ignoring ASCII case; components that exist in no case are kept as given, so a path to a file
// about to be created resolves too.

#include "platform/base/Expected.h"
#include "platform/base/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>

// Why a path could not be mapped: an error number (as GetLastError reports it) and a sentence
// for logs and messages, e.g. "drive Q: is not in the drive table".
struct PathError {
    DWORD code = 0; // ERROR_PATH_NOT_FOUND (unmapped drive), ERROR_BAD_NETPATH (unknown share),
                    // ERROR_INVALID_NAME (empty or malformed path)
    std::string message;
};

// The native path (UTF-8) of a Windows or native path; relative paths stay relative to the
// current directory.
Expected<std::string, PathError> ToNativePath(std::u16string_view path);

// The same for callers that report failures through the last error: nullopt and the error's
// code as last error.
std::optional<std::string> NativePath(std::u16string_view windowsOrNativePath);

inline constexpr bool IsPathSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

// The position of the last separator ('\' or '/') in a path, or npos.
std::size_t FindLastPathSeparator(std::u16string_view path);

// The folder that holds a native path: the path cut before its last '/', "/" for a name in the
// root, "." for a name without a folder.
std::string NativeParentFolder(const std::string& nativePath);

// The last component of a path (after the last separator; the whole path when there is none).
std::u16string_view PathFileName(std::u16string_view path);
