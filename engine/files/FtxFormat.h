#pragma once
// Layout of the full-text index (".ftx"), shared by its readers (engine/files/FullTextFile.h,
// engine/search/FullTextIndex.h) and its writer (tools/ftxwriter/FtxWriter.h). It is an "LD"
// container: item n < N (N = the dictionary's item count) is the posting list of headword n, item N
// + i the list of word i of the container's own word index (numbered from 1, item N stays empty).
//
// A posting list is a run of pairs of little-endian u32 words (A, B), ended by A = 0:
//   A: entry number (bits 0-23), part code (24-27), part class (28-30), bit 31 on the first pair
//      of the other direction (it and every later pair name the counterpart dictionary);
//   B: instance (w0 bits), sub-index (w1 bits), position (w2 bits), hit flags 0-5 (bits 26-31).
// A part code of 0 carries the part in the sub-index field (parts 16 and above need more than
// the four bits of A), so such hits have no sense number.
//
// Header fields of the index, besides the container's own (engine/files/LdFormat.h):
//   OFFSET  SIZE  FIELD
//      136     4  classes: bit n set when a stored hit has part category n (the bit numbers of
//                 the searches' part masks); 0 in an index that records none
//      196     2  the three bit widths of word B (below)

#include <cstddef>
#include <cstdint>
#include <string_view>

// Every item is stored without a kind byte and read raw: the container's default kind is one
// that is neither scrambled (11) nor packed text (13).
inline constexpr std::uint8_t kFtxItemKind = 1;

// Word A.
inline constexpr std::uint32_t kFtxEntryMask = 0x00FFFFFF;
inline constexpr unsigned kFtxPartShift = 24;
inline constexpr std::uint32_t kFtxPartMask = 0xF; // parts 1-15 are stored here directly
inline constexpr unsigned kFtxClassShift = 28;
inline constexpr std::uint32_t kFtxClassMask = 0x7;
inline constexpr std::uint32_t kFtxOtherDirection = 0x80000000;

// Word B: the three fields share 26 bits so the six hit flags keep the top bits.
inline constexpr unsigned kFtxFieldBits = 26;
inline constexpr unsigned kFtxFlagShift = 26;
inline constexpr std::uint32_t kFtxFlagMask = 0x3F;
// The sub-index must hold every part code that is exchanged through part code 0 (up to 63).
inline constexpr unsigned kFtxMinSubIndexBits = 6;

// The part categories the index holds; the LD reader keeps the word as `classFlags`.
inline constexpr std::size_t kFtxClassesField = 136;

// The three widths are 4-bit numbers in the header's u16 at this offset (w0 bits 0-3, w1 4-7,
// w2 8-11); the LD reader keeps that word as `postingWidths`.
inline constexpr std::size_t kFtxWidthsField = 196;
inline constexpr unsigned kFtxWidthBits = 4;
inline constexpr std::uint16_t kFtxWidthMask = 0xF;

// Hit flags (FtxHit::flags).
inline constexpr std::uint8_t kFtxHitKindMask = 0x3; // 0 always valid, 1 without, 2 with morphology
inline constexpr std::uint8_t kFtxHitHyphenFirst = 0x4; // first half of a hyphenated word
// kFtxHitSecondText (engine/dict/EntryAccess.h): the word lies in the second text of a pair.
inline constexpr std::uint8_t kFtxHitOtherDirection = 0x80; // copied from bit 31 of word A

// A hit names a word the way the entry display counts it (engine/dict/EntryMarkup.h): the part
// code is the field id of the field that holds it, the instance the heading part (0-3) or the
// sub-item (from 4), the sub-index the item within a list field, and the position the word's
// number within the field's value, from 1. Fields with ids of 16 and above are single values, so
// losing the sub-index to the part-code exchange costs nothing.
// The words are numbered straight through the value, the content of its embedded codes (a
// link's target, a table's cells) included, except the codes whose content is no text a reader
// sees as words: grammar labels ("c") and notes ("n"), which stay out as they stay out of a
// translation's words, a picture's number ("B"), a link's target name written before the link's
// own text ("L") and an accent's argument ("O").
inline constexpr std::string_view kFtxCodesWithoutWords = "cnBLO";
inline constexpr std::uint8_t kFtxPartHeadword = 1; // also a sub-item's name ("phrs")
inline constexpr std::uint8_t kFtxPartNote1 = 2;
inline constexpr std::uint8_t kFtxPartNote2 = 3;
inline constexpr std::uint8_t kFtxPartUser1 = 4;
inline constexpr std::uint8_t kFtxPartUser2 = 5;
inline constexpr std::uint8_t kFtxPartCollocation1 = 6;
inline constexpr std::uint8_t kFtxPartCollocation2 = 7;
inline constexpr std::uint8_t kFtxPartExample1 = 8;
inline constexpr std::uint8_t kFtxPartExample2 = 9;
inline constexpr std::uint8_t kFtxPartIdiom1 = 10;
inline constexpr std::uint8_t kFtxPartIdiom2 = 11;
inline constexpr std::uint8_t kFtxPartSpecial1 = 12; // texts no layout field shows
inline constexpr std::uint8_t kFtxPartSpecial2 = 13;
inline constexpr std::uint8_t kFtxPartTranslation = 16;
inline constexpr std::uint8_t kFtxPartDescription = 18; // of the first language
inline constexpr std::uint8_t kFtxPartDescription2 = 19;
inline constexpr std::uint8_t kFtxPartRelation = 20; // relation text r of block b: 20 + 2r + b
inline constexpr std::uint8_t kFtxPartBackReference = 28;
inline constexpr std::uint8_t kFtxPartLink = 30; // cross-references
inline constexpr std::uint8_t kFtxPartMorphology = 32;
inline constexpr std::uint8_t kFtxPartForm = 33;
inline constexpr std::uint8_t kFtxPartStyle = 34;
inline constexpr std::uint8_t kFtxPartMax = 63; // what the smallest sub-index field holds
inline constexpr std::uint32_t kFtxSubItemInstance = 4; // the instance of sub-item 0

// The field of each sub-list of a sense block, per block.
inline constexpr std::uint8_t kFtxSubListParts[2][6] = {
    {kFtxPartNote1, kFtxPartUser1, kFtxPartCollocation1, kFtxPartExample1, kFtxPartIdiom1,
        kFtxPartSpecial1},
    {kFtxPartNote2, kFtxPartUser2, kFtxPartCollocation2, kFtxPartExample2, kFtxPartIdiom2,
        kFtxPartSpecial2},
};
