// The entry layout on the 1,000 longest entries of the large dictionary (by the length of their
// mark-up, formatted through their view once before timing): the first pass, a full paint on a
// 600-pixel-wide memory DC, and a scrolled repaint of the bottom screen from a restart point
// against one from the top; each with the real fonts and with fixed fake metrics that draw
// nothing, so layout and rasterising costs are told apart. Skips when freedict/data/en-de-freedict1.* is
// not built (target make_freedict_data).

#include "bench/engine/support/LargeDictionary.h"
#include "engine/dict/EntryMarkup.h"
#include "entryview/layout/EntryLayout.h"
#include "framework/graphics/CKvFontCache.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kEntries = 1000;
constexpr int kWidth = 600;
constexpr int kScreen = 400;

struct Corpus {
    bool ready = false;
    std::vector<std::u16string> entries;
};

// The corpus is built on the first call and shared by all three benchmarks. `tried` is set before
// the work starts, so a failed open is not attempted again: later calls return the same empty
// corpus with `ready` still false. The entries are formatted twice, first to learn their lengths
// and then to keep the text of the longest, so the texts of the whole dictionary are not held in
// memory together.
const Corpus& LongestEntries()
{
    static Corpus corpus;
    static bool tried = false;
    if (tried)
        return corpus;
    tried = true;
    setenv("FONTCONFIG_FILE", PDK_PLATFORM_TEST_FONTS, 1);
    // Static because `context` below refers into it, and so that the opened document outlives this
    // call.
    static DocOptions options;
    if (!benchdata::OpenLargeDocument(options, "en-de-freedict1.lld"))
        return corpus;
    DictContext& context = options.context;
    context.flags |= kContextMarkers;
    const int slot = benchdata::LargestSlot(context);
    const std::uint32_t count = DictGetSet(context.setIndex)->slots[slot].entryCount;
    std::vector<std::pair<std::size_t, std::uint32_t>> lengths;
    // One buffer of 262,144 UTF-16 units serves both passes. The returned length, not a
    // terminator, decides how much of it is copied into the corpus.
    std::vector<char16_t> out(1 << 18);
    for (std::uint32_t number = 1; number < count; ++number) {
        const std::size_t length = EntrFormatView(context, FormatRequest {},
            EntryIdMake(0, slot, number), out.data(), out.size());
        lengths.emplace_back(length, number);
    }
    // With fewer than 1,000 entries `keep` drops to the number there are, which keeps the middle
    // iterator of partial_sort inside the vector. After the sort the first `keep` pairs are in
    // order, longest first, and the rest are in no defined order.
    const std::size_t keep = std::min(kEntries, lengths.size());
    std::partial_sort(lengths.begin(), lengths.begin() + std::ptrdiff_t(keep), lengths.end(),
        [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < keep; ++i) {
        const std::size_t length = EntrFormatView(context, FormatRequest {},
            EntryIdMake(0, slot, lengths[i].second), out.data(), out.size());
        corpus.entries.emplace_back(out.data(), length);
    }
    corpus.ready = !corpus.entries.empty();
    return corpus;
}

// Fixed metrics, nothing drawn.
void FakeCallbacks(EntryLayoutState& state)
{
    LayoutCallbacks& c = state.callbacks;
    // The fake font is a small number cast to a pointer and must not be dereferenced. Styles with
    // the same font key get the same value, and the added 1 keeps key 0 from becoming a null
    // pointer.
    c.createFont = [](KvLayoutState*, CKvFont*, UINT style) {
        return reinterpret_cast<CKvFont*>(std::uintptr_t(1 + (style & kStyleFontKeyMask)));
    };
    c.releaseFont = nullptr;
    c.selectFont = [](KvLayoutState*, CKvFont*) {};
    c.makeColour = [](KvLayoutState*, int r, int g, int b) { return LayoutColour(RGB(r, g, b)); };
    c.setTextColour = [](KvLayoutState*, LayoutColour) {};
    c.setBackColour = [](KvLayoutState*, LayoutColour) {};
    // Width grows by 7 for each character while the other two values stay fixed: a run of 10
    // characters gives 70, 16 and 12.
    c.measureRun = [](KvLayoutState*, const WCHAR*, std::int32_t length, LayoutExtent* e) {
        *e = LayoutExtent {7 * length, 16, 12};
    };
    c.drawRun = [](KvLayoutState*, INT, INT, INT, const WCHAR*, INT) {};
    c.drawObject = [](KvLayoutState*, const LayoutBox*, int, const char*, std::uint32_t, int count,
                       LayoutExtent* e) { *e = LayoutExtent {12 * count, 10, 10}; };
    c.frameRect = c.fillRect = c.fillSolid = [](KvLayoutState*, const LayoutBox*, LayoutColour) {};
    // The host holds font and text-out pointers of its own, so these are replaced too; otherwise a
    // call through the host would bypass the fakes. Surface calls this after
    // LayoutInitGdiCallbacks, so the fakes win over what that set.
    state.host->selectFont = c.createFont;
    state.host->textOut = c.drawRun;
}

int g_fontsMade = 0;
// The font function found on the host before CountingCreate took its place. It is set when a real
// Surface is built and, like the counter, is shared by all surfaces, so two live ones would mix
// their counts.
KvLayoutSelectFont g_realCreate = nullptr;

CKvFont* CountingCreate(KvLayoutState* host, CKvFont* base, UINT style)
{
    ++g_fontsMade;
    return g_realCreate(host, base, style);
}

// A layout state on a 600-pixel-wide memory DC, real or fake.
class Surface {
public:
    explicit Surface(bool real)
    {
        SetTextAntialiasing(true);
        m_state.buffers = std::make_unique<EntryLayoutBuffers>(kEntryRestartCapacity,
            kEntryWordCapacity, kEntryObjectCapacity, kEntryHighlightCapacity);
        // The bitmap is made compatible with a display DC because a fresh memory DC holds a 1 x 1
        // monochrome bitmap, and a bitmap compatible with that would be monochrome too.
        const HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
        m_bitmap = CreateCompatibleBitmap(screen, kWidth, kScreen);
        DeleteDC(screen);
        m_dc = CreateCompatibleDC(nullptr);
        m_previous = SelectObject(m_dc, m_bitmap);
        LayoutInitGdiCallbacks(&m_state, nullptr);
        if (real) {
            // The old pointer must be saved before the replacement goes in, or CountingCreate
            // would forward to itself without end.
            g_realCreate = m_state.host->selectFont;
            m_state.host->selectFont = &CountingCreate;
            m_state.baseFont
                = GetFontCache()->GetFont(u"DejaVu Sans", 10, 0, 0, FW_NORMAL, 0, 0, 0, -1);
        } else {
            FakeCallbacks(m_state);
        }
        m_state.drawFlags = 0x22;
        m_state.marginLeft = 5;
        // Cleared last, so the count starts at zero for this surface and leaves out anything made
        // during set-up.
        g_fontsMade = 0;
    }
    // The layout state is freed while its DC still exists. The first bitmap then goes back into
    // the DC, since a bitmap cannot be deleted properly while it is selected.
    ~Surface()
    {
        LayoutFree(&m_state);
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // The first pass; returns the entry's height.
    std::int32_t Measure(const std::u16string& text, std::int32_t height)
    {
        const RECT rect {0, 0, kWidth, height};
        LayoutBeginPaint(&m_state, &rect, m_dc);
        LayoutReset(&m_state);
        m_state.scrollY = 0;
        // Kept for Paint, which starts from the same body position without reading the header
        // again.
        m_body = LayoutReadEntryHeader(&m_state, text.c_str());
        return LayoutEntry(&m_state, text.c_str(), m_body, kLayoutFirstPass);
    }
    // Needs a Measure of the same text just before it: `m_body`, the paint rectangle and the DC
    // all come from that call, and text from another entry would be laid out from the wrong
    // position.
    void Paint(const std::u16string& text, std::int32_t scroll, std::uint32_t flags)
    {
        m_state.scrollY = scroll;
        LayoutEntry(&m_state, text.c_str(), m_body, kLayoutRecordItems | flags);
    }
    EntryLayoutState& State() { return m_state; }

private:
    EntryLayoutState m_state;
    HBITMAP m_bitmap = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_previous = nullptr;
    std::int32_t m_body = 0;
};

// Called before the timing loop, so the first call also pays for building the corpus outside the
// measured time.
bool Ready(benchmark::State& state)
{
    if (LongestEntries().ready)
        return true;
    state.SkipWithError("data/en-de-freedict1.lld is not built");
    return false;
}

void Report(benchmark::State& state, Surface& surface)
{
    // One iteration covers the whole corpus, so the divisor is iterations times entries. The
    // inverted rate is elapsed seconds per entry: 10 iterations over 1,000 entries in 2 s give
    // 0.0002, which is 200 microseconds.
    const double entries = double(state.iterations()) * double(LongestEntries().entries.size());
    state.counters["per_entry_us"] = benchmark::Counter(
        entries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Stays 0 for a fake surface, where CountingCreate is not installed.
    state.counters["fonts_made"] = g_fontsMade;
    state.counters["fonts_kept"] = surface.State().fontCount;
}

void BM_FirstPass(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Surface surface(state.range(0) == 1);
    for (auto _ : state)
        for (const std::u16string& text : LongestEntries().entries)
            benchmark::DoNotOptimize(surface.Measure(text, kScreen));
    Report(state, surface);
}
BENCHMARK(BM_FirstPass)->ArgName("real")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FullPaint(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Surface surface(state.range(0) == 1);
    std::int64_t tallest = 0;
    for (auto _ : state)
        for (const std::u16string& text : LongestEntries().entries) {
            state.PauseTiming();
            // The paint below reuses this rectangle. Its height of 1,048,576 pixels, in place of
            // one screen, lets the paint run past the first 400 pixels to the end of the entry.
            // The measuring itself is kept out of the timing.
            const std::int32_t height = surface.Measure(text, 1 << 20);
            tallest = std::max<std::int64_t>(tallest, height);
            state.ResumeTiming();
            surface.Paint(text, 0, 0);
        }
    Report(state, surface);
    state.counters["tallest_px"] = double(tallest);
}
BENCHMARK(BM_FullPaint)->ArgName("real")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The bottom screen of each entry: from the last restart point above it (range 1 = 0), or laid
// out from the top (flag 8 starts there; the entries hold no "|Ix").
void BM_ScrolledRepaint(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Surface surface(state.range(0) == 1);
    const bool fromTop = state.range(1) == 1;
    for (auto _ : state)
        for (const std::u16string& text : LongestEntries().entries) {
            state.PauseTiming();
            const std::int32_t height = surface.Measure(text, kScreen);
            state.ResumeTiming();
            // An entry 1,000 pixels tall is painted from scroll position 600, and one of 250
            // pixels from 0, because the difference is not allowed to go negative.
            surface.Paint(text, std::max(0, height - kScreen),
                fromTop ? kLayoutStopAtShortForm : 0);
        }
    Report(state, surface);
}
BENCHMARK(BM_ScrolledRepaint)
    ->ArgNames({"real", "from_top"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
