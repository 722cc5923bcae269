// Pointer moves over a frame of many components with tooltips on (each move restarts the tooltip
// timer and fires "mouseMove" into a table of ten actions), each move dispatched on its own, and
// Ctrl keys resolved through accelerator lists five levels deep.
#include "framework/base/CKvAction.h"
#include "framework/base/CKvAppSI.h"
#include "platform/headless/Headless.h"
#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/core/KvToolkitState.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

WCHAR* Nothing(CKvMapStringToPtr*, void*)
{
    return nullptr;
}

long g_movesSeen = 0;

WCHAR* CountMove(CKvMapStringToPtr*, void*)
{
    ++g_movesSeen;
    return nullptr;
}

CKvWndSimple* MakeWindow(CWnd* parent, RECT rect)
{
    auto* window = new CKvWndSimple(0, nullptr);
    const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_POPUP | WS_VISIBLE;
    if (parent)
        window->Create(rect, parent, u"", u"", style);
    else
        window->CreateEx(0, u"", u"", style, rect, nullptr);
    return window;
}

void PointerMovesWithTooltips(benchmark::State& state)
{
    headless::Reset();
    CKvAppSI script;
    CKvAppSI::Set(&script);
    script.RegisterAction(u"Nothing", &Nothing);
    script.RegisterAction(u"CountMove", &CountMove);
    CKvWndSimple* toolTip = MakeWindow(nullptr, RECT {0, 0, 40, 20});
    toolTip->SetVisible(false, false, false);
    SetSharedToolTip(toolTip);
    CKvWndSimple* frame = MakeWindow(nullptr, RECT {0, 0, 1000, 400});
    for (int index = 0; index < 200; ++index) {
        const LONG x = (index % 20) * 50;
        const LONG y = (index / 20) * 40;
        CKvWndSimple* component = MakeWindow(frame, RECT {x, y, x + 50, y + 40});
        component->EnableToolTip(true);
        component->AddAction(new CKvAction(u"mouseMove", u"CountMove", nullptr, nullptr));
        for (int action = 1; action < 10; ++action)
            component->AddAction(new CKvAction(u"mouseMove", u"Nothing", nullptr, nullptr));
    }
    g_movesSeen = 0;
    LONG step = 0;
    for (auto _ : state) {
        // The queue merges consecutive pointer moves into one: each is dispatched before the
        // next is queued, so every move reaches a component.
        for (int move = 0; move < 1000; ++move, ++step) {
            headless::MoveMouse(POINT {(step * 7) % 1000, (step * 3) % 400});
            headless::RunUntilIdle();
        }
    }
    if (g_movesSeen != long(state.iterations()) * 1000)
        state.SkipWithError("not every move reached a component");
    state.SetItemsProcessed(state.iterations() * 1000);
    headless::Reset();
    SetSharedToolTip(nullptr);
    CKvAppSI::Set(nullptr);
}
BENCHMARK(PointerMovesWithTooltips)->Iterations(100);

void CtrlKeysThroughNestedAccelerators(benchmark::State& state)
{
    headless::Reset();
    CKvAppSI script;
    CKvAppSI::Set(&script);
    script.RegisterAction(u"Nothing", &Nothing);
    CKvWndSimple* parent = MakeWindow(nullptr, RECT {0, 0, 400, 400});
    const HWND target = parent->GetSafeHwnd();
    parent->AddAction(new CKvAction(u"onAccelerator", u"Nothing", nullptr, nullptr));
    // The record sits at the top; every level below holds other keys.
    parent->AddAccelerator(0, 'K', 1, target);
    for (int depth = 0; depth < 5; ++depth) {
        parent = MakeWindow(parent, RECT {0, 0, 300, 300});
        for (WORD key = 'A'; key < 'J'; ++key)
            parent->AddAccelerator(0, key, depth, target);
    }
    parent->CKvContainer::SetFocus();
    headless::Key(VK_CONTROL, true);
    for (auto _ : state) {
        for (int press = 0; press < 100; ++press) {
            headless::Key('K', true);
            headless::Key('K', false);
        }
        headless::RunUntilIdle();
    }
    headless::Key(VK_CONTROL, false);
    state.SetItemsProcessed(state.iterations() * 100);
    headless::Reset();
    CKvAppSI::Set(nullptr);
}
BENCHMARK(CtrlKeysThroughNestedAccelerators)->Iterations(100);

} // namespace
