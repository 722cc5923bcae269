/*
 * Passes a word to the main program's window, starting that program first when no such window
 * exists. HandWordOver drives it: it looks the window up by title, raises it or launches the
 * executable and polls until a window shows, then sends the payload as WM_COPYDATA. The wait
 * dispatches the calling thread's messages, so code of the caller can run again before the
 * function returns.
 */
#include "comserver/server/HandOver.h"

#include "platform/base/Clock.h"
#include "platform/base/WinError.h"
#include "platform/proc/ShellExecute.h"
#include "platform/win/WinUser.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::u16string_view kMainTitle = u"Kelvor Pandrik 5";

BOOL CollectMainWindow(HWND window, LPARAM data)
{
    std::array<char16_t, 256> title {};
    if (GetWindowTextW(window, title.data(), int(title.size())) > 0 && IsWindowVisible(window)
        && std::u16string_view(title.data()).find(kMainTitle) != std::u16string_view::npos)
        *reinterpret_cast<HWND*>(data) = window;
    return TRUE;
}

void Raise(HWND window)
{
    SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowOwnedPopups(window, TRUE);
    ShowWindow(window, SW_SHOW);
}

void PumpMessages()
{
    MSG message {};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::string Narrow(std::u16string_view text)
{
    std::string out;
    for (const char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

} // namespace

HWND FindMainProgramWindow()
{
    HWND found = nullptr;
    EnumWindows(&CollectMainWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<std::uint8_t> HandOverPayload(std::u16string_view word)
{
    // Two lead bytes plus the word and one NUL unit: "abc" takes 2 + 4 * 2 = 10 bytes. The zero
    // fill supplies the NUL that memcpy leaves out.
    std::vector<std::uint8_t> data(2 + (word.size() + 1) * 2, 0);
    data[0] = 2; // flags: a parameter byte follows
    data[1] = 0; // the parameter
    std::memcpy(data.data() + 2, word.data(), word.size() * 2);
    return data;
}

HandOverResult HandWordOver(std::u16string_view word, const std::u16string& programFolder,
    std::uint32_t waitMilliseconds)
{
    HWND window = FindMainProgramWindow();
    if (window) {
        Raise(window);
    } else {
        std::u16string folder = programFolder;
        while (folder.size() > 1 && (folder.back() == u'/' || folder.back() == u'\\'))
            folder.pop_back();
        const std::u16string program = folder + u"/Pandrik.exe";
        const auto started = reinterpret_cast<std::intptr_t>(ShellExecuteW(
            nullptr, u"open", program.c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL));
        // ShellExecuteW reports success by a value above 32; the others are error codes.
        if (started <= 32) {
            std::fprintf(stderr, "Tessil: %s could not be started (%d)\n",
                Narrow(program).c_str(), int(started));
            return HandOverResult::StartFailed;
        }
        const ULONGLONG start = GetTickCount64();
        while (!(window = FindMainProgramWindow())) {
            // Tested only after a failed lookup, so the window is looked for once after the start
            // even with a limit of 0.
            if (GetTickCount64() - start >= waitMilliseconds) {
                std::fprintf(stderr, "Tessil: the main program showed no window within %u ms\n",
                    unsigned(waitMilliseconds));
                return HandOverResult::TimedOut;
            }
            // Sleeps at most 100 ms unless a message arrives: a window shown by another process
            // need not wake this thread, so the lookup has to be repeated.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            PumpMessages();
        }
    }
    if (word.empty() || word.size() > kHandOverWordMax)
        return HandOverResult::Activated;
    std::vector<std::uint8_t> data = HandOverPayload(word);
    COPYDATASTRUCT copy {};
    copy.dwData = 0;
    // The same number as the payload's size: 510 bytes for the longest word of 253 units.
    copy.cbData = DWORD(4 + 2 * word.size());
    copy.lpData = data.data();
    // Cleared first because an error left by an earlier call would otherwise be read below as a
    // failure of this send.
    SetLastError(0);
    SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
    if (const DWORD error = GetLastError(); error != 0) {
        std::fprintf(stderr, "Tessil: the main program did not take the word (error %u)\n",
            unsigned(error));
        return HandOverResult::SendFailed;
    }
    return HandOverResult::Sent;
}
