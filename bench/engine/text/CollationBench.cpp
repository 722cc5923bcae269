/*
 * Measures making sort keys, sorting by them and matching a wildcard pattern that cannot succeed.
 * The two sorting cases install the language rules first, because both the keys and the later
 * comparison of their weights are computed with those rules in force. They work on the same
 * generated words, so their figures can be set side by side. The wildcard case needs neither rules
 * nor words.
 */
#include "engine/text/Collation.h"
#include "engine/text/Wildcard.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kHeadwordCount = 200000;

// Headwords of 3 to 14 characters: letters, some capitals, accent escapes, blanks, hyphens and
// leading digits, from a fixed generator so every run weighs the same words.
std::vector<std::string> GenerateHeadwords()
{
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t range) {
        // Unsigned arithmetic wraps at 32 bits, which is part of the generator. The low 8 bits are
        // dropped because they repeat after short periods; the result lies between 0 and range -
        // 1.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    static const char* const kEscapes[] = {"\\'e", "\\:o", "\\\"c", "\\@a", "\\u00e9"};
    std::vector<std::string> words;
    words.reserve(kHeadwordCount);
    for (std::size_t i = 0; i < kHeadwordCount; ++i) {
        std::string word;
        if (next(20) == 0)
            word += std::to_string(next(100));
        // Counts drawn units, from 3 + 0 to 3 + 11. An escape is one unit though it adds several
        // characters, and leading digits come on top, so the longest possible word is 2 + 14 * 6 =
        // 86 characters.
        const std::uint32_t length = 3 + next(12);
        for (std::uint32_t c = 0; c < length; ++c) {
            // Four of the 40 values select a special unit, so on average 36 units in 40 are plain
            // small letters.
            const std::uint32_t kind = next(40);
            if (kind == 0)
                word += kEscapes[next(5)];
            else if (kind == 1)
                word += ' ';
            else if (kind == 2)
                word += '-';
            else if (kind == 3)
                word += static_cast<char>('A' + next(26));
            else
                word += static_cast<char>('a' + next(26));
        }
        words.push_back(std::move(word));
    }
    return words;
}

// Reads exactly two characters of the language code. The record starts zeroed, so whatever is not
// set here stays zero.
void InstallRules(const char* language)
{
    CollationSettings record {};
    std::memcpy(record.languageCode, language, 2);
    record.flags = kCollateSpellNumbers | kCollateHyphensAndTags;
    std::memcpy(record.skipSet, " -'", 3);
    TextSetLanguageRules(record);
}

std::vector<std::string> MakeKeys(const std::vector<std::string>& words)
{
    std::vector<std::string> keys;
    keys.reserve(words.size());
    // One buffer serves all words; each key is copied into its own string before the next word
    // overwrites it.
    char key[256];
    for (const std::string& word : words)
        keys.emplace_back(key, TextMakeSortKey(key, key + sizeof key, word));
    return keys;
}

// Compares in two passes: the second, with option 1, runs only when the first finds all weights
// equal. A weight of zero marks the end of a key, so a key that is a prefix of another sorts
// before it.
bool KeyLess(const std::string& a, const std::string& b)
{
    for (const unsigned options : {kWeighApplyExceptions, 1u}) {
        std::size_t left = 0;
        std::size_t right = 0;
        while (true) {
            const int leftWeight = TextNextCollationUnit(a, left, options);
            const int rightWeight = TextNextCollationUnit(b, right, options);
            if (leftWeight != rightWeight)
                return leftWeight < rightWeight;
            // The weights are equal at this point, so a zero on the left means that both keys have
            // ended.
            if (leftWeight == 0)
                break;
        }
    }
    // Keys equal in both passes are not less than each other, as a sort comparison requires.
    return false;
}

void BM_SortKeys(benchmark::State& state)
{
    InstallRules("cz");
    const std::vector<std::string> words = GenerateHeadwords();
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeKeys(words));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
}
BENCHMARK(BM_SortKeys)->Unit(benchmark::kMillisecond);

void BM_SortByKeys(benchmark::State& state)
{
    InstallRules("cz");
    const std::vector<std::string> keys = MakeKeys(GenerateHeadwords());
    for (auto _ : state) {
        // Every round sorts a fresh copy, since the previous result would be sorted input. The
        // copying is included in the time.
        std::vector<std::string> sorted = keys;
        std::stable_sort(sorted.begin(), sorted.end(), KeyLess);
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(BM_SortByKeys)->Unit(benchmark::kMillisecond);

// A pattern that sends a backtracking matcher through every split of the word; the work here
// grows with the word's length, not with the number of splits.
void BM_PathologicalWildcard(benchmark::State& state)
{
    // The word holds no "b" while the pattern ends in one, so the match fails whatever the stars
    // take.
    const std::string word(static_cast<std::size_t>(state.range(0)), 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(MatchWildcard(word, "*a*a*a*a*a*a*a*a*b"));
    state.SetComplexityN(state.range(0));
}
// The lengths are 256, 1024, 4096, 16384 and 65536, and the library fits a growth curve to their
// times.
BENCHMARK(BM_PathologicalWildcard)->RangeMultiplier(4)->Range(256, 65536)->Complexity();

} // namespace
