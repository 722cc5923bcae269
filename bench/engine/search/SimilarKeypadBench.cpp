// Similar-word suggestions and the phone keypad over the large dictionary's words: a word-list
// morphology (every single-word headword of the English-German FreeDict conversion as a stem of
// one class, without endings) built with the morphology builder, then
// - suggestions per word over 1,000 misspellings (one random edit of a random headword, fixed
//   seed), with the share of words whose original is among the suggestions;
// - the keypad per key word at 3, 6 and 10 letters (keys of real headwords) and at 40 letters,
//   where the expansion budget ends the run.
// The run skips when freedict/data/en-de-freedict1.lld is absent.

#include "bench/engine/support/LargeDictionary.h"
#include "engine/morph/MorphContext.h"
#include "engine/morph/MorphologyFile.h"
#include "engine/search/Keypad.h"
#include "engine/search/SimilarWords.h"
#include "platform/base/Utf.h"
#include "tools/ldbuilder/DataFileWriter.h"
#include "tools/morphbuilder/MorphBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMisspellings = 1000;
constexpr std::size_t kKeyWordsPerLength = 50;

bool PlainWord(const std::string& word)
{
    return word.size() >= 2 && word.size() <= 40
        && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The word-list morphology of the large dictionary, built once per run.
struct WordList {
    std::vector<std::string> words; // sorted, each once
    std::string path;
    MorphologyFile file;
    bool loaded = false;
};

WordList* LoadWordList()
{
    static std::unique_ptr<WordList> list = [] {
        auto made = std::make_unique<WordList>();
        DocOptions options;
        if (!benchdata::OpenLargeDocument(options, "en-de-freedict1.lld"))
            return made;
        std::set<std::string> words;
        for (const std::string& word : benchdata::AllHeadwords(options.context)) {
            if (PlainWord(word))
                words.insert(word);
        }
        benchdata::CloseLargeDocument(options);
        made->words.assign(words.begin(), words.end());
        std::string source = "alphabet 0\noptions 0\ntag w 0x1\nclass word 0x0\nrule bare\n"
                             "string \"\" w\nendings none 1\nending \"\" : bare\n";
        for (const std::string& word : made->words)
            source += "stem \"" + word + "\" word none\n";
        auto built = BuildMorphologyFile(source);
        if (!built)
            return made;
        made->path = (std::filesystem::temp_directory_path() / "pandrik_bench_words.pdk").string();
        made->loaded = WriteWholeFile(Utf8ToWide(made->path), *built)
            && LoadMorphologyFile(made->path.c_str(), made->file) == 0;
        return made;
    }();
    return list->loaded ? list.get() : nullptr;
}

struct Lcg {
    std::uint32_t state = 20261212;
    std::uint32_t Next(std::uint32_t bound)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

// One random edit (a letter replaced, inserted or deleted, or two swapped) that gives no word of
// the list.
std::string Misspelt(const std::string& word, const std::vector<std::string>& words, Lcg& random)
{
    for (;;) {
        std::string typo = word;
        const std::uint32_t at = random.Next(static_cast<std::uint32_t>(word.size()));
        const char letter = static_cast<char>('a' + random.Next(26));
        switch (random.Next(4)) {
        case 0:
            typo[at] = letter;
            break;
        case 1:
            typo.insert(typo.begin() + at, letter);
            break;
        case 2:
            typo.erase(at, 1);
            break;
        default:
            if (at + 1 < typo.size())
                std::swap(typo[at], typo[at + 1]);
            break;
        }
        if (typo.size() >= 2 && !std::binary_search(words.begin(), words.end(), typo))
            return typo;
    }
}

void Collect(const char* text, std::uint32_t, void* value)
{
    static_cast<std::vector<std::string>*>(value)->emplace_back(text);
}

// A context over the word list that reports each word into `found`.
MorphContext Collecting(WordList& list, std::vector<std::string>& found)
{
    MorphContext context;
    context.morphology = &list.file;
    context.output = &Collect;
    context.outputValue = &found;
    return context;
}

void BM_SimilarWordsMisspelt(benchmark::State& state)
{
    WordList* list = LoadWordList();
    if (!list) {
        state.SkipWithError("freedict/data/en-de-freedict1.lld is not built");
        return;
    }
    Lcg random;
    std::vector<std::pair<std::string, std::string>> cases; // original, misspelling
    while (cases.size() < kMisspellings) {
        const std::string& word
            = list->words[random.Next(static_cast<std::uint32_t>(list->words.size()))];
        if (word.size() >= 3)
            cases.emplace_back(word, Misspelt(word, list->words, random));
    }
    std::vector<std::string> found;
    MorphContext context = Collecting(*list, found);
    std::size_t next = 0;
    std::size_t originalFound = 0;
    std::size_t suggestions = 0;
    for (auto _ : state) {
        found.clear();
        SuggestSimilarWords(context, cases[next].second.c_str(), true);
        suggestions += found.size();
        if (std::find(found.begin(), found.end(), cases[next].first) != found.end())
            ++originalFound;
        next = (next + 1) % cases.size();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["original_found"] = static_cast<double>(originalFound) / runs;
    state.counters["suggestions"] = static_cast<double>(suggestions) / runs;
    state.counters["lexicon_words"] = static_cast<double>(list->words.size());
}
BENCHMARK(BM_SimilarWordsMisspelt)->Iterations(kMisspellings)->Unit(benchmark::kMicrosecond);

char KeyOf(char letter)
{
    static constexpr const char* kGroups[]
        = {"abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz"};
    for (const char* group : kGroups) {
        for (const char* p = group; *p; ++p) {
            if (*p == letter)
                return group[0];
        }
    }
    return letter;
}

// Argument: the key word's length in letters. Words of 40 letters are not in the dictionary; their
// key word is made of the keys of several headwords.
void BM_KeypadKeyWord(benchmark::State& state)
{
    WordList* list = LoadWordList();
    if (!list) {
        state.SkipWithError("freedict/data/en-de-freedict1.lld is not built");
        return;
    }
    const auto length = static_cast<std::size_t>(state.range(0));
    std::vector<std::string> keyWords;
    std::string joined;
    for (std::size_t i = 0; i < list->words.size() && keyWords.size() < kKeyWordsPerLength; ++i) {
        const std::string& word = list->words[i * 7919 % list->words.size()];
        std::string key;
        for (const char c : word)
            key += KeyOf(c);
        if (word.size() == length) {
            keyWords.push_back(key);
        } else if (length > 10) {
            joined += key;
            if (joined.size() >= length) {
                keyWords.push_back(joined.substr(0, length));
                joined.clear();
            }
        }
    }
    std::vector<std::string> found;
    MorphContext context = Collecting(*list, found);
    std::size_t next = 0;
    std::int64_t generated = 0;
    std::size_t accepted = 0;
    for (auto _ : state) {
        found.clear();
        generated += KeypadSearch(context, keyWords[next].c_str(), kKeypadGroups);
        accepted += found.size();
        next = (next + 1) % keyWords.size();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["expansions"] = static_cast<double>(generated) / runs;
    state.counters["words_found"] = static_cast<double>(accepted) / runs;
}
BENCHMARK(BM_KeypadKeyWord)
    ->ArgName("letters")
    ->Arg(3)
    ->Arg(6)
    ->Arg(10)
    ->Arg(40)
    ->Unit(benchmark::kMicrosecond);

} // namespace
