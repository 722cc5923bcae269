/*
 * Turns termination signals into a close message for a window. The signal handler writes the
 * signal's number into a pipe, and a waiting thread reads it there and posts the message, since
 * posting and locking do not belong in a handler. While no window is set the request is kept, and
 * SetWindow posts it later. A global holds the pipe's write end and also marks that an object is
 * active, so a second Start fails until the first object is gone.
 */
#include "platform/proc/TerminationRequest.h"

#include "platform/base/UniqueFd.h"
#include "platform/win/WinUser.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals {SIGTERM, SIGINT, SIGHUP};
// No signal has the number 0, so this byte cannot be mistaken for one.
constexpr char kStopByte = 0;

// The write end of the active object's pipe; -1 while none is active. The handler only writes
// the signal's number there, which is safe in a signal handler.
std::atomic<int> g_writeEnd {-1};

void OnSignal(int signal)
{
    // write may change errno, and the interrupted code may be about to read it.
    const int saved = errno;
    const int fd = g_writeEnd.load();
    if (fd >= 0) {
        const char byte = static_cast<char>(signal);
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

class TerminationRequest::State {
public:
    UniqueFd readEnd;
    UniqueFd writeEnd;
    std::mutex mutex;
    HWND window = nullptr;
    bool pending = false; // a signal came while there was no window
    std::atomic<unsigned> count {0};
    std::array<struct sigaction, kSignals.size()> previous {};
    std::thread waiter;

    void Wait()
    {
        for (;;) {
            char byte = 0;
            const ssize_t got = read(readEnd.Get(), &byte, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0 || byte == kStopByte)
                return;
            ++count;
            // Shared with SetWindow, so a signal is either posted to the current window or kept
            // for the next. Several signals kept this way lead to one close, though each is
            // counted.
            std::lock_guard lock(mutex);
            if (window)
                PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
            else
                pending = true;
        }
    }
};

std::unique_ptr<TerminationRequest> TerminationRequest::Start(HWND window)
{
    auto state = std::make_unique<State>();
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0)
        return nullptr;
    state->readEnd.Reset(ends[0]);
    state->writeEnd.Reset(ends[1]);
    int expected = -1;
    // Claims the single slot, which succeeds only while it holds -1. This comes before the
    // handlers are installed, so they find the pipe from the first signal on.
    if (!g_writeEnd.compare_exchange_strong(expected, state->writeEnd.Get()))
        return nullptr;
    state->window = window;
    struct sigaction action { };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Lets many system calls that a signal interrupts carry on instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    std::size_t installed = 0;
    for (; installed < kSignals.size(); ++installed)
        if (sigaction(kSignals[installed], &action, &state->previous[installed]) != 0)
            break;
    if (installed < kSignals.size()) {
        // Puts back only the handlers that were replaced; the later entries of previous were never
        // filled.
        for (std::size_t i = 0; i < installed; ++i)
            sigaction(kSignals[i], &state->previous[i], nullptr);
        g_writeEnd = -1;
        return nullptr;
    }
    // The state lives on the heap, so this pointer stays valid when ownership moves to the object;
    // the destructor joins the thread before the state is freed.
    State* raw = state.get();
    state->waiter = std::thread([raw] { raw->Wait(); });
    return std::unique_ptr<TerminationRequest>(new TerminationRequest(std::move(state)));
}

TerminationRequest::TerminationRequest(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

TerminationRequest::~TerminationRequest()
{
    // The handlers go back before the slot is cleared and the stop byte is written. Signals
    // already in the pipe are read ahead of that byte, so they are still handled before the join
    // returns.
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &m_state->previous[i], nullptr);
    g_writeEnd = -1;
    const char stop = kStopByte;
    [[maybe_unused]] const ssize_t written = write(m_state->writeEnd.Get(), &stop, 1);
    m_state->waiter.join();
}

void TerminationRequest::SetWindow(HWND window)
{
    std::lock_guard lock(m_state->mutex);
    m_state->window = window;
    if (window && m_state->pending) {
        m_state->pending = false;
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
}

unsigned TerminationRequest::Count() const
{
    return m_state->count.load();
}
