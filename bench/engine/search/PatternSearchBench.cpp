// Wildcard and anagram searches over the large FreeDict-based dictionary
// (freedict/data/en-de-freedict1.lld, its first part, built by the target make_freedict_data; the
// cases skip when it is absent), with the headword cache cold (every entry read) and warm; and
// saving a user dictionary of 10,000 items.

#include "engine/dict/DictionarySet.h"
#include "engine/files/LdContainer.h"
#include "engine/search/PatternSearch.h"
#include "engine/user/UserDictionary.h"
#include "engine/user/UserItem.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr int kUserItems = 10000;

struct Query {
    const char16_t* pattern;
    std::uint32_t flags;
};

// The benchmark argument is an index into this table, so the DenseRange(0, 2) of both
// registrations has to follow the number of rows.
const Query kQueries[] = {
    {u"con*ion", kPatternWildcard}, // a literal prefix: one initial letter is scanned
    {u"*ing", kPatternWildcard}, // a leading wildcard: every entry
    {u"listen", kPatternAnagram}, // every entry
};

bool OpenLarge(int& set)
{
    const std::string folder = std::string(PDK_FREEDICT_DATA_FOLDER) + "/";
    // Checked before the engine configuration is touched, so an absent dictionary leaves nothing
    // open.
    if (!std::filesystem::exists(folder + "en-de-freedict1.lld"))
        return false;
    EngineConfig& config = DictEngineConfig();
    // The copy below brings no terminator; this fill supplies it. The folder has to be in place
    // before the set is opened, since the set names its file without a path.
    std::memset(config.dataFolders, 0, sizeof config.dataFolders);
    std::memcpy(config.dataFolders, folder.c_str(), folder.size());
    DictOpen("", nullptr);
    set = DictOpenSet("Bench:en:de:*en-de-freedict1:::", nullptr);
    return set >= 0;
}

void PatternSearch(benchmark::State& state, bool warm)
{
    const Query& query = kQueries[state.range(0)];
    int set = -1;
    if (!OpenLarge(set)) {
        state.SkipWithError("en-de-freedict1.lld is not built");
        return;
    }
    LdContainer& container = *DictGetSet(set)->Slot(0, 0)->data;
    std::uint32_t out[kPatternResultMax];
    // One untimed search fills the headword cache, so the first timed round already finds it
    // filled.
    if (warm)
        WildAnagSearch({set, 0, 0, 0}, query.pattern, out, query.flags);
    int found = 0;
    for (auto _ : state) {
        // The cache is emptied with the clock stopped: the search pays for reading the headwords
        // again, but not for the clearing.
        if (!warm) {
            state.PauseTiming();
            container.headwordCache.clear();
            state.ResumeTiming();
        }
        found = WildAnagSearch({set, 0, 0, 0}, query.pattern, out, query.flags);
        benchmark::DoNotOptimize(out);
    }
    state.counters["found"] = found;
    state.counters["entries"] = static_cast<double>(container.entryCount);
    DictClose();
}

void BM_PatternSearchCold(benchmark::State& state)
{
    PatternSearch(state, false);
}
BENCHMARK(BM_PatternSearchCold)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_PatternSearchWarm(benchmark::State& state)
{
    PatternSearch(state, true);
}
BENCHMARK(BM_PatternSearchWarm)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// One changed item, then the whole file rewritten, flushed, renamed and reopened.
void BM_SaveUserDictionary(benchmark::State& state)
{
    // The random suffix gives each run its own folder, which matters because the whole folder is
    // deleted at the end.
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("pdk-bench-user-" + std::to_string(std::random_device {}()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "bench.udx").string();
    {
        // The inner scope closes and destroys the dictionary that wrote the items before a second
        // one opens the same path, so the timed saves start from a file that was read back.
        UserDictionary dictionary;
        UsrOpen(dictionary, path.c_str(), kUserTypeDictionary);
        for (int i = 0; i < kUserItems; ++i) {
            // 7919 shares no factor with 10,000, so each number from 0 to 9999 comes up once, in
            // scattered order: i = 1 gives word7919, i = 2 gives 15838 % 10000, word5838.
            const std::string headword = "word" + std::to_string(i * 7919 % kUserItems);
            const std::uint32_t number = UsrAppendItem(dictionary, headword.c_str(), {});
            // The explicit length of 5 keeps the zero after "form" in the string; without it the
            // constructor would stop at that zero.
            UsrStoreItem(dictionary, number, nullptr, "e", std::u16string(u"form\0", 5),
                u"a translation\r\n?note = a value\r\n");
        }
        UsrClose(dictionary);
    }
    UserDictionary dictionary;
    UsrOpen(dictionary, path.c_str(), kUserTypeDictionary);
    std::uint32_t number = 1;
    for (auto _ : state) {
        UsrStoreItem(dictionary, number, nullptr, "", u"", u"changed\r\n");
        // Item numbers run from 1 to kUserItems: 1 becomes 2, and 10,000 becomes 0 + 1, the first
        // item again. Successive saves therefore change different items.
        number = number % kUserItems + 1;
        if (!SaveUserDictionary(dictionary, true))
            state.SkipWithError("the save failed");
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    UsrClose(dictionary);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveUserDictionary)->Unit(benchmark::kMillisecond);

} // namespace
