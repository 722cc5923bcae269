// The stub program of the small programs' tests (placed and read by tests/support/StubProgram.h).
// It appends its start (program, working folder, arguments) to its record file, optionally holds
// a lock on a file, optionally shows a titled top-level through the headless backend and the
// cross-process channel (recording the WM_COPYDATA bytes it receives), and ends with the code its
// behaviour file gives after the given delay. It never runs longer than a minute.

#include "platform/base/Utf.h"
#include "platform/win/WinUser.h"
#include "platform/x11/DisplayBackend.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// Caps the configured delay and also ends a window that was given none.
constexpr int kLongestRun = 60000; // milliseconds
constexpr UINT_PTR kEndTimer = 1;

// Set in main before the first Append, which opens this path anew for each write.
std::string g_record;

std::string Hex(const void* data, std::size_t size)
{
    // Byte 0x4F gives digits[4] and digits[15], so "4f". No bytes give "-", which keeps the field
    // a word of its own for a reader that splits at spaces.
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned byte = static_cast<const unsigned char*>(data)[i];
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 15]);
    }
    return out.empty() ? "-" : out;
}

std::string Hex(const std::string& text)
{
    return Hex(text.data(), text.size());
}

// One write with O_APPEND, so the lines of copies running at once never mix.
void Append(const std::string& lines)
{
    const int file = ::open(g_record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (file < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(file, lines.data(), lines.size());
    ::close(file);
}

std::string OwnPath()
{
    char path[4096];
    // The link names the running copy whatever argv[0] says, so each placed copy finds its own
    // ".stub" file. readlink adds no terminator, hence the explicit size.
    const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return size > 0 ? std::string(path, std::size_t(size)) : std::string();
}

std::map<std::string, std::string> ReadBehaviour(const std::string& file)
{
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first '=', so "title=a=b" gives the value "a=b"; a line without one is
        // skipped.
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

LRESULT StubProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // Recorded at once, because the sender's data is valid only while this message is handled.
        Append("copydata " + std::to_string(data->dwData) + " " + Hex(data->lpData, data->cbData)
            + "\n");
        return 1;
    }
    case WM_TIMER:
        if (wParam == kEndTimer)
            PostQuitMessage(0);
        return 0;
    case WM_CLOSE:
        // Only ends the loop; RunWindow destroys the window afterwards.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Shows the window and pumps messages until the end timer or WM_CLOSE; false, without a backend or
// window, makes main return 71. A PANDRIK_BACKEND already in the environment is kept.
bool RunWindow(const std::string& title, const std::string& className, int delay)
{
    ::setenv("PANDRIK_BACKEND", "headless", 0);
    std::string error;
    if (!InstallDisplayBackend(&error)) {
        std::fprintf(stderr, "stub: %s\n", error.c_str());
        return false;
    }
    const std::u16string wideClass = Utf8ToWide(className);
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = &StubProcedure;
    windowClass.lpszClassName = wideClass.c_str();
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, wideClass.c_str(), Utf8ToWide(title).c_str(),
        WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return false;
    SetTimer(window, kEndTimer, UINT(delay > 0 ? delay : kLongestRun), nullptr);
    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DestroyWindow(window);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string own = OwnPath();
    // Not const, since operator[] is used for the lookups: a missing key reads as an empty value.
    std::map<std::string, std::string> behaviour = ReadBehaviour(own + ".stub");
    g_record = behaviour["record"].empty() ? own + ".record" : behaviour["record"];

    std::string start = "start\nprogram " + Hex(argc > 0 ? argv[0] : "") + "\n";
    char folder[4096];
    start += "folder " + Hex(::getcwd(folder, sizeof folder) ? folder : "") + "\n";
    for (int i = 1; i < argc; ++i)
        start += "argument " + Hex(argv[i]) + "\n";
    // Written before the lock is requested, so a test sees the start even while this copy still
    // waits for the lock.
    Append(start);

    int lock = -1;
    if (!behaviour["lock"].empty()) {
        lock = ::open(behaviour["lock"].c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // flock blocks until another holder lets go. Leaving here, or with 71 below, records no
        // "exit" line.
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0)
            return 70;
    }

    const int code = std::atoi(behaviour["exit"].c_str());
    // Clamped to 0..60000: -5 becomes 0 and 90000 becomes 60000; a missing value reads as 0.
    const int delay = std::min(std::max(std::atoi(behaviour["delay"].c_str()), 0), kLongestRun);
    if (!behaviour["title"].empty()) {
        const std::string className
            = behaviour["class"].empty() ? "PandrikStub" : behaviour["class"];
        if (!RunWindow(behaviour["title"], className, delay))
            return 71;
    } else if (delay > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
    // Recorded while the lock is still held, so a reader that sees this line may find the file
    // locked for a moment longer.
    Append("exit " + std::to_string(code) + "\n");
    if (lock >= 0)
        ::close(lock);
    return code;
}
