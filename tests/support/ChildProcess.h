#pragma once
// A second process for tests that need another instance of the program, in two forms:
// - a fresh copy of the test program (started by exec) running a child main registered by name:
//   it shares nothing with the test process but its environment and files, so it is the form to
//   use whenever the test process may have threads (a channel's receiving thread, a reader, a
//   waiter): a fork copies every lock another thread held at that moment, the allocator's
//   included, and the child that needs one waits forever;
// - a fork that runs a function and ends with its result, without running the test framework's
//   exit steps: only for a test process with no thread of its own.
// Tests of the upper layers use it without touching the process calls themselves.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IpcChannel;

namespace testsupport {

using ChildMain = int (*)(const std::vector<std::string>& arguments);

// Registers a child main under `name` (from a static initialiser of the test's file); true.
bool RegisterChildMain(const std::string& name, ChildMain main);

class ChildProcess {
public:
    // Forks; the child runs body and ends with its result (body's exceptions end it with 99).
    explicit ChildProcess(std::function<int()> body);
    // Starts this test program afresh running the child main registered as `childMain` with
    // `arguments` and this process's environment; it ends with the main's result (98 when no main
    // has that name, 99 for an exception, 127 when the program cannot be started).
    ChildProcess(const std::string& childMain, const std::vector<std::string>& arguments);
    // A child still running is killed and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    // SIGTERM, SIGKILL.
    void Terminate();
    void Kill();
    // Waits at most timeoutMs for the end: the exit status, or -signal for a child ended by a
    // signal; nullopt when it still runs.
    std::optional<int> Wait(int timeoutMs);

private:
    int m_pid = -1;
    std::optional<int> m_status;
};

// A child main's side of the test process's PrivateChannel: the headless backend reset, reaching
// other processes through a channel of its own started in `folder` (the test process's
// PrivateChannel::Folder(), handed over in the arguments), on real time so timers and waits follow
// the clock. When it goes, the channel is detached and the backend reset again.
class ChildChannel {
public:
    explicit ChildChannel(const std::string& folder);
    ~ChildChannel();
    ChildChannel(const ChildChannel&) = delete;
    ChildChannel& operator=(const ChildChannel&) = delete;

    bool Started() const { return m_channel != nullptr; }
    const std::string& Error() const { return m_error; }

private:
    std::string m_error;
    std::unique_ptr<IpcChannel> m_channel;
};

// Polls until predicate holds, at most timeoutMs of real time; answers the last result.
bool WaitFor(const std::function<bool()>& predicate, int timeoutMs);

// The shared test main's part: when the command line asks for a child main, runs `prepare` and
// then the main, and answers its exit code; nullopt for an ordinary run of the tests.
std::optional<int> RunChildMainIfAsked(int argc, char** argv, const std::function<void()>& prepare);

} // namespace testsupport
