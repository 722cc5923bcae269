// engine_lookup_bench: lookups of a word list in a dictionary set, as a user meets them, for the
// side-by-side comparison of bench/engine/lookup/compare_sdcv.py.
//
//   engine_lookup_bench MODE FOLDER WORDS [RUNS]
//
// FOLDER is a program folder: the set's files in FOLDER/data, the morphologies in FOLDER/morf
// (the layout of the make_freedict_data target's freedict/ folder). WORDS is a UTF-8 file with
// one word a line. The set is opened through the document with the default settings (search
// options "BMF": both directions, morphology, full text).
//
// Modes:
//   index   the bare index: each word looked up in the headword indexes of the current direction
//           (no options, no variants, no full text), the first entry found formatted through the
//           quick view
//   typed   the typed-word road: EntrLookupAndFormat (the word search with the default options,
//           the full-text evaluation, the first entry formatted through the quick view)
//   first   opens the set, looks the first word up on the typed road and ends: the whole
//           process is the quick start (time it from outside)
//   dump    the typed road's results, one line a word: the word, the ids found, the full-text
//           hit count, a checksum of the hit list, the direction and a checksum of the marks
//           (the hits of each id found and of the first other entry with hits, asked for while
//           the list is still pending), to compare two builds' results; the hit list is the
//           whole one, as a user who opens it sees it
//   dump-eager  the same with the full-text evaluation done during the lookup (nothing left
//           pending): its output equals dump's
//   formatted  the bare index road's formatted entry, one line a word: the word and the entry
//           mark-up (UTF-8, control characters and "\\" written as "\\xNN"), to compare two
//           builds' formatting
//   typed-formatted  the typed road's formatted entry (with the marks of its full-text hits),
//           one line a word as in "formatted"
//   entries every entry of every dictionary slot of the set, through the quick view and the
//           slot's own view, one line an entry: its id and its mark-up as in "formatted" (WORDS
//           is read but not used)
//
// index and typed report, one "name value" pair a line: the mean time a lookup (the median of
// RUNS passes, default 5), the median and 99th percentile of the words' own times (each word's
// median over the passes), the words slower than 2 ms, the slowest word, the time the set took
// to open and the peak resident memory; with PDK_BENCH_SLOW_WORDS set in the environment, the
// words slower than 2 ms are listed on the error output.

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocFormat.h"
#include "engine/doc/DocOptions.h"
#include "engine/doc/SettingsTable.h"
#include "engine/search/DictContext.h"
#include "engine/search/FullTextQuery.h"
#include "engine/search/WordSearch.h"
#include "platform/base/Utf.h"
#include "platform/fs/NativeFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The text of a file, read with the platform's plain system calls: a C++ stream's first use
// builds the runtime's locale tables, and a C stream takes a buffer of its own and code of the
// C library the engine never runs, start-up costs of the benchmark itself that the "first" mode
// (a whole process, timed from outside) would count as the engine's.
std::string ReadText(const char* path)
{
    return ReadNativeFile(path).value_or(std::string());
}

// Calls `visit` with each line of `text`, without its line end.
template <typename Visit> void ForEachLine(std::string_view text, Visit visit)
{
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        visit(text.substr(start, end - start));
        start = end + 1;
    }
}

// The peak resident memory of the process in kilobytes (0 where the system does not tell).
long PeakMemoryKilobytes()
{
    long kilobytes = 0;
    ForEachLine(ReadText("/proc/self/status"), [&kilobytes](std::string_view line) {
        if (line.starts_with("VmHWM:"))
            kilobytes = std::atol(std::string(line.substr(6)).c_str());
    });
    return kilobytes;
}

// The words in one buffer, each one's start beside it: a string a word, in a vector grown by
// doubling, would weigh more than the engine's own memory that the peak figure is about.
class WordList {
public:
    void Add(std::u16string_view word)
    {
        m_starts.push_back(m_text.size());
        m_text += word;
    }
    void Finish()
    {
        m_text.shrink_to_fit();
        m_starts.shrink_to_fit();
    }
    std::size_t size() const { return m_starts.size(); }
    bool empty() const { return m_starts.empty(); }
    std::u16string_view operator[](std::size_t i) const
    {
        const std::size_t end = i + 1 < m_starts.size() ? m_starts[i + 1] : m_text.size();
        return std::u16string_view(m_text).substr(m_starts[i], end - m_starts[i]);
    }
    std::u16string_view front() const { return (*this)[0]; }

private:
    std::u16string m_text;
    std::vector<std::size_t> m_starts;
};

WordList ReadWords(const char* path)
{
    WordList words;
    ForEachLine(ReadText(path), [&words](std::string_view line) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            words.Add(Utf8ToWide(line));
    });
    words.Finish();
    return words;
}

bool Open(DocOptions& options, const std::string& folder)
{
    const std::string exe = folder + "/Pandrik";
    DocConfigCreate(31, {}, Utf8ToWide(exe));
    OptLoadSettings(options);
    return DocOpenDictionaries(options, nullptr, nullptr);
}

// The bare index road of one word: the first slot of the current direction that holds it. The
// list of ids found is kept from word to word, as a program keeps its lists.
std::size_t IndexLookupAndFormat(
    DictContext& context, std::u16string_view word, std::span<char16_t> markup)
{
    static std::vector<std::uint32_t> ids;
    ids.clear();
    const int direction = context.direction ? 1 : 0;
    for (int slot = 0; slot < kDictSlotsPerDirection && ids.empty(); ++slot)
        SlotSearchOne(context, word, direction, slot, ids);
    markup[0] = 0;
    if (ids.empty())
        return 0;
    FormatRequest request;
    request.view = kQuickView;
    return EntrFormatView(context, request, ids.front(), markup.data(), markup.size());
}

// One line of mark-up: UTF-8, the control characters and the backslash as "\xNN" (a lone
// surrogate is written as its three bytes, so two dumps compare byte for byte).
void PrintMarkup(const char16_t* text, std::size_t length)
{
    std::string line;
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t ch = text[i];
        if (ch < 0x20 || ch == u'\\' || ch == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(ch));
            line += escape;
        } else if (ch < 0x80) {
            line += static_cast<char>(ch);
        } else if (ch < 0x800) {
            line += static_cast<char>(0xC0 | (ch >> 6));
            line += static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            line += static_cast<char>(0xE0 | (ch >> 12));
            line += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            line += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    std::printf("%s\n", line.c_str());
}

void DumpFormatted(DictContext& context, const WordList& words,
    std::span<char16_t> markup, bool typed)
{
    const std::uint8_t direction = context.direction;
    for (std::size_t w = 0; w < words.size(); ++w) {
        const std::u16string_view word = words[w];
        const std::size_t length = typed ? EntrLookupAndFormat(context, word, markup, false)
                                         : IndexLookupAndFormat(context, word, markup);
        std::printf("%s\t", WideToUtf8(word).c_str());
        PrintMarkup(markup.data(), length);
        context.direction = direction;
    }
}

void DumpEntries(DictContext& context, std::span<char16_t> markup)
{
    DictionarySet* set = DictGetSet(context.setIndex);
    if (!set)
        return;
    for (int direction = 0; direction < 2; ++direction) {
        for (int slot = 0; slot < kDictSlotsPerDirection; ++slot) {
            const DictionarySlot* dictionary = set->Slot(direction, slot);
            if (!dictionary || dictionary->kind != '*' || !dictionary->data)
                continue;
            for (std::uint32_t number = 0; number < dictionary->entryCount; ++number) {
                const std::uint32_t id = EntryIdMake(direction, slot, number);
                for (const int view : {kQuickView, kDictCurrentView}) {
                    FormatRequest request;
                    request.view = view;
                    request.flags |= kFormatDoNotRemember;
                    const std::size_t length
                        = EntrFormatView(context, request, id, markup.data(), markup.size());
                    std::printf("%x\t", id);
                    PrintMarkup(markup.data(), length);
                }
            }
        }
    }
}

std::uint32_t HitChecksum(const DictContext& context)
{
    std::uint32_t sum = 2166136261u;
    const auto mix = [&sum](std::uint32_t value) { sum = (sum ^ value) * 16777619u; };
    for (std::size_t i = 0; context.hits && context.hits[i].entry; ++i) {
        const FtxHit& hit = context.hits[i];
        mix(hit.entry);
        mix(static_cast<std::uint32_t>(hit.instance) << 16 | hit.part);
        mix(static_cast<std::uint32_t>(hit.position) << 16 | hit.subIndex << 8 | hit.flags);
        mix(hit.partClass);
    }
    return sum;
}

// Folds one entry's hits (ended by a zero entry) into a checksum.
void MixEntryHits(std::uint32_t& sum, const FtxHit* hits, std::uint32_t entry)
{
    const auto mix = [&sum](std::uint32_t value) { sum = (sum ^ value) * 16777619u; };
    mix(entry);
    for (std::size_t i = 0; hits && hits[i].entry; ++i) {
        const FtxHit& hit = hits[i];
        if (hit.entry != entry)
            continue;
        mix(static_cast<std::uint32_t>(hit.instance) << 16 | hit.part);
        mix(static_cast<std::uint32_t>(hit.position) << 16 | hit.subIndex << 8 | hit.flags);
        mix(hit.partClass);
    }
}

void Dump(DictContext& context, const WordList& words, bool deferred)
{
    const int mode = deferred ? kSearchDeferFullText : 0;
    std::vector<std::uint32_t> ids;
    std::vector<std::uint32_t> again;
    for (std::size_t w = 0; w < words.size(); ++w) {
        const std::u16string_view word = words[w];
        const std::uint8_t direction = context.direction;
        // The whole list first, for the entry outside the ids whose marks are checked below.
        DictSearchWord(context, word, mode, ids);
        FtxCompleteHits(context);
        std::uint32_t outside = 0;
        for (std::size_t i = 0; context.hits && context.hits[i].entry && !outside; ++i) {
            if (std::find(ids.begin(), ids.end(), context.hits[i].entry) == ids.end())
                outside = context.hits[i].entry;
        }
        context.direction = direction;
        // The lookup again, as the typed road runs it: the marks while the list is pending.
        const int found = DictSearchWord(context, word, mode, again);
        std::uint32_t marks = 2166136261u;
        for (const std::uint32_t id : again)
            MixEntryHits(marks, LookupEntryHits(context, id), id);
        if (outside)
            MixEntryHits(marks, LookupEntryHits(context, outside), outside);
        FtxCompleteHits(context);
        std::printf("%s\t", WideToUtf8(word).c_str());
        for (const std::uint32_t id : again)
            std::printf("%x ", id);
        std::printf("\t%d\t%08x\t%d\t%08x\t%d\n", context.hitCount, HitChecksum(context),
            context.direction, marks, found);
        if (again != ids)
            std::fprintf(stderr, "engine_lookup_bench: %s: the second lookup differs\n",
                WideToUtf8(word).c_str());
        context.direction = direction;
    }
}

int Usage()
{
    std::fprintf(stderr,
        "usage: engine_lookup_bench index|typed|first|dump|dump-eager|formatted|typed-formatted|entries FOLDER "
        "WORDS [RUNS]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return Usage();
    const std::string mode = argv[1];
    const WordList words = ReadWords(argv[3]);
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
    if (words.empty()) {
        std::fprintf(stderr, "engine_lookup_bench: no words in %s\n", argv[3]);
        return 1;
    }
    // Only the modes that report times read the clock: the first reading maps the clock's pages
    // into the process, a cost of the benchmark that the "first" mode would count as the
    // engine's.
    const bool timed = mode == "index" || mode == "typed";
    const Clock::time_point openStart = timed ? Clock::now() : Clock::time_point {};
    DocOptions options;
    if (!Open(options, argv[2])) {
        std::fprintf(stderr, "engine_lookup_bench: no dictionary set in %s/data\n", argv[2]);
        return 1;
    }
    const double openMicroseconds = timed ? MicrosecondsSince(openStart) : 0.0;
    DictContext& context = options.context;
    // A program's formatting buffer, held for the whole process: only what an entry writes is
    // touched. Static storage, not the heap: a block this large would be mapped and unmapped on
    // its own, and on some virtual machines unmapping touched pages costs more than the lookup.
    static char16_t markupBuffer[65536];
    const std::span<char16_t> markup(markupBuffer);
    int status = 0;
    if (mode == "first") {
        status = EntrLookupAndFormat(context, words.front(), markup, false) > 0 ? 0 : 3;
    } else if (mode == "dump" || mode == "dump-eager") {
        Dump(context, words, mode == "dump");
    } else if (mode == "formatted" || mode == "typed-formatted") {
        DumpFormatted(context, words, markup, mode == "typed-formatted");
    } else if (mode == "entries") {
        DumpEntries(context, markup);
    } else if (mode == "index" || mode == "typed") {
        const bool typed = mode == "typed";
        const std::uint8_t direction = context.direction;
        // One flat table (word by word, a value a pass): a vector a word would weigh more than
        // the engine's own memory that the peak figure is about.
        std::vector<float> perWord(words.size() * static_cast<std::size_t>(runs));
        std::vector<double> perRun;
        std::size_t found = 0;
        for (int run = 0; run < runs; ++run) {
            found = 0;
            const Clock::time_point runStart = Clock::now();
            for (std::size_t i = 0; i < words.size(); ++i) {
                const Clock::time_point start = Clock::now();
                const std::size_t length = typed
                    ? EntrLookupAndFormat(context, words[i], markup, false)
                    : IndexLookupAndFormat(context, words[i], markup);
                perWord[i * static_cast<std::size_t>(runs) + static_cast<std::size_t>(run)]
                    = static_cast<float>(MicrosecondsSince(start));
                found += length > 0 ? 1 : 0;
                context.direction = direction; // every word starts from the same direction
            }
            perRun.push_back(MicrosecondsSince(runStart) / static_cast<double>(words.size()));
        }
        const auto median = [](std::vector<double> values) {
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        double slowest = 0;
        std::size_t slowestWord = 0;
        std::vector<double> wordMedians;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const auto first
                = perWord.begin() + static_cast<std::ptrdiff_t>(i * static_cast<std::size_t>(runs));
            const double value = median(std::vector<double>(first, first + runs));
            wordMedians.push_back(value);
            if (value > 2000.0 && std::getenv("PDK_BENCH_SLOW_WORDS"))
                std::fprintf(stderr, "slow %.1f %s\n", value, WideToUtf8(words[i]).c_str());
            if (value > slowest) {
                slowest = value;
                slowestWord = i;
            }
        }
        std::sort(wordMedians.begin(), wordMedians.end());
        const std::size_t over2ms = static_cast<std::size_t>(wordMedians.end()
            - std::upper_bound(wordMedians.begin(), wordMedians.end(), 2000.0));
        std::printf("mode %s\nwords %zu\nfound %zu\nruns %d\n", mode.c_str(), words.size(), found,
            runs);
        std::printf("lookup_us %.2f\nword_median_us %.2f\nword_p99_us %.1f\nover_2ms %zu\n",
            median(perRun), wordMedians[wordMedians.size() / 2],
            wordMedians[wordMedians.size() * 99 / 100], over2ms);
        std::printf("slowest_us %.1f\nslowest_word %s\nopen_ms %.2f\n", slowest,
            WideToUtf8(words[slowestWord]).c_str(), openMicroseconds / 1000);
        std::printf("peak_rss_kib %ld\n", PeakMemoryKilobytes());
    } else {
        status = Usage();
    }
    DocCloseDictionaries(options);
    DocConfigFree();
    return status;
}
