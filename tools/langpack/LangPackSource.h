#pragma once
// The plain sources of a language pack's strings and keyboard layouts (sample/lang/), read into
// what the "LL" and "LK" writers of tools/langfiles take. Lines starting with "#" and empty lines
// are skipped.
//
// Strings ("*.strings"): "title <language name>" once, then one "<group> <number> <text>" line
// per text of the main table; texts are engine text as they stand.
// Keyboard layouts ("*.keys"): "layout <name>" starts a layout, "deadkeys <marks>" gives its dead
// keys' accent marks, and each "keys <shift> <dead key> <characters>" line one table: the
// characters (UTF-8) go to the on-screen keyboard's keys row by row from the top left (13 keys
// from the one left of "1", 12 from the one of "q", 11 from "a", the key right of the brackets,
// 10 from the one right of the left Shift; at most 47), each stored at its key's scan code.

#include "platform/base/Expected.h"
#include "tools/langfiles/LangFileWriter.h"

#include <string>
#include <string_view>
#include <vector>

// The error names the line and what is wrong with it.
Expected<LanguageFileSource, std::string> ParseLanguageStrings(std::string_view text);
Expected<std::vector<KeyboardLayoutSource>, std::string> ParseKeyboardLayouts(
    std::string_view text);
