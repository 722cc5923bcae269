#pragma once
// The morphology strings of a language pack ("morf-??.lng", an "LL" file): the texts that the
// labels of the inflection tables refer to as "#n". Source: UTF-8 lines "number text", a line
// "title text", "#" comments.

#include "platform/base/Expected.h"

#include <cstdint>
#include <string>
#include <vector>

Expected<std::vector<std::uint8_t>, std::string> BuildMorphStrings(const std::string& source);
