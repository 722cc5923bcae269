/*
 * Loads a plug-in module, creates its component and feeds it messages read from a stream. A reader
 * thread blocks on the stream and posts each message as a heap pointer; the calling thread runs
 * the message loop and makes every call into the module. The end of the input is posted to the
 * same queue, behind the messages read before it. The loop then goes on while the module says it
 * is busy, up to a time limit. The reader is joined and leftover messages are freed before the
 * module is released.
 */
#include "browserplugin/host/BriselHost.h"

#include "platform/base/Utf.h"
#include "platform/proc/Process.h"
#include "platform/proc/ToolHelp.h"
#include "platform/win/WinUser.h"
#include "platform/x11/ForeignWindowClass.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace brisel {

namespace {

// How long the loop goes on after the input ended, for a module that keeps saying it is busy.
constexpr UINT kFinishLimitMs = 5000;

} // namespace

BriselSession::~BriselSession()
{
    Close();
}

bool BriselSession::Open(const std::u16string& libraryPath, std::string* error)
{
    // Lets go of a module from an earlier Open, whose pointers would otherwise be overwritten.
    Close();
    if (NS_LoadModule(libraryPath.c_str(), &m_module) != NS_OK || !m_module) {
        m_module = nullptr;
        if (error)
            *error = "cannot load " + WideToUtf8(libraryPath);
        return false;
    }
    nsIFactory* factory = nullptr;
    nsresult answer = m_module->GetClassObject(
        nullptr, kBriselCID, kFactoryIID, reinterpret_cast<void**>(&factory));
    // The check after this block covers both steps, since `answer` holds the result of whichever
    // ran last. The factory is released whether or not it made a component.
    if (answer == NS_OK && factory) {
        answer = factory->CreateInstance(
            nullptr, kBriselComponentIID, reinterpret_cast<void**>(&m_component));
        factory->Release();
    }
    if (answer != NS_OK || !m_component) {
        // Cleared without a release, so that Close releases only the module.
        m_component = nullptr;
        if (error)
            *error = "the module has no plug-in component";
        Close();
        return false;
    }
    return true;
}

std::int32_t BriselSession::Pass(const HostMessage& message)
{
    if (!m_component)
        return 0;
    std::int32_t result = 0;
    // The length goes along with the pointer, so a zero byte inside the text does not have to end
    // it.
    m_component->PassText(message.text.c_str(), static_cast<std::uint32_t>(message.text.size()),
        message.value, &result);
    return result;
}

bool BriselSession::Busy() const
{
    // Starts as "can unload", and a failed call counts as not busy too, so only a clear answer
    // from the module keeps the host waiting.
    PRBool canUnload = 1;
    return m_module && m_module->CanUnload(nullptr, &canUnload) == NS_OK && !canUnload;
}

void BriselSession::Close()
{
    // The component goes first because its code lives in the module. Clearing the pointers makes a
    // second call harmless, as when the destructor follows an explicit Close.
    if (m_component) {
        m_component->Release();
        m_component = nullptr;
    }
    if (m_module) {
        m_module->Release();
        m_module = nullptr;
    }
}

DWORD ParentProcessId()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    const DWORD self = GetCurrentProcessId();
    DWORD parent = 0;
    PROCESSENTRY32W entry {};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self) {
            parent = entry.th32ParentProcessID;
            break;
        }
    }
    CloseHandle(snapshot);
    return parent;
}

void DeclareBrowserWindows(DWORD browserProcessId)
{
    // Zero is how ParentProcessId says that it found no parent.
    if (browserProcessId != 0)
        AssignForeignWindowClass(browserProcessId, kBrowserWindowClass);
}

int RunBriselHost(std::istream& input, const std::u16string& libraryPath)
{
    BriselSession session;
    std::string error;
    if (!session.Open(libraryPath, &error)) {
        std::fprintf(stderr, "BriselHost: %s\n", error.c_str());
        return 1;
    }
    const DWORD loopThread = GetCurrentThreadId();
    // Make sure the thread has a queue before the reader posts to it.
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);

    // The stream is captured by reference, which holds because the thread is joined before this
    // function returns.
    std::thread reader([&input, loopThread] {
        for (;;) {
            auto next = std::make_unique<HostMessage>();
            DropReason reason = DropReason::None;
            const ReadOutcome outcome = ReadNativeMessage(input, *next, &reason);
            if (outcome == ReadOutcome::End)
                break;
            if (outcome == ReadOutcome::Dropped) {
                std::fprintf(
                    stderr, "BriselHost: a message was dropped: %s\n", DropReasonText(reason));
                continue;
            }
            // Ownership travels in lParam. If the post fails nobody will receive the pointer, so
            // it is freed here.
            HostMessage* handed = next.release();
            if (!PostThreadMessageW(
                    loopThread, kHostMessagePosted, 0, reinterpret_cast<LPARAM>(handed)))
                delete handed;
        }
        PostThreadMessageW(loopThread, kHostInputEnded, 0, 0);
    });

    // The browser may close the input right after its last message: what the module was handed
    // is still delivered (after its delay) before the module is let go.
    bool ended = false;
    UINT_PTR finishLimit = 0;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // Zero means WM_QUIT and -1 an error; both end the loop.
        if (got <= 0)
            break;
        // Messages posted to a thread carry no window, so a window's message with the same number
        // is not taken for one of these.
        if (!message.hwnd && message.message == kHostMessagePosted) {
            std::unique_ptr<HostMessage> received(reinterpret_cast<HostMessage*>(message.lParam));
            session.Pass(*received);
            continue;
        }
        if (!message.hwnd && message.message == kHostInputEnded) {
            ended = true;
            if (!session.Busy())
                break;
            // Without a window the system picks the timer's id, which is kept to tell this timer
            // from others.
            finishLimit = SetTimer(nullptr, 0, kFinishLimitMs, nullptr);
            continue;
        }
        if (finishLimit != 0 && !message.hwnd && message.message == WM_TIMER
            && message.wParam == finishLimit)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
        // Dispatching a message, such as a timer's, is where the module can finish its work, so it
        // is asked again after each one.
        if (ended && !session.Busy())
            break;
    }
    if (finishLimit != 0)
        KillTimer(nullptr, finishLimit);
    // Waits for the reader to reach the end of the input, also when a quit ended the loop. Nothing
    // is posted after this, so the loop below finds every message left.
    reader.join();
    // Messages the reader posted after a quit are freed here.
    while (PeekMessageW(&message, nullptr, kHostMessagePosted, kHostMessagePosted, PM_REMOVE))
        delete reinterpret_cast<HostMessage*>(message.lParam);
    session.Close();
    return 0;
}

} // namespace brisel
