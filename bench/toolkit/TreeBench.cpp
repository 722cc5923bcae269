// A tree view over 100,000 nodes (1,000 top-level nodes of 100 children each, every second one
// expanded): scrolling to the last node, one row down, and one page down with its paint.
#include "framework/base/CKvAppSI.h"
#include "platform/headless/Headless.h"
#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/lists/CKvTreeView.h"
#include "toolkit/models/CKvTreeDataModel.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Builds the tree once for each benchmark and keeps the script object it runs under. The script is
// installed before the windows are made and withdrawn only after the frame is destroyed, so it is
// there for the windows' whole life.
class LargeTree {
public:
    LargeTree()
    {
        headless::Reset();
        CKvAppSI::Set(&m_script);
        m_frame = new CKvWndSimple(0, nullptr);
        m_frame->CreateEx(0, u"", u"frame", WS_POPUP | WS_VISIBLE, RECT {0, 0, 400, 600}, nullptr);
        tree = new CKvTree(1, 3, 0);
        tree->SetMultiExpansion(true);
        for (int top = 0; top < 1000; ++top) {
            const std::u16string name = u"node " + std::u16string(1, char16_t(u'A' + top % 26));
            const KvTreeNode parent = tree->InsertItem(nullptr, nullptr, name.c_str(), nullptr, 0);
            for (int child = 0; child < 100; ++child)
                last = tree->InsertItem(parent, nullptr, u"child", nullptr, 0);
            // Odd top-level nodes are expanded, 500 of them, which leaves 1,000 + 500 x 100 =
            // 51,000 rows to scroll through. Node 999 is odd, so the last child inserted lies
            // under an expanded parent.
            if (top % 2 == 1)
                tree->GetModel()->SetExpanded(parent, true);
        }
        tree->Create(RECT {0, 0, 400, 600}, m_frame);
    }
    ~LargeTree()
    {
        m_frame->DestroyWindow();
        CKvAppSI::Set(nullptr);
        headless::Reset();
    }

    CKvTree* tree = nullptr;
    KvTreeNode last = nullptr;

private:
    CKvAppSI m_script;
    CKvWndSimple* m_frame = nullptr;
};

void EnsureVisibleOfTheLastNode(benchmark::State& state)
{
    LargeTree large;
    for (auto _ : state) {
        // Goes back to the start each time; otherwise the node would already be in view from the
        // second iteration on. The way back is timed as well.
        large.tree->SetScrollPosition(0, 0, false);
        large.tree->EnsureVisible(large.last);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EnsureVisibleOfTheLastNode);

void OneRowDown(benchmark::State& state)
{
    LargeTree large;
    // Gives the first key press a current item to move from.
    large.tree->SelectItem(large.tree->GetTopItem(), false);
    for (auto _ : state) {
        SendMessageW(large.tree->GetSafeHwnd(), WM_KEYDOWN, VK_DOWN, 1);
        // With no visible item after the current one, the selection returns to the top, so later
        // key presses still have somewhere to go. This check is part of the timed work.
        if (!large.tree->GetNextVisibleItem(large.tree->GetCurrentItem()))
            large.tree->SelectItem(large.tree->GetTopItem(), false);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(OneRowDown);

void OnePageDownWithPaint(benchmark::State& state)
{
    LargeTree large;
    large.tree->SelectItem(large.tree->GetTopItem(), false);
    // Keys go to the tree's own window, while the rows are painted by this inner view.
    const HWND view = large.tree->GetTreeView()->GetSafeHwnd();
    for (auto _ : state) {
        SendMessageW(large.tree->GetSafeHwnd(), WM_KEYDOWN, VK_NEXT, 1);
        // Paints the pending update region at once, so that the paint belongs to the iteration
        // that caused it.
        UpdateWindow(view);
        if (!large.tree->GetNextVisibleItem(large.tree->GetCurrentItem()))
            large.tree->SelectItem(large.tree->GetTopItem(), false);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(OnePageDownWithPaint);

} // namespace
