/*
 * Hands work to programs of the desktop in two ways. Opening a target goes through CreateProcessW
 * and returns without waiting, so the result tells whether the opener started, not whether it
 * could show the target. Choosing a folder spawns the chooser directly, because its standard
 * output must be captured through a pipe, and blocks until the chooser has closed that output and
 * ended.
 */
#include "platform/proc/DesktopLaunch.h"

#include "platform/base/UniqueFd.h"
#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/fs/NativePath.h"
#include "platform/proc/Process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kChooserVariable = "PDK_FOLDER_CHOOSER";

} // namespace

BOOL DesktopOpen(std::u16string_view target)
{
    if (target.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The quotes keep a target with spaces in one argument. The name has no folder, so
    // CreateProcessW resolves it through the aliases and PATH.
    std::u16string commandLine = u"xdg-open \"" + std::u16string(target) + u"\"";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
            &startup, &process))
        return FALSE;
    // Closed without waiting: the opener is reaped when it ends.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return TRUE;
}

std::optional<std::u16string> DesktopChooseFolder(
    std::u16string_view title, std::u16string_view startFolder)
{
    // Cleared first, so that an older error is not taken for a missing chooser when the user
    // cancels.
    SetLastError(0);
    const char* configured = std::getenv(kChooserVariable);
    const std::string chooser = configured && *configured ? configured : "zenity";
    std::string start;
    if (!startFolder.empty()) {
        // The trailing slash makes the dialog open inside the folder instead of selecting it in
        // its parent: "/home/a" becomes "--filename=/home/a/". A folder that cannot be mapped is
        // left out.
        if (std::optional<std::string> native = NativePath(startFolder))
            start = *native + "/";
    }
    std::vector<std::string> texts
        = {chooser, "--file-selection", "--directory", "--title=" + WideToUtf8(title)};
    if (!start.empty())
        texts.push_back("--filename=" + start);
    // These pointers lead into the strings of `texts`, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return std::nullopt;
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    // The order matters: the write end is copied to standard output before everything from
    // descriptor 3 up is closed. The copy does not inherit O_CLOEXEC, so it survives into the
    // chooser.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int error
        = ::posix_spawnp(&pid, chooser.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    // While this process holds a write end, the read below would never see the end of the output.
    writeEnd.Reset();
    if (error != 0) {
        std::fprintf(stderr,
            "No folder chooser (%s) is installed: the folder dialog is cancelled.\n",
            chooser.c_str());
        SetLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    std::string output;
    char buffer[4096];
    // Read to the end before waiting for the exit: a chooser blocked on a full pipe would never
    // end.
    for (;;) {
        const ssize_t count = ::read(readEnd.Get(), buffer, sizeof buffer);
        if (count > 0)
            output.append(buffer, static_cast<std::size_t>(count));
        else if (count == 0 || errno != EINTR)
            break;
    }
    readEnd.Reset();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    // The answer comes as a line; its line ending is not part of the path.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty())
        return std::nullopt;
    return Utf8ToWide(output);
}
