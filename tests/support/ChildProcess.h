#pragma once
// A forked child process for tests that need a second instance of the program: the child runs a
// function and ends with its result, without running the test framework's exit steps. Tests of
// the upper layers use it without touching the process calls themselves.

#include <functional>
#include <optional>

namespace testsupport {

class ChildProcess {
public:
    // Forks; the child runs body and ends with its result (body's exceptions end it with 99).
    explicit ChildProcess(std::function<int()> body);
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

// Polls until predicate holds, at most timeoutMs of real time; answers the last result.
bool WaitFor(const std::function<bool()>& predicate, int timeoutMs);

} // namespace testsupport
