// Full-text queries per query on the large dictionary and its ".ftx" (freedict/data/en-de-freedict*,
// built by the target make_freedict_data): one word (common and rare), two words with "AND", a
// phrase of two words, and a word typed letter by letter as the word search runs it with full
// text on. The run skips when the dictionary is absent.

#include "bench/engine/support/LargeDictionary.h"
#include "engine/search/DictContext.h"
#include "engine/search/FullTextQuery.h"
#include "engine/search/WordSearch.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_FullTextQuery(benchmark::State& state, const char16_t* query)
{
    DocOptions options;
    if (!benchdata::OpenLargeDocument(options, "en-de-freedict1.ftx")) {
        state.SkipWithError("freedict/data/en-de-freedict1.ftx is not built");
        return;
    }
    DictContext& context = options.context;
    context.searchFlags |= kSearchFullText;
    for (auto _ : state)
        benchmark::DoNotOptimize(FtxSearch(context, kFtxOptionBothDirections, query, u"", u""));
    state.counters["entries"] = context.hitCount;
    benchdata::CloseLargeDocument(options);
}
BENCHMARK_CAPTURE(BM_FullTextQuery, common, u"the")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FullTextQuery, rare, u"aardvark")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FullTextQuery, and, u"house AND garden")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FullTextQuery, phrase, u"fire brigade")->Unit(benchmark::kMicrosecond);

// The prefixes of a word as the typed-word lookup searches them with full text on.
void BM_FullTextTypedPrefixes(benchmark::State& state)
{
    DocOptions options;
    if (!benchdata::OpenLargeDocument(options, "en-de-freedict1.ftx")) {
        state.SkipWithError("freedict/data/en-de-freedict1.ftx is not built");
        return;
    }
    DictContext& context = options.context;
    context.searchFlags |= kSearchFullText;
    const std::u16string word = u"government";
    std::vector<std::uint32_t> ids;
    for (auto _ : state) {
        for (std::size_t length = 1; length <= word.size(); ++length)
            benchmark::DoNotOptimize(DictSearchWord(context, word.substr(0, length), 0, ids));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(word.size()));
    benchdata::CloseLargeDocument(options);
}
BENCHMARK(BM_FullTextTypedPrefixes)->Unit(benchmark::kMicrosecond);

} // namespace
