// Dragging a scroll bar's thumb, stepping a scroll panel over a long view by keys, laying out a
// thousand children with the box, flow and grid layouts, and showing the shared tooltip with a
// new text each time.
#include "framework/graphics/CKvGUIUtils.h"
#include "platform/headless/Headless.h"
#include "toolkit/controls/CKvPushButton.h"
#include "toolkit/controls/CKvScrollBar.h"
#include "toolkit/controls/CKvScrollPanel.h"
#include "toolkit/controls/CKvToolTip.h"
#include "toolkit/controls/CKvViewedComponentI.h"
#include "toolkit/controls/CKvViewport.h"
#include "toolkit/layout/CKvBoxLayout.h"
#include "toolkit/layout/CKvFlowLayout.h"
#include "toolkit/layout/CKvGridLayout.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Exercises toolkit controls by calling their handlers and layout methods directly, without going
// through the message queue. Each benchmark resets the headless desktop, builds its windows, runs
// the loop and resets again, so none depends on what another left behind. MakeFrame supplies the
// top-level parent wherever a control needs one. The three layout benchmarks share one template
// and differ only in the layout object they pass in.
constexpr int kRows = 100000;
constexpr int kRowHeight = 16;
constexpr int kChildren = 1000;

CKvWndSimple* MakeFrame(int width, int height)
{
    auto* frame = new CKvWndSimple(0, nullptr);
    frame->CreateEx(0, u"", u"frame", WS_POPUP | WS_VISIBLE, RECT {0, 0, width, height}, nullptr);
    return frame;
}

void DragTheThumb(benchmark::State& state)
{
    headless::Reset();
    CKvWndSimple* frame = MakeFrame(300, 700);
    auto* bar = new CKvScrollBar(0, CKvScrollBar::kVertical);
    bar->Create(RECT {0, 0, 16, 600}, frame, CKvScrollBar::kTypeName, u"", WS_CHILD | WS_VISIBLE);
    const int lengths[] = {16, 16, 20, 10, 10};
    for (int id = CKvScrollBar::kFirstArrow; id <= CKvScrollBar::kTrackAfter; ++id) {
        auto* part = new CKvPushButton(0, nullptr);
        // The part's id also picks its length, so the ids must lie between 1 and 5, the size of
        // the array.
        part->Create(RECT {0, 0, 16, lengths[id - 1]}, bar, WS_CHILD | WS_VISIBLE);
        bar->AddChild(part, id, true);
    }
    bar->SetRange(0, 10000, true);
    // The pointer is put at y 20 before the press, and the moves below count from that same point.
    headless::MoveMouse(POINT {8, 20});
    bar->ButtonPressed(CKvScrollBar::kThumb);
    int y = 0;
    for (auto _ : state) {
        // The offset runs 7, 14 and so on to 553, then returns to 0 after 80 moves, so the drag
        // includes one long jump back per sweep.
        y = (y + 7) % 560;
        bar->OnMouseMove(0, POINT {8, 20 + y});
        // Painting is forced at once, so each move pays for its own redraw instead of sharing one
        // with later moves.
        UpdateWindow(frame->GetSafeHwnd());
    }
    headless::Reset();
}
BENCHMARK(DragTheThumb)->Iterations(10000);

// Stands in for a very long list: it reports a height of 100000 * 16 = 1,600,000 and only stores a
// number when scrolled. The measured time is thus the panel's and not that of a real view.
class RowsView : public CKvWndSimple, public CKvViewedComponentI {
public:
    RowsView()
        : CKvWndSimple(0, nullptr)
    {
    }
    INT GetViewExtent(INT which) override { return which == 1 ? kRows * kRowHeight : 300; }
    INT GetViewMinimum(INT) override { return 0; }
    void ScrollViewTo(INT x, INT y, bool) override { m_top = x + y; }
    void ViewResized(INT, INT) override { }

private:
    INT m_top = 0;
};

void StepAScrollPanelByKeys(benchmark::State& state)
{
    headless::Reset();
    CKvWndSimple* frame = MakeFrame(400, 400);
    auto* panel = new CKvScrollPanel(0);
    panel->Create(RECT {0, 0, 300, 300}, frame, WS_CHILD | WS_VISIBLE);
    auto* view = new RowsView;
    // The view is created as a child of the panel's viewport, so the viewport has to be fetched
    // before SetView can be called.
    view->Create(
        RECT {0, 0, 300, 300}, panel->GetViewport(true), u"", u"view", WS_CHILD | WS_VISIBLE);
    panel->SetView(view);
    panel->SetScrollMetrics(300, kRows * kRowHeight, SIZE {300, 300}, SIZE {10, kRowHeight});
    int step = 0;
    for (auto _ : state) {
        // Going back to the top every 1000 steps keeps the view away from its end, where keys
        // would have nothing left to scroll. Even 900 lines of 16 and 100 pages of 300 add up to
        // only 44,400.
        if (++step % 1000 == 0)
            panel->ScrollTo(1, 0, false);
        panel->OnKeyDown(step % 10 == 0 ? VK_NEXT : VK_DOWN, 1, 0);
    }
    headless::Reset();
}
BENCHMARK(StepAScrollPanelByKeys)->Iterations(10000);

// Takes a function that makes the layout, so each caller can return its own layout type. The
// function is called once and the children are added before the loop, which leaves DoLayout alone
// in the timing.
template <typename Make> void LayOutAThousand(benchmark::State& state, Make make)
{
    headless::Reset();
    CKvWndSimple* frame = MakeFrame(1024, 768);
    frame->SetLayout(make(), true);
    for (int i = 0; i < kChildren; ++i) {
        auto* child = new CKvWndSimple(0, nullptr);
        // Sizes vary from 20 to 49 in width and 10 to 16 in height, so the layout cannot rely on
        // equal children: child 37 is 27 x 12.
        child->Create(RECT {0, 0, 20 + i % 30, 10 + i % 7}, frame, u"", u"", WS_CHILD | WS_VISIBLE);
        frame->AddChild(child, -1, false);
    }
    for (auto _ : state)
        frame->DoLayout();
    headless::Reset();
}

void LayOutAThousandInABox(benchmark::State& state)
{
    LayOutAThousand(state, [] {
        auto* box = new CKvBoxLayout(CKvBoxLayout::kSharedXAxis, CKvRecordLayout::kAlignLeft, 0, 2);
        box->SetFill(0, CKvRecordLayout::kFillAll);
        return box;
    });
}
BENCHMARK(LayOutAThousandInABox);

void LayOutAThousandInAFlow(benchmark::State& state)
{
    LayOutAThousand(state, [] {
        return new CKvFlowLayout(
            CKvRecordLayout::kAlignCenter, CKvRecordLayout::kAlignCenter, 2, 2);
    });
}
BENCHMARK(LayOutAThousandInAFlow);

void LayOutAThousandInAGrid(benchmark::State& state)
{
    LayOutAThousand(state, [] { return new CKvGridLayout(0, 40, 1, 1); });
}
BENCHMARK(LayOutAThousandInAGrid);

void ShowTheToolTipWithNewTexts(benchmark::State& state)
{
    headless::Reset();
    CKvGUIUtils::Get();
    CKvToolTip* tip = CKvToolTip::GetInstance(true);
    tip->LoadColors();
    int round = 0;
    for (auto _ : state) {
        // Neighbouring rounds differ in letter and length, so the tooltip never gets the same text
        // twice running. Round 30 ends in E and 13 x characters.
        const std::u16string text = u"tooltip number "
            + std::u16string(1, char16_t(u'A' + round % 26))
            + std::u16string(static_cast<size_t>(round % 17), u'x');
        ++round;
        tip->SetText(text.c_str());
        tip->PlaceAt(POINT {500, 400}, 16, 16);
        tip->SetVisible(true, false, false);
        UpdateWindow(tip->GetSafeHwnd());
        // Hiding it again makes the next SetVisible(true) a real change of state.
        tip->SetVisible(false, false, false);
    }
    // The count is taken while the tooltip still exists. A number that grew with the rounds would
    // show that windows are being left behind.
    state.counters["windows"] = static_cast<double>(headless::TopLevelsInZOrder().size());
    CKvToolTip::DestroyInstance();
    headless::Reset();
    CKvGUIUtils::Destroy();
}
BENCHMARK(ShowTheToolTipWithNewTexts)->Iterations(1000);

} // namespace
