#pragma once
// The paradigm assembler: turns a statement source in S-expression form (documented in
// tools/morphbuilder/MorphSource.md) into a whole "LB" file (layout in
// engine/morph/MorphFormat.h). String constants are packed with the engine's own TextPack; the
// header's slot count, table-record count and work-area size are computed from the source.

#include "platform/base/Expected.h"

#include <cstdint>
#include <string>
#include <vector>

struct ParadigmImage {
    std::vector<std::uint8_t> pools[2]; // the definitions, then the word statements (with "n")
    std::uint16_t spareUnits[2] = {0, 0};
    std::uint16_t slotCount = 0;
    std::uint16_t tableCount = 0;
    std::uint32_t workUnits = 0;
};

// The file of a pool image (also used by tests to write hand-made pools).
std::vector<std::uint8_t> WriteParadigmFile(const ParadigmImage& image);

// The pool image of a source, or "line N: message" for what the interpreter would reject.
Expected<ParadigmImage, std::string> AssembleParadigm(const std::string& source);
