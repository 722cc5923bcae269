#pragma once
// The document's option block (with its lookup context): the option masks read from their letter
// strings, the number of dictionary sets and the active one, and the words derived from them.

#include "engine/doc/ResultTree.h"
#include "engine/search/DictContext.h"

#include <cstdint>
#include <string>

inline constexpr std::uint32_t kSearchKindsAtLoad = 19; // kinds 1, 2 and 16
inline constexpr std::uint32_t kSearchFlagsAdded = 0x130;
inline constexpr std::size_t kRelationPatternMax = 32;

struct DocOptions {
    std::uint32_t findMask = 0; // "OptFind"
    std::uint32_t fullMask = 0; // "OptFull"
    std::uint32_t searchKinds = 0; // the search kinds that widen a lookup
    std::uint32_t relationsMask = 0; // "OptRels"
    std::string relationPattern; // built from the relations mask
    std::uint32_t teacherMask = 0; // "OptTeac"
    int setCount = 0; // "Dict" rows up to the first empty one
    int activeSet = 0; // "ActDict"
    std::uint32_t searchFlags = 0; // find mask | 0x130
    std::uint32_t fullTextBits = 0; // the engine's full-text bits of the full mask
    DictContext context; // the document's lookup context
    ResultList related; // the result tree of the current entry, flat
    std::u16string tabLetters; // the relation kinds of that tree, for its tabs
};

// The engine's full-text bits of an "OptFull" mask: 0 when its low 12 bits are all set, else the
// OR of the mapped bits of each set bit.
std::uint32_t FullTextBitsOfMask(std::uint32_t fullMask);

// The relation pattern of a relations mask: kind letters each followed by how the group starts
// ("+" expanded when small, "-" collapsed, "*" expanded), "|" moving later groups a level deeper.
std::string DocRelationPattern(std::uint32_t relationsMask);

void OptLoadSettings(DocOptions& options);
void OptSaveSettings(const DocOptions& options);
// Stores both masks; when either changed, recomputes the search flag word and the full-text bits
// and returns true.
bool OptSetFindMasks(DocOptions& options, std::uint32_t findMask, std::uint32_t fullMask);
