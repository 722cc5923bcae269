// The document's road of a typed word: opening the set through the settings (folders, set rows,
// the set found on disk), and typed-word lookups, each formatted through the quick view
// (EntrLookupAndFormat), per lookup, with full text off and on (the search flag of "OptFind").

#include "bench/engine/support/LargeDictionary.h"
#include "engine/doc/DocFormat.h"
#include "engine/search/DictContext.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kLookups = 10000;

void BM_DocOpenDictionaries(benchmark::State& state)
{
    for (auto _ : state) {
        DocOptions options;
        if (!benchdata::OpenLargeDocument(options, "en-de-freedict1.lld")) {
            state.SkipWithError("freedict/data/en-de-freedict1.lld is not built");
            return;
        }
        benchdata::CloseLargeDocument(options);
    }
}
BENCHMARK(BM_DocOpenDictionaries)->Unit(benchmark::kMillisecond);

// Argument: 0 full text off, 1 on.
void BM_TypedWordLookupAndFormat(benchmark::State& state)
{
    DocOptions options;
    if (!benchdata::OpenLargeDocument(options, "en-de-freedict1.lld")) {
        state.SkipWithError("freedict/data/en-de-freedict1.lld is not built");
        return;
    }
    DictContext& context = options.context;
    if (state.range(0) != 0)
        context.searchFlags |= kSearchFullText;
    else
        context.searchFlags &= ~kSearchFullText;
    std::vector<std::u16string> words;
    for (const std::string& word : benchdata::SpreadHeadwords(context, kLookups))
        words.push_back(benchdata::Wide(word));
    std::vector<char16_t> markup(65536);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EntrLookupAndFormat(context, words[next], markup, false));
        next = (next + 1) % words.size();
    }
    benchdata::CloseLargeDocument(options);
}
BENCHMARK(BM_TypedWordLookupAndFormat)
    ->ArgName("fulltext")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kLookups)
    ->Unit(benchmark::kMicrosecond);

} // namespace
