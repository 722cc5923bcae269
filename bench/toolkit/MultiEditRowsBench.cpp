// The multi-line edit's text of 20,000 lines (about 1 MB): filling and wrapping it, one character
// typed in the middle and rewrapped (and, in the edit, painted), a width change rewrapping
// everything, and row lookups by line and by pixel through the size map.
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "platform/headless/Headless.h"
#include "toolkit/controls/CKvMultiEdit.h"
#include "toolkit/controls/CKvMultiEditRows.h"
#include "toolkit/core/CKvWndSimple.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kLines = 20000;
constexpr int kWidth = 400;

std::u16string LongText()
{
    std::u16string text;
    for (int line = 0; line < kLines; ++line) {
        text += u"Line " + std::u16string(1, char16_t(u'a' + line % 26));
        text += u" of a long text that wraps into a few displayed lines at four hundred pixels\n";
    }
    return text;
}

CKvFont* Font()
{
    return GetFontCache()->GetFont(u"DejaVu Sans Mono", 10, 0, 0, 400, 0, 0, 0);
}

void SetTextAndWrap(benchmark::State& state)
{
    headless::Reset();
    const std::u16string text = LongText();
    for (auto _ : state) {
        CKvMultiEditRows rows;
        rows.Replace(0, 0, text.c_str(), -1);
        rows.Wrap(Font(), nullptr, kWidth);
        benchmark::DoNotOptimize(rows.GetLineCount());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SetTextAndWrap)->Unit(benchmark::kMillisecond);

void TypeInTheMiddle(benchmark::State& state)
{
    headless::Reset();
    CKvMultiEditRows rows;
    rows.Replace(0, 0, LongText().c_str(), -1);
    rows.Wrap(Font(), nullptr, kWidth);
    const int middle = rows.GetTotal() / 2;
    int typed = 0;
    for (auto _ : state) {
        // Spread over the rows around the middle, so no one row grows without bound.
        const int at = middle + (typed++ * 7919) % (middle / 2);
        rows.Replace(at, at, u"x", 1);
        rows.Wrap(Font(), nullptr, kWidth);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TypeInTheMiddle);

void TypeInTheMiddleAndPaint(benchmark::State& state)
{
    headless::Reset();
    auto* frame = new CKvWndSimple(0, nullptr);
    frame->CreateEx(0, u"", u"frame", WS_POPUP | WS_VISIBLE, RECT {0, 0, 500, 400}, nullptr);
    auto* edit = new CKvMultiEdit(0, nullptr);
    edit->SetFont(Font(), false, 0);
    edit->Create(RECT {0, 0, kWidth + 20, 380}, frame, WS_VISIBLE);
    edit->SetText(LongText().c_str(), false);
    const int middle = edit->GetTextLength() / 2;
    edit->SetSelection(middle, middle);
    edit->UpdateWindow();
    for (auto _ : state) {
        edit->InsertText(u"x");
        edit->UpdateWindow();
    }
    state.SetItemsProcessed(state.iterations());
    headless::Reset();
}
BENCHMARK(TypeInTheMiddleAndPaint);

void RewrapAtANewWidth(benchmark::State& state)
{
    headless::Reset();
    CKvMultiEditRows rows;
    rows.Replace(0, 0, LongText().c_str(), -1);
    rows.Wrap(Font(), nullptr, kWidth);
    int width = kWidth;
    for (auto _ : state) {
        width = width == kWidth ? kWidth + 120 : kWidth;
        rows.RewrapAll();
        rows.Wrap(Font(), nullptr, width);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RewrapAtANewWidth)->Unit(benchmark::kMillisecond);

void LookUpByLineAndPixel(benchmark::State& state)
{
    headless::Reset();
    CKvMultiEditRows rows;
    rows.Replace(0, 0, LongText().c_str(), -1);
    rows.Wrap(Font(), nullptr, kWidth);
    const CKvTextIndex total = rows.Rows().GetSize();
    int step = 0;
    for (auto _ : state) {
        step = (step + 7919) % total.lines;
        CKvTextIndex remainder;
        benchmark::DoNotOptimize(rows.Rows().FindByKey(remainder, {0, step, 0}));
        benchmark::DoNotOptimize(rows.Rows().FindByKey(
            remainder, {0, 0, int(std::int64_t(step) * total.height / total.lines)}));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(LookUpByLineAndPixel);

} // namespace
