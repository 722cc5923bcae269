#pragma once
// The media the sample dictionaries ship: a small generated picture (BMP: a house) and sound
// (WAV), and the picture and sound containers that hold them as items named by their numbers.

#include "platform/base/Expected.h"

#include <cstdint>
#include <string>
#include <vector>

std::vector<std::uint8_t> SamplePicture();
std::vector<std::uint8_t> SampleSound();

// An "LD" container whose items 1.. are `bytes`, each found by its name and carrying the content
// type code `kind` (framework/base/ContentType.h), as the skin loader's readers expect.
Expected<std::vector<std::uint8_t>, std::string> BuildMediaContainer(
    const std::vector<std::string>& names, const std::vector<std::uint8_t>& bytes, std::uint8_t kind);
