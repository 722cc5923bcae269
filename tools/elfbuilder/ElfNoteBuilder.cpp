/*
 * Builds small ELF files around note sections and changes the version numbers inside an existing
 * ELF image. VersionNote defines the note both uses share: BuildElfWithNotes can store it, and
 * RewriteVersionNote searches for one of the same name, type and length and overwrites its
 * numbers. Put and Get copy values in the machine's own byte order, so the code relies on a
 * little-endian host to match the files.
 */
#include "tools/elfbuilder/ElfNoteBuilder.h"

#include <cstring>

namespace elfbuilder {

namespace {

constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kSectionHeaderSize = 64;

// Writing past the end grows the buffer and fills the gap with zeros, so fields can be appended or
// patched with the same call.
template <typename T> void Put(std::vector<std::uint8_t>& bytes, std::size_t offset, T value)
{
    if (bytes.size() < offset + sizeof value)
        bytes.resize(offset + sizeof value);
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Rounds the length up with zero bytes: 13 with an alignment of 4 becomes 16, while 16 stays 16.
void Align(std::vector<std::uint8_t>& bytes, std::size_t alignment)
{
    bytes.resize((bytes.size() + alignment - 1) / alignment * alignment);
}

template <typename T> bool Get(const std::vector<std::uint8_t>& bytes, std::uint64_t offset, T& value)
{
    // Compares by subtraction after checking the offset, since offset + size could wrap around for
    // a huge offset read from the file.
    if (offset > bytes.size() || bytes.size() - offset < sizeof value)
        return false;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return true;
}

} // namespace

bool RewriteVersionNote(std::vector<std::uint8_t>& elf, std::uint16_t major, std::uint16_t minor,
    std::uint16_t build, std::uint16_t revision)
{
    // After the magic, 2 means 64-bit and 1 means little-endian, the one layout whose offsets are
    // used below.
    const std::uint8_t ident[] = {0x7f, 'E', 'L', 'F', 2, 1};
    if (elf.size() < kHeaderSize || std::memcmp(elf.data(), ident, sizeof ident) != 0)
        return false;
    std::uint64_t table = 0;
    std::uint16_t entrySize = 0;
    std::uint16_t count = 0;
    // These are the ELF header's section table offset, entry size and entry count. Larger entries
    // are accepted, because the loop steps by the stored size.
    if (!Get(elf, 0x28, table) || !Get(elf, 0x3A, entrySize) || !Get(elf, 0x3C, count)
        || entrySize < kSectionHeaderSize)
        return false;
    const Note wanted = VersionNote(major, minor, build, revision);
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint64_t header = table + std::uint64_t(i) * entrySize;
        std::uint32_t type = 0;
        std::uint64_t start = 0;
        std::uint64_t size = 0;
        // Type, file offset and size of the section. A header outside the file ends the search
        // with false.
        if (!Get(elf, header + 4, type) || !Get(elf, header + 0x18, start)
            || !Get(elf, header + 0x20, size))
            return false;
        // Type 7 is SHT_NOTE. A section whose data does not fit the file is passed over, and the
        // search goes on.
        if (type != 7 || start > elf.size() || size > elf.size() - start)
            continue;
        // A note starts with three 32-bit words, so fewer than 12 bytes left cannot hold another
        // one.
        for (std::uint64_t at = start; at + 12 <= start + size;) {
            std::uint32_t nameSize = 0;
            std::uint32_t descriptionSize = 0;
            std::uint32_t noteType = 0;
            Get(elf, at, nameSize);
            Get(elf, at + 4, descriptionSize);
            Get(elf, at + 8, noteType);
            const std::uint64_t name = at + 12;
            // Name and description are each padded to 4 bytes. For the version note the name takes
            // 8 bytes and the description 8, so the description is at + 20 and the next note at +
            // 28.
            const std::uint64_t description = name + (std::uint64_t(nameSize) + 3) / 4 * 4;
            const std::uint64_t next = description + (std::uint64_t(descriptionSize) + 3) / 4 * 4;
            // A note running past its section ends the scan of that section only. The check also
            // keeps the compare and copy below inside the buffer.
            if (next > start + size)
                break;
            // The stored name size includes the terminator, hence the + 1; the compare covers the
            // terminator too.
            if (noteType == wanted.type && nameSize == wanted.name.size() + 1
                && descriptionSize == wanted.description.size()
                && std::memcmp(elf.data() + name, wanted.name.c_str(), nameSize) == 0) {
                // The lengths are equal, so the numbers are replaced in place and no offset or
                // size in the file changes.
                std::memcpy(elf.data() + description, wanted.description.data(),
                    wanted.description.size());
                return true;
            }
            at = next;
        }
    }
    return false;
}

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
        // The stored sizes leave out the padding that Align adds after the name and the
        // description.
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
    // The explicit length keeps the embedded zeros. ".note" starts at offset 1 and ".shstrtab" at
    // 7, the values used as section names below.
    const std::string names = std::string("\0.note\0.shstrtab\0", 17);
    const std::size_t namesStart = bytes.size();
    bytes.insert(bytes.end(), names.begin(), names.end());
    Align(bytes, 8);
    const std::size_t sections = bytes.size();
    // Section 0 stays all zero, as ELF requires. With one version note the notes end at 92, the
    // names at 109, the table starts at 112 and the file is 304 bytes long.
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
    // Index of the section that holds the section names.
    Put<std::uint16_t>(bytes, 0x3E, 2);
    return bytes;
}

} // namespace elfbuilder
