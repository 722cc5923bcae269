#pragma once
// Writers of the keyboard-layout ("LK") and language-string ("LL") files, for fixtures and data
// builds. They write exactly the fields the readers in engine/files check.

#include <cstdint>
#include <string>
#include <vector>

struct KeyboardTableSource {
    std::uint8_t shift = 0; // 0-3
    std::uint8_t deadKey = 0; // 0 (none) or 1-7
    std::vector<char16_t> keys; // cut or padded with 0 to the file's key count
};

struct KeyboardLayoutSource {
    std::string name; // engine text
    std::string deadKeyMarks; // engine text, one accent mark per dead key
    std::vector<KeyboardTableSource> tables;
};

// The whole file: header and data block.
std::vector<std::uint8_t> BuildKeyboardFile(
    const std::vector<KeyboardLayoutSource>& layouts, std::uint16_t keyCount);

struct LanguageEntrySource {
    std::uint16_t first = 0; // group (table 1) or number (tables 2-4)
    std::uint16_t second = 0; // number (table 1) or second value (table 2); unused otherwise
    std::string text; // engine text; raw bytes for table 4
};

struct LanguageFileSource {
    std::string title; // engine text
    std::vector<LanguageEntrySource> tables[4];
};

// The whole file: header and data block. Table 4's raw bytes are stored with a two-byte zero
// terminator after them.
std::vector<std::uint8_t> BuildLanguageFile(const LanguageFileSource& source);
