/*
 * Measures reading entries back from a dictionary of generated records: one benchmark fetches only
 * the headwords, the other reads whole records and frees them. Entries are generated in memory,
 * built into one file in the temporary folder and opened as a container that both benchmarks
 * share. The first call of Dictionary() does this work, ahead of the timed loops. If building,
 * writing or opening fails, the benchmarks report an error instead of timing anything.
 */
#include "engine/files/EntryRecord.h"
#include "engine/files/LdContainer.h"
#include "engine/files/LdFormat.h"
#include "tools/entrywriter/EntryRecordWriter.h"
#include "tools/ldbuilder/DataFileWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Must stay at or below 26^4 = 456976, the number of different four-letter endings; beyond that
// the generated headwords would repeat.
constexpr std::uint32_t kEntryCount = 200000;

// Headwords in index order ("waaaa", "waaab", ...), each entry with a pronunciation, a word class
// and two senses of a translation, a description and a sample pair.
std::vector<EntryDictionaryItem> GenerateEntries()
{
    std::vector<EntryDictionaryItem> entries;
    entries.reserve(kEntryCount);
    for (std::uint32_t n = 0; n < kEntryCount; ++n) {
        std::string headword = "w";
        // Takes the base-26 digits of n from the lowest up and inserts each right after the "w",
        // so the highest digit ends up first and the words sort as n does: 27 gives "waabb".
        for (std::uint32_t rest = n, i = 0; i < 4; ++i, rest /= 26)
            headword.insert(1, 1, static_cast<char>('a' + rest % 26));
        EntrySource entry;
        EntrySourcePart& part = entry.parts.emplace_back();
        part.texts[0] = headword;
        part.texts[4] = "noun";
        part.texts[17] = "'" + headword + "'";
        for (int sense = 0; sense < 2; ++sense) {
            // The reference is good for this round only, since the next emplace_back may move the
            // groups.
            EntrySourceGroup& group = entry.groups.emplace_back();
            EntrySourceSense& block = group.senses[1].emplace();
            block.fields[0] = "translation of " + headword;
            block.fields[1] = "a description";
            EntrySourceSubList& samples = block.subLists[3].emplace();
            samples.translations.resize(1);
            samples.translations[0].pairs = {{"a sample with " + headword, "ein Beispiel"}};
        }
        entries.push_back({headword, std::move(entry)});
    }
    return entries;
}

// The dictionary is built once per run into the temporary folder and removed at exit.
class BenchDictionary {
public:
    BenchDictionary()
    {
        m_path = (std::filesystem::temp_directory_path() / "pandrik-entry-bench.ld").string();
        EntrySource title;
        title.parts.emplace_back().texts[0] = "?bench";
        LdBuildOptions options;
        options.keyStringA = "Qz7#mK!p";
        options.keyStringB = "second-key";
        auto bytes = BuildEntryDictionary(title, GenerateEntries(), options);
        std::u16string widePath(m_path.begin(), m_path.end());
        // The order matters: the bytes are used only if the build succeeded, and the file is
        // opened only once it is written. A failure at any step leaves Ok() false.
        m_ok = bytes && WriteWholeFile(widePath, *bytes)
            && LdOpen(m_container, m_path.c_str(), kLdOpenDirectTable | kLdOpenOffsetsInMemory)
                == 0;
    }
    ~BenchDictionary()
    {
        // Closed before the removal, because some systems refuse to delete an open file.
        LdClose(m_container);
        std::remove(m_path.c_str());
    }

    bool Ok() const { return m_ok; }
    LdContainer& Container() { return m_container; }

private:
    std::string m_path;
    LdContainer m_container;
    bool m_ok = false;
};

// A function-local static, so repeated runs of the benchmark functions reuse one build.
BenchDictionary& Dictionary()
{
    static BenchDictionary dictionary;
    return dictionary;
}

void BM_EntrHeadwordInIndexOrder(benchmark::State& state)
{
    BenchDictionary& dictionary = Dictionary();
    if (!dictionary.Ok()) {
        state.SkipWithError("the dictionary was not built");
        return;
    }
    char out[64];
    for (auto _ : state) {
        for (std::uint32_t n = 1; n <= kEntryCount; ++n)
            benchmark::DoNotOptimize(EntrHeadword(dictionary.Container(), n, out, sizeof(out)));
    }
    // One iteration is a pass over all entries, so the time shown is for 200000 headwords while
    // the item rate counts single ones.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntryCount);
}
BENCHMARK(BM_EntrHeadwordInIndexOrder)->Unit(benchmark::kMillisecond);

void BM_EntrReadWholeEntries(benchmark::State& state)
{
    BenchDictionary& dictionary = Dictionary();
    if (!dictionary.Ok()) {
        state.SkipWithError("the dictionary was not built");
        return;
    }
    for (auto _ : state) {
        for (std::uint32_t n = 1; n <= kEntryCount; ++n) {
            EntryRecord* record = EntrRead(dictionary.Container(), n, kEntrReadAll);
            // Passed as a value: the read-write form of DoNotOptimize may clobber a pointer that
            // is used afterwards.
            benchmark::DoNotOptimize(static_cast<const EntryRecord*>(record));
            // Freed inside the timed loop, so the figure covers reading and releasing, and records
            // don't pile up over a pass.
            EntrFreeRecord(record);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntryCount);
}
BENCHMARK(BM_EntrReadWholeEntries)->Unit(benchmark::kMillisecond);

} // namespace
