#include "platform/base/Utf.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_Utf8ToWide(benchmark::State& state)
{
    const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(Utf8ToWide(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Utf8ToWide)->Arg(64)->Arg(4096);

} // namespace
