// Firing an event over a long action table, and laying out border layouts nested five deep.
#include "framework/base/CKvAction.h"
#include "framework/base/CKvAppSI.h"
#include "platform/headless/Headless.h"
#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/layout/CKvBorderLayout.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

WCHAR* Nothing(CKvMapStringToPtr*, void*)
{
    return nullptr;
}

void FireEventOverFiftyActions(benchmark::State& state)
{
    CKvAppSI script;
    CKvAppSI::Set(&script);
    script.RegisterAction(u"Nothing", &Nothing);
    CKvActionClutch table;
    for (int i = 0; i < 49; ++i) {
        const std::u16string triggers
            = u"onOther" + std::u16string(1, char16_t(u'A' + i % 26)) + u"|onMore";
        table.AddAction(new CKvAction(triggers.c_str(), u"Nothing", nullptr, nullptr));
    }
    table.AddAction(new CKvAction(u"onClick", u"Nothing", nullptr, nullptr));
    for (auto _ : state)
        benchmark::DoNotOptimize(table.FireEvent(u"onClick", &table, false));
    CKvAppSI::Set(nullptr);
}
BENCHMARK(FireEventOverFiftyActions);

void LayoutNestedBorderLayouts(benchmark::State& state)
{
    headless::Reset();
    auto* frame = new CKvWndSimple(0, nullptr);
    frame->CreateEx(0, u"", u"frame", WS_POPUP | WS_VISIBLE, RECT {0, 0, 1024, 768}, nullptr);
    CKvWndSimple* parent = frame;
    for (int depth = 0; depth < 5; ++depth) {
        parent->SetLayout(new CKvBorderLayout(2, 2), true);
        CKvWndSimple* center = nullptr;
        for (int slot = 0; slot < CKvBorderLayout::kSlots; ++slot) {
            auto* child = new CKvWndSimple(0, nullptr);
            child->Create(RECT {0, 0, 40, 30}, parent, u"", u"", WS_CHILD | WS_VISIBLE);
            parent->AddChild(child, slot, false);
            if (slot == CKvBorderLayout::kCenter)
                center = child;
        }
        parent = center;
    }
    for (auto _ : state) {
        for (CKvContainer* node = frame; node; node = node->GetNextSibling(true))
            node->DoLayout();
    }
    headless::Reset();
}
BENCHMARK(LayoutNestedBorderLayouts);

} // namespace
