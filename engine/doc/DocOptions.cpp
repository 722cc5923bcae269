#include "engine/doc/DocOptions.h"

#include "engine/doc/OptionLetters.h"
#include "engine/doc/SettingsTable.h"

#include <array>
#include <charconv>
#include <cstring>

namespace {

inline constexpr std::uint32_t kFullMaskAllSearches = 0xFFF;

// "OptFull" bit n gives the engine's full-text bits kFullTextFlagMap[n].
constexpr std::array<std::uint32_t, 9> kFullTextFlagMap {
    0x1, 0x2, 0x1000000, 0x4, 0x60, 0x180, 0x400, 0x8, 0x10};

int CountSets()
{
    for (int index = 0; index < kConfigListRows; ++index) {
        const char* value = DocConfigGet("Dict", index);
        if (!value || !*value)
            return index;
    }
    return kConfigListRows; // every row holds a set: the list is full
}

// "ActDict" as a whole decimal number below the set count; 0 for anything else (missing, empty,
// negative, too large, or followed by other characters).
int ActiveSet(int setCount)
{
    const char* value = DocConfigGet("ActDict", 0);
    int active = 0;
    if (!value)
        return 0;
    const char* end = value + std::strlen(value);
    const auto [last, error] = std::from_chars(value, end, active);
    if (error != std::errc() || last != end || active < 0 || active >= setCount)
        return 0;
    return active;
}

} // namespace

std::uint32_t FullTextBitsOfMask(std::uint32_t fullMask)
{
    if ((fullMask & kFullMaskAllSearches) == kFullMaskAllSearches)
        return 0;
    std::uint32_t bits = 0;
    for (std::size_t bit = 0; bit < kFullTextFlagMap.size(); ++bit) {
        if ((fullMask & (1u << bit)) != 0)
            bits |= kFullTextFlagMap[bit];
    }
    return bits;
}

std::string DocRelationPattern(std::uint32_t relationsMask)
{
    std::string pattern;
    const auto has = [relationsMask](int bit) { return (relationsMask & (1u << bit)) != 0; };
    if (has(0))
        pattern += "s+a-";
    if (has(1))
        pattern += "t+";
    if (has(2))
        pattern += "u+";
    if (has(3))
        pattern += "|f+e+m+p+g*";
    if (has(5))
        pattern += has(3) ? "o+" : "|o+";
    if (has(4))
        pattern += "|c+";
    if (has(6))
        pattern += "|n+";
    return pattern;
}

void OptLoadSettings(DocOptions& options)
{
    options.findMask = OptGetFlags("OptFind", kAlphabetFind);
    options.fullMask = OptGetFlags("OptFull", kAlphabetFull);
    options.searchKinds = kSearchKindsAtLoad;
    options.relationsMask = OptGetFlags("OptRels", kAlphabetRels);
    options.relationPattern = DocRelationPattern(options.relationsMask);
    options.teacherMask = OptGetFlags("OptTeac", kAlphabetTeac);
    options.setCount = CountSets();
    options.activeSet = ActiveSet(options.setCount);
    options.searchFlags = options.findMask | kSearchFlagsAdded;
    options.fullTextBits = FullTextBitsOfMask(options.fullMask);
}

void OptSaveSettings(const DocOptions& options)
{
    // Only what differs from what the settings read as is written: an unchanged option keeps its
    // text (letters outside the alphabet included) and its row stays unmarked, so it is not
    // written back to the user's settings at close.
    OptSetFlagsWhenChanged("OptFind", kAlphabetFind, options.findMask);
    OptSetFlagsWhenChanged("OptFull", kAlphabetFull, options.fullMask);
    OptSetFlagsWhenChanged("OptRels", kAlphabetRels, options.relationsMask);
    OptSetFlagsWhenChanged("OptTeac", kAlphabetTeac, options.teacherMask);
    if (ActiveSet(options.setCount) != options.activeSet)
        DocConfigSetInt("ActDict", options.activeSet);
}

bool OptSetFindMasks(DocOptions& options, std::uint32_t findMask, std::uint32_t fullMask)
{
    const bool changed = findMask != options.findMask || fullMask != options.fullMask;
    options.findMask = findMask;
    options.fullMask = fullMask;
    if (!changed)
        return false;
    options.searchFlags = findMask | kSearchFlagsAdded;
    options.fullTextBits = FullTextBitsOfMask(fullMask);
    return true;
}
