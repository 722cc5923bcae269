/*
 * Suggests known words close to a typed one by editing it and keeping the edits that the
 * morphology analysis accepts. The word is folded to small letters and cut into characters. Double
 * substitutions and then single edits pass through Try, which analyses, scores and collects each
 * result, while splits take a fixed score. One SimRun carries the word, alphabet, case options and
 * list through the whole search, and its full flag ends further analysis. The list is then sorted,
 * and its best part goes to the context's output callback.
 */
#include "engine/search/SimilarWords.h"

#include "engine/morph/MorphAnalysis.h"
#include "engine/morph/MorphContext.h"
#include "engine/morph/MorphLookup.h"
#include "engine/morph/MorphologyFile.h"
#include "engine/search/MorphologyWordIds.h"
#include "engine/text/EngineText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace {

// A backslash, the accent mark and the letter, so the letter is the last byte and the mark is at
// index 1.
inline constexpr std::size_t kEscapeBytes = 3;
inline constexpr std::size_t kSimilarIdsMax = 128;
// The top two bits of a tag tell its kind; TagClass skips the two kinds not named here.
inline constexpr std::uint32_t kTagKindMask = 0xC0000000;
inline constexpr std::uint32_t kTagCategory = 0x00000000;
inline constexpr std::uint32_t kTagValues = 0x40000000;
inline constexpr std::uint32_t kFlagCapitalised = 0x100;
inline constexpr std::uint32_t kFlagPreferred = 0x100000;
inline constexpr std::uint32_t kFlagExcluded = 0x200000;

using Character = std::string; // one letter, or an accented letter as its escape

// A backslash with fewer than two bytes after it counts as a character of its own, so the cut
// never runs past the end. An escape followed by "b" gives two characters, of three bytes and one
// byte.
std::vector<Character> CharactersOf(std::string_view word)
{
    std::vector<Character> characters;
    for (std::size_t i = 0; i < word.size();) {
        const std::size_t length
            = word[i] == '\\' && i + kEscapeBytes <= word.size() ? kEscapeBytes : 1;
        characters.emplace_back(word.substr(i, length));
        i += length;
    }
    return characters;
}

// "A" stands for the plain letters a to z.
std::vector<Character> AlphabetOf(const std::string& letters)
{
    std::vector<Character> alphabet;
    for (const Character& c : CharactersOf(letters)) {
        // The whole character is compared, so an accent escape whose letter is "A" is kept as it
        // is and not expanded.
        if (c == "A") {
            for (char letter = 'a'; letter <= 'z'; ++letter)
                alphabet.emplace_back(1, letter);
        } else {
            alphabet.push_back(c);
        }
    }
    return alphabet;
}

char BaseLetter(const Character& c)
{
    return static_cast<char>(TextToLower(static_cast<unsigned char>(c.back())));
}

char AccentOf(const Character& c)
{
    return c.size() == kEscapeBytes ? c[1] : 0;
}

// Equal characters are refused, so a substitution changes the text. Letters with the same base are
// interchangeable whatever their accents; "y" and "z" are too, but only when each is plain or
// marked with ' or ".
bool Interchangeable(const Character& a, const Character& b)
{
    if (a == b)
        return false;
    if (BaseLetter(a) == BaseLetter(b))
        return true;
    const auto plainOrMarked = [](const Character& c) {
        const char accent = AccentOf(c);
        return accent == 0 || accent == '\'' || accent == '"';
    };
    const auto yz = [](const Character& c) { return BaseLetter(c) == 'y' || BaseLetter(c) == 'z'; };
    return yz(a) && yz(b) && plainOrMarked(a) && plainOrMarked(b);
}

std::string Join(const std::vector<Character>& characters)
{
    std::string text;
    for (const Character& c : characters)
        text += c;
    return text;
}

// The lowest value that a tag of the analysis yields, 3 when none yields one.
int TagClass(
    const MorphologyFile& file, const std::uint32_t* tags, std::uint32_t flags, bool preferred)
{
    // The category number becomes its letter for the lookup: 1 gives 'B', 5 gives 'F'.
    const auto value = [&](int category, std::uint32_t bits) {
        return MapCategoryValue(
            file, static_cast<std::uint8_t>('A' + category), static_cast<int>(bits), 0);
    };
    int best = 3;
    int category = 0;
    for (std::size_t i = 0; i < kMaxTagsWithTerminator && tags[i]; ++i) {
        const std::uint32_t tag = tags[i];
        if ((tag & kTagKindMask) == kTagCategory) {
            // A category tag only sets how the value tags after it are read, up to the next
            // category tag.
            category = static_cast<int>(tag & 0xF);
            continue;
        }
        if ((tag & kTagKindMask) != kTagValues)
            continue;
        // Value tags of categories other than 1 and 5 keep this 0, the best class, and so decide
        // the result whatever the other tags yield.
        int yield = 0;
        if (category == 5) {
            const int v = value(5, tag & 0xF);
            yield = v == 6 ? 3
                : v == 1   ? (preferred ? 1 : 3)
                : v == 3   ? (value(6, (tag >> 13) & 0x7) == 0 ? 1 : 0)
                           : 0;
        } else if (category == 1) {
            yield = (flags & kFlagCapitalised) && value(2, (tag >> 8) & 0x3) == 1 ? 2
                : value(1, tag & 0xF) == 4                                        ? 3
                                                                                  : 0;
        }
        best = std::min(best, yield);
    }
    return best;
}

struct SimRun {
    MorphologyFile& file;
    std::vector<Character> word;
    std::vector<Character> alphabet;
    std::uint32_t options = 0; // of the analysis, from the typed word's letter case
    std::uint32_t caseFlags = 0; // of the reported text
    std::vector<SimilarCandidate> list;
    // Set once the list has reached its maximum; Try and TrySplit then return before the costly
    // analysis.
    bool full = false;
};

bool Analyse(SimRun& run, const std::string& text, MorphWork& work)
{
    // The size must stay below the buffer's, because the copy includes the terminating zero.
    if (text.empty() || text.size() >= work.word.size())
        return false;
    std::memcpy(work.word.data(), text.c_str(), text.size() + 1);
    work.options = run.options;
    return AnalyseCodedWord(work, run.file) > 0;
}

std::string CasedText(SimRun& run, const MorphWork& work, std::uint32_t caseFlags)
{
    char text[kSimilarTextBytes];
    CodesToCasedText(
        run.file, work.word.data(), CodedLength(work.word.data()), text, sizeof text, caseFlags);
    return text;
}

// The text may have been stored even when the list reports itself full: the candidate that takes
// the last place also sets the flag.
void Add(SimRun& run, const std::string& text, std::uint8_t score, EditKind kind)
{
    SimilarCandidate candidate;
    TextCopyBounded(candidate.text.data(), text.c_str(), kSimilarTextBytes - 1,
        candidate.text.data() + kSimilarTextBytes);
    candidate.score = score;
    candidate.kind = kind;
    if (!SimAddCandidate(run.list, candidate))
        run.full = true;
}

void Try(SimRun& run, const std::vector<Character>& edited, EditKind kind, bool atFirst)
{
    if (run.full)
        return;
    const std::string text = Join(edited);
    // Some edits change nothing: swapping the two "t" of "letter" gives "letter" again, which must
    // not be suggested.
    if (text == Join(run.word))
        return;
    MorphWork work;
    if (!Analyse(run, text, work))
        return;
    const int score = SimScoreCandidate(run.file, work, kind, atFirst);
    if (score >= 0)
        Add(run, CasedText(run, work, run.caseFlags), static_cast<std::uint8_t>(score), kind);
}

// `after` is the index of the last character of the first part. Both parts must pass the analysis
// on their own.
void TrySplit(SimRun& run, std::size_t after)
{
    if (run.full)
        return;
    const auto middle = run.word.begin() + static_cast<std::ptrdiff_t>(after + 1);
    MorphWork first;
    MorphWork second;
    if (!Analyse(run, Join({run.word.begin(), middle}), first)
        || !Analyse(run, Join({middle, run.word.end()}), second))
        return;
    // The second part keeps only the all-capitals flags, so a capital at the start of the typed
    // word is not repeated after the blank.
    Add(run,
        CasedText(run, first, run.caseFlags) + " "
            + CasedText(run, second, run.caseFlags & kClassCapitalsEmptyEnding),
        kSimilarSplitScore, EditKind::Split);
}

// Changes two positions i < j at once, each to an interchangeable character, so each pair of
// positions is visited once: "zy" becomes "yz" with i = 0 and j = 1. Each position is restored
// after use, or later edits would differ in more than two places.
void SimDoubleSubstitutions(SimRun& run)
{
    std::vector<Character> edited = run.word;
    for (std::size_t i = 0; i < run.word.size(); ++i) {
        for (const Character& c1 : run.alphabet) {
            if (!Interchangeable(c1, run.word[i]))
                continue;
            edited[i] = c1;
            for (std::size_t j = i + 1; j < run.word.size(); ++j) {
                for (const Character& c2 : run.alphabet) {
                    if (!Interchangeable(c2, run.word[j]))
                        continue;
                    edited[j] = c2;
                    Try(run, edited, EditKind::Interchange, i == 0);
                    edited[j] = run.word[j];
                }
            }
            edited[i] = run.word[i];
        }
    }
}

void SimSingleEdits(SimRun& run)
{
    const std::vector<Character>& word = run.word;
    const std::size_t n = word.size();
    for (std::size_t i = 0; i < n && !run.full; ++i) {
        const bool first = i == 0;
        std::vector<Character> edited = word;
        for (const Character& c : run.alphabet) {
            if (c == word[i])
                continue;
            edited[i] = c;
            // Only adding an accent to a plain letter counts as Accent; removing or changing one
            // is a Replace.
            Try(run, edited,
                BaseLetter(c) == BaseLetter(word[i]) && AccentOf(word[i]) == 0 ? EditKind::Accent
                                                                               : EditKind::Replace,
                first);
        }
        edited[i] = word[i];
        for (const Character& c : run.alphabet) {
            // Inserts behind position i, so no letter is tried in front of the word's first one.
            edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(i + 1), c);
            Try(run, edited, EditKind::Insert, first);
            edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(i + 1));
        }
        if (n > 3 && i + 1 < n)
            TrySplit(run, i);
        if (i + 1 < n) {
            std::swap(edited[i], edited[i + 1]);
            Try(run, edited, EditKind::Swap, first);
            std::swap(edited[i], edited[i + 1]);
        }
        // Deletion comes last because it is not undone; the next position starts from a fresh
        // copy. For a one-letter word the empty result is refused by Analyse.
        edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(i));
        Try(run, edited, EditKind::Delete, first);
    }
    if (n && word.back() != ".") {
        std::vector<Character> dotted = word;
        dotted.emplace_back(".");
        Try(run, dotted, EditKind::AppendDot, false);
    }
    if (n <= 4)
        return;
    // Two neighbours become one letter: with j = 0 and "f", "phone" becomes "fone". Where the
    // letter equals the first of the pair, the text repeats an earlier deletion, and the list
    // keeps the lower score.
    for (std::size_t j = 0; j + 1 < n && !run.full; ++j) {
        for (const Character& c : run.alphabet) {
            std::vector<Character> merged = word;
            merged[j] = c;
            merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(j + 1));
            Try(run, merged,
                BaseLetter(c) == BaseLetter(word[j]) ? EditKind::MergeKeepBase : EditKind::Merge,
                j == 0);
        }
    }
}

} // namespace

// Lower is better, and -1 rejects the word as soon as one analysis is excluded. With a weight of
// 2, no preferred class, a change at the first character, tag class 1 and no capitalised class,
// the score is 4 + 6 + 1 + 3 = 14. Try stores the score in a byte, so twice the largest weight
// plus 17 must not pass 255.
int SimScoreCandidate(
    const MorphologyFile& file, const MorphWork& work, EditKind kind, bool atFirstCharacter)
{
    bool preferred = kind == EditKind::AppendDot;
    bool capitalised = false;
    // This pass must finish before the tags are read, since TagClass depends on whether any
    // candidate is preferred.
    for (std::size_t k = 0; k < work.candidateCount && k < kMorphCandidates; ++k) {
        const std::uint32_t flags = work.candidates[k].classFlags;
        if (flags & kFlagExcluded)
            return -1;
        preferred = preferred || (flags & kFlagPreferred) != 0;
        capitalised = capitalised || (flags & kFlagCapitalised) != 0;
    }
    int tagClass = 3;
    for (std::size_t k = 0; k < work.candidateCount && k < kMorphCandidates; ++k) {
        const LemmaCandidate& candidate = work.candidates[k];
        const bool hasForm = candidate.form >= 0
            && static_cast<std::size_t>(candidate.form)
                < std::min<std::size_t>(work.formCount, kMorphForms);
        const std::uint32_t* tags
            = hasForm ? work.forms[static_cast<std::size_t>(candidate.form)].tags.data() : nullptr;
        // The best class among the candidates counts; one without a valid form or without tags
        // gives 0.
        tagClass = std::min(
            tagClass, tags && tags[0] ? TagClass(file, tags, candidate.classFlags, preferred) : 0);
    }
    const std::size_t weight = kEditWeights[static_cast<std::size_t>(kind)];
    return static_cast<int>(2 * weight) + (preferred ? 0 : 6) + (atFirstCharacter ? 1 : 0)
        + 3 * tagClass + (kind != EditKind::AppendDot && capitalised ? 1 : 0);
}

// A text already listed keeps its place and kind and only takes the lower score, even when the
// list is full. Returns whether there is still room, not whether the candidate was stored.
bool SimAddCandidate(std::vector<SimilarCandidate>& list, const SimilarCandidate& candidate)
{
    const auto same = std::find_if(list.begin(), list.end(), [&](const SimilarCandidate& c) {
        return std::strcmp(c.text.data(), candidate.text.data()) == 0;
    });
    if (same != list.end())
        same->score = std::min(same->score, candidate.score);
    else if (list.size() < kSimilarCandidatesMax)
        list.push_back(candidate);
    return list.size() < kSimilarCandidatesMax;
}

bool SimCompareScore(const SimilarCandidate& a, const SimilarCandidate& b)
{
    return a.score < b.score;
}

int SuggestSimilarWords(MorphContext& context, const char* word, bool enabled)
{
    if (!enabled || !word || !*word || !context.morphology)
        return 0;
    // A longer word could not hold an inserted escape within the candidate text.
    const std::size_t length = std::strlen(word);
    if (length > kSimilarWordMaxBytes)
        return 0;
    // Only letters are folded; the marks of escapes stay as they are.
    std::vector<Character> lower = CharactersOf(std::string_view(word, length));
    for (Character& c : lower)
        c.back() = static_cast<char>(TextToLower(static_cast<unsigned char>(c.back())));
    const int caseKind = TextCaseKind(word);
    // The morphology file's own letters go before those of the context.
    const std::string& letters
        = context.morphology->letters.empty() ? context.letters : context.morphology->letters;
    SimRun run {*context.morphology, std::move(lower), AlphabetOf(letters), 0, 0, {}, false};
    run.options = caseKind == 1 ? (kAnalyseCapitalised | kAnalyseCapitals)
        : caseKind == 2         ? kAnalyseCapitalised
                                : 0;
    run.caseFlags = caseKind == 1 ? kClassCapitalsEmptyEnding
        : caseKind == 2           ? kClassCapitalised
                                  : 0;
    // The analysis runs in the similar-words mode; the caller's mode is back before the output
    // callback is called.
    const int savedMode = context.searchMode;
    context.searchMode = kMorphSearchSimilar;
    // Double substitutions go first and so have first claim on the limited places of the list.
    SimDoubleSubstitutions(run);
    SimSingleEdits(run);
    context.searchMode = savedMode;

    // The stable sort leaves equal scores in the order in which they were found.
    std::stable_sort(run.list.begin(), run.list.end(), &SimCompareScore);
    // The first kSimilarKeptAlways are kept whatever their score. Beyond them the sorted order
    // lets the loop stop at the first score above kSimilarScoreKept.
    std::size_t kept = std::min(run.list.size(), kSimilarKeptAlways);
    while (kept < run.list.size() && run.list[kept].score <= kSimilarScoreKept)
        ++kept;
    if (context.output) {
        for (std::size_t i = 0; i < kept; ++i)
            context.output(run.list[i].text.data(), run.list[i].score, context.outputValue);
    }
    return static_cast<int>(kept);
}

// The last argument, the kind, is ignored, and so is the count that SuggestSimilarWords returns.
std::vector<std::uint32_t> SimilarFindIds(
    DictContext& context, DictionarySet& set, const char* word, int)
{
    std::vector<std::uint32_t> ids;
    MorphologyWordIds(
        context, set, [&](MorphContext& morph) { SuggestSimilarWords(morph, word, true); }, ids,
        kSimilarIdsMax);
    return ids;
}
