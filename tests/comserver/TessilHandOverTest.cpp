// Handing a word to the main program, with the stub program standing in for it (two processes on
// the headless backend, reached through the test's own cross-process channel).

#include "tests/comserver/TessilInProcess.h"

#include "comserver/server/HandOver.h"
#include "comserver/server/TessilApp.h"
#include "comserver/server/TessilIds.h"

#include "platform/base/Clock.h"
#include "platform/base/Utf.h"
#include "platform/headless/Headless.h"
#include "platform/proc/Process.h"
#include "platform/win/WinUser.h"
#include "tests/support/PrivateChannel.h"
#include "tests/support/StubProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using testsupport::StubBehaviour;

// The waits below look for "Kelvor Pandrik 5" only, so they rely on a match with part of this
// title.
constexpr const char16_t* kMainTitle = u"Kelvor Pandrik 5 - stub";

class TessilHandOver : public tessiltest::TessilInProcess {
protected:
    void SetUp() override
    {
        TessilInProcess::SetUp();
        m_channel = std::make_unique<testsupport::PrivateChannel>(m_temp.Path());
        ASSERT_TRUE(m_channel->Started()) << m_channel->Error();
        headless::AttachChannel(m_channel->Channel());
        // The stub runs as a separate process in real time, so waits on this side must take real
        // time too.
        headless::SetRealTime(true);
        m_record = m_temp.File("record.txt");
        // The product folder of the settings: where the main program is started from.
        ASSERT_TRUE(m_sandbox->Seed({{REG_SZ, HKEY_CURRENT_USER, kProductKey, u"DirPdk",
            Utf8ToWide(m_sandbox->ProductFolder() + "/")}}));
    }
    void TearDown() override
    {
        // Closes a stub that a test left open. The wait is short because often there is no window
        // left.
        if (const HWND main = m_channel->WaitForWindow(u"Kelvor Pandrik 5", 100))
            PostMessageW(main, WM_CLOSE, 0, 0);
        // Only processes started by RunMain are listed here. They are waited for before the
        // channel they use is taken down.
        for (HANDLE process : m_processes) {
            WaitForSingleObject(process, 20000);
            CloseHandle(process);
        }
        headless::SetRealTime(false);
        m_channel.reset();
        TessilInProcess::TearDown();
    }
    // Places the stub as "Pandrik.exe" in the product folder.
    void PlaceMain(bool withWindow, int exitAfter = 20000)
    {
        StubBehaviour behaviour;
        behaviour.record = m_record;
        // Without a title the stub shows no window, which is how the timeout test gets a program
        // that starts but can't be found.
        if (withWindow)
            behaviour.windowTitle = kMainTitle;
        // The stub ends by itself after this time, so a failed test doesn't leave it running for
        // good.
        behaviour.exitAfterMilliseconds = exitAfter;
        ASSERT_TRUE(testsupport::PlaceStub(m_sandbox->ProductFolder(), "Pandrik.exe", behaviour));
    }
    // Starts the stub ourselves and waits for its window.
    HWND RunMain()
    {
        PlaceMain(true);
        // The quotes keep a path with spaces in one piece. The string isn't const because
        // CreateProcessW may write to the command line it is given.
        std::u16string line = u"\"" + Utf8ToWide(m_sandbox->ProductFolder() + "/Pandrik.exe") + u"\"";
        STARTUPINFOW startup {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process {};
        EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
            nullptr, &startup, &process));
        // Only the process handle is needed later. TearDown waits on it and closes it.
        CloseHandle(process.hThread);
        m_processes.push_back(process.hProcess);
        // A sanitized program starting on a loaded machine may take well over ten seconds.
        return m_channel->WaitForWindow(u"Kelvor Pandrik 5", 30000);
    }
    // The record is read from disk on each call, since another process keeps adding to it.
    std::vector<testsupport::StubCopyData> Copies()
    {
        return testsupport::ReadStubRecord(m_record).copies;
    }
    // Waits (bounded in real time, generously for a loaded machine) until the stub recorded
    // `count` copies.
    bool WaitForCopies(std::size_t count)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Copies().size() < count) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return true;
    }

    testsupport::TempDir m_temp;
    std::unique_ptr<testsupport::PrivateChannel> m_channel;
    std::string m_record;
    std::vector<HANDLE> m_processes;
};

// The bytes a word must arrive as: 2 and 0, then each UTF-16 unit with its low byte first, then a
// two-byte NUL. "Haus" gives 2 + 8 + 2 = 12 bytes, which is 4 + 2 x 4.
std::vector<std::uint8_t> Expected(std::u16string_view word)
{
    std::vector<std::uint8_t> bytes = {2, 0};
    for (const char16_t c : word) {
        bytes.push_back(std::uint8_t(c & 0xFF));
        bytes.push_back(std::uint8_t(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

TEST_F(TessilHandOver, ARunningMainProgramIsRaisedAndReceivesTheWordExactly)
{
    ASSERT_NE(RunMain(), nullptr);
    tessiltest::WordPtr word = MakeWord();
    // The limit lies between 253 letters, which make 510 bytes and are sent, and 254, which would
    // make 512 and are not. The second word is 8 plain characters, so an escape decoded on the way
    // would change its bytes.
    const struct {
        std::u16string word;
        bool sent;
    } cases[] = {
        {u"Haus", true},
        {u"a\\u00e9\\", true}, // backslashes stay backslashes
        {u"Stra\u00dfe", true},
        {std::u16string(253, u'w'), true},
        {std::u16string(254, u'w'), false}, // more than the receiver takes
        {std::u16string(300, u'w'), false},
        {u"", false},
    };
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word.size());
        word->RunPandrik(c.word);
        if (!c.sent)
            continue;
        ++sent;
        // Waiting for the running total makes the last copy in the record the one for this word.
        ASSERT_TRUE(WaitForCopies(sent));
        const testsupport::StubCopyData copy = Copies().back();
        EXPECT_EQ(copy.tag, 0u);
        EXPECT_EQ(copy.bytes, Expected(c.word)) << "cbData is 4 + 2 x the characters";
    }
    // The unsent words come last in the table, so a copy sent for one of them by mistake gets time
    // to arrive before the count is compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Copies().size(), sent) << "words the receiver would drop are not sent";
}

TEST_F(TessilHandOver, AMainProgramNotRunningIsStartedFromTheProductFolderAndWaitedFor)
{
    // This only puts the program in place. RunPandrik has to start it and wait for its window
    // before it can send the word.
    PlaceMain(true);
    tessiltest::WordPtr word = MakeWord();
    word->RunPandrik(u"house");
    ASSERT_TRUE(WaitForCopies(1));
    EXPECT_EQ(Copies()[0].bytes, Expected(u"house"));
    const testsupport::StubRecord record = testsupport::ReadStubRecord(m_record);
    ASSERT_EQ(record.starts.size(), 1u);
    EXPECT_EQ(record.starts[0].folder, m_sandbox->ProductFolder());
    const HWND main = m_channel->WaitForWindow(u"Kelvor Pandrik 5", 10000);
    ASSERT_NE(main, nullptr);
    PostMessageW(main, WM_CLOSE, 0, 0);
    // The server started this stub, so TearDown has no handle to wait on. The test itself waits
    // until the window is gone.
    EXPECT_TRUE(m_channel->WaitForNoWindow(u"Kelvor Pandrik 5"));
}

TEST_F(TessilHandOver, AStartThatFailsOrAWindowThatNeverShowsEndsTheWait)
{
    tessiltest::WordPtr word = MakeWord();
    // No program in the folder: back at once, without waiting for the bound.
    word->handOverWaitMilliseconds = 60000;
    const ULONGLONG before = GetTickCount64();
    word->RunPandrik(u"house");
    EXPECT_LT(GetTickCount64() - before, 10000u);
    // HandWordOver is called directly because its result tells a failed start from a timeout.
    EXPECT_EQ(HandWordOver(u"house", Utf8ToWide(m_sandbox->ProductFolder() + "/"), 60000),
        HandOverResult::StartFailed);

    // A program that never shows its window: given up after the bound, nothing sent.
    PlaceMain(false, 3000);
    // The stub lives for 3000 ms, so it is still running when this bound of 300 ms expires.
    word->handOverWaitMilliseconds = 300;
    word->RunPandrik(u"house");
    EXPECT_TRUE(testsupport::WaitForStub(m_record, 1, 0));
    EXPECT_TRUE(Copies().empty());
    EXPECT_EQ(HandWordOver(u"house", Utf8ToWide(m_sandbox->ProductFolder() + "/"), 300),
        HandOverResult::TimedOut);
    EXPECT_TRUE(testsupport::WaitForStub(m_record, 2, 2));
}

// A host window whose message, dispatched while the object waits, ends the data and lets the
// object go: both take effect only when the wait is over.
struct ReentrantHost {
    // Filled in by the window procedure and checked by the test once RunPandrik has returned,
    // except for `word`, which the test sets.
    CPdkWord* word = nullptr;
    bool openDuringCall = false;
    long objectsDuringCall = 0;
    bool called = false;
};
// The window procedure reaches the test's state through this pointer. It is null outside the wait,
// and the message then goes to DefWindowProcW.
ReentrantHost* g_reentrant = nullptr;

LRESULT ReentrantProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP + 1 && g_reentrant && g_reentrant->word) {
        CPdkWord* word = g_reentrant->word;
        word->DoneData();
        std::int32_t index = 0;
        EXPECT_EQ(word->EntrFind(u"house", &index), -1) << "busy: back at once";
        // This gives up the last reference the test holds. The two reads that follow are valid
        // only because the object puts off its own end until the wait is over.
        word->Release();
        g_reentrant->openDuringCall = word->IsOpen();
        g_reentrant->objectsDuringCall = CTessilApp::Module().ObjectCount();
        g_reentrant->called = true;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(TessilHandOver, DoneDataAndReleaseDuringTheWaitTakeEffectAfterIt)
{
    PlaceMain(true);
    WNDCLASSW hostClass {};
    hostClass.lpfnWndProc = &ReentrantProcedure;
    hostClass.lpszClassName = u"TessilReentrantHost";
    RegisterClassW(&hostClass);
    const HWND host = CreateWindowExW(0, u"TessilReentrantHost", u"Host", WS_OVERLAPPEDWINDOW, 0,
        0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ReentrantHost state;
    g_reentrant = &state;
    tessiltest::WordPtr owned = MakeWord();
    // release() gives up ownership without dropping the reference, so the Release inside the
    // message is the only one. Otherwise the smart pointer would let go of the object a second
    // time.
    CPdkWord* word = owned.release(); // the host's reference, let go inside the message
    state.word = word;
    ASSERT_GE(word->InitData(u""), 0);
    // Posted, not sent, so the message stays queued until RunPandrik dispatches messages while it
    // waits for the stub.
    PostMessageW(host, WM_APP + 1, 0, 0);
    // Counted while the object is alive, so the count must be the same during the wait and one
    // lower after it.
    const long before = CTessilApp::Module().ObjectCount();
    word->RunPandrik(u"house");
    // From here on `word` points to a released object. The checks below use only the recorded
    // state and the module's counts.
    g_reentrant = nullptr;
    EXPECT_TRUE(state.called);
    EXPECT_TRUE(state.openDuringCall);
    EXPECT_EQ(state.objectsDuringCall, before) << "alive while it waits";
    EXPECT_EQ(CTessilApp::Module().ObjectCount(), before - 1) << "released after the wait";
    EXPECT_EQ(ServerSetUsers(), 0) << "the data ended after the wait";
    ASSERT_TRUE(WaitForCopies(1));
    DestroyWindow(host);
    const HWND main = m_channel->WaitForWindow(u"Kelvor Pandrik 5", 10000);
    if (main)
        PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(m_channel->WaitForNoWindow(u"Kelvor Pandrik 5"));
}

} // namespace
