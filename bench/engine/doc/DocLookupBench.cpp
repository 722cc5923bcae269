// The document's road of a typed word: opening the set through the settings (folders, set rows,
// the set found on disk), and typed-word lookups, each formatted through the quick view
// (EntrLookupAndFormat), per lookup. The large dictionary is the FreeDict English-German
// conversion (data/en-de-freedict.lld, built by the target make_freedict_data), which joins the
// sample in the one English-German set; the run skips when it is absent.

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocFormat.h"
#include "engine/doc/DocOptions.h"
#include "engine/doc/SettingsTable.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kLookups = 10000;

bool OpenDocument(DocOptions& options)
{
    const std::string data = PDK_DATA_FOLDER;
    if (!std::filesystem::exists(data + "/en-de-freedict.lld"))
        return false;
    const std::string exe = data.substr(0, data.rfind('/')) + "/Pandrik";
    DocConfigCreate(31, {}, std::u16string(exe.begin(), exe.end()));
    OptLoadSettings(options);
    return DocOpenDictionaries(options, nullptr, nullptr);
}

void BM_DocOpenDictionaries(benchmark::State& state)
{
    for (auto _ : state) {
        DocOptions options;
        if (!OpenDocument(options)) {
            state.SkipWithError("data/en-de-freedict.lld is not built");
            return;
        }
        DocCloseDictionaries(options);
        DocConfigFree();
    }
}
BENCHMARK(BM_DocOpenDictionaries)->Unit(benchmark::kMillisecond);

void BM_TypedWordLookupAndFormat(benchmark::State& state)
{
    DocOptions options;
    if (!OpenDocument(options)) {
        state.SkipWithError("data/en-de-freedict.lld is not built");
        return;
    }
    DictContext& context = options.context;
    const DictionarySet* set = DictGetSet(context.setIndex);
    int largest = 0;
    for (int slot = 0; slot < kDictSlotsPerDirection; ++slot) {
        if (set->slots[slot].entryCount > set->slots[largest].entryCount)
            largest = slot;
    }
    const std::uint32_t count = set->slots[largest].entryCount;
    std::vector<std::u16string> words;
    for (int i = 0; i < kLookups && count > 1; ++i) {
        char headword[kEntryHeadwordSize];
        GetEntryHeadword(context.setIndex,
            EntryIdMake(0, largest, 1 + static_cast<std::uint32_t>(i * 7919u % (count - 1))),
            headword, sizeof headword, true);
        std::u16string word;
        for (const char* p = headword; *p; ++p)
            word += static_cast<unsigned char>(*p);
        words.push_back(word);
    }
    std::vector<char16_t> markup(65536);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EntrLookupAndFormat(context, words[next], markup, false));
        next = (next + 1) % words.size();
    }
    DocCloseDictionaries(options);
    DocConfigFree();
}
BENCHMARK(BM_TypedWordLookupAndFormat)->Iterations(kLookups)->Unit(benchmark::kMicrosecond);

} // namespace
