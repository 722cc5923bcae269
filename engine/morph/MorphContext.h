#pragma once
// MorphContext: the morphology of one dictionary direction as the searches use it: its two files,
// the language's letter list, the search mode, the letter case of generated text, the output
// callback of the similar-word and keypad searches and the form buffer.

#include <cstddef>
#include <cstdint>
#include <string>

struct MorphologyFile;
struct ParadigmFile;

inline constexpr int kMorphSearchNormal = 0;
inline constexpr int kMorphSearchSimilar = 3;

// Letter case of generated text.
inline constexpr int kMorphCaseAsClass = 0; // the class flags decide
inline constexpr int kMorphCaseCapitals = 1; // the whole word in capitals
inline constexpr int kMorphCaseFirst = 2; // the first letter a capital

using MorphOutputCallback = void (*)(const char* text, std::uint32_t value, void* callerValue);

struct MorphContext {
    MorphologyFile* morphology = nullptr;
    ParadigmFile* paradigm = nullptr;
    std::string letters = "A"; // packed-text letter list: "A" for a to z, plus accented letters
    int searchMode = kMorphSearchNormal;
    int letterCase = kMorphCaseAsClass;
    MorphOutputCallback output = nullptr;
    void* outputValue = nullptr;
    char* formBuffer = nullptr; // the caller's, kTextAreaBytes
};
