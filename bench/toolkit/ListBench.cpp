// The word list over a model of 200,000 items in a 400 x 600 list at 96 dpi: setting the model
// with the first paint, then frames of one row down by the Down key at the bottom of the page,
// one page down, and a jump of the thumb to a random position, each scrolled and painted until
// the surface is current. Reports frames per second and model calls per frame.
#include "platform/base/Random.h"
#include "platform/headless/Headless.h"
#include "toolkit/controls/CKvScrollBar.h"
#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListExtView.h"
#include "toolkit/models/CKvBasicListDataModel.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr INT kItems = 200000;

class CountingModel : public CKvBasicListDataModel {
public:
    CountingModel()
        : CKvBasicListDataModel(kItems + 10, 1000)
    {
        SetPooledTexts(true);
        for (INT index = 0; index < kItems; ++index) {
            const std::u16string text = u"headword "
                + std::u16string(1, char16_t(u'a' + index % 26))
                + std::u16string(1, char16_t(u'a' + index / 26 % 26));
            AddItem(text.c_str(), nullptr, -1);
        }
    }
    const WCHAR* GetItemText(INT index, WCHAR* buffer, INT size) override
    {
        ++calls;
        return CKvBasicListDataModel::GetItemText(index, buffer, size);
    }
    long long calls = 0;
};

struct Scene {
    CKvWndSimple* frame = nullptr;
    CKvListExt* list = nullptr;
    CountingModel* model = nullptr;

    Scene()
    {
        headless::Reset();
        frame = new CKvWndSimple(0, nullptr);
        frame->CreateEx(0, u"", u"frame", WS_POPUP | WS_VISIBLE, RECT {0, 0, 420, 620}, nullptr);
        list = new CKvListExt(
            1, CKvScrollPanel::kVerticalAsNeeded, CKvScrollPanel::kHorizontalNever);
        list->Create(RECT {10, 10, 410, 610}, frame, 0);
        model = new CountingModel();
    }
    ~Scene() { headless::Reset(); }

    void Show()
    {
        list->SetModel(model);
        list->UpdateScrollRanges();
        headless::RunUntilIdle();
    }
};

void ListSetModelAndFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Scene scene;
        state.ResumeTiming();
        scene.Show();
        state.counters["model calls"] = double(scene.model->calls);
    }
}
BENCHMARK(ListSetModelAndFirstPaint)->Unit(benchmark::kMillisecond);

void ListScrollFrames(benchmark::State& state)
{
    Scene scene;
    scene.Show();
    ::SetFocus(scene.list->GetRowArea()->GetSafeHwnd());
    CKvScrollBar* bar = scene.list->GetScrollBar(1);
    SeedRandom(7);
    long long frames = 0;
    scene.model->calls = 0;
    for (auto _ : state) {
        switch (frames % 3) {
        case 0: // one row down from the bottom of the page
            scene.list->SetSelectedIndex(
                scene.list->GetTopIndex() + scene.list->GetVisibleRows() - 1);
            headless::Tap(VK_DOWN);
            break;
        case 1:
            headless::Tap(VK_NEXT);
            break;
        default:
            if (bar)
                bar->SetValue(NextRandom() * (kItems / (kRandomMax + 1)), true);
            scene.list->ScrolledTo(WM_VSCROLL, 0, bar ? bar->GetValue() : 0);
            break;
        }
        headless::RunUntilIdle();
        ++frames;
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["model calls/frame"] = frames ? double(scene.model->calls) / double(frames) : 0;
}
BENCHMARK(ListScrollFrames)->Unit(benchmark::kMicrosecond);

} // namespace
