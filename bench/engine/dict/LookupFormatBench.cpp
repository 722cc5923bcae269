// Opening a dictionary set and looking words up, each lookup followed by formatting the found
// entry through its view. The large dictionary is the first part of the FreeDict English-German
// conversion (freedict/data/en-de-freedict1.lld, built by the target make_freedict_data); its
// cases skip when it is absent. The sample dictionary runs always.

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/dict/InstalledFiles.h"
#include "engine/files/EntryRecord.h"
#include "engine/files/LdContainer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kLookups = 10000;

const char* const kDictionaries[] = {"en-de-sample", "en-de-freedict1"};

// The peak resident memory of the process in kilobytes (0 where the system does not tell).
double PeakMemoryKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6));
    }
    return 0;
}

bool OpenSet(const std::string& name, int& set)
{
    const std::string folder
        = std::string(name == "en-de-sample" ? PDK_DATA_FOLDER : PDK_FREEDICT_DATA_FOLDER) + "/";
    if (!std::filesystem::exists(folder + name + ".lld"))
        return false;
    EngineConfig& config = DictEngineConfig();
    std::memset(config.dataFolders, 0, sizeof config.dataFolders);
    std::memcpy(config.dataFolders, folder.c_str(), folder.size());
    char installed[kInstalledListSize];
    DictScanInstalled(config.dataFolders, nullptr, installed);
    std::string list;
    for (const char* item = installed; *item; item += std::strlen(item) + 1)
        list += std::string(item) + ";";
    DictOpen(list.c_str(), nullptr);
    set = DictOpenSet(("Bench:en:de:*" + name).c_str(), nullptr);
    return set >= 0;
}

void BM_OpenDictionary(benchmark::State& state)
{
    const std::string name = kDictionaries[state.range(0)];
    for (auto _ : state) {
        int set = -1;
        if (!OpenSet(name, set)) {
            state.SkipWithError((name + ".lld is not built").c_str());
            return;
        }
        char sets[kDictSetListSize];
        state.counters["sets_offered"] = DictBuildSetList("", "en", sets);
        DictClose();
    }
    state.counters["peak_kB"] = PeakMemoryKilobytes();
}
BENCHMARK(BM_OpenDictionary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One operation: the nearest headword of a word, then the entry formatted through view 1.
void BM_LookupAndFormat(benchmark::State& state)
{
    const std::string name = kDictionaries[state.range(0)];
    int set = -1;
    if (!OpenSet(name, set)) {
        state.SkipWithError((name + ".lld is not built").c_str());
        return;
    }
    LdContainer& container = *DictGetSet(set)->Slot(0, 0)->data;
    const std::uint32_t count = DictGetSet(set)->Slot(0, 0)->entryCount;
    std::vector<std::string> words;
    for (int i = 0; i < kLookups && count > 1; ++i) {
        char headword[kEntryHeadwordSize];
        EntrHeadword(container, 1 + static_cast<std::uint32_t>(i * 7919u % (count - 1)), headword,
            sizeof headword);
        words.emplace_back(headword);
    }
    LookupContext context;
    context.setIndex = set;
    std::vector<char16_t> markup(65536);
    std::size_t next = 0;
    for (auto _ : state) {
        std::uint32_t item = 0;
        LdFindNearest(words[next].c_str(), container, item);
        next = (next + 1) % words.size();
        benchmark::DoNotOptimize(EntrFormatView(
            context, FormatRequest {}, EntryIdMake(0, 0, item), markup.data(), markup.size()));
    }
    state.counters["peak_kB"] = PeakMemoryKilobytes();
    DictClose();
}
BENCHMARK(BM_LookupAndFormat)->Arg(0)->Arg(1)->Iterations(kLookups)->Unit(benchmark::kMicrosecond);

} // namespace
