#include "tools/elfbuilder/ElfNoteBuilder.h"

#include <cstring>

namespace elfbuilder {

namespace {

constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kSectionHeaderSize = 64;

template <typename T> void Put(std::vector<std::uint8_t>& bytes, std::size_t offset, T value)
{
    if (bytes.size() < offset + sizeof value)
        bytes.resize(offset + sizeof value);
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

void Align(std::vector<std::uint8_t>& bytes, std::size_t alignment)
{
    bytes.resize((bytes.size() + alignment - 1) / alignment * alignment);
}

} // namespace

Note VersionNote(
    std::uint16_t major, std::uint16_t minor, std::uint16_t build, std::uint16_t revision)
{
    Note note {"Pandrik", 1, std::vector<std::uint8_t>(8)};
    const std::uint16_t parts[4] = {major, minor, build, revision};
    std::memcpy(note.description.data(), parts, sizeof parts);
    return note;
}

std::vector<std::uint8_t> BuildElfWithNotes(const std::vector<Note>& notes)
{
    std::vector<std::uint8_t> bytes(kHeaderSize);
    const std::uint8_t ident[] = {0x7f, 'E', 'L', 'F', 2, 1, 1};
    std::memcpy(bytes.data(), ident, sizeof ident);
    const std::size_t notesStart = bytes.size();
    for (const Note& note : notes) {
        const std::size_t at = bytes.size();
        Put<std::uint32_t>(bytes, at, static_cast<std::uint32_t>(note.name.size() + 1));
        Put<std::uint32_t>(bytes, at + 4, static_cast<std::uint32_t>(note.description.size()));
        Put<std::uint32_t>(bytes, at + 8, note.type);
        bytes.insert(bytes.end(), note.name.begin(), note.name.end());
        bytes.push_back(0);
        Align(bytes, 4);
        bytes.insert(bytes.end(), note.description.begin(), note.description.end());
        Align(bytes, 4);
    }
    const std::size_t notesSize = bytes.size() - notesStart;
    const std::string names = std::string("\0.note\0.shstrtab\0", 17);
    const std::size_t namesStart = bytes.size();
    bytes.insert(bytes.end(), names.begin(), names.end());
    Align(bytes, 8);
    const std::size_t sections = bytes.size();
    bytes.resize(sections + 3 * kSectionHeaderSize);
    // Section 1: the notes; section 2: the section names.
    const std::size_t note = sections + kSectionHeaderSize;
    Put<std::uint32_t>(bytes, note, 1);
    Put<std::uint32_t>(bytes, note + 4, 7);
    Put<std::uint64_t>(bytes, note + 0x18, notesStart);
    Put<std::uint64_t>(bytes, note + 0x20, notesSize);
    const std::size_t strings = sections + 2 * kSectionHeaderSize;
    Put<std::uint32_t>(bytes, strings, 7);
    Put<std::uint32_t>(bytes, strings + 4, 3);
    Put<std::uint64_t>(bytes, strings + 0x18, namesStart);
    Put<std::uint64_t>(bytes, strings + 0x20, names.size());
    Put<std::uint16_t>(bytes, 0x10, 2); // an executable
    Put<std::uint16_t>(bytes, 0x12, 62); // x86-64
    Put<std::uint32_t>(bytes, 0x14, 1);
    Put<std::uint64_t>(bytes, 0x28, sections);
    Put<std::uint16_t>(bytes, 0x34, kHeaderSize);
    Put<std::uint16_t>(bytes, 0x3A, kSectionHeaderSize);
    Put<std::uint16_t>(bytes, 0x3C, 3);
    Put<std::uint16_t>(bytes, 0x3E, 2);
    return bytes;
}

} // namespace elfbuilder
