// The narrow twins of the path calls: ANSI code page text in, UTF-16 calls underneath.

#include "platform/fs/FileApi.h"

#include "platform/base/CodePage.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

// The UTF-16 form of a terminated ANSI text; nullopt (ERROR_INVALID_PARAMETER) for null.
std::optional<std::u16string> WidenAnsi(LPCSTR text)
{
    if (!text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    // Empty text is a valid result, kept apart from the nullopt that means failure.
    if (!text[0])
        return std::u16string();
    // Length -1 makes the count include the terminator: "abc" gives 4. The terminator is written
    // too, so it has to be popped below or it would stay as part of the string.
    const int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (size <= 0)
        return std::nullopt;
    std::u16string wide(static_cast<std::size_t>(size), u'\0');
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), size) != size)
        return std::nullopt;
    wide.pop_back(); // the terminator
    return wide;
}

} // namespace

BOOL DeleteFileA(LPCSTR fileName)
{
    const std::optional<std::u16string> wide = WidenAnsi(fileName);
    return wide ? DeleteFileW(wide->c_str()) : FALSE;
}

BOOL GetDiskFreeSpaceExA(LPCSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
    PULARGE_INTEGER totalNumberOfBytes, PULARGE_INTEGER totalNumberOfFreeBytes)
{
    std::optional<std::u16string> wide;
    // A null directory is passed on as null, which asks about the current one; only a failed
    // conversion stops here.
    if (directoryName) {
        wide = WidenAnsi(directoryName);
        if (!wide)
            return FALSE;
    }
    return GetDiskFreeSpaceExW(wide ? wide->c_str() : nullptr, freeBytesAvailableToCaller,
        totalNumberOfBytes, totalNumberOfFreeBytes);
}

DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD bufferLength)
{
    const std::optional<std::u16string> wide = WidenAnsi(longPath);
    if (!wide)
        return 0;
    // Without a buffer the call answers the size including the terminator, or 0 on failure.
    std::u16string result(GetShortPathNameW(wide->c_str(), nullptr, 0), u'\0');
    if (result.empty())
        return 0;
    const DWORD length
        = GetShortPathNameW(wide->c_str(), result.data(), static_cast<DWORD>(result.size()));
    // Success leaves out the terminator and so is below the size; anything else means the path
    // changed between the two calls.
    if (length == 0 || length >= result.size())
        return 0;
    result.resize(length);
    const int needed
        = WideCharToMultiByte(CP_ACP, 0, result.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return 0;
    // A short buffer gets the size with terminator, success the length without: for four
    // single-byte characters, 5 and 4.
    if (!shortPath || static_cast<DWORD>(needed) > bufferLength)
        return static_cast<DWORD>(needed);
    WideCharToMultiByte(CP_ACP, 0, result.c_str(), -1, shortPath, needed, nullptr, nullptr);
    return static_cast<DWORD>(needed - 1);
}
