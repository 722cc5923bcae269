// The single-line edit on long texts: typing at the end of a growing text (each character with
// its view fitting and paint), mapping points to characters, and End then Home.
#include "framework/graphics/CKvUIManager.h"
#include "platform/headless/Headless.h"
#include "toolkit/controls/CKvEdit.h"
#include "toolkit/core/CKvWndSimple.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Sends keyboard messages and point queries to one focused edit control. An EditScene builds the
// frame and the edit on a reset desktop and clears up both the desktop and the shared UI manager
// when it goes. That state is global, so only one scene may be alive at a time. LongText supplies
// the content for the two benchmarks that start with a full edit.
constexpr UINT kExtendedKeyFlag = 0x100;

// A frame with one focused edit, in the window font.
class EditScene {
public:
    EditScene()
    {
        headless::Reset();
        m_frame = new CKvWndSimple(0, nullptr);
        m_frame->CreateEx(0, u"", u"frame", WS_POPUP | WS_VISIBLE, RECT {0, 0, 400, 60}, nullptr);
        m_edit = new CKvEdit(0, nullptr);
        m_edit->Create(RECT {10, 10, 310, 30}, m_frame, WS_VISIBLE);
        // Focus comes last because it needs the edit's window to exist.
        m_edit->CWnd::SetFocus();
    }
    ~EditScene()
    {
        // The reset comes before the UI manager is destroyed, so the windows are dealt with while
        // the manager is still there.
        headless::Reset();
        DestroyUIManager();
    }
    EditScene(const EditScene&) = delete;
    EditScene& operator=(const EditScene&) = delete;

    CKvEdit& Edit() { return *m_edit; }

private:
    CKvWndSimple* m_frame = nullptr;
    CKvEdit* m_edit = nullptr;
};

std::u16string LongText(std::size_t length)
{
    std::u16string text;
    text.reserve(length);
    // Every seventh character is a space in place of its letter, which gives words of six letters:
    // "abcdef hijklm opqrst".
    for (std::size_t index = 0; index < length; ++index)
        text.push_back(index % 7 == 6 ? u' ' : char16_t(u'a' + index % 26));
    return text;
}

void TypeTenThousandCharactersAtTheEnd(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs an empty edit, so the scene is built anew with the clock stopped.
        // Its destructor runs at the end of the body, after timing has resumed.
        EditScene scene;
        const HWND window = scene.Edit().GetSafeHwnd();
        state.ResumeTiming();
        for (int index = 0; index < 10'000; ++index)
            SendMessageW(window, WM_CHAR, WPARAM(u'a' + index % 26), 1);
        benchmark::DoNotOptimize(scene.Edit().GetTextLength());
    }
}
BENCHMARK(TypeTenThousandCharactersAtTheEnd)->Unit(benchmark::kMillisecond);

void PointToCharAcrossALongText(benchmark::State& state)
{
    EditScene scene;
    const std::u16string text = LongText(100'000);
    scene.Edit().SetText(text.c_str(), false);
    POINT end {};
    // The position after the last character gives the width of the whole text, which bounds the x
    // values tried below.
    scene.Edit().CharToPoint(INT(text.size()), &end, true);
    INT x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.Edit().PointToChar(POINT {x, 5}, true));
        // The large step spreads the queries over the text instead of walking along it. The lower
        // bound of 1 avoids a division by zero if the width came out as 0.
        x = (x + 7919) % std::max<INT>(1, end.x);
    }
}
BENCHMARK(PointToCharAcrossALongText);

void EndThenHomeOnALongText(benchmark::State& state)
{
    EditScene scene;
    const std::u16string text = LongText(100'000);
    scene.Edit().SetText(text.c_str(), false);
    const HWND window = scene.Edit().GetSafeHwnd();
    // The low word holds a repeat count of 1, and 0x100 << 16 sets bit 24, which marks the
    // separate End and Home keys as opposed to those of the number pad.
    const LPARAM extended = LPARAM(1 | (LPARAM(kExtendedKeyFlag) << 16));
    for (auto _ : state) {
        SendMessageW(window, WM_KEYDOWN, VK_END, extended);
        // Home takes the caret back to the start, so the next End has to cross the whole text
        // again.
        SendMessageW(window, WM_KEYDOWN, VK_HOME, extended);
    }
}
BENCHMARK(EndThenHomeOnALongText);

} // namespace
