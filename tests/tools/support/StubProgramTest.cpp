/*
 * Places copies of a stub program under chosen names, starts them as real processes and compares
 * what they recorded with what they were told to do. A StubBehaviour goes in through PlaceStub,
 * Start launches the copy, ExitCode waits for it and gives up its handle, and ReadStubRecord then
 * shows its starts, exits and received data. Records are read in full after the process has ended,
 * since the exit is part of them. The last test also talks to the stub's window through a private
 * channel.
 */
#include "tests/support/StubProgram.h"

#include "platform/base/Utf.h"
#include "platform/headless/Headless.h"
#include "platform/ipc/IpcChannel.h"
#include "platform/proc/Process.h"
#include "platform/win/WinUser.h"
#include "tests/support/PrivateChannel.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using testsupport::StubBehaviour;
using testsupport::TempDir;

// Returns a process handle the caller owns, or null if the start failed. The program path is
// quoted here so that a folder with spaces stays one argument; the arguments are appended as they
// are, so the caller quotes those that need it.
HANDLE Start(const std::string& program, const std::u16string& arguments, const std::string& folder)
{
    // Kept in a variable of its own because CreateProcessW takes a writable command line. With a
    // null application name, the program is found from the quoted first part of this line.
    std::u16string line = u"\"" + Utf8ToWide(program) + u"\" " + arguments;
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    const std::u16string wideFolder = Utf8ToWide(folder);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
            wideFolder.c_str(), &startup, &process))
        return nullptr;
    // The thread handle is not needed for waiting, and closing it does not affect the running
    // process.
    CloseHandle(process.hThread);
    return process.hProcess;
}

// Waits up to 20 seconds, then closes the handle, so it can be called once per process. A timeout
// is a non-fatal failure: the function still goes on to read the code and close the handle.
DWORD ExitCode(HANDLE process)
{
    EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

TEST(StubProgram, RecordsItsStartUnderTheNameItWasGivenAndExitsWithItsCode)
{
    TempDir temp;
    StubBehaviour behaviour;
    behaviour.record = temp.File("record.txt");
    behaviour.exitCode = 7;
    std::string path;
    ASSERT_TRUE(testsupport::PlaceStub(temp.File("product"), "Orbund-tmp.exe", behaviour, &path));
    EXPECT_EQ(path, temp.File("product/Orbund-tmp.exe"));
    HANDLE process = Start(path, u"/n \"two words\"", temp.Path());
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(ExitCode(process), 7u);

    const testsupport::StubRecord record = testsupport::ReadStubRecord(behaviour.record);
    ASSERT_EQ(record.starts.size(), 1u);
    EXPECT_EQ(record.starts[0].program, path);
    EXPECT_EQ(record.starts[0].folder, temp.Path());
    // The quotes grouped two words into one argument and are not part of it.
    EXPECT_EQ(record.starts[0].arguments, (std::vector<std::string> {"/n", "two words"}));
    EXPECT_EQ(record.exits, std::vector<int> {7});
    // Without a record path the record lies beside the copy.
    StubBehaviour beside;
    // A default behaviour: no record path and, as the next check shows, exit code 0.
    ASSERT_TRUE(testsupport::PlaceStub(temp.Path(), "Pandrik.exe", beside, &path));
    EXPECT_EQ(ExitCode(Start(path, u"", temp.Path())), 0u);
    EXPECT_EQ(testsupport::ReadStubRecord(path + ".record").starts.size(), 1u);
}

TEST(StubProgram, HoldsItsLockWhileItRuns)
{
    TempDir temp;
    StubBehaviour behaviour;
    behaviour.record = temp.File("record.txt");
    behaviour.lockFile = temp.File("in-use.lock");
    // Keeps the stub running for 1.5 seconds, longer than the half second of pauses in the probing
    // loop below.
    behaviour.exitAfterMilliseconds = 1500;
    std::string path;
    ASSERT_TRUE(testsupport::PlaceStub(temp.Path(), "Pandrik.exe", behaviour, &path));
    HANDLE process = Start(path, u"", temp.Path());
    ASSERT_NE(process, nullptr);
    // Waits for the recorded start, so that the probing does not begin before the stub is up.
    ASSERT_TRUE(testsupport::WaitForStub(behaviour.record, 1, 0));
    // The stub takes the lock right after recording its start.
    const int file = ::open(behaviour.lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    bool heldByStub = false;
    // Up to 50 tries, 10 milliseconds apart. A non-blocking flock that fails means another open
    // file holds the lock. If the probe gets the lock itself, it came too early and lets go at
    // once so that the stub can take it.
    for (int tries = 0; tries < 50 && !heldByStub; ++tries) {
        heldByStub = ::flock(file, LOCK_EX | LOCK_NB) != 0;
        if (!heldByStub) {
            ::flock(file, LOCK_UN);
            ::usleep(10000);
        }
    }
    EXPECT_TRUE(heldByStub);
    EXPECT_EQ(ExitCode(process), 0u);
    // The system drops a flock when the last descriptor of its open file closes, so once the stub
    // has ended this process gets the lock without waiting.
    EXPECT_EQ(::flock(file, LOCK_EX | LOCK_NB), 0) << "released at its end";
    ::close(file);
}

// The window of a stub started in a test's private channel is seen by this process, receives
// WM_COPYDATA bytes exactly, and closes on WM_CLOSE; a second channel folder sees none of it.
TEST(StubProgram, ItsWindowIsReachedThroughTheTestsPrivateChannel)
{
    // The headless state belongs to the whole process, so it is reset here and again at the end to
    // keep this test apart from its neighbours.
    headless::Reset();
    TempDir temp;
    TempDir other;
    testsupport::PrivateChannel channel(temp.Path());
    ASSERT_TRUE(channel.Started()) << channel.Error();
    EXPECT_EQ(channel.Folder(), temp.File("pandrik"));
    StubBehaviour behaviour;
    behaviour.record = temp.File("record.txt");
    behaviour.windowTitle = u"Kelvor Pandrik 5 - stub";
    behaviour.exitCode = 3;
    std::string path;
    ASSERT_TRUE(testsupport::PlaceStub(temp.Path(), "Pandrik.exe", behaviour, &path));
    HANDLE process = Start(path, u"", temp.Path());
    ASSERT_NE(process, nullptr);

    // The search text is the beginning of the stub's title, "Kelvor Pandrik 5 - stub", so the rest
    // of the title need not be known.
    const HWND window = channel.WaitForWindow(u"Kelvor Pandrik 5", 10000);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindWindowW(u"PandrikStub", nullptr), window);
    // Zeros stand in the middle and at the end, so a transfer that treated the data as text would
    // cut it short and fail the comparison below.
    const std::vector<std::uint8_t> bytes = {2, 0, 0, 0, 'H', 0, 'a', 0, 0, 0};
    // The tag 5 and the size travel with the bytes, and the tag is checked in the record. The cast
    // is needed because the structure holds a non-const pointer.
    COPYDATASTRUCT data {5, DWORD(bytes.size()), const_cast<std::uint8_t*>(bytes.data())};
    EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 1);
    {
        testsupport::PrivateChannel elsewhere(other.Path());
        ASSERT_TRUE(elsewhere.Started());
        // The window is expected to stay out of sight, so the full wait is spent; 200 milliseconds
        // keep that short.
        EXPECT_EQ(elsewhere.WaitForWindow(u"Kelvor Pandrik 5", 200), nullptr);
    }
    // A second channel was opened in between, so the process is attached to the first one again
    // before it posts to the window living there.
    headless::AttachChannel(channel.Channel());
    // A posted message does not wait for the stub to act; the wait inside ExitCode does that.
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitCode(process), 3u);
    EXPECT_TRUE(channel.WaitForNoWindow(u"Kelvor Pandrik 5"));

    const testsupport::StubRecord record = testsupport::ReadStubRecord(behaviour.record);
    ASSERT_EQ(record.copies.size(), 1u);
    EXPECT_EQ(record.copies[0].tag, 5u);
    EXPECT_EQ(record.copies[0].bytes, bytes);
    EXPECT_EQ(record.exits, std::vector<int> {3});
    headless::Reset();
}

} // namespace
