#pragma once
// The full-text index file as a file (layout in engine/files/FtxFormat.h): the part categories
// its header records, the field widths of its posting words and the raw words of one posting
// list. Decoding the lists into hits is engine/search/FullTextIndex.h.

#include <cstdint>
#include <vector>

struct LdContainer;

struct FtxWidths3 {
    unsigned instance = 0;
    unsigned subIndex = 0;
    unsigned position = 0;
};
// The widths of a header word, clamped so that the three fields fit 26 bits.
FtxWidths3 FtxWidthsOf(std::uint16_t postingWidths);

// The words of item `item`, read whole, with two zero words behind them; empty when the item
// is missing, empty or unreadable.
std::vector<std::uint32_t> FtxReadPostingList(LdContainer& container, std::uint32_t item);

// The category of a hit: its bit number in part masks.
int FtxPartCategory(std::uint8_t part, std::uint8_t partClass);

// The part categories an index holds, as its header records them (bit n: category n, the bits
// of the part masks); bits that name no category are dropped. 0 when the index records none.
std::uint32_t FtxIndexClasses(const LdContainer& index);
// The same from the header of the index file at `path` alone (engine text); false when the file
// does not open as a container.
bool FtxReadIndexClasses(const char* path, std::uint32_t& classes);
