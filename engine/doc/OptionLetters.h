#pragma once
// Option letter strings: a mask of up to 16 bits stored in a setting as letters of a fixed
// alphabet, bit n being the n-th letter; a blank in an alphabet marks a bit without a letter.

#include <cstdint>

inline constexpr char kAlphabetFind[] = "BMPF";
inline constexpr char kAlphabetFull[] = "ETXDCSYNU   +";
inline constexpr char kAlphabetRels[] = "STUMCON     *";
inline constexpr char kAlphabetTeac[] = "RCA";

// The mask of the letters stored in `name`: each letter sets the bit of its first position in
// the alphabet; other characters (blanks, lower case, anything outside it) are ignored. 0 when
// there is no such setting.
std::uint32_t OptGetFlags(const char* name, const char* alphabet);

// Stores the letters of the set bits in rising order. Only bits that have a letter are written:
// bits beyond the alphabet and blank positions write nothing, so the text always reads back as
// the same mask.
void OptSetFlags(const char* name, const char* alphabet, std::uint32_t mask);

// OptSetFlags only when the setting does not already read as the mask (bits without a letter
// left out): an unchanged option keeps its stored text, letters outside the alphabet included,
// and its row is not marked changed. True when it wrote.
bool OptSetFlagsWhenChanged(const char* name, const char* alphabet, std::uint32_t mask);
