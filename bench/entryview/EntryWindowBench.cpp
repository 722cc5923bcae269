// Showing entries of the large dictionary in an entry window with a head (format, measure, the
// first paint of head and body), and scrolling the longest of them line by line to its end.
// Skips without freedict/data/en-de-freedict1.*.
#include "bench/engine/support/LargeDictionary.h"
#include "engine/dict/EntryMarkup.h"
#include "tests/entryview/QuietDictDocument.h"
#include "entryview/view/CKvEntryView.h"
#include "entryview/window/CKvEntryWnd.h"
#include "platform/headless/Headless.h"
#include "toolkit/controls/CKvScrollPanel.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

// Also the fixed iteration count of DisplayEntry, so one run shows each picked id once.
constexpr std::size_t kEntries = 1000;

// Supplies the window with headwords and entry text straight from the open dictionary context,
// while navigation, lookup and sound do nothing. It keeps a reference to the options, which have
// to outlive it.
class LargeDocument : public QuietDictDocument {
public:
    explicit LargeDocument(DocOptions& options)
        : m_options(options)
    {
        // Changes the shared context, so the flag holds for each later format through these
        // options.
        m_options.context.flags |= kContextMarkers;
    }
    void AlphaPrev(CKvBaseEntryWnd*) override { }
    void AlphaNext(CKvBaseEntryWnd*) override { }
    INT LookupWord(const WCHAR*, INT, INT, INT, INT, INT, INT, INT) override { return 0; }
    INT GetHeadword(WCHAR* buffer, INT size, INT index) override
    {
        return INT(EntrGetHeadwordText(
            m_options.context, std::uint32_t(index), buffer, std::size_t(size)));
    }
    // The last two arguments are ignored, so the text depends on the entry id and the buffer size
    // alone.
    INT GetEntryText(WCHAR* buffer, INT size, EntryId id, INT, INT) override
    {
        return INT(EntrFormatView(m_options.context, FormatRequest {}, id, buffer, std::size_t(size)));
    }
    bool HasSound(EntryId) override { return false; }
    INT GetSlotTableIndex() const override { return m_options.context.setIndex; }

private:
    DocOptions& m_options;
};

// Holds what one case needs, from dictionaries to window, and takes it down in the destructor. The
// options are declared before the document that refers to them, so they are destroyed after it.
struct Display {
    DocOptions options;
    std::unique_ptr<LargeDocument> document;
    std::vector<EntryId> ids;
    CKvEntryWnd* window = nullptr;

    bool Open(INT height = 700, bool head = true)
    {
        // Set before any window is created, so fontconfig reads the test fonts' configuration and
        // text measures do not depend on the fonts installed on the machine.
        setenv("FONTCONFIG_FILE", PDK_PLATFORM_TEST_FONTS, 1);
        if (!benchdata::OpenLargeDocument(options, "en-de-freedict1.lld"))
            return false;
        document = std::make_unique<LargeDocument>(options);
        CKvDictDocumentI::SetCurrent(document.get());
        const int slot = benchdata::LargestSlot(options.context);
        const std::uint32_t entries = DictGetSet(options.context.setIndex)->slots[slot].entryCount;
        // Steps through the entries in strides of 7919 and never picks number 0. With 50,000
        // entries, i = 7 gives 55433 % 49999 + 1 = 5435. With fewer than two entries the list
        // stays empty.
        for (std::size_t i = 0; i < kEntries && entries > 1; ++i)
            ids.push_back(EntryIdMake(0, slot, 1 + std::uint32_t(i * 7919u % (entries - 1))));
        headless::Reset();
        auto* frame = new CKvWndSimple(0, nullptr);
        frame->CreateEx(
            0, u"", u"frame", WS_POPUP | WS_VISIBLE, RECT {0, 0, 600, height}, nullptr);
        CKvEntryWndSetup setup;
        setup.split = head;
        setup.dividerPos = 40;
        window = MakeEntryWnd(1, setup);
        window->Create(RECT {0, 0, 600, height}, frame, u"", u"EntryWnd", WS_CHILD | WS_VISIBLE);
        // The setup is used twice: to make the window object, and again here once the window has
        // been created.
        ApplyEntryWndSetup(*window, setup);
        return true;
    }
    ~Display()
    {
        // The order matters: the windows go first, while the document they draw from is still
        // current, and the dictionaries are closed last. A null document means that opening failed
        // and there is nothing to close.
        headless::Reset();
        CKvDictDocumentI::SetCurrent(nullptr);
        if (document)
            benchdata::CloseLargeDocument(options);
    }
};

void DisplayEntry(benchmark::State& state)
{
    Display display;
    if (!display.Open()) {
        state.SkipWithError("data/en-de-freedict1.lld is not built (make_freedict_data)");
        return;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        display.window->DisplayEntry(display.ids[next], 1);
        // Handles the pending work, paints included, before the iteration ends; otherwise part of
        // the cost would fall into a later one.
        headless::RunUntilIdle();
        next = (next + 1) % display.ids.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("per entry: format, measure, first paint of head and body");
}
BENCHMARK(DisplayEntry)->Unit(benchmark::kMicrosecond)->Iterations(kEntries);

void ScrollTheLongestEntry(benchmark::State& state)
{
    Display display;
    // A low window without a head, so the longest entry scrolls through many screens.
    if (!display.Open(120, false)) {
        state.SkipWithError("data/en-de-freedict1.lld is not built (make_freedict_data)");
        return;
    }
    EntryId longest = 0;
    std::size_t longestLength = 0;
    std::vector<WCHAR> buffer(CKvBaseEntryWnd::kDefaultCapacity);
    // Picks by the length of the formatted text, not by its height on screen. On equal lengths the
    // first one found stays.
    for (const EntryId id : display.ids) {
        const auto length = std::size_t(display.document->GetEntryText(
            buffer.data(), INT(buffer.size()), id, -1, 0));
        if (length > longestLength) {
            longestLength = length;
            longest = id;
        }
    }
    display.window->DisplayEntry(longest, 1);
    headless::RunUntilIdle();
    CKvEntryView* body = display.window->GetBodyView();
    CKvScrollPanel* panel = display.window->GetBodyScrollPanel();
    INT minimum = 0;
    INT maximum = 0;
    panel->GetRange(1, &minimum, &maximum);
    // At least 1, so the position moves even if the panel reports no line step.
    const INT step = std::max(1, panel->GetLineStep(1));
    // The range's maximum is inclusive, so the content is maximum + 1 high. With a maximum of 999
    // and a page of 120, the last position is 880; an entry that fits the page gives 0.
    const INT last = std::max(0, maximum + 1 - panel->GetPage(1));
    INT y = 0;
    std::int64_t repaints = 0;
    for (auto _ : state) {
        // Returns to the top once a full step would pass the last position. With a step of 16 and
        // a last position of 880, y goes 864, 880, 0.
        y = y + step > last ? 0 : y + step;
        body->ScrollToY(y, true);
        headless::RunUntilIdle();
        ++repaints;
    }
    state.SetItemsProcessed(repaints);
    state.counters["entryHeight"] = double(maximum + 1);
    state.SetLabel("per line-step repaint of the longest of the entries");
}
// The fixed count makes the average cover the same sequence of positions in each run, starting
// over from the top when the entry is shorter than that.
BENCHMARK(ScrollTheLongestEntry)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
