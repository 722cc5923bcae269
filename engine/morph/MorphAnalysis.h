#pragma once
// Morphological analysis: every way in which a direction's morphology explains one coded word
// (prefixes, infixes, a stem of the cell trie, an ending and the rules after it), as at most 8
// lemma candidates with the inflection tags of their forms. The analysis works in the caller's
// MorphWork and allocates nothing; every walk of the file's tables is bounded.

#include "engine/morph/MorphFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct MorphologyFile;

inline constexpr std::size_t kMorphCandidates = 8;
inline constexpr std::size_t kMorphForms = 8;
inline constexpr std::size_t kMorphWordBytes = 128;
inline constexpr int kNoForm = -1;

inline constexpr std::uint8_t kFormMarked = 0x80; // form header mark set by the tab builder

struct FormAnalysis {
    std::uint8_t stemStart = 0; // 0 when the stem is the second part of a split word
    std::uint8_t secondPartStart = 0;
    std::uint8_t stemEnd = 0;
    std::uint8_t ruleStart = 0; // start of the first rule string
    std::uint8_t ruleEnd = 0; // end of the last rule string
    std::uint8_t analysedLength = 0;
    std::uint8_t valueA = 0;
    std::uint8_t valueB = 0;
    std::uint8_t header = 0; // kFormMarked
    bool hasRuleStart = false;
    std::array<std::uint32_t, kMaxTagsWithTerminator> tags {}; // zero-terminated
    std::uint16_t lemmaNumber = 0;
    std::uint16_t mask = 0;
    std::uint16_t infixMoved = 0;
    std::uint16_t endingNumber = 0; // position in W2
    std::uint16_t ruleString = 0; // position in W6
    std::uint32_t classFlags = 0;
    std::uint32_t extra = 0;
};

struct LemmaCandidate {
    std::array<std::uint8_t, kMorphWordBytes> word {}; // the word cut after the analysed length
    std::uint8_t length = 0; // analysed length plus a removed infix
    std::uint16_t lemmaNumber = 0;
    std::uint16_t mask = 0;
    std::uint32_t classFlags = 0;
    int form = kNoForm;
    int secondForm = kNoForm; // a compound's second part
    // Up to four segments, one per byte: bits 0-4 length, bits 5-6 kind. A compound reading is
    // one segment of kind 3 whose length is where the second part begins; 0 otherwise.
    std::uint32_t segmentation = 0;
};

// Mask bits of a pass.
inline constexpr std::uint16_t kMaskInfix1 = 0x1;
inline constexpr std::uint16_t kMaskInfix2 = 0x2;
inline constexpr std::uint16_t kMaskPrefixG = 0x4;
inline constexpr std::uint16_t kMaskIrregular = 0x40; // set by the citation form
inline constexpr std::uint16_t kMaskPrefixN = 0x80;
inline constexpr std::uint16_t kMaskSecondPart = 0x400;
inline constexpr std::uint16_t kMaskPrefixA = 0x800;

// Options set by the caller.
inline constexpr std::uint32_t kAnalyseCapitalised = 0x100;
inline constexpr std::uint32_t kAnalyseCapitals = 0x200;
inline constexpr std::uint32_t kAnalyseMixedCase = 0x400;

struct MorphWork {
    std::array<std::uint8_t, kMorphWordBytes> word {}; // codes, NUL-terminated
    std::array<LemmaCandidate, kMorphCandidates> candidates {};
    std::array<FormAnalysis, kMorphForms> forms {};
    std::uint8_t candidateCount = 0;
    std::uint8_t formCount = 0;
    std::uint32_t trieLink = 0;
    std::uint32_t options = 0;
    std::uint16_t mask = 0;
    std::array<std::int16_t, 3> prefixNumbers {}; // G, N, A; -1 none
    std::uint8_t valueA = 0;
    std::uint8_t valueB = 0;
    std::uint8_t nextPosition = 0;
    std::uint8_t restartPosition = 0;
    std::uint8_t startPosition = 0;
    std::uint8_t passFlags = 0;
    std::uint8_t infixPosition = 0;
    std::uint8_t infixLength = 0;
};

inline constexpr std::uint8_t kPassQuoteSplit = 1;
inline constexpr std::uint8_t kPassOpenEndSplit = 2;
inline constexpr std::uint8_t kPassSecondPart = 4;
inline constexpr std::uint8_t kPassInfixRemoved = 8;

// Analyses the coded word of `work`; returns the candidate count (0 to 8).
int AnalyseWord(MorphWork& work, MorphologyFile& file);

// Makes `work` what a new one is, but for the candidates and forms past the counts and the word,
// which no reader looks at (an analysis writes each candidate and form it adds whole, and the
// word's codes with their NUL before it reads them): a work kept for many analyses spares
// clearing its tables each time.
void MorphWorkRestart(MorphWork& work);

// `work.word` holds engine text: it is turned into folded codes with the file's alphabet (at most
// 127) and analysed. Returns the count, or 0 when the first candidate does not cover the word.
int AnalyseCodedWord(MorphWork& work, MorphologyFile& file);

// Whether the code at `position` ends a word (the end, a separator or an empty code).
bool IsWordEnd(const std::uint8_t* word, std::size_t position);

// The length of a coded word (at most 127).
std::size_t CodedLength(const std::uint8_t* word);
