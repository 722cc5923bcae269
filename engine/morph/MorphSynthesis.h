#pragma once
// Word-form synthesis: the tables of a morphology file run in reverse. From a lemma candidate it
// builds the citation form (the headword the dictionary holds); from a stem, a lemma-ending
// number and wanted tags it builds the inflected forms. Paths are at most 10 levels deep, texts
// at most 127 codes, the list output at most 256 bytes.

#include <cstddef>
#include <cstdint>

struct MorphologyFile;
struct MorphWork;
struct FormAnalysis;

inline constexpr std::size_t kFormListBytes = 256;
inline constexpr std::size_t kMaxQueryWords = 6;
inline constexpr std::size_t kMaxExpansionEntries = 15;

// Citation options.
inline constexpr unsigned kCitationKeepPrefixN = 0x1;
inline constexpr unsigned kCitationCategory = 0x2;
inline constexpr unsigned kCitationClass12 = 0x4;
inline constexpr unsigned kCitationClass4 = 0x10;
inline constexpr unsigned kCitationClass5 = 0x20;
inline constexpr unsigned kCitationClass6 = 0x40;

// Generation options.
inline constexpr unsigned kGenerateFirstOnly = 0x1;
inline constexpr unsigned kGenerateAlternations = 0x4;
inline constexpr unsigned kGenerateAnyValueA = 0x10;
inline constexpr unsigned kGenerateAnyClass = 0x40;
inline constexpr unsigned kGenerateAnyCategory = 0x100;

// Writes the citation form of candidate `candidate` as engine text. Returns its length, or -1
// when the candidate does not exist. May set the irregular-pair bit (0x40) in its form's mask.
int MakeCitationForm(MorphologyFile& file, MorphWork& work, int candidate, unsigned options,
    char* out, std::size_t size);

// Appends to the coded stem (`length` codes, room for 127) the citation ending of `lemmaNumber`
// for `wordClass`. False when no ending was found.
bool AppendCitationEnding(MorphologyFile& file, std::uint8_t* codes, std::size_t& length,
    std::uint32_t lemmaNumber, int wordClass);

// Generates the forms of `form` whose tags match `wanted` (tag words 0 and 1; a field left 0
// matches any value) from the coded stem. Without a form callback in `file`, writes them as
// NUL-terminated strings ended by an empty string into `out` (kFormListBytes); with one, passes
// each form to it. Returns the number of forms.
int GenerateForms(MorphologyFile& file, const std::uint8_t* stem, std::size_t stemLength,
    const FormAnalysis& form, const std::uint32_t wanted[2], char* out, std::size_t size);
int GenerateCandidateForms(MorphologyFile& file, const MorphWork& work, int candidate,
    const std::uint32_t wanted[2], char* out, std::size_t size);

// Expands the words of `query` (at most 6) into their citation forms: `out` receives the entries
// (at most 15) as NUL-terminated strings ended by an empty string; a word without candidates
// keeps its own text. Returns the number of entries.
int ExpandQueryWords(MorphologyFile& file, const char* query, char* out, std::size_t size);
// The same with `work` as the analyses' work (restarted for each word, left as the last one
// left it), for a caller that expands many queries.
int ExpandQueryWords(
    MorphologyFile& file, const char* query, char* out, std::size_t size, MorphWork& work);
