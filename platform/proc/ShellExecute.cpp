/*
 * Starts programs and opens documents or URLs, reporting the outcome as a shell value where
 * anything above 32 is success. Both entry points pass their arguments to one routine, which sorts
 * the file into URL, program or document and either creates a process or asks the desktop to open
 * it. They differ in what they do with the resulting process handle: one closes it, the other can
 * hand it to the caller.
 */
#include "platform/proc/ShellExecute.h"

#include "platform/base/Handle.h"
#include "platform/base/Utf.h"
#include "platform/base/WideString.h"
#include "platform/base/WinError.h"
#include "platform/fs/NativePath.h"
#include "platform/proc/DesktopLaunch.h"
#include "platform/proc/Process.h"

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

HINSTANCE Answer(int value)
{
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(value));
}

// The colon must stand at index 2 or later with no slash before it: "mailto:a" has it at 6 and is
// a URL, "C:\a" has it at 1 and is not, and "docs/a:b" fails on the slash.
bool IsUrl(std::u16string_view file)
{
    const std::size_t colon = file.find(u':');
    // "C:\..." is a drive, "http://..." or "mailto:..." a URL.
    return colon != std::u16string_view::npos && colon > 1
        && file.substr(0, colon).find_first_of(u"\\/") == std::u16string_view::npos;
}

// Each result is below 33, so callers read it as a failure; errors without a case of their own
// become SE_ERR_OOM.
int ErrorValue(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
        return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED:
        return SE_ERR_ACCESSDENIED;
    case ERROR_BAD_FORMAT:
        return int(ERROR_BAD_FORMAT);
    default:
        return SE_ERR_OOM;
    }
}

// 33 is the smallest value that counts as success. A process handle that is not null belongs to
// whoever receives this.
struct Start {
    int value = 33;
    HANDLE process = nullptr;
};

Start Execute(LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory)
{
    if (verb && *verb && AsciiUpperCopy(std::u16string_view(verb)) != u"OPEN")
        return {SE_ERR_NOASSOC, nullptr};
    if (!file || !*file)
        return {SE_ERR_FNF, nullptr};
    const std::u16string_view name(file);
    if (IsUrl(name))
        return {DesktopOpen(name) ? 33 : SE_ERR_NOASSOC, nullptr};
    // A colon counts too, so "C:tool.exe" is looked up as a path and not as a bare name.
    const bool hasFolder = name.find_first_of(u"\\/:") != std::u16string_view::npos;
    bool isProgram = false;
    if (hasFolder) {
        const std::optional<std::string> native = NativePath(name);
        struct stat status {};
        if (!native || ::stat(native->c_str(), &status) != 0)
            return {SE_ERR_FNF, nullptr};
        // Folders often carry the execute bit as well, so the regular file test is what sends them
        // to the desktop's opener.
        isProgram = S_ISREG(status.st_mode) && ::access(native->c_str(), X_OK) == 0;
    } else {
        isProgram = true; // an alias or a program on PATH; CreateProcessW tells a missing one
    }
    if (!isProgram)
        return {DesktopOpen(name) ? 33 : SE_ERR_NOASSOC, nullptr};
    // The quotes keep a name with blanks together as the first argument; the parameters follow
    // unquoted so that they are split as the caller wrote them.
    std::u16string commandLine = u"\"" + std::u16string(name) + u"\"";
    if (parameters && *parameters)
        commandLine += u" " + std::u16string(parameters);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(file, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
            directory && *directory ? directory : nullptr, &startup, &process))
        return {ErrorValue(GetLastError()), nullptr};
    // Neither caller uses the thread handle, so only the process handle leaves this function.
    CloseHandle(process.hThread);
    return {33, process.hProcess};
}

} // namespace

HINSTANCE ShellExecuteW(
    HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int)
{
    const Start start = Execute(verb, file, parameters, directory);
    if (start.process)
        CloseHandle(start.process); // the child is still reaped when it ends
    return Answer(start.value);
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info)
{
    if (!info || info->cbSize < sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Start start = Execute(info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory);
    info->hInstApp = Answer(start.value);
    info->hProcess = nullptr;
    if (start.process && (info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0)
        info->hProcess = start.process;
    else if (start.process)
        CloseHandle(start.process);
    if (start.value <= 32) {
        // The other values equal the system error codes of the same meaning (2 is a missing file,
        // 5 is access denied) and pass unchanged; 31 means something else as a system error and is
        // translated.
        SetLastError(start.value == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION : DWORD(start.value));
        return FALSE;
    }
    return TRUE;
}
