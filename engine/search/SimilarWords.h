#pragma once
// Similar-word suggestions: small edits of a word that was not found (letters replaced, inserted,
// deleted, swapped or merged, the word split in two, a final "." added), kept when the
// direction's morphology accepts them as words, scored and reported best first through the
// morphology context's output callback.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct DictContext;
struct DictionarySet;
struct MorphContext;
struct MorphologyFile;
struct MorphWork;

enum class EditKind : std::uint8_t {
    AppendDot = 0, // the word with "." appended
    Accent = 1, // a letter replaced by one with the same base letter
    Replace = 2,
    MergeKeepBase = 3, // two letters replaced by one whose base letter is the first of them
    Merge = 4, // two letters replaced by another letter
    Insert = 5,
    Delete = 6,
    Split = 7, // two words run together
    Swap = 8, // two neighbouring letters
    Interchange = 9, // two letters, each replaced by an interchangeable one
};

// Lower weights mean likelier edits.
inline constexpr std::array<std::uint8_t, 10> kEditWeights = {0, 0, 3, 2, 5, 4, 2, 3, 1, 1};

inline constexpr std::size_t kSimilarTextBytes = 64;
inline constexpr std::size_t kSimilarCandidatesMax = 32;
inline constexpr std::size_t kSimilarWordMaxBytes = 60; // longer words are refused
inline constexpr std::size_t kSimilarKeptAlways = 10; // the best, whatever their score
inline constexpr std::uint8_t kSimilarScoreKept = 20; // further ones kept up to this score
inline constexpr std::uint8_t kSimilarSplitScore = 12;

struct SimilarCandidate {
    std::array<char, kSimilarTextBytes> text {}; // engine text, NUL-terminated
    std::uint8_t score = 0; // lower is better
    EditKind kind = EditKind::AppendDot;
};

// The score of an analysed candidate (`work` after a covering analysis); -1 when an analysis
// excludes the word from suggestions.
int SimScoreCandidate(
    const MorphologyFile& file, const MorphWork& work, EditKind kind, bool atFirstCharacter);

// Adds the candidate, or lowers the score of the one with the same text. False once the list
// holds kSimilarCandidatesMax candidates, which ends the generation.
bool SimAddCandidate(std::vector<SimilarCandidate>& list, const SimilarCandidate& candidate);

// Orders by score ascending.
bool SimCompareScore(const SimilarCandidate& a, const SimilarCandidate& b);

// Reports the kept suggestions for `word` (engine text) in score order through the context's
// output callback, with the score as the callback's value, in the letter case of the typed word.
// Returns their number; 0 when not enabled, for a missing, empty or too long word, or without
// morphology.
int SuggestSimilarWords(MorphContext& context, const char* word, bool enabled);

// The ids of the suggestions for `word` in the slots of the context's direction, over that
// direction's morphology (none without one).
std::vector<std::uint32_t> SimilarFindIds(
    DictContext& context, DictionarySet& set, const char* word, int kind);
