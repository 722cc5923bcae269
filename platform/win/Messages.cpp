// Sending, posting and retrieving messages, and timers. Retrieval order: incoming sent messages
// (dispatched, never returned), posted messages, WM_QUIT, input, WM_PAINT, WM_TIMER; paints and
// timers are generated when asked for, never queued.
#include "platform/base/Clock.h"
#include "platform/base/WinError.h"
#include "platform/module/Module.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

WindowCore& Core()
{
    return WindowCore::Get();
}

bool InRange(UINT message, UINT first, UINT last)
{
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool OnUiThread()
{
    return Core().IsUiThread();
}

// What a sender on another thread waits on.
struct SendWait {
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false;
    LRESULT result = 0;
};

// Queues a send from another thread as an incoming sent message and waits for its answer, at
// most `timeout` milliseconds (INFINITE: no limit). False when it timed out.
bool SendAcrossThreads(
    HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeout, LRESULT* result)
{
    // Shared between the sender and the queued reply: after a timeout the sender is gone, but the
    // send can still run and its reply needs somewhere to write.
    auto wait = std::make_shared<SendWait>();
    IncomingSend send;
    send.window = window;
    send.message = message;
    send.wParam = wParam;
    send.lParam = lParam;
    send.reply = [wait](LRESULT answer) {
        std::lock_guard lock(wait->mutex);
        // The first answer counts. If the procedure calls ReplyMessage(5) and later returns 0, the
        // sender gets 5 and the second call ends here.
        if (wait->answered)
            return;
        wait->answered = true;
        wait->result = answer;
        wait->done.notify_all();
    };
    // Queued before the wake, so the woken thread finds it. An answer that comes before the wait
    // below starts is not lost, because the wait tests `answered` first.
    Core().Queue().PostIncomingSend(std::move(send));
    if (WindowBackend* backend = Core().Backend())
        backend->Wake();
    std::unique_lock lock(wait->mutex);
    if (timeout == INFINITE) {
        wait->done.wait(lock, [&] { return wait->answered; });
    } else if (!wait->done.wait_for(
                   lock, std::chrono::milliseconds(timeout), [&] { return wait->answered; })) {
        return false;
    }
    if (result)
        *result = wait->result;
    return true;
}

std::atomic<DWORD> g_nextThreadId {1};

} // namespace

DWORD GetCurrentThreadId()
{
    // Each thread gets its number the first time it asks, counting from 1 in order of asking, and
    // keeps it.
    thread_local const DWORD id = g_nextThreadId++;
    return id;
}

// ---- Core queue -------------------------------------------------------------------------------

bool WindowCore::HasWork()
{
    if (m_queue.HasIncomingSend() || m_queue.HasPosted() || m_queue.QuitRequested())
        return true;
    if (!m_queue.Raw().empty() || !m_queue.Converted().empty())
        return true;
    if (FirstWindowToPaint(nullptr))
        return true;
    return m_timers.FirstDue(GetTickCount64(), nullptr, true).has_value();
}

bool WindowCore::TakeMessage(MSG* message, HWND window, UINT first, UINT last, UINT remove)
{
    const bool removing = (remove & PM_REMOVE) != 0;
    const bool anyWindow = window == nullptr;

    const auto finish = [&](const MSG& found) {
        *message = found;
        // A peek that leaves the message in place does not change what GetMessageTime and
        // GetMessagePos report.
        if (removing) {
            m_messageTime = found.time;
            m_messagePos = found.pt;
        }
        return true;
    };

    // Converting a raw event may post or send (a mouse leave, a tray callback), so the queue is
    // looked at again from the top after each one.
    do {
        // Incoming sends run whatever the filter says, even for a peek that removes nothing, so
        // window procedures may run inside a mere PeekMessageW.
        DispatchIncomingSends();
        if (std::optional<MSG> posted
            = m_queue.TakePosted(window, anyWindow, first, last, removing))
            return finish(*posted);

        // Quit waits until the posted queue is empty, even of messages the filter rejects: a
        // message posted after PostQuitMessage is still delivered first. The window filter does
        // not hold WM_QUIT back, but the message range does.
        if (m_queue.QuitRequested() && !m_queue.HasPosted() && InRange(WM_QUIT, first, last)) {
            MSG quit {
                nullptr, WM_QUIT, WPARAM(m_queue.QuitCode()), 0, GetTickCount(), m_cursorPos, 0};
            if (removing)
                m_queue.ClearQuit();
            return finish(quit);
        }

        std::deque<InputMessage>& converted = m_queue.Converted();
        for (auto it = converted.begin(); it != converted.end(); ++it) {
            if ((!anyWindow && it->message.hwnd != window)
                || !InRange(it->message.message, first, last))
                continue;
            const MSG found = it->message;
            if (removing)
                converted.erase(it);
            return finish(found);
        }
    } while (ConvertRawInput());

    // Reached when no raw input is left to convert. Even with PM_REMOVE nothing is taken away
    // here: the window comes up again until its update region is validated, as BeginPaint does.
    if (InRange(WM_PAINT, first, last)) {
        if (Window* paint = FirstWindowToPaint(window))
            return finish(MSG {paint->handle, WM_PAINT, 0, 0, GetTickCount(), m_cursorPos, 0});
    }

    if (InRange(WM_TIMER, first, last)) {
        // One reading of the clock serves both the test and the rescheduling. A peek without
        // removal leaves the timer due, so the next call can find it again.
        const std::uint64_t now = GetTickCount64();
        if (std::optional<TimerEntry> timer = m_timers.FirstDue(now, window, anyWindow)) {
            if (removing)
                m_timers.Reschedule(timer->window, timer->id, now);
            return finish(MSG {timer->window, WM_TIMER, timer->id,
                reinterpret_cast<LPARAM>(timer->procedure), DWORD(now), m_cursorPos, 0});
        }
    }
    return false;
}

// A procedure run here may enter a message loop and dispatch further sends, so the pending replies
// form a stack with the innermost last. The pointer stays valid because `send` lives until the end
// of the round.
void WindowCore::DispatchIncomingSends()
{
    while (std::optional<IncomingSend> send = m_queue.TakeIncomingSend()) {
        ++m_incomingSendDepth;
        m_pendingReplies.push_back(&send->reply);
        const LRESULT result = Send(send->window, send->message, send->wParam, send->lParam);
        m_pendingReplies.pop_back();
        --m_incomingSendDepth;
        send->reply(result);
    }
}

// Answers the innermost send being handled, so its sender can go on while the procedure is still
// running. The entry stays on the stack until DispatchIncomingSends removes it.
bool WindowCore::ReplyToIncomingSend(LRESULT result)
{
    if (m_pendingReplies.empty())
        return false;
    (*m_pendingReplies.back())(result);
    return true;
}

// False means that waiting is pointless, and GetMessageW turns it into -1. What has been painted
// is presented first, so it is on screen while the thread sleeps.
bool WindowCore::WaitForWork(std::optional<std::uint64_t> limit)
{
    PresentAll();
    if (!m_backend) {
        if (m_wouldBlockReport)
            m_wouldBlockReport("the message loop has nothing to do and no backend to wait on");
        return false;
    }
    // The earlier of the next timer and the caller's limit ends the wait: a timer due at 5000 with
    // a limit of 4200 gives 4200. With neither, the backend gets no deadline.
    std::optional<std::uint64_t> deadline = m_timers.NextDue();
    if (limit && (!deadline || *limit < *deadline))
        deadline = limit;
    if (m_backend->Wait(deadline))
        return true;
    if (m_wouldBlockReport)
        m_wouldBlockReport("the message loop would block: nothing is queued, no timer runs and the "
                         "idle handler queued nothing");
    return false;
}

// ---- Sending ----------------------------------------------------------------------------------

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Remote windows are sorted out first, on whichever thread the caller runs; their messages
    // bypass the local queue.
    if (RemoteWindows* remote = RemoteFor(window))
        return remote->Send(window, message, wParam, lParam);
    if (!OnUiThread()) {
        LRESULT result = 0;
        SendAcrossThreads(window, message, wParam, lParam, INFINITE, &result);
        return result;
    }
    if (window == HWND_BROADCAST) {
        for (const Window* top : std::vector<Window*>(Core().TopLevels()))
            Core().Send(top->handle, message, wParam, lParam);
        return 0;
    }
    return Core().Send(window, message, wParam, lParam);
}

// The timeout applies to callers on other threads; on the user-interface thread the procedure is
// called directly and runs to its end. A timed-out send stays queued and may still be carried out
// later.
LRESULT SendMessageTimeoutW(
    HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeout, DWORD_PTR* result)
{
    LRESULT answer = 0;
    if (!OnUiThread()) {
        if (!SendAcrossThreads(window, message, wParam, lParam, timeout, &answer)) {
            SetLastError(ERROR_TIMEOUT);
            return 0;
        }
    } else {
        if (!Core().Find(window))
            return 0;
        answer = Core().Send(window, message, wParam, lParam);
    }
    if (result)
        *result = DWORD_PTR(answer);
    return 1;
}

BOOL SendNotifyMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (OnUiThread()) {
        if (!Core().Find(window))
            return FALSE;
        Core().Send(window, message, wParam, lParam);
        return TRUE;
    }
    // The empty lambda is needed: DispatchIncomingSends calls the reply without testing it, and an
    // unset std::function would throw.
    IncomingSend send {window, message, wParam, lParam, [](LRESULT) {}};
    Core().Queue().PostIncomingSend(std::move(send));
    if (WindowBackend* backend = Core().Backend())
        backend->Wake();
    return TRUE;
}

BOOL InSendMessage()
{
    return Core().InIncomingSend() ? TRUE : FALSE;
}

DWORD InSendMessageEx(LPVOID)
{
    return Core().InIncomingSend() ? ISMEX_SEND : ISMEX_NOSEND;
}

BOOL ReplyMessage(LRESULT result)
{
    return Core().ReplyToIncomingSend(result) ? TRUE : FALSE;
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!procedure)
        return 0;
    WindowCore& core = Core();
    // The limit of 256 nested sends stops procedures that keep calling each other before the stack
    // runs out.
    if (core.SendDepth() >= 256) {
        SetLastError(ERROR_STACK_OVERFLOW);
        return 0;
    }
    return procedure(window, message, wParam, lParam);
}

// ---- Posting ----------------------------------------------------------------------------------

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        // Its data lives only as long as a send.
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    if (RemoteWindows* remote = RemoteFor(window))
        return remote->Post(window, message, wParam, lParam) ? TRUE : FALSE;
    WindowCore& core = Core();
    const bool onUiThread = OnUiThread();
    if (window == HWND_BROADCAST) {
        if (!onUiThread)
            return FALSE;
        for (const Window* top : core.TopLevels())
            core.Queue().Post(
                MSG {top->handle, message, wParam, lParam, GetTickCount(), core.PointerPos(), 0});
        return TRUE;
    }
    // From another thread the table cannot be read safely: a stale handle is dropped when the
    // message is dispatched instead, and the pointer position is left out.
    if (window && onUiThread && !core.Find(window))
        return FALSE;
    const POINT point = onUiThread ? core.PointerPos() : POINT {0, 0};
    core.Queue().Post(MSG {window, message, wParam, lParam, GetTickCount(), point, 0});
    // The user-interface thread is awake when it posts to itself; a post from another thread has
    // to end its wait.
    if (!onUiThread && core.Backend())
        core.Backend()->Wake();
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)threadId; // one user-interface thread owns the queue
    if (message == WM_COPYDATA) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    WindowCore& core = Core();
    const POINT point = OnUiThread() ? core.PointerPos() : POINT {0, 0};
    core.Queue().Post(MSG {nullptr, message, wParam, lParam, GetTickCount(), point, 0});
    if (!OnUiThread() && core.Backend())
        core.Backend()->Wake();
    return TRUE;
}

// Sets a flag instead of queuing a message; TakeMessage builds WM_QUIT from it. A second call
// before that replaces the exit code.
void PostQuitMessage(int exitCode)
{
    Core().Queue().RequestQuit(exitCode);
}

// ---- Retrieving -------------------------------------------------------------------------------

BOOL GetMessageW(MSG* message, HWND window, UINT first, UINT last)
{
    if (!message) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    WindowCore& core = Core();
    if (window && !core.Find(window))
        return -1;
    for (;;) {
        if (core.TakeMessage(message, window, first, last, PM_REMOVE))
            return message->message == WM_QUIT ? 0 : 1;
        // -1 is non-zero too, so a caller has to test for it apart from 0, as RunBox does.
        if (!core.WaitForWork())
            return -1;
    }
}

BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove)
{
    if (!message)
        return FALSE;
    WindowCore& core = Core();
    if (core.TakeMessage(message, window, first, last, remove))
        return TRUE;
    // Nothing waits: what was painted goes to the screen now. A long operation that only peeks
    // between its steps (a download with its progress dialog) never lets the loop wait, where the
    // drawing is otherwise presented.
    core.PresentAll();
    return FALSE;
}

BOOL WaitMessage()
{
    WindowCore& core = Core();
    if (core.HasWork())
        return TRUE;
    return core.WaitForWork() ? TRUE : FALSE;
}

// Reports on message work. WAIT_OBJECT_0 + count is the index just past the handles, so with a
// count of two a waiting message gives 2.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD milliseconds, DWORD)
{
    WindowCore& core = Core();
    if (core.HasWork())
        return WAIT_OBJECT_0 + count;
    if (milliseconds == 0)
        return WAIT_TIMEOUT;
    std::optional<std::uint64_t> limit;
    // Turned into a point in time, since WaitForWork compares it with the due times of timers.
    if (milliseconds != INFINITE)
        limit = GetTickCount64() + milliseconds;
    if (!core.WaitForWork(limit))
        return WAIT_FAILED;
    // The wait may have ended at the limit as well as through new work, so the queue is looked at
    // again.
    return core.HasWork() ? WAIT_OBJECT_0 + count : WAIT_TIMEOUT;
}

LONG GetMessageTime()
{
    return LONG(Core().MessageTime());
}

DWORD GetMessagePos()
{
    const POINT point = Core().MessagePos();
    // Each coordinate keeps its low 16 bits, so the reader must sign-extend them to get negative
    // ones back: (-5, 10) becomes 0x000AFFFB.
    return DWORD(MAKELONG(unsigned(point.x) & 0xFFFF, unsigned(point.y) & 0xFFFF));
}

LRESULT DispatchMessageW(const MSG* message)
{
    if (!message)
        return 0;
    WindowCore& core = Core();
    // The message may have been retrieved before KillTimer ran; the check on the timer table keeps
    // a procedure from being called for a timer that no longer exists.
    if (message->message == WM_TIMER && message->lParam != 0) {
        // A timer with a procedure: called instead of the window's procedure.
        if (!core.Timers().Has(message->hwnd, message->wParam))
            return 0;
        const auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
        core.Log(message->hwnd, message->message, message->wParam, message->lParam, false);
        procedure(message->hwnd, WM_TIMER, message->wParam, message->time);
        return 0;
    }
    if (!message->hwnd)
        return 0;
    // This is where messages posted from other threads to a handle that is gone are dropped.
    Window* window = core.Peek(message->hwnd);
    if (!window)
        return 0;
    core.Log(message->hwnd, message->message, message->wParam, message->lParam, false);
    return core.CallProcedure(*window, message->message, message->wParam, message->lParam);
}

BOOL ChangeWindowMessageFilter(UINT, DWORD)
{
    return TRUE;
}

BOOL ChangeWindowMessageFilterEx(HWND, UINT, DWORD, void*)
{
    return TRUE;
}

namespace {

// Callers look the filter up by name in "USER32.DLL" and skip it where it is missing.
void AddFilterExports()
{
    ModuleRegisterBuiltin(u"USER32.DLL",
        {
            {"ChangeWindowMessageFilter", AsExport(&ChangeWindowMessageFilter)},
            {"ChangeWindowMessageFilterEx", AsExport(&ChangeWindowMessageFilterEx)},
        });
}

// The comma expression is there for its side effect: initialising this constant registers the
// export source during static initialisation.
const bool kFilterExported = (ModuleRegisterBuiltinSource(&AddFilterExports), true);

} // namespace

// ---- Timers -----------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    WindowCore& core = Core();
    if (window) {
        if (!core.Find(window))
            return 0;
        core.Timers().Set(window, id, elapse, procedure, GetTickCount64());
        // A return of 0 means failure, so a window timer with id 0 is reported as 1, though it is
        // set under 0.
        return id == 0 ? 1 : id;
    }
    // A thread timer: a fresh id unless the caller restarts one of its own.
    if (id == 0 || !core.Timers().Has(nullptr, id))
        id = core.Timers().NewThreadTimerId();
    core.Timers().Set(nullptr, id, elapse, procedure, GetTickCount64());
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    return Core().Timers().Kill(window, id) ? TRUE : FALSE;
}
