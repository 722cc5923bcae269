#include "framework/system/ShellOps.h"

#include "framework/base/CKvAppSI.h"
#include "framework/base/KvAlloc.h"
#include "framework/system/FileOps.h"
#include "framework/system/FolderAliases.h"
#include "framework/system/Messages.h"
#include "platform/base/Utf.h"
#include "platform/base/WideString.h"
#include "platform/base/WinError.h"
#include "platform/fs/NativePath.h"
#include "platform/proc/DesktopLaunch.h"
#include "platform/proc/Process.h"
#include "platform/shelllink/ShellLink.h"
#include "platform/sysinfo/ErrorText.h"
#include "platform/win/WinUser.h"

#include <string>

namespace {

// The show states a started program is asked for.
constexpr WORD kShowHidden = 0;
constexpr WORD kShowNormal = 1;

bool EndsWithIgnoringCase(const std::u16string& text, const WCHAR* suffix)
{
    const std::size_t length = WideLength(suffix);
    return text.size() >= length && _wcsicmp(text.c_str() + text.size() - length, suffix) == 0;
}

// A failed step of writing a link, told to the user.
void ReportLinkStep(const WCHAR* message)
{
    MessageBoxW(nullptr, message, u"Create Link", MB_ICONHAND);
}

// How long a wait for a started program lets messages wait at most.
constexpr DWORD kPumpInterval = 10;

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
        // The windows keep their messages flowing (painting, input, posted work) while the
        // program runs; a message may start more work here, as the caller accepts.
        while (WaitForSingleObject(process.hProcess, kPumpInterval) == WAIT_TIMEOUT)
            PumpWaitingMessages();
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process.hProcess, &code);
        if (exitCode)
            *exitCode = code;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

void ShowLastErrorBox()
{
    LPWSTR text = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, GetLastError(), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    MessageBoxW(nullptr, text ? text : u"", u"Error", MB_ICONINFORMATION);
    LocalFree(text);
}

INT OpenDocument(const WCHAR* path)
{
    const CKvAppSI* script = CKvAppSI::Get();
    if (!script || script->m_exeFolder.empty() || !path || !*path)
        return -1;
    std::u16string target(path);
    if (!IsAbsolutePath(target.c_str())) {
        std::u16string folder = script->m_exeFolder;
        if (!IsPathSeparator(folder.back()))
            folder += u'\\';
        target = folder + target;
    }
    if (target.find(u"://") == std::u16string::npos) {
        if (std::optional<std::string> native = NativePath(target))
            target = Utf8ToWide(*native);
        if (EndsWithIgnoringCase(target, u".html") || EndsWithIgnoringCase(target, u".htm"))
            target = u"file://" + target;
    }
    if (DesktopOpen(target))
        return 0;
    ShowLastErrorBox();
    return 1;
}

bool RegisterDll(const WCHAR* path)
{
    if (!path || !*path)
        return false;
    const std::u16string arguments = u"/s \"" + std::u16string(path) + u"\"";
    DWORD exitCode = STILL_ACTIVE;
    return RunProcessAndWait(nullptr, arguments.c_str(), u"regsvr32.exe", false, true, &exitCode)
        && exitCode == 0;
}

bool CreateShellLink(const WCHAR* shortcut, const WCHAR* target, const WCHAR* arguments,
    const WCHAR* workingFolder, const WCHAR* description, const WCHAR* iconFile)
{
    ShellLinkSpec spec;
    const struct {
        const WCHAR* value;
        std::u16string* field;
        const WCHAR* failure;
    } steps[] = {
        {target, &spec.target, u"SetPath failed"},
        {arguments, &spec.arguments, u"SetArguments failed"},
        {workingFolder, &spec.workingFolder, u"SetWorkingDirectory failed"},
        {description, &spec.description, u"SetDescription failed"},
        {iconFile, &spec.iconFile, u"Setting icon failed"},
    };
    for (const auto& step : steps) {
        if (!step.value)
            continue;
        if (ShellLinkFieldValid(step.value))
            *step.field = step.value;
        else
            ReportLinkStep(step.failure);
    }
    if (!shortcut || !ShellLinkSave(shortcut, spec)) {
        ReportLinkStep(u"Save failed");
        return false;
    }
    return true;
}

void BrowseForFolder(const WCHAR* title, const WCHAR* startPath, WCHAR* outPath, INT outSize)
{
    if (!outPath || outSize <= 0)
        return;
    outPath[0] = 0;
    std::u16string start(WideView(startPath));
    INT missing = 0;
    if (FindExistingFolderW(start.c_str(), &missing) == 2)
        start.resize(static_cast<std::size_t>(missing));
    const std::optional<std::u16string> chosen
        = DesktopChooseFolder(title && *title ? title : u"Current folder is:", start);
    if (chosen && chosen->size() < static_cast<std::size_t>(outSize)) {
        std::copy(chosen->begin(), chosen->end(), outPath);
        outPath[chosen->size()] = 0;
    } else if (!chosen && GetLastError() == ERROR_FILE_NOT_FOUND) {
        // Without a chooser the dialog never shows: the user learns why nothing happened.
        MessageBoxW(nullptr, kNoFolderChooserText, u"Error", MB_ICONHAND);
        SetLastError(ERROR_FILE_NOT_FOUND);
    }
}
