/*
 * Maps an (accent, letter) pair to its UTF-16 character and back, through a table with one row per
 * letter one way and a two-level block table the other; 0 or false means no entry.
 */
#include "engine/text/AccentTable.h"

char16_t TextRepertoireChar(int letter, int accent)
{
    if (letter < 0 || accent < 40)
        return 0;
    const std::size_t index = kTextRepertoireRowWidth * static_cast<std::size_t>(letter)
        + static_cast<std::size_t>(accent - 40);
    return index < kTextRepertoireSize ? kTextRepertoire[index] : 0;
}

bool TextRepertoireFind(char16_t ch, int& accent, int& letter)
{
    if (ch >= kTextInverseLimit)
        return false;
    const std::size_t row = kTextInverseBlocks[ch / kTextInverseBlockSize];
    if (row == 0 || row > kTextInverseRowCount)
        return false;
    const std::uint16_t cell = kTextInverseRows[row - 1][ch % kTextInverseBlockSize];
    if (cell == 0)
        return false;
    // The high byte holds the accent less 40: cell 0x0205 gives accent 42 and letter 5.
    accent = 40 + (cell >> 8);
    letter = cell & 0xFF;
    return true;
}
