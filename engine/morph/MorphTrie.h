#pragma once
// The walks of a morphology file's cell trie, shared by the analysis and the synthesis. Cells are
// read only through ReadMorphCell, so a damaged link reads as an empty cell, never as memory.

#include "engine/morph/MorphFormat.h"

#include <cstddef>
#include <cstdint>

struct MorphologyFile;

struct EndingMatch {
    std::uint8_t stemEnd = 0;
    std::uint16_t lemmaNumber = 0;
    std::uint32_t classFlags = 0;
    std::uint32_t extra = 0; // from M1, or 0
    std::uint32_t secondLink = 0; // for class flag 0x10000, or 0
};

struct EndingMatches {
    // The items from `count` on are never read: they are left unset, not cleared at every walk.
    EndingMatches() { }
    union {
        EndingMatch items[kMaxMatchesPerWalk];
    };
    std::size_t count = 0;
};

// Walks `word` (codes, NUL-terminated) from `start`, beginning at trie link `link`, and collects
// the information cells of every node reached, longest stems last. A match is kept when `mask`
// is 0 or shares a bit with its class flags, and its class lacks 0x100 unless `options` has it.
void CollectEndingMatches(MorphologyFile& file, const std::uint8_t* word, std::size_t start,
    std::uint32_t link, std::uint32_t mask, std::uint32_t options, EndingMatches& out);

// Whether the coded word (`length` codes) ends, from the root, at an information cell with
// lemma-ending number `lemmaNumber`.
bool HasLemmaClass(
    MorphologyFile& file, const std::uint8_t* word, std::size_t length, std::uint32_t lemmaNumber);

// Fills the file's first-code table (MorphologyFile::firstCodes) from its cell trie's root and its
// prefix sequences.
void MakeFirstCodes(MorphologyFile& file);

// Whether code `code` starts a child of the node with link `link`.
bool HasTrieChild(MorphologyFile& file, std::uint32_t link, std::uint8_t code);

// One step of CollectEndingMatches' walk, by code `code` from the node with link `link` (0: the
// root): Left when the node has no such child, StemEnd when the child holds information cells
// (stem ends that may match), else On, with `link` the child's.
enum class TrieStep { Left, StemEnd, On };
TrieStep StepIntoTrie(MorphologyFile& file, std::uint32_t& link, std::uint8_t code);

// The low 5 bits of a class extra value as an infix position (0 when the value is 0 or has bit
// 0x20 or 0x40).
inline std::uint32_t InfixPositionOf(std::uint32_t extra)
{
    return (extra == 0 || (extra & 0x60) != 0) ? 0 : (extra & 0x1F);
}
