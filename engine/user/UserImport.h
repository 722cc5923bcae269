#pragma once
// Import of a plain-text file into a user dictionary: ".udr" for a user dictionary, ".txt" for
// user relations, read as 8-bit text through the import character table the application hands
// over at start.
//
// Format: lines end at a line feed (a carriage return is dropped; any other byte, 0xFF too, is
// text) and are cut at 511 bytes. A line beginning with "#" or "+" starts an item whose headword
// is the rest of the line (at most 255 bytes); any other non-empty line is an extra text of the
// current item ("?text = value" a text with its value); lines before the first item are skipped.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct UserDictionary;

inline constexpr std::size_t kUsrImportLineMax = 511;
inline constexpr std::size_t kUsrImportHeadwordMax = 255;

// The character tables of the import (a description for TextInitCharTables) and the tables to
// put back afterwards (null: the fixed alphabets only). Until this is called, import does nothing.
void UsrSetImportCharacters(const char* importTables, const char* activeTables);

// Reads the line at `cursor` into `line` and moves the cursor behind its line feed. False at the
// end of the bytes.
bool UsrReadLine(std::span<const std::uint8_t> bytes, std::size_t& cursor, std::string& line);

// Imports the file named like the dictionary with the extension ".udr" (type "UD") or ".txt"
// into the dictionary, appending its items; the dictionary takes the type. The character tables
// are put back on every path. Returns the number of items appended; 0 when there is no import
// table, the file does not open or the dictionary is read-only.
int ImportUserDictionary(UserDictionary& dictionary, std::uint16_t type);
