#include "framework/system/ShellOps.h"

#include "framework/base/KvAlloc.h"
#include "platform/fs/NativePath.h"
#include "platform/proc/Process.h"

#include <string>

namespace {

// The show states a started program is asked for.
constexpr WORD kShowHidden = 0;
constexpr WORD kShowNormal = 1;

} // namespace

bool RunProcessAndWait(const WCHAR* folder, const WCHAR* arguments, const WCHAR* executable,
    bool show, bool wait, DWORD* exitCode)
{
    const std::u16string_view program = WideView(executable);
    if (program.empty())
        return false;
    std::u16string commandLine = u"\"" + std::u16string(program) + u"\"";
    if (arguments && *arguments)
        commandLine += u" " + std::u16string(arguments);
    std::u16string workingFolder(WideView(folder));
    if (workingFolder.empty()) {
        const std::size_t cut = FindLastPathSeparator(program);
        if (cut != std::u16string_view::npos)
            workingFolder = program.substr(0, cut);
    }
    if (workingFolder.size() > 1 && IsPathSeparator(workingFolder.back()))
        workingFolder.pop_back();

    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show ? kShowNormal : kShowHidden;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS,
            nullptr, workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &process))
        return false;
    if (wait) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process.hProcess, &code);
        if (exitCode)
            *exitCode = code;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
