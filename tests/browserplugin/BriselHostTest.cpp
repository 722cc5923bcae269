// The native-messaging host: the browser's message stream read message by message (whatever the
// pieces the stream arrives in), the session that loads the module as a browser does, and the
// host's loop handing messages from its reader thread to the module on the loop's thread.

#include "browserplugin/host/BriselHost.h"

#include "tests/browserplugin/BriselTestSupport.h"
#include "tests/browserplugin/FakeLookupRelay.h"

#include "platform/base/Utf.h"
#include "platform/com/LookupRelay.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PrivateChannel.h"
#include "tests/support/TempDir.h"
#include "tests/platform/x11/ForeignClient.h"
#include "tests/platform/x11/X11TestSupport.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <streambuf>
#include <thread>
#include <vector>

#include <unistd.h>

extern char** environ;

namespace brisel_test {
namespace {

std::string Framed(const std::string& json)
{
    const auto length = static_cast<std::uint32_t>(json.size());
    std::string frame(sizeof length, '\0');
    std::memcpy(frame.data(), &length, sizeof length);
    return frame + json;
}

std::string LengthOnly(std::uint32_t length)
{
    std::string frame(sizeof length, '\0');
    std::memcpy(frame.data(), &length, sizeof length);
    return frame;
}

// A stream that hands out its bytes in pieces of `piece` bytes (one read each), and at its end
// waits until `release` is set (at most a few seconds) before it reports the end, as a browser's
// pipe does while the browser keeps it open.
class PiecewiseBuffer : public std::streambuf {
public:
    PiecewiseBuffer(std::string bytes, std::size_t piece, const std::atomic<bool>* release = nullptr)
        : m_bytes(std::move(bytes)), m_piece(piece), m_release(release)
    {
    }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (m_next >= m_bytes.size()) {
            if (m_release) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!m_release->load() && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return traits_type::eof();
        }
        const std::size_t size = std::min(m_piece, m_bytes.size() - m_next);
        char* start = m_bytes.data() + m_next;
        m_next += size;
        setg(start, start, start + size);
        return traits_type::to_int_type(*start);
    }

private:
    std::string m_bytes;
    std::size_t m_piece;
    std::size_t m_next = 0;
    const std::atomic<bool>* m_release;
};

// Every outcome of reading the stream to its end: "text|value", "dropped: <why>" or "end".
std::vector<std::string> ReadAll(const std::string& bytes, std::size_t piece)
{
    PiecewiseBuffer buffer(bytes, piece);
    std::istream input(&buffer);
    std::vector<std::string> outcomes;
    for (int guard = 0; guard < 100; ++guard) {
        brisel::HostMessage message;
        brisel::DropReason reason = brisel::DropReason::None;
        const brisel::ReadOutcome outcome = brisel::ReadNativeMessage(input, message, &reason);
        if (outcome == brisel::ReadOutcome::End) {
            outcomes.push_back("end");
            break;
        }
        outcomes.push_back(outcome == brisel::ReadOutcome::Dropped
                ? std::string("dropped: ") + brisel::DropReasonText(reason)
                : message.text + "|" + std::to_string(message.value));
    }
    return outcomes;
}

TEST(BriselHostMessages, EachStreamGivesItsMessagesAndGoesOnAfterEveryBadOneButACut)
{
    const std::string good = Framed(R"({"text": "house", "value": 2})");
    const std::string huge = Framed("\"" + std::string(64 * 1024, 'x') + "\"");
    const std::string wrongShape = std::string("dropped: ")
        + brisel::DropReasonText(brisel::DropReason::WrongShape);
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> outcomes;
    } cases[] = {
        {"nothing", "", {"end"}},
        {"one good message", good, {"house|2", "end"}},
        {"two in one read", good + Framed(R"({"value": -5, "text": "tree"})"),
            {"house|2", "tree|-5", "end"}},
        {"above 64 KiB, then a good one", huge + good, {"dropped: too long", "house|2", "end"}},
        {"exactly 64 KiB of bad JSON is read, not skipped", Framed(std::string(64 * 1024, ' ')) + good,
            {"dropped: not JSON", "house|2", "end"}},
        {"a length cut short", good + std::string("\x05\x00", 2), {"house|2", "end"}},
        {"a body cut short", good + LengthOnly(40) + "{\"text\"", {"house|2", "end"}},
        {"a huge length with its body cut", LengthOnly(1u << 30) + "abc", {"end"}},
        {"not JSON", Framed("house") + good, {"dropped: not JSON", "house|2", "end"}},
        {"bad UTF-8 in the text, or a cut sequence at the end",
            Framed("{\"text\": \"Stra\xDF" "e\", \"value\": 1}") + Framed("{\"text\": \"\xC5")
                + good,
            {"dropped: not UTF-8", "dropped: not UTF-8", "house|2", "end"}},
        {"JSON of other shapes",
            Framed("[\"house\", 2]") + Framed(R"({"text": 5, "value": 1})")
                + Framed(R"({"text": "house"})") + Framed(R"({"text": "house", "value": 1.5})")
                + Framed(R"({"text": "house", "value": 4294967296})") + good,
            {wrongShape, wrongShape, wrongShape, wrongShape, wrongShape, "house|2", "end"}},
        {"non-ASCII text", Framed(R"({"text": "Stra\u00dfe \u20ac", "value": 0})"),
            {"Stra\xC3\x9F" "e \xE2\x82\xAC|0", "end"}},
        {"raw UTF-8 text", Framed("{\"text\": \"\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD\", \"value\": 3}"),
            {"\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD|3", "end"}},
    };
    for (const auto& entry : cases) {
        for (const std::size_t piece : {std::size_t {1}, std::size_t {3}, std::size_t {1 << 20}})
            EXPECT_EQ(ReadAll(entry.bytes, piece), entry.outcomes) << entry.name << ", pieces of " << piece;
    }
}

using BriselHostSession = BriselTest;

TEST_F(BriselHostSession, TheSessionLoadsTheModuleAsABrowserAndPassesTheMessageBytes)
{
    FakeLookupRelay relay;
    brisel::BriselSession session;
    std::string error;
    ASSERT_TRUE(session.Open(ModulePath(), &error)) << error;
    EXPECT_EQ(session.Pass(brisel::HostMessage {"\xC3\xA9t\xC3\xA9", 4}), 1);
    EXPECT_EQ(session.Pass(brisel::HostMessage {"", 4}), 0);
    headless::Advance(1000);
    const std::vector<RelayCall> calls = relay.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, u"\u00E9t\u00E9");
    EXPECT_EQ(calls[0].value, 4);

    brisel::BriselSession missing;
    EXPECT_FALSE(missing.Open(u"/nonexistent/Brisel.dll", &error));
    EXPECT_EQ(missing.Pass(brisel::HostMessage {"word", 0}), 0);
}

TEST_F(BriselHostSession, TheHostLoopDeliversAWordReadOnItsReaderThreadAndEndsWithItsInput)
{
    headless::SetRealTime(true);
    FakeLookupRelay relay;
    std::atomic<bool> delivered {false};
    std::thread watcher([&] {
        relay.WaitForCalls(1, 8000);
        delivered = true;
    });
    const std::string stream = Framed("not json") + Framed(R"({"text": "early", "value": 1})")
        + Framed(R"({"text": "bridge", "value": 9})");
    PiecewiseBuffer buffer(stream, 2, &delivered);
    std::istream input(&buffer);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(brisel::RunBriselHost(input, ModulePath()), 0);
    watcher.join();
    const std::vector<RelayCall> calls = relay.Calls();
    ASSERT_EQ(calls.size(), 1u) << "the two messages came within the second: only the last is passed";
    EXPECT_EQ(calls[0].text, u"bridge");
    EXPECT_EQ(calls[0].value, 9);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));

    std::istringstream none;
    EXPECT_EQ(brisel::RunBriselHost(none, u"/nonexistent/Brisel.dll"), 1);
}

// A browser may close the host's input right after its last message: the word still arrives, after
// its delay and only over a browser's window, and then the host ends.
TEST_F(BriselHostSession, AWordArrivesEvenWhenTheInputClosesRightAfterIt)
{
    headless::SetRealTime(true);
    for (const bool overBrowser : {true, false}) {
        FakeLookupRelay relay;
        headless::MoveMouse(overBrowser ? kOverBrowser : kOverOther);
        std::istringstream input(Framed(R"({"text": "bridge", "value": 9})"));
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(brisel::RunBriselHost(input, ModulePath()), 0);
        const auto took = std::chrono::steady_clock::now() - started;
        const std::vector<RelayCall> calls = relay.Calls();
        if (overBrowser) {
            ASSERT_EQ(calls.size(), 1u) << "the word was lost with the input";
            EXPECT_EQ(calls[0].text, u"bridge");
            EXPECT_EQ(calls[0].value, 9);
        } else {
            EXPECT_TRUE(calls.empty()) << "not over a browser's window";
        }
        EXPECT_GE(took, std::chrono::milliseconds(900)) << "the delay holds to the end";
    }
}

// The word messages a window of the receiving process was sent: "flags|position|word".
std::vector<std::string>& ReceivedWords()
{
    static std::vector<std::string> words;
    return words;
}

LRESULT ReceivingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return DefWindowProcW(window, message, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* bytes = static_cast<const unsigned char*>(data->lpData);
    std::string entry = "short";
    if (data->cbData >= 4 && data->cbData % 2 == 0) {
        std::u16string word((data->cbData - 2) / 2, u'\0');
        std::memcpy(word.data(), bytes + 2, data->cbData - 2);
        const bool terminated = word.back() == u'\0';
        word.pop_back();
        entry = std::to_string(bytes[0]) + "|" + std::to_string(bytes[1]) + "|" + WideToUtf8(word)
            + (terminated ? "" : "|unterminated");
    }
    ReceivedWords().push_back(entry);
    return TRUE;
}

// This process as the main program: a window attached to the word-capture object, which other
// processes reach through the test's own channel; the word messages it is sent are recorded in
// ReceivedWords. The test attaches it once its own preconditions are met.
class AttachedReceiverTest : public testing::Test {
protected:
    void AttachReceiver()
    {
        headless::Reset();
        headless::SetRealTime(true);
        ReceivedWords().clear();
        m_channel = std::make_unique<testsupport::PrivateChannel>(m_folder.Path());
        ASSERT_TRUE(m_channel->Started()) << m_channel->Error();
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = &ReceivingProcedure;
        windowClass.lpszClassName = u"BriselReceiver";
        RegisterClassW(&windowClass);
        m_receiver = CreateWindowExW(0, u"BriselReceiver", u"receiver", WS_POPUP, 0, 0, 10, 10,
            nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_receiver, nullptr);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        m_comStarted = true;
        void* object = nullptr;
        ASSERT_EQ(CoCreateInstance(
                      CLSID_LookupRelay, nullptr, CLSCTX_INPROC_SERVER, IID_ILookupRelay, &object),
            S_OK);
        m_relay = static_cast<ILookupRelay*>(object);
        ASSERT_EQ(m_relay->AttachWindow(m_receiver, 0), S_OK);
    }

    void TearDown() override
    {
        if (m_relay) {
            m_relay->DetachWindow(m_receiver);
            m_relay->Release();
        }
        if (m_comStarted)
            CoUninitialize();
        if (m_receiver)
            DestroyWindow(m_receiver);
        m_channel.reset();
        headless::Reset();
    }

    std::string ChannelFolder() const { return m_channel->Folder(); }

    // Dispatches what waits for this process (a word message arrives as a send to it).
    static void DispatchWaiting()
    {
        MSG message {};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    // Dispatches for at most `milliseconds` of real time, until `done` holds; its last answer.
    static bool PumpUntil(const std::function<bool()>& done, int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            DispatchWaiting();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    static std::function<bool()> WordsCame(std::size_t count)
    {
        return [count] { return ReceivedWords().size() >= count; };
    }

private:
    testsupport::TempDir m_folder;
    std::unique_ptr<testsupport::PrivateChannel> m_channel;
    HWND m_receiver = nullptr;
    bool m_comStarted = false;
    ILookupRelay* m_relay = nullptr;
};

// The second process of the road below: the host over a browser's message stream, with a window
// of the browser's class under its pointer, reaching other processes through the channel in
// arguments[0]. 0 when the host served its input to the end.
int HostOverABrowserWindow(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1)
        return 5;
    const testsupport::ChildChannel channel(arguments[0]);
    if (!channel.Started())
        return 2;
    if (!MakeTopLevel(u"MozillaWindowClass", RECT {0, 0, 200, 200}))
        return 3;
    headless::MoveMouse(POINT {50, 50});
    // The browser keeps its pipe open well past the module's one-second delay.
    std::atomic<bool> release {false};
    std::thread closer([&release] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        release = true;
    });
    PiecewiseBuffer buffer(Framed(R"({"text": "Wörterbuch", "value": 4})"), 5, &release);
    std::istream input(&buffer);
    const int result = brisel::RunBriselHost(input, ModulePath());
    closer.join();
    return result == 0 ? 0 : 4;
}

constexpr const char* kHostOverABrowserWindow = "HostOverABrowserWindow";
const bool g_hostOverABrowserWindow
    = testsupport::RegisterChildMain(kHostOverABrowserWindow, &HostOverABrowserWindow);

// The whole road on the headless backend: a second process runs the host over a browser's message
// stream with a browser window under its pointer; the module hands the word to the word-capture
// object there, which finds the window this process attached and sends it the word message.
using BriselHostTwoProcesses = AttachedReceiverTest;

TEST_F(BriselHostTwoProcesses, ABrowsersWordReachesTheWindowAttachedInAnotherProcess)
{
    ASSERT_NO_FATAL_FAILURE(AttachReceiver());
    testsupport::ChildProcess child(kHostOverABrowserWindow, {ChannelFolder()});
    ASSERT_TRUE(child.Started());
    std::optional<int> status;
    PumpUntil([&] { return (status = child.Wait(0)).has_value(); }, 30000);
    DispatchWaiting();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(ReceivedWords(), std::vector<std::string> {"2|4|W\xC3\xB6rterbuch"});
}

// The host as a browser starts it on an X display: a child of this process (the "browser"), its
// standard input a pipe this process writes messages into and closes at the end.
class HostOnDisplay {
public:
    explicit HostOnDisplay(const std::string& display)
    {
        std::vector<std::string> environment {"DISPLAY=" + display};
        for (char** entry = environ; *entry; ++entry) {
            const std::string variable = *entry;
            if (variable.rfind("DISPLAY=", 0) != 0 && variable.rfind("PANDRIK_BACKEND=", 0) != 0)
                environment.push_back(variable);
        }
        std::vector<char*> pointers;
        for (std::string& variable : environment)
            pointers.push_back(variable.data());
        pointers.push_back(nullptr);
        int ends[2] = {-1, -1};
        if (pipe(ends) != 0)
            return;
        m_input = ends[1];
        const int readEnd = ends[0];
        const int writeEnd = ends[1];
        m_child = std::make_unique<testsupport::ChildProcess>([&]() -> int {
            dup2(readEnd, 0);
            close(readEnd);
            close(writeEnd);
            char* const arguments[] = {const_cast<char*>("BriselHost"), nullptr};
            execve(PDK_BRISEL_HOST, arguments, pointers.data());
            return 127;
        });
        close(readEnd);
    }
    ~HostOnDisplay() { CloseInput(); }

    bool Started() const { return m_child && m_child->Started(); }
    bool Write(const std::string& bytes)
    {
        return m_input >= 0 && write(m_input, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    }
    void CloseInput()
    {
        if (m_input >= 0)
            close(m_input);
        m_input = -1;
    }
    std::optional<int> Wait(int milliseconds) { return m_child->Wait(milliseconds); }

private:
    int m_input = -1;
    std::unique_ptr<testsupport::ChildProcess> m_child;
};

// The whole road on a display: the browser (this process) has a window of its own process and
// another client's window beside it; the host it started declares the browser's windows, and its
// module looks under the real pointer, which xdotool moves. This process also stands in for the
// main program: its window is the one attached to the word-capture object.
using X11BriselHost = AttachedReceiverTest;

TEST_F(X11BriselHost, AWordArrivesOnlyWhileThePointerRestsOverTheBrowsersWindow)
{
    const char* required = std::getenv("X11_TESTS_REQUIRED");
    if (!x11test::XvfbServer::Available() || std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        if (required && std::string(required) == "1")
            FAIL() << "Xvfb or xdotool is not installed";
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    x11test::XvfbServer server;
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    ASSERT_NO_FATAL_FAILURE(AttachReceiver());

    // The browser's window (this process), and another program's window beside it.
    ASSERT_TRUE(x11test::StartForeignClient(PDK_FOREIGN_CLIENT, server.Name(),
        {100, 100, 300, 200, long(getpid()), "Navigator"}));
    ASSERT_TRUE(x11test::StartForeignClient(PDK_FOREIGN_CLIENT, server.Name(),
        {500, 100, 300, 200, long(getpid()) + 1, "Navigator"}));
    HostOnDisplay host(server.Name());
    ASSERT_TRUE(host.Started());

    // Over the browser's window: the word arrives, with its exact bytes.
    ASSERT_EQ(x11test::RunOnDisplay(server.Name(), "xdotool mousemove 250 200"), 0);
    ASSERT_TRUE(host.Write(Framed(R"({"text": "W\u00f6rterbuch", "value": 4})")));
    PumpUntil(WordsCame(1), 30000);
    EXPECT_EQ(ReceivedWords(), std::vector<std::string> {"2|4|W\xC3\xB6rterbuch"});
    // Over the other program's window (the host long running now): the next word stays where it is.
    ASSERT_EQ(x11test::RunOnDisplay(server.Name(), "xdotool mousemove 650 200"), 0);
    ASSERT_TRUE(host.Write(Framed(R"({"text": "Haus", "value": 1})")));
    PumpUntil(WordsCame(2), 2500);
    host.CloseInput();
    std::optional<int> status;
    PumpUntil([&] { return (status = host.Wait(0)).has_value(); }, 30000);
    EXPECT_EQ(ReceivedWords(), std::vector<std::string> {"2|4|W\xC3\xB6rterbuch"});
    ASSERT_TRUE(status) << "the host did not end with its input";
    EXPECT_EQ(*status, 0);
}

TEST(BriselHostProgram, TheProgramServesItsInputUntilItEndsAndNeedsItsModule)
{
    testsupport::TempDir folder;
    {
        std::ofstream input(folder.File("input"), std::ios::binary);
        input << Framed("not json") << Framed(R"({"text": "word", "value": 1})") << LengthOnly(9);
    }
    const std::string host = PDK_BRISEL_HOST;
    const std::string run = "PANDRIK_BACKEND=headless XDG_RUNTIME_DIR='" + folder.Path() + "' ";
    EXPECT_EQ(std::system((run + "'" + host + "' < '" + folder.File("input") + "' 2>/dev/null").c_str()), 0);

    // A host whose folder has no module ends at once with 1.
    std::filesystem::copy_file(host, folder.File("BriselHost"));
    std::filesystem::permissions(folder.File("BriselHost"), std::filesystem::perms::owner_all);
    const int missing = std::system(
        (run + "'" + folder.File("BriselHost") + "' < '" + folder.File("input") + "' 2>/dev/null").c_str());
    EXPECT_NE(missing, 0);
    EXPECT_EQ(missing % 256, 0) << "it ended by itself";
}

} // namespace
} // namespace brisel_test
