// The multi-line edit's text of 20,000 lines (about 1 MB): filling and wrapping it, one character
// typed in the middle and rewrapped, a width change rewrapping everything, and row lookups by
// line and by pixel through the size map.
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "platform/headless/Headless.h"
#include "toolkit/controls/CKvMultiEditRows.h"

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
    // The same arguments each time ask the font cache for the same font. The benchmarks call this
    // inside their timed loops, so the cache lookup is part of what they measure.
    return GetFontCache()->GetFont(u"DejaVu Sans Mono", 10, 0, 0, 400, 0, 0, 0);
}

void SetTextAndWrap(benchmark::State& state)
{
    headless::Reset();
    const std::u16string text = LongText();
    for (auto _ : state) {
        // A fresh object for each iteration makes every fill start from empty rows; building and
        // destroying it is timed too.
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
    // Taken once before the loop, so the place where typing starts stays fixed while the text
    // grows.
    const int middle = rows.GetTotal() / 2;
    int typed = 0;
    for (auto _ : state) {
        // Spread over the rows around the middle, so no one row grows without bound.
        const int at = middle + (typed++ * 7919) % (middle / 2);
        // Start and end are the same, so nothing is replaced and the one character is inserted.
        rows.Replace(at, at, u"x", 1);
        rows.Wrap(Font(), nullptr, kWidth);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TypeInTheMiddle);

void RewrapAtANewWidth(benchmark::State& state)
{
    headless::Reset();
    CKvMultiEditRows rows;
    rows.Replace(0, 0, LongText().c_str(), -1);
    rows.Wrap(Font(), nullptr, kWidth);
    int width = kWidth;
    for (auto _ : state) {
        // Alternates between 520 and 400. The setup wrapped at 400, so the first iteration goes to
        // 520 and no iteration meets the width it already has.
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
        // 7919 is prime, so unless the line count is a multiple of it the steps reach every line
        // before one repeats, in scattered order. The rows must not be empty, as the count is the
        // divisor.
        step = (step + 7919) % total.lines;
        CKvTextIndex remainder;
        benchmark::DoNotOptimize(rows.Rows().FindByKey(remainder, {0, step, 0}));
        // Scales the line number to a pixel height: step 5,000 of 20,000 lines asks for a quarter
        // of the total height. The product is formed in 64 bits because lines times pixels can
        // pass the 32-bit range; the quotient stays below the total height.
        benchmark::DoNotOptimize(rows.Rows().FindByKey(
            remainder, {0, 0, int(std::int64_t(step) * total.height / total.lines)}));
    }
    // Each iteration does two lookups, one by line and one by pixel.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(LookUpByLineAndPixel);

} // namespace
