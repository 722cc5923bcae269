#pragma once
// The morphology builder: turns a morphology source (plain text, documented in
// tools/morphbuilder/MorphSource.md) into a whole "LM" file (layout in engine/morph/MorphFormat.h).
// Words are turned into codes with the engine's own TextIndexKey and the letter list with its own
// TextPack, so the builder cannot disagree with the reader about them.

#include "platform/base/Expected.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct MorphBuildOptions {
    std::uint32_t padCellsTo = 0; // pad the cell area to at least this many cells
    std::optional<std::uint8_t> alphabet; // replaces the source's alphabet number
};

// The file's bytes, or "line N: message" for the first source line that breaks a limit of the
// format or of the reader.
Expected<std::vector<std::uint8_t>, std::string> BuildMorphologyFile(
    const std::string& source, const MorphBuildOptions& options = {});

// A source for benchmarks: `base` plus `stems` generated stems over its stem lines (each
// generated stem copies the class and endings of a stem of the base, with a made-up word).
std::string GenerateLargeLexicon(const std::string& base, std::size_t stems);
