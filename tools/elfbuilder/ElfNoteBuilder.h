#pragma once
// A minimal 64-bit little-endian ELF file whose only content is one notes section, for the tests
// of the version reader: the note of a program's version, with any numbers.

#include <cstdint>
#include <string>
#include <vector>

namespace elfbuilder {

struct Note {
    std::string name; // stored with its terminator
    std::uint32_t type = 0;
    std::vector<std::uint8_t> description;
};

// The note that carries a program's four version numbers.
Note VersionNote(
    std::uint16_t major, std::uint16_t minor, std::uint16_t build, std::uint16_t revision);

// The bytes of an ELF file with the notes in one SHT_NOTE section.
std::vector<std::uint8_t> BuildElfWithNotes(const std::vector<Note>& notes);

// Gives a copy of a built 64-bit little-endian program other version numbers: the first version
// note found in its SHT_NOTE sections gets the four numbers. False (nothing changed) when the
// bytes hold no such note or their section table does not fit them.
bool RewriteVersionNote(std::vector<std::uint8_t>& elf, std::uint16_t major, std::uint16_t minor,
    std::uint16_t build, std::uint16_t revision);

} // namespace elfbuilder
