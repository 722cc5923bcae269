/*
 * Starts second processes for tests, either as a fork that calls a function or as a fresh run of
 * the test program, and collects their exit status. The fresh run comes back in through
 * RunChildMainIfAsked, which finds the main that RegisterChildMain stored and returns its result
 * as the exit code. A set m_status means that Wait has reaped the child; from then on no method
 * signals or waits for that pid, which the system may reuse.
 */
#include "tests/support/ChildProcess.h"

#include "platform/headless/Headless.h"
#include "platform/ipc/IpcChannel.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr const char* kChildMainSwitch = "--pdk-child-main";

// Built on first use, because static initialisers in other files register their mains in no fixed
// order. Registering a name again replaces its main.
std::map<std::string, ChildMain>& ChildMains()
{
    static std::map<std::string, ChildMain> mains;
    return mains;
}

std::string OwnProgram()
{
    char path[4096] = {};
    const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
    // An empty result makes the constructor return before the fork, so Started() is false.
    return size > 0 ? std::string(path, static_cast<std::size_t>(size)) : std::string();
}

} // namespace

bool RegisterChildMain(const std::string& name, ChildMain main)
{
    ChildMains()[name] = main;
    return true;
}

ChildProcess::ChildProcess(std::function<int()> body)
{
    m_pid = fork();
    // Taken by the parent and also by a failed fork, where m_pid is -1.
    if (m_pid != 0)
        return;
    int code = 99;
    try {
        code = body();
    } catch (...) {
        code = 99;
    }
    // _exit also leaves stdio buffers copied from the parent unflushed, so their text is not
    // printed twice.
    _exit(code);
}

ChildProcess::ChildProcess(const std::string& childMain, const std::vector<std::string>& arguments)
{
    // Everything the child needs is made before the fork: between fork and exec it only calls
    // what is safe in a copy of a process with threads.
    std::vector<std::string> words {OwnProgram(), kChildMainSwitch, childMain};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    // The pointers lead into the strings of words, which must not change from here until execv.
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    if (words[0].empty())
        return;
    m_pid = fork();
    if (m_pid != 0)
        return;
    execv(pointers[0], pointers.data());
    _exit(127);
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0 && !m_status) {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

void ChildProcess::Terminate()
{
    if (m_pid > 0 && !m_status)
        kill(m_pid, SIGTERM);
}

void ChildProcess::Kill()
{
    if (m_pid > 0 && !m_status)
        kill(m_pid, SIGKILL);
}

std::optional<int> ChildProcess::Wait(int timeoutMs)
{
    // A later call returns the stored status; a child that never started gives nullopt at once.
    if (m_status || m_pid <= 0)
        return m_status;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // Exit code 3 gives 3; an end by SIGKILL gives -9.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            return m_status;
        }
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

ChildChannel::ChildChannel(const std::string& folder)
{
    headless::Reset();
    m_channel = IpcChannel::Start(folder, &m_error);
    if (!m_channel)
        return;
    headless::AttachChannel(m_channel.get());
    headless::SetRealTime(true);
}

ChildChannel::~ChildChannel()
{
    if (!m_channel)
        return;
    // The backend holds a raw pointer to the channel, so it is detached before the channel goes.
    headless::AttachChannel(nullptr);
    m_channel.reset();
    headless::Reset();
}

bool WaitFor(const std::function<bool()>& predicate, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!predicate()) {
        // One last look after the deadline counts a condition met during the final sleep.
        if (std::chrono::steady_clock::now() >= end)
            return predicate();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::optional<int> RunChildMainIfAsked(int argc, char** argv, const std::function<void()>& prepare)
{
    // argv holds the program, the switch, the name, then the main's own arguments from index 3.
    if (argc < 3 || std::strcmp(argv[1], kChildMainSwitch) != 0)
        return std::nullopt;
    const auto found = ChildMains().find(argv[2]);
    if (found == ChildMains().end())
        return 98;
    const std::vector<std::string> arguments(argv + 3, argv + argc);
    try {
        prepare();
        return found->second(arguments);
    } catch (...) {
        return 99;
    }
}

} // namespace testsupport
