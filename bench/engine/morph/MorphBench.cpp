/*
 * Times morphological lookup, form generation, table filling and file loading on files built from
 * the sample sources. Each data file is built on first request, written to the temporary folder
 * and remembered by path in a function-local static; the benchmarks ask for the path before their
 * loops, so building is not timed. The analysis cases share one loop and differ in the file they
 * read and in whether the page tables are reset before each lookup. Words are encoded from UTF-16
 * into engine text before they reach the engine.
 */
#include "engine/morph/MorphAnalysis.h"
#include "engine/morph/MorphLookup.h"
#include "engine/morph/MorphSynthesis.h"
#include "engine/morph/MorphTables.h"
#include "engine/morph/MorphologyFile.h"
#include "engine/morph/ParadigmFile.h"
#include "engine/search/MorfMakeTabs.h"
#include "engine/text/EngineText.h"
#include "platform/base/Utf.h"
#include "platform/fs/FileApi.h"
#include "tools/ldbuilder/DataFileWriter.h"
#include "tools/morphbuilder/MorphBuilder.h"
#include "tools/morphbuilder/ParadigmAssembler.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kLargeLexiconStems = 100000;

// A file that cannot be opened gives an empty string, not an error.
std::string Source(const std::string& name)
{
    std::ifstream in(std::string(PANDRIK_SAMPLE_DIR) + "/morf/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The name is appended without a separator, which works because GetTempPathW returns a folder that
// ends in one. The zeroed buffer leaves an empty folder if the call writes nothing, and the name
// is then relative.
std::string TempFile(const std::string& name)
{
    char16_t folder[512] = {};
    GetTempPathW(512, reinterpret_cast<LPWSTR>(folder));
    return WideToUtf8(folder) + name;
}

std::string Written(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const std::string path = TempFile(name);
    WriteWholeFile(Utf8ToWide(path), bytes);
    return path;
}

// A source that fails to build becomes zero bytes, which Written stores like any other content.
std::vector<std::uint8_t> BuildOrEmpty(const std::string& source)
{
    auto built = BuildMorphologyFile(source);
    return built ? *built : std::vector<std::uint8_t> {};
}

// The static is initialised by the first caller and shared by the later ones. The file name is
// fixed, so the next run writes over the same file.
const std::string& GermanFile()
{
    static const std::string path
        = Written("pandrik_bench_de.pdk", BuildOrEmpty(Source("kvmf_de.morph")));
    return path;
}

// Kept apart from GermanFile so that the build of 100,000 stems is paid when a large case runs,
// and once for the warm and cold cases together.
const std::string& LargeFile()
{
    static const std::string path = Written("pandrik_bench_large.pdk",
        BuildOrEmpty(GenerateLargeLexicon(Source("kvmf_de.morph"), kLargeLexiconStems)));
    return path;
}

// Inflected forms of the German sample, in engine text.
std::vector<std::string> GermanWords()
{
    std::vector<std::string> words;
    // Each letter here is a single UTF-16 unit, which lets the inner loop encode unit by unit. A
    // character outside the basic plane would arrive as two surrogates.
    for (const char16_t* w : {u"Häuser", u"Männern", u"Haustüren", u"gemacht", u"ging", u"gegangen",
             u"nimmt", u"sahen", u"größer", u"Kindern", u"spielst", u"Frauen"}) {
        // The limit passed to the encoder is one byte short of the buffer's end, which keeps room
        // for the closing zero.
        char text[64];
        char* end = text;
        for (const char16_t* p = w; *p; ++p)
            end = TextEncodeChar(end, *p, text + sizeof text - 1);
        *end = 0;
        words.emplace_back(text);
    }
    return words;
}

// Resets the three tables together, so that none of them still lists a page as loaded. The file
// stays open and the operating system's own file cache is untouched, so a cold lookup does not
// have to mean a disk access.
void DropPageCache(MorphologyFile& file)
{
    std::fill(file.pageMap.begin(), file.pageMap.end(), kPageNotLoaded);
    file.stamps.fill(0);
    file.slotPages.fill(kPageNotLoaded);
}

void Analyse(benchmark::State& state, const std::string& path, bool cold)
{
    MorphologyFile file;
    if (LoadMorphologyFile(path.c_str(), file) != 0) {
        state.SkipWithError("the morphology file did not load");
        return;
    }
    const std::vector<std::string> words = GermanWords();
    MorphWork work;
    std::size_t i = 0;
    for (auto _ : state) {
        // The reset runs inside the timed part, so the cold figure includes refilling these tables
        // as well as the lookup.
        if (cold)
            DropPageCache(file);
        // The index runs on and wraps by the remainder: with 12 words, lookup 12 takes the first
        // word again. The work object is reused, so its construction is not timed.
        benchmark::DoNotOptimize(
            LookupWithMorphology(words[i++ % words.size()].c_str(), file, work));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_AnalyseGermanSample(benchmark::State& state)
{
    Analyse(state, GermanFile(), false);
}
void BM_AnalyseLargeLexiconWarm(benchmark::State& state)
{
    Analyse(state, LargeFile(), false);
}
void BM_AnalyseLargeLexiconCold(benchmark::State& state)
{
    Analyse(state, LargeFile(), true);
}

void BM_SynthesiseFullParadigm(benchmark::State& state)
{
    MorphologyFile file;
    LoadMorphologyFile(GermanFile().c_str(), file);
    MorphWork work;
    char word[32];
    char* end = word;
    for (const char16_t* p = u"Häuser"; *p; ++p)
        end = TextEncodeChar(end, *p, word + sizeof word - 1);
    *end = 0;
    // This single lookup fills the work object that every iteration then generates from, so
    // analysis stays out of the timing. A result of zero leaves nothing to generate from.
    if (LookupWithMorphology(word, file, work) == 0) {
        state.SkipWithError("no candidate");
        return;
    }
    const std::uint32_t wanted[2] = {0x1, 0};
    char list[kFormListBytes];
    for (auto _ : state)
        benchmark::DoNotOptimize(GenerateCandidateForms(file, work, 0, wanted, list, sizeof list));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Replaces font measuring by fixed arithmetic, 8 units per byte and 16 high, so "gehen" measures
// 40 by 16 and no font affects the result.
void Measure(int* width, int* height, const char* text, int, void*)
{
    *width = static_cast<int>(std::strlen(text)) * 8;
    *height = 16;
}

void BM_FillTabsOfOneWord(benchmark::State& state)
{
    MorphologyFile morphology;
    LoadMorphologyFile(GermanFile().c_str(), morphology);
    auto image = AssembleParadigm(Source("kvmf_de.paradigm"));
    if (!image) {
        state.SkipWithError("the paradigm source did not assemble");
        return;
    }
    const std::string lb = Written("pandrik_bench_de.mdf", WriteParadigmFile(*image));
    ParadigmFile paradigm;
    OpenParadigmFile(lb.c_str(), paradigm, &morphology);
    std::vector<char> text(kTextAreaBytes);
    std::uint8_t metrics[kLayoutMetricsBytes] = {50, 50, 0, 15, 10, 10, 0, 15, 8, 0, 0};
    for (auto _ : state) {
        // Each round gets a new context, so no tabs from the round before are carried over; its
        // allocation is timed too. The context holds plain pointers to the files, text area and
        // metrics, which are declared outside the loop and outlive it.
        auto context = std::make_unique<TableContext>();
        context->morphology = &morphology;
        context->paradigm = &paradigm;
        context->textArea = text.data();
        context->metrics = metrics;
        context->callbacks.measure = Measure;
        MorfMakeTabs(*context, "gehen", nullptr, nullptr);
        RunTabStatements(*context, "gehen");
        int width = 0;
        int height = 0;
        int first = 0;
        int heights[kMaxTabs];
        benchmark::DoNotOptimize(MorfFillTabs(*context, &width, &height, &first, heights));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_LoadMorphologyFile(benchmark::State& state)
{
    const std::string& path = GermanFile();
    for (auto _ : state) {
        // Declared inside the loop so that each load starts from an empty object; constructing and
        // destroying it are part of the measured time.
        MorphologyFile file;
        benchmark::DoNotOptimize(LoadMorphologyFile(path.c_str(), file));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

} // namespace

BENCHMARK(BM_AnalyseGermanSample);
BENCHMARK(BM_AnalyseLargeLexiconWarm);
BENCHMARK(BM_AnalyseLargeLexiconCold);
BENCHMARK(BM_SynthesiseFullParadigm);
BENCHMARK(BM_FillTabsOfOneWord);
BENCHMARK(BM_LoadMorphologyFile);
