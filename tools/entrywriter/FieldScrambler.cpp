/*
 * XORs packed fields in place with a repeating key string, then applies the byte permutations the
 * flags ask for. One key start, taken from the record's offset, serves every field, so that offset
 * must be final.
 */
#include "tools/entrywriter/FieldScrambler.h"

#include "engine/files/EntryFormat.h"

#include <cstring>

void ScrambleField(
    std::span<std::uint8_t> field, const char* key, unsigned keyStart, unsigned flags)
{
    if (!key || key[0] == 0)
        return;
    const std::size_t keyLength = std::strlen(key);
    for (std::size_t i = 0; i < field.size() && field[i] != 0; ++i) {
        const auto k = static_cast<std::uint8_t>(key[(keyStart + i) % keyLength]);
        const std::uint8_t plain = field[i];
        // A byte equal to its key byte would XOR to 0 and read as the end, so it stays as it is:
        // with k 0x41, 0x41 stays 0x41 and 0x42 becomes 0x03.
        std::uint8_t b = plain == k ? k : static_cast<std::uint8_t>(plain ^ k);
        if (flags & kFieldFlagPermute2)
            b = EntryPermute2(b);
        if (flags & kFieldFlagPermute1)
            b = EntryPermute1(b);
        field[i] = b;
    }
}

void ScrambleRecord(std::span<std::uint8_t> record, const std::vector<ScrambledField>& fields,
    const char* keyA, const char* keyB, std::uint32_t offsetFromDataBase)
{
    const unsigned keyStart = EntryKeyStart(offsetFromDataBase);
    for (const ScrambledField& field : fields) {
        // Testing `at` first keeps the subtraction from wrapping.
        if (field.at > record.size() || field.length > record.size() - field.at)
            continue;
        ScrambleField(record.subspan(field.at, field.length),
            (field.flags & kFieldFlagKeyB) ? keyB : keyA, keyStart, field.flags);
    }
}
