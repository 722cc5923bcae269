#pragma once
// Scrambles the packed fields of an entry record the way the entry reader unscrambles them
// (rules in engine/files/EntryFormat.h): bytes before a field's first zero byte are scrambled,
// the rest is stored as it stands.

#include <cstdint>
#include <span>
#include <vector>

struct ScrambledField {
    std::uint32_t at = 0; // offset of the field in the record
    std::uint32_t length = 0; // packed bytes, end code included
    unsigned flags = 0; // field flags: group g mod 4, kFieldFlagKeyB
};

// Scrambles one field in place. `key` is key string A or B as the field's flags choose (null or
// empty: the field stays plain); `keyStart` comes from the record's offset.
void ScrambleField(
    std::span<std::uint8_t> field, const char* key, unsigned keyStart, unsigned flags);

// Scrambles every field of a record that lies `offsetFromDataBase` bytes behind the data base.
void ScrambleRecord(std::span<std::uint8_t> record, const std::vector<ScrambledField>& fields,
    const char* keyA, const char* keyB, std::uint32_t offsetFromDataBase);
