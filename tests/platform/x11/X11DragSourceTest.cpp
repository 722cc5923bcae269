// Our drags over another program's XDND target on a real server: the text delivered as
// UTF8_STRING and the drag ended by XdndFinished, Esc cancelling with nothing delivered, and a
// target that never finishes ending the drag within its timeout.
#include "platform/base/Clock.h"
#include "platform/mfc/OleDataSource.h"
#include "platform/win/WinUser.h"
#include "tests/platform/x11/X11TestSupport.h"
#include "tests/platform/x11/XdndTarget.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

namespace x11test {
namespace {

class X11DragSource : public X11Test {
protected:
    HWND MakeSource()
    {
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = &DefWindowProcW;
        windowClass.lpszClassName = u"X11DragSourceWindow";
        RegisterClassW(&windowClass);
        const HWND frame = CreateWindowExW(0, u"X11DragSourceWindow", u"",
            WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 20, 20, 120, 100, nullptr, nullptr, nullptr,
            nullptr);
        SetForegroundWindow(frame);
        SetFocus(frame);
        PumpFor(150);
        return frame;
    }
    // Presses the left button over our window, as the hold of a word does.
    void PressOnSource()
    {
        EXPECT_EQ(RunPumping("xdotool mousemove 60 60 mousedown 1"), 0);
        PumpFor(100);
    }
    // The moves and the end of the drag, from another thread while the drag's loop runs.
    std::thread Later(std::vector<std::string> commands)
    {
        const std::string display = m_server->Name();
        return std::thread([display, commands] {
            for (const std::string& command : commands) {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                RunOnDisplay(display, command);
            }
        });
    }
    static std::vector<std::uint8_t> Wide(std::u16string_view text)
    {
        std::vector<std::uint8_t> bytes((text.size() + 1) * 2, 0);
        std::memcpy(bytes.data(), text.data(), text.size() * 2);
        return bytes;
    }
};

TEST_F(X11DragSource, DeliversTheTextAsUtf8AndEndsOnFinished)
{
    XdndTarget target(m_server->Name(), 300, 300, 200, 150, true);
    ASSERT_TRUE(target.WaitReady(20000));
    // The target's thread may be slow to fetch the text on a loaded machine: the drag waits for
    // its finish as long as that takes.
    m_backend->SetDragFinishTimeout(20000);
    MakeSource();
    PressOnSource();
    COleDataSource source;
    source.CacheGlobalData(CF_UNICODETEXT, GlobalFromBytes(Wide(u"Gr\u00fc\u00dfe")));
    std::thread moves = Later({"xdotool mousemove 350 350", "xdotool mousemove 360 355",
        "xdotool mouseup 1"});
    const DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY);
    moves.join();
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(target.Text(), "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(target.OfferedTypes(), "UTF8_STRING;text/plain;charset=utf-8;text/plain;");
    const std::vector<std::string> steps = target.Steps();
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps.front(), "enter");
    EXPECT_EQ(steps[1], "position");
    EXPECT_EQ(steps[steps.size() - 2], "drop");
    EXPECT_EQ(steps.back(), "data");
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(X11DragSource, EscCancelsWithNothingDelivered)
{
    XdndTarget target(m_server->Name(), 300, 300, 200, 150, true);
    ASSERT_TRUE(target.WaitReady(20000));
    MakeSource();
    PressOnSource();
    COleDataSource source;
    source.CacheGlobalData(CF_UNICODETEXT, GlobalFromBytes(Wide(u"word")));
    std::thread moves = Later({"xdotool mousemove 350 350", "xdotool key Escape",
        "xdotool mousemove 360 360", "xdotool mouseup 1"});
    const DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY);
    moves.join();
    // The target's thread reads the leave on its own time.
    PumpUntil([&] {
        const std::vector<std::string> steps = target.Steps();
        return !steps.empty() && steps.back() == "leave";
    });
    PumpFor(200);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    const std::vector<std::string> steps = target.Steps();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), "enter");
    EXPECT_EQ(steps.back(), "leave");
    EXPECT_TRUE(target.Text().empty());
}

TEST_F(X11DragSource, ATargetThatNeverFinishesEndsTheDragInTime)
{
    XdndTarget target(m_server->Name(), 300, 300, 200, 150, false);
    ASSERT_TRUE(target.WaitReady(20000));
    m_backend->SetDragFinishTimeout(600);
    MakeSource();
    PressOnSource();
    COleDataSource source;
    source.CacheGlobalData(CF_UNICODETEXT, GlobalFromBytes(Wide(u"word")));
    // The time counts from the release on: the commands before it may take long to start on a
    // loaded machine.
    std::atomic<std::int64_t> released {0};
    const std::string display = m_server->Name();
    std::thread moves([&released, display] {
        for (const char* command : {"xdotool mousemove 350 350", "xdotool mouseup 1"}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            RunOnDisplay(display, command);
        }
        released = std::chrono::steady_clock::now().time_since_epoch().count();
    });
    const DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY);
    const auto ended = std::chrono::steady_clock::now();
    moves.join();
    const auto took = ended - std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(released.load()));
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_LT(took, std::chrono::seconds(3));
    // It fetched the text (answered while the drag waited, or by the loop afterwards) but never
    // said it took it.
    PumpUntil([&] { return !target.Text().empty(); });
    EXPECT_EQ(target.Text(), "word");
}

} // namespace
} // namespace x11test
