#pragma once
// Writes entry records (layout in engine/files/EntryFormat.h) from plain descriptions of their
// parts and groups, and whole dictionaries of them as "LD" containers with scrambled fields.
// Texts are engine text; absent optional members are not stored.

#include "engine/files/EntryFormat.h"
#include "platform/base/Expected.h"
#include "tools/entrywriter/FieldScrambler.h"
#include "tools/ldbuilder/LdBuilder.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct EntrySourcePart {
    std::array<std::optional<std::string>, kPartTextCount>
        texts; // head 0-7, second 8-14, third 15-18
    std::optional<std::vector<std::uint32_t>> ids[2];
    std::optional<std::uint32_t> value;
};

struct EntrySourceTranslation {
    std::optional<std::string> fields[2];
    std::vector<std::pair<std::string, std::string>> pairs; // (key class, second class)
    bool countByte = false; // store the count byte even for one pair
};

struct EntrySourceSubList {
    std::vector<std::string> texts; // kinds 1 and 3
    std::vector<EntrySourceTranslation> translations; // kind 2
};

struct EntrySourceSense {
    std::optional<std::string> fields[2];
    std::vector<std::string> firstFieldList; // the bit-0 fields when header 131 is not 0
    std::optional<EntrySourceSubList> subLists[kSubListCount];
};

struct EntrySourceGroup {
    std::optional<EntrySourcePart> subPart;
    std::optional<EntrySourceSense> senses[2];
    std::optional<std::array<std::optional<std::string>, kRelationTextCount>> relations[2];
};

struct EntrySource {
    std::optional<std::uint8_t> extra;
    std::vector<EntrySourcePart> parts; // 1 to 4
    std::vector<EntrySourceGroup> groups;
};

// The classes and fixed counts of the container the record is written for.
struct EntryWriterClasses {
    std::uint8_t keyClass = 0; // header 118
    std::uint8_t secondClass = 0; // header 119
    std::uint8_t fixedListLength = 0;
    std::uint32_t classFlags = 0;
};

struct EntryRecordBytes {
    std::vector<std::uint8_t> bytes; // plain: fields not yet scrambled
    std::vector<ScrambledField> fields; // where each field lies, for ScrambleRecord
};

// Lays out one record; the error names what cannot be stored.
Expected<EntryRecordBytes, std::string> WriteEntryRecord(
    const EntrySource& entry, const EntryWriterClasses& classes);

struct EntryDictionaryItem {
    std::string headword; // its index key; empty: not indexed
    EntrySource entry;
};

// A dictionary container whose item n + 1 is entries[n] (item 0, the title entry, is `title`).
// The classes, key strings and caps come from `options`; every entry is an item without a kind
// byte, and each record's fields are scrambled with its final offset.
Expected<std::vector<std::uint8_t>, std::string> BuildEntryDictionary(const EntrySource& title,
    const std::vector<EntryDictionaryItem>& entries, LdBuildOptions options);
