#pragma once
// Reading "LE" description files (engine/dict/DescriptionFormat.h) into a DictDescription.

#include "engine/dict/DictDescription.h"

#include <cstdint>
#include <span>

// Reads the "LE" file `path` (engine text) and appends its records. Returns 0, or -1 when the
// file does not open as an "LE" file (the engine's error number says why) or its body is damaged;
// a damaged file adds nothing.
int LoadDescriptionFile(const char* path, DictDescription& description);

// The same over the bytes of a whole file whose header was already checked.
int LoadDescriptionBytes(std::span<const std::uint8_t> file, DictDescription& description);
