// Drags of our own data: over our windows' drop sinks, to another program's target, and their
// cancellation by Esc and by the loss of the capture.
#include "platform/mfc/OleDataSource.h"
#include "platform/shell/DropTargets.h"
#include "tests/platform/win/WinTestSupport.h"

#include <cstring>
#include <functional>

namespace {

using DragSource = wintest::WindowTest;

// Logs the order of the calls and accepts every drag as a copy. On a drop it asks for both text
// formats, whichever one the source offered, so a test can see the conversion between them. A
// format that cannot be rendered leaves its string empty.
class RecordingSink : public DropSink {
public:
    DROPEFFECT DragEnter(HWND, const FormatSet&, DWORD, POINT) override
    {
        steps.push_back("enter");
        return DROPEFFECT_COPY;
    }
    DROPEFFECT DragOver(HWND, const FormatSet&, DWORD, POINT point) override
    {
        steps.push_back("over");
        // Only DragOver records the point, so after a drop this is the position of the last move
        // reported before it.
        last = point;
        return DROPEFFECT_COPY;
    }
    void DragLeave(HWND) override { steps.push_back("leave"); }
    BOOL Drop(HWND, const FormatSet& data, DROPEFFECT, POINT) override
    {
        steps.push_back("drop");
        if (const auto bytes = data.Render(CF_UNICODETEXT))
            wide = reinterpret_cast<const char16_t*>(bytes->data());
        if (const auto bytes = data.Render(CF_TEXT))
            narrow = reinterpret_cast<const char*>(bytes->data());
        return TRUE;
    }

    std::vector<std::string> steps;
    std::u16string wide;
    std::string narrow;
    POINT last {};
};

HGLOBAL WideBlock(std::u16string_view text)
{
    // The block starts as zeros with room for one more character, which becomes the terminator:
    // "word" takes (4 + 1) * 2 = 10 bytes. The sink reads up to that NUL.
    std::vector<std::uint8_t> bytes((text.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    return GlobalFromBytes(bytes);
}

HGLOBAL NarrowBlock(std::string_view text)
{
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return GlobalFromBytes(bytes);
}

class DragSourceTest : public DragSource {
protected:
    // Injects one step each time the drag's loop runs out of input (moves queued together
    // would coalesce into the last).
    void Script(std::vector<std::function<void()>> steps)
    {
        m_steps = std::move(steps);
        m_next = 0;
        // The handler captures the fixture, so the tests clear it as soon as the drag returns.
        // Once the steps have run out it does nothing.
        headless::SetIdleHandler([this] {
            if (m_next < m_steps.size())
                m_steps[m_next++]();
        });
    }
    std::vector<std::function<void()>> m_steps;
    std::size_t m_next = 0;

    void SetUp() override
    {
        DragSource::SetUp();
        // The windows lie apart: the press at (50, 50) falls into the source, and the target
        // begins at (300, 300). The press is processed before the test body runs, so a drag starts
        // with the button already down.
        m_source = wintest::Make(WS_POPUP | WS_VISIBLE, RECT {10, 10, 110, 110});
        m_target = wintest::Make(WS_POPUP | WS_VISIBLE, RECT {300, 300, 400, 400});
        ASSERT_TRUE(RegisterDropSink(m_target, &m_sink));
        headless::Press(headless::Left, true, POINT {50, 50});
        headless::RunUntilIdle();
    }
    void TearDown() override
    {
        // The registration holds the address of m_sink, a member of this fixture, so it must not
        // outlast it.
        RevokeDropSink(m_target);
        DragSource::TearDown();
    }

    HWND m_source = nullptr;
    HWND m_target = nullptr;
    RecordingSink m_sink;
};

TEST_F(DragSourceTest, DropsOnAnotherOfOurWindowsWithBothTextFormats)
{
    struct Case {
        const char* what;
        bool wide;
    };
    for (const Case c : {Case {"from UTF-16", true}, Case {"from narrow text", false}}) {
        SCOPED_TRACE(c.what);
        // Assigning a new value clears the log but keeps the object's address, which is what the
        // target window has registered.
        m_sink = RecordingSink {};
        COleDataSource source;
        if (c.wide)
            source.CacheGlobalData(CF_UNICODETEXT, WideBlock(u"word"));
        else
            source.CacheGlobalData(CF_TEXT, NarrowBlock("word"));
        // The input is queued before the drag starts, and its loop then works through it. The two
        // moves merge into the second, which accounts for "enter" and the first "over"; the
        // release brings the other "over" and the drop.
        headless::MoveMouse(POINT {60, 60});
        headless::MoveMouse(POINT {320, 330});
        headless::Press(headless::Left, false, POINT {330, 340});
        EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY), DROPEFFECT_COPY);
        EXPECT_EQ(m_sink.steps, (std::vector<std::string> {"enter", "over", "over", "drop"}));
        EXPECT_EQ(m_sink.wide, u"word");
        EXPECT_EQ(m_sink.narrow, "word");
        // The release at x = 330 less the target's left edge of 300: the sink gets points relative
        // to its window.
        EXPECT_EQ(m_sink.last.x, 30);
        EXPECT_EQ(GetCapture(), nullptr);
        // The release ended the press made in SetUp, so the next case needs a new one.
        headless::Press(headless::Left, true, POINT {50, 50});
        headless::RunUntilIdle();
    }
}

TEST_F(DragSourceTest, EscAndTheLossOfTheCaptureCancel)
{
    COleDataSource source;
    source.CacheGlobalData(CF_UNICODETEXT, WideBlock(u"word"));
    // The last step is a release over the target. If Esc did not end the drag, it would show up as
    // a drop.
    Script({[] { headless::MoveMouse(POINT {320, 330}); }, [] { headless::Tap(VK_ESCAPE); },
        [] { headless::Press(headless::Left, false, POINT {330, 340}); }});
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY), DROPEFFECT_NONE);
    headless::SetIdleHandler(nullptr);
    EXPECT_EQ(m_sink.steps, (std::vector<std::string> {"enter", "over", "leave"}));
    // Brings the button up again, so that the press below starts a new drag.
    headless::Press(headless::Left, false, POINT {330, 340});
    headless::RunUntilIdle();

    m_sink = RecordingSink {};
    headless::Press(headless::Left, true, POINT {50, 50});
    headless::RunUntilIdle();
    // Another window takes the capture while the drag runs.
    Script({[] { headless::MoveMouse(POINT {320, 330}); },
        [this] {
            // The capture changes hands in the middle of the drag, and the move after it gives the
            // drag's loop another message to handle.
            SetCapture(m_target);
            headless::MoveMouse(POINT {330, 330});
        }});
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY), DROPEFFECT_NONE);
    headless::SetIdleHandler(nullptr);
    // Both steps ran, so the drag was still going when the capture was taken and did not end at
    // the first move.
    EXPECT_EQ(m_next, 2u);
    ASSERT_FALSE(m_sink.steps.empty());
    EXPECT_EQ(m_sink.steps.back(), "leave");
    // The script gave the capture to m_target, and it is released here so that the test does not
    // leave it set.
    ReleaseCapture();
}

TEST_F(DragSourceTest, OutsideOurWindowsTheOtherProgramsTargetTakesIt)
{
    headless::SetForeignDropTarget(RECT {600, 100, 800, 300}, DROPEFFECT_COPY);
    COleDataSource source;
    source.CacheGlobalData(CF_UNICODETEXT, WideBlock(u"word"));
    // The pointer crosses our own target on its way, so our sink has to be told of the leave
    // before the other program's target takes the drop.
    Script({[] { headless::MoveMouse(POINT {320, 330}); }, // ours first
        [] { headless::MoveMouse(POINT {650, 150}); },
        [] { headless::MoveMouse(POINT {660, 160}); },
        [] { headless::Press(headless::Left, false, POINT {670, 170}); }});
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY), DROPEFFECT_COPY);
    headless::SetIdleHandler(nullptr);
    const HeadlessForeignTarget* foreign = headless::ForeignDropTarget();
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(foreign->steps, (std::vector<std::string> {"enter", "over", "over", "drop"}));
    // The source offered one format, and the other program receives just that one, as UTF-16 text.
    ASSERT_EQ(foreign->dropped.size(), 1u);
    EXPECT_EQ(foreign->dropped[0].format, CF_UNICODETEXT);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(foreign->dropped[0].bytes.data())),
        u"word");
    EXPECT_EQ(m_sink.steps, (std::vector<std::string> {"enter", "over", "leave"}));

    // A target that takes nothing: the drop answers none.
    headless::SetForeignDropTarget(RECT {600, 100, 800, 300}, DROPEFFECT_NONE);
    // The earlier release ended the last drag, so the button goes down again. One move and the
    // release are enough here, and they are queued ahead without a script.
    headless::Press(headless::Left, true, POINT {50, 50});
    headless::MoveMouse(POINT {650, 150});
    headless::Press(headless::Left, false, POINT {650, 150});
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY), DROPEFFECT_NONE);
    EXPECT_TRUE(headless::ForeignDropTarget()->dropped.empty());
}

} // namespace
