#include "engine/files/LdContainer.h"
#include "engine/files/LdFormat.h"
#include "platform/base/Utf.h"
#include "tools/ldbuilder/DataFileWriter.h"
#include "tools/ldbuilder/LdBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::size_t kHeadwordCount = 200000;
constexpr std::uint32_t kDictionaryFlags = kLdOpenDirectTable | kLdOpenOffsetsInMemory | 0x0008;
constexpr std::uint32_t kAllInMemory
    = kLdOpenDirectTable | kLdOpenCellsInMemory | kLdOpenOffsetsInMemory;

// A fixed generator, so every run weighs the same words.
class Generator {
public:
    std::uint32_t Next(std::uint32_t range)
    {
        m_seed = m_seed * 1664525u + 1013904223u;
        return (m_seed >> 8) % range;
    }

private:
    std::uint32_t m_seed = 20261212;
};

// Distinct headwords of 2 to 12 small letters with a skew towards common first letters, in the
// index's code order, as a dictionary numbers its entries.
std::vector<std::string> GenerateHeadwords()
{
    Generator random;
    std::unordered_set<std::string> distinct;
    while (distinct.size() < kHeadwordCount) {
        std::string word(1, static_cast<char>('a' + std::min(random.Next(26), random.Next(26))));
        for (std::uint32_t length = 1 + random.Next(11); length > 0; --length)
            word += static_cast<char>('a' + random.Next(26));
        distinct.insert(std::move(word));
    }
    std::vector<std::string> words(distinct.begin(), distinct.end());
    std::sort(words.begin(), words.end());
    return words;
}

// The container of the generated headwords, built once into a temporary folder and removed when
// the program ends.
class BenchContainer {
public:
    BenchContainer()
    {
        m_words = GenerateHeadwords();
        std::vector<LdBuildItem> items(m_words.size() + 1);
        for (std::size_t n = 0; n < m_words.size(); ++n) {
            items[n + 1].headword = m_words[n];
            items[n + 1].data.assign(m_words[n].begin(), m_words[n].end());
        }
        const auto built = LdBuild(items, LdBuildOptions {});
        if (!built)
            throw std::runtime_error(built.error());
        std::filesystem::create_directories(m_folder);
        m_path = (m_folder / "words.ld").string();
        if (!WriteWholeFile(Utf8ToWide(m_path), *built))
            throw std::runtime_error("cannot write " + m_path);
    }
    ~BenchContainer() { std::filesystem::remove_all(m_folder); }

    const std::string& Path() const { return m_path; }
    const std::vector<std::string>& Words() const { return m_words; }

private:
    std::filesystem::path m_folder = std::filesystem::temp_directory_path() / "pdk-ld-bench";
    std::string m_path;
    std::vector<std::string> m_words;
};

const BenchContainer& Container()
{
    static const BenchContainer container;
    return container;
}

enum KeyKind : std::int64_t {
    kWords = 0, // whole words spread over the list
    kAltered = 1, // words with the last letter changed: most walks stop one node early
    kTyped = 2, // every prefix of a word in turn, as the word list asks while a user types
};

std::vector<std::string> LookupKeys(std::int64_t kind)
{
    Generator random;
    std::vector<std::string> keys;
    const std::vector<std::string>& words = Container().Words();
    while (keys.size() < 4096) {
        std::string key = words[random.Next(static_cast<std::uint32_t>(words.size()))];
        if (kind == kAltered)
            key.back() = static_cast<char>('a' + random.Next(26));
        if (kind == kTyped) {
            for (std::size_t length = 1; length < key.size(); ++length)
                keys.push_back(key.substr(0, length));
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

void BM_LdOpen(benchmark::State& state)
{
    const std::string& path = Container().Path();
    const auto flags = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        LdContainer container;
        if (LdOpen(container, path.c_str(), flags) != 0) {
            state.SkipWithError("the container does not open");
            return;
        }
        LdClose(container);
    }
}
BENCHMARK(BM_LdOpen)->Arg(kDictionaryFlags)->Arg(kAllInMemory)->Unit(benchmark::kMicrosecond);

// Runs `lookup` once an iteration over the keys, on the container opened with the flags of the
// first argument (the dictionaries' flags keep the index cells on disk behind a small block
// cache; or everything in memory); the second argument chooses the kind of keys.
template <typename Lookup> void RunLookups(benchmark::State& state, Lookup lookup)
{
    LdContainer container;
    if (LdOpen(container, Container().Path().c_str(), static_cast<std::uint32_t>(state.range(0)))
        != 0) {
        state.SkipWithError("the container does not open");
        return;
    }
    const std::vector<std::string> keys = LookupKeys(state.range(1));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(container, keys[next].c_str()));
        next = (next + 1) % keys.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_LdFindEntry(benchmark::State& state)
{
    std::uint32_t items[kLdMaxItemsFound];
    RunLookups(state, [&items](LdContainer& container, const char* key) {
        return LdFindEntry(key, container, 0, items, nullptr);
    });
}
BENCHMARK(BM_LdFindEntry)->ArgsProduct({{kDictionaryFlags, kAllInMemory}, {kWords, kTyped}});

void BM_LdFindNearest(benchmark::State& state)
{
    RunLookups(state, [](LdContainer& container, const char* key) {
        std::uint32_t item = 0;
        return LdFindNearest(key, container, item);
    });
}
BENCHMARK(BM_LdFindNearest)->ArgsProduct({{kDictionaryFlags, kAllInMemory}, {kAltered, kTyped}});

} // namespace
