#pragma once
// The text of the morphology and paradigm sources: UTF-8, turned into engine text (letters
// outside the code page become escapes) with the engine's own conversion.

#include <string>

std::string EngineTextOfUtf8(const std::string& utf8);
