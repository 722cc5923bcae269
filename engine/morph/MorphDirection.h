#pragma once
// The morphology of one dictionary direction as a slot of kind '$' loads it: the morphology file
// "kvmf_" + language code + ".pdk" from the morphology folder, then its paradigm companion
// ".mdf". The dictionary set keeps the two records per direction and the capability bits.

#include <cstdint>

struct MorphologyFile;
struct ParadigmFile;

inline constexpr std::uint32_t kMorphCapabilityMorphology = 0x2;
inline constexpr std::uint32_t kMorphCapabilityParadigms = 0x10;

// `folder` (engine text) ends with a separator; `language` is the two-letter code. Returns the
// capability bits of what loaded: 0 when the morphology file did not (then neither is held);
// without 0x10 when only the companion could not be read (then only the companion is freed).
// The companion is read, not run: its holder runs its definitions (RunParadigmDefinitions)
// before the first table is asked of it.
std::uint32_t LoadDirectionMorphology(
    const char* folder, const char* language, MorphologyFile& morphology, ParadigmFile& paradigm);

// Closes both files of a direction.
void UnloadDirectionMorphology(MorphologyFile& morphology, ParadigmFile& paradigm);
