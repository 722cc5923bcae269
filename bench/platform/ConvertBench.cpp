/*
 * Measures text conversion between UTF-16 and the byte encodings UTF-8 and code page 1250, at 64
 * and 4,096 characters. The helper Utf8ToWide is timed on plain ASCII, while the two Windows-style
 * functions run on mixed text from SampleText. Input and output buffers for those two are prepared
 * before the loop, so the conversion alone is timed; the helper's time includes building the
 * string it returns.
 */
#include "platform/base/CodePage.h"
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

// Text of the given length in characters: mostly ASCII with one accented letter in eight, as
// dictionary text in a Central European code page tends to be.
std::u16string SampleText(std::int64_t length)
{
    std::u16string text;
    // Positions 7, 15, 23 and so on get the accented letter, so 64 characters hold 8 of them.
    for (std::int64_t i = 0; i < length; ++i)
        text.push_back(i % 8 == 7 ? u'\u0161' : static_cast<char16_t>(u'a' + i % 26));
    return text;
}

void BM_MultiByteToWideChar(benchmark::State& state, UINT codePage)
{
    const std::u16string wide = SampleText(state.range(0));
    // Three bytes per UTF-16 unit is the most UTF-8 can need. The string is then cut to the length
    // actually written: for 64 characters, 64 bytes in code page 1250 and 72 in UTF-8.
    std::string bytes(wide.size() * 3, '\0');
    bytes.resize(static_cast<std::size_t>(
        WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(),
            static_cast<int>(bytes.size()), nullptr, nullptr)));
    std::u16string out(wide.size(), u'\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(MultiByteToWideChar(codePage, 0, bytes.data(),
            static_cast<int>(bytes.size()), out.data(), static_cast<int>(out.size())));
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK_CAPTURE(BM_MultiByteToWideChar, cp1250, 1250)->Arg(64)->Arg(4096);
BENCHMARK_CAPTURE(BM_MultiByteToWideChar, utf8, CP_UTF8)->Arg(64)->Arg(4096);

void BM_WideCharToMultiByte(benchmark::State& state, UINT codePage)
{
    const std::u16string wide = SampleText(state.range(0));
    std::string out(wide.size() * 3, '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), out.data(),
                static_cast<int>(out.size()), nullptr, nullptr));
    }
    // Counts characters, not bytes, since the output length differs between the encodings.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK_CAPTURE(BM_WideCharToMultiByte, cp1250, 1250)->Arg(64)->Arg(4096);
BENCHMARK_CAPTURE(BM_WideCharToMultiByte, utf8, CP_UTF8)->Arg(64)->Arg(4096);

} // namespace
