#pragma once
// Collation of engine text by the rules of a dictionary's language: the engine-wide collation
// settings and rule set, the weight of each collation unit, sort keys (number words, sign names,
// skipped and ignored parts), the weights of packed codes, and the one-character fold.
//
// The settings and the rule set are engine-wide: installing rules while a list sorts would change
// its order, so the document installs them when it switches dictionaries.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The collation settings record: 24 u32 words, copied whole into the engine. Each character set
// holds at most 16 bytes; a set shorter than 16 bytes ends at its first zero.
struct CollationSettings {
    char languageCode[8]; // words 0-1: two letters, then zero
    std::uint32_t flags; // word 2: kCollate... flags below
    std::uint32_t skipLeading; // word 3: leading bytes of a headword left out of the key
    char alphabetOrder[16]; // words 4-7: letters weighed by their place in this string
    char startSet[16]; // words 8-11: the key starts at the first of these (empty: at once)
    char skipSet[16]; // words 12-15: characters left out of the key
    char stopSet[16]; // words 16-19: the key ends at the first of these
    char tagSet[16]; // words 20-23: tag letters whose tag is dropped whole
};
static_assert(sizeof(CollationSettings) == 24 * 4);

inline constexpr std::uint32_t kCollateHyphensAndTags = 0x01; // "-" to blank, tags reduced
inline constexpr std::uint32_t kCollateUtf8 = 0x08; // headwords arrive in UTF-8
inline constexpr std::uint32_t kCollateCzechSlovak = 0x10; // set from the language code
inline constexpr std::uint32_t kCollateNordic = 0x20; // set from the language code
inline constexpr std::uint32_t kCollatePolish = 0x40; // set from the language code
inline constexpr std::uint32_t kCollateSkipStarPrefix = 0x100; // "(*...)" prefixes are skipped
inline constexpr std::uint32_t kCollateSignNames = 0x1000; // a leading sign name gives its key
inline constexpr std::uint32_t kCollateSpellNumbers = 0x2000; // leading numbers become words

// Options of the weight functions. The word lists compare at level 2 (exceptions applied, the
// coarse level) and then at level 1, in which no option bit is set.
inline constexpr unsigned kWeighApplyExceptions = 0x02; // marks named by the exceptions ignored
inline constexpr unsigned kWeighCapitals = 0x04; // a capital weighs 1 more than its small letter

// Installs a settings record: its language flags, the rule set of its language and its alphabet
// order.
void TextSetLanguageRules(const CollationSettings& record);

// Replaces the rule set. In all four strings "*" stands for the double quote mark. A digraph
// string of 96 characters or more leaves the digraph rules empty; the other strings are cut at
// their capacities (31 marks, 63 exception bytes, 31 after-z bytes).
void TextSetFoldRules(std::string_view digraphs, std::string_view marks,
    std::string_view exceptions, std::string_view afterZ, bool turkish);

// The weight of the collation unit of engine text at `cursor`, the cursor moved behind it; 0 at
// the end of the text.
int TextNextCollationUnit(std::string_view text, std::size_t& cursor, unsigned options);

// Writes the sort key of a headword into [out, end), always terminated, and returns the position
// of its terminating zero. Nothing is written when out == end.
char* TextMakeSortKey(char* out, char* end, std::string_view headword);

// Writes the words of n (0-99) into [out, end), terminated; returns the position of the zero.
// Other values write nothing.
char* TextNumberWords(char* out, char* end, int n);

// Writes the key of a sign name into [out, end), terminated; an unknown name gives an empty key.
// Returns the position of the zero.
char* TextSignKey(char* out, char* end, std::string_view name);

// A cursor over codes kept one a byte (the byte form of packed text), with its current class.
struct CodeCursor {
    std::span<const std::uint8_t> codes;
    std::size_t position = 0;
    std::uint8_t currentClass = 61;
};

// The weight of the next unit of codes, the cursor moved behind it; 0 at the end.
int TextCodeWeight(CodeCursor& cursor, unsigned options);

// Compares two code strings unit by unit by weight without the capitals option and returns the
// first difference (negative when `a` sorts first); when they are equal and `withCase` is set, it
// compares again with the capitals option.
int TextCompareCodes(
    std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, bool withCase);

// Orders the characters of a zero-terminated engine text in place by weight; equal characters
// keep their order. Characters stay whole with their escapes.
void TextSortLetters(char* text);

// The fold of one engine character: a capital letter becomes its small letter in the same accent;
// every other byte stays itself.
char FoldEngineChar(char byte);
