/*
 * Tests the window channel between two real processes that share a folder. StartPeer forks a child
 * that opens a window and publishes it; the test process starts its own channel on the same
 * folder, and FindPeer waits until the window shows up there. Only then can messages be sent to
 * it. The child writes what it received to a record file, which the test compares byte for byte.
 * Further tests stop the child from pumping, kill it, or write broken frames straight to its
 * socket.
 */
#include "platform/ipc/IpcChannel.h"

#include "platform/base/WinError.h"
#include "platform/headless/Headless.h"
#include "platform/win/WinUser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Has to contain the text FindPeer searches for; the ending shows that part of a title is enough.
constexpr const char16_t* kPeerTitle = u"Kelvor Pandrik 5 - peer";
// Not 0, because 0 is what Send returns on failure.
constexpr LRESULT kPeerAnswer = 77;

// A global because a window procedure has no parameter for it. SetUp fills it in before the fork,
// so both processes use the same path.
std::string g_record; // where the peer writes what WM_COPYDATA brought

// Runs in the child. The record is dwData, cbData and the raw bytes, separated by blanks, for
// example "0 14 " and 14 bytes. The stream is closed on return, before the answer can go back, so
// the file is complete once the sender's call ends.
LRESULT PeerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        std::ofstream record(g_record, std::ios::binary);
        record << data->dwData << ' ' << data->cbData << ' ';
        record.write(static_cast<const char*>(data->lpData), std::streamsize(data->cbData));
        return kPeerAnswer;
    }
    if (message == WM_CLOSE) {
        // Ends the message loop in RunPeer, which then closes the channel and exits with 0.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The other program: a titled window in a process of its own, pumping messages or not.
[[noreturn]] void RunPeer(const std::string& folder, bool pump)
{
    // The fork copied the test process's window state; the peer starts without it.
    headless::Reset();
    headless::SetRealTime(true);
    std::string error;
    // Exit code 2 tells a failed start from a normal end. The child leaves by _exit throughout, so
    // that it does not run the test framework's exit handlers or flush buffers copied from the
    // parent.
    std::unique_ptr<IpcChannel> channel = IpcChannel::Start(folder, &error);
    if (!channel)
        _exit(2);
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = &PeerProcedure;
    windowClass.lpszClassName = u"PandrikPeer";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, u"PandrikPeer", kPeerTitle, WS_OVERLAPPED | WS_VISIBLE,
        0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // The list follows the window's changes at each tick of the loop.
    SetTimer(window, 1, 20, nullptr);
    // Published before the loop, so that a peer that does not pump can be found as well.
    channel->PublishWindows();
    if (!pump) {
        // Alive and listed, but dispatching nothing. The time limit lets the process end by itself
        // if nobody kills it.
        std::this_thread::sleep_for(std::chrono::seconds(20));
        _exit(0);
    }
    MSG message;
    // Above 0 and not just nonzero: GetMessageW returns 0 for WM_QUIT and -1 on an error, and both
    // must end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
        channel->PublishWindows();
    }
    // Done by hand because _exit runs no destructors.
    channel.reset();
    _exit(0);
}

// Holds the folder, this process's channel and the children still to be ended. A test calls
// StartPeer, then FindPeer, before it uses a window.
class IpcChannelTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = m_temp.File("windows");
        g_record = m_temp.File("record.bin");
    }

    void TearDown() override
    {
        // waitpid collects the killed child so that no zombie stays behind. A test that has
        // already waited for its peer clears the list, since that process id may by then belong to
        // another process.
        for (const int pid : m_peers) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // The peer is forked before this process starts its channel's thread, so the child never
    // inherits a lock that thread held.
    int StartPeer(bool pump)
    {
        const int pid = fork();
        if (pid == 0)
            RunPeer(m_folder, pump);
        // Noted before the channel starts, so that TearDown ends the child even if that fails.
        m_peers.push_back(pid);
        std::string error;
        m_channel = IpcChannel::Start(m_folder, &error);
        EXPECT_TRUE(m_channel) << error;
        return pid;
    }

    // The peer's window, found by its title as the lookup server finds the main program (looked
    // for at least once, however late this process runs).
    HWND FindPeer(int milliseconds = 20000)
    {
        const auto limit
            = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        do {
            // Asked again every 20 ms, because the peer needs some time after the fork to publish
            // its window. Null means it was not seen within the limit.
            for (const HWND window : m_channel->TopLevels()) {
                if (m_channel->IsVisible(window)
                    && m_channel->Text(window).find(u"Kelvor Pandrik 5") != std::u16string::npos)
                    return window;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < limit);
        return nullptr;
    }

    // The whole record, or an empty string if nothing has been written.
    std::string Record() const
    {
        std::ifstream file(g_record, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::string PeerSocket(int pid) const { return m_folder + "/" + std::to_string(pid) + ".sock"; }

    // Declared first and so destroyed last, after the channel that works inside this folder.
    testsupport::TempDir m_temp;
    std::string m_folder;
    std::unique_ptr<IpcChannel> m_channel;
    std::vector<int> m_peers;
};

// The lookup server's word message: flags 2, then the word and its NUL in UTF-16.
std::vector<std::uint8_t> WordMessage(std::u16string_view word)
{
    // The flags are a little-endian 32-bit number and the characters follow low byte first. "Haus"
    // gives 4 + 4 * 2 + 2 = 14 bytes.
    std::vector<std::uint8_t> bytes {2, 0, 0, 0};
    for (const char16_t unit : word) {
        bytes.push_back(std::uint8_t(unit & 0xFF));
        bytes.push_back(std::uint8_t(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// Goes through the ordinary window functions instead of the channel's own methods. Before the
// channel is attached they must not see the peer; afterwards they find it by title and by class
// and deliver a message to it.
TEST_F(IpcChannelTest, TheWindowFunctionsReachAPeerWithoutADisplay)
{
    StartPeer(true);
    ASSERT_NE(FindPeer(), nullptr);
    headless::Reset();
    EXPECT_EQ(FindWindowW(nullptr, kPeerTitle), nullptr) << "the test's own foreign windows";
    headless::AttachChannel(m_channel.get());
    const HWND peer = FindWindowW(nullptr, kPeerTitle);
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(FindWindowW(u"PandrikPeer", nullptr), peer);
    EXPECT_TRUE(IsWindow(peer));
    EXPECT_TRUE(IsWindowVisible(peer));
    WCHAR title[64] = {};
    // The returned length leaves out the terminating NUL.
    EXPECT_EQ(GetWindowTextW(peer, title, 64), int(std::u16string_view(kPeerTitle).size()));
    EXPECT_EQ(std::u16string(title), kPeerTitle);

    std::vector<std::uint8_t> bytes = WordMessage(u"Haus");
    COPYDATASTRUCT data {0, DWORD(bytes.size()), bytes.data()};
    EXPECT_EQ(SendMessageW(peer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), kPeerAnswer);
    EXPECT_EQ(Record(),
        "0 " + std::to_string(bytes.size()) + " " + std::string(bytes.begin(), bytes.end()));
    // The attached channel is a plain pointer to one the fixture owns, so the state is reset
    // before the fixture destroys it.
    headless::Reset();
}

TEST_F(IpcChannelTest, APeerIsFoundByTitleAndReceivesTheExactBytes)
{
    const int pid = StartPeer(true);
    const HWND peer = FindPeer();
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(m_channel->ClassName(peer), u"PandrikPeer");
    EXPECT_TRUE(m_channel->Exists(peer));

    // Two letters outside ASCII and several zero bytes, 16 bytes in all: treating the data as
    // text, or stopping at a NUL, would change the record.
    std::vector<std::uint8_t> bytes = WordMessage(u"gr\u00fc\u00dfe");
    COPYDATASTRUCT data {0, DWORD(bytes.size()), bytes.data()};
    EXPECT_EQ(m_channel->Send(peer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), kPeerAnswer)
        << GetLastError();
    EXPECT_EQ(Record(),
        "0 " + std::to_string(bytes.size()) + " " + std::string(bytes.begin(), bytes.end()));

    // Too much data is refused before anything is sent.
    std::vector<std::uint8_t> large(64 * 1024 + 1, 'x');
    // One byte above the limit of 65536.
    COPYDATASTRUCT tooLarge {0, DWORD(large.size()), large.data()};
    // Cleared first, so that the code read afterwards comes from this call.
    SetLastError(0);
    EXPECT_EQ(m_channel->Send(peer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&tooLarge)), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // A message whose parameters would carry a pointer is refused.
    SetLastError(0);
    // WM_SETTEXT takes a string pointer, which means nothing in another process. It is refused for
    // its kind, although both parameters are 0 here.
    EXPECT_EQ(m_channel->Send(peer, WM_SETTEXT, 0, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    // The peer's window operations and its close.
    EXPECT_TRUE(m_channel->Show(peer, SW_HIDE));
    // The hiding takes effect in the peer and is seen here only once the peer has published its
    // windows again, hence the wait.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (m_channel->IsVisible(peer) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(m_channel->Post(peer, WM_CLOSE, 0, 0));
    int status = 0;
    // Post does not wait for an answer, so the peer's exit is the proof that WM_CLOSE arrived.
    // Code 0 means it left through its message loop.
    waitpid(pid, &status, 0);
    m_peers.clear();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(IpcChannelTest, APeerThatDoesNotPumpTimesOut)
{
    StartPeer(false);
    const HWND peer = FindPeer();
    ASSERT_NE(peer, nullptr);
    // Set low to keep the test short. The bound of 3 seconds below leaves room for a slow machine,
    // yet lies far under the 20 seconds the peer sleeps.
    m_channel->sendTimeoutMilliseconds = 300;
    std::vector<std::uint8_t> bytes = WordMessage(u"word");
    COPYDATASTRUCT data {0, DWORD(bytes.size()), bytes.data()};
    const auto start = std::chrono::steady_clock::now();
    SetLastError(0);
    EXPECT_EQ(m_channel->Send(peer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(IpcChannelTest, AKilledPeersWindowIsGoneWithItsFiles)
{
    const int pid = StartPeer(true);
    ASSERT_NE(FindPeer(), nullptr);
    // SIGKILL gives the peer no chance to remove its files, so that falls to those still running.
    // It is waited for first, because a zombie would still count as an existing process.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    m_peers.clear();
    // A short limit, as the expected null costs the full wait.
    EXPECT_EQ(FindPeer(200), nullptr);
    for (const char* suffix : {".sock", ".windows", ".lock"})
        EXPECT_NE(access((m_folder + "/" + std::to_string(pid) + suffix).c_str(), F_OK), 0)
            << suffix;
}

// Encodes a proper frame and then overwrites the magic at 0, the version at 4 and the data length
// at 48, so these can be false while the rest stays valid. The offsets must follow the layout
// EncodeIpcFrame writes. No data is added, whatever `length` claims.
std::vector<std::uint8_t> Header(std::uint32_t magic, std::uint16_t version, std::uint16_t kind,
    std::uint32_t message, std::uint32_t length)
{
    IpcFrame frame;
    frame.kind = IpcKind(kind);
    frame.message = message;
    std::vector<std::uint8_t> bytes = EncodeIpcFrame(frame);
    std::memcpy(bytes.data(), &magic, 4);
    std::memcpy(bytes.data() + 4, &version, 2);
    std::memcpy(bytes.data() + 48, &length, 4);
    return bytes;
}

// Meant for cutting; a size above the present one would add zeros.
std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

TEST_F(IpcChannelTest, MalformedFramesLeaveThePeerRunningAndAnswering)
{
    const int pid = StartPeer(true);
    const HWND peer = FindPeer();
    ASSERT_NE(peer, nullptr);
    // Must equal the channel's own value, or the cases meant to fail on a later field would be
    // refused for the magic already.
    const std::uint32_t magic = 0x5744'4B50;
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"garbage", {'h', 'e', 'l', 'l', 'o', '\n'}},
        {"wrong magic", Header(0x1234'5678, 1, 1, WM_USER, 0)},
        {"unknown version", Header(magic, 9, 1, WM_USER, 0)},
        {"unknown kind", Header(magic, 1, 99, WM_USER, 0)},
        {"data above the limit", Header(magic, 1, 1, WM_COPYDATA, 64 * 1024 + 1)},
        {"length beyond the frame", Header(magic, 1, 1, WM_COPYDATA, 1000)},
        {"truncated header", Truncated(Header(magic, 1, 1, WM_USER, 0), 20)},
        {"a reply sent to the receiver", Header(magic, 1, 4, 0, 0)},
        {"a pointer message", Header(magic, 1, 1, WM_SETTEXT, 0)},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // A bare socket, because the channel's Send would not produce such frames.
        const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, PeerSocket(pid).c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(
            write(descriptor, entry.bytes.data(), entry.bytes.size()), ssize_t(entry.bytes.size()));
        // Closed before the next message, so that the peer sees the end of a short frame instead
        // of waiting for the rest.
        close(descriptor);
        // A proper message after each bad one shows that the peer still receives and answers.
        std::vector<std::uint8_t> bytes = WordMessage(u"still");
        COPYDATASTRUCT data {0, DWORD(bytes.size()), bytes.data()};
        EXPECT_EQ(
            m_channel->Send(peer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), kPeerAnswer);
    }
    int status = 0;
    // With WNOHANG, 0 means that the child has not ended.
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the peer is still running";
}

TEST_F(IpcChannelTest, AFolderOfOtherRightsIsRefused)
{
    const std::string open = m_temp.File("open");
    ASSERT_EQ(mkdir(open.c_str(), 0777), 0);
    // mkdir's mode is reduced by the umask, commonly to 0755, so the open rights are set again
    // explicitly.
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    std::string error;
    EXPECT_EQ(IpcChannel::Start(open, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

} // namespace
