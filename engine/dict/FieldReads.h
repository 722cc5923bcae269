#pragma once
// What the field of each layout code reads from an entry record as the entry formatter writes
// it: a text of the part (the name of a sub-item without its kind), a field of a sense block, a
// list or a list of translation pairs of a sense block, or a relation; the rest (sense number,
// frequency, morphology table, sound) are read by their own code. `fieldId` stands in the
// field-position word while the value is written.

#include "engine/dict/FieldCodes.h"

#include <array>
#include <cstdint>

// Field ids of the field-position word.
inline constexpr int kIdEntr = 1;
inline constexpr int kIdTrans = 16;
inline constexpr int kIdDesc1 = 18;
inline constexpr int kIdDesc2 = 19;

enum FieldReadKind : std::uint8_t {
    kReadOwn,
    kReadPartText,
    kReadSenseField,
    kReadList,
    kReadPairs,
    kReadRelation
};

struct FieldRead {
    FieldReadKind kind = kReadOwn;
    std::uint8_t block = 0; // sense or relation block
    std::uint8_t index = 0; // text, field, sub-list or relation text
    std::uint8_t fieldId = 0;
    bool limited = false; // a list shortened by the view's limit text
};

inline constexpr std::array<FieldRead, 256> kFieldReads = [] {
    std::array<FieldRead, 256> reads {};
    constexpr std::uint8_t kTexts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18};
    reads[kFieldEntr] = reads[kFieldPhrs] = {kReadPartText, 0, 0, kIdEntr};
    for (int code = kFieldEntr + 1; code <= kFieldEqui; ++code) {
        const int index = code - kFieldEntr - 1;
        const int fieldId = index >= 3 && index <= 8 ? 32 + (index - 3) : 0;
        reads[code] = {kReadPartText, 0, kTexts[index], static_cast<std::uint8_t>(fieldId)};
    }
    reads['T'] = {kReadSenseField, 1, 0, kIdTrans};
    reads['d'] = {kReadSenseField, 0, 1, kIdDesc1};
    reads['D'] = {kReadSenseField, 1, 1, kIdDesc2};
    reads['n'] = {kReadList, 0, 0, 2};
    reads['N'] = {kReadList, 1, 0, 3};
    reads['u'] = {kReadList, 0, 1, 4};
    reads['U'] = {kReadList, 1, 1, 5};
    reads['c'] = {kReadList, 0, 2, 6, true};
    reads['x'] = {kReadList, 0, 3, 8, true};
    reads['i'] = {kReadList, 0, 4, 10, true};
    reads['C'] = {kReadPairs, 1, 2, 7, true};
    reads['X'] = {kReadPairs, 1, 3, 9, true};
    reads['I'] = {kReadPairs, 1, 4, 11, true};
    reads['+'] = {kReadRelation, 0, 0, 20};
    reads['-'] = {kReadRelation, 0, 1, 22};
    reads['^'] = {kReadRelation, 0, 2, 24};
    reads[':'] = {kReadRelation, 0, 3, 26};
    reads['b'] = {kReadRelation, 0, 4, 28};
    reads['l'] = {kReadRelation, 0, 5, 30};
    reads['B'] = {kReadRelation, 1, 4, 29};
    reads['L'] = {kReadRelation, 1, 5, 31};
    return reads;
}();

// The record texts that a field reading one text reads it from, by the formatter's table of
// them for the part it writes: the part's texts, the fields of its first and second sense
// block, the texts of its first and second relation block.
inline constexpr std::uint8_t kFieldTextsOfPart = 0;
inline constexpr std::uint8_t kFieldTextsOfSense = 1; // + block
inline constexpr std::uint8_t kFieldTextsOfRelation = 3; // + block
inline constexpr std::uint8_t kFieldTextsCount = 5;
inline constexpr std::uint8_t kFieldTextsNone = 0xFF;

// Which of those the field of `code` reads its one value from; kFieldTextsNone for fields read
// otherwise, and for the part's first text, which a sub-item reads without its kind.
constexpr std::uint8_t FieldTextsOf(const FieldRead& read)
{
    switch (read.kind) {
    case kReadPartText:
        return read.index == 0 ? kFieldTextsNone : kFieldTextsOfPart;
    case kReadSenseField:
        return static_cast<std::uint8_t>(kFieldTextsOfSense + read.block);
    case kReadRelation:
        return static_cast<std::uint8_t>(kFieldTextsOfRelation + read.block);
    default:
        return kFieldTextsNone;
    }
}
